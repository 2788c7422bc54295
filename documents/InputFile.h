#pragma once

#include <memory>
#include <string>
#include <vector>

#include <SupportDefs.h>

// Reads a document for its reader; "-" reads standard input. Most documents are read whole
// into memory, and one larger than kMaxBytes is refused rather than read. A PDF or a spool
// file is left in a file instead, whose reader takes what each page needs from it, so that a
// long document is never held whole: in a regular file it stays where it lies, open; from
// standard input or another stream it is copied first, up to kMaxBytes, to a temporary file
// that has no name (in $TMPDIR, else /tmp) and goes when the last copy of this object does.
class InputFile
{
public:
    static constexpr size_t kMaxBytes = size_t(1) << 30;

    explicit InputFile(std::string path);
    // A document already in memory, shown in messages by its name.
    static InputFile Holding(std::string name, std::vector<uint8> bytes);

    // What the file must hold. A file whose first bytes show that it holds no such thing is
    // refused after them, so that a large file of another kind is never read whole.
    enum class Content {
        Any,
        Document,
        CommandStream, // a Canon BJ command stream
        Pdf,           // left in a file whatever it holds, for poppler to judge
    };

    status_t Read(Content content = Content::Any);
    // The name to show in messages: the path, or "standard input".
    std::string DisplayName() const;
    // The content; for a document left in a file, only its first bytes.
    const std::vector<uint8>& Bytes() const { return *fBytes; }
    // The open file of a document left in a file, else -1.
    int Descriptor() const { return fDescriptor != nullptr ? fDescriptor->fd : -1; }
    // A path that opens that file again, with a position of its own, even when it has no name.
    std::string DescriptorPath() const;
    // The same bytes, for a reader that keeps them for longer than the file lives.
    std::shared_ptr<const std::vector<uint8>> SharedBytes() const { return fBytes; }
    // Why Read failed, in a few words.
    const std::string& ErrorText() const { return fErrorText; }

private:
    struct OpenFile {
        explicit OpenFile(int descriptor) : fd(descriptor) {}
        OpenFile(const OpenFile&) = delete;
        OpenFile& operator=(const OpenFile&) = delete;
        ~OpenFile();
        const int fd;
    };

    status_t ReadUpTo(int fd, size_t size, bool* atEnd);
    status_t CopyToTemporaryFile(int fd);
    status_t Fail(status_t status, std::string text);

    std::string fPath;
    std::shared_ptr<std::vector<uint8>> fBytes = std::make_shared<std::vector<uint8>>();
    std::shared_ptr<const OpenFile> fDescriptor;
    std::string fErrorText;
};

// A path that opens the file of an open descriptor again, even one that has no name.
std::string path_of_descriptor(int fd);
