// Registration of receivers with the broadcast manager.
#include "engine/core/MessageReceiver.h"

#include "engine/core/BroadcastManager.h"

namespace Tavrin {

MessageReceiver::MessageReceiver(MessageCategory mask) : mMask(mask)
{
    // This runs before any derived constructor body, so a message delivered at this moment would
    // reach the base messageRx, not an override.
    BroadcastManager::getInstancePtr()->_addReceiver(this);
}

MessageReceiver::MessageReceiver(MessageReceiver const& other) : mMask(other.mMask)
{
    BroadcastManager::getInstancePtr()->_addReceiver(this);
}

MessageReceiver& MessageReceiver::operator=(MessageReceiver const& other)
{
    // Both objects registered in their own constructors, so assignment has nothing to add or
    // remove.
    mMask = other.mMask;
    return *this;
}

MessageReceiver::~MessageReceiver()
{
    BroadcastManager::getInstancePtr()->_removeReceiver(this);
}

bool MessageReceiver::messageRx(Message const&)
{
    return false;
}

} // namespace Tavrin
