/*
 * Operates a window from any thread by handing work to WindowRegistry under the window's title.
 * Operations that touch a window check their own pointer arguments first, then pass a lambda to
 * OnWindow, which adds the null check for the title and the time limit. Inside the lambda the
 * window's views are searched and acted on, and its status is the operation's answer. Text
 * arguments are captured as string copies, and results leave through the output vector, so a
 * lambda never uses the caller's pointers directly. Waiting, the shown test and the alert switch
 * need no window thread and go straight to the registry.
 */
#include <Automation.h>

#include <Alert.h>
#include <Button.h>
#include <ListView.h>
#include <Message.h>
#include <StringItem.h>
#include <Window.h>
#include <WindowPrivate.h>
#include <WindowRegistry.h>

namespace
{

constexpr bigtime_t kHandlingTimeout = 10000000;

// Tests a view before its children and finishes one child's subtree before the next, so a matching
// parent wins over its descendants. The cast also accepts classes derived from ViewType. The
// starting view must not be null, since its children are counted without a check.
template <typename ViewType>
ViewType* FindFirst(BView* view, const std::function<bool(ViewType*)>& matches)
{
    if (auto* candidate = dynamic_cast<ViewType*>(view); candidate != nullptr && matches(candidate))
        return candidate;
    for (int32 i = 0; i < view->CountChildren(); i++) {
        if (ViewType* found = FindFirst<ViewType>(view->ChildAt(i), matches))
            return found;
    }
    return nullptr;
}

BListView* FirstList(BWindow* window)
{
    return FindFirst<BListView>(WindowPrivate::TopView(window), [](BListView*) { return true; });
}

status_t OnWindow(const char* title, WindowRegistry::Work work,
                  std::vector<std::string>* output = nullptr)
{
    if (title == nullptr)
        return B_BAD_VALUE;
    return WindowRegistry::Get().RunOnWindow(title, std::move(work), kHandlingTimeout, output);
}

// The range check comes before anything changes: with three rows, 0 to 2 are accepted, while -1
// and 3 return B_BAD_INDEX and leave focus and selection as they were.
status_t SelectIndex(BListView* list, int32 index)
{
    if (index < 0 || index >= list->CountItems())
        return B_BAD_INDEX;
    list->MakeFocus(true);
    list->Select(index);
    list->ScrollToSelection();
    return B_OK;
}

// Both conditions must hold: a look from this list and no B_NOT_CLOSABLE flag. A window with any
// other look counts as having no close box, even when its flags would allow closing.
bool HasCloseBox(BWindow* window)
{
    window_look look = window->Look();
    bool tabbed = look == B_TITLED_WINDOW_LOOK || look == B_DOCUMENT_WINDOW_LOOK ||
                  look == B_FLOATING_WINDOW_LOOK;
    return tabbed && (window->Flags() & B_NOT_CLOSABLE) == 0;
}

} // namespace

status_t Automation::WaitForWindow(const char* title, bigtime_t timeout)
{
    if (title == nullptr)
        return B_BAD_VALUE;
    return WindowRegistry::Get().WaitUntilShown(title, timeout);
}

status_t Automation::WaitForWindowClosed(const char* title, bigtime_t timeout)
{
    if (title == nullptr)
        return B_BAD_VALUE;
    return WindowRegistry::Get().WaitUntilGone(title, timeout);
}

bool Automation::IsWindowShown(const char* title)
{
    return title != nullptr && WindowRegistry::Get().IsShown(title);
}

status_t Automation::PressButton(const char* title, const char* label)
{
    if (label == nullptr)
        return B_BAD_VALUE;
    return OnWindow(title, [label = std::string(label)](BWindow* window, auto*) -> status_t {
        // The first button with this label settles the result. If it is disabled the call fails,
        // even when an enabled button with the same label comes later.
        BButton* button = FindFirst<BButton>(WindowPrivate::TopView(window),
                                             [&](BButton* b) { return label == b->Label(); });
        if (button == nullptr)
            return B_NAME_NOT_FOUND;
        if (!button->IsEnabled())
            return B_NOT_ALLOWED;
        return button->Invoke();
    });
}

