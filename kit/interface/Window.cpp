/*
 * Runs a window as a looper whose views draw into one cairo image, which a display then shows.
 * Invalidate gathers the damaged area and posts an update message; UpdateIfNeeded renders the view
 * tree into the image and presents it. DispatchMessage sorts the input: keys go to the default
 * button or the focus, a mouse press picks the view that keeps the click, and the user's moves and
 * resizes change the frame. The frame, the size limits and plain pointers to the focused, pressed
 * and default views sit in State; those pointers are looked up in the tree before later use, since
 * views can be removed.
 */
#include <Window.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include <cairo.h>

#include <Button.h>
#include <DisplayBackend.h>
#include <ListView.h>
#include <Message.h>
#include <ScrollBar.h>
#include <Theme.h>
#include <View.h>
#include <ViewHost.h>
#include <WindowPrivate.h>
#include <WindowRegistry.h>

namespace
{

constexpr float kDefaultMaxSize = 32768;
// Lines a wheel notch scrolls, in small steps of the bar.
constexpr float kWheelSteps = 3;

// Compares addresses and never dereferences view, so it can be asked about a pointer whose view
// has since been removed or deleted.
bool TreeHolds(const BView* root, const BView* view)
{
    if (root == view)
        return true;
    for (int32 i = 0; i < root->CountChildren(); i++) {
        if (TreeHolds(root->ChildAt(i), view))
            return true;
    }
    return false;
}

} // namespace

// The window as its views see it: they draw when the window renders them, and ask it to
// render them again.
class WindowViewHost final : public ViewHost
{
public:
    explicit WindowViewHost(BWindow* window) : fWindow(window) {}

    BLooper* Looper() override { return fWindow; }
    BWindow* Window() override { return fWindow; }
    cairo_surface_t* Surface() override { return nullptr; }
    void Invalidate(BRect rect) override { fWindow->Invalidate(rect); }
    BView* CurrentFocus() const override { return fWindow->CurrentFocus(); }
    void SetFocus(BView* view) override { fWindow->SetFocus(view); }

private:
    BWindow* fWindow;
};

// Everything the window keeps between messages. The views and the host are owned here; focus,
// defaultButton and mouseView only point into the tree under top.
struct BWindow::State {
    BRect frame;
    std::string title;
    window_look look;
    window_feel feel;
    uint32 flags;
    float minWidth = 0;
    float maxWidth = kDefaultMaxSize;
    float minHeight = 0;
    float maxHeight = kDefaultMaxSize;
    bool hidden = true;

    std::unique_ptr<WindowViewHost> host;
    // Root of the view tree, as large as the window. AddChild, ChildAt and FindView work on its
    // children, so callers see those as the window's own.
    std::unique_ptr<BView> top;
    BView* focus = nullptr;
    BButton* defaultButton = nullptr;
    // Set by a mouse-down and cleared by the next mouse-up; the moves and the release in between
    // belong to this view.
    BView* mouseView = nullptr;
    // Non-zero only while a view's MouseDown runs, which is when WindowPrivate::CurrentClicks has
    // something to report.
    int32 clicks = 0;

    std::unique_ptr<DisplayWindow> display;
    // The rendered image, owned here. It is null until the first update and replaced whenever the
    // window's pixel size changes.
    cairo_surface_t* content = nullptr;

    // Invalidate may come from any thread that holds the lock, or from none before the window
    // has a thread; the pending area has a mutex of its own.
    std::mutex dirtyMutex;
    // The union of the areas waiting to be drawn; an invalid rectangle means none.
    BRect dirty;
    bool updatePosted = false;

    ~State()
    {
        if (content != nullptr)
            cairo_surface_destroy(content);
    }

