// The level rules: the portal and balloon modes, the arrival test, the loss
// reasons, the star counts and the requirement checks.
#include "game/world/GameState.h"

#include "engine/core/Logger.h"
#include "engine/core/StringHelper.h"
#include "game/objects/Bomb.h"
#include "game/objects/IcyHot.h"
#include "game/objects/InteractiveObject.h"
#include "game/objects/Pipe.h"
#include "game/objects/Spout.h"
#include "game/objects/Switch.h"
#include "game/world/World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Varno {

namespace {

bool liveParticles(Fluids* fluids, int fluidType)
{
    Tavrin::FluidParticleSet* set = fluids != nullptr ? fluids->getParticlesForFluid(fluidType) : nullptr;
    return set != nullptr && set->getLiveCount() > 0;
}

bool anyLiveParticles(Fluids* fluids)
{
    return liveParticles(fluids, 0) || liveParticles(fluids, 1) || liveParticles(fluids, 2);
}

bool named(std::vector<std::string> const& names, std::set<std::string> const& used)
{
    for (std::string const& name : names) {
        if (used.count(name) != 0)
            return true;
    }
    return false;
}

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
        goal.portal = portal;
        mGoals.push_back(goal);
        if (portal == nullptr)
            continue;
        for (int fluid : portal->getAcceptableFluids()) {
            if (fluid >= GC::FLUID_TYPE_STEAM && fluid <= GC::FLUID_TYPE_BLACK_OOZE)
                mAcceptableFluids.insert(GC::FluidType(fluid));
        }
    }
    for (InteractiveObject* seed : starSeeds) {
        SecondaryGoal goal;
        goal.starSeed = seed;
        auto const* star = dynamic_cast<StarSeed const*>(seed);
        goal.starType = star != nullptr ? star->getStarType() : StarSeed::ST_NORMAL;
        mSecondaryGoals.push_back(goal);
    }
}

void GameState::init(InteractiveObject* balloon)
{
    mMode = MODE_BALLOON;
    mAcceptableFluids.clear();
    mSecondaryGoals.clear();
    mWon = false;
    mLost = false;
    mTrackedBalloon = balloon;
}

bool GameState::_fluidCanBeHad(int fluidType) const
{
    if (mWorld == nullptr)
        return false;
    if (liveParticles(mFluids, fluidType) || mWorld->hasTouchSpoutFluidType(fluidType) ||
        mWorld->hasEndlessSpoutFluidType(fluidType))
        return true;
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

bool GameState::_fluidCanArrive(int T) const
{
    Fluids::Fluid const* fluid = mFluids->getFluid(T);
    if (fluid != nullptr && fluid->used && liveParticles(mFluids, T))
        return true;
    return _fluidCanArriveBeyondParticles(T);
}

bool GameState::_fluidCanArriveBeyondParticles(int T) const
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
        if (mWorld->coolingElementCount() > 0 && _fluidCanBeHad(GC::FLUID_TYPE_STEAM))
            return true;
        if (mWorld->heatingElementCount() > 0 && frozen)
            return true;
    }
    if (T == GC::FLUID_TYPE_STEAM) {
        int const heating = mWorld->heatingElementCount();
        if (heating > 0 && _fluidCanBeHad(GC::FLUID_TYPE_WATER))
            return true;
        if (heating >= 2 && frozen)
            return true;
    }
    if (mWorld->hasConverterFluidType(T)) {
        bool touchSpout = false;
        for (int t = 0; t < 3; ++t)
            touchSpout = touchSpout || mWorld->hasTouchSpoutFluidType(t);
        if (touchSpout || queuedAny)
            return true;
    }
    return false;
}

