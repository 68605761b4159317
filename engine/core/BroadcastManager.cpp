// Synchronous message delivery.
#include "engine/core/BroadcastManager.h"

#include "engine/core/MessageReceiver.h"

#include <algorithm>

namespace Tavrin {

BroadcastManager* BroadcastManager::mInstancePtr = nullptr;

BroadcastManager* BroadcastManager::getInstancePtr()
{
    if (mInstancePtr == nullptr)
        mInstancePtr = new BroadcastManager();
    return mInstancePtr;
}

BroadcastManager::~BroadcastManager()
{
    if (mInstancePtr == this)
        mInstancePtr = nullptr;
}

void BroadcastManager::messageTx(Message const& message)
{
    // Receivers registered during this delivery are not in the snapshot and
    // first hear the next message.
    std::vector<MessageReceiver*> snapshot(mReceivers);
    mDeliveries.push_back(&snapshot);
    for (size_t i = 0; i < snapshot.size(); ++i) {
        MessageReceiver* const receiver = snapshot[i];
        if (receiver == nullptr || (message.mCategory & receiver->mMask) == 0)
            continue;
        // The receiver may destroy itself in messageRx: do not touch it after.
        if (receiver->messageRx(message))
            break;
    }
    mDeliveries.pop_back();
}

void BroadcastManager::_addReceiver(MessageReceiver* receiver)
{
    mReceivers.push_back(receiver);
}

void BroadcastManager::_removeReceiver(MessageReceiver* receiver)
{
    std::vector<MessageReceiver*>::iterator const it =
        std::find(mReceivers.begin(), mReceivers.end(), receiver);
    if (it == mReceivers.end())
        return;
    mReceivers.erase(it);
    // A receiver registered twice and removed once is still listening.
    if (std::find(mReceivers.begin(), mReceivers.end(), receiver) != mReceivers.end())
        return;
    for (std::vector<MessageReceiver*>* snapshot : mDeliveries)
        std::replace(snapshot->begin(), snapshot->end(), receiver, static_cast<MessageReceiver*>(nullptr));
}

} // namespace Tavrin
