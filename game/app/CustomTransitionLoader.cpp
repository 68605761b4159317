// The game's transition factory.
#include "game/app/CustomTransitionLoader.h"

#include "engine/core/MemberCallback.h"
#include "engine/core/SharedPtr.h"
#include "engine/screens/TransitionLoader.h"
#include "game/app/Transition_Gadget.h"

namespace Varno {

void CustomTransitionLoader::init()
{
    // One instance for the process; the callbacks appended here all point at it.
    static CustomTransitionLoader loader;
    Tavrin::TransitionLoader::mTransitionFunctions.push_back(Tavrin::SharedPtr<Tavrin::Callback>(
        new Tavrin::MemberCallback<CustomTransitionLoader>(&loader, &CustomTransitionLoader::transitionFromName)));
}

void CustomTransitionLoader::transitionFromName(void* parameters)
{
    Tavrin::TransitionLoader::TransitionCallbackParameters* record =
        static_cast<Tavrin::TransitionLoader::TransitionCallbackParameters*>(parameters);
    if (record == nullptr)
        return;
    record->transition = nullptr;
    if (record->name == GADGET_TRANSITION)
        record->transition = new Transition_Gadget();
}

} // namespace Varno
