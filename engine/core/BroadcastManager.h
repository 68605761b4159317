// Delivers broadcast messages at once, in registration order, to every
// receiver whose mask matches, until one of them handles it.
#pragma once

#include "engine/core/Message.h"
#include "engine/core/Noncopyable.h"

#include <vector>

namespace Tavrin {

class MessageReceiver;

class BroadcastManager : private Utilities::noncopyable_::noncopyable {
public:
    // Created on first use, never deleted while the game runs.
    static BroadcastManager* getInstancePtr();

    void messageTx(Message const& message);

    // No duplicate check.
    void _addReceiver(MessageReceiver* receiver);
    // Removes the first entry equal to the pointer; nothing when absent.
    void _removeReceiver(MessageReceiver* receiver);

    ~BroadcastManager();

    static BroadcastManager* mInstancePtr;

private:
    BroadcastManager() {}

    std::vector<MessageReceiver*> mReceivers; // not owned

    // A delivery walks a snapshot of the list so that receivers may come and
    // go inside messageRx. One snapshot per delivery in progress (deliveries
    // nest when a receiver sends); a receiver that leaves the list is blanked
    // out of each of them so it is never called after its destruction.
    std::vector<std::vector<MessageReceiver*>*> mDeliveries;
};

} // namespace Tavrin
