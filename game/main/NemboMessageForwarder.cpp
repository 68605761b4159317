// The game's message receiver.
#include "game/main/NemboMessageForwarder.h"

// Hands a message to one plain function; with a null pointer, messageRx reports it unhandled.
NemboMessageForwarder::NemboMessageForwarder(Receiver receiver)
    : Tavrin::MessageReceiver(CATEGORY_MASK), mReceiver(receiver)
{
}

bool NemboMessageForwarder::messageRx(Tavrin::Message const& message)
{
    return mReceiver != nullptr && mReceiver(message);
}
