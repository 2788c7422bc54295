// The driver's windows built as the hooks build them: their layouts against the font's real
// preferred sizes, how they follow a resize, and the preview window's scroll bars.

#include <cairo.h>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include <Bitmap.h>
#include <Box.h>
#include <Button.h>
#include <Font.h>
#include <ListView.h>
#include <Message.h>
#include <ScrollBar.h>

#include "Answering.h"
#include "DriverTestRoot.h"
#include "windows/BitmapWindow.h"
#include "windows/JobSetupWindow.h"
#include "windows/PageSetupWindow.h"
#include "windows/PrinterSetupWindow.h"

namespace
{

// Searches depth first: the view itself is tried before its children, and the first match ends the
// search. The dynamic_cast filters by type, so the predicate is called with a ViewType and never
// with null. Null comes back when the whole subtree holds no match.
template <typename ViewType>
ViewType* find_view(BView* view, const std::function<bool(ViewType*)>& matches)
{
    if (auto* typed = dynamic_cast<ViewType*>(view); typed != nullptr && matches(typed))
        return typed;
    for (int32 i = 0; i < view->CountChildren(); i++) {
        if (ViewType* found = find_view<ViewType>(view->ChildAt(i), matches))
            return found;
    }
    return nullptr;
}

// A window is no view, so the search starts anew at each of its top-level children, in child
// order. An earlier child's whole subtree is searched before the next child is looked at.
template <typename ViewType>
ViewType* find_view(BWindow* window, const std::function<bool(ViewType*)>& matches)
{
    for (int32 i = 0; i < window->CountChildren(); i++) {
        if (ViewType* found = find_view<ViewType>(window->ChildAt(i), matches))
            return found;
    }
    return nullptr;
}

// The label must match exactly, case included. The result is null when no button has it, so tests
// that dereference it at once rely on the button being there.
BButton* find_button(BWindow* window, const char* label)
{
    return find_view<BButton>(
        window, [label](BButton* button) { return std::strcmp(button->Label(), label) == 0; });
}

// A separator is told by its height alone: BRect::Height() is bottom minus top, so a box from 159
// to 160 matches. The model group of the printer setup window, 10 to 160, does not.
BBox* find_separator(BWindow* window)
{
    return find_view<BBox>(window, [](BBox* box) { return box->Frame().Height() == 1; });
}

// Measures a throwaway button that joins no window, so the expected size comes from the font in
// use and not from fixed numbers. Because a BRect's width is right minus left, the result's
// Width() and Height() are exactly the preferred ones, which the layout sums below rely on.
BRect preferred_frame(const char* label, float left, float top)
{
    BButton button(BRect(0, 0, 10, 10), nullptr, label, nullptr);
    float width;
    float height;
    button.GetPreferredSize(&width, &height);
    return BRect(left, top, left + width, top + height);
}

// Frames within a window compare in the window's coordinates.
BRect in_window(BView* view)
{
    return view->ConvertToWindow(view->Bounds());
}

// A window that was built but never shown goes away without ever running.
void discard(BWindow* window)
{
    // Quit must be called with the window locked. It also deletes the window, so no Unlock follows
    // and the caller's pointer is dead afterwards.
    window->Lock();
    window->Quit();
}

// GoogleTest builds the fixture anew for each test, so no test sees the models or printers that
// another one put into its root.
class WindowsTest : public testing::Test
{
protected:
    DriverTestRoot root;
};

TEST_F(WindowsTest, SetupWindowLayouts)
{
    // The two windows differ in title and width only; both are 200 high and share one layout of
    // buttons and separator.
    struct Case {
        const char* title;
        std::function<BWindow*()> make;
        float width;
    };
    BMessage settings;
    const Case cases[] = {
        {"Page Setup", [&] { return new PageSetupWindow(&settings); }, 200},
        {"Job Setup", [&] { return new JobSetupWindow(&settings); }, 400},
    };
    for (const Case& c : cases) {
        BWindow* window = c.make();
        EXPECT_STREQ(window->Title(), c.title);
        EXPECT_EQ(window->Bounds(), BRect(0, 0, c.width, 200)) << c.title;
        BView* panel = window->FindView("top_panel");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->Frame(), BRect(0, 0, c.width, 200)) << c.title;

        BButton* ok = find_button(window, "OK");
        BButton* cancel = find_button(window, "Cancel");
        ASSERT_TRUE(ok != nullptr && cancel != nullptr);
        BRect ok_frame = preferred_frame("OK", 0, 0);
        // OK keeps 8 units from the right and bottom edges. With a preferred size of 75 by 24 in
        // the 200 wide window, its frame is 117, 168, 192, 192.
        ok_frame.OffsetTo(c.width - 8 - ok_frame.Width(), 192 - ok_frame.Height());
        EXPECT_EQ(ok->Frame(), ok_frame) << c.title;
        BRect cancel_frame = preferred_frame("Cancel", 0, 0);
        // Cancel ends 8 units left of OK and shares its top. In the same example its right edge is
        // at 109.
        cancel_frame.OffsetTo(ok_frame.left - 8 - cancel_frame.Width(), ok_frame.top);
        EXPECT_EQ(cancel->Frame(), cancel_frame) << c.title;
        EXPECT_EQ(window->DefaultButton(), ok) << c.title;

        BBox* separator = find_separator(window);
        ASSERT_NE(separator, nullptr);
        // The line spans the full width and its lower edge lies 8 above the buttons: with OK's top
        // at 168 it runs from 159 to 160, the height of 1 that find_separator looks for.
        EXPECT_EQ(separator->Frame(), BRect(0, ok_frame.top - 9, c.width, ok_frame.top - 8));
        EXPECT_EQ(separator->Border(), B_FANCY_BORDER);
        discard(window);
    }
}

