/*
 * Puts up alerts and checks the answer Go() returns, the layout of the buttons and the lines
 * written when alerts answer themselves. Where a button has to be pressed, Go() blocks one thread
 * while the test thread finds the alert by its title through Automation and answers it.
 * Self-answering and the sink are set by calls that name no alert, so a test that changes them
 * puts them back before it ends.
 */
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <Alert.h>
#include <AlertSink.h>
#include <Automation.h>
#include <Button.h>
#include <OS.h>

#include "WindowTestSupport.h"

namespace
{

// The lambda runs while the namespace's variables are initialised, before the test bodies, so the
// variable is in place when the first window opens. The 1 replaces a value that is already set.
const bool kHeadless = [] { return setenv("STIPPLE_DISPLAY", "headless", 1) == 0; }();

enum class Action { kPress, kKey };

// A kPress case uses label and a kKey case uses key; the other of the two is nullptr or 0 and is
// not read.
struct AlertCase {
    const char* name;
    Action action;
    const char* label;
    uint8 key;
    int32 expected;
};

class AlertAnswerTest : public ::testing::TestWithParam<AlertCase>
{
};

TEST_P(AlertAnswerTest, GoReturnsTheIndexOfThePressedButton)
{
    const AlertCase& answer = GetParam();
    auto* alert = new BAlert("Uh oh!", "Couldn't open transport.", "Abort", "Retry", "Ignore",
                             B_WIDTH_AS_USUAL, B_INFO_ALERT);
    // 99 is no index of a three-button alert, so an answer that was never stored fails the
    // comparison.
    std::atomic<int32> pressed{99};
    // Go() returns only once a button is chosen, so it needs a thread of its own while this one
    // does the pressing.
    std::thread caller([&] { pressed = alert->Go(); });
    ASSERT_EQ(Automation::WaitForWindow("Uh oh!"), B_OK);
    std::string text;
    EXPECT_EQ(Automation::WindowText("Uh oh!", &text), B_OK);
    EXPECT_EQ(text, "Couldn't open transport.");
    // The close box is refused and gives no answer: the alert is still up for the press or key
    // below.
    EXPECT_EQ(Automation::ClickCloseBox("Uh oh!"), B_NOT_ALLOWED);
    if (answer.action == Action::kPress)
        EXPECT_EQ(Automation::PressButton("Uh oh!", answer.label), B_OK);
    else
        EXPECT_EQ(Automation::SendKey("Uh oh!", answer.key), B_OK);
    // Joining first makes sure the answer has been stored before it is compared.
    caller.join();
    EXPECT_EQ(pressed, answer.expected);
    EXPECT_EQ(Automation::WaitForWindowClosed("Uh oh!"), B_OK);
}

// The lambda turns each case's name into the end of the test's name, so names must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Buttons, AlertAnswerTest,
    ::testing::Values(AlertCase{"First", Action::kPress, "Abort", 0, 0},
                      AlertCase{"Second", Action::kPress, "Retry", 0, 1},
                      AlertCase{"Last", Action::kPress, "Ignore", 0, 2},
                      AlertCase{"EnterPressesTheLast", Action::kKey, nullptr, B_ENTER, 2},
                      AlertCase{"EscapePressesTheFirst", Action::kKey, nullptr, B_ESCAPE, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AlertTest, ButtonsSitOnOneRowWithTheDefaultOneLast)
{
    auto* alert = new BAlert("Layout",
                             "Some text that is long enough to need more than one "
                             "line in an alert of the usual width.",
                             "Cancel", "OK", nullptr, B_WIDTH_FROM_WIDEST, B_WARNING_ALERT);
    ASSERT_EQ(alert->CountButtons(), 2);
    BButton* cancel = alert->ButtonAt(0);
    BButton* ok = alert->ButtonAt(1);
    EXPECT_TRUE(ok->IsDefault());
    EXPECT_FALSE(cancel->IsDefault());
    // "Cancel" is the longer label, yet both buttons are as wide as the widest.
    EXPECT_EQ(cancel->Frame().Width(), ok->Frame().Width());
    EXPECT_EQ(cancel->Frame().top, ok->Frame().top);
    EXPECT_LT(cancel->Frame().right, ok->Frame().left);
    // The button's right edge is converted to window coordinates, so the margin of 10 is measured
    // correctly whichever view holds the button.
    EXPECT_EQ(ok->ConvertToWindow(ok->Bounds()).right, alert->Bounds().right - 10);
    // Go() is never called on this alert, so the test gets rid of it itself, with the window
    // locked for Quit().
    ASSERT_TRUE(alert->Lock());
    alert->Quit();
}

TEST(AlertTest, SelfAnsweringAlertsReportOnStderrAndPressTheDefaultButton)
{
    // From here Go() returns by itself, so it can be called on the test's own thread.
    Automation::SetAnswerAlerts(true);
    ::testing::internal::CaptureStderr();
    int32 single =
        (new BAlert("Printer::PrintPage()", "Faking print of page 1/3...", "Hmm?"))->Go();
    int32 pair = (new BAlert("Question", "Two\nlines?", "Cancel", "OK"))->Go();
    std::string reported = ::testing::internal::GetCapturedStderr();
    Automation::SetAnswerAlerts(false);
    EXPECT_EQ(single, 0);
    EXPECT_EQ(pair, 1);
    // The line break in "Two\nlines?" is reported as a space, which keeps each alert to one line.
    EXPECT_EQ(reported,
              "Printer::PrintPage(): Faking print of page 1/3...\nQuestion: Two lines?\n");
}

// A host's sink takes the lines instead of standard error, until it is unregistered.
TEST(AlertTest, SelfAnsweringAlertsReportToTheSinkAHostRegisters)
{
    // The bar marks where each line ends, so the string also shows how the text was split into
    // calls.
    struct Lines : AlertSink {
        std::string text;
        void Take(const char* line) override { text += std::string(line) + "|"; }
    } lines;
    Automation::SetAnswerAlerts(true);
    ::testing::internal::CaptureStderr();
    // The call returns the sink it replaces: none here, and this one when it is unregistered
    // below.
    EXPECT_EQ(set_alert_sink(&lines), nullptr);
    (new BAlert("Uh oh!", "Couldn't open\ntransport.", "OK"))->Go();
    report_alert("File transport: /tmp/gone/out.bj: cannot open");
    EXPECT_EQ(set_alert_sink(nullptr), &lines);
    (new BAlert("After", "the job", "OK"))->Go();
    std::string reported = ::testing::internal::GetCapturedStderr();
    Automation::SetAnswerAlerts(false);
    EXPECT_EQ(lines.text,
              "Uh oh!: Couldn't open transport.|File transport: /tmp/gone/out.bj: cannot open|");
    EXPECT_EQ(reported, "After: the job\n");
}

// A window that shows an alert from its own thread while it handles a message, as the
// printer setup window does when it cannot find the spool directory.
class AskingWindow : public InboxWindow
{
public:
    using InboxWindow::InboxWindow;
    void MessageReceived(BMessage* message) override
    {
        int32 answer = (new BAlert("Uh oh!", "Asked from a window.", "OK"))->Go();
        BMessage reply(message->what);
        reply.AddInt32("answer", answer);
        // The inbox stores a copy, so the reply may live on the stack.
        InboxWindow::MessageReceived(&reply);
    }
};

TEST(AlertTest, AnAlertShownFromAWindowsThreadBlocksItUntilAnswered)
{
    // Shared between test and window, so replies outlast the window.
    auto inbox = std::make_shared<Inbox>();
    auto* window = new AskingWindow(BRect(0, 0, 100, 100), "Asking", inbox);
    window->Show();
    window->PostMessage(0x61736b21);
    ASSERT_EQ(Automation::WaitForWindow("Uh oh!"), B_OK);
    // No reply within 50 ms shows that the handler is still waiting inside Go().
    EXPECT_FALSE(inbox->Next(std::chrono::milliseconds(50)));
    EXPECT_EQ(Automation::PressButton("Uh oh!", "OK"), B_OK);
    auto reply = inbox->Next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->FindInt32("answer"), 0);
    std::string text;
    EXPECT_EQ(Automation::WindowText("Asking", &text), B_BAD_TYPE);
    ASSERT_TRUE(window->Lock());
    window->Quit();
}

} // namespace
