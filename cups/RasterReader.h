#pragma once

#include <memory>
#include <string>

#include <Errors.h>
#include <SupportDefs.h>

#include "cups/RasterHeader.h"

class BDataIO;

// Reads a CUPS raster stream (application/vnd.cups-raster) page by page: the version 1 and 3
// forms with raw rows and the version 2 form with compressed rows, in either byte order.
//
// A stream that breaks the format anywhere, a header with impossible sizes, or one that ends
// inside a header or a page, is damaged: the first error sticks, Problem() says what broke,
// and nothing more is read.
class RasterReader
{
public:
    static constexpr status_t kNoMorePages = B_ENTRY_NOT_FOUND;

    explicit RasterReader(BDataIO* input);
    ~RasterReader();
    RasterReader(const RasterReader&) = delete;
    RasterReader& operator=(const RasterReader&) = delete;

    status_t InitCheck() const { return fStatus; }
    const std::string& Problem() const { return fProblem; }

    // The header of the next page: B_OK, kNoMorePages where a whole stream ends after its
    // last page, or the sticky error. Rows of the page before that were left unread are
    // skipped.
    status_t NextPage(RasterHeader* header);
    // The next row of the current page, header.bytesPerLine bytes into row.
    status_t ReadRow(unsigned char* row);

private:
    enum class Layout { kRaw, kCompressed };
    class Input;

    status_t Fail(status_t status, const std::string& problem);
    status_t ReadSync();
    status_t ReadHeader(RasterHeader* header);
    status_t CheckHeader(const RasterHeader& header);
    status_t DecodeRow(unsigned char* row);

    std::unique_ptr<Input> fInput;
    status_t fStatus = B_OK;
    std::string fProblem;
    bool fSynced = false;
    bool fSwapped = false;
    Layout fLayout = Layout::kRaw;
    RasterHeader fHeader = {};
    uint32 fRowsLeft = 0;
    uint32 fRepeatsLeft = 0;
    uint32 fColorBytes = 1;
    std::unique_ptr<unsigned char[]> fLastRow;
};
