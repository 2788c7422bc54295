/*
 * Encodes pages into printer commands and sends them to an output, repeating them for the copies.
 * Each page is toned, encoded into memory and then sent by SendPage; collated jobs also append
 * those bytes to a temporary file, which Finish replays for every copy after the first. SetCopies
 * comes before the first SendPage, and Finish after the last. The first failure is held in fStatus
 * and stops the later steps.
 */
#include "JobWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include <DataIO.h>
#include <FindDirectory.h>
#include <OS.h>

#include "BJCCommandWriter.h"
#include "ColorPageEncoder.h"
#include "GrayPage.h"
#include "PageEncoder.h"
#include "ToneCurve.h"

namespace
{

constexpr int kMaxThreadsBesideARasterizer = 4;
constexpr size_t kCopyChunk = 64 * 1024;

template <typename Encoder>
status_t encode_with(Encoder& encoder, EncodingThreads threads, BJCCommandWriter& writer,
                     CopyStart start, const PrintMode& mode)
{
    // Encoding comes before any write, so a failure here leaves the writer untouched.
    if (status_t status = encoder.Encode(JobWriter::PageThreads(threads)); status != B_OK)
        return status;
    if (start == CopyStart::kFirstPage)
        writer.InitPrinter(mode);
    encoder.WritePage(writer);
    return writer.InitCheck();
}

// Tones, halftones (each ink's plane of a colour job), packs and compresses the page and
// writes it as it follows the initialisation.
status_t encode(const PixelBuffer& page, EncodingThreads threads, BJCCommandWriter& writer,
                CopyStart start, const PrintMode& mode)
{
    // A page printed in its grays is toned as a gray page is.
    if (mode.color && mode.color->tones == PageTones::kGrays)
        make_page_gray(page);
    // Toning changes the page's own pixels and must follow the graying above and precede the
    // encoder, which halftones what it finds.
    if (mode.tone)
        ToneCurve(*mode.tone).Apply(page);
    if (mode.color) {
        ColorPageEncoder encoder(page, *mode.color);
        return encode_with(encoder, threads, writer, start, mode);
    }
    PageEncoder encoder(page);
    return encode_with(encoder, threads, writer, start, mode);
}

} // namespace

int JobWriter::PageThreads(EncodingThreads threads)
{
    // With 6 idle cores a page gets 6 threads, or 4 beside a rasterizer; with 2 idle it gets 2
    // either way.
    const int idle = int(count_idle_cores());
    return threads == EncodingThreads::kAllIdleCores ? idle
                                                     : std::min(idle, kMaxThreadsBesideARasterizer);
}

status_t JobWriter::WritePage(const PixelBuffer& page, CopyStart start, const PrintMode& mode,
                              BJCCommandWriter& writer)
{
    return encode(page, EncodingThreads::kAllIdleCores, writer, start, mode);
}

JobWriter::JobWriter(BDataIO* output, uint32 xres, uint32 yres, EncodingThreads threads)
    : JobWriter(output, PrintMode{xres, yres, std::nullopt, std::nullopt}, threads)
{
}

JobWriter::JobWriter(BDataIO* output, const PrintMode& mode, EncodingThreads threads)
    : fOutput(output), fThreads(threads), fMode(mode)
{
    // The initialisation is built once and kept as bytes, since the same ones open each collated
    // copy.
    BMallocIO initialisation;
    BJCCommandWriter writer(&initialisation);
    writer.InitPrinter(mode);
    const auto* bytes = static_cast<const unsigned char*>(initialisation.Buffer());
    fInitialisation.assign(bytes, bytes + initialisation.BufferLength());
    // A constructor returns no status, so the failure is recorded for InitCheck and makes SendPage
    // return early.
    if (writer.InitCheck() != B_OK)
        Fail(writer.InitCheck(), Failure::kEncoding);
}

JobWriter::~JobWriter()
{
    if (fKeptFd >= 0)
        close(fKeptFd);
}

status_t JobWriter::Fail(status_t status, Failure failure)
{
    // Callers get the first failure back, even when they pass a later one.
    if (fStatus == B_OK) {
        fStatus = status;
        fFailure = failure;
    }
    return fStatus;
}

