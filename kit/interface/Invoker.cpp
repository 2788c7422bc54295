/*
 * Holds an owned message and a borrowed target, and posts through the target's looper. The looper
 * is looked up at each Invoke, so a target without one gives B_BAD_VALUE.
 */
#include <Invoker.h>

#include <Looper.h>
#include <Message.h>

BInvoker::BInvoker() = default;

BInvoker::BInvoker(BMessage* message, BHandler* target) : fMessage(message), fTarget(target) {}

BInvoker::~BInvoker() = default;

status_t BInvoker::SetMessage(BMessage* message)
{
    // Resetting to the pointer already held would delete the message and keep a dangling pointer.
    if (message != fMessage.get())
        fMessage.reset(message);
    return B_OK;
}

BMessage* BInvoker::Message() const
{
    return fMessage.get();
}

uint32 BInvoker::Command() const
{
    return fMessage != nullptr ? fMessage->what : 0;
}

status_t BInvoker::SetTarget(BHandler* target)
{
    // The target is not owned; it must outlive its use here.
    fTarget = target;
    return B_OK;
}

BHandler* BInvoker::Target() const
{
    return fTarget;
}

status_t BInvoker::Invoke(BMessage* message)
{
    if (message == nullptr)
        message = fMessage.get();
    if (message == nullptr || fTarget == nullptr || fTarget->Looper() == nullptr)
        return B_BAD_VALUE;
    BLooper* looper = fTarget->Looper();
    return looper->PostMessage(message, fTarget == looper ? nullptr : fTarget);
}
