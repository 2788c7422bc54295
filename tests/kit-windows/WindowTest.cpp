/*
 * Drives windows, buttons, lists, scroll views and resizing on a headless display, playing the
 * user through Automation calls and posted mouse messages. A shown window runs in a thread of its
 * own, so the test thread locks it before touching its views and learns what it received through
 * an Inbox that both hold. The modal test adds one more thread, which blocks in Go while the test
 * thread answers the window. No window is deleted directly: Quit under the lock, or an accepted
 * close request, destroys it.
 */
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <Automation.h>
#include <Box.h>
#include <Button.h>
#include <ListView.h>
#include <OS.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <StringItem.h>
#include <View.h>

#include "WindowTestSupport.h"

namespace
{

// The list sends kOk too, as its invocation message, so in the list tests kSelection against kOk
// tells a mere selection from a double click or Enter.
enum : uint32 {
    kOk = 0x6f6b5f5f,        // 'ok__'
    kCancel = 0x636e636c,    // 'cncl'
    kSelection = 0x6d6f646c, // 'modl'
};

// The lambda makes setenv run during static initialisation, before main and so before a test
// builds a window. The last argument, 1, replaces a value already in the environment.
const bool kHeadless = [] { return setenv("STIPPLE_DISPLAY", "headless", 1) == 0; }();

// What a modal window leaves behind for its caller, outliving the window.
struct Outcome {
    // Atomic, as are the other two, because the window's thread writes them while the caller's and
    // the test's threads read them without the window's lock.
    std::atomic<bool> closed{false};
    // Stored before closed is set, so whoever sees closed as true also finds the final result
    // here.
    std::atomic<int32> resultWhenClosed{0};
    std::atomic<bool> destroyed{false};
};

// Runs the way the driver's setup windows do: built hidden on the caller's thread; Go shows
// it, waits on a semaphore the window's thread releases, then locks the window, reads the
// result and quits it, unless the close box has closed the window already.
class SetupWindow : public BWindow
{
public:
    // Builds the whole view tree while the window has no thread yet. The semaphore starts at 0, so
    // the acquire in Go blocks until an answer or a close releases it. The Outcome is borrowed and
    // has to outlive the window.
    explicit SetupWindow(Outcome* outcome)
        : BWindow(BRect(0, 0, 200, 200), "Setup", B_TITLED_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
                  B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE),
          fOutcome(outcome), fDone(create_sem(0, "Setup"))
    {
        BRect bounds = Bounds();
        auto* panel = new BBox(bounds, "top_panel", B_FOLLOW_ALL_SIDES, 0x2C000000, B_PLAIN_BORDER);
        auto* ok = new BButton(bounds, nullptr, "OK", new BMessage(kOk), 0x3434, 0x22000000);
        // The button is created with the panel's full bounds, so it has to shrink before its own
        // width and height can be used to place it.
        ok->ResizeToPreferred();
        // Leaves 8 units free at the right and the bottom. With a width of 75 in the 200 wide
        // window, the button runs from 200 - 8 - 75 = 117 to 192, and a Cancel button of the same
        // width then runs from 34 to 109.
        ok->MoveTo(bounds.right - 8 - ok->Bounds().Width(),
                   bounds.bottom - 8 - ok->Bounds().Height());
        panel->AddChild(ok);
        // The panel joins the window only at the end, so the default status is set before the
        // button has a window. The Enter case depends on it taking effect once the panel is
        // attached.
        ok->MakeDefault(true);
        auto* cancel =
            new BButton(bounds, nullptr, "Cancel", new BMessage(kCancel), 0x3434, 0x22000000);
        cancel->ResizeToPreferred();
        cancel->MoveTo(ok->Frame().left - 8 - cancel->Bounds().Width(), ok->Frame().top);
        panel->AddChild(cancel);
        AddChild(panel);
    }

    // Setting destroyed is the last use of the Outcome, so a test that sees the flag may let the
    // Outcome go.
    ~SetupWindow() override
    {
        delete_sem(fDone);
        fOutcome->destroyed = true;
    }

    // Runs in the window's thread. The result is stored before the semaphore is released, because
    // Go reads it as soon as it wakes. The window stays open here; closing it is left to Go.
    void MessageReceived(BMessage* message) override
    {
        switch (message->what) {
        case kOk:
            fResult = 0;
            release_sem(fDone);
            break;
        case kCancel:
            fResult = -1;
            release_sem(fDone);
            break;
        default:
            BWindow::MessageReceived(message);
            break;
        }
    }

