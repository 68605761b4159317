// Base of everything that listens to broadcast messages. A receiver is
// registered for the whole life of this base part.
#pragma once

#include "engine/core/Message.h"
#include "engine/core/MessageCategory.h"

namespace Tavrin {

class MessageReceiver {
public:
    explicit MessageReceiver(MessageCategory mask);
    // A copy is a receiver of its own, registered like any other.
    MessageReceiver(MessageReceiver const& other);
    // Takes the mask only; registration stays with the object.
    MessageReceiver& operator=(MessageReceiver const& other);
    virtual ~MessageReceiver();

    // True stops delivery: later receivers do not see the message.
    virtual bool messageRx(Message const& message);

    MessageCategory mMask;
};

} // namespace Tavrin
