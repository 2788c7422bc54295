#pragma once

#include <memory>

#include <InterfaceDefs.h>
#include <Looper.h>
#include <Rect.h>

class BButton;
class BView;

// A window: a looper whose thread handles the window's messages and draws its views. It is
// built hidden and no display is contacted until the first Show, which starts its thread.
// Quit closes it and deletes the object, which deletes its views.
class BWindow : public BLooper
{
public:
    BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
            uint32 workspace = B_CURRENT_WORKSPACE);
    ~BWindow() override;

    void Show();
    void Hide();
    bool IsHidden() const;
    void Quit() override;
    bool QuitRequested() override;
    void DispatchMessage(BMessage* message, BHandler* target) override;
    void MessageReceived(BMessage* message) override;
    virtual void FrameMoved(BPoint newPosition);
    virtual void FrameResized(float newWidth, float newHeight);

    // Frame is the content area on the screen; Bounds is (0, 0, width, height).
    BRect Frame() const;
    BRect Bounds() const;
    void MoveTo(BPoint where);
    void MoveTo(float x, float y);
    void MoveBy(float dx, float dy);
    // Sizes are kept within the size limits.
    void ResizeTo(float width, float height);
    void ResizeBy(float dw, float dh);
    void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const;
    void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);

    const char* Title() const;
    void SetTitle(const char* title);
    window_look Look() const;
    window_feel Feel() const;
    uint32 Flags() const;

    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    BView* FindView(const char* name) const;
    BView* CurrentFocus() const;
    // Enter presses the default button, unless it is disabled.
    void SetDefaultButton(BButton* button);
    BButton* DefaultButton() const;
    void UpdateIfNeeded();

private:
    friend class BView;
    friend class WindowPrivate;
    friend class WindowViewHost;
    void Invalidate(BRect windowRect);
    void SetFocus(BView* view);

    void HandleKeyDown(BMessage* message);
    void HandleMouseDown(BMessage* message);
    void HandleMouseUp(BMessage* message);
    void HandleMouseMoved(BMessage* message);
    void HandleWheel(BMessage* message);
    void HandleUserResize(BMessage* message);
    void HandleUserMove(BMessage* message);
    void ApplySize(float width, float height);

    struct State;
    std::unique_ptr<State> fState;
};
