#pragma once

#include <Window.h>

#include "ModalHandshake.h"

class BButton;
class BListView;

// The window that lets the user choose the model of a new printer. It lists the entries of
// the model directory (the "bubblejet" directory of the system etc directory) and, on OK,
// stores the chosen name as the "printer_model" attribute of the printer's spool directory.
class PrinterSetupWindow : public BWindow
{
public:
    // Built hidden, titled printer_name. The text is not copied: the caller keeps it alive
    // until Go returns.
    explicit PrinterSetupWindow(char* printer_name);
    ~PrinterSetupWindow() override;

    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;

    // Shows the window and waits: 0 once a model was stored, -1 otherwise. The window is
    // destroyed when Go returns.
    int32 Go();

private:
    void FillModelList();
    void StoreSelectedModel();

    BButton* ok_button = nullptr;
    BListView* model_list = nullptr;
    char* printer_name;
    ModalHandshake handshake;
    int32 result = -1;
};
