// Closes the picture like a camera shutter: square blades anchored on a
// circle around the screen centre swing inward until they hide it all, then
// swing back out.
#pragma once

#include "engine/core/Rect.h"
#include "engine/core/SharedPtr.h"
#include "engine/graphics/Texture.h"
#include "engine/screens/Transition.h"

#include <vector>

namespace Tavrin {

class Transition_Iris : public Transition {
public:
    struct BladeInfo {
        Vector2 anchor; // screen pixels; the blade's corner stays here
        float angle;    // radians, pointing away from the screen centre
    };

    Transition_Iris();
    ~Transition_Iris() override;

    void setup(float duration) override;
    // "irisBladeCount", "irisTextureName", "irisMaxAngle" (degrees) and the
    // "irisIn" and "irisOut" flags; "pauseLength" as for every transition.
    void setup(float duration, PropertyList const& options) override;
    unsigned int update(float dt) override;
    void draw() override;

    // A long frame never moves the blades by more than this.
    static constexpr float MAX_STEP = 0.033333335f;
    // More blades than this only cost memory and drawing time.
    static constexpr int MAX_BLADE_COUNT = 1024;

    bool mRevealing; // set once the covered phase has been reported
    int mBladeCount;
    float mRotation; // degrees: the swing of every blade now
    float mMaxAngle; // degrees: the swing at full cover
    float mOpenScale;
    float mClosedScale;
    float mScale; // blade side as a share of half the screen diagonal
    std::vector<BladeInfo> mBlades;
    SharedPtr<Texture> mBladeTexture; // empty: plain grey blades
    Color mVertexColors[4];
    Rect mTexRect;

protected:
    // Spreads the blades evenly on the circle through the screen corners, the first straight to the right.
    void _initBladeAnchors();
};

} // namespace Tavrin
