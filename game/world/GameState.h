// The level rules of one World: whether the level is won or lost and why,
// the star seeds saved, and the extra conditions a level's requirement text adds.
#pragma once

#include "engine/core/Vector2.h"
#include "game/app/GameConstants.h"
#include "game/objects/StarSeed.h"
#include "game/objects/Switch.h"
#include "game/objects/WaterBalloon.h"
#include "game/world/FluidReach.h"
#include "game/world/IntakeChain.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Tavrin {
class FluidParticleSet;
struct FluidParticle;
} // namespace Tavrin

namespace Varno {

class Fluids;
class InteractiveObject;
class World;

class GameState {
public:
    static constexpr int NUM_SECONDARY_GOALS = 3;

    enum Mode : int32_t { MODE_PORTAL = 0, MODE_BALLOON = 1 };
    enum LossReason : int32_t {
        LOSS_NONE = 0,
        LOSS_NO_FLUID = 1,
        LOSS_GENERATOR_KILLED = 2,
        LOSS_GENERATOR_KILLED_HOT = 3,
        LOSS_GENERATOR_KILLED_COLD = 4,
        LOSS_REQUIREMENTS = 5,
        LOSS_BALLOON_POPPED = 6,
        LOSS_BALLOON_OFF_SCREEN = 7,
        // The goals' water could only come of steam, and the steam that would
        // have been enough can no longer rise to anything that cools it.
        LOSS_STEAM_STRANDED = 8,
    };
    // The water balloon's reasons for a report; 3, 4 and 5 are not pops.
    enum BalloonReason : int32_t {
        BALLOON_TAPPED = 0,
        BALLOON_STRETCHED = 1,
        BALLOON_POPPED = 2,
        BALLOON_FLUID_ADDED = 3,
        BALLOON_FLUID_FROM_SPOUT = 4,
        BALLOON_OFF_SPOUT = 5,
        BALLOON_EXPLOSION = 6,
        BALLOON_OBJECT_HIT = 7,
        BALLOON_FLOATER_HIT = 8,
        BALLOON_HOT_RAY = 9,
        BALLOON_COLD_RAY = 10,
    };

    struct Goal {
        InteractiveObject* portal = nullptr;
        bool flag = false;
    };
    struct SecondaryGoal {
        InteractiveObject* starSeed = nullptr;
        bool success = false;
        bool failure = false;
        int32_t starType = 0;
    };
    // What a star seed's goal callback reports.
    typedef StarSeed::StarSeedGoalCallbackParameters StarChangeRecord;
    // What a water balloon's callback reports.
    typedef WaterBalloon::WaterBalloonCallbackParameters BalloonRecord;

    explicit GameState(World* world);

    void reset();
    // Portal mode: one goal per portal, one secondary goal per star seed.
    void init(std::vector<InteractiveObject*> const& portals, std::vector<InteractiveObject*> const& starSeeds);
    // Balloon mode: one tracked balloon.
    void init(InteractiveObject* balloon);
    void update(float dt);
    bool isGameOver();
    bool isGameWon();
    int getLossReason() const { return mLossReason; }
    int getMode() const { return mMode; }
    int getGoalOverflow() const;
    int getNumSecondaryGoalsOfType(int type) const;
    int getNumSecondaryGoalSuccesses(int type) const;
    int getNumSecondaryGoalFailures(int type) const;

    // The in-game camera: whether the tracked balloon is in view.
    void _notifyPuffwickScreenStatus(InteractiveObject* balloon, bool onScreen);
    void audioUpdate(float, bool) {}

    // The requirement text: "key" or "key:value" tokens separated by spaces.
    void setAdditionalRequirements(std::string const& text);

private:
    // The World hands the rules its objects' reports.
    friend class World;

    // Reports from the World and the level objects.
    void _starChangeCallback(void* record);
    void _notifyExplosion(Tavrin::Vector2 const& pos, InteractiveObject* object);
    void _notifySpoutActivity(InteractiveObject* spout);
    void _switchChangeCallback(Switch::SwitchCallbackParameters const& change);
    void _notifyBalloonCallback(BalloonRecord const& report);
    void _notifyBalloonVacuumImpact(InteractiveObject* vacuum, InteractiveObject* object);
    void _addParticleCallback(void*) {}