bool GameState::_tooLittleFluidLeft()
{
    int remaining = 0;
    for (GC::FluidType T : mAcceptableFluids) {
        // Fluid still to come from a spout, balloon, machine or change of state has no count to judge by.
        if (_fluidCanArriveBeyondParticles(T))
            return false;
        Fluids::Fluid const* fluid = mFluids->getFluid(T);
        Tavrin::FluidParticleSet* set = mFluids->getParticlesForFluid(T);
        if (fluid != nullptr && fluid->used && set != nullptr)
            remaining += set->getLiveCount();
    }
    // Frozen water may thaw by ways the list above does not name.
    if (!mWorld->getFrozenParticleCells().empty())
        return false;
    // A particle that can count for two goals makes the sum no bound.
    for (InteractiveObject* object : mWorld->getObjects()) {
        if (object->passesParticlesOn())
            return false;
    }
    int needed = 0;
    for (Goal const& goal : mGoals) {
        if (goal.portal != nullptr)
            needed += goal.portal->getParticlesNeeded();
    }
    if (remaining < needed)
        return true;
    // Drops stuck on a ledge below the only way out are live but no fluid
    // left; telling them apart walks the grid, so only now and then.
    if (--mStrandCheckCountdown > 0)
        return false;
    mStrandCheckCountdown = STRAND_CHECK_STEPS;
    return _fluidThatCanArrive(needed) < needed;
}

bool GameState::_levelKeepsFluidWhereItRuns() const
{
    for (InteractiveObject* object : mWorld->getObjects()) {
        if (object->isDraggable())
            return false;
        switch (object->getObjectType()) {
        case InteractiveObject::OT_PORTAL:
        case InteractiveObject::OT_DOOR:
        case InteractiveObject::OT_GENERATOR:
        case InteractiveObject::OT_SPOUT:
        case InteractiveObject::OT_STAR_SEED:
        case InteractiveObject::OT_COLLECTIBLE:
        case InteractiveObject::OT_SWITCH:
        case InteractiveObject::OT_PLAIN:
        // Obstacles, and what turns fluid to another state or steers a beam:
        // none of them carries a drop past rock.
        case InteractiveObject::OT_ALGAE_HIDER:
        case InteractiveObject::OT_FLOATER:
        case InteractiveObject::OT_GRATE:
        case InteractiveObject::OT_ICY_HOT:
        case InteractiveObject::OT_MIRROR:
        case InteractiveObject::OT_MIRROR_STOPPER:
        case InteractiveObject::OT_TEMPERATURE_BALL:
        case InteractiveObject::OT_TEMPERATURE_RAY:
        // A walled pipe and a bomb still to go off open their own cells only.
        case InteractiveObject::OT_PIPE:
        case InteractiveObject::OT_BOMB:
            break;
        default:
            // Fans, balloons, converters and vacuums move fluid anywhere.
            return false;
        }
    }
    return true;
}

void GameState::_markOpenedCells()
{
    Grid const* grid = mWorld->getGrid();
    int const columns = grid->getColumns();
    int const rows = grid->getRows();
    mOpenedMap.assign(size_t(columns) * size_t(rows), 0);
    auto open = [&](Tavrin::Vector2 const& low, Tavrin::Vector2 const& high, Tavrin::Vector2 const* centre, float radius) {
        GridCell const a = grid->getCellForPos(low);
        GridCell const b = grid->getCellForPos(high);
        for (int y = std::max(0, std::min(a.y, b.y)); y <= std::min(rows - 1, std::max(a.y, b.y)); ++y)
            for (int x = std::max(0, std::min(a.x, b.x)); x <= std::min(columns - 1, std::max(a.x, b.x)); ++x) {
                if (centre == nullptr || (grid->getCellPos(GridCell{x, y}) - *centre).length() <= radius)
                    mOpenedMap[size_t(y) * size_t(columns) + size_t(x)] = 1;
            }
    };
    for (InteractiveObject* object : mWorld->getObjects()) {
        if (object->getObjectType() == InteractiveObject::OT_BOMB) {
            // Its blast clears rock and throws the fluid about within its radius.
            auto const* bomb = dynamic_cast<Bomb const*>(object);
            if (bomb == nullptr || bomb->getBombState() == Bomb::BS_DONE)
                continue;
            Tavrin::Vector2 const centre = object->getWorldPosition();
            float const r = bomb->getBlastRadius();
            open(centre - Tavrin::Vector2(r, r), centre + Tavrin::Vector2(r, r), &centre, r);
        } else if (object->getObjectType() == InteractiveObject::OT_PIPE) {
            auto const* pipe = dynamic_cast<Pipe const*>(object);
            if (pipe == nullptr || !pipe->generatesCollision())
                continue;
            // Its walls may lead fluid through rock: every cell of its outline's box.
            for (std::vector<Tavrin::Vector2> const& shape : object->getShapes()) {
                if (shape.empty())
                    continue;
                Tavrin::Vector2 low = shape.front();
                Tavrin::Vector2 high = shape.front();
                for (Tavrin::Vector2 const& p : shape) {
                    low = Tavrin::Vector2(std::min(low.x, p.x), std::min(low.y, p.y));
                    high = Tavrin::Vector2(std::max(high.x, p.x), std::max(high.y, p.y));
                }
                open(low, high, nullptr, 0.0f);
            }
        }
    }
}

