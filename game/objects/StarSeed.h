// A star seed: a star-shaped container the player fills with one allowed
// fluid, a particle per absorb period, until it hatches; a poisoning fluid,
// an explosion or a temperature ray kills it. Each seed is one of the level's
// stars: it tells the World every change of state and the level rules
// whether it hatched or died. Its drawing is in StarSeedDrawing.cpp.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/Color.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/PositionTwoTextureColorVert.h"
#include "game/objects/InteractiveObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tavrin {
class Curve;
class Texture;
} // namespace Tavrin

namespace Varno {

class StarSeed : public InteractiveObject {
public:
    enum State : int32_t {
        SS_IDLE = 0,
        SS_WAITING = 1,
        SS_ENTERING = 2,
        // Not a state of the seed: the value a teleport jump is reported with.
        SS_TELEPORT_JUMP = 3,
        SS_HATCHED = 4,
        SS_DEAD = 5,
    };
    enum StarType : int32_t { ST_NORMAL = 0, ST_MEGA = 1, ST_BABY = 2, ST_TELEPORT = 3 };
    enum FillDirection : int32_t { FD_UP = 0, FD_DOWN = 1 };

    static constexpr float ROCKING_FACTOR = 2.0f;
    static constexpr float EXIT_TIME = 0.25f;
    static constexpr float MEGASEED_ENTRANCE_TIME = 0.75f;
    static constexpr float BABYSEED_ENTRANCE_TIME = 0.175f;
    static constexpr float TELEPORT_CIRCLE_CLEAR_TIME = 0.3f;
    static constexpr float TELEPORT_CIRCLE_NEWCLEAR_THRESHOLD = 0.25f;
    static constexpr float TELEPORT_VORTEX_TIME = 2.5f;
    // Degrees.
    static constexpr float TELEPORT_VORTEX_ROTATE = -720.0f;
    // The star's sound groups, played by the World on its reports.
    static constexpr int SOUND_GROUP_HATCH = 10;
    static constexpr int SOUND_GROUP_HATCH_STEAM = 11;
    static constexpr int SOUND_GROUP_DEATH = 12;
    static constexpr int SOUND_GROUP_STATE = 13;

    static char const* const BOB_CURVE;
    static char const* const SCALE_CURVE;
    static char const* const DEFAULT_FILL_TEXTURE;

    struct TeleportWaypoint {
        Tavrin::Vector2 position; // world
        float waitTime = 0.0f;
        float moveTime = 0.0f; // 0 jumps
        int32_t ease = EASE_NONE;
        bool cutsRock = false;
    };

    // What the state callback receives; the World reads state, position and fluidType.
    struct StarSeedStateCallbackParameters {
        StarSeed* star = nullptr;
        int32_t state = SS_IDLE;
        Tavrin::Vector2 position;
        bool flag = false;
        float radius = 0.0f;
        float power = 0.0f;
        bool cutsRock = false;
        Tavrin::Vector2 fromPosition;
        int32_t fluidType = GC::FLUID_TYPE_WATER;
    };
    // What the goal callback (the level rules) receives.
    struct StarSeedGoalCallbackParameters {
        StarSeed* star = nullptr;
        bool success = false;
        bool failure = false;
    };

    StarSeed(Tavrin::Vector2 position, float angle, Tavrin::Vector2 scale);
    ~StarSeed() override;

    void setProperties(Tavrin::PropertyList const& list) override;
    void update(float dt) override;
    void draw(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth) override;
    void particleHasCollided(Fluids* fluids, ParticleDescription const& particle, int shapeIndex,
                             bool& remove) override;
    bool shouldOccludeVacuums() override { return false; }
    void _initFinished() override;

    // Dies at once, without the fade; the World removes it after the step.
    void killMe();
    static int strToStarType(std::string const& text);
    void _curveLoadCallback(void* record);
    void _drawBGSprites(Tavrin::SpriteBatch* batch);

    void setStateCallback(Tavrin::SharedPtr<Tavrin::Callback> const& callback) { mStateCallback = callback; }
    void setGoalCallback(Tavrin::SharedPtr<Tavrin::Callback> const& callback) { mGoalCallback = callback; }