    bool _hasRequirements() const;
    bool _requirementsFailed() const;
    bool _requirementsWon() const;
    bool _fluidCanArrive(int fluidType) const;
    // The arrival test without its first case, the live particles of the type;
    // without byCooling, water from steam a cooling element may turn is left out.
    bool _fluidCanArriveBeyondParticles(int fluidType, bool byCooling = true) const;
    // Every cooling element of the level is a cold temperature ball.
    bool _onlyColdBallsCool() const;
    // Every cold ball rests where the water it makes of steam can run into no
    // goal's intake, whatever is dug: steam it meets there rains to no use.
    bool _coldBallsStrandTheirWater();
    // Only live particles can still reach the goals, and fewer than they still need.
    bool _tooLittleFluidLeft();
    // Every cooling element of the level is a condenser (an icy-hot), which stays where it is.
    bool _onlyCondensersCool() const;
    // The live steam drops that can still rise into a condenser through
    // whatever may be dug, melt or be blown, and so come down as water.
    int _steamThatCanBeCooled(float cell);
    // Of the live particles of the goals' fluids, those that can still run into
    // a goal's intake, each weighed by how often the intakes it reaches count
    // it; limit itself when the level holds something that may carry fluid
    // anywhere (a balloon, a converter), or a drop can come round to count again.
    int _fluidThatCanArrive(int limit);
    bool _levelKeepsFluidWhereItRuns() const;
    // The forwarding intakes: where each takes drops, whether it feeds a goal,
    // and where the spouts it hands them to let them out.
    void _collectIntakes(float cell);
    // The cells a bomb still to go off or a walled pipe may open to fluid, whatever their material.
    void _markOpenedCells();
    bool _openedAt(int x, int y) const;
    // The cells a fan's wind may blow a drop across, a zone a fan.
    void _markWindZones(float cell);
    bool _inWindAt(GridCell const& c) const;
    // Whether the cell holds what nothing in the level can open: rock, solid,
    // and ice where no heat can thaw it.
    bool _lastingAt(int x, int y) const;
    // A reach map to the targets, grown by every fan's wind that leads to them;
    // the targets it ended with are left in mReachTargets.
    void _buildReach(FluidReach& reach, bool rising, std::vector<GridCell> const& targets);
    static bool _reachedBy(FluidReach const& reach, GridCell const& c);
    // Marks the still pools of a set that nothing can move again: every drop
    // of the pool has stayed within half a cell since the last look, none is
    // in an intake's pull, and no cell beside it can be dug or melt away, or
    // the pool is a film that could only fall from where it rests, and falls
    // into no intake from there.
    void _markStuckPools(int fluidType, Tavrin::FluidParticleSet const& set, FluidReach const& ways);
    // Whether a drop let fall straight from the cell, or a cell beside it,
    // meets an intake before lasting rock, or, let through what is dug under
    // it, lands on a step of rock it runs off towards one.
    bool _fallsIntoIntake(GridCell const& from, int fall, FluidReach const& reach) const;
    // Whether open air beside a landed drop drops away within FILM_RUN_CELLS,
    // to a cell the reach map leads from to an intake.
    bool _runsOffStep(GridCell const& landing, int fall, FluidReach const& reach) const;
    // Live particles, a spout, converter, balloon or generator that gives the type.
    bool _fluidCanBeHad(int fluidType) const;
    int _clampedCount(int count) const { return count < 0 ? 0 : (count > NUM_SECONDARY_GOALS ? NUM_SECONDARY_GOALS : count); }

