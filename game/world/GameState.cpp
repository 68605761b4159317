// The level rules: the portal and balloon modes, the arrival test, the loss
// reasons, the star counts and the requirement checks (the count of stranded
// fluid is in GameStateStranded.cpp).
#include "game/world/GameState.h"

#include "engine/core/Logger.h"
#include "engine/core/StringHelper.h"
#include "game/objects/IcyHot.h"
#include "game/objects/InteractiveObject.h"
#include "game/objects/Spout.h"
#include "game/objects/Switch.h"
#include "game/world/World.h"

#include <cstdio>

namespace Varno {

namespace {

// Decides whether a level is won or lost. An init sets the goals or the tracked balloon, the
// notify and change callbacks record what happens in the world, and update turns that record and
// the fluid still to be had into mWon, mLost and a loss reason. Requirements read from text sit on
// top: when _hasRequirements holds, isGameWon goes by the recorded counts and names instead of
// mWon alone, and isGameOver can report a loss that update did not set.
bool liveParticles(Fluids* fluids, int fluidType)
{
    Tavrin::FluidParticleSet* set = fluids != nullptr ? fluids->getParticlesForFluid(fluidType) : nullptr;
    return set != nullptr && set->getLiveCount() > 0;
}

bool anyLiveParticles(Fluids* fluids)
{
    return liveParticles(fluids, 0) || liveParticles(fluids, 1) || liveParticles(fluids, 2);
}

// An empty list matches nothing, so a requirement that was not given cannot fail here.
bool named(std::vector<std::string> const& names, std::set<std::string> const& used)
{
    for (std::string const& name : names) {
        if (used.count(name) != 0)
            return true;
    }
    return false;
}

// The last test relies on the order of the enum: a reason placed between BALLOON_EXPLOSION and
// BALLOON_COLD_RAY counts as a pop too.
bool isPop(int reason)
{
    return reason == GameState::BALLOON_TAPPED || reason == GameState::BALLOON_STRETCHED ||
           reason == GameState::BALLOON_POPPED || (reason >= GameState::BALLOON_EXPLOSION && reason <= GameState::BALLOON_COLD_RAY);
}

} // namespace

GameState::GameState(World* world) : mWorld(world), mFluids(world != nullptr ? world->getFluids() : nullptr)
{
    reset();
}

// Clears the outcome and the counters but neither the mode nor the goals; those are set by the two
// init overloads.
void GameState::reset()
{
    mWon = false;
    mLost = false;
    mLossReason = LOSS_NONE;
    mWonTime = 0.0f;
    mSeedsCount = 0;
    mBombExplosions = 0;
    mMixExplosions = 0;
    mStrandCheckCountdown = 0;
    mSteamStranded = false;
}

void GameState::init(std::vector<InteractiveObject*> const& portals, std::vector<InteractiveObject*> const& starSeeds)
{
    mGoals.clear();
    mSecondaryGoals.clear();
    mAcceptableFluids.clear();
    mMode = MODE_PORTAL;
    // Every level load makes new fluids: a pointer kept from the last level would dangle.
    if (mWorld != nullptr)
        mFluids = mWorld->getFluids();
    for (InteractiveObject* portal : portals) {
        Goal goal;
        // A null portal still becomes a goal, and as update asks for each portal to be there and
        // on, such a level is not won by its portals.
        goal.portal = portal;
        mGoals.push_back(goal);
        if (portal == nullptr)
            continue;
        for (int fluid : portal->getAcceptableFluids()) {
            // Keeps only types within this range of the enum, so the cast below yields a real
            // fluid type.
            if (fluid >= GC::FLUID_TYPE_STEAM && fluid <= GC::FLUID_TYPE_BLACK_OOZE)
                mAcceptableFluids.insert(GC::FluidType(fluid));
        }
    }
    for (InteractiveObject* seed : starSeeds) {
        SecondaryGoal goal;
        goal.starSeed = seed;
        auto const* star = dynamic_cast<StarSeed const*>(seed);
        // A seed that is not a StarSeed, or is null, counts as a normal star.
        goal.starType = star != nullptr ? star->getStarType() : StarSeed::ST_NORMAL;
        mSecondaryGoals.push_back(goal);
    }
}

// Follows one balloon: later reports are compared with this pointer, and with a null one update
// returns at once. An earlier win or loss is wiped.
void GameState::init(InteractiveObject* balloon)
{
    mMode = MODE_BALLOON;
    mAcceptableFluids.clear();
    mSecondaryGoals.clear();
    mWon = false;
    mLost = false;
    mTrackedBalloon = balloon;
}

// Tells whether a fluid exists or can still be released, without asking about heating, cooling or
// ice. _fluidCanArriveBeyondParticles uses it for the source of a change of state; because this
// test does not call back, water from steam and steam from water cannot chase each other in
// endless recursion.
bool GameState::_fluidCanBeHad(int fluidType) const
{
    if (mWorld == nullptr)
        return false;
    if (liveParticles(mFluids, fluidType) || mWorld->hasTouchSpoutFluidType(fluidType) ||
        mWorld->hasEndlessSpoutFluidType(fluidType))
        return true;
    // A converter needs something to convert, so live fluid of any of the three types has to be
    // present.
    if (mWorld->hasConverterFluidType(fluidType) && anyLiveParticles(mFluids))
        return true;
    for (InteractiveObject* object : mWorld->getObjects()) {
        int const type = object->getObjectType();
        if (type == InteractiveObject::OT_SPOUT && !object->isMouthBlocked() && object->getFirstQueuedFluid() == fluidType)
            return true;
        if (type == InteractiveObject::OT_WATER_BALLOON && object->containsFluidType(fluidType))
            return true;
        if (type == InteractiveObject::OT_GENERATOR && object->nextFluidInQueue() == fluidType)
            return true;
    }
    return false;
}

// Needs a non-null mFluids and mWorld; update checks the fluids before it calls this in portal
// mode. Fluid already in the level answers at once, and only then are the other sources searched.
bool GameState::_fluidCanArrive(int T) const
{
    Fluids::Fluid const* fluid = mFluids->getFluid(T);
    if (fluid != nullptr && fluid->used && liveParticles(mFluids, T))
        return true;
    return _fluidCanArriveBeyondParticles(T);
}

// Looks for each way fluid T could still appear apart from its own live particles: spouts,
// converters, balloons, generators, icy-hots and changes of state. With byCooling false, water
// condensed from steam is left out.
bool GameState::_fluidCanArriveBeyondParticles(int T, bool byCooling) const
{
    if (mWorld->hasTouchSpoutFluidType(T) || mWorld->hasEndlessSpoutFluidType(T))
        return true;
    std::vector<InteractiveObject*> const& objects = mWorld->getObjects();
    bool queuedAny = false;
    for (InteractiveObject* object : objects) {
        if (object->getObjectType() != InteractiveObject::OT_SPOUT || object->isMouthBlocked())
            continue;
        int const queued = object->getFirstQueuedFluid();
        if (queued == T)
            return true;
        // Remembers that some open spout still holds another fluid, which a converter could turn
        // into T; the converter test at the end uses it.
        queuedAny = queuedAny || queued >= 0;
    }
    if (mWorld->hasConverterFluidType(T) && anyLiveParticles(mFluids))
        return true;
    for (InteractiveObject* object : objects) {
        int const type = object->getObjectType();
        if (type == InteractiveObject::OT_WATER_BALLOON && object->containsFluidType(T))
            return true;
        if (type == InteractiveObject::OT_GENERATOR && object->nextFluidInQueue() == T)
            return true;
        // Steam an icy-hot took in still drips out as water.
        if (type == InteractiveObject::OT_ICY_HOT && T == GC::FLUID_TYPE_WATER) {
            auto const* icyHot = dynamic_cast<IcyHot const*>(object);
            if (icyHot != nullptr && icyHot->getQueuedCount() > 0)
                return true;
        }
    }
    bool const frozen = !mWorld->getFrozenParticleCells().empty();
    if (T == GC::FLUID_TYPE_WATER) {
        if (byCooling && mWorld->coolingElementCount() > 0 && _fluidCanBeHad(GC::FLUID_TYPE_STEAM))
            return true;
        // One heating element is enough to turn frozen cells into water.
        if (mWorld->heatingElementCount() > 0 && frozen)
            return true;
    }
    if (T == GC::FLUID_TYPE_STEAM) {
        int const heating = mWorld->heatingElementCount();
        if (heating > 0 && _fluidCanBeHad(GC::FLUID_TYPE_WATER))
            return true;
        // Ice needs one element to become water and a second to turn that into steam, so a single
        // one does not count here, though it is enough when water itself can be had.
        if (heating >= 2 && frozen)
            return true;
    }
    // Nothing may be alive right now, yet fluid from a touch spout or a queue can still run into
    // the converter later.
    if (mWorld->hasConverterFluidType(T)) {
        bool touchSpout = false;
        for (int t = 0; t < 3; ++t)
            touchSpout = touchSpout || mWorld->hasTouchSpoutFluidType(t);
        if (touchSpout || queuedAny)
            return true;
    }
    return false;
}

// Once lost, a level stays lost and nothing moves any more; once won, the loss tests are skipped
// and only the win timer runs.
void GameState::update(float dt)
{
    if ((mMode == MODE_PORTAL && (mGoals.empty() || mFluids == nullptr)) ||
        (mMode == MODE_BALLOON && mTrackedBalloon == nullptr))
        return;
    if (mLost)
        return;
    if (!mWon) {
        if (mMode == MODE_PORTAL) {
            // Starting from true is sound because an empty goal list has already returned above.
            bool allOn = true;
            for (Goal const& goal : mGoals)
                allOn = allOn && goal.portal != nullptr && goal.portal->isOn();
            if (allOn)
                mWon = true;
            // One accepted fluid that can still arrive keeps the level open; if no fluid is
            // accepted this stays false.
            bool canArrive = false;
            for (GC::FluidType T : mAcceptableFluids) {
                if (_fluidCanArrive(T)) {
                    canArrive = true;
                    break;
                }
            }
            // Drops stuck on the way, fewer than the goals still need, cannot win the level.
            if (canArrive && _tooLittleFluidLeft())
                canArrive = false;
            InteractiveObject* killed = nullptr;
            for (InteractiveObject* object : mWorld->getObjects()) {
                if (object->getObjectType() == InteractiveObject::OT_GENERATOR && object->isBroken()) {
                    killed = object;
                    break;
                }
            }
            // Tested before the fluid, so a broken generator gives its own reason even when no
            // fluid is left either.
            if (killed != nullptr) {
                int const heat = killed->getKillHeat();
                // The sign of the heat picks the reason: above zero hot, below zero cold, zero
                // neither.
                mLossReason = heat > 0 ? LOSS_GENERATOR_KILLED_HOT
                                       : (heat < 0 ? LOSS_GENERATOR_KILLED_COLD : LOSS_GENERATOR_KILLED);
                mLost = true;
            } else if (!canArrive && !mWon) {
                // The update that fills the last goal wins: the fluid that filled
                // it is gone, which is no reason to lose.
                mLossReason = mSteamStranded ? LOSS_STEAM_STRANDED : LOSS_NO_FLUID;
                mLost = true;
            }
        } else {
            // Set by _notifyBalloonCallback between updates. The screen test below runs as well,
            // and its reason replaces this one if both hold.
            if (mBalloonEvent) {
                mLost = true;
                mLossReason = LOSS_BALLOON_POPPED;
            }
            if (mBalloonOnScreen) {
                // Only an unbroken absence counts: with a limit of 2, being away for 1.5, seen
                // once and away for 1.5 again does not lose. Exactly 2 is still allowed.
                mBalloonOffScreenTime = 0.0f;
            } else {
                mBalloonOffScreenTime += dt;
                if (mBalloonOffScreenTime > mBalloonOffScreenLimit) {
                    mLost = true;
                    mLossReason = LOSS_BALLOON_OFF_SCREEN;
                }
            }
        }
    }
    // Runs from the winning update on and stops at the first value above the wait: with a wait of
    // 1 and steps of 0.4 it goes 0.4, 0.8, 1.2 and stays there. Tests for mWonTime >= mWinWait
    // therefore remain true afterwards.
    if (mWon && mWonTime <= mWinWait)
        mWonTime += dt;
}

// Failed requirements are worked out on each call and replace the loss reason, but mLost is left
// alone.
bool GameState::isGameOver()
{
    if (_hasRequirements() && _requirementsFailed()) {
        mLossReason = LOSS_REQUIREMENTS;
        return true;
    }
    return mLost;
}

// With requirements set, a plain win does not decide by itself; _requirementsWon asks for mWon
// only when mWaitForWin is set.
bool GameState::isGameWon()
{
    if (_hasRequirements())
        return _requirementsWon();
    return mWon;
}

int GameState::getGoalOverflow() const
{
    int overflow = 0;
    for (Goal const& goal : mGoals) {
        if (goal.portal != nullptr)
            overflow += goal.portal->getOverflow();
    }
    return overflow;
}

// A type of -1 counts stars of all types, here and in the two counts below.
int GameState::getNumSecondaryGoalsOfType(int type) const
{
    int count = 0;
    for (SecondaryGoal const& goal : mSecondaryGoals)
        count += (type == -1 || goal.starType == type) ? 1 : 0;
    return _clampedCount(count);
}

int GameState::getNumSecondaryGoalSuccesses(int type) const
{
    int count = 0;
    for (SecondaryGoal const& goal : mSecondaryGoals)
        count += ((type == -1 || goal.starType == type) && goal.success) ? 1 : 0;
    return _clampedCount(count);
}

int GameState::getNumSecondaryGoalFailures(int type) const
{
    int count = 0;
    for (SecondaryGoal const& goal : mSecondaryGoals)
        count += ((type == -1 || goal.starType == type) && goal.failure) ? 1 : 0;
    return _clampedCount(count);
}

void GameState::_starChangeCallback(void* record)
{
    if (record == nullptr)
        return;
    // The cast is unchecked, so the caller must pass a StarChangeRecord.
    StarChangeRecord const* change = static_cast<StarChangeRecord const*>(record);
    for (SecondaryGoal& goal : mSecondaryGoals) {
        if (goal.starSeed == change->star) {
            goal.success = change->success;
            goal.failure = change->failure;
        }
    }
    // Seeds are counted only while a seeds requirement is set, so the requirements must be read
    // before the first star changes.
    if (mSeedsRequired >= 0 && change->success)
        ++mSeedsCount;
}

void GameState::_notifyExplosion(Tavrin::Vector2 const&, InteractiveObject* object)
{
    // An explosion with an object counts as a bomb, one without as mixing. An ignored kind is not
    // counted at all, so it affects neither the total nor the onlybombs and onlymixing tests.
    if (object != nullptr) {
        if (!mIgnoreBombs)
            ++mBombExplosions;
    } else if (!mIgnoreMixing) {
        ++mMixExplosions;
    }
}

void GameState::_notifySpoutActivity(InteractiveObject* spout)
{
    // Kept by name, so repeated use adds nothing and spouts that share a name are one to the
    // requirements.
    if (spout != nullptr)
        mUsedSpouts.insert(spout->getName());
}

void GameState::_switchChangeCallback(Switch::SwitchCallbackParameters const& change)
{
    if (change.switchObject != nullptr)
        mUsedSwitches.insert(change.switchObject->getName());
}

void GameState::_notifyBalloonCallback(BalloonRecord const& report)
{
    // Other reports stop here, so an entry in mBalloonStates means that the balloon of that name
    // has popped; the requirement tests rely on this.
    if (!isPop(report.reason))
        return;
    if (report.balloon != nullptr)
        mBalloonStates[report.balloon->getName()] = report.reason;
    if (mMode == MODE_BALLOON && report.balloon == mTrackedBalloon)
        mBalloonEvent = true;
}

void GameState::_notifyPuffwickScreenStatus(InteractiveObject* balloon, bool onScreen)
{
    // The null test matters when no balloon is tracked: two null pointers would otherwise compare
    // equal.
    if (balloon != nullptr && balloon == mTrackedBalloon)
        mBalloonOnScreen = onScreen;
}

void GameState::_notifyBalloonVacuumImpact(InteractiveObject*, InteractiveObject* object)
{
    if (object != nullptr && object == mTrackedBalloon) {
        // This is how a balloon level is won; the next update skips its loss tests and starts the
        // win timer.
        mWon = true;
        object->goScaleDown(0.5f, 0.2f);
    }
}

// ---------------------------------------------------------------- requirements

void GameState::setAdditionalRequirements(std::string const& text)
{
    // Tokens are separated by spaces and are either a bare key or key:value, with names split by
    // commas, as in "seeds:3 nospout:a,b waitforwin:1". A key not listed below is passed over
    // silently.
    for (std::string const& token : Tavrin::StringHelper::split(text, ' ')) {
        if (token.empty())
            continue;
        size_t const colon = token.find(':');
        std::string const key = token.substr(0, colon);
        // The test for npos must come first: npos + 1 wraps to 0 and would pass as a value.
        // "seeds:" with nothing after the colon has no value either.
        bool const hasValue = colon != std::string::npos && colon + 1 < token.size();
        std::string const value = hasValue ? token.substr(colon + 1) : std::string();
        auto intValue = [&value]() {
            int parsed = 0;
            // %i also takes other bases, so "0x10" reads as 16 and "010" as 8. Text that is no
            // number gives 0, which for seeds or explosions is a real requirement of none.
            if (std::sscanf(value.c_str(), "%i", &parsed) != 1)
                parsed = 0;
            return parsed;
        };
        auto names = [&value]() {
            std::vector<std::string> list;
            for (std::string const& name : Tavrin::StringHelper::split(value, ','))
                if (!name.empty())
                    list.push_back(name);
            return list;
        };
        // The two "only" keys switch each other off, so the later one in the text wins.
        if (key == "onlybombs") {
            mOnlyBombs = true;
            mOnlyMixing = false;
        } else if (key == "onlymixing") {
            mOnlyBombs = false;
            mOnlyMixing = true;
        } else if (key == "ignoremixing") {
            mIgnoreMixing = true;
        } else if (key == "ignorebombs") {
            mIgnoreBombs = true;
        } else if (key == "seeds" || key == "explosions" || key == "nospout" || key == "noswitch" ||
                   key == "waitforwin" || key == "losefluid" || key == "nofingerpop" || key == "nopop" ||
                   key == "winwait") {
            if (!hasValue) {
                Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                                       "GameState: requirement '%s' has no value, ignored", token.c_str());
                continue;
            }
            // A repeated key replaces its earlier value; only losefluid adds to what is there.
            if (key == "seeds")
                mSeedsRequired = intValue();
            else if (key == "explosions")
                mExplosionsRequired = intValue();
            else if (key == "nospout")
                mNoSpoutNames = names();
            else if (key == "noswitch")
                mNoSwitchNames = names();
            else if (key == "waitforwin")
                mWaitForWin = intValue() == 1;
            else if (key == "losefluid") {
                for (std::string const& name : names())
                    mLoseFluids.insert(GC::stringToFluidType(name));
            } else if (key == "nofingerpop")
                mNoFingerPopNames = names();
            else if (key == "nopop")
                mNoPopNames = names();
            else
                mWinWait = Tavrin::StringHelper::strToFloat(value);
        }
    }
}

