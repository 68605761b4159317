// Playing a loaded level through a real World and its rules: a step as a
// frame runs it, a finger's stroke between two points, and steps until the
// rules decide.
#pragma once

#include "engine/core/Vector2.h"
#include "game/world/GameState.h"
#include "game/world/World.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace TestSupport {

constexpr float LEVEL_STEP = 1.0f / 60.0f;

inline void stepWorld(Varno::World& world)
{
    world.preUpdate(LEVEL_STEP);
    world.update(LEVEL_STEP);
    world.postUpdate(LEVEL_STEP);
}

// A finger down at one point, moved to another 0.4 units a step, and up;
// step() runs after each touch event, as a frame would.
template <class Step>
inline void strokeWorld(Varno::World& world, Tavrin::Vector2 const& from, Tavrin::Vector2 const& to, Step step)
{
    int const n = std::max(1, int(std::ceil((from - to).length() / 0.4f)));
    world.handleTouchDown(1, from);
    step();
    for (int i = 1; i <= n; ++i) {
        world.handleTouchMoved(1, from + (to - from) * (float(i) / float(n)), from + (to - from) * (float(i - 1) / float(n)));
        step();
    }
    world.handleTouchUp(1, to);
    step();
}

// Steps until won or lost or out of steps, watching each step; the step of
// the win, or -1.
inline int playUntilDecided(Varno::World& world, Varno::GameState& rules, int steps,
                            std::function<void(int)> const& watch = {})
{
    for (int i = 0; i < steps; ++i) {
        stepWorld(world);
        if (watch)
            watch(i);
        if (rules.isGameWon())
            return i;
        if (rules.isGameOver())
            return -1;
    }
    return -1;
}

} // namespace TestSupport
