// Pushes the whole picture off the screen with a mask close behind it, and
// after the screen changes brings the new picture in behind the departing
// mask. Both pictures are renderings of the screen stack into a texture.
#pragma once

#include "engine/core/SharedPtr.h"
#include "engine/graphics/RenderTexture2D.h"
#include "engine/graphics/Texture.h"
#include "engine/screens/Transition.h"

namespace Tavrin {

class Transition_Slide : public Transition {
public:
    // Creates the render target at once.
    Transition_Slide();
    ~Transition_Slide() override;

    // Captures the stack being left.
    void setup(float duration) override;
    // "slideMaskTexture", "slideMaskSize", "color" (the mask's), "slideDirection"
    // (0 and 1 horizontal, 2 and 3 vertical) and the "slideIn" and "slideOut" flags.
    void setup(float duration, PropertyList const& options) override;
    unsigned int update(float dt) override;
    void draw() override;

    // The framebuffer object and its colour texture.
    SharedPtr<RenderTexture2D> mRenderTexture;
    // The screen size times the platform's render scale.
    int mRenderWidth;
    int mRenderHeight;
    // Where the rendering ends in the power-of-two texture.
    float mMaxU;
    float mMaxV;
    int mSlideDirection;
    bool mRendering; // set while the stack is drawn into the texture
    // Centres in screen pixels.
    Vector2 mPictureStart;
    Vector2 mPictureEnd;
    Vector2 mMaskStart;
    Vector2 mMaskEnd;
    SharedPtr<Texture> mMaskTexture; // empty: a plain rectangle of mMaskColor
    Vector2 mMaskSize;                // pixels
    Color mMaskColor;
    enum SlideState : int {
        SLIDE_COVERING = 0,
        SLIDE_COVERED_REPORTED = 1,
        SLIDE_REVEALING = 2,
    };
    SlideState mSlideState;

    // The default direction: everything moves up.
    static const int DEFAULT_DIRECTION = 2;

protected:
    void _setupRenderTextureBuffer();
    void _renderGameScreenToTexture();
    // Positions for the picture being left, then a capture of it.
    void _goIntro();
    // Positions for the picture that arrived, then a capture of it.
    void _goOutro();

private:
    // A direction outside 0 to 3 leaves the positions as they are.
    void _setPositions(bool intro);
    void _resetRun(float duration);
};

} // namespace Tavrin