    // Called when the close box is clicked. The order matters: the result, then closed, then the
    // release, since Go looks at closed right after waking and must not touch the window if it is
    // set. Returning true lets the window be destroyed.
    bool QuitRequested() override
    {
        fOutcome->resultWhenClosed = fResult;
        fOutcome->closed = true;
        release_sem(fDone);
        return true;
    }

    // Returns 0 for OK and -1 for Cancel. Pressing OK stores 0 and releases the semaphore; Go
    // finds closed still false, locks, copies the 0 and quits the window. After a click on the
    // close box the answer comes from the Outcome alone.
    int32 Go()
    {
        MoveTo(300, 300);
        // Everything Go needs once the window runs is taken before Show: the close box may
        // destroy the window before this thread reaches the semaphore.
        Outcome* outcome = fOutcome;
        sem_id done = fDone;
        Show();
        // If the window is already gone, its semaphore is deleted and this call returns with an
        // error instead of blocking; closed then tells what happened.
        acquire_sem(done);
        if (outcome->closed)
            return outcome->resultWhenClosed;
        Lock();
        // Copied to a local because Quit destroys the window and fResult with it.
        int32 result = fResult;
        Quit();
        return result;
    }

private:
    Outcome* fOutcome;
    sem_id fDone;
    // Starts as the Cancel answer, so a window closed before a button was pressed counts as
    // cancelled.
    int32 fResult = -1;
};

enum class Answer { kPressOk, kPressCancel, kEnter, kCloseBox };

struct HandshakeCase {
    const char* name;
    Answer answer;
    int32 expected;
};

class ModalHandshakeTest : public ::testing::TestWithParam<HandshakeCase>
{
};

// Go blocks, so it gets a thread of its own while this one plays the user. From then on the window
// belongs to Go and is reached here by its title only.
TEST_P(ModalHandshakeTest, GoReturnsTheAnswerAndTheWindowIsDestroyed)
{
    Outcome outcome;
    auto* window = new SetupWindow(&outcome);
    EXPECT_FALSE(Automation::IsWindowShown("Setup")) << "built hidden";
    // No path through Go returns 99, so an answer that was never stored cannot pass for a real
    // one.
    std::atomic<int32> result{99};
    std::thread caller([&] { result = window->Go(); });

    ASSERT_EQ(Automation::WaitForWindow("Setup"), B_OK);
    switch (GetParam().answer) {
    case Answer::kPressOk:
        EXPECT_EQ(Automation::PressButton("Setup", "OK"), B_OK);
        break;
    case Answer::kPressCancel:
        EXPECT_EQ(Automation::PressButton("Setup", "Cancel"), B_OK);
        break;
    case Answer::kEnter:
        EXPECT_EQ(Automation::SendKey("Setup", B_ENTER), B_OK);
        break;
    case Answer::kCloseBox:
        EXPECT_EQ(Automation::ClickCloseBox("Setup"), B_OK);
        break;
    }
    caller.join();
    EXPECT_EQ(result, GetParam().expected);
    // Only QuitRequested sets closed, so this also checks that the Quit in Go ends the window
    // without asking QuitRequested.
    EXPECT_EQ(outcome.closed, GetParam().answer == Answer::kCloseBox);
    EXPECT_EQ(Automation::WaitForWindowClosed("Setup"), B_OK);
    // The window can leave the display before its destructor has run, so the flag is polled for
    // about half a second, 500 naps of 1000 microseconds.
    for (int i = 0; i < 500 && !outcome.destroyed; i++)
        snooze(1000);
    EXPECT_TRUE(outcome.destroyed);
}

// Enter expects the same 0 as OK because OK is the default button, and the close box expects -1
// because no button changed the initial result. The lambda turns each case's name into the suffix
// of the test's name.
INSTANTIATE_TEST_SUITE_P(Answers, ModalHandshakeTest,
                         ::testing::Values(HandshakeCase{"Ok", Answer::kPressOk, 0},
                                           HandshakeCase{"Cancel", Answer::kPressCancel, -1},
                                           HandshakeCase{"Enter", Answer::kEnter, 0},
                                           HandshakeCase{"CloseBox", Answer::kCloseBox, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A shown window with an inbox, closed at the end of the test.
class ShownWindowTest : public ::testing::Test
{
protected:
    // The window is remembered before it is shown, so TearDown still quits it when the wait fails.
    // Views have to be added beforehand, while no window thread can be using them.
    void Open(InboxWindow* window)
    {
        fWindow = window;
        fWindow->Show();
        ASSERT_EQ(Automation::WaitForWindow(fWindow->Title()), B_OK);
    }

    // Quit needs the lock and destroys the window, so neither fWindow nor a view pointer kept by a
    // derived fixture may be used afterwards.
    void TearDown() override
    {
        if (fWindow != nullptr && fWindow->Lock())
            fWindow->Quit();
    }

    // Shared with the window, so its thread can still push messages whichever side lets go first.
    std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>();
    InboxWindow* fWindow = nullptr;
};

class ButtonTest : public ShownWindowTest
{
protected:
    void SetUp() override
    {
        auto* window = new InboxWindow(BRect(0, 0, 200, 100), "Buttons", inbox);
        ok = new BButton(BRect(100, 60, 190, 90), "ok", "OK", new BMessage(kOk));
        cancel = new BButton(BRect(10, 60, 90, 90), "cancel", "Cancel", new BMessage(kCancel));
        window->AddChild(ok);
        window->AddChild(cancel);
        ok->MakeDefault(true);
        Open(window);
    }

    BButton* ok = nullptr;
    BButton* cancel = nullptr;
};

TEST_F(ButtonTest, PressingSendsACopyOfTheButtonsMessageToTheWindow)
{
    // Presses the button that is not the default, so the kCancel code proves that the name picked
    // the button.
    ASSERT_EQ(Automation::PressButton("Buttons", "Cancel"), B_OK);
    auto message = inbox->Next();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->what, kCancel);
    ASSERT_TRUE(fWindow->Lock());
    EXPECT_EQ(cancel->Message()->what, kCancel) << "the button keeps its own message";
    fWindow->Unlock();
}

TEST_F(ButtonTest, EnterPressesTheDefaultButtonUnlessItIsDisabled)
{
    ASSERT_TRUE(fWindow->Lock());
    EXPECT_EQ(fWindow->DefaultButton(), ok);
    EXPECT_TRUE(ok->IsDefault());
    fWindow->Unlock();
    ASSERT_EQ(Automation::SendKey("Buttons", B_ENTER), B_OK);
    auto message = inbox->Next();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->what, kOk);

    ASSERT_TRUE(fWindow->Lock());
    ok->SetEnabled(false);
    fWindow->Unlock();
    // The key itself is delivered, hence B_OK, but the disabled default button ignores it.
    // Pressing by name reports the refusal instead. The inbox is then watched for 100 ms, which
    // bounds the wait for something that should not come.
    EXPECT_EQ(Automation::SendKey("Buttons", B_ENTER), B_OK);
    EXPECT_EQ(Automation::PressButton("Buttons", "OK"), B_NOT_ALLOWED);
    EXPECT_FALSE(inbox->Next(std::chrono::milliseconds(100)));
}

TEST_F(ButtonTest, AClickReleasedOverTheButtonPressesIt)
{
    // The points are in window coordinates. (50, 75) and (52, 76) both lie in Cancel's frame, 10
    // to 90 by 60 to 90, so a small move between press and release still counts. PostMessage sends
    // copies, which is why both messages can be changed and posted again.
    BMessage down(B_MOUSE_DOWN);
    down.AddPoint("where", BPoint(50, 75));
    down.AddInt32("clicks", 1);
    BMessage up(B_MOUSE_UP);
    up.AddPoint("where", BPoint(52, 76));
    fWindow->PostMessage(&down);
    fWindow->PostMessage(&up);
    auto message = inbox->Next();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->what, kCancel);

    // Released outside: no press.
    up.ReplacePoint("where", BPoint(150, 20));
    fWindow->PostMessage(&down);
    fWindow->PostMessage(&up);
    EXPECT_FALSE(inbox->Next(std::chrono::milliseconds(100)));
}

TEST_F(ButtonTest, PreferredSizeFollowsTheLabel)
{
    ASSERT_TRUE(fWindow->Lock());
    float okWidth = 0, okHeight = 0, longWidth = 0, longHeight = 0;
    // Only measures; the button keeps its size until ResizeToPreferred. The sizes before and after
    // the new label are kept in locals, so they can be compared once the window is unlocked.
    ok->GetPreferredSize(&okWidth, &okHeight);
    ok->SetLabel("A label far wider than any short one");
    ok->GetPreferredSize(&longWidth, &longHeight);
    ok->ResizeToPreferred();
    EXPECT_EQ(ok->Bounds().Width(), longWidth);
    fWindow->Unlock();
    EXPECT_EQ(okWidth, 75) << "short labels get the minimum width";
    EXPECT_GT(longWidth, okWidth);
    EXPECT_EQ(longHeight, okHeight);
    EXPECT_GT(okHeight, 14);
}

class ListTest : public ShownWindowTest
{
protected:
    void SetUp() override
    {
        auto* window = new InboxWindow(BRect(0, 0, 200, 200), "Models", inbox);
        list = new BListView(BRect(10, 10, 176, 150), "list", B_SINGLE_SELECTION_LIST,
                             B_FOLLOW_ALL_SIDES, 0x26000000);
        for (const char* name : {"bjc-210", "bjc-4000", "bjc-600"})
            list->AddItem(new BStringItem(name, 0, true));
        // The scroll view takes the list as its child, so adding it brings both into the window.
        window->AddChild(new BScrollView("scroll", list, B_FOLLOW_ALL_SIDES, 0x20000000, false,
                                         true, B_FANCY_BORDER));
        list->SetSelectionMessage(new BMessage(kSelection));
        list->SetInvocationMessage(new BMessage(kOk));
        Open(window);
    }