bool GameState::_openedAt(int x, int y) const
{
    Grid const* grid = mWorld->getGrid();
    return x >= 0 && y >= 0 && x < grid->getColumns() && y < grid->getRows() &&
           mOpenedMap[size_t(y) * size_t(grid->getColumns()) + size_t(x)] != 0;
}

bool GameState::_lastingAt(int x, int y) const
{
    if (_openedAt(x, y))
        return false;
    World::MaterialInfo const* info = mWorld->getMaterialInfo(x, y);
    return info != nullptr && FluidReach::isLasting(info->material);
}

void GameState::_markStuckPools(int fluidType, Tavrin::FluidParticleSet const& set)
{
    Grid const* grid = mWorld->getGrid();
    Tavrin::Vector2 const size = grid->getAbsCellSize();
    float const cell = std::max(size.x, size.y);
    size_t const slots = size_t(set.getHighestIndex() + 1);
    std::vector<Tavrin::Vector2>& last = mLastLook[fluidType];
    float const unseen = std::nanf("");
    if (last.size() < slots)
        last.resize(slots, Tavrin::Vector2(unseen, unseen));
    mStill.assign(slots, 0);
    mHeld.assign(slots, 0);
    mStuck.assign(slots, 0);
    for (size_t i = 0; i < slots; ++i) {
        Tavrin::FluidParticle const* p = set.getParticle(int32_t(i));
        if (p == nullptr || !p->alive) {
            last[i] = Tavrin::Vector2(unseen, unseen);
            continue;
        }
        bool still = !std::isnan(last[i].x) && (p->pos - last[i]).length() < 0.5f * cell;
        for (Intake const& intake : mIntakes)
            still = still && !intake.contains(p->pos);
        if (still) {
            // Dirt beside it may be dug, ice melt, algae be eaten: the drop may run again.
            GridCell const c = grid->getCellForPos(p->pos);
            bool held = false;
            for (int y = c.y - 1; y <= c.y + 1 && !held; ++y)
                for (int x = c.x - 1; x <= c.x + 1 && !held; ++x) {
                    World::MaterialInfo const* info = mWorld->getMaterialInfo(x, y);
                    held = _openedAt(x, y) || (info != nullptr && info->material != GC::MATERIAL_EMPTY &&
                                               !FluidReach::isLasting(info->material));
                }
            mHeld[i] = held ? 1 : 0;
        }
        mStill[i] = still ? 1 : 0;
        last[i] = p->pos;
    }
    // A pool is stuck only as a whole: one drop that may move can set the rest going.
    float const h = GC::FluidDescriptions[fluidType].h;
    float const reach = GC::POOL_H_SCALE_STANDARD * (h > 0.0f ? h : 2.5f);
    std::vector<uint8_t>& seen = mStuck;
    mColumnSeen.assign(size_t(grid->getColumns()), 0);
    int const fall = (grid->getCellSize().y < 0.0f) == (fluidType != GC::FLUID_TYPE_STEAM) ? 1 : -1;
    for (size_t first = 0; first < slots; ++first) {
        Tavrin::FluidParticle const* p = set.getParticle(int32_t(first));
        if (p == nullptr || !p->alive || seen[first] != 0)
            continue;
        mPoolQueue.clear();
        mPoolQueue.push_back(int32_t(first));
        seen[first] = 2;
        bool still = true;
        bool held = false;
        bool fallsIn = false;
        int columns = 0;
        for (size_t k = 0; k < mPoolQueue.size(); ++k) {
            int32_t const i = mPoolQueue[k];
            Tavrin::FluidParticle const* a = set.getParticle(i);
            still = still && mStill[size_t(i)] != 0;
            if (still) {
                held = held || mHeld[size_t(i)] != 0;
                GridCell const c = grid->getCellForPos(a->pos);
                if (c.x >= 0 && size_t(c.x) < mColumnSeen.size() && mColumnSeen[size_t(c.x)] == 0) {
                    mColumnSeen[size_t(c.x)] = 1;
                    ++columns;
                }
                fallsIn = fallsIn || (mHeld[size_t(i)] != 0 && _fallsIntoIntake(c, fall));
            }
            for (size_t j = 0; j < slots; ++j) {
                Tavrin::FluidParticle const* b = set.getParticle(int32_t(j));
                if (seen[j] != 0 || b == nullptr || !b->alive || (b->pos - a->pos).length() >= reach)
                    continue;
                seen[j] = 2;
                mPoolQueue.push_back(int32_t(j));
            }
        }
        // A film at rest spreads where it lands and runs no further: opened
        // beneath, it reaches an intake only by falling straight into it. A
        // deeper pool pushes on through whatever is dug for it.
        bool const film = int(mPoolQueue.size()) <= FILM_DEPTH * columns;
        for (int32_t i : mPoolQueue) {
            GridCell const c = grid->getCellForPos(set.getParticle(i)->pos);
            if (c.x >= 0 && size_t(c.x) < mColumnSeen.size())
                mColumnSeen[size_t(c.x)] = 0;
        }
        bool const stuck = still && (!held || (film && !fallsIn));
        for (int32_t i : mPoolQueue)
            seen[size_t(i)] = stuck ? 1 : 2;
    }
}

