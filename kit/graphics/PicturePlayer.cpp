/*
 * Checks and replays the operations of a picture, held in memory or read straight from a stream.
 * One Run handles one picture: with a null view it only checks the operations, with a view it also
 * draws them. Walk cuts operations out of a span and WalkStream out of a BDataIO; both hand them
 * to Run::Operation, which picks a handler by code and ends the walk by returning false. A nested
 * picture is walked by a Run of its own, since its version and its pushed states are separate.
 * Play relies on an earlier Validate, while PlayFlattened checks as it draws.
 */
#include "PicturePlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <Bitmap.h>
#include <ByteOrder.h>
#include <DataIO.h>
#include <Font.h>
#include <Picture.h>
#include <Region.h>
#include <Shape.h>
#include <View.h>

#include "BitmapDecoder.h"
#include "PictureData.h"
#include "PictureFormat.h"

namespace
{

// Bounds-checked reading of one operation's fields; the first failure sticks.
class OpReader
{
public:
    explicit OpReader(std::span<const uint8> data) : fData(data) {}

    // Sets the pattern for the other overloads: ask Need first, then read at fPosition, then
    // advance. When Need refuses, neither the value nor the position changes.
    bool Get(uint32& value)
    {
        if (!Need(4))
            return false;
        value = load_le32(fData.data() + fPosition);
        fPosition += 4;
        return true;
    }

    // Refuses NaN and the infinities, so no such coordinate or size reaches the view: the bits
    // 0x7F800000, which are infinity, fail the operation. Assigning fOk cannot revive a reader
    // that failed earlier, because Get(bits) has just succeeded.
    bool Get(float& value)
    {
        uint32 bits;
        if (!Get(bits))
            return false;
        std::memcpy(&value, &bits, 4);
        return fOk = std::isfinite(value);
    }

    bool Get(BPoint& point) { return Get(point.x) && Get(point.y); }

    bool Get(BRect& rect)
    {
        return Get(rect.left) && Get(rect.top) && Get(rect.right) && Get(rect.bottom);
    }

    bool Get(rgb_color& color)
    {
        if (!Need(4))
            return false;
        const uint8* bytes = fData.data() + fPosition;
        color = rgb_color{bytes[0], bytes[1], bytes[2], bytes[3]};
        fPosition += 4;
        return true;
    }

    bool Get(pattern& p)
    {
        if (!Need(8))
            return false;
        std::memcpy(p.data, fData.data() + fPosition, 8);
        fPosition += 8;
        return true;
    }

    // The text is a length and that many bytes, with no terminator, so "Hello" takes 4 + 5 = 9
    // bytes. Giving assign the length keeps zero bytes inside the text.
    bool Get(std::string& text)
    {
        uint32 length;
        if (!Get(length) || !Need(length))
            return false;
        text.assign(reinterpret_cast<const char*>(fData.data() + fPosition), length);
        fPosition += length;
        return true;
    }

    bool Get(std::vector<BPoint>& points)
    {
        uint32 count;
        // The count is held against the bytes present before resize, so a false count cannot cause
        // a large allocation. The product is made in size_t because in 32 bits a count of
        // 536870912 times 8 would wrap to 0 and pass.
        if (!Get(count) || !Need(size_t(count) * 8))
            return false;
        points.resize(count);
        for (BPoint& point : points) {
            if (!Get(point))
                return false;
        }
        return true;
    }