    // The point in window coordinates of the middle of a row.
    BPoint RowPoint(int32 index)
    {
        // The views belong to the window's thread, so the row's frame is read under the lock. The
        // result is a plain rectangle that stays usable after the unlock.
        fWindow->Lock();
        BRect row = list->ConvertToWindow(list->ItemFrame(index));
        fWindow->Unlock();
        return BPoint(row.left + 5, (row.top + row.bottom) / 2);
    }

    // The clicks field is what makes a double click: a single press carrying 2 is enough. Both
    // messages are only queued here, so the caller has to wait on the inbox for their effect.
    void Click(BPoint where, int32 clicks)
    {
        BMessage down(B_MOUSE_DOWN);
        down.AddPoint("where", where);
        down.AddInt32("clicks", clicks);
        BMessage up(B_MOUSE_UP);
        up.AddPoint("where", where);
        fWindow->PostMessage(&down);
        fWindow->PostMessage(&up);
    }

    // The next message must be what, for the row index.
    void ExpectMessage(uint32 what, int32 index)
    {
        auto message = inbox->Next();
        ASSERT_TRUE(message);
        EXPECT_EQ(message->what, what);
        EXPECT_EQ(message->FindInt32("index"), index);
    }

    BListView* list = nullptr;
};

TEST_F(ListTest, SelectionChangesSendTheSelectionMessage)
{
    ASSERT_TRUE(fWindow->Lock());
    EXPECT_LT(list->CurrentSelection(0), 0);
    fWindow->Unlock();

    ASSERT_EQ(Automation::SelectRow("Models", "bjc-4000"), B_OK);
    ExpectMessage(kSelection, 1);
    // Row 1 is selected already, so the call succeeds but sends no message. The arrow key then
    // moves on from row 1 to row 2.
    ASSERT_EQ(Automation::SelectRowIndex("Models", 1), B_OK);
    EXPECT_FALSE(inbox->Next(std::chrono::milliseconds(50))) << "no change, no message";
    ASSERT_EQ(Automation::SendKey("Models", B_DOWN_ARROW), B_OK);
    ExpectMessage(kSelection, 2);

    // A click below the last row deselects.
    Click(BPoint(20, 140), 1);
    // y = 140 is still inside the list's frame, which ends at 150, but below its three rows. An
    // index of -1 reports that nothing is selected.
    ExpectMessage(kSelection, -1);
    ASSERT_TRUE(fWindow->Lock());
    EXPECT_LT(list->CurrentSelection(0), 0);
    EXPECT_FALSE(list->ItemAt(2)->IsSelected());
    fWindow->Unlock();
}

TEST_F(ListTest, DoubleClickAndEnterInvokeTheRow)
{
    Click(RowPoint(0), 1);
    ExpectMessage(kSelection, 0);
    // Row 0 is selected already, so the double click has to bring the invocation message alone; a
    // repeated selection message would arrive first and fail the check.
    Click(RowPoint(0), 2);
    ExpectMessage(kOk, 0);

    ASSERT_EQ(Automation::SelectRowIndex("Models", 2), B_OK);
    ExpectMessage(kSelection, 2);
    ASSERT_EQ(Automation::SendKey("Models", B_ENTER), B_OK);
    ExpectMessage(kOk, 2);

    // Row 2 is selected at this point, so invoking row 1 has to select it first. The two checks
    // fix that order.
    ASSERT_EQ(Automation::InvokeRow("Models", 1), B_OK);
    ExpectMessage(kSelection, 1);
    ExpectMessage(kOk, 1);
}

TEST_F(ListTest, RowsAndErrorsThroughAutomation)
{
    std::vector<std::string> rows;
    ASSERT_EQ(Automation::ListRows("Models", &rows), B_OK);
    EXPECT_EQ(rows, (std::vector<std::string>{"bjc-210", "bjc-4000", "bjc-600"}));
    // A missing row, a missing button and a missing window all give B_NAME_NOT_FOUND, while a row
    // index one past the last, 3 for three rows, gives B_BAD_INDEX.
    EXPECT_EQ(Automation::SelectRow("Models", "bjc-9999"), B_NAME_NOT_FOUND);
    EXPECT_EQ(Automation::SelectRowIndex("Models", 3), B_BAD_INDEX);
    EXPECT_EQ(Automation::PressButton("Models", "OK"), B_NAME_NOT_FOUND);
    EXPECT_EQ(Automation::PressButton("No such window", "OK"), B_NAME_NOT_FOUND);
    EXPECT_EQ(Automation::WaitForWindow("No such window", 20000), B_TIMED_OUT);
    EXPECT_EQ(Automation::WaitForWindowClosed("Models", 20000), B_TIMED_OUT);
}

TEST_F(ListTest, TheScrollViewWrapsItsTargetWithTheBarOnTheRight)
{
    ASSERT_TRUE(fWindow->Lock());
    BView* scroll = fWindow->FindView("scroll");
    ASSERT_NE(scroll, nullptr);
    // The fancy border adds 2 units around the list's frame of (10, 10, 176, 150), which gives 8,
    // 8 and 152. The bar starts one unit right of the list at 177 and ends at 190, and the border
    // closes at 192.
    EXPECT_EQ(scroll->Frame(), BRect(8, 8, 178 + B_V_SCROLL_BAR_WIDTH, 152));
    EXPECT_EQ(list->ConvertToWindow(list->Bounds()), BRect(10, 10, 176, 150));
    BScrollBar* bar = list->ScrollBar(B_VERTICAL);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(list->ScrollBar(B_HORIZONTAL), nullptr);
    EXPECT_EQ(bar->ConvertToWindow(bar->Bounds()), BRect(177, 10, 176 + 14, 150));
    // The range is set by hand so that scrolling does not depend on the height of the rows. The
    // bar's value becomes the top of the list's bounds, and 1000 is held at the maximum of 300.
    bar->SetRange(0, 300);
    bar->SetValue(120);
    EXPECT_EQ(list->Bounds().top, 120);
    bar->SetValue(1000);
    EXPECT_EQ(bar->Value(), 300);
    EXPECT_EQ(list->Bounds().top, 300);
    fWindow->Unlock();
}

// Records the frame sizes it is told about.
class FrameView : public BView
{
public:
    // B_FRAME_EVENTS is needed for FrameResized to be called on a view at all.
    FrameView(BRect frame, uint32 mode) : BView(frame, "frame view", mode, B_FRAME_EVENTS) {}
    void FrameResized(float width, float height) override
    {
        resizes++;
        lastWidth = width;
        lastHeight = height;
    }
    int resizes = 0;
    float lastWidth = 0;
    float lastHeight = 0;
};

class ResizeWindow : public InboxWindow
{
public:
    using InboxWindow::InboxWindow;
    // Turns the hook call into a message in the inbox, so the test thread can wait for the resize.
    // It runs in the window's thread, and the inbox keeps a copy of the local message.
    void FrameResized(float width, float height) override
    {
        BMessage message(B_WINDOW_RESIZED);
        message.AddFloat("width", width);
        message.AddFloat("height", height);
        MessageReceived(&message);
    }
};

TEST_F(ShownWindowTest, ResizingAppliesResizingModesAndSizeLimits)
{
    auto* window = new ResizeWindow(BRect(0, 0, 300, 200), "Resizable", inbox);
    auto* all = new FrameView(BRect(0, 0, 300, 200), B_FOLLOW_ALL_SIDES);
    auto* corner = new FrameView(BRect(200, 160, 280, 190), 0x3434);
    auto* bottom = new FrameView(BRect(0, 150, 300, 151), 0x3234);
    window->AddChild(all);
    all->AddChild(corner);
    all->AddChild(bottom);
    // Equal minimum and maximum fix the width at 300, while the height may run from 200 to 10000.
    // A request for 500 by 260 therefore ends as 300 by 260.
    window->SetSizeLimits(300, 300, 200, 10000);
    Open(window);

    ASSERT_EQ(Automation::ResizeWindow("Resizable", 500, 260), B_OK);
    auto resized = inbox->Next();
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->FindFloat("width"), 300) << "held at the maximum width";
    EXPECT_EQ(resized->FindFloat("height"), 260);

