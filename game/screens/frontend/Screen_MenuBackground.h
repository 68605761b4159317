// Stand-in for the menu background until it is built: records type 519, draws
// a plain picture of its own colour and keeps the slides it was asked for.
#pragma once

#include "engine/core/Vector2.h"
#include "game/app/AnimatedBackground.h"
#include "game/screens/StandInScreen.h"

#include <vector>

namespace Varno {

class Screen_MenuBackground : public StandInScreen, public AnimatedBackground {
public:
    // One requested slide: the direction as given, seconds, and whether the
    // screen started it itself from its parameters.
    struct Animation {
        Tavrin::Vector2 direction;
        float duration;
        bool flag;
    };

    Screen_MenuBackground();

    // Starts a slide from "AnimateDirection" and "AnimateDuration" when both are given.
    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    void animate(Tavrin::Vector2 const& direction, float duration, bool flag) override;

    std::vector<Animation> const& animations() const { return mAnimations; }

private:
    std::vector<Animation> mAnimations;
};

} // namespace Varno