    // A shape is two counts, then one byte per path operation, then the points of all of them
    // together. The codes are checked in a first pass and the shape is built in a second, so a bad
    // code is refused before shape is touched.
    bool Get(BShape& shape)
    {
        uint32 opCount, pointCount;
        if (!Get(opCount) || !Get(pointCount) || !Need(opCount) ||
            !Need(opCount + size_t(pointCount) * 8))
            return false;
        const std::span<const uint8> ops = fData.subspan(fPosition, opCount);
        fPosition += opCount;
        size_t needed = 0;
        for (uint8 op : ops) {
            if (op > uint8(BShape::Op::Close))
                return fOk = false;
            // Adds up the points the codes call for, which must equal the stored count: MoveTo,
            // BezierTo, Close needs 1 + 3 + 0 = 4, so such a shape takes 8 + 3 + 4 * 8 = 43 bytes.
            needed += op == uint8(BShape::Op::BezierTo) ? 3
                      : op == uint8(BShape::Op::Close)  ? 0
                                                        : 1;
        }
        if (needed != pointCount)
            return fOk = false;
        shape.Clear();
        BPoint points[3];
        // Codes and point count agree by now and the bytes are known to be there, so a Get can
        // fail here only on a coordinate that is not finite.
        for (uint8 op : ops) {
            switch (BShape::Op(op)) {
            case BShape::Op::MoveTo:
            case BShape::Op::LineTo:
                if (!Get(points[0]))
                    return false;
                op == uint8(BShape::Op::MoveTo) ? shape.MoveTo(points[0]) : shape.LineTo(points[0]);
                break;
            case BShape::Op::BezierTo:
                if (!Get(points[0]) || !Get(points[1]) || !Get(points[2]))
                    return false;
                shape.BezierTo(points);
                break;
            case BShape::Op::Close:
                shape.Close();
                break;
            }
        }
        return true;
    }

    bool Get(BRegion& region)
    {
        uint32 count;
        // The limit is tested as well as the size, since each Include adds to the region's work. A
        // full region of 1024 rects takes 4 + 1024 * 16 = 16388 bytes.
        if (!Get(count) || count > kMaxClipRects || !Need(size_t(count) * 16))
            return fOk = false;
        region.MakeEmpty();
        for (uint32 i = 0; i < count; i++) {
            BRect rect;
            if (!Get(rect))
                return false;
            region.Include(rect);
        }
        return true;
    }

    // Whatever remains of the operation.
    std::span<const uint8> Rest()
    {
        // Leaves the position at the end, so this suits only the last field of an operation. The
        // span points into the caller's bytes and is valid as long as they are.
        std::span<const uint8> rest = fData.subspan(fPosition);
        fPosition = fData.size();
        return rest;
    }

    // True when the fields were all sound and used up the operation exactly; bytes left over count
    // as damage just as missing ones do.
    bool AtEnd() const { return fOk && fPosition == fData.size(); }

private:
    bool Need(size_t size)
    {
        // fPosition stays at or below the data's size, so the subtraction cannot wrap. Comparing
        // with what remains, rather than adding size to the position, keeps a huge size from
        // overflowing. Once fOk is false, each later request fails too.
        fOk = fOk && size <= fData.size() - fPosition;
        return fOk;
    }

    std::span<const uint8> fData;
    size_t fPosition = 0;
    bool fOk = true;
};

// Reads the fields in the order they are passed, which must be their order in the stream, and
// stops at the first failure. An operation is accepted only if nothing follows them: StrokeLineTo
// is a point and a pattern, 8 + 8 = 16 bytes, and is refused at 20.
template <typename... Fields> bool Take(OpReader& reader, Fields&... fields)
{
    return (reader.Get(fields) && ...) && reader.AtEnd();
}

bool ReadBitmapHeader(OpReader& reader, EncodedBitmap* bitmap)
{
    uint32 space, columns, rows;
    if (!reader.Get(space) || !reader.Get(columns) || !reader.Get(rows))
        return false;
    if (space != B_RGB32 && space != B_RGBA32 && space != B_GRAY8 && space != B_GRAY1)
        return false;
    // An empty bitmap is refused along with an oversized one. The product is made in 64 bits,
    // since two large 32-bit factors could wrap to a small number and slip under the pixel limit.
    if (columns == 0 || rows == 0 || columns > uint32(BBitmap::kMaxDimension) ||
        rows > uint32(BBitmap::kMaxDimension) || uint64(columns) * rows > BBitmap::kMaxPixels)
        return false;
    bitmap->space = color_space(space);
    bitmap->columns = int32(columns);
    bitmap->rows = int32(rows);
    return true;
}

// The bytes of a picture read from a stream, no more than the picture's own: a part of them
// can be handed on to what reads the stream itself.
class StreamBytes
{
public:
    StreamBytes(BDataIO* stream, size_t size) : fStream(stream), fLeft(size) {}

