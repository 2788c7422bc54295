/*
 * Stacks rows from y = 0 by their heights and keeps one selected index, -1 for none. Mouse and
 * keyboard input goes through Select or DeselectAll to SetSelection, which updates the items'
 * flags, repaints the affected rows and calls SelectionChanged. Selection and invocation messages
 * both leave through Send. Adding or removing rows also adjusts the selected index and the scroll
 * bar.
 */
#include <ListView.h>

#include <algorithm>

#include <Font.h>
#include <Message.h>
#include <ScrollBar.h>
#include <Theme.h>
#include <Window.h>
#include <WindowPrivate.h>

BListView::BListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode,
                     uint32 flags)
    : BView(frame, name, resizingMode, flags), fType(type)
{
    SetViewColor(Theme::kDocument);
    SetLowColor(Theme::kDocument);
}

BListView::~BListView() = default;

bool BListView::AddItem(BListItem* item)
{
    return AddItem(item, CountItems());
}

// The list owns the item only when this returns true; after false it is still the caller's.
bool BListView::AddItem(BListItem* item, int32 index)
{
    if (item == nullptr || index < 0 || index > CountItems())
        return false;
    // The item needs its height before the scroll bar is updated from the sum of all heights.
    item->Update(this, be_plain_font);
    fItems.insert(fItems.begin() + index, std::unique_ptr<BListItem>(item));
    // A row inserted at or above the selection pushes the selected item down by one, so the index
    // follows it and no message is sent.
    if (fSelected >= index)
        fSelected++;
    UpdateScrollBar();
    Invalidate();
    return true;
}

BListItem* BListView::RemoveItem(int32 index)
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    // Released first, because erasing the entry would otherwise delete the item being handed back.
    BListItem* item = fItems[index].release();
    fItems.erase(fItems.begin() + index);
    item->Deselect();
    UpdateScrollBar();
    Invalidate();
    // Removing the selected row counts as a selection change and reports index -1. Removing one
    // above it just shifts the index, as the same item stays selected.
    if (fSelected == index) {
        fSelected = -1;
        SelectionChanged();
    } else if (fSelected > index) {
        fSelected--;
    }
    return item;
}

bool BListView::RemoveItem(BListItem* item)
{
    int32 index = IndexOf(item);
    return index >= 0 && RemoveItem(index) != nullptr;
}

BListItem* BListView::ItemAt(int32 index) const
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    return fItems[index].get();
}

int32 BListView::IndexOf(const BListItem* item) const
{
    for (int32 i = 0; i < CountItems(); i++) {
        if (fItems[i].get() == item)
            return i;
    }
    return -1;
}

int32 BListView::CountItems() const
{
    return static_cast<int32>(fItems.size());
}

bool BListView::IsEmpty() const
{
    return fItems.empty();
}

list_view_type BListView::ListType() const
{
    return fType;
}

// Every index but 0 gives -1, so a caller looping over selections stops after one.
int32 BListView::CurrentSelection(int32 index) const
{
    return index == 0 ? fSelected : -1;
}

bool BListView::IsItemSelected(int32 index) const
{
    return index >= 0 && index == fSelected;
}

void BListView::Select(int32 index)
{
    if (index < 0 || index >= CountItems())
        return;
    SetSelection(index);
}

void BListView::DeselectAll()
{
    SetSelection(-1);
}

// Expects -1 or a valid index. Choosing the current row again returns early and sends nothing.
void BListView::SetSelection(int32 index)
{
    if (index == fSelected)
        return;
    if (BListItem* old = ItemAt(fSelected)) {
        old->Deselect();
        Invalidate(ItemFrame(fSelected));
    }
    // Set before SelectionChanged, since Send reads the new index from here.
    fSelected = index;
    if (BListItem* item = ItemAt(fSelected)) {
        item->Select();
        Invalidate(ItemFrame(fSelected));
    }
    SelectionChanged();
}

void BListView::ScrollToSelection()
{
    if (fSelected < 0)
        return;
    BRect row = ItemFrame(fSelected);
    BRect bounds = Bounds();
    float top = bounds.top;
    // Moves as little as possible: with bounds from 0 to 49, a row from 60 to 74 gives top 74 - 49
    // = 25, which puts the row at the lower edge.
    if (row.top < bounds.top)
        top = row.top;
    else if (row.bottom > bounds.bottom)
        top = row.bottom - bounds.Height();
    if (top == bounds.top)
        return;
    if (BScrollBar* bar = ScrollBar(B_VERTICAL))
        bar->SetValue(top);
    else
        ScrollTo(BPoint(bounds.left, top));
}

