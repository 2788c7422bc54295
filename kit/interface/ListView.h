#pragma once

#include <memory>
#include <vector>

#include <Invoker.h>
#include <ListItem.h>
#include <View.h>

// A list of rows, one of which can be selected. The list owns its items and deletes them with
// itself; RemoveItem hands an item back to the caller. Every change of the selection sends a
// copy of the selection message, and invoking a row (a double click, or Enter while the list
// has the focus) a copy of the invocation message, both with the row's "index" (int32) added
// and both to the window (or to the target, when one is set). Up and down arrows move the
// selection. Lists of either type select one row at a time.
class BListView : public BView, public BInvoker
{
public:
    BListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
              uint32 resizingMode = B_FOLLOW_LEFT_TOP,
              uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
    ~BListView() override;

    bool AddItem(BListItem* item);
    bool AddItem(BListItem* item, int32 index);
    BListItem* RemoveItem(int32 index);
    bool RemoveItem(BListItem* item);
    BListItem* ItemAt(int32 index) const;
    int32 IndexOf(const BListItem* item) const;
    int32 CountItems() const;
    bool IsEmpty() const;
    list_view_type ListType() const;

    // The index of the selected row (for index 0), or a negative value when none is.
    int32 CurrentSelection(int32 index = 0) const;
    bool IsItemSelected(int32 index) const;
    void Select(int32 index);
    void DeselectAll();
    void ScrollToSelection();
    BRect ItemFrame(int32 index) const;
    // The row at a point in the list's coordinates, or -1.
    int32 IndexOf(BPoint point) const;

    // Both take ownership of the message.
    void SetSelectionMessage(BMessage* message);
    BMessage* SelectionMessage() const;
    void SetInvocationMessage(BMessage* message);
    BMessage* InvocationMessage() const;

    // Called on every change of the selection; the default sends the selection message.
    virtual void SelectionChanged();
    status_t Invoke(BMessage* message = nullptr) override;

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void AttachedToWindow() override;
    void FrameResized(float newWidth, float newHeight) override;

private:
    status_t Send(BMessage* message);
    void SetSelection(int32 index);
    void UpdateScrollBar();
    float ContentHeight() const;

    std::vector<std::unique_ptr<BListItem>> fItems;
    list_view_type fType;
    int32 fSelected = -1;
    std::unique_ptr<BMessage> fSelectionMessage;
};