    size_t Left() const { return fLeft; }
    BDataIO* Stream() const { return fStream; }

    bool Read(void* buffer, size_t size)
    {
        // The size is compared first, so a read that would run past the picture's end leaves the
        // stream untouched.
        if (size > fLeft || fStream->ReadExactly(buffer, size) != B_OK)
            return false;
        fLeft -= size;
        return true;
    }

    // The next size bytes, read in steps so that a false size costs no more memory than
    // the stream really holds.
    bool Read(size_t size, std::vector<uint8>& bytes)
    {
        bytes.clear();
        while (bytes.size() < size) {
            const size_t at = bytes.size();
            // A size of 2.5 MiB is read as 1 MiB, 1 MiB and 0.5 MiB; if the stream ends early, the
            // buffer has grown at most one step beyond what was read.
            const size_t step = std::min(kReadStep, size - at);
            bytes.resize(at + step);
            if (!Read(bytes.data() + at, step))
                return false;
        }
        return true;
    }

    // The next size bytes, at most Left(), to be read through the part given back.
    StreamBytes Take(size_t size)
    {
        // Both parts share one stream, and the bytes are deducted here at once. The part given
        // back has to be read to its end before this one is read again, or the next read starts in
        // the wrong place. The caller checks size against Left() first, as the subtraction would
        // wrap otherwise.
        fLeft -= size;
        return StreamBytes(fStream, size);
    }

private:
    static constexpr size_t kReadStep = size_t(1) << 20;

    BDataIO* fStream;
    size_t fLeft;
};

// A nested picture read from a stream is held, checked and then replayed when it is no
// larger than this, and replayed as it is read otherwise.
constexpr size_t kMaxHeldNestedPicture = size_t(1) << 20;
// The fields of a DrawBitmap ahead of its pixel data: two rects, colour space, columns, rows.
constexpr size_t kBitmapFieldsSize = 2 * 16 + 3 * 4;

// Whether a picture's operations were checked before it is replayed: those of a picture
// replayed as it is read are checked as they come.
enum class Replay { Checked, AsRead };

// Runs one picture's stream: checks it (view null) or replays it.
class Run
{
public:
    // The version decides how this picture's bitmaps are compressed, and may differ from that of
    // the picture around it. The depth matters only while nested pictures are checked or read from
    // the stream; a Checked replay does not consult it.
    Run(BView* view, uint32 version, int32 depth, Replay replay = Replay::Checked)
        : fView(view), fCompression(version == kFirstPictureVersion ? BitmapCompression::Zlib
                                                                    : BitmapCompression::Zstd),
          fDepth(depth), fReplay(replay)
    {
    }

    bool Operation(PictureOp op, OpReader& r);
    // An operation whose fields are still in the stream; payload is scratch memory.
    bool Operation(PictureOp op, StreamBytes& fields, std::vector<uint8>& payload);

    // States pushed and not yet popped when the walk ended, whether it succeeded or not. Whoever
    // replays must pop that many, or the view is left in a state of the picture's.
    int32 Pushes() const { return fPushes; }
    bool MetUnknownOperations() const { return fUnknownOperations; }

private:
    bool State(PictureOp op, OpReader& r);
    bool Shapes(PictureOp op, OpReader& r);
    bool Images(PictureOp op, OpReader& r);
    bool StreamedBitmap(StreamBytes& fields);
    bool StreamedPicture(StreamBytes& fields);

