#pragma once

#include <string>

#include <OS.h>
#include <SupportDefs.h>

class BFile;
class BMessage;
class BNode;

// The print driver add-on, loaded from the system add-ons directory as a print server
// loads it. The host reaches the driver only through these hooks.
class DriverAddOn
{
public:
    DriverAddOn();
    ~DriverAddOn();
    DriverAddOn(const DriverAddOn&) = delete;
    DriverAddOn& operator=(const DriverAddOn&) = delete;

    // B_OK once the add-on is loaded with all four hooks; else ErrorText says why.
    status_t InitCheck() const { return fStatus; }
    const std::string& ErrorText() const { return fErrorText; }

    BMessage* TakeJob(BFile* spoolFile, BNode* printerNode, BMessage* message) const;
    BMessage* ConfigPage(BNode* printerNode, BMessage* settings) const;
    BMessage* ConfigJob(BNode* printerNode, BMessage* settings) const;
    char* AddPrinter(char* printerName) const;

private:
    typedef BMessage* (*TakeJobHook)(BFile*, BNode*, BMessage*);
    typedef BMessage* (*ConfigHook)(BNode*, BMessage*);
    typedef char* (*AddPrinterHook)(char*);

    status_t Resolve(const char* name, void** hook);

    image_id fImage = -1;
    TakeJobHook fTakeJob = nullptr;
    ConfigHook fConfigPage = nullptr;
    ConfigHook fConfigJob = nullptr;
    AddPrinterHook fAddPrinter = nullptr;
    status_t fStatus = B_NO_INIT;
    std::string fErrorText;
};
