#pragma once

#include <SupportDefs.h>

class BLooper;
class BMessage;

// Something that receives messages within a looper's thread.
class BHandler
{
public:
    explicit BHandler(const char* name = nullptr);
    virtual ~BHandler();
    BHandler(const BHandler&) = delete;
    BHandler& operator=(const BHandler&) = delete;

    // Messages nobody handled end here; the default does nothing with them.
    virtual void MessageReceived(BMessage* message);

    BLooper* Looper() const { return fLooper; }
    const char* Name() const;
    void SetName(const char* name);

private:
    friend class BLooper;
    BLooper* fLooper = nullptr;
    char* fName = nullptr;
};
