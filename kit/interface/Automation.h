#pragma once

#include <string>
#include <vector>

#include <OS.h>

// Operates the program's windows the way a person would, from any thread: for tests, and for
// programs that answer windows from their command line. Windows are found by title among the
// shown windows (the most recently shown one when several share a title). Each call runs on
// the window's own thread, through its message loop, and returns once the window has handled
// it; B_NAME_NOT_FOUND when there is no such window (or control), B_TIMED_OUT when the
// window's thread stays busy for ten seconds. Timeouts are in microseconds.
class Automation
{
public:
    static status_t WaitForWindow(const char* title, bigtime_t timeout = 10000000);
    static status_t WaitForWindowClosed(const char* title, bigtime_t timeout = 10000000);
    static bool IsWindowShown(const char* title);

    // B_NOT_ALLOWED for a disabled button. The first button with that label, depth first.
    static status_t PressButton(const char* title, const char* label);
    // These work on the window's first list, depth first, and give it the focus as a click
    // would. SelectRowIndex and InvokeRow fail with B_BAD_INDEX for a row that is not there.
    static status_t SelectRow(const char* title, const char* text);
    static status_t SelectRowIndex(const char* title, int32 index);
    // Selects the row and invokes it, as a double click does.
    static status_t InvokeRow(const char* title, int32 index);
    static status_t ListRows(const char* title, std::vector<std::string>* rows);
    // A key as the keyboard gives it: B_ENTER, B_ESCAPE, the arrows, or a character.
    static status_t SendKey(const char* title, uint8 key);
    // Asks the window to close, as its close box does. B_NOT_ALLOWED when it has none.
    static status_t ClickCloseBox(const char* title);
    // Resizes as a person dragging the frame would: within the size limits, and B_NOT_ALLOWED
    // for a window that cannot be resized.
    static status_t ResizeWindow(const char* title, float width, float height);
    // The text of an alert; B_BAD_TYPE for a window that is not an alert.
    static status_t WindowText(const char* title, std::string* text);
    // The window as the display shows it, frame included where the display draws one.
    static status_t WriteScreenshot(const char* title, const char* pngPath);

    // Alerts answer themselves: each alert's title and text go to stderr as one line
    // ("title: text") and its default button is pressed at once.
    static void SetAnswerAlerts(bool on);
};
