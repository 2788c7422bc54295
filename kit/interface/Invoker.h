#pragma once

#include <memory>

#include <SupportDefs.h>

class BHandler;
class BMessage;

// Something that sends a message when it is used. It owns its message and sends a copy each
// time; the copy goes to the target handler's looper.
class BInvoker
{
public:
    BInvoker();
    explicit BInvoker(BMessage* message, BHandler* target = nullptr);
    virtual ~BInvoker();
    BInvoker(const BInvoker&) = delete;
    BInvoker& operator=(const BInvoker&) = delete;

    // Takes ownership of message (which may be null) and deletes the one held before.
    virtual status_t SetMessage(BMessage* message);
    BMessage* Message() const;
    uint32 Command() const;

    virtual status_t SetTarget(BHandler* target);
    BHandler* Target() const;

    // Sends a copy of message, or of the invoker's own message when it is null. B_BAD_VALUE
    // when there is no message or no target to send it to.
    virtual status_t Invoke(BMessage* message = nullptr);

private:
    std::unique_ptr<BMessage> fMessage;
    BHandler* fTarget = nullptr;
};