bool GameState::_fallsIntoIntake(GridCell const& from, int fall) const
{
    Grid const* grid = mWorld->getGrid();
    int const columns = grid->getColumns();
    int const rows = grid->getRows();
    // Beside the drop's own column too: the hole dug under it is wider than one cell.
    for (int x = from.x - 1; x <= from.x + 1; ++x) {
        if (x < 0 || x >= columns)
            continue;
        for (int y = from.y; y >= 0 && y < rows; y += fall) {
            if (mIntakeMap[size_t(y) * size_t(columns) + size_t(x)] != 0)
                return true;
            if (_lastingAt(x, y))
                break;
        }
    }
    return false;
}

bool GameState::Intake::contains(Tavrin::Vector2 const& p) const
{
    if (pull == nullptr)
        return (p - position).length() <= radius;
    bool inside = false;
    std::vector<Tavrin::Vector2> const& poly = *pull;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
            p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            inside = !inside;
    }
    return inside;
}

int GameState::_fluidThatCanArrive(int limit)
{
    Grid const* grid = mWorld->getGrid();
    if (grid == nullptr || !_levelKeepsFluidWhereItRuns())
        return limit;
    Tavrin::Vector2 const size = grid->getAbsCellSize();
    float const cell = std::max(size.x, size.y);
    if (!(cell > 0.0f))
        return limit;
    // The intakes: forwarding spouts, with the reach of their pull.
    mIntakes.clear();
    mIntakeCells.clear();
    for (InteractiveObject* object : mWorld->getObjects()) {
        auto const* spout = dynamic_cast<Spout const*>(object);
        if (spout == nullptr || spout->getSpoutType() != Spout::ST_FORWARDER)
            continue;
        Intake intake;
        intake.position = object->getWorldPosition();
        intake.radius = 2.0f * cell;
        std::vector<std::vector<Tavrin::Vector2>> const& shapes = object->getShapes();
        int const pull = object->getVacuumShapeIndex();
        if (object->isVacuumOn() && pull >= 0 && size_t(pull) < shapes.size() && shapes[size_t(pull)].size() >= 3) {
            intake.pull = &shapes[size_t(pull)];
            for (Tavrin::Vector2 const& corner : *intake.pull)
                intake.radius = std::max(intake.radius, (corner - intake.position).length());
        }
        mIntakes.push_back(intake);
        GridCell const centre = grid->getCellForPos(intake.position);
        int const r = int(std::ceil(intake.radius / cell));
        for (int y = centre.y - r; y <= centre.y + r; ++y)
            for (int x = centre.x - r; x <= centre.x + r; ++x) {
                if (x >= 0 && y >= 0 && x < grid->getColumns() && y < grid->getRows() &&
                    intake.contains(grid->getCellPos(GridCell{x, y})))
                    mIntakeCells.push_back(GridCell{x, y});
            }
    }
    // Fluid that goes in some other way is not judged here.
    if (mIntakes.empty())
        return limit;
    mIntakeMap.assign(size_t(grid->getColumns()) * size_t(grid->getRows()), 0);
    for (GridCell const& c : mIntakeCells)
        mIntakeMap[size_t(c.y) * size_t(grid->getColumns()) + size_t(c.x)] = 1;
    _markOpenedCells();
    auto material = [this](int x, int y) { return _lastingAt(x, y) ? int(GC::MATERIAL_ROCK) : int(GC::MATERIAL_EMPTY); };
    bool const rowsDown = grid->getCellSize().y < 0.0f;
    // Every fluid's still drops are looked at, so each look compares with the one before.
    for (int T = GC::FLUID_TYPE_STEAM; T <= GC::FLUID_TYPE_BLACK_OOZE; ++T) {
        if (mAcceptableFluids.count(GC::FluidType(T)) == 0)
            mLastLook[T].clear();
    }
    bool builtFalling = false;
    bool builtRising = false;
    int count = 0;
    // Every set is looked at in full, so its still drops are known at the next look.
    for (GC::FluidType T : mAcceptableFluids) {
        Fluids::Fluid const* fluid = mFluids->getFluid(T);
        Tavrin::FluidParticleSet const* set = mFluids->getParticlesForFluid(T);
        if (fluid == nullptr || !fluid->used || set == nullptr)
            continue;
        bool const rising = T == GC::FLUID_TYPE_STEAM;
        FluidReach& reach = rising ? mRisingReach : mFallingReach;
        bool& built = rising ? builtRising : builtFalling;
        if (!built) {
            reach.build(grid->getColumns(), grid->getRows(), rowsDown, rising, material, mIntakeCells);
            built = true;
        }
        _markStuckPools(T, *set);
        for (int32_t i = 0; i <= set->getHighestIndex(); ++i) {
            Tavrin::FluidParticle const* p = set->getParticle(i);
            if (p == nullptr || !p->alive)
                continue;
            GridCell const c = grid->getCellForPos(p->pos);
            // A drop pressed into a wall's cell counts by the cells beside it.
            bool const reached = reach.reaches(c) || reach.reaches(GridCell{c.x + 1, c.y}) ||
                                 reach.reaches(GridCell{c.x - 1, c.y}) || reach.reaches(GridCell{c.x, c.y + 1}) ||
                                 reach.reaches(GridCell{c.x, c.y - 1});
            if (!reached || mStuck[size_t(i)] == 1)
                continue;
            ++count;
        }
    }
    return count;
}

