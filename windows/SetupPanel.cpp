#include "SetupPanel.h"

#include <Box.h>
#include <Button.h>
#include <Message.h>

#include "MessageCodes.h"

namespace
{

constexpr float kMargin = 8;
constexpr uint32 kFollowAll = 0x1234;
constexpr uint32 kFollowBottomRight = 0x3434;
constexpr uint32 kFollowBottomAndWidth = 0x3234;
constexpr uint32 kPanelFlags = 0x2C000000;
constexpr uint32 kButtonFlags = 0x22000000;

BButton* make_button(BRect frame, const char* label, uint32 what)
{
    BButton* button =
        new BButton(frame, nullptr, label, new BMessage(what), kFollowBottomRight, kButtonFlags);
    button->ResizeToPreferred();
    return button;
}

} // namespace

BBox* build_setup_panel(BRect bounds)
{
    BBox* panel = new BBox(bounds, "top_panel", kFollowAll, kPanelFlags, B_PLAIN_BORDER);

    BButton* ok = make_button(bounds, "OK", kOkPressed);
    BRect ok_frame = ok->Frame();
    ok->MoveTo(bounds.right - kMargin - ok_frame.Width(),
               bounds.bottom - kMargin - ok_frame.Height());
    ok_frame = ok->Frame();
    panel->AddChild(ok);
    ok->MakeDefault(true);

    BButton* cancel = make_button(bounds, "Cancel", kCancelPressed);
    cancel->MoveTo(ok_frame.left - kMargin - cancel->Frame().Width(), ok_frame.top);
    panel->AddChild(cancel);

    BRect line(bounds.left, ok_frame.top - 9, bounds.right, ok_frame.top - 8);
    panel->AddChild(new BBox(line, nullptr, kFollowBottomAndWidth, kPanelFlags, B_FANCY_BORDER));
    return panel;
}