bool GameState::_hasRequirements() const
{
    // A negative count means not required, so 0 is a requirement of its own.
    return mSeedsRequired >= 0 || !mNoSpoutNames.empty() || !mNoSwitchNames.empty() || mExplosionsRequired >= 0 ||
           !mLoseFluids.empty() || !mNoFingerPopNames.empty();
}

// Tells whether the requirements can no longer be met, which is not the opposite of
// _requirementsWon: in between, both are false and play goes on.
bool GameState::_requirementsFailed() const
{
    if (mSeedsRequired >= 0) {
        // Too many seeds fail at once, too few only after the win wait, so late seeds still count.
        // With seeds:3 a fourth fails immediately, while two fail when the wait is over.
        if (mSeedsCount > mSeedsRequired)
            return true;
        if (mSeedsCount < mSeedsRequired && mWon && mWonTime >= mWinWait)
            return true;
    }
    if (mExplosionsRequired >= 0) {
        int const sum = mBombExplosions + mMixExplosions;
        // Too few explosions fail as soon as the level is won, without the wait: with
        // explosions:2, a win after one fails, and so does a third explosion.
        if ((mOnlyBombs && mMixExplosions > 0) || (mOnlyMixing && mBombExplosions > 0) || sum > mExplosionsRequired ||
            (sum < mExplosionsRequired && mWon))
            return true;
    }
    if (named(mNoSpoutNames, mUsedSpouts) || named(mNoSwitchNames, mUsedSwitches))
        return true;
    for (std::string const& name : mNoFingerPopNames) {
        auto found = mBalloonStates.find(name);
        // Only a tap breaks this rule; a pop of any other kind is allowed, unlike for the nopop
        // names below.
        if (found != mBalloonStates.end() && found->second == BALLOON_TAPPED)
            return true;
    }
    for (std::string const& name : mNoPopNames) {
        if (mBalloonStates.count(name) != 0)
            return true;
    }
    return false;
}