    std::set<GC::FluidType> mAcceptableFluids;
    std::vector<Goal> mGoals;
    std::vector<SecondaryGoal> mSecondaryGoals;
    World* mWorld;
    Fluids* mFluids = nullptr;
    InteractiveObject* mTrackedBalloon = nullptr;
    bool mWon = false;
    bool mLost = false;
    int mLossReason = LOSS_NONE;
    int mMode = MODE_PORTAL;
    bool mWaitForWin = true;
    float mWonTime = 0.0f;
    float mWinWait = -1.0f;
    int mSeedsRequired = -1;
    int mSeedsCount = 0;
    std::vector<std::string> mNoSpoutNames;
    std::set<std::string> mUsedSpouts;
    std::vector<std::string> mNoSwitchNames;
    std::set<std::string> mUsedSwitches;
    int mExplosionsRequired = -1;
    int mBombExplosions = 0;
    int mMixExplosions = 0;
    bool mOnlyBombs = false;
    bool mOnlyMixing = false;
    bool mIgnoreMixing = false;
    bool mIgnoreBombs = false;
    std::set<GC::FluidType> mLoseFluids;
    std::vector<std::string> mNoFingerPopNames;
    std::vector<std::string> mNoPopNames;
    std::map<std::string, int> mBalloonStates;
    bool mBalloonOnScreen = true;
    float mBalloonOffScreenTime = 0.0f;
    float mBalloonOffScreenLimit = 2.0f;
    bool mBalloonEvent = false;

    // Stranded fluid: looked for every STRAND_CHECK_STEPS updates, on maps
    // made afresh from the terrain of that moment.
    static constexpr int STRAND_CHECK_STEPS = 30;
    // A cold ball slower than this many cells a second is at rest.
    static constexpr float BALL_REST_CELLS = 1.0f;
    int mStrandCheckCountdown = 0;
    FluidReach mFallingReach;
    FluidReach mRisingReach;
    // Steam's ways up to the condensers, and whether the last loss came of
    // steam shut away from them.
    FluidReach mCoolingReach;
    bool mSteamStranded = false;
    // Where an intake takes drops: its pull's polygon, or a small disc round
    // it, and the cells that covers; whether it feeds a goal's generator; the
    // mouths of the spouts it hands drops on to.
    struct Intake {
        std::vector<Tavrin::Vector2> const* pull = nullptr;
        Tavrin::Vector2 position;
        float radius = 0.0f;
        std::vector<GridCell> cells;
        bool feeds = false;
        std::vector<GridCell> mouths;
        bool contains(Tavrin::Vector2 const& p) const;
    };
    std::vector<Intake> mIntakes;
    // Per intake, its own map, followed from a relay's mouths.
    std::vector<FluidReach> mIntakeReach;
    IntakeChain mChain;
    // The cells of the intakes whose drops still count.
    std::vector<GridCell> mIntakeCells;
    // What a film may fall straight into, for the fluid looked at and by way.
    std::vector<uint8_t> mIntakeMap;
    std::vector<uint8_t> mFallingTargetMap;
    std::vector<uint8_t> mRisingTargetMap;
    std::vector<uint8_t> mOpenedMap;
    bool mIceLasts = false;
    // Cells past a fan's wind that a blown drop may still fly to.
    static constexpr float WIND_MARGIN_CELLS = 3.0f;
    std::vector<std::vector<GridCell>> mZones;
    std::vector<uint8_t> mZoneMap;
    std::vector<uint8_t> mZoneDelivers;
    std::vector<GridCell> mReachTargets;
    // A pool at rest of no more than this many drops to a column it covers is a film.
    static constexpr int FILM_DEPTH = 2;
    // A film let fall runs on from where it lands only off a step this near:
    // a staircase of rock carries it down, a floor keeps it.
    static constexpr int FILM_RUN_CELLS = 3;
    std::vector<uint8_t> mColumnSeen;
    // Per fluid, where each slot's drop was at the last look (NaN for none).
    std::vector<Tavrin::Vector2> mLastLook[3];
    std::vector<uint8_t> mStill;
    // Per slot, the drop rests against something that may be dug or melt away.
    std::vector<uint8_t> mHeld;
    std::vector<uint8_t> mStuck;
    std::vector<int32_t> mPoolQueue;
};

} // namespace Varno
