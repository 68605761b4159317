// What an animation listener or a manager's event callback receives; it lives
// on the caller's stack during the call only.
#pragma once

#include "engine/graphics/AnimationEventType.h"

namespace Tavrin {

class Animation;

struct AnimationEventCallbackParameters {
    Animation* animation;
    int value; // the marker's value for a marker event, -1 for all others
    AnimationEventType type;
};

} // namespace Tavrin