TEST_F(WindowsTest, JobSetupFollowsAResize)
{
    BMessage settings;
    BWindow* window = new JobSetupWindow(&settings);
    // Frames are copied by value before the resize, so they still hold the old places when the new
    // ones are compared with them.
    BRect ok = find_button(window, "OK")->Frame();
    BRect cancel = find_button(window, "Cancel")->Frame();
    BRect line = find_separator(window)->Frame();
    // From 400 by 200 to 520 by 260 is 120 wider and 60 taller. The buttons move by both amounts
    // and keep their size, while the separator moves down by 60 and stretches to the new width.
    window->ResizeTo(520, 260);
    EXPECT_EQ(window->FindView("top_panel")->Frame(), BRect(0, 0, 520, 260));
    EXPECT_EQ(find_button(window, "OK")->Frame(), ok.OffsetByCopy(120, 60));
    EXPECT_EQ(find_button(window, "Cancel")->Frame(), cancel.OffsetByCopy(120, 60));
    EXPECT_EQ(find_separator(window)->Frame(), BRect(0, line.top + 60, 520, line.bottom + 60));
    discard(window);
}

// Go shows every window at its own place on the screen, and a message the window does not
// know neither finishes it nor changes the answer that then comes.
TEST_F(WindowsTest, GoShowsTheWindowAtItsPlaceAndIgnoresUnknownMessages)
{
    // The office case selects this model by name, so it is written before any window is built.
    root.WriteModel("BJC-600", "class bjc\n");
    char printer_name[] = "office";
    BMessage settings;
    struct Case {
        const char* title;
        std::function<BWindow*()> make;
        // The static_cast in a row's go is valid only because make in the same row built that very
        // class; the two have to be changed together.
        std::function<int32(BWindow*)> go;
        BPoint where;
        std::function<void()> answer;
        int32 result;
    };
    const Case cases[] = {
        {"Page Setup", [&] { return new PageSetupWindow(&settings); },
         [](BWindow* w) { return static_cast<PageSetupWindow*>(w)->Go(); }, BPoint(300, 300),
         [] { Automation::PressButton("Page Setup", "OK"); }, 0},
        {"Job Setup", [&] { return new JobSetupWindow(&settings); },
         [](BWindow* w) { return static_cast<JobSetupWindow*>(w)->Go(); }, BPoint(300, 300),
         [] { Automation::PressButton("Job Setup", "OK"); }, 0},
        {"office", [&] { return new PrinterSetupWindow(printer_name); },
         [](BWindow* w) { return static_cast<PrinterSetupWindow*>(w)->Go(); }, BPoint(300, 300),
         [] {
             Automation::SelectRow("office", "BJC-600");
             Automation::PressButton("office", "OK");
         },
         0},
        {"Preview", [] { return new BitmapWindow("Preview", nullptr); },
         [](BWindow* w) { return static_cast<BitmapWindow*>(w)->Go(); }, BPoint(60, 60),
         [] { Automation::ClickCloseBox("Preview"); }, 0},
    };
    root.MakePrinter("office");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        BWindow* window = c.make();
        // Go does not return until the window is answered, so it runs in the background while this
        // thread acts as the user. The lambda holds c by reference, which is sound because Get
        // waits for the call within the same iteration.
        BackgroundCall<int32> call([&c, window] { return c.go(window); });
        ASSERT_EQ(Automation::WaitForWindow(c.title), B_OK);
        // The window is now shown and runs in its own thread, so its frame is read under its lock.
        window->Lock();
        EXPECT_EQ(window->Frame().LeftTop(), c.where);
        window->PostMessage(four_char_code("what"));
        window->Unlock();
        // Automation calls run behind the message posted before them.
        std::vector<std::string> rows;
        // The rows are not looked at; the call serves to wait, so that the check below comes after
        // the unknown message was handled and not before.
        Automation::ListRows(c.title, &rows);
        EXPECT_TRUE(Automation::IsWindowShown(c.title));
        c.answer();
        // Get waits for Go to return. The window pointer is not used after the answer, as the
        // window may be gone by then.
        EXPECT_EQ(call.Get(), c.result);
    }
}