BRect BListView::ItemFrame(int32 index) const
{
    if (index < 0 || index >= CountItems())
        return BRect();
    float top = 0;
    for (int32 i = 0; i < index; i++)
        top += fItems[i]->Height();
    BRect bounds = Bounds();
    // The bottom edge is inclusive, hence the minus one: with rows 15 high, row 1 runs from 15 to
    // 29.
    return BRect(bounds.left, top, bounds.right, top + fItems[index]->Height() - 1);
}

// Looks at y alone, so a point beside a row still finds it. A y of 15 with rows 15 high is row 1.
int32 BListView::IndexOf(BPoint point) const
{
    if (point.y < 0)
        return -1;
    float top = 0;
    for (int32 i = 0; i < CountItems(); i++) {
        top += fItems[i]->Height();
        if (point.y < top)
            return i;
    }
    return -1;
}

void BListView::SetSelectionMessage(BMessage* message)
{
    fSelectionMessage.reset(message);
}

BMessage* BListView::SelectionMessage() const
{
    return fSelectionMessage.get();
}

void BListView::SetInvocationMessage(BMessage* message)
{
    SetMessage(message);
}

BMessage* BListView::InvocationMessage() const
{
    return Message();
}

void BListView::SelectionChanged()
{
    Send(fSelectionMessage.get());
}

status_t BListView::Invoke(BMessage* message)
{
    return Send(message != nullptr ? message : Message());
}

status_t BListView::Send(BMessage* message)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    // The index goes into a copy, so the stored message does not gather another one with each
    // send.
    BMessage copy(*message);
    copy.AddInt32("index", fSelected);
    // A target that is set but has no looper makes this fail; it does not fall back to the window.
    if (Target() != nullptr)
        return BInvoker::Invoke(&copy);
    if (Window() == nullptr)
        return B_BAD_VALUE;
    return Window()->PostMessage(&copy);
}

void BListView::Draw(BRect updateRect)
{
    for (int32 i = 0; i < CountItems(); i++) {
        BRect frame = ItemFrame(i);
        if (frame.Intersects(updateRect))
            fItems[i]->DrawItem(this, frame, true);
    }
}

void BListView::MouseDown(BPoint where)
{
    int32 index = IndexOf(where);
    if (index < 0) {
        DeselectAll();
        return;
    }
    // Must be read before Select changes fSelected. A double click whose two presses hit different
    // rows then selects the second without invoking it.
    bool again = index == fSelected;
    Select(index);
    if (again && Window() != nullptr && WindowPrivate::CurrentClicks(Window()) >= 2)
        Invoke();
}

void BListView::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes != 1 || CountItems() == 0) {
        BView::KeyDown(bytes, numBytes);
        return;
    }
    switch (bytes[0]) {
    case B_UP_ARROW:
        // With no selection, up starts at the last row and down at the first. At either end the
        // index is clamped; Select then does nothing, but the row is still scrolled into view.
        Select(fSelected < 0 ? CountItems() - 1 : std::max(fSelected - 1, 0));
        ScrollToSelection();
        break;
    case B_DOWN_ARROW:
        Select(fSelected < 0 ? 0 : std::min(fSelected + 1, CountItems() - 1));
        ScrollToSelection();
        break;
    case B_ENTER:
        if (fSelected >= 0)
            Invoke();
        break;
    default:
        BView::KeyDown(bytes, numBytes);
        break;
    }
}

void BListView::AttachedToWindow()
{
    BView::AttachedToWindow();
    // UpdateScrollBar does nothing while there is no bar, so a list filled earlier gets its range
    // here.
    UpdateScrollBar();
}

void BListView::FrameResized(float, float)
{
    UpdateScrollBar();
}

float BListView::ContentHeight() const
{
    float height = 0;
    for (const auto& item : fItems)
        height += item->Height();
    return height;
}

void BListView::UpdateScrollBar()
{
    BScrollBar* bar = ScrollBar(B_VERTICAL);
    if (bar == nullptr)
        return;
    // Height is the distance between inclusive edges, one less than the pixels shown. With 50
    // visible and ten rows of 15, content is 150, the range 0 to 100 and the proportion a third.
    float visible = Bounds().Height() + 1;
    float content = ContentHeight();
    bar->SetRange(0, std::max(0.0f, content - visible));
    bar->SetProportion(content > 0 ? std::min(1.0f, visible / content) : 1);
    float row = fItems.empty() ? visible / 8 : fItems.front()->Height();
    // A large step leaves one row of the old page in view, 50 - 15 = 35, but is at least one row
    // in a very low view.
    bar->SetSteps(row, std::max(row, visible - row));
}