    BView* fView;
    BitmapCompression fCompression;
    int32 fDepth;
    Replay fReplay;
    int32 fPushes = 0;
    bool fUnknownOperations = false;
};

// Unknown codes are sorted out first, so the handlers see only codes the format defines. Their
// fields are not looked at, which is why they cannot fail the picture.
bool Run::Operation(PictureOp op, OpReader& r)
{
    if (!is_known_picture_op(op)) {
        fUnknownOperations = true;
        return true; // an operation of a later version, skipped
    }
    if (uint32(op) < uint32(PictureOp::StrokeLineTo))
        return State(op, r);
    if (op == PictureOp::DrawBitmap || op == PictureOp::DrawPicture || op == PictureOp::DrawString)
        return Images(op, r);
    return Shapes(op, r);
}

// Each case reads and checks its fields before it asks for the view. Checking and replaying thus
// accept the same operations, and a damaged one changes nothing in the view.
bool Run::State(PictureOp op, OpReader& r)
{
    rgb_color color;
    float value;
    BPoint point;
    uint32 word;
    switch (op) {
    case PictureOp::SetHighColor:
    case PictureOp::SetLowColor:
        if (!Take(r, color))
            return false;
        if (fView != nullptr)
            op == PictureOp::SetHighColor ? fView->SetHighColor(color) : fView->SetLowColor(color);
        return true;
    case PictureOp::SetPenSize:
    case PictureOp::SetScale:
    case PictureOp::SetFontSize:
        if (!Take(r, value))
            return false;
        if (fView != nullptr) {
            if (op == PictureOp::SetPenSize)
                fView->SetPenSize(value);
            else if (op == PictureOp::SetScale)
                fView->SetScale(value);
            else
                fView->SetFontSize(value);
        }
        return true;
    case PictureOp::SetOrigin:
    case PictureOp::MovePenTo:
    case PictureOp::MovePenBy:
        if (!Take(r, point))
            return false;
        if (fView != nullptr) {
            if (op == PictureOp::SetOrigin)
                fView->SetOrigin(point);
            else if (op == PictureOp::MovePenTo)
                fView->MovePenTo(point);
            else
                fView->MovePenBy(point.x, point.y);
        }
        return true;
    case PictureOp::SetDrawingMode:
        if (!Take(r, word))
            return false;
        if (fView != nullptr)
            fView->SetDrawingMode(drawing_mode(word));
        return true;
    case PictureOp::PushState:
        // The limit is on states open at one time, not on pushes in all: the 257th push without a
        // pop fails the picture, while any number of push and pop pairs passes.
        if (!r.AtEnd() || fPushes >= kMaxPictureStateDepth)
            return false;
        fPushes++;
        if (fView != nullptr)
            fView->PushState();
        return true;
    case PictureOp::PopState:
        if (!r.AtEnd())
            return false;
        // A pop without a matching push is accepted and ignored. Passing it to the view would
        // remove a state that belongs to the caller.
        if (fPushes > 0) {
            fPushes--;
            if (fView != nullptr)
                fView->PopState();
        }
        return true;
    case PictureOp::SetFont: {
        std::string family, style;
        if (!Take(r, family, style, value))
            return false;
        if (fView != nullptr) {
            BFont font;
            // Starts from the view's own font, so what the operation does not carry stays as it
            // is.
            fView->GetFont(&font);
            // Every recording starts by naming the view's font: its face is looked up only
            // when it changes, since the first lookup sets up fontconfig, which a page with no
            // text never needs.
            const char* current[2];
            font.GetFamilyAndStyle(&current[0], &current[1]);
            if (family != current[0] || style != current[1])
                font.SetFamilyAndStyle(family.c_str(), style.empty() ? nullptr : style.c_str());
            font.SetSize(value);
            fView->SetFont(&font);
        }
        return true;
    }
    case PictureOp::ClipToRegion: {
        BRegion region;
        if (!Take(r, region))
            return false;
        if (fView != nullptr)
            fView->ConstrainClippingRegion(&region);
        return true;
    }
    case PictureOp::ClearClipping:
        if (!r.AtEnd())
            return false;
        if (fView != nullptr)
            fView->ConstrainClippingRegion(nullptr);
        return true;
    default:
        return true;
    }
}

// As in State, the fields are taken in full before anything is drawn. Operations with the same
// layout share a case and part only at the drawing call.
bool Run::Shapes(PictureOp op, OpReader& r)
{
    BPoint a, b;
    BRect rect;
    pattern p;
    float x, y;
    std::vector<BPoint> points;
    uint32 closed;
    switch (op) {
    case PictureOp::StrokeLineTo:
        if (!Take(r, a, p))
            return false;
        if (fView != nullptr)
            fView->StrokeLine(a, p);
        return true;
    case PictureOp::StrokeLine:
        if (!Take(r, a, b, p))
            return false;
        if (fView != nullptr)
            fView->StrokeLine(a, b, p);
        return true;
    case PictureOp::StrokeRect:
    case PictureOp::FillRect:
    case PictureOp::StrokeEllipse:
    case PictureOp::FillEllipse:
        if (!Take(r, rect, p))
            return false;
        if (fView == nullptr)
            return true;
        if (op == PictureOp::StrokeRect)
            fView->StrokeRect(rect, p);
        else if (op == PictureOp::FillRect)
            fView->FillRect(rect, p);
        else if (op == PictureOp::StrokeEllipse)
            fView->StrokeEllipse(rect, p);
        else
            fView->FillEllipse(rect, p);
        return true;
    case PictureOp::StrokeRoundRect:
    case PictureOp::FillRoundRect:
    case PictureOp::StrokeArc:
    case PictureOp::FillArc:
        // All four are a rect, two floats and a pattern, 16 + 4 + 4 + 8 = 32 bytes; the floats go
        // to the view in the order they were read.
        if (!Take(r, rect, x, y, p))
            return false;
        if (fView == nullptr)
            return true;
        if (op == PictureOp::StrokeRoundRect)
            fView->StrokeRoundRect(rect, x, y, p);
        else if (op == PictureOp::FillRoundRect)
            fView->FillRoundRect(rect, x, y, p);
        else if (op == PictureOp::StrokeArc)
            fView->StrokeArc(rect, x, y, p);
        else
            fView->FillArc(rect, x, y, p);
        return true;
    case PictureOp::StrokePolygon:
        if (!Take(r, points, closed, p))
            return false;
        if (fView != nullptr)
            fView->StrokePolygon(points.data(), int32(points.size()), closed != 0, p);
        return true;
    case PictureOp::FillPolygon:
        if (!Take(r, points, p))
            return false;
        if (fView != nullptr)
            fView->FillPolygon(points.data(), int32(points.size()), p);
        return true;
    case PictureOp::StrokeBezier:
    case PictureOp::FillBezier: {
        BPoint curve[4];
        if (!Take(r, curve[0], curve[1], curve[2], curve[3], p))
            return false;
        if (fView != nullptr)
            op == PictureOp::StrokeBezier ? fView->StrokeBezier(curve, p)
                                          : fView->FillBezier(curve, p);
        return true;
    }
    case PictureOp::StrokeShape:
    case PictureOp::FillShape: {
        BShape shape;
        if (!Take(r, shape, p))
            return false;
        if (fView != nullptr)
            op == PictureOp::StrokeShape ? fView->StrokeShape(&shape, p)
                                         : fView->FillShape(&shape, p);
        return true;
    }
    default:
        return true;
    }
}

// Handles the operations whose last part varies in length. DrawBitmap and DrawPicture take it with
// Rest() instead of going through Take.
bool Run::Images(PictureOp op, OpReader& r)
{
    switch (op) {
    case PictureOp::DrawString: {
        std::string text;
        if (!Take(r, text))
            return false;
        if (fView != nullptr)
            fView->DrawString(text.data(), int32(text.size()));
        return true;
    }
    case PictureOp::DrawBitmap: {
        BRect source, destination;
        EncodedBitmap bitmap;
        if (!r.Get(source) || !r.Get(destination) || !ReadBitmapHeader(r, &bitmap))
            return false;
        // The compression is not stored with the bitmap; it follows from the version of the
        // picture that holds it.
        bitmap.compression = fCompression;
        bitmap.data = r.Rest();
        if (fView == nullptr)
            return bitmap.CheckWithoutPixels();
        BitmapDecoder decoder(bitmap);
        return PicturePlayer::DrawBitmap(fView, source, destination, decoder);
    }
    case PictureOp::DrawPicture: {
        BPoint where;
        if (!r.Get(where))
            return false;
        status_t status = B_OK;
        uint32 version = 0;
        // The nested picture's stated size must match the rest of this operation exactly, so spare
        // bytes after it are refused here.
        std::span<const uint8> nested = PicturePlayer::OpsOf(r.Rest(), &version, &status);
        if (status != B_OK)
            return false;
        // When the outer picture was checked beforehand, that check came through here and covered
        // the nested one too, so it is not repeated. A picture replayed as it is read has had no
        // such check, so the nested one is validated in full before any of it is drawn.
        if (fView == nullptr || fReplay == Replay::AsRead) {
            bool unknown = false;
            status = PicturePlayer::Validate(nested, version, fDepth + 1, &unknown);
            // Validate sets its flag afresh on each call, so the result is merged in; otherwise a
            // later nested picture could erase what an earlier one reported.
            fUnknownOperations = fUnknownOperations || unknown;
            if (fView == nullptr || status != B_OK)
                return status == B_OK;
        }
        BPicture picture;
        // The operations are copied, because BView::DrawPicture takes a BPicture, which owns its
        // bytes.
        PicturePlayer::Adopt(&picture, nested, version);
        fView->DrawPicture(&picture, where);
        // The picture starts out with B_OK, so any other status here was set while it was drawn.
        return picture.InitCheck() == B_OK;
    }
    default:
        return true;
    }
}

// Walks the stream operation by operation; false at the first damaged one.
bool Walk(std::span<const uint8> ops, Run& run)
{
    size_t position = 0;
    while (position < ops.size()) {
        if (ops.size() - position < kPictureOpHeaderSize)
            return false;
        auto op = PictureOp(load_le32(ops.data() + position));
        uint32 size = load_le32(ops.data() + position + 4);
        position += kPictureOpHeaderSize;
        // position is at most ops.size(), so the subtraction cannot wrap, and a size reaching past
        // the end is caught before subspan is called.
        if (size > ops.size() - position)
            return false;
        OpReader reader(ops.subspan(position, size));
        if (!run.Operation(op, reader))
            return false;
        // Advances by the stated size, not by what the reader used, which is how unknown
        // operations are stepped over. An operation with 16 bytes of fields moves the position by
        // 8 + 16 = 24.
        position += size;
    }
    return true;
}

// A flattened picture's header; its operations are the next *opsSize bytes.
bool ReadHeader(StreamBytes& flat, uint32* version, size_t* opsSize)
{
    uint8 header[kPictureHeaderSize];
    if (!flat.Read(header, sizeof header))
        return false;
    const size_t size = flattened_picture_size(header, version);
    // The stated size includes the 12-byte header, which has been read already, so only the
    // remainder is compared with what is left. A size of 0 stands for a damaged header.
    if (size == 0 || size - kPictureHeaderSize > flat.Left())
        return false;
    *opsSize = size - kPictureHeaderSize;
    return true;
}

// Walks operations as they are read; false at the first damaged one.
bool WalkStream(StreamBytes& ops, Run& run)
{
    // Shared by the operations of this walk, so its memory is reused. A large nested picture is
    // walked by another call with its own buffer.
    std::vector<uint8> payload;
    while (ops.Left() > 0) {
        uint8 header[kPictureOpHeaderSize];
        if (!ops.Read(header, sizeof header))
            return false;
        auto op = PictureOp(load_le32(header));
        uint32 size = load_le32(header + 4);
        if (size > ops.Left())
            return false;
        // Deducts the whole operation at once, so Left() reaches 0 exactly after the last one. The
        // next header is read from wherever the handler leaves the stream, so a handler must use
        // up its fields.
        StreamBytes fields = ops.Take(size);
        if (!run.Operation(op, fields, payload))
            return false;
    }
    return true;
}

// Replays operations read from the stream in a state of their own, with their origin at
// where, as BView::DrawPicture replays a picture.
bool PlayStreamAt(StreamBytes& ops, uint32 version, BPoint where, BView* view, int32 depth)
{
    // The outermost picture has depth 0, so depths 0 to 15 are replayed and a picture at 16 is
    // refused before the view is touched.
    if (depth >= kMaxPictureNesting)
        return false;
    view->PushState();
    view->SetOrigin(where);
    view->MovePenTo(B_ORIGIN);
    Run run(view, version, depth, Replay::AsRead);
    const bool sound = WalkStream(ops, run);
    // Pops first what the picture left open, then the state pushed above. With two pushes and one
    // pop in the picture, that is one pop here and one after the loop. This runs after damage as
    // well, so the caller gets its state back.
    for (int32 i = 0; i < run.Pushes(); i++)
        view->PopState();
    view->PopState();
    return sound;
}

bool Run::Operation(PictureOp op, StreamBytes& fields, std::vector<uint8>& payload)
{
    if (op == PictureOp::DrawBitmap)
        return StreamedBitmap(fields);
    // The size compared includes the 8-byte position and the nested header. At 1048576 bytes the
    // operation is still held and checked before it is drawn; one byte more and it is drawn as it
    // is read.
    if (op == PictureOp::DrawPicture && fields.Left() > kMaxHeldNestedPicture)
        return StreamedPicture(fields);
    if (!fields.Read(fields.Left(), payload))
        return false;
    OpReader reader(payload);
    return Operation(op, reader);
}

// The pixel data is decompressed as it is read, straight into the view where it can be.
bool Run::StreamedBitmap(StreamBytes& fields)
{
    uint8 head[kBitmapFieldsSize];
    if (!fields.Read(head, sizeof head))
        return false;
    // Holds just the fixed fields, 44 bytes; the pixel data stays in the stream for the decoder.
    OpReader r(head);
    BRect source, destination;
    EncodedBitmap bitmap;
    if (!r.Get(source) || !r.Get(destination) || !ReadBitmapHeader(r, &bitmap))
        return false;
    bitmap.compression = fCompression;
    const size_t size = fields.Left();
    StreamBytes data = fields.Take(size);
    BitmapDecoder decoder(bitmap, data.Stream(), size);
    return PicturePlayer::DrawBitmap(fView, source, destination, decoder);
}

// Draws without checking the nested picture first, so damage found late leaves the part before it
// drawn. Its own operations go through WalkStream again and may hold further large pictures.
bool Run::StreamedPicture(StreamBytes& fields)
{
    uint8 at[8];
    if (!fields.Read(at, sizeof at))
        return false;
    OpReader r(at);
    BPoint where;
    uint32 version = 0;
    size_t opsSize = 0;
    // ReadHeader has taken its 12 bytes from fields, so the operations must fill the rest exactly.
    // With 2000020 bytes of fields, 8 are the position and 12 the header, and the header has to
    // state 2000012.
    if (!r.Get(where) || !ReadHeader(fields, &version, &opsSize) || opsSize != fields.Left())
        return false;
    return PlayStreamAt(fields, version, where, fView, fDepth + 1);
}

} // namespace

