#include <Handler.h>

#include <cstdlib>
#include <cstring>

#include <Looper.h>

BHandler::BHandler(const char* name)
{
    SetName(name);
}

BHandler::~BHandler()
{
    // A handler that dies while registered must not leave its looper holding a stale pointer.
    if (fLooper != nullptr && fLooper != this)
        fLooper->RemoveHandler(this);
    free(fName);
}

void BHandler::MessageReceived(BMessage*) {}

const char* BHandler::Name() const
{
    return fName;
}

void BHandler::SetName(const char* name)
{
    free(fName);
    fName = name != nullptr ? strdup(name) : nullptr;
}
