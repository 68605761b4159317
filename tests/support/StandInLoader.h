// A screen loader for tests of one screen: it builds `Screen` for the type
// `type` and a black stand-in for every other type asked for.
#pragma once

#include "engine/screens/ScreenManager.h"
#include "support/ProbeScreen.h"

namespace TestSupport {

template <unsigned int type, class Screen>
void loadOrStandIn(void* data)
{
    auto* record = static_cast<Tavrin::ScreenManager::ScreenLoaderCallbackParameters*>(data);
    if (record->name == type)
        record->screen = new Screen();
    else
        record->screen = new TestSupport::ProbeScreen(record->name, "probe", Tavrin::Color(0, 0, 0));
}

} // namespace TestSupport
