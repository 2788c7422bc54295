/*
 * Reads a printer command stream from front to back, reports each command to the receiver and
 * rebuilds the pages as rows of dots for each plane. Decode repeats DecodeCommand, which deals
 * with single bytes and resets itself and passes longer commands to DecodePacket and on to
 * DecodeParameters. Raster lines are stored at the current row, advances move that row down, and a
 * form feed hands the page over and starts an empty one. The first error ends decoding and leaves
 * its offset and text behind.
 */
#include "CommandStreamDecoder.h"

#include <algorithm>
#include <cstdio>

#include "PackBits.h"

namespace
{

constexpr uint8 kEscape = 0x1B;
constexpr uint8 kCarriageReturn = 0x0D;
constexpr uint8 kFormFeed = 0x0C;

std::string hex_bytes(std::span<const uint8> data)
{
    std::string text;
    // Room for a space, two hex digits and the terminating zero.
    char byte[4];
    for (size_t i = 0; i < data.size() && i < 16; i++) {
        snprintf(byte, sizeof(byte), i == 0 ? "%02x" : " %02x", data[i]);
        text += byte;
    }
    if (data.size() > 16)
        text += " ...";
    return text;
}

// The caller must have checked that at + 1 is within data. The bytes 02 58 give 0x0258, or 600.
uint16 big_endian16(std::span<const uint8> data, size_t at)
{
    return uint16((data[at] << 8) | data[at + 1]);
}

std::string printable_letter(uint8 letter)
{
    char text[8];
    if (letter > 0x20 && letter < 0x7F)
        snprintf(text, sizeof(text), "%c", letter);
    else
        snprintf(text, sizeof(text), "0x%02x", letter);
    return text;
}

} // namespace

namespace
{

// The binary search needs lines in rising row order, which holds because the row only grows within
// a page and a second line on a row is merged into the first. A missing row comes back all zero,
// and a short one is filled up with zeros. The copy fits because the page's width covers its
// widest line.
std::vector<uint8> row_of(const std::vector<DecodedPage::Line>& lines, int32 width, int32 y)
{
    std::vector<uint8> row((size_t(width) + 7) / 8, 0);
    auto line =
        std::lower_bound(lines.begin(), lines.end(), y,
                         [](const DecodedPage::Line& l, int32 value) { return l.row < value; });
    if (line != lines.end() && line->row == y)
        std::copy(line->bits.begin(), line->bits.end(), row.begin());
    return row;
}

} // namespace

std::vector<uint8> DecodedPage::Row(int32 y) const
{
    return row_of(lines, width, y);
}

std::vector<uint8> DecodedPage::ColourRow(int plane, int32 y) const
{
    return row_of(colourLines[plane], width, y);
}

bool DecodedPage::HasColour() const
{
    return std::any_of(std::begin(colourLines), std::end(colourLines),
                       [](const std::vector<Line>& plane) { return !plane.empty(); });
}

CommandStreamDecoder::CommandStreamDecoder(std::span<const uint8> stream, StreamReceiver* receiver)
    : fStream(stream), fReceiver(receiver)
{
}

// Looks at the first byte only. An empty head passes, just as Decode accepts an empty stream.
bool CommandStreamDecoder::MayStartAStream(std::span<const uint8> head)
{
    return head.empty() || head[0] == kEscape || head[0] == kCarriageReturn || head[0] == kFormFeed;
}

status_t CommandStreamDecoder::Decode()
{
    // Each command that succeeds consumes at least one byte, so the loop ends.
    while (fPosition < fStream.size()) {
        if (status_t status = DecodeCommand(); status != B_OK)
            return status;
    }
    if (fPageOpen) {
        return Fail(fStream.size(), "the stream ends inside page " +
                                        std::to_string(fPageCount + 1) + ", before its form feed");
    }
    return B_OK;
}

status_t CommandStreamDecoder::DecodeCommand()
{
    size_t offset = fPosition;
    uint8 byte = fStream[fPosition];
    // A carriage return opens a page, while a form feed delivers one even if nothing was printed
    // on it.
    if (byte == kCarriageReturn || byte == kFormFeed) {
        fPosition++;
        if (byte == kCarriageReturn) {
            fPageOpen = true;
            fReceiver->ReceiveCommand({offset, "CR", 0, ""});
        } else {
            // Reported before FinishPage raises the count, hence the + 1.
            fReceiver->ReceiveCommand(
                {offset, "FF", 0, "end of page " + std::to_string(fPageCount + 1)});
            FinishPage();
        }
        return B_OK;
    }
    if (byte != kEscape) {
        char text[64];
        snprintf(text, sizeof(text), "unexpected byte 0x%02x outside any command", byte);
        return Fail(offset, text);
    }
    if (fStream.size() - fPosition < 2)
        return Fail(offset, "the stream ends inside an escape sequence");
    uint8 kind = fStream[fPosition + 1];
    if (kind == '@') {
        fPosition += 2;
        fReceiver->ReceiveCommand({offset, "ESC @", 0, "reset"});
        return B_OK;
    }
    if (kind == '(')
        return DecodePacket("ESC ( ");
    if (kind == '[')
        return DecodePacket("ESC [ ");
    return Fail(offset, "unknown escape sequence ESC " + printable_letter(kind));
}