status_t JobWriter::SetCopies(int copies, Collation collation)
{
    fCopies = std::max(copies, 1);
    fCollation = collation;
    // A file already open is used again by a second call.
    if (fStatus != B_OK || !KeepsPages() || fKeptFd >= 0)
        return fStatus;
    std::string path = temporary_directory() + "/stipple-copies-XXXXXX";
    fKeptFd = mkostemp(path.data(), O_CLOEXEC);
    if (fKeptFd < 0)
        return Fail(status_from_errno(errno), Failure::kTemporaryFile);
    // Without its name the file lasts only as long as the descriptor, so closing it in the
    // destructor, or the process ending, frees the space.
    unlink(path.c_str());
    return B_OK;
}

status_t JobWriter::SendPage(const PixelBuffer& page, const std::function<bool()>& canceled)
{
    if (fStatus != B_OK)
        return fStatus;
    BMallocIO bytes;
    BJCCommandWriter writer(&bytes);
    // Even the first page is encoded as a later one: the initialisation is sent separately, which
    // keeps it out of the temporary file.
    if (status_t status = encode(page, fThreads, writer, CopyStart::kLaterPage, fMode);
        status != B_OK)
        return Fail(status, Failure::kEncoding);
    if (canceled())
        return Fail(B_CANCELED, Failure::kCancelled);
    // Keeping comes before sending, so a page that cannot be repeated is not sent at all.
    if (KeepsPages() && Keep(bytes.Buffer(), bytes.BufferLength()) != B_OK)
        return fStatus;
    // For 2 copies of pages 1 and 2, uncollated output runs 1 1 2 2; collated sends 1 2 here and
    // Finish adds the second 1 2.
    const int repeats = KeepsPages() ? 1 : fCopies;
    for (int copy = 0; copy < repeats; copy++) {
        if (fPagesSent == 0 && copy == 0 &&
            Send(fInitialisation.data(), fInitialisation.size()) != B_OK)
            return fStatus;
        if (Send(bytes.Buffer(), bytes.BufferLength()) != B_OK)
            return fStatus;
    }
    // Counts pages, not their copies, and only once all repeats are out.
    fPagesSent++;
    return B_OK;
}

status_t JobWriter::Finish(const std::function<bool()>& canceled,
                           const std::function<void()>& copySent)
{
    if (fStatus != B_OK || !KeepsPages() || fPagesSent == 0)
        return fStatus;
    std::vector<char> chunk(kCopyChunk);
    // SendPage has already sent copy 1, so 3 copies mean two passes over the file.
    for (int copy = 2; copy <= fCopies; copy++) {
        if (canceled())
            return Fail(B_CANCELED, Failure::kCancelled);
        // Writing the pages, or reading the previous copy, leaves the offset at the end of the
        // file.
        if (lseek(fKeptFd, 0, SEEK_SET) != 0)
            return Fail(status_from_errno(errno), Failure::kReadingPages);
        if (Send(fInitialisation.data(), fInitialisation.size()) != B_OK)
            return fStatus;
        ssize_t count;
        // Chunks ignore page boundaries; a count of 0 is the end of the file and so of the copy.
        while ((count = read(fKeptFd, chunk.data(), chunk.size())) != 0) {
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return Fail(status_from_errno(errno), Failure::kReadingPages);
            if (Send(chunk.data(), size_t(count)) != B_OK)
                return fStatus;
        }
        copySent();
    }
    return B_OK;
}

status_t JobWriter::Send(const void* data, size_t size)
{
    if (status_t status = fOutput->WriteExactly(data, size); status != B_OK)
        return Fail(status, Failure::kOutput);
    return B_OK;
}

status_t JobWriter::Keep(const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // A write may take only part of the data, so the loop goes on from where it stopped.
        const ssize_t written = write(fKeptFd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno, hence the fixed error; treating it as a failure also
        // keeps the loop from spinning.
        if (written <= 0)
            return Fail(written < 0 ? status_from_errno(errno) : B_IO_ERROR,
                        Failure::kKeepingPages);
        bytes += written;
        size -= size_t(written);
    }
    return B_OK;
}
