/*
 * Checks how resizing modes, nesting and scrolling change the frames and coordinates of views, and
 * in which order the tree calls their hooks. RecordingView writes each hook call as a line into a
 * log the test owns, and the tests compare those lines with the expected ones.
 */
#include <gtest/gtest.h>

#include <vector>

#include <Bitmap.h>
#include <View.h>
#include <Window.h>

namespace
{

class RecordingView : public BView
{
public:
    // B_FRAME_EVENTS asks for the FrameMoved and FrameResized calls; without it those lines would
    // be missing from the log.
    RecordingView(BRect frame, const char* name, uint32 mode, std::vector<std::string>* log)
        : BView(frame, name, mode, B_FRAME_EVENTS), fLog(log)
    {
    }
    void AttachedToWindow() override { fLog->push_back(std::string("attach ") + Name()); }
    void DetachedFromWindow() override { fLog->push_back(std::string("detach ") + Name()); }
    void FrameResized(float w, float h) override
    {
        fLog->push_back(std::string("resized ") + Name() + " " + std::to_string(int(w)) + "x" +
                        std::to_string(int(h)));
    }
    void FrameMoved(BPoint where) override
    {
        fLog->push_back(std::string("moved ") + Name() + " " + std::to_string(int(where.x)) + "," +
                        std::to_string(int(where.y)));
    }

private:
    // Borrowed from the test, so the log has to outlive the view.
    std::vector<std::string>* fLog;
};

TEST(ViewTreeTest, ResizingModesMoveAndResizeChildren)
{
    // Declared before the parent, so it is destroyed after the parent and its children.
    std::vector<std::string> log;
    BView parent(BRect(0, 0, 100, 100), "parent", B_FOLLOW_ALL_SIDES, 0);
    struct {
        // For example, 0x3434 adds 50 to left and right and 20 to top and bottom, so (10, 10, 90,
        // 90) becomes (60, 30, 140, 110), while 0x5555 moves by half the growth, 25 and 10.
        uint32 mode;
        BRect frame;
        BRect after; // once the parent has grown by 50 across and 20 down
    } cases[] = {
        {0x1234, BRect(10, 10, 90, 90), BRect(10, 10, 140, 110)},
        {0x3434, BRect(10, 10, 90, 90), BRect(60, 30, 140, 110)},
        {0x3234, BRect(10, 80, 90, 90), BRect(10, 100, 140, 110)},
        {0x1212, BRect(10, 10, 20, 20), BRect(10, 10, 20, 20)},
        {0x5555, BRect(40, 40, 60, 60), BRect(65, 50, 85, 70)},
        {B_FOLLOW_NONE, BRect(1, 2, 3, 4), BRect(1, 2, 3, 4)},
    };
    std::vector<BView*> children;
    for (const auto& c : cases) {
        children.push_back(new RecordingView(c.frame, "child", c.mode, &log));
        parent.AddChild(children.back());
    }
    parent.ResizeTo(150, 120);
    for (size_t i = 0; i < children.size(); i++)
        EXPECT_EQ(children[i]->Frame(), cases[i].after) << std::hex << cases[i].mode;
    // The first child keeps its corner and grows from 80x80 to 130x100, so its first line is a
    // resize, not a move.
    EXPECT_EQ(log[0], "resized child 130x100");
}

TEST(ViewTreeTest, GrandchildrenFollowAndHooksRunInOrder)
{
    std::vector<std::string> log;
    BWindow* window =
        new BWindow(BRect(0, 0, 200, 200), "w", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    auto* outer = new RecordingView(BRect(10, 10, 110, 110), "outer", B_FOLLOW_ALL_SIDES, &log);
    auto* inner = new RecordingView(BRect(5, 5, 95, 95), "inner", 0x3434, &log);
    outer->AddChild(inner);
    window->AddChild(outer);
    EXPECT_EQ(inner->Window(), window);
    // Each level adds its corner: 1 + 5 + 10 = 16.
    EXPECT_EQ(inner->ConvertToWindow(BPoint(1, 1)), BPoint(16, 16));
    // The inner view follows the right and bottom edges, so it shifts by 10 and 20 and keeps its
    // size.
    outer->ResizeBy(10, 20);
    EXPECT_EQ(inner->Frame(), BRect(15, 25, 105, 115));
    outer->RemoveSelf();
    EXPECT_EQ(inner->Window(), nullptr);
    // Attaching and detaching reach the outer view first, but the inner view's move is logged
    // before the outer view's own resize.
    std::vector<std::string> expected = {"attach outer",      "attach inner",
                                         "moved inner 15,25", "resized outer 110x120",
                                         "detach outer",      "detach inner"};
    EXPECT_EQ(log, expected);
    // A removed view no longer belongs to the window, so the test deletes it, and its child with
    // it.
    delete outer;
    window->Lock();
    window->Quit();
}

TEST(ViewTreeTest, ScrollingMovesTheBoundsAndTheCoordinates)
{
    BView root(BRect(0, 0, 99, 99), "root", 0, 0);
    BView* a = new BView(BRect(10, 10, 49, 49), "a", 0, 0);
    BView* b = new BView(BRect(5, 5, 9, 9), "b", 0, 0);
    root.AddChild(a);
    a->AddChild(b);
    a->ScrollTo(BPoint(100, 100));
    EXPECT_EQ(root.FindView("b"), b);
    EXPECT_EQ(a->Bounds(), BRect(100, 100, 139, 139));
    EXPECT_EQ(a->Frame(), BRect(10, 10, 49, 49));
    // Scrolling is subtracted on the way out: 0 + 5 - 100 + 10 = -85. The next line goes the other
    // way: 10 - 10 + 100 = 100.
    EXPECT_EQ(b->ConvertToWindow(BPoint(0, 0)), BPoint(-85, -85));
    EXPECT_EQ(a->ConvertFromWindow(BPoint(10, 10)), BPoint(100, 100));
}

} // namespace
