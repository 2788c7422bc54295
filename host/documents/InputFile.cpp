/*
 * Reads an input whole into memory, from a path or, for "-", from standard input, and refuses it
 * early when its first bytes do not fit the wanted content. Read gathers chunks into *fBytes and,
 * once enough have come, asks may_hold about them. A PDF in a regular file leaves the loop there:
 * *fBytes keeps only what was read so far, and fDescriptor holds the file open. Failures go
 * through Fail, which empties *fBytes, stores the text and hands the status back.
 */
#include "InputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DocumentType.h"
#include "pipeline/CommandStreamDecoder.h"

InputFile::InputFile(std::string path) : fPath(std::move(path)) {}

InputFile InputFile::Holding(std::string name, std::vector<uint8> bytes)
{
    InputFile file(std::move(name));
    *file.fBytes = std::move(bytes);
    return file;
}

namespace
{

// Whether a file that starts with head may hold that content; why not in *reason.
bool may_hold(InputFile::Content content, std::span<const uint8> head, const char** reason)
{
    switch (content) {
    case InputFile::Content::Any:
        return true;
    case InputFile::Content::Document:
        *reason = kNotADocument;
        return may_be_a_document(head);
    case InputFile::Content::CommandStream:
        *reason = "not a Canon BJ command stream: its first byte starts no command";
        return CommandStreamDecoder::MayStartAStream(head);
    }
    return false;
}

// Whether the file may stay where it lies, read as its reader needs it: a PDF in a regular
// file, which poppler reads object by object.
bool stays_in_file(InputFile::Content content, const struct stat& st, std::span<const uint8> head)
{
    return content == InputFile::Content::Document && S_ISREG(st.st_mode) &&
           sniff_document_type(head) == DocumentType::Pdf;
}

} // namespace

InputFile::OpenFile::~OpenFile()
{
    close(fd);
}

std::string InputFile::DisplayName() const
{
    return fPath == "-" ? "standard input" : fPath;
}

status_t InputFile::Read(Content content)
{
    int fd = fPath == "-" ? STDIN_FILENO : open(fPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Fail(status_from_errno(errno), strerror(errno));
    struct stat st = {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        return Fail(B_IS_A_DIRECTORY, "is a directory");
    }
    std::vector<uint8>& bytes = *fBytes;
    bytes.clear();
    fDescriptor.reset();
    // Room for a regular file at once: growing a large one step by step copies it over.
    if (S_ISREG(st.st_mode) && st.st_size > 0)
        bytes.reserve(std::min(size_t(st.st_size), kMaxBytes));
    status_t status = B_OK;
    bool sniffed = content == Content::Any;
    uint8 buffer[65536];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            status = Fail(status_from_errno(errno), strerror(errno));
            break;
        }
        if (got == 0)
            break;
        // got is at most 65536, so the sum cannot wrap. An input of exactly kMaxBytes still
        // passes.
        if (bytes.size() + size_t(got) > kMaxBytes) {
            status = Fail(B_BAD_VALUE, "is larger than 1 GiB");
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
        // Judged once, as soon as the head is there, so that a wrong input is refused before up to
        // 1 GiB of it is read.
        if (!sniffed && bytes.size() >= kDocumentHeadBytes) {
            sniffed = true;
            if (const char* reason = ""; !may_hold(content, bytes, &reason)) {
                status = Fail(B_BAD_TYPE, reason);
                break;
            }
            // OpenFile closes its descriptor when it goes, so standard input is not handed to it.
            // From here fd belongs to fDescriptor, which is why this path returns without the
            // close below.
            if (fd != STDIN_FILENO && stays_in_file(content, st, bytes)) {
                fDescriptor = std::make_shared<const OpenFile>(fd);
                bytes.shrink_to_fit();
                return B_OK;
            }
        }
    }
    // An input shorter than kDocumentHeadBytes, an empty one included, ends before the check in
    // the loop and is judged here by what there is.
    if (const char* reason = ""; status == B_OK && !sniffed && !may_hold(content, bytes, &reason))
        status = Fail(B_BAD_TYPE, reason);
    if (fd != STDIN_FILENO)
        close(fd);
    return status;
}

status_t InputFile::Fail(status_t status, std::string text)
{
    fBytes->clear();
    fErrorText = std::move(text);
    return status;
}
