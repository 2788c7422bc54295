/*
 * Compares a picture of a small window with a stored reference, allowing for slight differences in
 * text rendering. BuildWindow lays out the controls, Automation writes the window to a PNG file,
 * and Compare reads both files back through cairo and counts the pixels that differ too much. A
 * second test checks which error is given when the window or the target path is missing.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include <cairo.h>
#include <gtest/gtest.h>

#include <Automation.h>
#include <Box.h>
#include <Button.h>
#include <ListView.h>
#include <ScrollView.h>
#include <StringItem.h>

#include "WindowTestSupport.h"

namespace
{

const bool kHeadless = [] { return setenv("STIPPLE_DISPLAY", "headless", 1) == 0; }();

// Pixels may differ by a little, as antialiased text does between font library versions;
// a few may differ more.
constexpr int kChannelTolerance = 40;
// For an image of 20000 pixels this allows 200 outliers.
constexpr double kOutlierShare = 0.01;

struct Comparison {
    // Stays false if either file cannot be read, and the two counts then stay 0.
    bool sameSize = false;
    int outliers = 0;
    int pixels = 0;
};

Comparison Compare(const std::string& actualPath, const std::string& expectedPath)
{
    Comparison result;
    // Cairo returns an error surface rather than null on failure, so the size calls and the
    // destroy calls below work in that case too.
    cairo_surface_t* actual = cairo_image_surface_create_from_png(actualPath.c_str());
    cairo_surface_t* expected = cairo_image_surface_create_from_png(expectedPath.c_str());
    int width = cairo_image_surface_get_width(actual);
    int height = cairo_image_surface_get_height(actual);
    result.sameSize = cairo_surface_status(actual) == CAIRO_STATUS_SUCCESS &&
                      cairo_surface_status(expected) == CAIRO_STATUS_SUCCESS &&
                      width == cairo_image_surface_get_width(expected) &&
                      height == cairo_image_surface_get_height(expected);
    if (result.sameSize) {
        result.pixels = width * height;
        for (int y = 0; y < height; y++) {
            // Rows are found through each surface's own stride, which may be larger than the width
            // times 4.
            auto* a = reinterpret_cast<const uint8*>(cairo_image_surface_get_data(actual) +
                                                     y * cairo_image_surface_get_stride(actual));
            auto* e = reinterpret_cast<const uint8*>(cairo_image_surface_get_data(expected) +
                                                     y * cairo_image_surface_get_stride(expected));
            for (int x = 0; x < width * 4; x += 4) {
                for (int c = 0; c < 4; c++) {
                    // A difference of exactly 40 still passes, and 41 makes an outlier.
                    if (std::abs(a[x + c] - e[x + c]) > kChannelTolerance) {
                        result.outliers++;
                        // One bad channel is enough, so a pixel counts at most once and outliers
                        // never exceed pixels.
                        break;
                    }
                }
            }
        }
    }
    cairo_surface_destroy(actual);
    cairo_surface_destroy(expected);
    return result;
}

// A small window with one of each control: a titled frame, a labelled group around a list
// with a selected row and a scroll bar, a plain button and the default one.
InboxWindow* BuildWindow(std::shared_ptr<Inbox> inbox)
{
    auto* window = new InboxWindow(BRect(0, 0, 220, 140), "Screenshot", std::move(inbox));
    auto* panel =
        new BBox(window->Bounds(), "panel", B_FOLLOW_ALL_SIDES, 0x2C000000, B_PLAIN_BORDER);
    auto* group =
        new BBox(BRect(8, 8, 212, 100), "group", B_FOLLOW_ALL_SIDES, 0x2C000000, B_FANCY_BORDER);
    group->SetLabel("Printer model");
    auto* list = new BListView(BRect(10, 20, 180, 82), "list", B_SINGLE_SELECTION_LIST,
                               B_FOLLOW_ALL_SIDES, 0x26000000);
    for (const char* name : {"bjc-210", "bjc-4000", "bjc-600", "bjc-7000", "bj-130e"})
        list->AddItem(new BStringItem(name));
    // Selects the second row, so the picture includes a highlighted item.
    list->Select(1);
    // The scroll view takes the list as its target, so only the scroll view is added to the group.
    group->AddChild(new BScrollView("scroll", list, B_FOLLOW_ALL_SIDES, 0x20000000, false, true,
                                    B_FANCY_BORDER));
    panel->AddChild(group);
    auto* ok = new BButton(BRect(0, 0, 10, 10), nullptr, "OK", nullptr, 0x3434);
    // The frame given above is a placeholder. The real width must be known before the button can
    // be placed by its right edge.
    ok->ResizeToPreferred();
    // Puts the right edge at 212, in line with the group above.
    ok->MoveTo(212 - ok->Bounds().Width(), 108);
    auto* cancel = new BButton(BRect(0, 0, 10, 10), nullptr, "Cancel", nullptr, 0x3434);
    cancel->ResizeToPreferred();
    // Leaves 8 units between the buttons. If OK starts at 152, Cancel ends at 144.
    cancel->MoveTo(ok->Frame().left - 8 - cancel->Bounds().Width(), 108);
    panel->AddChild(ok);
    panel->AddChild(cancel);
    ok->MakeDefault(true);
    window->AddChild(panel);
    return window;
}

TEST(ScreenshotTest, ASmallWindowLooksLikeItsReference)
{
    InboxWindow* window = BuildWindow(std::make_shared<Inbox>());
    window->Show();
    ASSERT_EQ(Automation::WaitForWindow("Screenshot"), B_OK);
    std::string actual =
        (std::filesystem::path(::testing::TempDir()) / "window_screenshot.png").string();
    std::string expected = std::string(STIPPLE_TEST_DATA) + "/screenshot.png";
    ASSERT_EQ(Automation::WriteScreenshot("Screenshot", actual.c_str()), B_OK);
    ASSERT_TRUE(window->Lock());
    // The picture is already on disk, so the window can go before the comparison, and a failed
    // check leaves no window open.
    window->Quit();

    Comparison comparison = Compare(actual, expected);
    // Must come first: with different sizes both counts are 0 and the check below would pass.
    ASSERT_TRUE(comparison.sameSize) << actual << " and " << expected;
    EXPECT_LE(comparison.outliers, comparison.pixels * kOutlierShare)
        << "compare " << actual << " with " << expected;
}

TEST(ScreenshotTest, AWindowNotOnShowHasNoScreenshot)
{
    // The path cannot be written either, but the missing window is reported first. Once the window
    // is open, the same path gives the I/O error.
    EXPECT_EQ(Automation::WriteScreenshot("Screenshot", "/nonexistent/x.png"), B_NAME_NOT_FOUND);
    InboxWindow* window = BuildWindow(std::make_shared<Inbox>());
    window->Show();
    ASSERT_EQ(Automation::WaitForWindow("Screenshot"), B_OK);
    EXPECT_EQ(Automation::WriteScreenshot("Screenshot", "/nonexistent/x.png"), B_IO_ERROR);
    // Closing the window also keeps its title free for other tests that look it up by name.
    ASSERT_TRUE(window->Lock());
    window->Quit();
}

} // namespace
