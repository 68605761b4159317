// The game's own message receiver, registered ahead of every screen: it hands
// each message to the receiver it was made with (the start-up's, which
// answers the progress reset and the language change) and lets the rest pass.
#pragma once

#include "engine/core/MessageReceiver.h"

class NemboMessageForwarder : public Tavrin::MessageReceiver {
public:
    // Categories 1, 2, 4, 8, 16 and 32.
    static constexpr Tavrin::MessageCategory CATEGORY_MASK = 63;
    // True when it handled the message, which then goes no further.
    typedef bool (*Receiver)(Tavrin::Message const& message);

    explicit NemboMessageForwarder(Receiver receiver);
    bool messageRx(Tavrin::Message const& message) override;

private:
    Receiver mReceiver;
};
