#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <Bitmap.h>
#include <SupportDefs.h>

// One command of a Canon BJ stream, where it starts and what it says.
struct StreamCommand {
    size_t offset = 0;
    std::string name;   // "ESC ( A", "ESC [ K", "ESC @", "CR", "FF"
    size_t length = 0;  // data length of the commands that carry one
    std::string detail; // the decoded parameters
};

// A page rebuilt from its raster lines and paper advances. Each line is one bit per dot,
// the leftmost dot in the most significant bit, a set bit a black dot.
struct DecodedPage {
    struct Line {
        int32 row;
        std::vector<uint8> bits;
    };

    int32 width = 0;  // dots: the widest line
    int32 height = 0; // rows: the paper advanced over the page
    int32 xres = 0;   // dots per inch, 0 when the stream never set it
    int32 yres = 0;
    std::vector<Line> lines; // of the black plane, by row, at most one per row
    // The cyan, magenta and yellow planes' lines, by row, at most one per row of each.
    static constexpr int kColourPlanes = 3;
    static constexpr char kColourPlaneLetters[kColourPlanes] = {'C', 'M', 'Y'};
    std::vector<Line> colourLines[kColourPlanes];

    // Row y of the black plane, ceil(width / 8) bytes; rows without a line are blank.
    std::vector<uint8> Row(int32 y) const;
    // The same of colour plane `plane` (0 cyan, 1 magenta, 2 yellow).
    std::vector<uint8> ColourRow(int plane, int32 y) const;
    bool HasColour() const;
};

// Takes what the decoder reads as it reads it: every command, and every page once its form
// feed has come. A page is the decoder's again when ReceivePage returns, so a stream's pages
// are never all in memory at once.
class StreamReceiver
{
public:
    virtual ~StreamReceiver() = default;
    virtual void ReceiveCommand(const StreamCommand& command) = 0;
    // number counts the pages from 1.
    virtual void ReceivePage(const DecodedPage& page, int32 number) = 0;
};

// Reads a Canon BJ command stream back into its commands and pages. The reader is strict:
// a command cut short or a byte that starts no command ends the reading, and the pages
// finished before that point have been received.
class CommandStreamDecoder
{
public:
    // No page is larger than the largest page bitmap the driver prints from: a stream that
    // asks for more is refused rather than decoded.
    static constexpr int32 kMaxPageRows = BBitmap::kMaxDimension;
    static constexpr size_t kMaxLineBytes = (size_t(BBitmap::kMaxDimension) + 7) / 8;
    static constexpr int64 kMaxPageDots = BBitmap::kMaxPixels;

    CommandStreamDecoder(std::span<const uint8> stream, StreamReceiver* receiver);

    // Whether a stream that starts with head may decode: its first byte starts a command.
    static bool MayStartAStream(std::span<const uint8> head);

    // B_OK when the whole stream was read; B_BAD_DATA when it breaks off, with the offset
    // and the reason in ErrorOffset and ErrorText.
    status_t Decode();

    // The pages received so far.
    int32 PageCount() const { return fPageCount; }
    size_t ErrorOffset() const { return fErrorOffset; }
    const std::string& ErrorText() const { return fErrorText; }

private:
    status_t DecodeCommand();
    status_t DecodePacket(const char* prefix);
    status_t DecodeParameters(char letter, std::span<const uint8> data, std::string* detail);
    status_t DecodeRasterLine(std::span<const uint8> data, std::string* detail);
    // Where the lines of the plane of that letter go; null for a letter of no plane.
    std::vector<DecodedPage::Line>* PlaneLines(char letter);
    status_t Advance(uint16 rows, std::string* detail);
    // Whether the page, rows high so far, stays within the largest page.
    bool PageFits(int32 rows, std::string* detail) const;
    void FinishPage();
    status_t Fail(size_t offset, std::string text);

    std::span<const uint8> fStream;
    StreamReceiver* fReceiver;
    size_t fPosition = 0;
    int32 fPageCount = 0;
    DecodedPage fPage;
    bool fPageOpen = false;
    int32 fRow = 0;
    int32 fXres = 0;
    int32 fYres = 0;
    size_t fErrorOffset = 0;
    std::string fErrorText;
};
