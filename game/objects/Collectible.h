// A hidden item buried in the level's terrain: the World tells it how much of
// it is uncovered; once it is wholly uncovered it reports itself found, fades
// out and removes itself. One found on an earlier visit shows as a grey ghost.
#pragma once

#include "game/objects/InteractiveObject.h"

#include <string>

namespace Varno {

class Collectible : public InteractiveObject {
public:
    enum ExposedState : int32_t { ES_COVERED = 0, ES_PARTLY = 1, ES_UNCOVERED = 2 };

    // What the found callback receives.
    struct FoundRecord {
        InteractiveObject* collectible = nullptr;
    };

    static Tavrin::Color const NORMAL_COLOR;
    static Tavrin::Color const GHOST_COLOR;
    // Seconds from the find until it is gone.
    static float const FADE_LENGTH;
    // The chime of the find.
    static constexpr int SOUND_GROUP_FOUND = 150;

    Collectible(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale);
    ~Collectible() override;

    void setProperties(Tavrin::PropertyList const& list) override;
    void update(float dt) override;
    // Fluid flows through it.
    void particleHasCollided(Fluids* fluids, ParticleDescription const& particle, int shape, bool& remove) override;
    // Never grabbed nor dragged.
    void handleTouchDown(Tavrin::Vector2 const& pos) override;
    void handleTouchMoved(Tavrin::Vector2 const& pos, Tavrin::Vector2 const& prevPos) override;
    void handleTouchUp(Tavrin::Vector2 const& pos) override;
    bool shouldOccludeVacuums() override;
    void _initFinished() override;

    // Told by the World after the terrain around it changed.
    void setExposed(ExposedState state);
    void turnToGhost();
    bool isGhost() const { return mGhost; }

    void setFoundCallback(Tavrin::SharedPtr<Tavrin::Callback> const& callback) { mFoundCallback = callback; }
    ExposedState getExposedState() const { return mExposedState; }
    std::string const& getBaseName() const { return mBaseName; }
    Tavrin::Color const& getColor() const { return mColor; }
    float getFadeTime() const { return mFadeTime; }
    bool isFadedOut() const { return mFadedOut; }
    float getSpinRate() const { return mSpinRate; }

private:
    void _updateSprites();

    // How far the terrain uncovers it, and since when.
    ExposedState mExposedState = ES_COVERED;
    float mExposedTime = 0.0f;
    bool mFoundPending = false;
    Tavrin::SharedPtr<Tavrin::Callback> mFoundCallback;

    // Its key in the save database, and whether it was found before.
    std::string mBaseName;
    bool mGhost = false;
    Tavrin::Color mColor = NORMAL_COLOR;

    // The fade after the find, and the sprites' motion.
    float mFadeTime = -1.0f;
    bool mFadedOut = false;
    float mAlphaFactor = 1.0f;
    Tavrin::Vector2 mSpriteBaseScale{1.0f, 1.0f};
    // Radians per update.
    float mSpinRate = 0.01f;
};

} // namespace Varno
