// The game's message receiver.
#include "game/main/NemboMessageForwarder.h"

#include "game/main/initgame.h"

NemboMessageForwarder::NemboMessageForwarder() : Tavrin::MessageReceiver(CATEGORY_MASK) {}

bool NemboMessageForwarder::messageRx(Tavrin::Message const& message)
{
    return messageRx_game(message);
}