    ASSERT_TRUE(window->Lock());
    EXPECT_EQ(window->Bounds(), BRect(0, 0, 300, 260));
    EXPECT_EQ(all->Frame(), BRect(0, 0, 300, 260));
    // The window grew by 60 in height only, so the corner view moves from 160 to 220 and keeps its
    // size and its horizontal place. The thin bottom view moves from 150 to 210 in the same way.
    EXPECT_EQ(corner->Frame(), BRect(200, 220, 280, 250));
    EXPECT_EQ(bottom->Frame(), BRect(0, 210, 300, 211));
    EXPECT_EQ(all->resizes, 1);
    EXPECT_EQ(all->lastHeight, 260);
    EXPECT_EQ(corner->resizes, 0) << "moved, not resized";
    // Both values are below the minimum and are raised to 300 by 200, which also brings the corner
    // view back to where it started.
    window->ResizeTo(100, 50);
    EXPECT_EQ(window->Bounds(), BRect(0, 0, 300, 200)) << "the program is held too";
    EXPECT_EQ(corner->Frame(), BRect(200, 160, 280, 190));
    window->Unlock();
}

TEST_F(ShownWindowTest, AWindowThatCannotBeResizedRefusesTheUser)
{
    Open(new InboxWindow(BRect(0, 0, 100, 100), "Fixed", inbox,
                         B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE));
    EXPECT_EQ(Automation::ResizeWindow("Fixed", 200, 200), B_NOT_ALLOWED);
    ASSERT_TRUE(fWindow->Lock());
    EXPECT_EQ(fWindow->Bounds(), BRect(0, 0, 100, 100));
    fWindow->Unlock();
}