    DisplayWindowSpec Spec() const
    {
        DisplayWindowSpec spec;
        spec.frame = frame;
        // Borrowed from the state's string, so the spec must be used before the title changes.
        spec.title = title.c_str();
        spec.look = look;
        spec.flags = flags;
        spec.minWidth = minWidth;
        spec.maxWidth = maxWidth;
        spec.minHeight = minHeight;
        spec.maxHeight = maxHeight;
        return spec;
    }
};

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
                 uint32)
    : BLooper(title), fState(std::make_unique<State>())
{
    fState->frame = frame;
    fState->title = title != nullptr ? title : "";
    fState->look = look;
    fState->feel = feel;
    fState->flags = flags;
    // Bounds reads fState->frame, which therefore has to be set before this line.
    fState->top = std::make_unique<BView>(Bounds(), nullptr, B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    fState->top->SetViewColor(Theme::kPanel);
    fState->host = std::make_unique<WindowViewHost>(this);
    fState->top->SetHost(fState->host.get());
}

// Takes the window apart from the outside in: the registry forgets it, then the display goes so
// that it posts nothing more, and the views lose their host while the window behind it still
// exists.
BWindow::~BWindow()
{
    WindowRegistry::Get().Removed(this);
    fState->display.reset();
    fState->top->SetHost(nullptr);
    fState->top.reset();
}

void BWindow::Show()
{
    Lock();
    if (fState->hidden) {
        // Cleared before the Invalidate below, which posts no update for a hidden window.
        fState->hidden = false;
        // Made on the first Show and kept through Hide, so a later Show reuses it.
        if (fState->display == nullptr)
            fState->display = DisplayBackend::Default().CreateWindow(this, fState->Spec());
        fState->display->Show();
        WindowRegistry::Get().Shown(this, fState->title.c_str(), fState->feel);
        Invalidate(Bounds());
    }
    // A window shown again already has its thread and must not start a second one.
    if (Thread() < 0)
        Run();
    Unlock();
}

void BWindow::Hide()
{
    Lock();
    if (!fState->hidden) {
        fState->hidden = true;
        // The display exists here: hidden only turns false in Show, which creates it.
        fState->display->Hide();
        WindowRegistry::Get().Hidden(this);
    }
    Unlock();
}

bool BWindow::IsHidden() const
{
    return fState->hidden;
}

void BWindow::Quit()
{
    BLooper::Quit();
}

bool BWindow::QuitRequested()
{
    return true;
}

void BWindow::DispatchMessage(BMessage* message, BHandler* target)
{
    // Messages for other handlers take the looper's normal route; the cases below apply only to
    // the window itself.
    if (target != this) {
        BLooper::DispatchMessage(message, target);
        return;
    }
    switch (message->what) {
    case kMsgUpdate:
        UpdateIfNeeded();
        break;
    case kMsgExpose:
        // Invalidate may also post an update. The drawing happens right here, so that message
        // later finds no pending area and does nothing.
        Invalidate(message->FindRect("rect"));
        UpdateIfNeeded();
        break;
    case kMsgAutomation:
        WindowRegistry::Get().RunTask(this, message->FindInt64("task"));
        break;
    case B_KEY_DOWN:
        HandleKeyDown(message);
        break;
    case B_MOUSE_DOWN:
        HandleMouseDown(message);
        break;
    case B_MOUSE_UP:
        HandleMouseUp(message);
        break;
    case B_MOUSE_MOVED:
        HandleMouseMoved(message);
        break;
    case B_MOUSE_WHEEL_CHANGED:
        HandleWheel(message);
        break;
    case B_WINDOW_RESIZED:
        HandleUserResize(message);
        break;
    case B_WINDOW_MOVED:
        HandleUserMove(message);
        break;
    default:
        BLooper::DispatchMessage(message, target);
        break;
    }
}

void BWindow::MessageReceived(BMessage* message)
{
    BLooper::MessageReceived(message);
}

void BWindow::FrameMoved(BPoint) {}

void BWindow::FrameResized(float, float) {}

BRect BWindow::Frame() const
{
    return fState->frame;
}

BRect BWindow::Bounds() const
{
    return BRect(0, 0, fState->frame.Width(), fState->frame.Height());
}

void BWindow::MoveTo(BPoint where)
{
    // Moving to the current place is no move: the display is not told and FrameMoved is not
    // called.
    if (where == fState->frame.LeftTop())
        return;
    fState->frame.OffsetTo(where.x, where.y);
    if (fState->display != nullptr)
        fState->display->SetFrame(fState->frame);
    FrameMoved(where);
}

void BWindow::MoveTo(float x, float y)
{
    MoveTo(BPoint(x, y));
}

void BWindow::MoveBy(float dx, float dy)
{
    MoveTo(fState->frame.left + dx, fState->frame.top + dy);
}

void BWindow::ResizeTo(float width, float height)
{
    // Compared after ApplySize, so a request that the limits reduce to the current size does not
    // reach the display.
    BRect before = fState->frame;
    ApplySize(width, height);
    if (fState->display != nullptr && fState->frame != before)
        fState->display->SetFrame(fState->frame);
}

// Keeps the size within the limits, then lays the views out anew.
void BWindow::ApplySize(float width, float height)
{
    // With limits of 100 to 300, a request for 500 gives 300; a frame whose left is 50 then gets
    // its right at 350.
    width = std::clamp(width, fState->minWidth, fState->maxWidth);
    height = std::clamp(height, fState->minHeight, fState->maxHeight);
    if (width == fState->frame.Width() && height == fState->frame.Height())
        return;
    fState->frame.right = fState->frame.left + width;
    fState->frame.bottom = fState->frame.top + height;
    // The views are laid out before the hook runs, so an override of FrameResized finds them at
    // their new sizes.
    fState->top->ResizeTo(width, height);
    FrameResized(width, height);
    Invalidate(Bounds());
}

void BWindow::ResizeBy(float dw, float dh)
{
    ResizeTo(fState->frame.Width() + dw, fState->frame.Height() + dh);
}

void BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
                            float* maxHeight) const
{
    if (minWidth != nullptr)
        *minWidth = fState->minWidth;
    if (maxWidth != nullptr)
        *maxWidth = fState->maxWidth;
    if (minHeight != nullptr)
        *minHeight = fState->minHeight;
    if (maxHeight != nullptr)
        *maxHeight = fState->maxHeight;
}

