// A bomb that fluid lights: it swallows the first particle that touches it,
// flashes, then explodes. The blast itself is the World's; the bomb plays its
// animations and sounds and reports each change of state with its position,
// blast radius and power.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "game/objects/InteractiveObject.h"

#include <cstdint>

namespace Varno {

class Bomb : public InteractiveObject {
public:
    enum BombState : int32_t { BS_IDLE = 0, BS_LIT = 2, BS_EXPLODING = 3, BS_DONE = 4 };

    static constexpr int SOUND_GROUP_FLASH = 60;
    static constexpr int SOUND_GROUP_EXPLODE = 61;

    // What the state callback receives; valid only during the call.
    struct BombStateCallbackParameters {
        Bomb* bomb = nullptr;
        int32_t state = BS_IDLE;
        Tavrin::Vector2 position;
        float radius = 0.0f;
        float power = 0.0f;
    };

    Bomb(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale);
    ~Bomb() override;

    void setProperties(Tavrin::PropertyList const& list) override;
    void update(float dt) override;
    void particleHasCollided(Fluids* fluids, ParticleDescription const& particle, int shape, bool& remove) override;
    void _initFinished() override;

    // Lights an idle bomb: it flashes first, or explodes at once when immediate
    // (set off by another explosion). A bomb already lit ignores it.
    void setToExplode(bool immediate);
    void _explosionAnimationFinished(void* record);

    int32_t getBombState() const { return mBombState; }
    int32_t getAbsorbed() const { return mAbsorbed; }
    int32_t getHatchCapacity() const { return mHatchCapacity; }
    float getBlastRadius() const { return mBlastRadius; }
    float getBlastPower() const { return mBlastPower; }
    void setStateChangeCallback(Tavrin::SharedPtr<Tavrin::Callback> const& callback) { mStateChangeCallback = callback; }

private:
    void _report(BombState state);
    // Plays an animation on the first sprite; false when it cannot be played.
    bool _play(char const* animation);
    void _explodeNow();

    // Where it stands, and the particles it swallowed while idle.
    int32_t mBombState = BS_IDLE;
    int32_t mHatchCapacity;
    int32_t mAbsorbed = 0;
    // Seconds since the last swallowed particle, or since it was lit.
    float mAbsorbTimer = 0.0f;
    // The blast it hands the World.
    float mBlastPower = 4000.0f;
    float mBlastRadius = 15.0f;
    // Without its explode animation a lit bomb goes off in its next update.
    bool mExplodeWithoutAnimation = false;
    // The World's state callback, and the first sprite's animation callback.
    Tavrin::SharedPtr<Tavrin::Callback> mStateChangeCallback;
    Tavrin::SharedPtr<Tavrin::Callback> mAnimationCallback;
};

} // namespace Varno
