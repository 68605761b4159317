// The level rules are still to come; the header holds the stand-in.
#include "game/world/GameState.h"
