// The transition factory list and the engine's own factory.
#include "engine/screens/TransitionLoader.h"

#include "engine/screens/Transition.h"

namespace Tavrin {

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
    record->transition = nullptr;
    // Ids 0 wipe, 1 fade, 2 block, 3 slide, 4 iris and 5 widget slide are made
    // here once those transitions exist; until then no id gives one.
}

} // namespace Tavrin
