/*
 * Records drawing scenes as BPictures and compares a replay split into bands with a replay in one
 * piece, byte by byte and in the state left on the view. Record turns a scene function into a
 * picture; Play builds a fresh canvas with a striped background, a placement and a starting state,
 * and draws the picture with a forced number of bands. SameBytes and ExpectSameState then judge
 * two such results. Both sides must be prepared by exactly the same steps, since any other
 * difference would look like a fault of the banding.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <Bitmap.h>
#include <Font.h>
#include <Picture.h>
#include <Region.h>
#include <Shape.h>
#include <View.h>

#include "BandedReplay.h"
#include "Canvas.h"

// A picture replayed onto a bitmap in bands must leave every byte and the view's state as
// one replay of the whole picture does: the bands meet inside glyphs, outlines, patterns
// and scaled bitmaps.

namespace
{

// None of the band counts tried below divides 1031, so the rows cannot be shared out evenly: 1031
// is 16 * 64 + 7.
constexpr int32 kColumns = 613;
constexpr int32 kRows = 1031;
// Neighbouring rows differ and the rows repeat every four, so a band that restarted the pattern at
// its own top edge would generally be out of step.
constexpr pattern kWeave = {{0xcc, 0x66, 0x33, 0x99, 0xcc, 0x66, 0x33, 0x99}};

using Scene = std::function<void(BView*)>;

// The recorder is attached to no window or bitmap; the scene's calls between BeginPicture and
// EndPicture are what the picture receives. The picture is passed as a raw pointer and stays owned
// here, so it has to live until EndPicture has run.
std::unique_ptr<BPicture> Record(const Scene& scene)
{
    BView recorder(BRect(0, 0, kColumns - 1, kRows - 1), "recorder", B_FOLLOW_NONE, 0);
    auto picture = std::make_unique<BPicture>();
    recorder.BeginPicture(picture.get());
    scene(&recorder);
    recorder.EndPicture();
    return picture;
}

// The baselines advance by 1.1 times each size, about 136 units per face, so the fifteen small
// lines end near row 412, well clear of the large glyphs at 900.
void Text(BView* view)
{
    const BFont* fonts[] = {be_plain_font, be_bold_font, be_fixed_font};
    const float sizes[] = {6, 9.5, 13, 31, 64};
    float y = 4;
    for (const BFont* face : fonts) {
        for (float size : sizes) {
            BFont font(*face);
            font.SetSize(size);
            view->SetFont(&font);
            y += size * 1.1f;
            view->DrawString("Ångström gjpqy ÉÇ fi W|", BPoint(3.5f, y));
            // The pen is read while the scene runs, that is during recording, so the second string
            // starts where the first ended, 0.4 units lower.
            view->DrawString(" and on", BPoint(view->PenLocation().x, y + 0.4f));
        }
    }
    // Beyond the glyph images cairo caches: drawn as outlines.
    view->SetFontSize(300);
    view->SetHighColor(0, 90, 200);
    view->DrawString("Qg", BPoint(40, 900));
    // Blending shows rows that are painted twice. At alpha 120 one pass covers about 47 percent,
    // but two passes where bands overlap would cover about 72.
    view->SetDrawingMode(B_OP_ALPHA);
    view->SetHighColor(200, 0, 0, 120);
    view->SetFontSize(40);
    view->DrawString("overlapping glyphs ffl", BPoint(20, 990));
}

void Shapes(BView* view)
{
    view->SetHighColor(10, 20, 30);
    view->SetLowColor(250, 200, 0);
    view->SetPenSize(3.5f);
    view->StrokeLine(BPoint(3, 2), BPoint(590, 1020));
    // This form starts at the pen, which the line before left at (590, 1020), so the two calls
    // must stay in this order.
    view->StrokeLine(BPoint(600, 5), kWeave);
    view->SetPenSize(1);
    view->StrokeRect(BRect(10.5f, 100, 300, 700.25f));
    view->FillRect(BRect(320, 90, 340, 1000), B_MIXED_COLORS);
    view->FillRoundRect(BRect(30, 300, 280, 620), 40, 25, kWeave);
    view->StrokeRoundRect(BRect(350, 100, 600, 450), 60, 30);
    view->FillEllipse(BRect(100, 200, 500, 980), B_MIXED_COLORS);
    view->SetPenSize(7);
    view->StrokeEllipse(BPoint(300, 520), 250, 333);
    view->StrokeArc(BRect(20, 20, 590, 1000), 30, 250);
    view->FillArc(BRect(360, 500, 600, 1010), -45, 200, kWeave);
    const BPoint star[] = {{300, 40}, {380, 990}, {40, 400}, {590, 380}, {200, 1000}};
    view->FillPolygon(star, 5, B_SOLID_LOW);
    view->StrokePolygon(star, 5, true);
    // Two control points lie far outside the 1031 rows, at -300 and 1400, yet they shape the part
    // of the curve inside every band.
    const BPoint curve[] = {{5, 1000}, {200, -300}, {400, 1400}, {600, 10}};
    view->SetPenSize(2);
    view->StrokeBezier(curve);
    // In this mode the low pixels of a pattern leave what is beneath them, so the result also
    // depends on the earlier shapes having been drawn first.
    view->SetDrawingMode(B_OP_OVER);
    view->FillBezier(curve, kWeave);
    BShape shape;
    shape.MoveTo(BPoint(50, 50));
    shape.BezierTo(BPoint(500, 0), BPoint(600, 700), BPoint(80, 1010));
    shape.LineTo(BPoint(20, 600));
    shape.Close();
    view->FillShape(&shape, B_MIXED_COLORS);
    view->SetDrawingMode(B_OP_ALPHA);
    view->SetHighColor(0, 200, 90, 100);
    view->StrokeShape(&shape);
    view->FillTriangle(BPoint(10, 500), BPoint(600, 510), BPoint(300, 1030));
}

// Both bitmaps are destroyed when the scene returns, before the picture is played, so the replay
// depends on what the picture itself has kept of them. The 13 rows of the colour one are stretched
// over about 1018 units, some 78 for each row, so band edges fall inside enlarged pixels.
void Bitmaps(BView* view)
{
    BBitmap color(BRect(0, 0, 16, 12), B_RGBA32);
    BBitmap gray(BRect(0, 0, 6, 30), B_GRAY8);
    auto* bytes = static_cast<uint8*>(color.Bits());
    // The alpha bytes vary along with the colours: byte 3 becomes 111, and byte 7, 259 before the
    // cast, becomes 3.
    for (int32 i = 0; i < color.BitsLength(); i++)
        bytes[i] = uint8(i * 37 + (i >> 3));
    bytes = static_cast<uint8*>(gray.Bits());
    for (int32 i = 0; i < gray.BitsLength(); i++)
        bytes[i] = uint8(i * 11);
    view->DrawBitmap(&color, BRect(7.3f, 3.6f, 590.2f, 1020.7f));
    view->DrawBitmap(&gray, BRect(1, 2, 5, 20), BRect(100, 150, 333, 987));
    view->SetDrawingMode(B_OP_ALPHA);
    view->DrawBitmap(&color, BRect(2, 1, 9, 11), BRect(250, 10, 600, 1000));
}

// The inner picture is recorded first, through a recorder of its own, and is then drawn twice into
// the outer one: once scaled down and clipped, once enlarged and unclipped.
void ClippedAndNested(BView* view)
{
    std::unique_ptr<BPicture> inner = Record([](BView* nested) {
        Text(nested);
        nested->SetOrigin(5, 3);
        // Text leaves B_OP_ALPHA set and Shapes does not change the mode until its B_OP_OVER, so
        // its first half is drawn in another mode here than in the scene that has shapes alone.
        Shapes(nested);
    });
    view->PushState();
    view->SetOrigin(13.5f, 27.25f);
    view->SetScale(0.8f);
    // The three rectangles leave gaps between them, for example from 640 to 700, where the
    // background must remain untouched.
    BRegion region(BRect(0, 0, 400, 300.5f));
    region.Include(BRect(100, 310, 700, 640));
    region.Include(BRect(20, 700, 90, 1200));
    view->ConstrainClippingRegion(&region);
    view->DrawPicture(inner.get(), BPoint(7, 11));
    // Takes the clipping, origin and scale away again, so the 1.25 below is not multiplied by 0.8
    // and the second drawing can run off the left and bottom edges.
    view->PopState();
    view->SetScale(1.25f);
    view->DrawPicture(inner.get(), BPoint(-30.5f, 402.75f));
}

// Stripes to draw over, so that what shows through blended drawing differs from row to row.
void Background(BView* view)
{
    // The pushed state keeps the stripe colours from leaking into the view that is replayed onto
    // and later compared.
    view->PushState();
    // Each stripe is nine rows high, both ends included, and abuts the next. The casts wrap: y =
    // 1026 gives red 2, green 50 and blue 6. The stripes follow the canvas's scale, so at 0.6 they
    // stop near row 620 and white remains below.
    for (int32 y = 0; y < kRows; y += 9) {
        view->SetHighColor(uint8(y), uint8(255 - y / 5), uint8(y * 3));
        view->FillRect(BRect(0, y, kColumns, y + 8));
    }
    view->PopState();
}

// The canvas owns the bitmap and through it the views; target is only borrowed and is valid as
// long as the canvas lives.
struct Replay {
    std::unique_ptr<Canvas> canvas;
    BView* target;
};

// Replays the picture at `where` onto a fresh canvas, in the given number of bands, into the
// canvas's view or into a child of it that covers only part of the bitmap, within a clipping
// region of the view's own when `clipped`.
Replay Play(const BPicture& picture, float scale, BPoint where, bool inChild, bool clipped,
            int bands)
{
    Replay replay{std::make_unique<Canvas>(kColumns, kRows, scale), nullptr};
    replay.target = replay.canvas->View();
    Background(replay.target);
    if (inChild) {
        replay.target = new BView(BRect(21, 250, 500, 905), "child", B_FOLLOW_NONE, 0);
        // From here the canvas's view owns the child, so nothing deletes it separately.
        replay.canvas->View()->AddChild(replay.target);
        replay.target->SetScale(scale);
    }
    if (clipped) {
        BRegion region(BRect(3.5f, 10, 500, 400.5f));
        region.Include(BRect(50, 420.25f, 300, 1000));
        replay.target->ConstrainClippingRegion(&region);
    }
    // With a colour and pen position other than the defaults, a band that started from a fresh
    // state instead of the view's own can show up in the bytes or in ExpectSameState.
    replay.target->SetHighColor(90, 0, 60);
    replay.target->MovePenTo(3, 5);
    // Has to be a named object that is still in scope when DrawPicture runs; a temporary would be
    // gone before the call.
    BandCountOverride count(bands);
    replay.target->DrawPicture(&picture, where);
    return replay;
}

// Names the first pixel that differs, for a failure to point at the band edge it is near.
testing::AssertionResult SameBytes(const BBitmap& banded, const BBitmap& serial)
{
    const auto* a = static_cast<const uint8*>(banded.Bits());
    const auto* b = static_cast<const uint8*>(serial.Bits());
    // Compares all four bytes of a pixel, the one without colour included. The length is taken
    // from the first bitmap, so both must have the same size, as those from Play do.
    for (int32 i = 0; i < banded.BitsLength(); i++) {
        if (a[i] != b[i]) {
            // With 2452 bytes to a row, a difference at byte 5000 is in row 2, and the remaining
            // 96 bytes make it column 24.
            int32 row = i / banded.BytesPerRow();
            return testing::AssertionFailure() << "first difference at column "
                                               << (i % banded.BytesPerRow()) / 4 << ", row " << row;
        }
    }
    return testing::AssertionSuccess();
}

// Uses EXPECT rather than ASSERT, so one run reports every part of the state that differs.
void ExpectSameState(BView* banded, BView* serial)
{
    EXPECT_EQ(banded->PenLocation(), serial->PenLocation());
    EXPECT_EQ(banded->Origin(), serial->Origin());
    EXPECT_EQ(banded->Scale(), serial->Scale());
    EXPECT_EQ(banded->HighColor(), serial->HighColor());
    EXPECT_EQ(banded->LowColor(), serial->LowColor());
    EXPECT_EQ(banded->DrawingMode(), serial->DrawingMode());
    EXPECT_EQ(banded->PenSize(), serial->PenSize());
    BFont bandedFont, serialFont;
    banded->GetFont(&bandedFont);
    serial->GetFont(&serialFont);
    EXPECT_TRUE(bandedFont == serialFont);
}

TEST(BandedReplay, EveryByteAsOneReplayLeavesIt)
{
    const struct {
        const char* name;
        Scene scene;
    } scenes[] = {{"text", Text},
                  {"shapes", Shapes},
                  {"bitmaps", Bitmaps},
                  {"clipped and nested", ClippedAndNested}};
    // Fractional scales and offsets put the edges of units inside pixels: at 1.7 the first ones
    // fall at 1.7, 3.4 and 5.1.
    const struct {
        float scale;
        BPoint where;
        bool inChild;
        bool clipped;
    } placements[] = {{1, BPoint(0, 0), false, false},
                      {1.7f, BPoint(3, 37), false, false},
                      {0.6f, BPoint(7.5f, 101.25f), true, false},
                      {1.3f, BPoint(0, 0), false, true}};
    for (const auto& scene : scenes) {
        std::unique_ptr<BPicture> picture = Record(scene.scene);
        for (const auto& placement : placements) {
            // One serial replay serves all four band counts, because it is only read after this.
            Replay serial = Play(*picture, placement.scale, placement.where, placement.inChild,
                                 placement.clipped, 1);
            for (int bands : {2, 3, 7, 16}) {
                SCOPED_TRACE(testing::Message() << scene.name << ", scale " << placement.scale
                                                << ", at " << placement.where.x << ","
                                                << placement.where.y << ", " << bands << " bands");
                Replay banded = Play(*picture, placement.scale, placement.where, placement.inChild,
                                     placement.clipped, bands);
                EXPECT_TRUE(SameBytes(*banded.canvas->Bitmap(), *serial.canvas->Bitmap()));
                ExpectSameState(banded.target, serial.target);
            }
        }
    }
}

// Without the override the kit picks the bands itself; a page-sized replay still matches.
TEST(BandedReplay, BandsTheKitChoosesMatchToo)
{
    std::unique_ptr<BPicture> picture = Record([](BView* view) {
        Text(view);
        Shapes(view);
    });
    Replay serial = Play(*picture, 1, BPoint(0, 0), false, false, 1);
    Canvas chosen(kColumns, kRows);
    // These calls repeat what Play does before it draws, without the override. A change to the
    // background, colour or pen there has to be made here too, or the bytes will differ for
    // reasons unrelated to bands.
    Background(chosen.View());
    chosen.View()->SetHighColor(90, 0, 60);
    chosen.View()->MovePenTo(3, 5);
    chosen.View()->DrawPicture(picture.get(), BPoint(0, 0));
    EXPECT_TRUE(SameBytes(*chosen.Bitmap(), *serial.canvas->Bitmap()));
}

} // namespace
