// What the parts of the main menu share: its screen type, the key of a
// settings row and the callbacks that call back into the menu.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/SharedPtr.h"
#include "game/app/ScreenTypes.h"

#include <string>

namespace Varno::detail {

unsigned int const MENU_TYPE = ST_MAIN_MENU;

// The condition that picks the Settings row of that name.
std::string settingsWhere(char const* name);

template <typename T>
Tavrin::SharedPtr<Tavrin::Callback> memberCallback(T* object, void (T::*function)(void*))
{
    return Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<T>(object, function));
}

} // namespace Varno::detail