    int32_t getState() const { return mState; }
    int32_t getStarType() const { return mStarType; }
    int32_t getAbsorbed() const { return mAbsorbed; }
    int32_t getParticlesToHatch() const { return mParticlesToHatch; }
    GC::FluidType getAllowedFluid() const { return mAllowedFluid; }
    GC::FluidType getIgnoreFluid() const { return mIgnoreFluid; }
    float getCutRadius() const { return mCutRadius; }
    float getBlastPower() const { return mBlastPower; }
    float getBlastRadius() const { return mBlastRadius; }
    bool isSponge() const { return mIsSponge; }
    int32_t getSoakedCount() const { return mSoakedCount; }
    bool cutsRock() const { return mCutsRock; }
    int32_t getFillDirection() const { return mFillDirection; }
    float getFillLevel() const { return mFillLevel; }
    float getFillScroll() const { return mFillScroll; }
    bool isFillShown() const { return mShowFill; }
    Tavrin::Color getColor() const { return mColor; }
    Tavrin::SharedPtr<Tavrin::Texture> const& getFillTexture() const { return mFillTexture; }
    int32_t getVortexSpriteIndex() const { return mVortexSpriteIndex; }
    int32_t getTeleportID() const { return mTeleportID; }
    float getTeleportTimer() const { return mTeleportTimer; }
    std::vector<TeleportWaypoint> const& getWaypoints() const { return mWaypoints; }
    // The period between two absorbed particles, by kind.
    float getAbsorbPeriod() const;

private:
    void _report(int32_t state, bool flag, float radius, bool cutsRock);
    void _report(int32_t state, bool flag, float radius, bool cutsRock, Tavrin::Vector2 const& from,
                 Tavrin::Vector2 const& to);
    void _reportGoal(bool success);
    void _hatch();
    void _die();
    void _teleportStep(float dt);
    void _fadeStep(float f, bool baby);
    void _deathStep(float f);
    void _sponge();
    float _fillTarget() const;
    // The back sprites and the vortex into the batch, without the flush.
    void _queueBGSprites(Tavrin::SpriteBatch* batch);
    // Writes the six strip vertices over sprite's current frame.
    bool _projectQuad(Tavrin::Sprite* sprite, bool withFill);
    void _drawStrip();
    Tavrin::Sprite* _sprite(int index) const;

    // State and filling.
    int32_t mState = SS_IDLE;
    int32_t mStarType = ST_NORMAL;
    float mCutRadius;
    int32_t mParticlesToHatch;
    int32_t mAbsorbed = 0;
    float mStateTimer = 0.0f;
    GC::FluidType mAllowedFluid = GC::FLUID_TYPE_WATER;
    GC::FluidType mIgnoreFluid = GC::FLUID_TYPE_STEAM;
    float mBlastPower = 2000.0f;
    float mBlastRadius = 7.5f;
    bool mCutsRock = false;
    bool mIsSponge = false;
    int32_t mSoakedCount = 0;
    bool mSoakedClean = true;
    Tavrin::SharedPtr<Tavrin::Callback> mStateCallback;
    Tavrin::SharedPtr<Tavrin::Callback> mGoalCallback;

    // Bob, spin and bounce.
    Tavrin::SharedPtr<Tavrin::Curve> mBobCurve;
    Tavrin::SharedPtr<Tavrin::Curve> mScaleCurve;
    float mSpin = 0.0f;
    float mBobPhase = 0.0f;
    Tavrin::Vector2 mBaseScale;
    Tavrin::Vector2 mBasePosition;
    Tavrin::Color mColor{255, 255, 255, 255};

    // The fill drawn over sprite 2.
    bool mShowFill = true;
    Tavrin::SharedPtr<Tavrin::Texture> mFillTexture;
    int32_t mFillDirection = FD_UP;
    float mFillScroll = 0.0f;
    float mFillScrollSpeed = 1.0f;
    float mFillLevel = 0.0f;
    Tavrin::PositionTwoTextureColorVert mFillVertices[6];

    // Teleporting between waypoints, and its vortex.
    int32_t mTeleportID = 0;
    std::vector<TeleportWaypoint> mWaypoints;
    float mTeleportWaitTime = 4.0f;
    float mTeleportMoveTime = 0.0f;
    int32_t mTeleportMoveEase = EASE_NONE;
    float mTeleportTimer = 0.0f;
    int32_t mWaypointIndex = 0;
    float mLastClearRadius = 0.0f;
    int32_t mVortexSpriteIndex = -1;
    Tavrin::Vector2 mVortexBaseScale;
    Tavrin::Vector2 mLastWorldPosition;
    bool mMoveReported = false;
};

} // namespace Varno
