/*
 * Builds each page's commands in memory, writes them to the device and, when there are further
 * copies, keeps the same bytes in a temporary file that Finish replays. Finish belongs after the
 * last SendPage, as it sends only the pages kept by then. The methods share one status: once it
 * holds an error, Write passes nothing more to the device.
 */
#include "JobOutput.h"

#include <vector>

#include <DataIO.h>
#include <OS.h>

#include "pipeline/BJCCommandWriter.h"
#include "pipeline/PageEncoder.h"

namespace
{

constexpr size_t kCopyChunk = 64 * 1024;

} // namespace

// A count below 1 is taken as one copy, which needs no temporary file. The file vanishes when its
// pointer closes it.
JobOutput::JobOutput(BDataIO* device, int copies, uint32 xres, uint32 yres)
    : fDevice(device), fCopies(copies > 1 ? copies : 1), fXResolution(xres), fYResolution(yres),
      fKeptPages(nullptr, fclose)
{
    if (fCopies > 1) {
        fKeptPages.reset(tmpfile());
        if (!fKeptPages)
            fStatus = B_IO_ERROR;
    }
}

JobOutput::~JobOutput() = default;

status_t JobOutput::SendPage(const PixelBuffer& page)
{
    if (fStatus != B_OK)
        return fStatus;
    PageEncoder encoder(page);
    if (status_t status = encoder.Encode(count_idle_cores()); status != B_OK)
        return fStatus = status;
    BMallocIO bytes;
    BJCCommandWriter writer(&bytes);
    encoder.WritePage(writer);
    if (fPagesSent == 0)
        SendInitialisation();
    Write(bytes.Buffer(), bytes.BufferLength());
    // The kept bytes leave out the initialisation, which Finish sends anew before each copy.
    if (fKeptPages && fStatus == B_OK &&
        fwrite(bytes.Buffer(), 1, bytes.BufferLength(), fKeptPages.get()) != bytes.BufferLength())
        fStatus = B_IO_ERROR;
    // A page counts only once it is both sent and, where needed, kept.
    if (fStatus == B_OK)
        fPagesSent++;
    return fStatus;
}

status_t JobOutput::Finish(const std::function<bool()>& canceled,
                           const std::function<void()>& copySent)
{
    if (fStatus != B_OK || !fKeptPages || fPagesSent == 0)
        return fStatus;
    std::vector<char> chunk(kCopyChunk);
    // The first copy went out page by page, so 3 copies make this loop run for 2 and 3. Cancelling
    // is looked at only between copies.
    for (int copy = 2; copy <= fCopies && fStatus == B_OK; copy++) {
        if (canceled())
            return fStatus = B_CANCELED;
        rewind(fKeptPages.get());
        SendInitialisation();
        size_t length;
        while (fStatus == B_OK &&
               (length = fread(chunk.data(), 1, chunk.size(), fKeptPages.get())) > 0)
            Write(chunk.data(), length);
        // fread returns 0 at the end of the file and on an error alike; only ferror tells them
        // apart.
        if (ferror(fKeptPages.get()))
            fStatus = B_IO_ERROR;
        if (fStatus == B_OK)
            copySent();
    }
    return fStatus;
}

status_t JobOutput::SendInitialisation()
{
    BMallocIO bytes;
    BJCCommandWriter writer(&bytes);
    writer.InitPrinter(fXResolution, fYResolution);
    return Write(bytes.Buffer(), bytes.BufferLength());
}

status_t JobOutput::Write(const void* data, size_t size)
{
    if (fStatus == B_OK)
        fStatus = fDevice->WriteExactly(data, size);
    return fStatus;
}
