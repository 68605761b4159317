// The transition factory list and the engine's own factory.
#include "engine/screens/TransitionLoader.h"

#include "engine/screens/Transition.h"
#include "engine/screens/Transition_Block.h"
#include "engine/screens/Transition_Fade.h"
#include "engine/screens/Transition_Iris.h"
#include "engine/screens/Transition_Slide.h"
#include "engine/screens/Transition_Widget_Slide.h"
#include "engine/screens/Transition_Wipe.h"

namespace Tavrin {

// Turns a numeric id into a new transition by handing a small record to each factory in a list
// until one fills it in. The built-in factory is an ordinary entry of that list; while it stays at
// the front, ids 0 to 5 are settled before a later entry is asked.
std::vector<SharedPtr<Callback>> TransitionLoader::mTransitionFunctions = {
    SharedPtr<Callback>(new Callback(&TransitionLoader::transitionFromNameDefault)),
};

Transition* TransitionLoader::createTransition(unsigned int id)
{
    // A copy, so a factory that adds or removes factories cannot pull the list
    // from under this walk, nor delete itself while it runs.
    std::vector<SharedPtr<Callback>> const factories = mTransitionFunctions;
    for (SharedPtr<Callback> const& factory : factories) {
        if (factory.isNull())
            continue;
        // Each factory gets a fresh record, so an id or pointer changed by one never reaches the
        // next.
        TransitionCallbackParameters record = {id, nullptr};
        factory->invoke(&record);
        if (record.transition != nullptr)
            return record.transition;
    }
    return nullptr;
}

void TransitionLoader::transitionFromNameDefault(void* parameters)
{
    if (parameters == nullptr)
        return;
    TransitionCallbackParameters* record = static_cast<TransitionCallbackParameters*>(parameters);
    // The id is unsigned, so a caller's -1 arrives as a huge number and ends in the default case;
    // the null left there sends createTransition on to the next factory.
    switch (record->name) {
    case 0:
        record->transition = new Transition_Wipe();
        break;
    case 1:
        record->transition = new Transition_Fade();
        break;
    case 2:
        record->transition = new Transition_Block();
        break;
    case 3:
        record->transition = new Transition_Slide();
        break;
    case 4:
        record->transition = new Transition_Iris();
        break;
    case 5:
        record->transition = new Transition_Widget_Slide();
        break;
    default:
        record->transition = nullptr;
        break;
    }
}

} // namespace Tavrin