bool GameState::_requirementsWon() const
{
    // The count must match exactly.
    if (mSeedsRequired >= 0 && mSeedsCount != mSeedsRequired)
        return false;
    int const sum = mBombExplosions + mMixExplosions;
    if (mExplosionsRequired >= 0 && sum != mExplosionsRequired)
        return false;
    if ((mOnlyBombs && mMixExplosions > 0) || (mOnlyMixing && mBombExplosions > 0))
        return false;
    if (named(mNoSpoutNames, mUsedSpouts) || named(mNoSwitchNames, mUsedSwitches))
        return false;
    for (GC::FluidType fluidType : mLoseFluids) {
        Fluids::Fluid const* fluid = mFluids != nullptr ? mFluids->getFluid(fluidType) : nullptr;
        // A fluid is lost when none of its particles live; one that is unused or cannot be found
        // counts as lost already.
        if (fluid != nullptr && fluid->used && liveParticles(mFluids, fluidType))
            return false;
    }
    for (std::string const& name : mNoFingerPopNames) {
        auto found = mBalloonStates.find(name);
        // The balloon must have popped, and not by a tap. One still whole has not failed the
        // requirement, but holds back the win.
        if (found == mBalloonStates.end() || found->second == BALLOON_TAPPED)
            return false;
    }
    for (std::string const& name : mNoPopNames) {
        if (mBalloonStates.count(name) != 0)
            return false;
    }
    // Here the ordinary win and its wait are demanded on top of all the conditions above.
    if (mWaitForWin && !(mWon && mWonTime >= mWinWait))
        return false;
    return true;
}

} // namespace Varno
