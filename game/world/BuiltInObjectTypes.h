// The kinds of level object the game ships, by lower-case "Type": the World
// builds a level's objects from this table and the editor its new ones, so a
// kind one of them makes the other makes too.
#pragma once

#include "game/world/World.h"

#include <map>
#include <string>

namespace Varno {

std::map<std::string, World::ObjectCreator> const& builtInObjectTypes();

// A row registered here stands in for a shipped kind, or adds one, in the
// levels the World loads until the rows are cleared: a level built of
// stand-ins with known behaviour.
void registerObjectType(std::string const& lowerCaseType, World::ObjectCreator creator);
void clearObjectTypes();

} // namespace Varno
