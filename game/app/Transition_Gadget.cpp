// The orb gadget transition.
#include "game/app/Transition_Gadget.h"

#include "engine/core/Color.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/TransitionHelper.h"

#include <GLES/gl.h>

#include <algorithm>

namespace Varno {

namespace {

// update() hands these values to its caller. After a setup(), PHASE_COVERED is returned by one
// call, because mGadgetCovered is set on the way out, while PHASE_DONE repeats as long as update()
// keeps being called.
enum Phase : unsigned int { PHASE_COVERING = 1, PHASE_COVERED = 2, PHASE_REVEALING = 3, PHASE_DONE = 4 };

} // namespace

const std::string Transition_Gadget::tk_open = "Open";

Transition_Gadget::Transition_Gadget() {}

Transition_Gadget::~Transition_Gadget()
{
    _releaseQuads();
}

void Transition_Gadget::setup(float duration)
{
    mDuration = duration;
    mPauseLength = 0.0f;
    mGadgetCovered = false;
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    // On a screen 1000 high the sweep runs from y = 1500 to y = -1500, a travel of -3000 over the
    // covering half. Both ends share the same x, so the quads that follow it move only vertically.
    mStartPosition = Tavrin::Vector2(screen.x * 0.5f, screen.y * 1.5f);
    mEndPosition = Tavrin::Vector2(screen.x * 0.5f, screen.y * -1.5f);
    mCurrentPosition = mStartPosition;
}

void Transition_Gadget::setup(float duration, Tavrin::PropertyList const& options)
{
    // This must come first, because it zeroes mPauseLength and the option below then replaces that
    // zero. It leaves mOpen alone, so without an "Open" option the earlier value stays.
    setup(duration);
    float pause = 0.0f;
    if (Tavrin::TransitionHelper::readFloat(options, tk_pauseLength, pause))
        mPauseLength = pause;
    int open = 0;
    // Only the value 1 opens the gadget; 0, 2 or a negative number leaves it closed.
    if (Tavrin::TransitionHelper::readInt(options, tk_open, open))
        mOpen = open == 1;

    // A second setup() would otherwise add eleven more quads to those already held.
    _releaseQuads();
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    float const W = screen.x;
    // An open gadget starts with both halves in the middle and update() parts them. A closed one
    // stays where it is placed here: on a screen 1000 high, at y = 50 and y = 950.
    float const upper = (mOpen ? 0.5f : 0.05f) * screen.y;
    float const lower = (mOpen ? 0.5f : 0.95f) * screen.y;
    Tavrin::Vector2 const origin = Tavrin::Vector2::Zero;
    // Sizes depend on the width alone, so the textures keep their proportions on a screen of any
    // shape. With W = 1000 an arm is 195 by 41.25 and an outer arm 300 by 41.25.
    Tavrin::Vector2 const armSize(0.195f * W, 0.195f * W * 0.21153846f);
    Tavrin::Vector2 const outerSize(0.3f * W, 0.3f * W * 0.1375f);
    Tavrin::Vector2 const mirrored(-outerSize.x, outerSize.y);
    std::string const folder = "/Varno/Textures/";
    _addQuad(folder + "ui_orb_icon_secret.png", origin + Tavrin::Vector2(0.5f * W, upper),
             Tavrin::Vector2(0.05f * W, 0.05f * W * 1.1904762f), true, DL_ICON);
    _addQuad(folder + "ui_orb_top.png", origin + Tavrin::Vector2(0.5f * W, upper),
             Tavrin::Vector2(0.14f * W, 0.14f * W), true, DL_ORB_TOP);
    _addQuad(folder + "ui_orb_bottom.png", origin + Tavrin::Vector2(0.5f * W, lower),
             Tavrin::Vector2(0.14f * W, 0.14f * W), false, DL_ORB_BOTTOM);
    _addQuad(folder + "ui_orb_arm.png", origin + Tavrin::Vector2(0.35f * W, upper), armSize, true, DL_ARM);
    _addQuad(folder + "ui_orb_arm.png", origin + Tavrin::Vector2(0.65f * W, upper), armSize, true, DL_ARM);
    _addQuad(folder + "ui_orb_arm.png", origin + Tavrin::Vector2(0.35f * W, lower), armSize, false, DL_ARM);
    _addQuad(folder + "ui_orb_arm.png", origin + Tavrin::Vector2(0.65f * W, lower), armSize, false, DL_ARM);
    _addQuad(folder + "ui_orb_arm_top_2_left.png", origin + Tavrin::Vector2(0.15f * W, upper), outerSize, true,
             DL_OUTER_ARM);
    _addQuad(folder + "ui_orb_arm_bottom_2_left.png", origin + Tavrin::Vector2(0.15f * W, lower), outerSize, false,
             DL_OUTER_ARM);
    _addQuad(folder + "ui_orb_arm_top_2_left.png", origin + Tavrin::Vector2(0.85f * W, upper), mirrored, true,
             DL_OUTER_ARM);
    _addQuad(folder + "ui_orb_arm_bottom_2_left.png", origin + Tavrin::Vector2(0.85f * W, lower), mirrored, false,
             DL_OUTER_ARM);
}

unsigned int Transition_Gadget::update(float elapsedSeconds)
{
    mElapsed += elapsedSeconds;
    float const half = mDuration * 0.5f;
    // With a duration of 2 and a pause of 0.5, calls below 1 second cover, the first call from 1
    // second on reports covered, later calls reveal until 2.5 seconds, and then the transition is
    // done.
    if (mElapsed < half) {
        if (mOpen) {
            Tavrin::Vector2 const previous = mCurrentPosition;
            float t = half > 0.0f ? mElapsed / half : 0.0f;
            t = std::min(1.0f, std::max(0.0f, t));
            mCurrentPosition = mStartPosition + (mEndPosition - mStartPosition) * t;
            // The quads are moved by the difference between two sweep positions, not set to the
            // sweep position, so each keeps its own place within the gadget.
            Tavrin::Vector2 const step = mCurrentPosition - previous;
            // The lower half travels with the sweep and the upper half mirrors
            // it, so the orb parts from its middle.
            for (auto& entry : mQuads)
                entry.first->position += entry.first->top ? step * -1.0f : step;
        }
        return PHASE_COVERING;
    }
    // This test comes before the time checks below, so the covered phase is reported even when one
    // long frame skips past the end: with a duration of 2, a first step of 5 seconds returns
    // PHASE_COVERED and the next call PHASE_DONE.
    if (!mGadgetCovered) {
        mGadgetCovered = true;
        return PHASE_COVERED;
    }
    if (mElapsed < mDuration + mPauseLength)
        return PHASE_REVEALING;
    mCurrentPosition = mEndPosition;
    return PHASE_DONE;
}

void Transition_Gadget::draw()
{
    if (mQuads.empty())
        return;
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mSpriteBatch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    Tavrin::TransitionHelper::setOverlayProjection();
    // One pass per layer is needed because the map is sorted by address, not by layer. The loop
    // relies on the DrawLayer values being consecutive from DL_OUTER_ARM to DL_ICON.
    for (int layer = DL_OUTER_ARM; layer <= DL_ICON; ++layer) {
        for (auto const& entry : mQuads) {
            if (entry.second != layer)
                continue;
            TransitionTexture const* quad = entry.first;
            mSpriteBatch.drawQuad(quad->texture, quad->position, 0.0f, quad->size, Tavrin::Color::White,
                                  Tavrin::VCBM_MODULATE);
        }
    }
    mSpriteBatch.flush();
}

std::vector<Transition_Gadget::QuadView> Transition_Gadget::quads() const
{
    // The views are copies, so they stay valid after the quads are released, but they don't follow
    // later movement.
    std::vector<QuadView> views;
    for (auto const& entry : mQuads) {
        auto const name = mTextureNames.find(entry.first);
        views.push_back(QuadView{entry.first->position, entry.first->size, entry.first->top, entry.second,
                                 name == mTextureNames.end() ? std::string() : name->second});
    }
    return views;
}

void Transition_Gadget::_addQuad(std::string const& textureName, Tavrin::Vector2 const& position,
                                 Tavrin::Vector2 const& size, bool top, DrawLayer layer)
{
    // The new quad belongs to mQuads from here on and is freed in _releaseQuads(). Both maps use
    // the same pointer as key, so they must be filled and cleared together.
    TransitionTexture* quad = new TransitionTexture();
    quad->position = position;
    quad->size = size;
    quad->top = top;
    quad->texture = Tavrin::TextureManager::getInstancePtr()->getTexture(textureName);
    mQuads[quad] = layer;
    mTextureNames[quad] = textureName;
}

void Transition_Gadget::_releaseQuads()
{
    for (auto& entry : mQuads)
        delete entry.first;
    mQuads.clear();
    mTextureNames.clear();
}

} // namespace Varno
