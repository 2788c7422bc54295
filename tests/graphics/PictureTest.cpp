/*
 * Records drawing calls into pictures, flattens them to bytes, reads them back and compares what
 * they draw with the same calls made directly on a Canvas. Scene functions take a BView, so one
 * scene can run on a canvas or on a recording view. Replay carries a scene through the whole round
 * trip and keeps the bytes, which other tests then cut short, alter or extend. Later tests replay
 * the same bytes straight from a stream through DrawFlattenedPicture, and expect the pixels, the
 * stream position and the refusals to agree with reading the picture whole.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>
#include <zlib.h>

#include <ByteOrder.h>
#include <DataIO.h>
#include <Font.h>
#include <Picture.h>
#include <Region.h>
#include <Shape.h>
#include <View.h>

#include "Canvas.h"

namespace
{

constexpr float kScale = 5;
constexpr int32 kColumns = 300;
constexpr int32 kRows = 200;

// Also checks that FlattenedSize foretells the number of bytes Flatten writes. The bytes are
// copied out because the buffer belongs to the local BMallocIO and goes with it.
std::vector<uint8> Flatten(const BPicture& picture)
{
    BMallocIO io;
    EXPECT_EQ(picture.Flatten(&io), B_OK);
    const auto* bytes = static_cast<const uint8*>(io.Buffer());
    EXPECT_EQ(ssize_t(io.BufferLength()), picture.FlattenedSize());
    return std::vector<uint8>(bytes, bytes + io.BufferLength());
}

// The stream reads directly from the vector's memory, so the bytes have to stay alive and
// unchanged until Unflatten returns.
status_t Unflatten(BPicture* picture, const std::vector<uint8>& bytes)
{
    BMemoryIO io(bytes.data(), bytes.size());
    return picture->Unflatten(&io);
}

void SmallScene(BView* view)
{
    view->SetHighColor(0, 0, 200);
    view->FillRect(BRect(1, 1, 6, 4));
    // This form draws from the current pen position, so the scene also shows whether a replay
    // starts with the right pen.
    view->StrokeLine(BPoint(8, 8));
}

// Every kind of call a picture records, kept within a scale-5 canvas of 60 by 40 units.
void FullScene(BView* view)
{
    // The matching PopState at the end gives the view back its origin, colours, pen and font, so
    // the scene leaves no state behind.
    view->PushState();
    view->SetOrigin(1, 1);
    view->SetHighColor(200, 0, 0);
    view->SetLowColor(0, 120, 0);
    view->FillRect(BRect(0, 0, 9, 4), B_MIXED_COLORS);
    view->SetPenSize(2);
    view->StrokeRect(BRect(11, 0, 18, 4));
    view->StrokeRoundRect(BRect(20, 0, 29, 6), 3, 2);
    view->FillRoundRect(BRect(31, 0, 40, 6), 2, 3, B_SOLID_LOW);
    view->SetPenSize(1);
    view->StrokeEllipse(BRect(42, 0, 50, 6));
    view->FillEllipse(BPoint(54, 3), 3, 3);
    view->StrokeArc(BRect(0, 8, 8, 16), 45, 270);
    view->FillArc(BRect(10, 8, 18, 16), -30, 120);
    view->StrokeTriangle(BPoint(20, 16), BPoint(24, 8), BPoint(28, 16));
    view->FillTriangle(BPoint(30, 16), BPoint(34, 8), BPoint(38, 16));
    BPoint polygon[5] = {{40, 8}, {48, 9}, {46, 16}, {42, 12}, {41, 16}};
    view->StrokePolygon(polygon, 5, false);
    view->FillPolygon(polygon, 5, B_MIXED_COLORS);
    BPoint curve[4] = {{50, 8}, {60, 8}, {50, 16}, {58, 16}};
    view->StrokeBezier(curve);
    view->FillBezier(curve);
    BShape shape;
    shape.MoveTo(BPoint(0, 18));
    shape.LineTo(BPoint(8, 18));
    shape.BezierTo(BPoint(10, 22), BPoint(4, 26), BPoint(0, 24));
    shape.Close();
    view->FillShape(&shape);
    view->StrokeShape(&shape);
    // Each line starts where the pen stands: the first ends at (16, 18), MovePenBy shifts the pen
    // to (18, 18), and the second runs from there to (22, 24). A replay that lost track of the pen
    // would draw the second line elsewhere.
    view->MovePenTo(12, 24);
    view->StrokeLine(BPoint(16, 18));
    view->MovePenBy(2, 0);
    view->StrokeLine(BPoint(22, 24), B_SOLID_LOW);

    // The halved scale and the two-part clipping region live only between this push and its pop.
    // Without the pop, the fills that follow would be drawn at half size and cut to the region.
    view->PushState();
    view->SetScale(0.5f);
    BRegion clip(BRect(48, 36, 90, 60));
    clip.Include(BRect(92, 36, 110, 44));
    view->ConstrainClippingRegion(&clip);
    view->FillRect(BRect(40, 30, 120, 60));
    view->PopState();

    view->SetDrawingMode(B_OP_ALPHA);
    view->SetHighColor(0, 0, 0, 100);
    view->FillRect(BRect(24, 19, 44, 23));
    view->SetDrawingMode(B_OP_OVER);
    view->FillRect(BRect(46, 19, 56, 23), B_MIXED_COLORS);
    view->SetDrawingMode(B_OP_COPY);

    // Leaving out the fourth argument makes the colour opaque again after the alpha of 100 used
    // above.
    view->SetHighColor(0, 0, 0);
    BFont font(*be_bold_font);
    font.SetSize(7);
    view->SetFont(&font);
    view->DrawString("Bold", BPoint(0, 34));
    view->SetFont(be_plain_font);
    view->SetFontSize(6);
    // With no point given, the text continues at the pen, which the first string left at its end.
    // The position therefore depends on the width of "Bold" in the font set before.
    view->DrawString(" and plain");

    BBitmap color(BRect(0, 0, 9, 4), B_RGB32);
    auto* pixels = static_cast<uint32*>(color.Bits());
    // The bitmap has 10 by 5 pixels, filled as one run of 50. At i = 49 the largest step, 5 in the
    // red byte, reaches 245, so no channel carries into its neighbour.
    for (int32 i = 0; i < 50; i++)
        pixels[i] = uint32(i * 0x050301);
    // Rectangle edges are inclusive: 30 to 31 by 27 to 27 is 2 by 1 units, which at scale 5 is 10
    // by 5 device pixels, the size of the bitmap.
    view->DrawBitmap(&color, BRect(30, 27, 31, 27)); // one pixel a device pixel
    BBitmap gray(BRect(0, 0, 3, 3), B_GRAY8);
    std::memset(gray.Bits(), 0x80, size_t(gray.BitsLength()));
    // Takes the middle 2 by 2 pixels of the source and stretches them over 4 by 4 units, which
    // covers a partial source and scaling in one call.
    view->DrawBitmap(&gray, BRect(1, 1, 2, 2), BRect(34, 26, 37, 29));

    BPicture nested;
    // On a recording view this opens a second recording inside the first. SmallScene must land in
    // the inner picture alone, and the outer one gets it through the DrawPicture call below.
    view->BeginPicture(&nested);
    SmallScene(view);
    view->EndPicture();
    view->DrawPicture(&nested, BPoint(40, 26));
    view->PopState();
}

// Drawn directly, and recorded, flattened, unflattened and replayed.
struct Replay {
    Canvas direct{kColumns, kRows, kScale};
    Canvas replayed{kColumns, kRows, kScale};
    std::vector<uint8> flat;

    // Runs the scene twice, once on the canvas and once on the recorder, and replays the restored
    // copy rather than the recorded picture, so a loss in either Flatten or Unflatten shows up in
    // the pixels.
    explicit Replay(void (*scene)(BView*))
    {
        scene(direct.View());
        BView recorder(BRect(0, 0, 99, 99), "recorder", 0, 0);
        BPicture recorded;
        recorder.BeginPicture(&recorded);
        // The scene's bitmaps, shape, clipping region and nested picture are locals that are gone
        // once it returns. The recording is flattened after that, so it must not depend on them.
        scene(&recorder);
        EXPECT_EQ(recorder.EndPicture(), &recorded);
        flat = Flatten(recorded);
        BPicture restored;
        EXPECT_EQ(Unflatten(&restored, flat), B_OK);
        replayed.View()->DrawPicture(&restored);
    }
};

// Does nothing unless STIPPLE_UPDATE_REFERENCES is set, so an ordinary test run leaves the fuzzing
// seeds as they are. When it is set, the bytes become a seed file under the given name.
void WriteSeed(const char* name, const std::vector<uint8>& bytes)
{
    if (std::getenv("STIPPLE_UPDATE_REFERENCES") == nullptr)
        return;
    std::ofstream(std::string(STIPPLE_TEST_DATA) + "/../fuzz/seeds/fuzz_picture/" + name,
                  std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(PictureTest, ReplayEqualsDirectDrawingByteForByte)
{
    Replay replay(FullScene);
    EXPECT_TRUE(replay.direct.SameBytes(replay.replayed));
    // The scene draws something in many colours.
    EXPECT_LT(replay.direct.Count(0xffffff), kColumns * kRows - 5000);
    // Equal canvases show only that the two ways agree. Comparing the direct one with a reference
    // also catches a change that affects both alike.
    EXPECT_TRUE(replay.direct.MatchesReference("picture-scene"));
    WriteSeed("full-scene", replay.flat);
}

TEST(PictureTest, PictureCarriesItsStartingStateAndDrawsAtThePen)
{
    BView recorder(BRect(0, 0, 9, 9), "", 0, 0);
    BPicture picture;
    recorder.BeginPicture(&picture);
    recorder.FillRect(BRect(0, 0, 1, 1)); // black: the recorder's high colour
    recorder.EndPicture();

    Canvas canvas(10, 10);
    canvas.View()->SetHighColor(255, 255, 255); // the rasterizer leaves it white
    canvas.View()->MovePenTo(3, 4);
    canvas.View()->DrawPicture(&picture);
    // The recorded 2 by 2 rectangle moves from (0, 0) to the pen at (3, 4), covering (3, 4) to (4,
    // 5). The first count finds four black pixels on the whole canvas and the second finds four in
    // that rectangle, so none lies elsewhere.
    EXPECT_EQ(canvas.Count(0x000000), 4);
    EXPECT_EQ(canvas.Count(0x000000, BRect(3, 4, 4, 5)), 4);
    // The picture brought its own high colour and drew with it, yet the view's colour and pen must
    // be as they were before the call.
    EXPECT_EQ(canvas.View()->HighColor(), make_color(255, 255, 255));
    EXPECT_EQ(canvas.View()->PenLocation(), BPoint(3, 4));

    BPicture copy(picture);
    EXPECT_EQ(Flatten(copy), Flatten(picture));
    WriteSeed("small", Flatten(picture));
}

TEST(PictureTest, UnflattenStopsRightAfterThePicture)
{
    Replay replay(SmallScene);
    std::vector<uint8> stream = replay.flat;
    const char tail[] = "next field";
    // The terminating zero is part of the tail, 11 bytes for the 10 characters, so the bytes read
    // back below can be compared as a string.
    stream.insert(stream.end(), tail, tail + sizeof tail);
    BMemoryIO io(stream.data(), stream.size());
    BPicture picture;
    ASSERT_EQ(picture.Unflatten(&io), B_OK);
    // A reader that buffered ahead would leave the stream past this point, and whatever follows
    // the picture would be lost to the caller.
    EXPECT_EQ(io.Position(), off_t(replay.flat.size()));
    char rest[sizeof tail];
    EXPECT_EQ(io.Read(rest, sizeof rest), ssize_t(sizeof tail));
    EXPECT_STREQ(rest, tail);
}

TEST(PictureTest, EveryTruncationFailsCleanly)
{
    Replay replay(FullScene);
    // Covers each length from zero up to one byte less than the whole: no header, part of a
    // header, a cut between operations and a cut inside one.
    for (size_t length = 0; length < replay.flat.size(); length++) {
        std::vector<uint8> cut(replay.flat.begin(), replay.flat.begin() + ptrdiff_t(length));
        BPicture picture;
        ASSERT_EQ(Unflatten(&picture, cut), B_BAD_DATA) << length;
        EXPECT_NE(picture.InitCheck(), B_OK);
        Canvas canvas(4, 4);
        canvas.View()->DrawPicture(&picture); // draws nothing
        // All 16 pixels of the 4 by 4 canvas stay white, so a refused picture keeps none of the
        // operations read before the cut.
        EXPECT_EQ(canvas.Count(0xffffff), 16);
    }
}

// Offsets of the operations of a flattened picture, after the 12-byte header.
std::vector<size_t> OpOffsets(const std::vector<uint8>& flat)
{
    std::vector<size_t> offsets;
    // An operation is a 4-byte code, a 4-byte payload size and the payload, all little-endian.
    // With a payload of 24 bytes the next one starts 32 further on. Sizes are followed as they
    // stand, so the picture must be well formed. A nested picture is part of its operation's
    // payload and is stepped over, not entered.
    for (size_t at = 12; at < flat.size(); at += 8 + load_le32(flat.data() + at + 4))
        offsets.push_back(at);
    return offsets;
}

// Finds the first top-level operation with this code. If there is none, the test is marked as
// failed but goes on, and 12, the offset of the first operation, is returned so that callers still
// have an index to work with.
size_t FindOp(const std::vector<uint8>& flat, uint32 code)
{
    for (size_t at : OpOffsets(flat)) {
        if (load_le32(flat.data() + at) == code)
            return at;
    }
    ADD_FAILURE() << "no op " << code;
    return 12;
}

// Copies the bits unchanged, so NAN and INFINITY can be planted too, and stores them little-endian
// whatever the host's byte order.
void PutFloat(std::vector<uint8>& bytes, size_t at, float value)
{
    uint32 bits;
    std::memcpy(&bits, &value, 4);
    store_le32(bytes.data() + at, bits);
}

TEST(PictureTest, DamagedPicturesAreRefused)
{
    Replay replay(FullScene);
    const std::vector<uint8>& good = replay.flat;
    // Operation codes as they stand in the flattened bytes. They are written out here, so
    // renumbering an operation in the format makes these tests fail.
    constexpr uint32 kFillRect = 35, kDrawBitmap = 49, kStrokePolygon = 42, kDrawPicture = 50;
    // The edits are plain function pointers, so the lambdas can't capture anything and get at the
    // picture only through their argument. They look up an operation before changing its bytes,
    // because FindOp needs intact sizes.
    struct Damage {
        const char* what;
        void (*apply)(std::vector<uint8>&);
    };
    const Damage damages[] = {
        {"magic", [](std::vector<uint8>& b) { b[0] = 'X'; }},
        {"version", [](std::vector<uint8>& b) { store_le32(b.data() + 4, 3); }},
        {"version 0", [](std::vector<uint8>& b) { store_le32(b.data() + 4, 0); }},
        {"total size below the header", [](std::vector<uint8>& b) { store_le32(&b[8], 11); }},
        {"total size past the data",
         [](std::vector<uint8>& b) { store_le32(&b[8], uint32(b.size() + 1)); }},
        {"total size over the limit", [](std::vector<uint8>& b) { store_le32(&b[8], 0xfffffff0); }},
        {"total size cutting an op",
         [](std::vector<uint8>& b) { store_le32(&b[8], uint32(b.size() - 3)); }},
        {"op size past the end",
         [](std::vector<uint8>& b) { store_le32(&b[FindOp(b, kFillRect) + 4], 0x7fffffff); }},
        {"op size short of its fields",
         [](std::vector<uint8>& b) {
             // With a size of 20 the next header is expected at at + 28, inside the old payload.
             // Code 0 and size 0 are written there so that the walk meets a readable header, and
             // the short rectangle operation itself has to be noticed.
             size_t at = FindOp(b, kFillRect);
             store_le32(&b[at + 4], 20); // a rectangle, but not the pattern
             store_le32(&b[at + 8 + 20], 0);
             store_le32(&b[at + 8 + 24], 0);
         }},
        {"not a number", [](std::vector<uint8>& b) { PutFloat(b, FindOp(b, kFillRect) + 8, NAN); }},
        {"infinity",
         [](std::vector<uint8>& b) { PutFloat(b, FindOp(b, kFillRect) + 16, INFINITY); }},
        {"point count past the op",
         [](std::vector<uint8>& b) { store_le32(&b[FindOp(b, kStrokePolygon) + 8], 1000); }},
        {"huge bitmap",
         [](std::vector<uint8>& b) {
             // Skips the operation header and the two rectangles to reach the colour space, with
             // the columns 4 and the rows 8 bytes after it. 30000 by 30000 is 900 million pixels,
             // which must be refused from the fields instead of being allocated.
             size_t at = FindOp(b, kDrawBitmap) + 8 + 32;
             store_le32(&b[at + 4], 30000);
             store_le32(&b[at + 8], 30000);
         }},
        {"bitmap larger than its data",
         [](std::vector<uint8>& b) { store_le32(&b[FindOp(b, kDrawBitmap) + 8 + 32 + 8], 6); }},
        {"bitmap smaller than its data",
         [](std::vector<uint8>& b) { store_le32(&b[FindOp(b, kDrawBitmap) + 8 + 32 + 8], 4); }},
        {"bitmap colour space",
         [](std::vector<uint8>& b) { store_le32(&b[FindOp(b, kDrawBitmap) + 8 + 32], 3); }},
        {"bitmap data",
         [](std::vector<uint8>& b) { b[FindOp(b, kDrawBitmap) + 8 + 44 + 4] ^= 0x55; }},
        {"nested picture's magic",
         [](std::vector<uint8>& b) { b[FindOp(b, kDrawPicture) + 16]++; }},
    };
    for (const Damage& damage : damages) {
        // Each edit gets a fresh copy, so one kind of damage can't hide another.
        std::vector<uint8> bytes = good;
        damage.apply(bytes);
        BPicture picture;
        EXPECT_EQ(Unflatten(&picture, bytes), B_BAD_DATA) << damage.what;
        EXPECT_NE(picture.InitCheck(), B_OK) << damage.what;
    }
    // Index 12 is the "huge bitmap" entry, counted from zero. Adding or removing an entry before
    // it changes which damage goes into the seed.
    WriteSeed("huge-bitmap", [&] {
        std::vector<uint8> bytes = good;
        damages[12].apply(bytes);
        return bytes;
    }());
}

// Codes in the gaps of the format and past its end are skipped when drawn, and the picture
// tells that it holds them, so that a reader that must lose nothing can refuse it.
TEST(PictureTest, UnknownOperationsAreSkippedAndTold)
{
    Replay replay(SmallScene);
    BPicture sound;
    ASSERT_EQ(Unflatten(&sound, replay.flat), B_OK);
    // Sets the baseline: the scene alone reports no unknown operations, so a true result below
    // comes from the inserted one.
    EXPECT_FALSE(sound.HasUnknownOperations());
    // 51 is one past the DrawPicture code 50. 0x80000023 is the FillRect code 35 with the top bit
    // set, which would pass for a known operation if the high bits were dropped.
    for (uint32 code : {0u, 15u, 31u, 51u, 999u, 0x80000023u}) {
        SCOPED_TRACE(code);
        std::vector<uint8> bytes = replay.flat;
        // An operation with a payload of 5 bytes. The first four bytes are overwritten with the
        // code under test.
        uint8 unknown[13] = {0, 0, 0, 0, 5, 0, 0, 0, 1, 2, 3, 4, 5};
        store_le32(unknown, code);
        bytes.insert(bytes.begin() + 12, unknown, unknown + sizeof unknown);
        // The insertion adds 13 bytes, and the header's total size has to follow or the picture
        // would be refused before its operations matter.
        store_le32(&bytes[8], uint32(bytes.size()));
        BPicture picture;
        ASSERT_EQ(Unflatten(&picture, bytes), B_OK);
        EXPECT_TRUE(picture.HasUnknownOperations());
        // Flattening gives back the unknown operation with its payload, so reading and writing a
        // picture loses nothing.
        EXPECT_EQ(Flatten(picture), bytes);
        Canvas canvas(kColumns, kRows, kScale);
        canvas.View()->DrawPicture(&picture);
        EXPECT_TRUE(canvas.SameBytes(replay.direct));

        // Nested in another picture, recorded or read back, the operation is still told.
        BView recorder(BRect(0, 0, 9, 9), "", 0, 0);
        BPicture outer;
        recorder.BeginPicture(&outer);
        recorder.DrawPicture(&picture, BPoint(1, 1));
        recorder.EndPicture();
        EXPECT_TRUE(outer.HasUnknownOperations());
        BPicture restored;
        ASSERT_EQ(Unflatten(&restored, Flatten(outer)), B_OK);
        EXPECT_TRUE(restored.HasUnknownOperations());
        // A picture read anew or recorded anew starts without them.
        ASSERT_EQ(Unflatten(&restored, replay.flat), B_OK);
        EXPECT_FALSE(restored.HasUnknownOperations());
        // Recording into a picture that already holds something replaces its content, and the flag
        // has to go with it.
        recorder.BeginPicture(&outer);
        recorder.EndPicture();
        EXPECT_FALSE(outer.HasUnknownOperations());
    }
}

TEST(PictureTest, NestingDeeperThanTheLimitIsRefused)
{
    BView recorder(BRect(0, 0, 9, 9), "", 0, 0);
    // Index 0 holds the scene and each later entry draws the one before it, so entry n is n + 1
    // pictures deep.
    std::vector<std::unique_ptr<BPicture>> chain;
    chain.push_back(std::make_unique<BPicture>());
    recorder.BeginPicture(chain.back().get());
    SmallScene(&recorder);
    recorder.EndPicture();
    for (int depth = 1; depth <= 16; depth++) {
        auto outer = std::make_unique<BPicture>();
        recorder.BeginPicture(outer.get());
        recorder.DrawPicture(chain.back().get(), BPoint(1, 1));
        recorder.EndPicture();
        chain.push_back(std::move(outer));
    }
    BPicture picture;
    EXPECT_EQ(Unflatten(&picture, Flatten(*chain[15])), B_OK); // sixteen pictures deep
    // Entry 16 is seventeen pictures deep, one past the limit.
    EXPECT_EQ(Unflatten(&picture, Flatten(*chain[16])), B_BAD_DATA);
    WriteSeed("deep", Flatten(*chain[16]));
}

TEST(PictureTest, StatePushedInsideAPictureIsUndone)
{
    BView recorder(BRect(0, 0, 9, 9), "", 0, 0);
    BPicture picture;
    recorder.BeginPicture(&picture);
    // This pop has no push inside the picture. It must not take a state off the stack of the view
    // that the picture is drawn into.
    recorder.PopState(); // more pops than pushes
    recorder.PushState();
    recorder.PushState();
    recorder.SetScale(3);
    recorder.EndPicture();

    Canvas canvas(10, 10);
    canvas.View()->SetOrigin(2, 2);
    canvas.View()->DrawPicture(&picture);
    // Two pushes were left open with the scale at 3. Drawing the picture has to unwind them, and
    // the canvas keeps the origin set before the call.
    EXPECT_EQ(canvas.View()->Scale(), 1);
    EXPECT_EQ(canvas.View()->Origin(), BPoint(2, 2));
}

// A picture holding one DrawBitmap of a columns by rows bitmap onto one unit a pixel at
// (x, y), with its pixels from pixel(column, row) as 0xAARRGGBB.
template <typename Pixel>
std::vector<uint8> BitmapPicture(int32 columns, int32 rows, float x, float y, Pixel pixel)
{
    // The edges are inclusive, so a width of columns pixels ends at columns - 1.
    BBitmap bitmap(BRect(0, 0, float(columns - 1), float(rows - 1)), B_RGB32);
    for (int32 row = 0; row < rows; row++) {
        // Rows are found through BytesPerRow, so the fill holds for whatever row length the bitmap
        // has.
        auto* line = reinterpret_cast<uint32*>(static_cast<uint8*>(bitmap.Bits()) +
                                               size_t(row) * size_t(bitmap.BytesPerRow()));
        for (int32 column = 0; column < columns; column++)
            line[column] = pixel(column, row);
    }
    BView recorder(BRect(0, 0, 99, 99), "", 0, 0);
    BPicture picture;
    recorder.BeginPicture(&picture);
    recorder.DrawBitmap(&bitmap, BPoint(x, y));
    recorder.EndPicture();
    return Flatten(picture);
}

// Multiplying one byte by 0x010101 copies it into red, green and blue: column 1, row 2 gives 13,
// so 0xff0d0d0d. The mask keeps the value within a byte.
uint32 Gray(int32 column, int32 row)
{
    return 0xff000000u | uint32((column * 7 + row * 3) & 0xff) * 0x010101u;
}

// Blue is the column, green three times the column and red five times the row: column 10, row 2
// gives 0xff0a1e0a. In larger bitmaps the channels carry into each other, but the top byte stays
// 0xff because it is set by the OR.
uint32 Colour(int32 column, int32 row)
{
    return 0xff000000u | uint32(column * 0x0301 + row * 0x050000);
}

// Black and white in no regular pattern, so that the bits do not compress away.
uint32 BlackWhite(int32 column, int32 row)
{
    // Bit 2 of the mixed value decides: column 2, row 0 gives 4 and is black, column 0, row 0
    // gives 0 and is white.
    return ((column * column + row * 7) ^ (row * row * 3)) & 4 ? 0xff000000u : 0xffffffffu;
}

// The colour space a flattened picture's first DrawBitmap was stored in.
uint32 StoredSpace(const std::vector<uint8>& flat)
{
    // Steps over the 8-byte operation header and the source and destination rectangles, 16 bytes
    // each.
    return load_le32(&flat[FindOp(flat, 49) + 8 + 32]);
}

TEST(PictureTest, OpaqueGrayBitmapsAreStoredAsGrayAndReplayTheSame)
{
    struct Case {
        const char* what;
        uint32 (*pixel)(int32, int32);
        uint32 space;
    };
    // The smallest form that loses nothing is expected. A single differing pixel in the last row
    // shows that the whole bitmap is looked at before choosing, and a fourth byte other than 0xff
    // rules out the gray forms, which have no room for it.
    const Case cases[] = {
        {"black and white", BlackWhite, B_GRAY1},
        {"black and white but one gray pixel at the end",
         [](int32 c, int32 r) { return c == 42 && r == 29 ? 0xff808080u : BlackWhite(c, r); },
         B_GRAY8},
        {"gray", Gray, B_GRAY8},
        {"colour", Colour, B_RGB32},
        {"one coloured pixel at the end",
         [](int32 c, int32 r) { return c == 39 && r == 29 ? 0xff000001u : Gray(c, r); }, B_RGB32},
        {"gray with a fourth byte that is not opaque",
         [](int32 c, int32 r) { return c == 0 && r == 0 ? 0x7f000000u : Gray(c, r); }, B_RGB32},
    };
    // Rows of 43 pixels end in the middle of a byte of bits.
    for (const Case& test : cases) {
        std::vector<uint8> flat = BitmapPicture(43, 30, 3, 4, test.pixel);
        EXPECT_EQ(StoredSpace(flat), test.space) << test.what;
        BPicture picture;
        ASSERT_EQ(Unflatten(&picture, flat), B_OK) << test.what;
        Canvas replayed(50, 40), direct(50, 40);
        replayed.View()->DrawPicture(&picture);
        // Pixel data is decoded during drawing, so a decoding error would only show in the status
        // after DrawPicture.
        EXPECT_EQ(picture.InitCheck(), B_OK) << test.what;
        BBitmap bitmap(BRect(0, 0, 42, 29), B_RGB32);
        for (int32 r = 0; r < 30; r++) {
            for (int32 c = 0; c < 43; c++)
                static_cast<uint32*>(bitmap.Bits())[r * 43 + c] = test.pixel(c, r);
        }
        direct.View()->DrawBitmap(&bitmap, BPoint(3, 4));
        EXPECT_TRUE(replayed.SameBytes(direct)) << test.what;
    }
}

// A bitmap that lands one to one on the pixels is decompressed straight into them; the
// result must be what drawing the bitmap gives, wherever clipping and edges cut it.
TEST(PictureTest, BitmapsLandingOnePixelAPixelReplayAsDrawn)
{
    // An empty clip list means that no clipping region is set at all, which is different from a
    // region that shuts everything out.
    struct Case {
        const char* what;
        float x, y;
        drawing_mode mode;
        std::vector<BRect> clip;
    };
    // The bitmap has 40 by 30 pixels on a canvas of 50 by 40. Placed at (5, 6) it covers (5, 6) to
    // (44, 35), so the "clipped away" rectangle starts one pixel beyond its far corner.
    const Case cases[] = {
        {"inside", 5, 6, B_OP_COPY, {}},
        {"past the left and top", -7, -3, B_OP_COPY, {}},
        {"past the right and bottom", 30, 25, B_OP_COPY, {}},
        {"drawn over", 5, 6, B_OP_OVER, {}},
        {"clipped to a rectangle", 5, 6, B_OP_COPY, {BRect(10, 8, 29, 19)}},
        {"clipped to two rectangles",
         5,
         6,
         B_OP_COPY,
         {BRect(10, 8, 19, 19), BRect(25, 8, 35, 12)}},
        {"clipped away", 5, 6, B_OP_COPY, {BRect(45, 36, 49, 39)}},
    };
    // The three patterns are stored as one-bit gray, 8-bit gray and colour, so each stored form
    // meets each placement.
    for (uint32 (*pixel)(int32, int32) : {BlackWhite, Gray, Colour}) {
        for (const Case& test : cases) {
            BBitmap bitmap(BRect(0, 0, 39, 29), B_RGB32);
            for (int32 r = 0; r < 30; r++) {
                for (int32 c = 0; c < 40; c++)
                    static_cast<uint32*>(bitmap.Bits())[r * 40 + c] = pixel(c, r);
            }
            // The same lambda drives the canvas and the recorder, so mode and clipping are
            // recorded with the bitmap rather than set on the replaying view.
            auto scene = [&](BView* view) {
                view->SetDrawingMode(test.mode);
                if (!test.clip.empty()) {
                    BRegion region;
                    for (BRect rect : test.clip)
                        region.Include(rect);
                    view->ConstrainClippingRegion(&region);
                }
                view->DrawBitmap(&bitmap, BPoint(test.x, test.y));
            };
            Canvas direct(50, 40), replayed(50, 40);
            scene(direct.View());
            BView recorder(BRect(0, 0, 99, 99), "", 0, 0);
            BPicture recorded;
            recorder.BeginPicture(&recorded);
            scene(&recorder);
            recorder.EndPicture();
            BPicture restored;
            ASSERT_EQ(Unflatten(&restored, Flatten(recorded)), B_OK) << test.what;
            replayed.View()->DrawPicture(&restored);
            EXPECT_TRUE(replayed.SameBytes(direct)) << test.what;
        }
    }
}

TEST(PictureTest, DamagedPixelDataFailsThePictureWhenItIsDrawn)
{
    for (uint32 (*pixel)(int32, int32) : {BlackWhite, Colour}) {
        std::vector<uint8> flat = BitmapPicture(200, 100, 0, 0, pixel);
        const size_t data = FindOp(flat, 49) + 8 + 44;
        // Alters a byte near the start of the pixel data, one halfway between its start and the
        // end of the picture, and one at the very end.
        for (size_t at : {data + 40, flat.size() / 2 + data / 2, flat.size() - 2}) {
            std::vector<uint8> bytes = flat;
            bytes[at] ^= 0x55;
            BPicture picture;
            // What the frame's header tells holds: the pixels are only looked at when drawn.
            ASSERT_EQ(Unflatten(&picture, bytes), B_OK) << at;
            Canvas canvas(200, 100);
            canvas.View()->DrawPicture(&picture);
            // Drawing is what changes the status: Unflatten accepted this picture a moment ago.
            EXPECT_EQ(picture.InitCheck(), B_BAD_DATA) << at;
            // Black and white bits are all checked before any lands.
            if (pixel == BlackWhite) {
                EXPECT_EQ(canvas.Count(0xffffff), 200 * 100) << at;
            }
            // Drawing it again does nothing.
            Canvas again(4, 4);
            again.View()->DrawPicture(&picture);
            EXPECT_EQ(again.Count(0xffffff), 16) << at;
        }
    }
}

// The first version's bitmaps are zlib streams: a picture of that version is still read,
// and flattens back to the same bytes.
TEST(PictureTest, FirstVersionPicturesStillReplay)
{
    // These hide the constants of the same names above: this bitmap is 6 by 4.
    constexpr int32 kColumns = 6, kRows = 4;
    std::vector<uint8> gray(kColumns * kRows);
    for (size_t i = 0; i < gray.size(); i++)
        gray[i] = uint8(i * 9);
    // compressBound gives the largest size the stream can need. compress then sets packedSize to
    // the size really used, and the vector is cut to that.
    std::vector<uint8> packed(compressBound(uLong(gray.size())));
    uLongf packedSize = uLongf(packed.size());
    ASSERT_EQ(compress(packed.data(), &packedSize, gray.data(), uLong(gray.size())), Z_OK);
    packed.resize(packedSize);

    // 12 bytes of header, 8 of operation header and 44 of bitmap fields, so the pixel data starts
    // at offset 64.
    std::vector<uint8> flat(12 + 8 + 44);
    std::memcpy(flat.data(), "SPic", 4);
    store_le32(&flat[4], 1);
    store_le32(&flat[12], 49);
    store_le32(&flat[16], uint32(44 + packed.size()));
    // The source rectangle covers the bitmap and the destination has the same size at (2, 3). The
    // eight floats fill offsets 20 to 51, right before the colour space at 52.
    const float rects[8] = {0, 0, kColumns - 1, kRows - 1, 2, 3, 2 + kColumns - 1, 3 + kRows - 1};
    for (int i = 0; i < 8; i++)
        PutFloat(flat, 20 + 4 * size_t(i), rects[i]);
    store_le32(&flat[52], B_GRAY8);
    store_le32(&flat[56], kColumns);
    store_le32(&flat[60], kRows);
    flat.insert(flat.end(), packed.begin(), packed.end());
    // The total size can be filled in only once the compressed data is in place.
    store_le32(&flat[8], uint32(flat.size()));

    BPicture picture;
    ASSERT_EQ(Unflatten(&picture, flat), B_OK);
    EXPECT_EQ(Flatten(picture), flat);
    Canvas canvas(10, 10);
    canvas.View()->DrawPicture(&picture);
    EXPECT_EQ(picture.InitCheck(), B_OK);
    EXPECT_EQ(canvas.Pixel(2, 3), 0x000000u);
    // Pixel (7, 6) is column 5, row 3 of the bitmap, index 3 * 6 + 5 = 23 with the value 207. The
    // pixel to its right lies just outside and stays white.
    EXPECT_EQ(canvas.Pixel(7, 6), uint32(gray[23]) * 0x010101u);
    EXPECT_EQ(canvas.Pixel(8, 6), 0xffffffu);

    std::vector<uint8> damaged = flat;
    damaged[flat.size() - 3] ^= 0x55; // the zlib stream's checksum
    // For this version a bad checksum is found by Unflatten, whereas damaged pixels in the current
    // format may pass until the picture is drawn.
    EXPECT_EQ(Unflatten(&picture, damaged), B_BAD_DATA);
}

// Pixels no fast level compresses: a page's photograph.
uint32 Noise(int32 column, int32 row)
{
    // The products wrap modulo 2^32, which scatters neighbouring pixels over the whole range. The
    // OR then makes each of them opaque.
    return 0xff000000u | ((uint32(column) * 2654435761u) ^ (uint32(row) * 40503u * 2654435761u));
}

// A picture that draws another, of more than a megabyte, over a small scene.
std::vector<uint8> LargeNestedPicture()
{
    std::vector<uint8> inner = BitmapPicture(700, 500, 3, 2, Noise);
    BPicture nested;
    EXPECT_EQ(Unflatten(&nested, inner), B_OK);
    BView recorder(BRect(0, 0, 9, 9), "", 0, 0);
    BPicture outer;
    recorder.BeginPicture(&outer);
    SmallScene(&recorder);
    recorder.DrawPicture(&nested, BPoint(5, 7));
    // This comes after the large nested picture, so a reader that lost its place in the nested
    // data would miss it or fail.
    recorder.FillRect(BRect(2, 2, 30, 4));
    recorder.EndPicture();
    return Flatten(outer);
}

// The same pixels as the picture read whole and replayed, the stream left right after it.
testing::AssertionResult ReplaysAsRead(const std::vector<uint8>& flat, int32 columns, int32 rows)
{
    BPicture held;
    if (Unflatten(&held, flat) != B_OK)
        return testing::AssertionFailure() << "does not unflatten";
    Canvas whole(columns, rows), asRead(columns, rows);
    whole.View()->DrawPicture(&held);
    std::vector<uint8> stream = flat;
    // One byte beyond the picture lets the position check tell a reader that stops at the
    // picture's end from one that runs to the end of the stream.
    stream.push_back('x');
    BMemoryIO io(stream.data(), stream.size());
    if (status_t status = asRead.View()->DrawFlattenedPicture(&io, B_ORIGIN); status != B_OK)
        return testing::AssertionFailure() << "fails: " << status;
    if (io.Position() != off_t(flat.size()))
        return testing::AssertionFailure() << "stops at " << io.Position();
    if (!asRead.SameBytes(whole))
        return testing::AssertionFailure() << "draws other pixels";
    return testing::AssertionSuccess();
}

TEST(PictureTest, PicturesReplayedAsReadDrawWhatTheyDrawWhole)
{
    EXPECT_TRUE(ReplaysAsRead(Replay(FullScene).flat, kColumns, kRows));
    EXPECT_TRUE(ReplaysAsRead(BitmapPicture(200, 100, 0, 0, Colour), 200, 100));
    EXPECT_TRUE(ReplaysAsRead(BitmapPicture(120, 80, 3, 1, Gray), 130, 90));
    const std::vector<uint8> large = LargeNestedPicture();
    // The test depends on this size, so it stops here if the noise ever compresses below a
    // megabyte.
    ASSERT_GT(large.size(), size_t(1) << 20);
    EXPECT_TRUE(ReplaysAsRead(large, 720, 520));
    // The first format version's bitmaps, zlib streams, are read as they are drawn too.
    std::vector<uint8> first = BitmapPicture(60, 40, 0, 0, Colour);
    // BitmapPicture records a single operation, so everything after its 44 bytes of fields is
    // pixel data and can be replaced by cutting and appending.
    const size_t op = FindOp(first, 49);
    std::vector<uint8> rows(size_t(60 * 40 * 4));
    // Writes each pixel little-endian, in the order blue, green, red and fourth byte.
    for (int32 i = 0; i < 60 * 40; i++)
        store_le32(&rows[size_t(i) * 4], Colour(i % 60, i / 60));
    std::vector<uint8> packed(compressBound(uLong(rows.size())));
    uLongf packedSize = uLongf(packed.size());
    ASSERT_EQ(compress(packed.data(), &packedSize, rows.data(), uLong(rows.size())), Z_OK);
    first.resize(op + 8 + 44);
    first.insert(first.end(), packed.begin(), packed.begin() + ptrdiff_t(packedSize));
    store_le32(&first[4], 1);
    store_le32(&first[8], uint32(first.size()));
    // The payload is what follows the operation's own 8-byte header, up to the end of the picture.
    store_le32(&first[op + 4], uint32(first.size() - op - 8));
    EXPECT_TRUE(ReplaysAsRead(first, 60, 40));
}

TEST(PictureTest, PicturesReplayedAsReadStopAtTheirDamage)
{
    const std::vector<uint8> full = Replay(FullScene).flat;
    const std::vector<uint8> large = LargeNestedPicture();
    // Returns just the status. The canvas is smaller than either picture, so damage has to be
    // reported even when much of the drawing falls outside.
    auto replay = [](const std::vector<uint8>& bytes) {
        BMemoryIO io(bytes.data(), bytes.size());
        Canvas canvas(64, 64);
        return canvas.View()->DrawFlattenedPicture(&io, B_ORIGIN);
    };
    for (size_t length = 0; length < full.size(); length++)
        ASSERT_EQ(replay({full.begin(), full.begin() + ptrdiff_t(length)}), B_BAD_DATA) << length;
    // The header alone, half the picture and all but its last byte.
    for (size_t length : {size_t(12), large.size() / 2, large.size() - 1})
        EXPECT_EQ(replay({large.begin(), large.begin() + ptrdiff_t(length)}), B_BAD_DATA) << length;

    // The reference points to one of the two pictures above, and the edit is applied to a copy of
    // it.
    struct Damage {
        const char* what;
        const std::vector<uint8>& picture;
        void (*apply)(std::vector<uint8>&);
    };
    // A nested picture starts 16 bytes into its operation, after the 8-byte header and the point.
    // Adding its own header of 12, an operation header of 8 and the bitmap fields of 44 leads to
    // the pixel data, and the last entry changes a byte 70000 further on.
    const Damage damages[] = {
        {"version", full, [](std::vector<uint8>& b) { store_le32(&b[4], 3); }},
        {"op size past the end", full,
         [](std::vector<uint8>& b) { store_le32(&b[FindOp(b, 35) + 4], 0x7fffffff); }},
        {"not a number", full, [](std::vector<uint8>& b) { PutFloat(b, FindOp(b, 35) + 8, NAN); }},
        {"bitmap frame header", full,
         [](std::vector<uint8>& b) { b[FindOp(b, 49) + 8 + 44 + 4] ^= 0x55; }},
        {"nested picture's magic", full, [](std::vector<uint8>& b) { b[FindOp(b, 50) + 16]++; }},
        {"large nested picture's size", large,
         [](std::vector<uint8>& b) { store_le32(&b[FindOp(b, 50) + 16 + 8], 40); }},
        {"large nested picture's pixels", large,
         [](std::vector<uint8>& b) { b[FindOp(b, 50) + 8 + 8 + 12 + 8 + 44 + 70000] ^= 0x55; }},
    };
    for (const Damage& damage : damages) {
        std::vector<uint8> bytes = damage.picture;
        damage.apply(bytes);
        EXPECT_EQ(replay(bytes), B_BAD_DATA) << damage.what;
    }
}

TEST(PictureTest, PicturesReplayedAsReadKeepTheNestingLimit)
{
    BView recorder(BRect(0, 0, 9, 9), "", 0, 0);
    auto picture = std::make_unique<BPicture>();
    recorder.BeginPicture(picture.get());
    SmallScene(&recorder);
    recorder.EndPicture();
    for (int depth = 1; depth <= 16; depth++) {
        auto outer = std::make_unique<BPicture>();
        recorder.BeginPicture(outer.get());
        recorder.DrawPicture(picture.get(), BPoint(1, 1));
        recorder.EndPicture();
        const std::vector<uint8> flat = Flatten(*outer);
        BMemoryIO io(flat.data(), flat.size());
        Canvas canvas(16, 16);
        // At depth 15 the stream holds sixteen pictures inside one another and is drawn; at 16 it
        // holds seventeen and is refused.
        EXPECT_EQ(canvas.View()->DrawFlattenedPicture(&io, B_ORIGIN),
                  depth < 16 ? B_OK : B_BAD_DATA)
            << depth;
        // Destroys the inner picture that the new one has just recorded. The next round draws the
        // outer one again, so a recording must stand without the picture it was made from.
        picture = std::move(outer);
    }
}

} // namespace
