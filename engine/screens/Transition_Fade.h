// Fades the whole screen to black and back, the transition the menus move
// between screens with.
#pragma once

#include "engine/screens/Transition.h"

namespace Tavrin {

class Transition_Fade : public Transition {
public:
    Transition_Fade();
    ~Transition_Fade() override;

    void setup(float duration) override;
    // "fadeIn" and "fadeOut" only set the in and out flags; "color" does not change the fade.
    void setup(float duration, PropertyList const& options) override;
    unsigned int update(float dt) override;
    void draw() override;

    bool mRevealing; // set once the covered phase has been reported
    float mRotation;
    Vector2 mQuadSize;   // pixels
    Vector2 mQuadCentre; // pixels
    Color mDrawColor;
    Color mStartColor;
    Color mEndColor;
};

} // namespace Tavrin