TEST_F(ShownWindowTest, WindowsWithoutACloseBoxCannotBeClosedByIt)
{
    Open(new InboxWindow(BRect(0, 0, 100, 100), "Bare", inbox, B_NOT_CLOSABLE));
    EXPECT_EQ(Automation::ClickCloseBox("Bare"), B_NOT_ALLOWED);
    EXPECT_TRUE(Automation::IsWindowShown("Bare"));
}

TEST(WindowWithoutDisplay, WorksWithoutThreadOrDisplay)
{
    // This window is never shown, so it has no thread, yet its geometry and view tree already
    // work. The frame from (10, 20) to (110, 70) gives bounds of 100 by 50 from the origin.
    auto* window = new BWindow(BRect(10, 20, 110, 70), "Hidden", B_TITLED_WINDOW_LOOK,
                               B_NORMAL_WINDOW_FEEL, 0);
    auto* view = new BView(BRect(0, 0, 50, 50), "child", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    window->AddChild(view);
    EXPECT_EQ(window->Frame(), BRect(10, 20, 110, 70));
    EXPECT_EQ(window->Bounds(), BRect(0, 0, 100, 50));
    EXPECT_EQ(window->FindView("child"), view);
    EXPECT_EQ(view->Window(), window);
    EXPECT_TRUE(window->IsHidden());
    EXPECT_LT(window->Thread(), 0);
    // A removed view belongs to the caller again. Adding it back returns it to the window, so the
    // final Quit frees both.
    EXPECT_TRUE(window->RemoveChild(view));
    EXPECT_EQ(view->Window(), nullptr);
    window->AddChild(view);
    ASSERT_TRUE(window->Lock());
    window->Quit();
}

} // namespace
