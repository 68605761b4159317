// Makes screen transitions from their ids by asking a list of factories in
// order; the engine's own factory comes first, the game appends its own.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/SharedPtr.h"

#include <vector>

namespace Tavrin {

class Transition;

class TransitionLoader {
public:
    // What a factory is invoked with; it sets transition when it knows the id.
    struct TransitionCallbackParameters {
        unsigned int name;
        Transition* transition;
    };

    // The first transition a factory makes for the id, or null; the caller owns it.
    static Transition* createTransition(unsigned int id);
    // The engine's factory; parameters is a TransitionCallbackParameters.
    static void transitionFromNameDefault(void* parameters);

    // Asked in order; holds the engine's factory from program start.
    static std::vector<SharedPtr<Callback>> mTransitionFunctions;
};

} // namespace Tavrin