status_t Automation::SelectRow(const char* title, const char* text)
{
    if (text == nullptr)
        return B_BAD_VALUE;
    return OnWindow(title, [text = std::string(text)](BWindow* window, auto*) -> status_t {
        BListView* list = FirstList(window);
        if (list == nullptr)
            return B_NAME_NOT_FOUND;
        for (int32 i = 0; i < list->CountItems(); i++) {
            auto* item = dynamic_cast<BStringItem*>(list->ItemAt(i));
            // Rows of other item types are skipped but still counted, so i stays the row's real
            // position. If row 1 is not a string item, a match in the third row still selects
            // index 2.
            if (item != nullptr && text == item->Text())
                return SelectIndex(list, i);
        }
        return B_NAME_NOT_FOUND;
    });
}

status_t Automation::SelectRowIndex(const char* title, int32 index)
{
    return OnWindow(title, [index](BWindow* window, auto*) -> status_t {
        BListView* list = FirstList(window);
        return list != nullptr ? SelectIndex(list, index) : B_NAME_NOT_FOUND;
    });
}

status_t Automation::InvokeRow(const char* title, int32 index)
{
    return OnWindow(title, [index](BWindow* window, auto*) -> status_t {
        BListView* list = FirstList(window);
        if (list == nullptr)
            return B_NAME_NOT_FOUND;
        status_t status = SelectIndex(list, index);
        // Invoke acts on the list's selection, so it must not run after a failed SelectIndex: a
        // bad index would otherwise invoke whatever row was selected before.
        return status == B_OK ? list->Invoke() : status;
    });
}

status_t Automation::ListRows(const char* title, std::vector<std::string>* rows)
{
    if (rows == nullptr)
        return B_BAD_VALUE;
    return OnWindow(
        title,
        [](BWindow* window, std::vector<std::string>* output) -> status_t {
            BListView* list = FirstList(window);
            if (list == nullptr)
                return B_NAME_NOT_FOUND;
            for (int32 i = 0; i < list->CountItems(); i++) {
                auto* item = dynamic_cast<BStringItem*>(list->ItemAt(i));
                // A row that is not a string item gives an empty string instead of being left out,
                // so positions in the output match the indexes SelectRowIndex and InvokeRow take.
                output->push_back(item != nullptr ? item->Text() : "");
            }
            return B_OK;
        },
        rows);
}

status_t Automation::SendKey(const char* title, uint8 key)
{
    return OnWindow(title, [key](BWindow* window, auto*) -> status_t {
        // The terminating zero makes the single byte a C string for AddString. One call therefore
        // carries one byte, and a character that takes several bytes in UTF-8 does not fit.
        char bytes[2] = {static_cast<char>(key), '\0'};
        BMessage message(B_KEY_DOWN);
        message.AddString("bytes", bytes);
        // Dispatching directly, not posting, means the key has been through DispatchMessage by the
        // time the status is returned.
        window->DispatchMessage(&message, window);
        return B_OK;
    });
}

status_t Automation::ClickCloseBox(const char* title)
{
    return OnWindow(title, [](BWindow* window, auto*) -> status_t {
        if (!HasCloseBox(window))
            return B_NOT_ALLOWED;
        // The request is only queued here, so B_OK does not mean the window has closed; its
        // QuitRequested can still refuse. Use WaitForWindowClosed to learn the outcome.
        return window->PostMessage(B_QUIT_REQUESTED);
    });
}

status_t Automation::ResizeWindow(const char* title, float width, float height)
{
    return OnWindow(title, [width, height](BWindow* window, auto*) -> status_t {
        return WindowPrivate::ResizeAsUser(window, width, height);
    });
}

status_t Automation::WindowText(const char* title, std::string* text)
{
    if (text == nullptr)
        return B_BAD_VALUE;
    std::vector<std::string> output;
    status_t status = OnWindow(
        title,
        [](BWindow* window, std::vector<std::string>* result) -> status_t {
            auto* alert = dynamic_cast<BAlert*>(window);
            if (alert == nullptr)
                return B_BAD_TYPE;
            result->push_back(alert->Text());
            return B_OK;
        },
        &output);
    // The lambda returns B_OK only after adding one string, which is what front() relies on. On
    // failure the caller's text is left unchanged.
    if (status == B_OK)
        *text = output.front();
    return status;
}

status_t Automation::WriteScreenshot(const char* title, const char* pngPath)
{
    if (pngPath == nullptr)
        return B_BAD_VALUE;
    return OnWindow(title, [path = std::string(pngPath)](BWindow* window, auto*) -> status_t {
        return WindowPrivate::WriteScreenshot(window, path.c_str());
    });
}

void Automation::SetAnswerAlerts(bool on)
{
    WindowRegistry::Get().SetAnswerAlerts(on);
}