// Stream and view must not be null. Drawing starts before the whole picture has been read, so
// B_BAD_DATA can come back with part of it already on the view.
status_t PicturePlayer::PlayFlattened(BDataIO* stream, BView* view, BPoint where)
{
    // The real size is not known until the header is read, so the format's largest size serves as
    // the bound; the operations then get a part of exactly their own size.
    StreamBytes flat(stream, kMaxPictureSize);
    uint32 version = 0;
    size_t opsSize = 0;
    if (!ReadHeader(flat, &version, &opsSize))
        return B_BAD_DATA;
    StreamBytes ops = flat.Take(opsSize);
    return PlayStreamAt(ops, version, where, view, 0) ? B_OK : B_BAD_DATA;
}

// Draws nothing and goes into nested pictures through Run::Images, which calls back here with
// depth + 1. The unknown flag is filled in for damaged pictures too, but then covers only what was
// reached before the damage.
status_t PicturePlayer::Validate(std::span<const uint8> ops, uint32 version, int32 depth,
                                 bool* unknownOperations)
{
    *unknownOperations = false;
    if (depth >= kMaxPictureNesting)
        return B_BAD_DATA;
    Run run(nullptr, version, depth);
    const bool sound = Walk(ops, run);
    *unknownOperations = run.MetUnknownOperations();
    return sound ? B_OK : B_BAD_DATA;
}