void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
    fState->minWidth = std::max(minWidth, 0.0f);
    // A maximum below the minimum is raised to it: 200 and 100 become 200 and 200. std::clamp in
    // ApplySize requires this order.
    fState->maxWidth = std::max(maxWidth, fState->minWidth);
    fState->minHeight = std::max(minHeight, 0.0f);
    fState->maxHeight = std::max(maxHeight, fState->minHeight);
    if (fState->display != nullptr)
        fState->display->SetSizeLimits(fState->minWidth, fState->maxWidth, fState->minHeight,
                                       fState->maxHeight);
    // Asking for the present size again pulls a window that is now out of range back within the
    // new limits.
    ResizeTo(fState->frame.Width(), fState->frame.Height());
}

const char* BWindow::Title() const
{
    return fState->title.c_str();
}

void BWindow::SetTitle(const char* title)
{
    fState->title = title != nullptr ? title : "";
    SetName(fState->title.c_str());
    if (fState->display != nullptr)
        fState->display->SetTitle(fState->title.c_str());
    WindowRegistry::Get().Retitled(this, fState->title.c_str());
}

window_look BWindow::Look() const
{
    return fState->look;
}

window_feel BWindow::Feel() const
{
    return fState->feel;
}

uint32 BWindow::Flags() const
{
    return fState->flags;
}

void BWindow::AddChild(BView* child, BView* before)
{
    fState->top->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
    return fState->top->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
    return fState->top->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
    return fState->top->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    return fState->top->FindView(name);
}

BView* BWindow::CurrentFocus() const
{
    // Removing a view does not reset the focus; a stale pointer is dropped here, the next time
    // someone asks.
    if (fState->focus != nullptr && !TreeHolds(fState->top.get(), fState->focus))
        fState->focus = nullptr;
    return fState->focus;
}

void BWindow::SetDefaultButton(BButton* button)
{
    // Asked through DefaultButton so that a button no longer in the tree comes back as null and is
    // not called below.
    BButton* old = DefaultButton();
    fState->defaultButton = button;
    if (old != nullptr && old != button)
        old->SetDefaultFlag(false);
    if (button != nullptr)
        button->SetDefaultFlag(true);
}

BButton* BWindow::DefaultButton() const
{
    if (fState->defaultButton != nullptr && !TreeHolds(fState->top.get(), fState->defaultButton))
        fState->defaultButton = nullptr;
    return fState->defaultButton;
}

