/*
 * Read empties the state of any earlier call, opens the path or takes standard input, and collects
 * a head of bytes from which the helpers below decide whether the content is acceptable and how it
 * is kept. From there one of three paths is taken: the opened descriptor is kept, the stream is
 * copied to a temporary file, or reading goes on to the end in memory. Failures met on these paths
 * go through Fail, so a failed Read leaves neither bytes nor a descriptor. Bytes and descriptor
 * sit behind shared pointers, so copies of an InputFile share them.
 */
#include "InputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <FindDirectory.h>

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

constexpr size_t kReadStep = 65536;
constexpr const char* kTooLarge = "is larger than 1 GiB";

// Whether a file that starts with head may hold that content; why not in *reason.
bool may_hold(InputFile::Content content, std::span<const uint8> head, const char** reason)
{
    switch (content) {
    case InputFile::Content::Any:
    case InputFile::Content::Pdf:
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

// Whether the document's reader takes it from a file as it goes: poppler reads a PDF object
// by object, the driver a spool file page by page.
bool is_read_from_file(InputFile::Content content, std::span<const uint8> head)
{
    if (content == InputFile::Content::Pdf)
        return true;
    if (content != InputFile::Content::Document)
        return false;
    const DocumentType type = sniff_document_type(head);
    return type == DocumentType::Pdf || type == DocumentType::Spool;
}

ssize_t read_retrying(int fd, uint8* buffer, size_t size)
{
    ssize_t got;
    do {
        got = read(fd, buffer, size);
    } while (got < 0 && errno == EINTR);
    return got;
}

status_t write_all(int fd, const uint8* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes sets no errno and would keep the loop turning, so it counts as an
        // I/O error.
        if (written <= 0)
            return written < 0 ? status_from_errno(errno) : B_IO_ERROR;
        data += written;
        size -= size_t(written);
    }
    return B_OK;
}

} // namespace

std::string path_of_descriptor(int fd)
{
    // The path means something only in this process and while fd stays open.
    return "/proc/self/fd/" + std::to_string(fd);
}

InputFile::OpenFile::~OpenFile()
{
    close(fd);
}

std::string InputFile::DisplayName() const
{
    return fPath == "-" ? "standard input" : fPath;
}

std::string InputFile::DescriptorPath() const
{
    return path_of_descriptor(Descriptor());
}

status_t InputFile::Read(Content content)
{
    fBytes->clear();
    fDescriptor.reset();
    const bool standardInput = fPath == "-";
    int fd = STDIN_FILENO;
    // Owns the descriptor, so an early return closes it; for standard input it stays empty, and
    // descriptor 0 is left open.
    std::shared_ptr<const OpenFile> opened;
    if (!standardInput) {
        fd = open(fPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return Fail(status_from_errno(errno), strerror(errno));
        opened = std::make_shared<const OpenFile>(fd);
    }
    struct stat st = {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        return Fail(B_IS_A_DIRECTORY, "is a directory");
    // A regular file redirected to standard input counts as a stream too: the descriptor is not
    // owned here, and its position may lie past the start.
    const bool regular = S_ISREG(st.st_mode) && !standardInput;
    bool atEnd = false;
    if (content != Content::Any) {
        // Reads come in steps of kReadStep, so the head can be longer than asked for, or shorter
        // when the file ends first.
        if (status_t status = ReadUpTo(fd, kDocumentHeadBytes, &atEnd); status != B_OK)
            return status;
        if (const char* reason = ""; !may_hold(content, *fBytes, &reason))
            return Fail(B_BAD_TYPE, reason);
        if (is_read_from_file(content, *fBytes)) {
            if (!regular)
                return CopyToTemporaryFile(fd);
            // Keeps the file open past this call; its position now lies after the head, not at the
            // start.
            fDescriptor = std::move(opened);
            fBytes->shrink_to_fit();
            return B_OK;
        }
    }
    // Room for a regular file at once: growing a large one step by step copies it over.
    if (regular && st.st_size > 0)
        fBytes->reserve(std::min(size_t(st.st_size), kMaxBytes));
    // The one byte more makes the loop look past a full buffer: at exactly kMaxBytes it reads
    // again and finds the end, while a longer file is refused in ReadUpTo instead of being cut off
    // there.
    return atEnd ? B_OK : ReadUpTo(fd, kMaxBytes + 1, &atEnd);
}

// Reads into the bytes until they hold size or the file ends, refusing a file larger than
// kMaxBytes.
status_t InputFile::ReadUpTo(int fd, size_t size, bool* atEnd)
{
    std::vector<uint8>& bytes = *fBytes;
    uint8 buffer[kReadStep];
    while (bytes.size() < size) {
        const ssize_t got = read_retrying(fd, buffer, sizeof(buffer));
        if (got < 0)
            return Fail(status_from_errno(errno), strerror(errno));
        if (got == 0) {
            *atEnd = true;
            return B_OK;
        }
        if (bytes.size() + size_t(got) > kMaxBytes)
            return Fail(B_BAD_VALUE, kTooLarge);
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return B_OK;
}

// The bytes read so far and the rest of the stream, into a file of no name that is then the
// document's file; the bytes keep only the first of them.
status_t InputFile::CopyToTemporaryFile(int fd)
{
    const std::string directory = temporary_directory();
    std::string path = directory + "/stipple-input-XXXXXX";
    const int temporary = mkostemp(path.data(), O_CLOEXEC);
    if (temporary < 0)
        return Fail(status_from_errno(errno),
                    "cannot make a temporary file in " + directory + ": " + strerror(errno));
    // With its name gone at once, the file lasts only as long as a descriptor to it is open, even
    // if the process dies.
    unlink(path.c_str());
    auto kept = std::make_shared<const OpenFile>(temporary);
    size_t copied = fBytes->size();
    // The head has already been taken from the stream, which may not rewind, so it is written
    // first and counted in copied.
    status_t status = write_all(temporary, fBytes->data(), fBytes->size());
    uint8 buffer[kReadStep];
    while (status == B_OK) {
        const ssize_t got = read_retrying(fd, buffer, sizeof(buffer));
        if (got < 0)
            return Fail(status_from_errno(errno), strerror(errno));
        if (got == 0)
            break;
        copied += size_t(got);
        if (copied > kMaxBytes)
            return Fail(B_BAD_VALUE, kTooLarge);
        status = write_all(temporary, buffer, size_t(got));
    }
    if (status != B_OK)
        return Fail(status, "cannot be copied to a temporary file in " + directory + ": " +
                                strstatus(status));
    fDescriptor = std::move(kept);
    fBytes->shrink_to_fit();
    return B_OK;
}

// The text arrives already built, so closing the descriptor here cannot change the errno it was
// made from.
status_t InputFile::Fail(status_t status, std::string text)
{
    fBytes->clear();
    fDescriptor.reset();
    fErrorText = std::move(text);
    return status;
}
