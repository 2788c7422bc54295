/*
 * Checks how a BBitmap derives its size, which requests it refuses, how its memory is filled and
 * how it holds views. The fill tests create and destroy bitmaps of equal size one after another
 * and leave a marker value in each, so that reused memory would betray a skipped fill. The view
 * tests follow ownership as a view is refused, added, removed and finally destroyed with its
 * bitmap.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <Bitmap.h>
#include <View.h>
#include <Window.h>

namespace
{

// Columns and rows are counts, one more than the largest coordinate, and bytesPerRow includes
// padding.
struct SizeCase {
    BRect bounds;
    color_space space;
    int32 columns;
    int32 rows;
    int32 bytesPerRow;
};

class BitmapSizeTest : public testing::TestWithParam<SizeCase>
{
};

// A right edge of 2976.38 rounds up to 2977 and gives 2978 columns; a bottom of 10.2 gives 12
// rows. Five gray columns take a row of 8 bytes, so padding counts towards BitsLength.
TEST_P(BitmapSizeTest, BoundsGiveColumnsAndRowsRoundedUpPlusOne)
{
    const SizeCase& c = GetParam();
    BBitmap bitmap(c.bounds, c.space);
    ASSERT_EQ(bitmap.InitCheck(), B_OK);
    // The bounds are moved to the origin: a request for (10, 10, 20, 20) reports (0, 0, 10, 10).
    EXPECT_EQ(bitmap.Bounds(), BRect(0, 0, c.columns - 1, c.rows - 1));
    EXPECT_EQ(bitmap.BytesPerRow(), c.bytesPerRow);
    EXPECT_EQ(bitmap.BitsLength(), c.bytesPerRow * c.rows);
    EXPECT_EQ(bitmap.ColorSpace(), c.space);
    const auto* bits = static_cast<const uint8*>(bitmap.Bits());
    EXPECT_TRUE(std::all_of(bits, bits + bitmap.BitsLength(), [](uint8 b) { return b == 0; }));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BitmapSizeTest,
    testing::Values(SizeCase{BRect(0, 0, 500, 750), B_RGB32, 501, 751, 501 * 4},
                    SizeCase{BRect(0, 0, 2976.38f, 10.2f), B_RGB32, 2978, 12, 2978 * 4},
                    SizeCase{BRect(0, 0, 0, 0), B_RGBA32, 1, 1, 4},
                    SizeCase{BRect(0, 0, 4, 2), B_GRAY8, 5, 3, 8},
                    SizeCase{BRect(10, 10, 20, 20), B_RGB32, 11, 11, 44}));

TEST(BitmapTest, BadOrOversizedBitmapsFailCleanly)
{
    // Sizes that are too large give B_NO_MEMORY, while a negative height, a NaN or an unknown
    // colour space gives B_BAD_VALUE. The 20000 case has sides shorter than the widest bitmaps
    // drawn in the drawing tests, so it is the number of pixels, about 400 million, that rules it
    // out.
    struct {
        BRect bounds;
        color_space space;
        status_t status;
    } cases[] = {
        {BRect(0, 0, 32767, 10), B_RGB32, B_NO_MEMORY},
        {BRect(0, 0, 20000, 20000), B_RGB32, B_NO_MEMORY},
        {BRect(0, 0, 1e30f, 1e30f), B_RGB32, B_NO_MEMORY},
        {BRect(0, 0, 10, -5), B_RGB32, B_BAD_VALUE},
        {BRect(0, 0, std::numeric_limits<float>::quiet_NaN(), 5), B_RGB32, B_BAD_VALUE},
        {BRect(0, 0, 10, 10), color_space(1234), B_BAD_VALUE},
    };
    for (const auto& c : cases) {
        BBitmap bitmap(c.bounds, c.space, true);
        EXPECT_EQ(bitmap.InitCheck(), c.status);
        EXPECT_EQ(bitmap.Bits(), nullptr);
        EXPECT_FALSE(bitmap.Lock());
        BView* view = new BView(BRect(0, 0, 10, 10), "", 0, 0);
        bitmap.AddChild(view); // refused: the view stays ours
        EXPECT_EQ(view->Window(), nullptr);
        delete view;
    }
}

TEST(BitmapTest, A360DpiPosterPageFitsTheLimits)
{
    // A0 at 360 dpi, without allocating it.
    EXPECT_LE(16848, BBitmap::kMaxDimension);
    // The area has a limit of its own besides the one on each side; this page needs 200,592,288
    // pixels.
    EXPECT_LE(int64(11906) * 16848, BBitmap::kMaxPixels);
}

// A bitmap's memory may be one that an earlier bitmap of its size gave back: it is filled
// all the same, whatever that one left in it.
TEST(BitmapTest, NewBitmapsAreFilledWhateverTheMemoryHeldBefore)
{
    struct Case {
        const char* what;
        BRect bounds;
        uint32 flags;
        uint8 fill;
    };
    const BRect page(0, 0, 3060, 3960);
    const Case cases[] = {
        {"small", BRect(0, 0, 99, 99), 0, 0},
        {"small white", BRect(0, 0, 99, 99), B_BITMAP_CLEAR_TO_WHITE, 0xFF},
        {"page", page, 0, 0},
        {"page white", page, B_BITMAP_CLEAR_TO_WHITE, 0xFF},
        {"page white with views", page, B_BITMAP_CLEAR_TO_WHITE | B_BITMAP_ACCEPTS_VIEWS, 0xFF},
        {"page after a white one", page, 0, 0},
    };
    // The order of the cases matters: the last one wants zeros right after bitmaps of the same
    // size that were filled with white.
    for (const Case& c : cases) {
        // The second round may receive the memory that the first one left full of 0x5A.
        for (int round = 0; round < 2; round++) {
            BBitmap bitmap(c.bounds, c.flags, B_RGB32);
            ASSERT_EQ(bitmap.InitCheck(), B_OK) << c.what;
            const auto* bytes = static_cast<uint8*>(bitmap.Bits());
            const size_t length = size_t(bitmap.BitsLength());
            EXPECT_EQ(std::count(bytes, bytes + length, c.fill), ptrdiff_t(length)) << c.what;
            // A bitmap that accepts views has a top view of its own, which is not counted as a
            // child.
            EXPECT_EQ(bitmap.CountChildren(), 0) << c.what;
            // 0x5A is neither of the expected fills, so any byte left over from here lowers the
            // count in a later bitmap.
            std::fill_n(static_cast<uint8*>(bitmap.Bits()), length, uint8(0x5A));
        }
    }
}

// A bitmap left unfilled, whose every pixel its owner writes, takes memory an earlier one gave
// back as it is; the next bitmap of its size is filled all the same.
TEST(BitmapTest, AnUnfilledBitmapLeavesTheNextOneFilled)
{
    const BRect page(0, 0, 3060, 3960);
    for (uint32 next : {0u, uint32(B_BITMAP_CLEAR_TO_WHITE)}) {
        {
            // The inner block destroys this bitmap before the next is made; were both alive at
            // once, the second could not get the first one's memory.
            BBitmap unfilled(page, B_BITMAP_NO_CLEAR, B_RGB32);
            ASSERT_EQ(unfilled.InitCheck(), B_OK);
            ASSERT_EQ(unfilled.BitsLength(), 3061 * 3961 * 4);
            std::fill_n(static_cast<uint8*>(unfilled.Bits()), unfilled.BitsLength(), uint8(0x5A));
        }
        BBitmap bitmap(page, next, B_RGB32);
        const auto* bytes = static_cast<uint8*>(bitmap.Bits());
        const uint8 fill = next != 0 ? 0xFF : 0;
        EXPECT_EQ(std::count(bytes, bytes + bitmap.BitsLength(), fill), bitmap.BitsLength());
    }
}

// Gray is refused only in combination with views; the size cases above create a B_GRAY8 bitmap
// without them.
TEST(BitmapTest, GrayBitmapsTakeNoViews)
{
    BBitmap bitmap(BRect(0, 0, 9, 9), B_GRAY8, true);
    EXPECT_EQ(bitmap.InitCheck(), B_BAD_VALUE);
}

TEST(BitmapTest, ViewsLiveInTheBitmapWithoutAWindow)
{
    auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, 99, 49), B_RGB32, true);
    BView* view = new BView(bitmap->Bounds(), "page", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    bitmap->AddChild(view);
    EXPECT_EQ(view->Window(), nullptr);
    EXPECT_EQ(bitmap->CountChildren(), 1);
    EXPECT_EQ(bitmap->ChildAt(0), view);
    // The parent is the bitmap's own top view, which covers the same bounds, although
    // CountChildren and ChildAt show only the view that was added.
    ASSERT_NE(view->Parent(), nullptr);
    EXPECT_EQ(view->Parent()->Bounds(), bitmap->Bounds());

    ASSERT_TRUE(bitmap->Lock());
    EXPECT_TRUE(bitmap->IsLocked());
    ASSERT_TRUE(bitmap->Lock()); // recursive for the thread that holds it
    bitmap->Unlock();
    // Each Lock needs its own Unlock; the bitmap is free only after the second.
    bitmap->Unlock();
    EXPECT_FALSE(bitmap->IsLocked());

    // Removal hands the view back to the caller, so it would leak if it were not added again
    // below.
    EXPECT_TRUE(view->RemoveSelf());
    EXPECT_EQ(bitmap->CountChildren(), 0);
    bitmap->AddChild(view);
    bitmap.reset(); // takes the view with it
}

} // namespace