void GameState::update(float dt)
{
    if ((mMode == MODE_PORTAL && (mGoals.empty() || mFluids == nullptr)) ||
        (mMode == MODE_BALLOON && mTrackedBalloon == nullptr))
        return;
    if (mLost)
        return;
    if (!mWon) {
        if (mMode == MODE_PORTAL) {
            bool allOn = true;
            for (Goal const& goal : mGoals)
                allOn = allOn && goal.portal != nullptr && goal.portal->isOn();
            if (allOn)
                mWon = true;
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
            if (killed != nullptr) {
                int const heat = killed->getKillHeat();
                mLossReason = heat > 0 ? LOSS_GENERATOR_KILLED_HOT
                                       : (heat < 0 ? LOSS_GENERATOR_KILLED_COLD : LOSS_GENERATOR_KILLED);
                mLost = true;
            } else if (!canArrive && !mWon) {
                // The update that fills the last goal wins: the fluid that filled
                // it is gone, which is no reason to lose.
                mLossReason = LOSS_NO_FLUID;
                mLost = true;
            }
        } else {
            if (mBalloonEvent) {
                mLost = true;
                mLossReason = LOSS_BALLOON_POPPED;
            }
            if (mBalloonOnScreen) {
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
    if (mWon && mWonTime <= mWinWait)
        mWonTime += dt;
}

bool GameState::isGameOver()
{
    if (_hasRequirements() && _requirementsFailed()) {
        mLossReason = LOSS_REQUIREMENTS;
        return true;
    }
    return mLost;
}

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
    StarChangeRecord const* change = static_cast<StarChangeRecord const*>(record);
    for (SecondaryGoal& goal : mSecondaryGoals) {
        if (goal.starSeed == change->star) {
            goal.success = change->success;
            goal.failure = change->failure;
        }
    }
    if (mSeedsRequired >= 0 && change->success)
        ++mSeedsCount;
}

void GameState::_notifyExplosion(Tavrin::Vector2 const&, InteractiveObject* object)
{
    if (object != nullptr) {
        if (!mIgnoreBombs)
            ++mBombExplosions;
    } else if (!mIgnoreMixing) {
        ++mMixExplosions;
    }
}

void GameState::_notifySpoutActivity(InteractiveObject* spout)
{
    if (spout != nullptr)
        mUsedSpouts.insert(spout->getName());
}

void GameState::_switchChangeCallback(void* record)
{
    auto const* change = static_cast<Switch::SwitchCallbackParameters const*>(record);
    if (change != nullptr && change->switchObject != nullptr)
        mUsedSwitches.insert(change->switchObject->getName());
}

void GameState::_notifyBalloonCallback(void* record)
{
    BalloonRecord const* report = static_cast<BalloonRecord const*>(record);
    if (report == nullptr || !isPop(report->reason))
        return;
    if (report->balloon != nullptr)
        mBalloonStates[report->balloon->getName()] = report->reason;
    if (mMode == MODE_BALLOON && report->balloon == mTrackedBalloon)
        mBalloonEvent = true;
}

void GameState::_notifyPuffwickScreenStatus(InteractiveObject* balloon, bool onScreen)
{
    if (balloon != nullptr && balloon == mTrackedBalloon)
        mBalloonOnScreen = onScreen;
}

void GameState::_notifyBalloonVacuumImpact(InteractiveObject*, InteractiveObject* object)
{
    if (object != nullptr && object == mTrackedBalloon) {
        mWon = true;
        object->goScaleDown(0.5f, 0.2f);
    }
}

// ---------------------------------------------------------------- requirements

void GameState::setAdditionalRequirements(std::string const& text)
{
    for (std::string const& token : Tavrin::StringHelper::split(text, ' ')) {
        if (token.empty())
            continue;
        size_t const colon = token.find(':');
        std::string const key = token.substr(0, colon);
        bool const hasValue = colon != std::string::npos && colon + 1 < token.size();
        std::string const value = hasValue ? token.substr(colon + 1) : std::string();
        auto intValue = [&value]() {
            int parsed = 0;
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
    return mSeedsRequired >= 0 || !mNoSpoutNames.empty() || !mNoSwitchNames.empty() || mExplosionsRequired >= 0 ||
           !mLoseFluids.empty() || !mNoFingerPopNames.empty();
}

bool GameState::_requirementsFailed() const
{
    if (mSeedsRequired >= 0) {
        if (mSeedsCount > mSeedsRequired)
            return true;
        if (mSeedsCount < mSeedsRequired && mWon && mWonTime >= mWinWait)
            return true;
    }
    if (mExplosionsRequired >= 0) {
        int const sum = mBombExplosions + mMixExplosions;
        if ((mOnlyBombs && mMixExplosions > 0) || (mOnlyMixing && mBombExplosions > 0) || sum > mExplosionsRequired ||
            (sum < mExplosionsRequired && mWon))
            return true;
    }
    if (named(mNoSpoutNames, mUsedSpouts) || named(mNoSwitchNames, mUsedSwitches))
        return true;
    for (std::string const& name : mNoFingerPopNames) {
        auto found = mBalloonStates.find(name);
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
        if (fluid != nullptr && fluid->used && liveParticles(mFluids, fluidType))
            return false;
    }
    for (std::string const& name : mNoFingerPopNames) {
        auto found = mBalloonStates.find(name);
        if (found == mBalloonStates.end() || found->second == BALLOON_TAPPED)
            return false;
    }
    for (std::string const& name : mNoPopNames) {
        if (mBalloonStates.count(name) != 0)
            return false;
    }
    if (mWaitForWin && !(mWon && mWonTime >= mWinWait))
        return false;
    return true;
}

} // namespace Varno
