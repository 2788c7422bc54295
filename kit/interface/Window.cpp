#include <Window.h>

#include <algorithm>
#include <mutex>
#include <string>

#include <cairo.h>

#include <Display.h>
#include <Message.h>
#include <Theme.h>
#include <View.h>
#include <WindowPrivate.h>

namespace
{

constexpr float kDefaultMaxSize = 32768;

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

    std::unique_ptr<BView> top;
    BView* focus = nullptr;
    BButton* defaultButton = nullptr;
    BView* mouseView = nullptr;
    int32 clicks = 0;

    std::unique_ptr<DisplayWindow> display;
    cairo_surface_t* content = nullptr;

    // Invalidate may come from any thread that holds the lock, or from none before the window
    // has a thread; the pending area has a mutex of its own.
    std::mutex dirtyMutex;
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
    fState->top = std::make_unique<BView>(Bounds(), nullptr, B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    fState->top->SetViewColor(Theme::kPanel);
    fState->top->SetWindow(this);
}

BWindow::~BWindow()
{
    fState->display.reset();
    fState->top->SetWindow(nullptr);
    fState->top.reset();
}

void BWindow::Show()
{
    Lock();
    if (fState->hidden) {
        fState->hidden = false;
        if (fState->display == nullptr)
            fState->display = Display::Default().CreateWindow(this, fState->Spec());
        fState->display->Show();
        Invalidate(Bounds());
    }
    if (Thread() < 0)
        Run();
    Unlock();
}

void BWindow::Hide()
{
    Lock();
    if (!fState->hidden) {
        fState->hidden = true;
        fState->display->Hide();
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
    if (target != this) {
        BLooper::DispatchMessage(message, target);
        return;
    }
    switch (message->what) {
    case kMsgUpdate:
        UpdateIfNeeded();
        break;
    case kMsgExpose:
        Invalidate(message->FindRect("rect"));
        UpdateIfNeeded();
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
    width = std::clamp(width, fState->minWidth, fState->maxWidth);
    height = std::clamp(height, fState->minHeight, fState->maxHeight);
    if (width == fState->frame.Width() && height == fState->frame.Height())
        return;
    fState->frame.right = fState->frame.left + width;
    fState->frame.bottom = fState->frame.top + height;
    fState->top->ResizeTo(width, height);
    if (fState->display != nullptr)
        fState->display->SetFrame(fState->frame);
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
    fState->maxWidth = std::max(maxWidth, fState->minWidth);
    fState->minHeight = std::max(minHeight, 0.0f);
    fState->maxHeight = std::max(maxHeight, fState->minHeight);
    if (fState->display != nullptr)
        fState->display->SetSizeLimits(fState->minWidth, fState->maxWidth, fState->minHeight,
                                       fState->maxHeight);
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
    if (fState->focus != nullptr && !TreeHolds(fState->top.get(), fState->focus))
        fState->focus = nullptr;
    return fState->focus;
}

void BWindow::SetDefaultButton(BButton* button)
{
    fState->defaultButton = button;
}

BButton* BWindow::DefaultButton() const
{
    return fState->defaultButton;
}

void BWindow::UpdateIfNeeded()
{
    BRect dirty;
    {
        std::lock_guard guard(fState->dirtyMutex);
        dirty = fState->dirty;
        fState->dirty = BRect();
        fState->updatePosted = false;
    }
    if (!dirty.IsValid() || fState->hidden)
        return;
    BRect bounds = Bounds();
    int width = bounds.IntegerWidth() + 1;
    int height = bounds.IntegerHeight() + 1;
    if (fState->content == nullptr || cairo_image_surface_get_width(fState->content) != width ||
        cairo_image_surface_get_height(fState->content) != height) {
        if (fState->content != nullptr)
            cairo_surface_destroy(fState->content);
        fState->content = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        dirty = bounds;
    }
    cairo_t* cr = cairo_create(fState->content);
    cairo_rectangle(cr, dirty.left, dirty.top, dirty.Width() + 1, dirty.Height() + 1);
    cairo_clip(cr);
    fState->top->RenderTree(cr, dirty);
    cairo_destroy(cr);
    cairo_surface_flush(fState->content);
    fState->display->Present(fState->content, dirty);
}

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
    if (post)
        PostMessage(kMsgUpdate);
}

void BWindow::SetFocus(BView* view)
{
    fState->focus = view;
}

BView* WindowPrivate::TopView(const BWindow* window)
{
    return window->fState->top.get();
}

int32 WindowPrivate::CurrentClicks(const BWindow* window)
{
    return window->fState->clicks;
}

bool WindowPrivate::Holds(const BWindow* window, const BView* view)
{
    return view != nullptr && TreeHolds(window->fState->top.get(), view);
}

status_t WindowPrivate::WriteScreenshot(BWindow* window, const char* pngPath)
{
    if (window->fState->display == nullptr || window->fState->hidden)
        return B_NOT_ALLOWED;
    window->Invalidate(window->Bounds());
    window->UpdateIfNeeded();
    return window->fState->display->WriteScreenshot(window->fState->content, pngPath);
}
