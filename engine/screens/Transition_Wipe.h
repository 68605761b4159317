// Slides a black panel over the screen from one side and off it to another.
#pragma once

#include "engine/screens/Transition.h"

namespace Tavrin {

class Transition_Wipe : public Transition {
public:
    Transition_Wipe();
    ~Transition_Wipe() override;

    void setup(float duration) override;
    // "wipeDirection" sets where the panel enters and leaves, "wipeDirectionIn"
    // and "wipeDirectionOut" one of the two; each is 0 to 3.
    void setup(float duration, PropertyList const& options) override;
    unsigned int update(float dt) override;
    void draw() override;

    bool mRevealing; // set once the covered phase has been reported
    // Panel centres in pixels.
    Vector2 mStartCentre;
    Vector2 mCoverCentre;
    Vector2 mEndCentre;
    Vector2 mDrawCentre;
    float mRotation;
    Vector2 mPanelSize; // pixels
    Color mPanelColor;

private:
    // Where a direction starts and ends the panel; false for a value outside 0 to 3.
    static bool _directionCentres(int direction, Vector2& start, Vector2& end);
};

} // namespace Tavrin