// Takes the pending area and draws it at once. Area and flag are reset together under the mutex
// and before drawing, so an Invalidate from a view that is being drawn posts a fresh update
// instead of getting lost.
void BWindow::UpdateIfNeeded()
{
    BRect dirty;
    {
        std::lock_guard guard(fState->dirtyMutex);
        dirty = fState->dirty;
        fState->dirty = BRect();
        fState->updatePosted = false;
    }
    // A hidden window drops the area it just took; nothing is lost, as Show invalidates the whole
    // window.
    if (!dirty.IsValid() || fState->hidden)
        return;
    BRect bounds = Bounds();
    // BRect edges are inclusive: a width of 299 covers 300 pixels.
    int width = bounds.IntegerWidth() + 1;
    int height = bounds.IntegerHeight() + 1;
    if (fState->content == nullptr || cairo_image_surface_get_width(fState->content) != width ||
        cairo_image_surface_get_height(fState->content) != height) {
        if (fState->content != nullptr)
            cairo_surface_destroy(fState->content);
        fState->content = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        // The new image holds nothing of the old one, so a small damaged area grows to the whole
        // window.
        dirty = bounds;
    }
    cairo_t* cr = cairo_create(fState->content);
    // The extra one includes the last column and row: from 10 to 19 the Width is 9, but ten
    // columns are drawn.
    cairo_rectangle(cr, dirty.left, dirty.top, dirty.Width() + 1, dirty.Height() + 1);
    cairo_clip(cr);
    fState->top->RenderTree(cr, dirty);
    cairo_destroy(cr);
    // Finishes cairo's pending drawing before the display reads the image.
    cairo_surface_flush(fState->content);
    fState->display->Present(fState->content, dirty);
}

// Adds to the pending area and posts at most one update until that is handled: three calls in a
// row merge their areas behind one message. While hidden, the area is collected but nothing is
// posted.
void BWindow::Invalidate(BRect windowRect)
{
    BRect area = windowRect & Bounds();
    if (!area.IsValid())
        return;
    bool post = false;
    {
        std::lock_guard guard(fState->dirtyMutex);
        fState->dirty = fState->dirty.IsValid() ? (fState->dirty | area) : area;
        post = !fState->updatePosted && !fState->hidden;
        fState->updatePosted = fState->updatePosted || post;
    }
    // Posted after the mutex is released, so the lock covers only the pending area and its flag.
    if (post)
        PostMessage(kMsgUpdate);
}

void BWindow::SetFocus(BView* view)
{
    BView* old = CurrentFocus();
    if (old == view)
        return;
    fState->focus = view;
    if (old != nullptr)
        old->Invalidate();
    if (view != nullptr)
        view->Invalidate();
}

// Enter presses the default button, except in a list, where it invokes the selected row.
void BWindow::HandleKeyDown(BMessage* message)
{
    const char* bytes = message->FindString("bytes");
    if (bytes == nullptr || bytes[0] == '\0')
        return;
    int32 length = static_cast<int32>(strlen(bytes));
    BView* focus = CurrentFocus();
    // The cast of a null focus is null too, so Enter reaches the default button when nothing has
    // the focus.
    if (length == 1 && bytes[0] == B_ENTER && dynamic_cast<BListView*>(focus) == nullptr) {
        if (BButton* button = DefaultButton()) {
            if (button->IsEnabled())
                button->Invoke();
            // A disabled default button still uses up Enter; the focused view does not get it.
            return;
        }
    }
    if (focus != nullptr)
        focus->KeyDown(bytes, length);
}

void BWindow::HandleMouseDown(BMessage* message)
{
    BPoint where = message->FindPoint("where");
    BView* view = fState->top->ViewAt(where);
    // Cleared first, so a press on the bare background cannot leave the view of an earlier click
    // in charge.
    fState->mouseView = nullptr;
    if (view == nullptr || view == fState->top.get())
        return;
    // Focus moves before MouseDown runs, so the view already has it when it handles the press.
    if ((view->Flags() & B_NAVIGABLE) != 0)
        view->MakeFocus(true);
    fState->mouseView = view;
    int32 clicks = 1;
    message->FindInt32("clicks", &clicks);
    fState->clicks = clicks;
    view->MouseDown(view->ConvertFromWindow(where));
    fState->clicks = 0;
}

