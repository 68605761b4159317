// The game's own message receiver, registered ahead of every screen: it
// answers the progress reset and the language change and lets every other
// message pass.
#pragma once

#include "engine/core/MessageReceiver.h"

class NemboMessageForwarder : public Tavrin::MessageReceiver {
public:
    // Categories 1, 2, 4, 8, 16 and 32.
    static constexpr Tavrin::MessageCategory CATEGORY_MASK = 63;

    NemboMessageForwarder();
    bool messageRx(Tavrin::Message const& message) override;
};