// Builds one printer setup window per test, but has no TearDown: a test has to end the window
// itself, by discard if it was never shown or by an answer if Go ran.
class PrinterSetupWindowTest : public WindowsTest
{
protected:
    void SetUp() override
    {
        // The model comes before the window, so that the list has a row to select.
        root.WriteModel("BJC-4000", "class bjc\n");
        window = new PrinterSetupWindow(name);
    }

    char name[8] = "office";
    PrinterSetupWindow* window = nullptr;
};

TEST_F(PrinterSetupWindowTest, Layout)
{
    // The buttons' top is fixed at 168, and the window's height follows from it: 168, the button's
    // height and 8 below. With buttons of 75 by 24, OK spans 215 to 290, in line with the group's
    // right edge, Cancel ends at 207 and the window is 200 high.
    BRect ok_frame = preferred_frame("OK", 0, 168);
    ok_frame.OffsetTo(290 - ok_frame.Width(), 168);
    BRect cancel_frame = preferred_frame("Cancel", 0, 168);
    cancel_frame.OffsetTo(282 - ok_frame.Width() - cancel_frame.Width(), 168);
    float height = 176 + cancel_frame.Height();

    EXPECT_STREQ(window->Title(), "office");
    EXPECT_EQ(window->Bounds(), BRect(0, 0, 300, height));
    EXPECT_EQ(window->FindView("top_panel")->Frame(), BRect(0, 0, 300, height));
    auto* group = dynamic_cast<BBox*>(window->FindView("model_group"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Frame(), BRect(10, 10, 290, 160));
    EXPECT_STREQ(group->Label(), "Printer model");

    font_height font;
    be_plain_font->GetHeight(&font);
    float fh = font.ascent + font.descent + font.leading;
    BView* list = window->FindView("model_list");
    ASSERT_NE(list, nullptr);
    // The list's frame is given in the group's coordinates, starting one line of text lower to
    // clear the label. The group sits at 10, 10, so in the window the list spans 20 to 266 across
    // and 20 + fh to 150 down.
    EXPECT_EQ(in_window(list), group->ConvertToWindow(BRect(10, 10 + fh, 256, 140)));
    EXPECT_NE(list->ScrollBar(B_VERTICAL), nullptr);
    EXPECT_EQ(list->ScrollBar(B_HORIZONTAL), nullptr);

    BButton* ok = find_button(window, "OK");
    EXPECT_EQ(ok->Frame(), ok_frame);
    EXPECT_EQ(window->DefaultButton(), ok);
    // Nothing is selected yet, and OK needs a selection.
    EXPECT_FALSE(ok->IsEnabled());
    EXPECT_EQ(find_button(window, "Cancel")->Frame(), cancel_frame);
    discard(window);
}

// Only taller: the list grows and the buttons move down with the bottom edge.
TEST_F(PrinterSetupWindowTest, SizeLimits)
{
    BRect bounds = window->Bounds();
    float min_width, max_width, min_height, max_height;
    window->GetSizeLimits(&min_width, &max_width, &min_height, &max_height);
    EXPECT_EQ(min_width, 300);
    EXPECT_EQ(max_width, 300);
    EXPECT_EQ(min_height, bounds.Height());
    float default_max_height;
    // An untouched window supplies the default maximum height, so the test needs no number of its
    // own for "unlimited".
    BWindow plain(BRect(0, 0, 10, 10), "plain", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    plain.GetSizeLimits(nullptr, nullptr, nullptr, &default_max_height);
    EXPECT_EQ(max_height, default_max_height);

    // Both values are below the minimum, 250 against 300 and 40 under the least height, so the
    // window keeps its size.
    window->ResizeTo(250, bounds.Height() - 40);
    EXPECT_EQ(window->Bounds(), bounds);

    BView* list = window->FindView("model_list");
    BRect list_area = in_window(list);
    BRect ok = find_button(window, "OK")->Frame();
    // The width of 400 is cut back to 300 while the height passes, so the children see a change of
    // 100 downwards and none sideways.
    window->ResizeTo(400, bounds.Height() + 100);
    EXPECT_EQ(window->Bounds(), BRect(0, 0, 300, bounds.Height() + 100));
    BRect taller = list_area;
    taller.bottom += 100;
    EXPECT_EQ(in_window(list), taller);
    EXPECT_EQ(find_button(window, "OK")->Frame(), ok.OffsetByCopy(0, 100));
    discard(window);
}

// OK follows the selection, and messages the window does not know finish nothing.
TEST_F(PrinterSetupWindowTest, OkFollowsTheSelection)
{
    BackgroundCall<int32> call([this] { return window->Go(); });
    ASSERT_EQ(Automation::WaitForWindow("office"), B_OK);
    EXPECT_EQ(Automation::SelectRow("office", "BJC-4000"), B_OK);
    // Automation calls queue up behind the selection message the list posted.
    std::vector<std::string> rows;
    Automation::ListRows("office", &rows);
    window->Lock();
    EXPECT_TRUE(find_button(window, "OK")->IsEnabled());
    // Deselecting and posting happen under one lock. PressButton queues behind both messages, so
    // it finds OK already disabled and is refused, which also shows that the window is still
    // running.
    static_cast<BListView*>(window->FindView("model_list"))->DeselectAll();
    window->PostMessage(four_char_code("what"));
    window->Unlock();
    EXPECT_EQ(Automation::PressButton("office", "OK"), B_NOT_ALLOWED);
    EXPECT_TRUE(Automation::IsWindowShown("office"));
    Automation::PressButton("office", "Cancel");
    // Cancel ends Go with -1, where OK gives 0.
    EXPECT_EQ(call.Get(), -1);
}

struct ScrollBarState {
    float proportion;
    float min;
    float max;
    float small_step;
    float large_step;
    bool operator==(const ScrollBarState&) const = default;
};

// GoogleTest prints a failed comparison through this operator; without it the message would show
// raw bytes.
std::ostream& operator<<(std::ostream& out, const ScrollBarState& s)
{
    return out << "proportion " << s.proportion << " range " << s.min << ".." << s.max << " steps "
               << s.small_step << "/" << s.large_step;
}

ScrollBarState state_of(BScrollBar* bar)
{
    // The fields start uninitialised; the three calls below fill all five.
    ScrollBarState state;
    state.proportion = bar->Proportion();
    bar->GetRange(&state.min, &state.max);
    bar->GetSteps(&state.small_step, &state.large_step);
    return state;
}

TEST_F(WindowsTest, PreviewScrollBars)
{
    BBitmap bitmap(BRect(0, 0, 999, 199), B_RGB32);
    struct Case {
        const char* name;
        BBitmap* bitmap;
        float view_width;
        float view_height;
        ScrollBarState horizontal;
        ScrollBarState vertical;
    };
    // The range is the bitmap's size less the view's, 999 - 400 = 599, and stays at 0 when the
    // view is the larger, 300 against 199. The steps are an eighth and a half of the view: 400
    // gives 50 and 200, 300 gives 37.5 and 150. Without a bitmap the proportion is the view's size
    // itself, and the resize is by 0, so that row checks the bars as first set up.
    const Case cases[] = {
        {"wide bitmap",
         &bitmap,
         400,
         300,
         {400.0f / 999, 0, 599, 50, 200},
         {300.0f / 199, 0, 0, 37.5, 150}},
        {"no bitmap", nullptr, 586, 586, {586, 0, 0, 73.25, 293}, {586, 0, 0, 73.25, 293}},
    };
    for (const Case& c : cases) {
        BWindow* window = new BitmapWindow("Preview", c.bitmap);
        BView* view = window->FindView("BitmapView");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->Bounds(), BRect(0, 0, 586, 586)) << c.name;
        // The window follows the view's size one to one.
        window->ResizeBy(c.view_width - 586, c.view_height - 586);
        EXPECT_EQ(view->Bounds(), BRect(0, 0, c.view_width, c.view_height)) << c.name;
        EXPECT_EQ(state_of(view->ScrollBar(B_HORIZONTAL)), c.horizontal) << c.name;
        EXPECT_EQ(state_of(view->ScrollBar(B_VERTICAL)), c.vertical) << c.name;
        discard(window);
    }
}

// The window shows the bitmap pixel for pixel, and closing it ends Go with 0.
TEST_F(WindowsTest, PreviewShowsTheBitmapUntilClosed)
{
    // BRect edges are inclusive, so this is 100 by 50 pixels.
    BBitmap bitmap(BRect(0, 0, 99, 49), B_RGB32);
    auto* bits = static_cast<uint32*>(bitmap.Bits());
    // BitsLength counts bytes, and a B_RGB32 pixel takes four.
    for (int32 i = 0; i < bitmap.BitsLength() / 4; i++)
        bits[i] = 0xff2080c0;
    BitmapWindow* window = new BitmapWindow("Preview", &bitmap);
    BackgroundCall<int32> call([window] { return window->Go(); });
    ASSERT_EQ(Automation::WaitForWindow("Preview"), B_OK);
    std::string png = root.Home("preview.png");
    // The picture has to be taken before the close box is clicked, while the window is still on
    // the screen.
    ASSERT_EQ(Automation::WriteScreenshot("Preview", png.c_str()), B_OK);
    EXPECT_EQ(Automation::ClickCloseBox("Preview"), B_OK);
    EXPECT_EQ(call.Get(), 0);

    cairo_surface_t* shot = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(shot), CAIRO_STATUS_SUCCESS);
    int32 matching = 0;
    unsigned char* data = cairo_image_surface_get_data(shot);
    for (int y = 0; y < cairo_image_surface_get_height(shot); y++) {
        // The stride is in bytes, so the row's address is worked out on the byte pointer and cast
        // afterwards. The mask then drops the top byte, leaving the colour alone to be compared.
        auto* row = reinterpret_cast<uint32*>(data + y * cairo_image_surface_get_stride(shot));
        for (int x = 0; x < cairo_image_surface_get_width(shot); x++)
            matching += (row[x] & 0xffffff) == 0x2080c0;
    }
    // The pixel data belongs to the surface, so the surface goes only after the count.
    cairo_surface_destroy(shot);
    // An exact count catches a scaled or cropped bitmap as well as a missing one.
    EXPECT_EQ(matching, 100 * 50);
}

} // namespace