// The view that took the mouse-down gets the rest of the click, wherever the mouse went.
void BWindow::HandleMouseUp(BMessage* message)
{
    BView* view = fState->mouseView;
    fState->mouseView = nullptr;
    // The view may have left the tree while the button was down; it then gets no MouseUp.
    if (view == nullptr || !TreeHolds(fState->top.get(), view))
        return;
    view->MouseUp(view->ConvertFromWindow(message->FindPoint("where")));
}

void BWindow::HandleMouseMoved(BMessage* message)
{
    BView* view = fState->mouseView;
    if (view == nullptr || !TreeHolds(fState->top.get(), view))
        return;
    // Only scroll bars are handed the moves of a drag; for other views they end here.
    if (auto* bar = dynamic_cast<BScrollBar*>(view))
        bar->MouseMovedTo(bar->ConvertFromWindow(message->FindPoint("where")));
}

// The wheel scrolls the nearest view under the mouse that has a vertical scroll bar.
void BWindow::HandleWheel(BMessage* message)
{
    float delta = message->FindFloat("be:wheel_delta_y");
    for (BView* view = fState->top->ViewAt(message->FindPoint("where")); view != nullptr;
         view = view->Parent()) {
        if (BScrollBar* bar = view->ScrollBar(B_VERTICAL)) {
            float smallStep = 0;
            bar->GetSteps(&smallStep, nullptr);
            // A delta of 1 with a small step of 10 moves the bar by 30; a negative delta goes the
            // other way.
            bar->SetValue(bar->Value() + delta * smallStep * kWheelSteps);
            return;
        }
    }
}

void BWindow::HandleUserResize(BMessage* message)
{
    float width = fState->frame.Width();
    float height = fState->frame.Height();
    message->FindFloat("width", &width);
    message->FindFloat("height", &height);
    // A window with B_NOT_RESIZABLE keeps its size, and the check below sends the old frame back
    // to the display. ResizeTo does not look at this flag.
    if ((fState->flags & B_NOT_RESIZABLE) == 0)
        ApplySize(width, height);
    // The display learns where the limits stopped the user.
    if (fState->display != nullptr &&
        (width != fState->frame.Width() || height != fState->frame.Height()))
        fState->display->SetFrame(fState->frame);
}

void BWindow::HandleUserMove(BMessage* message)
{
    BPoint where;
    if (message->FindPoint("where", &where) != B_OK || where == fState->frame.LeftTop())
        return;
    // Unlike MoveTo, this leaves the display alone: the move came from there.
    fState->frame.OffsetTo(where.x, where.y);
    FrameMoved(where);
}

BView* WindowPrivate::TopView(const BWindow* window)
{
    return window->fState->top.get();
}

int32 WindowPrivate::CurrentClicks(const BWindow* window)
{
    return window->fState->clicks;
}

// Calls the resize handler directly instead of posting, so the size has been settled on return.
// B_OK also covers a size that the limits cut down.
status_t WindowPrivate::ResizeAsUser(BWindow* window, float width, float height)
{
    if ((window->fState->flags & B_NOT_RESIZABLE) != 0)
        return B_NOT_ALLOWED;
    BMessage message(B_WINDOW_RESIZED);
    message.AddFloat("width", width);
    message.AddFloat("height", height);
    window->HandleUserResize(&message);
    return B_OK;
}

status_t WindowPrivate::WriteScreenshot(BWindow* window, const char* pngPath)
{
    // UpdateIfNeeded draws nothing for a hidden window, so there would be no current image to
    // write.
    if (window->fState->display == nullptr || window->fState->hidden)
        return B_NOT_ALLOWED;
    // Redraws everything now rather than waiting for the posted update, so the file shows the
    // views' present state.
    window->Invalidate(window->Bounds());
    window->UpdateIfNeeded();
    return window->fState->display->WriteScreenshot(window->fState->content, pngPath);
}
