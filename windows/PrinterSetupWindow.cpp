/*
 * Lets the user pick a printer model and stores its name as an attribute of the printer's spool
 * directory. The constructor lays out the views and fills the list; Go then shows the window and
 * blocks its caller. Meanwhile selections and button presses reach MessageReceived on the window's
 * thread, which sets result and releases the handshake. Both threads use result: Run reads it
 * under the window's lock, which the window's thread holds while it handles a message.
 */
#include "PrinterSetupWindow.h"

#include <cstring>

#include <Box.h>
#include <Button.h>
#include <FindDirectory.h>
#include <Font.h>
#include <InterfaceDefs.h>
#include <ListView.h>
#include <Message.h>
#include <Node.h>
#include <Path.h>
#include <PathComponent.h>
#include <PrintAddOnDefs.h>
#include <ScrollView.h>
#include <StringItem.h>

#include "catalog/ModelFiles.h"

#include "ErrorAlert.h"
#include "SetupMessages.h"

namespace
{

constexpr float kWidth = 300;
constexpr float kGroupInset = 10;
constexpr float kGroupHeight = 150;
constexpr float kButtonGap = 8;
// A button created this wide is resized to its preferred size before anyone sees it.
constexpr float kProvisionalButtonWidth = 400;

// The full line height, used to keep the list below the box's label.
float plain_font_height()
{
    font_height height;
    be_plain_font->GetHeight(&height);
    return height.ascent + height.descent + height.leading;
}

// Returns the box with the list already inside it, not yet attached to a parent; *model_list gives
// the caller direct access to the list.
BBox* build_model_group(BListView** model_list)
{
    BRect frame(kGroupInset, kGroupInset, kWidth - kGroupInset, kGroupInset + kGroupHeight);
    BBox* group = new BBox(frame, "model_group", B_FOLLOW_ALL_SIDES,
                           B_WILL_DRAW | B_NAVIGABLE_JUMP | B_FRAME_EVENTS, B_FANCY_BORDER);
    group->SetLabel("Printer model");

    BRect list_frame = group->Bounds();
    list_frame.InsetBy(kGroupInset, kGroupInset);
    list_frame.top += plain_font_height();
    // BScrollView puts its scroll bar outside the view it scrolls, so the list gives up that width
    // to stay within the box.
    list_frame.right -= B_V_SCROLL_BAR_WIDTH;
    *model_list = new BListView(list_frame, "model_list", B_SINGLE_SELECTION_LIST,
                                B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
    group->AddChild(new BScrollView("model_list_scrollview", *model_list, B_FOLLOW_ALL_SIDES,
                                    B_WILL_DRAW, false, true, B_FANCY_BORDER));
    return group;
}

// Created at its preferred size with its top-right corner at (right, top).
BButton* make_button(float right, float top, const char* label, uint32 what)
{
    BButton* button = new BButton(BRect(right, top, right + kProvisionalButtonWidth, top), nullptr,
                                  label, new BMessage(what), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM,
                                  B_WILL_DRAW | B_NAVIGABLE);
    button->ResizeToPreferred();
    // Resizing keeps the left edge, so the button is moved afterwards: with right at 290 and a
    // preferred width of 75, it starts at 215.
    button->MoveTo(right - button->Frame().Width(), top);
    return button;
}

// Builds SETTINGS/printers/NAME without creating anything. B_OK does not mean that the directory
// exists; StoreSelectedModel checks that.
status_t find_spool_directory(const char* printer_name, BPath* path)
{
    // The name becomes the last part of the path, so anything but a single component is refused
    // before a path is built.
    if (!is_single_path_component(printer_name))
        return B_ENTRY_NOT_FOUND;
    status_t status = find_directory(B_USER_SETTINGS_DIRECTORY, path, false, nullptr);
    if (status == B_OK)
        status = path->Append("printers", false);
    if (status == B_OK)
        status = path->Append(printer_name, false);
    return status;
}

} // namespace

PrinterSetupWindow::PrinterSetupWindow(char* printer_name)
    : BWindow(BRect(0, 0, kWidth, kWidth), printer_name, B_TITLED_WINDOW_LOOK,
              B_MODAL_APP_WINDOW_FEEL, B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
      printer_name(printer_name), handshake("PrinterSetup")
{
    BBox* group = build_model_group(&model_list);

    // 10 + 150 + 8 puts the button row at 168, just below the model group.
    float row_top = kGroupInset + kGroupHeight + kButtonGap;
    float right = kWidth - kGroupInset;
    ok_button = make_button(right, row_top, "OK", kOkPressed);
    ok_button->MakeDefault(true);
    // Stays disabled until kModelSelected reports a selected row.
    ok_button->SetEnabled(false);
    BButton* cancel =
        make_button(ok_button->Frame().left - kButtonGap, row_top, "Cancel", kCancelPressed);

    // The panel is made at its final height, which the buttons decide, so that no resize
    // ever moves the views inside it.
    float height = row_top + cancel->Frame().Height() + kButtonGap;
    BBox* panel = new BBox(BRect(0, 0, kWidth, height), "top_panel", B_FOLLOW_ALL_SIDES,
                           B_WILL_DRAW | B_NAVIGABLE_JUMP | B_FRAME_EVENTS, B_PLAIN_BORDER);
    panel->AddChild(group);
    panel->AddChild(ok_button);
    panel->AddChild(cancel);
    ResizeTo(kWidth, height);

    float min_width, max_width, min_height, max_height;
    GetSizeLimits(&min_width, &max_width, &min_height, &max_height);
    // Equal minimum and maximum widths let the user change only the height, and never below the
    // height built here. The old limits are read just to keep max_height.
    SetSizeLimits(panel->Frame().Width(), panel->Frame().Width(), panel->Frame().Height(),
                  max_height);
    AddChild(panel);

    FillModelList();
}

PrinterSetupWindow::~PrinterSetupWindow() = default;

// Every entry becomes a row, in directory order: the directory is the list of models.
void PrinterSetupWindow::FillModelList()
{
    BPath path;
    std::vector<std::string> names;
    // On failure the list stays empty, so OK is never enabled and the user can only cancel or
    // close the window.
    if (find_model_directory(&path) != B_OK || list_model_directory(path.Path(), &names) != B_OK)
        return;
    for (const std::string& name : names)
        model_list->AddItem(new BStringItem(name.c_str(), 0, true));
    model_list->SetSelectionMessage(new BMessage(kModelSelected));
    // Invoking a row, as by a double click, sends the same message as the OK button.
    model_list->SetInvocationMessage(new BMessage(kOkPressed));
}

void PrinterSetupWindow::StoreSelectedModel()
{
    BPath path;
    BNode spool_directory;
    // A BNode opens plain files too, hence the separate test for a directory.
    if (find_spool_directory(printer_name, &path) != B_OK ||
        spool_directory.SetTo(path.Path()) != B_OK || !spool_directory.IsDirectory()) {
        show_error_alert("Couldn't find printer spool directory.");
        return;
    }

    // Needs a selected row, which MessageReceived checks before the call. The cast holds because
    // FillModelList adds only BStringItem rows.
    auto* item = static_cast<BStringItem*>(model_list->ItemAt(model_list->CurrentSelection(0)));
    const char* model = item->Text();
    ssize_t length = ssize_t(std::strlen(model));
    // The name is stored without its terminating NUL, and a short write counts as a failure just
    // as an error code does.
    if (spool_directory.WriteAttr(B_PRINTER_MODEL_ATTR, B_STRING_TYPE, 0, model, size_t(length)) !=
        length) {
        show_error_alert("Couldn't save printer model.");
        return;
    }
    // Reached only once the attribute is written; the error paths above leave result as it was.
    result = 0;
}

void PrinterSetupWindow::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kCancelPressed:
        result = -1;
        handshake.Finish();
        break;
    case kModelSelected:
        // The list also reports a selection that was cleared; CurrentSelection is then negative
        // and OK is disabled again.
        ok_button->SetEnabled(model_list->CurrentSelection(0) >= 0);
        break;
    case kOkPressed:
        if (model_list->CurrentSelection(0) < 0)
            break;
        // Any error alert is answered before this returns. The window then finishes even if
        // nothing was stored, and the caller learns the outcome from result.
        StoreSelectedModel();
        handshake.Finish();
        break;
    default:
        BWindow::MessageReceived(message);
    }
}

// The close box answers as Cancel does; Go closes the window (see ModalHandshake).
bool PrinterSetupWindow::QuitRequested()
{
    handshake.Finish();
    return false;
}

int32 PrinterSetupWindow::Go()
{
    // Run copies result before it quits the window. This object is gone once Run returns, so no
    // member may be touched after the call.
    return handshake.Run(this, BPoint(300, 300), &result);
}
