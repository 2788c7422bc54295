/*
 * Lays out an OK/Cancel panel from the bottom-right corner: OK is placed first, and Cancel and the
 * separator are measured from its final frame. bounds serves both as the panel's frame and as
 * coordinates inside it, which agree when it starts at (0, 0), as a window's bounds do.
 */
#include "SetupPanel.h"

#include <Box.h>
#include <Button.h>
#include <InterfaceDefs.h>
#include <Message.h>

#include "SetupMessages.h"

namespace
{

constexpr float kMargin = 8;

BButton* make_button(BRect frame, const char* label, uint32 what)
{
    BButton* button = new BButton(frame, nullptr, label, new BMessage(what),
                                  B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW | B_NAVIGABLE);
    button->ResizeToPreferred();
    return button;
}

} // namespace

BBox* build_setup_panel(BRect bounds)
{
    BBox* panel = new BBox(bounds, "top_panel", B_FOLLOW_ALL_SIDES,
                           B_WILL_DRAW | B_NAVIGABLE_JUMP | B_FRAME_EVENTS, B_PLAIN_BORDER);

    BButton* ok = make_button(bounds, "OK", kOkPressed);
    BRect ok_frame = ok->Frame();
    // In a 200 by 200 panel, a 75 by 24 OK button lands at (117, 168), and a Cancel button equally
    // wide at x = 34.
    ok->MoveTo(bounds.right - kMargin - ok_frame.Width(),
               bounds.bottom - kMargin - ok_frame.Height());
    // Frame returns a copy, so it is read again after the move.
    ok_frame = ok->Frame();
    panel->AddChild(ok);
    ok->MakeDefault(true);

    BButton* cancel = make_button(bounds, "Cancel", kCancelPressed);
    cancel->MoveTo(ok_frame.left - kMargin - cancel->Frame().Width(), ok_frame.top);
    panel->AddChild(cancel);

    BRect line(bounds.left, ok_frame.top - 9, bounds.right, ok_frame.top - 8);
    panel->AddChild(new BBox(line, nullptr, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM,
                             B_WILL_DRAW | B_NAVIGABLE_JUMP | B_FRAME_EVENTS, B_FANCY_BORDER));
    return panel;
}