// ESC ( and ESC [ commands: a letter, a 16-bit little-endian length and that many bytes.
status_t CommandStreamDecoder::DecodePacket(const char* prefix)
{
    size_t offset = fPosition;
    std::string name = prefix;
    // The header takes five bytes: ESC, the bracket, the letter and two of length.
    if (fStream.size() - offset < 5)
        return Fail(offset, "the stream ends inside the header of an " + name + "command");
    uint8 letter = fStream[offset + 2];
    name += printable_letter(letter);
    // Low byte first, unlike the values inside the data: 2C 01 is 300.
    size_t length = size_t(fStream[offset + 3]) | (size_t(fStream[offset + 4]) << 8);
    // Compares with what remains after the header; the check above keeps this subtraction from
    // wrapping around.
    if (fStream.size() - offset - 5 < length) {
        return Fail(offset, name + " is cut short: it announces " + std::to_string(length) +
                                " data bytes, " + std::to_string(fStream.size() - offset - 5) +
                                " remain");
    }
    std::span<const uint8> data = fStream.subspan(offset + 5, length);
    std::string detail;
    status_t status = B_OK;
    // Index 4 of the prefix is the bracket, which tells the two command families apart.
    if (prefix[4] == '(')
        status = DecodeParameters(char(letter), data, &detail);
    else if (letter == 'K')
        detail = "data " + hex_bytes(data);
    else
        detail = "unknown, skipped";
    if (status != B_OK)
        return Fail(offset, name + ": " + detail);
    // Only a command that decoded without error is reported. The position then moves by the
    // announced length, which is how unknown commands are passed over.
    fReceiver->ReceiveCommand({offset, name, length, detail});
    fPosition = offset + 5 + length;
    return B_OK;
}

// On failure detail holds the reason instead of a description, and DecodePacket puts the command's
// name before it.
status_t CommandStreamDecoder::DecodeParameters(char letter, std::span<const uint8> data,
                                                std::string* detail)
{
    switch (letter) {
    case 'A':
        return DecodeRasterLine(data, detail);
    case 'd':
        if (data.size() == 2) {
            // Two bytes set both directions. Four give the vertical resolution first: 02 58 04 B0
            // is 1200 x 600 dpi.
            fXres = fYres = big_endian16(data, 0);
            *detail = "resolution " + std::to_string(fXres) + " dpi";
        } else if (data.size() == 4) {
            fYres = big_endian16(data, 0);
            fXres = big_endian16(data, 2);
            *detail =
                "resolution " + std::to_string(fXres) + " x " + std::to_string(fYres) + " dpi";
        } else {
            *detail = "a resolution takes 2 or 4 data bytes, not " + std::to_string(data.size());
            return B_BAD_DATA;
        }
        return B_OK;
    case 'e': {
        if (data.size() != 2) {
            *detail = "an advance takes 2 data bytes, not " + std::to_string(data.size());
            return B_BAD_DATA;
        }
        uint16 rows = big_endian16(data, 0);
        *detail = "advance " + std::to_string(rows) + (rows == 1 ? " row" : " rows");
        // Advance replaces the description with the reason if the page would grow too large.
        return Advance(rows, detail);
    }
    // A single byte 01 opens the page, so a stream that stops after it, before a form feed, is an
    // error.
    case 'b':
        if (data.size() == 1 && data[0] == 1)
            fPageOpen = true;
        *detail = "data " + hex_bytes(data);
        return B_OK;
    case 'c':
        // The print method: the medium in the high nibble of the second byte, the quality
        // mode in its low nibble; thick media and double black in the third.
        *detail = "data " + hex_bytes(data);
        // The bytes 00 31 10 read as media 3, quality 1, thick 0, double black 1. Data of another
        // length is shown as bare bytes.
        if (data.size() == 3)
            *detail += ": media " + std::to_string(data[1] >> 4) + ", quality " +
                       std::to_string(data[1] & 0x0F) + ", thick " +
                       std::to_string(data[2] & 0x0F) + ", double black " +
                       std::to_string(data[2] >> 4);
        return B_OK;
    // These are only reported; they change nothing in the page.
    case 'a':
    case 'g':
    case 'l':
        *detail = "data " + hex_bytes(data);
        return B_OK;
    default:
        *detail = "unknown, skipped";
        return B_OK;
    }
}