// For operations that have passed Validate: nested pictures are not checked again here. The view
// must not be null. Unlike PlayStreamAt, it pushes no state of its own, so colours, pen and the
// like remain changed unless the caller saves them.
bool PicturePlayer::Play(std::span<const uint8> ops, uint32 version, BView* view)
{
    Run run(view, version, 0);
    const bool sound = Walk(ops, run);
    for (int32 i = 0; i < run.Pushes(); i++)
        view->PopState();
    return sound;
}

bool PicturePlayer::DrawBitmap(BView* view, BRect source, BRect destination, BitmapDecoder& decoder)
{
    return view->DrawBitmapRows(source, destination, decoder);
}

// False as soon as a DrawBitmap or ClipToRegion turns up, here or in a nested picture. It reads
// only operation headers and nested picture headers, not the other fields, so true does not mean
// that the operations are sound.
bool PicturePlayer::MatchesInBands(std::span<const uint8> ops)
{
    size_t position = 0;
    while (ops.size() - position >= kPictureOpHeaderSize) {
        auto op = PictureOp(load_le32(ops.data() + position));
        uint32 size = load_le32(ops.data() + position + 4);
        position += kPictureOpHeaderSize;
        if (size > ops.size() - position)
            return true; // the replay stops here
        std::span<const uint8> fields = ops.subspan(position, size);
        position += size;
        if (op == PictureOp::DrawBitmap || op == PictureOp::ClipToRegion)
            return false;
        // The first 8 bytes are the position; the flattened picture follows. A nested picture with
        // a damaged header is passed over, as replay refuses it without drawing any of it.
        if (op == PictureOp::DrawPicture && fields.size() >= 8) {
            status_t status = B_OK;
            uint32 version = 0;
            std::span<const uint8> nested = OpsOf(fields.subspan(8), &version, &status);
            if (status == B_OK && !MatchesInBands(nested))
                return false;
        }
    }
    return true;
}

// Copies the operations without checking them and leaves the status and the unknown flag alone, so
// it is meant for a fresh picture and operations already found sound.
void PicturePlayer::Adopt(BPicture* picture, std::span<const uint8> ops, uint32 version)
{
    picture->fData->ops.assign(ops.begin(), ops.end());
    picture->fData->version = version;
}

// Gives back a part of flat, not a copy, so flat must outlive it. An empty result can also be a
// sound picture with no operations; only status tells the two apart.
std::span<const uint8> PicturePlayer::OpsOf(std::span<const uint8> flat, uint32* version,
                                            status_t* status)
{
    *version = flat.size() >= kPictureHeaderSize ? load_le32(flat.data() + 4) : 0;
    // The length is tested first, since the magic and the size are read from the bytes it vouches
    // for. A picture with 24 bytes of operations must state 36 and be handed over as exactly 36
    // bytes.
    if (flat.size() < kPictureHeaderSize || std::memcmp(flat.data(), kPictureMagic, 4) != 0 ||
        *version < kFirstPictureVersion || *version > kPictureVersion ||
        load_le32(flat.data() + 8) != flat.size()) {
        *status = B_BAD_DATA;
        return {};
    }
    *status = B_OK;
    return flat.subspan(kPictureHeaderSize);
}