status_t CommandStreamDecoder::DecodeRasterLine(std::span<const uint8> data, std::string* detail)
{
    // Must come first, since both the plane byte and subspan(1) below need at least one byte.
    if (data.empty()) {
        *detail = "a raster line needs its plane byte";
        return B_BAD_DATA;
    }
    // Unpacked with room to spare, so that a line too wide is told from damaged data.
    std::vector<uint8> bits;
    if (PackBits::Decompress(data.subspan(1), kMaxLineBytes * 16, &bits) != B_OK) {
        *detail = "damaged PackBits data";
        return B_BAD_DATA;
    }
    *detail = "plane " + printable_letter(data[0]) + ", compressed " +
              std::to_string(data.size() - 1) + ", unpacked " + std::to_string(bits.size());
    fPageOpen = true;
    std::vector<DecodedPage::Line>* lines = PlaneLines(char(data[0]));
    // A line for another plane still opens the page but leaves its width and rows alone.
    if (lines == nullptr) {
        *detail += ", not a plane of C, M, Y or K: ignored";
        return B_OK;
    }
    if (bits.size() > kMaxLineBytes) {
        *detail = "a line of " + std::to_string(bits.size() * 8) +
                  " dots is wider than any page the driver prints (" +
                  std::to_string(kMaxLineBytes * 8) + " dots)";
        return B_BAD_DATA;
    }
    // The width has to grow before the check, because PageFits reads it. A line on row fRow needs
    // fRow + 1 rows.
    fPage.width = std::max(fPage.width, int32(bits.size() * 8));
    if (!PageFits(fRow + 1, detail))
        return B_BAD_DATA;
    // Looking at the last line is enough, as rows never go back within a page. The dots are ORed,
    // so F0 and 3C leave FC, and the shorter of the two counts as zeros beyond its end.
    if (!lines->empty() && lines->back().row == fRow) {
        // A second line on the same row prints over the first.
        std::vector<uint8>& line = lines->back().bits;
        if (line.size() < bits.size())
            line.resize(bits.size(), 0);
        for (size_t i = 0; i < bits.size(); i++)
            line[i] |= bits[i];
        return B_OK;
    }
    lines->push_back({fRow, std::move(bits)});
    return B_OK;
}

// The pointer leads into the current page; null means the letter names no plane.
std::vector<DecodedPage::Line>* CommandStreamDecoder::PlaneLines(char letter)
{
    if (letter == 'K')
        return &fPage.lines;
    for (int p = 0; p < DecodedPage::kColourPlanes; ++p)
        if (letter == DecodedPage::kColourPlaneLetters[p])
            return &fPage.colourLines[p];
    return nullptr;
}

status_t CommandStreamDecoder::Advance(uint16 rows, std::string* detail)
{
    fPageOpen = true;
    // The sum is made in 64 bits and capped one above the row limit, so it fits int32 and still
    // fails the check. The row moves only if the page fits, so it never passes kMaxPageRows.
    if (!PageFits(int32(std::min(int64(fRow) + rows, int64(kMaxPageRows) + 1)), detail))
        return B_BAD_DATA;
    fRow += rows;
    return B_OK;
}

// Tests the page as it would be with this many rows and its present width. The product is taken in
// 64 bits, and a page without lines has no dots, so only the row limit can stop it.
bool CommandStreamDecoder::PageFits(int32 rows, std::string* detail) const
{
    // The driver pads a line to whole bytes: up to seven dots of a line are not the page's.
    int64 dots = int64(std::max(fPage.width - 7, 0)) * rows;
    if (rows > kMaxPageRows) {
        *detail = "page " + std::to_string(fPageCount + 1) +
                  " grows longer than any page the driver prints (" + std::to_string(kMaxPageRows) +
                  " rows)";
        return false;
    }
    if (dots > kMaxPageDots) {
        *detail = "page " + std::to_string(fPageCount + 1) +
                  " grows larger than any page the driver prints (" + std::to_string(kMaxPageDots) +
                  " dots)";
        return false;
    }
    return true;
}

void CommandStreamDecoder::FinishPage()
{
    // Advances count towards the height even when nothing is printed after them. A last line
    // without an advance adds its own row: a line on row 9 with fRow still 9 makes the height 10.
    fPage.height = fRow;
    if (!fPage.lines.empty())
        fPage.height = std::max(fPage.height, fPage.lines.back().row + 1);
    for (const std::vector<DecodedPage::Line>& plane : fPage.colourLines)
        if (!plane.empty())
            fPage.height = std::max(fPage.height, plane.back().row + 1);
    // The resolution is not reset below, so it carries over to later pages until another command
    // sets it.
    fPage.xres = fXres;
    fPage.yres = fYres;
    // The page must be handed over before it is replaced by an empty one. Page numbers start at 1.
    fReceiver->ReceivePage(fPage, ++fPageCount);
    fPage = DecodedPage();
    fPageOpen = false;
    fRow = 0;
}

// Returns the error status itself, so that a caller can record the failure and leave in one
// statement.
status_t CommandStreamDecoder::Fail(size_t offset, std::string text)
{
    fErrorOffset = offset;
    fErrorText = std::move(text);
    return B_BAD_DATA;
}
