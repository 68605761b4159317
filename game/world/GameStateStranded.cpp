// The level rules' count of the fluid still able to reach the goals: live
// drops that can run into a goal's intake through dirt a finger may dig, ice
// that may thaw, the cells a bomb or a walled pipe may open and a fan's wind,
// or into an intake that hands them to a spout above a goal's intake; and of
// the steam that can still rise to a condenser, where the water can come of nothing else.
#include "game/world/GameState.h"

#include "game/objects/Bomb.h"
#include "game/objects/IcyHot.h"
#include "game/objects/InteractiveObject.h"
#include "game/objects/Pipe.h"
#include "game/objects/Spout.h"
#include "game/objects/TemperatureBall.h"
#include "game/world/World.h"

#include <algorithm>
#include <cmath>

namespace Varno {

bool GameState::_tooLittleFluidLeft()
{
    mSteamStranded = false;
    int remaining = 0;
    bool ballsToJudge = false;
    bool steamToJudge = false;
    for (GC::FluidType T : mAcceptableFluids) {
        // Fluid still to come from a spout, balloon, machine or change of state
        // has no count to judge by; water only cold balls may rain from steam
        // is judged by where they rest, and water only condensers may drip of
        // the steam there is by where that steam can still rise.
        if (_fluidCanArriveBeyondParticles(T)) {
            if (T != GC::FLUID_TYPE_WATER || _fluidCanArriveBeyondParticles(T, false))
                return false;
            if (_onlyColdBallsCool())
                ballsToJudge = true;
            else if (_onlyCondensersCool() && !_fluidCanArriveBeyondParticles(GC::FLUID_TYPE_STEAM))
                steamToJudge = true;
            else
                return false;
        }
        Fluids::Fluid const* fluid = mFluids->getFluid(T);
        Tavrin::FluidParticleSet* set = mFluids->getParticlesForFluid(T);
        if (fluid != nullptr && fluid->used && set != nullptr)
            remaining += set->getLiveCount();
    }
    // Frozen water thaws only by heat, and with a heating element in the level
    // the test above has kept it open: here the ice stays ice.
    bool relays = false;
    for (InteractiveObject* object : mWorld->getObjects()) {
        if (!object->passesParticlesOn())
            continue;
        // An intake's spouts are followed where they pour; what else hands drops back out is not.
        if (dynamic_cast<Spout*>(object) == nullptr)
            return false;
        relays = true;
    }
    int needed = 0;
    for (Goal const& goal : mGoals) {
        if (goal.portal != nullptr)
            needed += goal.portal->getParticlesNeeded();
    }
    if (steamToJudge) {
        if (--mStrandCheckCountdown > 0)
            return false;
        mStrandCheckCountdown = STRAND_CHECK_STEPS;
        Grid const* grid = mWorld->getGrid();
        Tavrin::Vector2 const size = grid != nullptr ? grid->getAbsCellSize() : Tavrin::Vector2(0.0f, 0.0f);
        float const cell = std::max(size.x, size.y);
        if (relays || !(cell > 0.0f) || !_levelKeepsFluidWhereItRuns())
            return false;
        Tavrin::FluidParticleSet const* steam = mFluids->getParticlesForFluid(GC::FLUID_TYPE_STEAM);
        int const live = steam != nullptr ? steam->getLiveCount() : 0;
        int const cooled = _steamThatCanBeCooled(cell);
        if (cooled >= needed)
            return false;
        int const water = _fluidThatCanArrive(needed - cooled);
        if (water + cooled >= needed)
            return false;
        // Lost for the steam shut away when it alone would have been enough.
        mSteamStranded = water + live >= needed;
        return true;
    }
    if (ballsToJudge) {
        if (--mStrandCheckCountdown > 0)
            return false;
        mStrandCheckCountdown = STRAND_CHECK_STEPS;
        if (relays || !_coldBallsStrandTheirWater())
            return false;
        return remaining < needed || _fluidThatCanArrive(needed) < needed;
    }
    // A drop an intake both counts and hands on may count twice: no bound by the plain sum then.
    if (!relays && remaining < needed)
        return true;
    // Drops stuck on a ledge below the only way out are live but no fluid
    // left; telling them apart walks the grid, so only now and then.
    if (--mStrandCheckCountdown > 0)
        return false;
    mStrandCheckCountdown = STRAND_CHECK_STEPS;
    return _fluidThatCanArrive(needed) < needed;
}

bool GameState::_onlyColdBallsCool() const
{
    int balls = 0;
    for (InteractiveObject* object : mWorld->getObjects()) {
        auto const* ball = dynamic_cast<TemperatureBall const*>(object);
        if (ball != nullptr && !ball->getRemove() && ball->getTemperatureType() == TemperatureBall::TT_COLD)
            ++balls;
    }
    return balls > 0 && balls == mWorld->coolingElementCount();
}

bool GameState::_onlyCondensersCool() const
{
    int const condensers = int(mWorld->getObjectLists().icyHots().size());
    return condensers > 0 && condensers == mWorld->coolingElementCount();
}

int GameState::_steamThatCanBeCooled(float cell)
{
    Grid const* grid = mWorld->getGrid();
    int const columns = grid->getColumns();
    int const rows = grid->getRows();
    int const up = grid->getCellSize().y < 0.0f ? -1 : 1;
    _markOpenedCells();
    mIceLasts = mWorld->heatingElementCount() <= 0;
    _markWindZones(cell);
    // A condenser takes steam that touches it; steam held under a ceiling
    // above it deepens until it does, so the open cells up to that ceiling
    // count as reaching it.
    std::vector<GridCell> targets;
    for (InteractiveObject* object : mWorld->getObjects()) {
        // Every icy-hot takes steam in, whether it cools the level or not.
        auto const* condenser = dynamic_cast<IcyHot const*>(object);
        if (condenser == nullptr || condenser->getRemove())
            continue;
        for (std::vector<Tavrin::Vector2> const& shape : condenser->getShapes()) {
            if (shape.empty())
                continue;
            GridCell const a = grid->getCellForPos(shape.front());
            GridCell low = a;
            GridCell high = a;
            for (Tavrin::Vector2 const& p : shape) {
                GridCell const c = grid->getCellForPos(p);
                low = GridCell{std::min(low.x, c.x), std::min(low.y, c.y)};
                high = GridCell{std::max(high.x, c.x), std::max(high.y, c.y)};
            }
            for (int x = std::max(0, low.x); x <= std::min(columns - 1, high.x); ++x) {
                for (int y = std::max(0, low.y); y <= std::min(rows - 1, high.y); ++y)
                    targets.push_back(GridCell{x, y});
                for (int y = (up < 0 ? low.y : high.y) + up; y >= 0 && y < rows && !_lastingAt(x, y); y += up)
                    targets.push_back(GridCell{x, y});
            }
        }
    }
    _buildReach(mCoolingReach, true, targets);
    Tavrin::FluidParticleSet const* set = mFluids->getParticlesForFluid(GC::FLUID_TYPE_STEAM);
    if (set == nullptr)
        return 0;
    int count = 0;
    for (int32_t i = 0; i <= set->getHighestIndex(); ++i) {
        Tavrin::FluidParticle const* p = set->getParticle(i);
        if (p != nullptr && p->alive && _reachedBy(mCoolingReach, grid->getCellForPos(p->pos)))
            ++count;
    }
    return count;
}

bool GameState::_coldBallsStrandTheirWater()
{
    Grid const* grid = mWorld->getGrid();
    Tavrin::Vector2 const size = grid->getAbsCellSize();
    float const cell = std::max(size.x, size.y);
    if (!(cell > 0.0f))
        return false;
    _collectIntakes(cell);
    std::vector<GridCell> targets;
    for (Intake const& intake : mIntakes)
        if (intake.feeds)
            targets.insert(targets.end(), intake.cells.begin(), intake.cells.end());
    if (targets.empty())
        return false;
    _markOpenedCells();
    mIceLasts = mWorld->heatingElementCount() <= 0;
    _markWindZones(cell);
    _buildReach(mFallingReach, false, targets);
    for (InteractiveObject* object : mWorld->getObjects()) {
        auto const* ball = dynamic_cast<TemperatureBall const*>(object);
        if (ball == nullptr || ball->getRemove() || ball->getTemperatureType() != TemperatureBall::TT_COLD)
            continue;
        // Still falling or rolling, it may yet come to rest anywhere.
        if (object->getVelocity().length() > BALL_REST_CELLS * cell)
            return false;
        if (_reachedBy(mFallingReach, grid->getCellForPos(object->getWorldPosition())))
            return false;
    }
    return true;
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
        // A fan carries drops only within the reach of its wind, which is followed.
        case InteractiveObject::OT_FAN:
            break;
        default:
            // Balloons, converters and vacuums move fluid anywhere.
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

void GameState::_markWindZones(float cell)
{
    Grid const* grid = mWorld->getGrid();
    int const columns = grid->getColumns();
    int const rows = grid->getRows();
    mZones.clear();
    mZoneMap.assign(size_t(columns) * size_t(rows), 0);
    for (InteractiveObject* object : mWorld->getObjects()) {
        if (object->getObjectType() != InteractiveObject::OT_FAN)
            continue;
        // Whether it runs now or later, on its timer or its drain's: the whole
        // reach of its wind, and a margin past it that a blown drop flies on.
        std::vector<std::vector<Tavrin::Vector2>> const& shapes = object->getShapes();
        int const zone = object->getVacuumShapeIndex();
        if (zone < 0 || size_t(zone) >= shapes.size() || shapes[size_t(zone)].size() < 3)
            continue;
        std::vector<Tavrin::Vector2> const& shape = shapes[size_t(zone)];
        Tavrin::Vector2 low = shape.front();
        Tavrin::Vector2 high = shape.front();
        for (Tavrin::Vector2 const& p : shape) {
            low = Tavrin::Vector2(std::min(low.x, p.x), std::min(low.y, p.y));
            high = Tavrin::Vector2(std::max(high.x, p.x), std::max(high.y, p.y));
        }
        Tavrin::Vector2 const margin(WIND_MARGIN_CELLS * cell, WIND_MARGIN_CELLS * cell);
        GridCell const a = grid->getCellForPos(low - margin);
        GridCell const b = grid->getCellForPos(high + margin);
        mZones.emplace_back();
        for (int y = std::max(0, std::min(a.y, b.y)); y <= std::min(rows - 1, std::max(a.y, b.y)); ++y)
            for (int x = std::max(0, std::min(a.x, b.x)); x <= std::min(columns - 1, std::max(a.x, b.x)); ++x) {
                mZones.back().push_back(GridCell{x, y});
                mZoneMap[size_t(y) * size_t(columns) + size_t(x)] = 1;
            }
    }
}

bool GameState::_openedAt(int x, int y) const
{
    Grid const* grid = mWorld->getGrid();
    return x >= 0 && y >= 0 && x < grid->getColumns() && y < grid->getRows() &&
           mOpenedMap[size_t(y) * size_t(grid->getColumns()) + size_t(x)] != 0;
}

bool GameState::_inWindAt(GridCell const& c) const
{
    Grid const* grid = mWorld->getGrid();
    return c.x >= 0 && c.y >= 0 && c.x < grid->getColumns() && c.y < grid->getRows() &&
           mZoneMap[size_t(c.y) * size_t(grid->getColumns()) + size_t(c.x)] != 0;
}

bool GameState::_lastingAt(int x, int y) const
{
    if (_openedAt(x, y))
        return false;
    World::MaterialInfo const* info = mWorld->getMaterialInfo(x, y);
    if (info == nullptr)
        return false;
    // Without heat in the level, ice stays as long as rock does.
    return FluidReach::isLasting(info->material) || (mIceLasts && info->material == GC::MATERIAL_ICE);
}

void GameState::_buildReach(FluidReach& reach, bool rising, std::vector<GridCell> const& targets)
{
    Grid const* grid = mWorld->getGrid();
    bool const rowsDown = grid->getCellSize().y < 0.0f;
    auto material = [this](int x, int y) { return _lastingAt(x, y) ? int(GC::MATERIAL_ROCK) : int(GC::MATERIAL_EMPTY); };
    mReachTargets = targets;
    mZoneDelivers.assign(mZones.size(), 0);
    for (;;) {
        reach.build(grid->getColumns(), grid->getRows(), rowsDown, rising, material, mReachTargets);
        // A drop anywhere in a fan's wind may be blown to any cell of it: once
        // one of them leads on to an intake, all of them do.
        bool grew = false;
        for (size_t z = 0; z < mZones.size(); ++z) {
            if (mZoneDelivers[z] != 0)
                continue;
            for (GridCell const& c : mZones[z]) {
                if (!_lastingAt(c.x, c.y) && reach.reaches(c)) {
                    mZoneDelivers[z] = 1;
                    break;
                }
            }
            if (mZoneDelivers[z] == 0)
                continue;
            for (GridCell const& c : mZones[z])
                if (!_lastingAt(c.x, c.y))
                    mReachTargets.push_back(c);
            grew = true;
        }
        if (!grew)
            return;
    }
}

void GameState::_markStuckPools(int fluidType, Tavrin::FluidParticleSet const& set, FluidReach const& ways)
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
        // A fan may blow it on at any moment.
        GridCell const c = grid->getCellForPos(p->pos);
        still = still && !_inWindAt(c);
        if (still) {
            // Dirt beside it may be dug, ice melt, algae be eaten: the drop may run again.
            bool held = false;
            for (int y = c.y - 1; y <= c.y + 1 && !held; ++y)
                for (int x = c.x - 1; x <= c.x + 1 && !held; ++x) {
                    World::MaterialInfo const* info = mWorld->getMaterialInfo(x, y);
                    held = _openedAt(x, y) || (info != nullptr && info->material != GC::MATERIAL_EMPTY && !_lastingAt(x, y));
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
                fallsIn = fallsIn || (mHeld[size_t(i)] != 0 && _fallsIntoIntake(c, fall, ways));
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

bool GameState::_fallsIntoIntake(GridCell const& from, int fall, FluidReach const& reach) const
{
    Grid const* grid = mWorld->getGrid();
    int const columns = grid->getColumns();
    int const rows = grid->getRows();
    // Beside the drop's own column too: the hole dug under it is wider than one cell.
    for (int x = from.x - 1; x <= from.x + 1; ++x) {
        if (x < 0 || x >= columns)
            continue;
        // Only a drop let fall through what is dug under it lands moving; one
        // with nothing but air down to the rock rests on it already.
        bool dug = false;
        for (int y = from.y; y >= 0 && y < rows; y += fall) {
            if (mIntakeMap[size_t(y) * size_t(columns) + size_t(x)] != 0)
                return true;
            if (_lastingAt(x, y)) {
                if (dug && _runsOffStep(GridCell{x, y - fall}, fall, reach))
                    return true;
                break;
            }
            World::MaterialInfo const* info = mWorld->getMaterialInfo(x, y);
            dug = dug || (info != nullptr && info->material != GC::MATERIAL_EMPTY);
        }
    }
    return false;
}

bool GameState::_runsOffStep(GridCell const& landing, int fall, FluidReach const& reach) const
{
    Grid const* grid = mWorld->getGrid();
    int const below = landing.y + fall;
    if (below < 0 || below >= grid->getRows())
        return false;
    // Only open cells: a film does not run sideways into a hole dug beside it.
    auto open = [this](int x, int y) {
        World::MaterialInfo const* info = mWorld->getMaterialInfo(x, y);
        return info != nullptr && info->material == GC::MATERIAL_EMPTY;
    };
    for (int side = -1; side <= 1; side += 2) {
        for (int d = 1; d <= FILM_RUN_CELLS; ++d) {
            int const x = landing.x + side * d;
            if (x < 0 || x >= grid->getColumns() || !open(x, landing.y))
                break;
            // Off the step's edge the film is water on the move, no longer at rest.
            if (open(x, below)) {
                if (_reachedBy(reach, GridCell{x, below}))
                    return true;
                break;
            }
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

void GameState::_collectIntakes(float cell)
{
    Grid const* grid = mWorld->getGrid();
    mIntakes.clear();
    std::vector<Spout const*> spouts;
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
        GridCell const centre = grid->getCellForPos(intake.position);
        int const r = int(std::ceil(intake.radius / cell));
        for (int y = centre.y - r; y <= centre.y + r; ++y)
            for (int x = centre.x - r; x <= centre.x + r; ++x) {
                if (x >= 0 && y >= 0 && x < grid->getColumns() && y < grid->getRows() &&
                    intake.contains(grid->getCellPos(GridCell{x, y})))
                    intake.cells.push_back(GridCell{x, y});
            }
        intake.feeds = !spout->getGenerators().empty();
        // Where the spouts it hands its drops to let them out again.
        for (Spout* out : spout->getConnectedSpouts())
            if (out != nullptr)
                intake.mouths.push_back(grid->getCellForPos(out->getMouthPosition()));
        mIntakes.push_back(intake);
    }
}

bool GameState::_reachedBy(FluidReach const& reach, GridCell const& c)
{
    // A drop pressed into a wall's cell counts by the cells beside it.
    return reach.reaches(c) || reach.reaches(GridCell{c.x + 1, c.y}) || reach.reaches(GridCell{c.x - 1, c.y}) ||
           reach.reaches(GridCell{c.x, c.y + 1}) || reach.reaches(GridCell{c.x, c.y - 1});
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
    _collectIntakes(cell);
    bool feeding = false;
    bool relays = false;
    for (Intake const& intake : mIntakes) {
        feeding = feeding || intake.feeds;
        relays = relays || !intake.mouths.empty();
    }
    // Fluid that goes in some other way is not judged here.
    if (!feeding)
        return limit;
    // Relays are followed for what falls; steam handed on is not judged.
    if (relays && mAcceptableFluids.count(GC::FLUID_TYPE_STEAM) != 0)
        return limit;
    _markOpenedCells();
    mIceLasts = mWorld->heatingElementCount() <= 0;
    _markWindZones(cell);

    // The intakes a relay's spouts pour into, each by its own map, and how
    // many times a drop each takes can still count.
    mChain.reset(int(mIntakes.size()));
    for (size_t i = 0; i < mIntakes.size(); ++i)
        mChain.setFeedsGoal(int(i), mIntakes[i].feeds);
    if (relays) {
        mIntakeReach.resize(mIntakes.size());
        for (size_t k = 0; k < mIntakes.size(); ++k)
            _buildReach(mIntakeReach[k], false, mIntakes[k].cells);
        for (size_t j = 0; j < mIntakes.size(); ++j)
            for (GridCell const& mouth : mIntakes[j].mouths)
                for (size_t k = 0; k < mIntakes.size(); ++k)
                    if (_reachedBy(mIntakeReach[k], mouth))
                        mChain.addRelay(int(j), int(k));
    }
    std::vector<int32_t> const counts = mChain.counts();
    mIntakeCells.clear();
    for (size_t k = 0; k < mIntakes.size(); ++k)
        if (counts[k] != 0)
            mIntakeCells.insert(mIntakeCells.end(), mIntakes[k].cells.begin(), mIntakes[k].cells.end());

    // Every fluid's still drops are looked at, so each look compares with the one before.
    for (int T = GC::FLUID_TYPE_STEAM; T <= GC::FLUID_TYPE_BLACK_OOZE; ++T) {
        if (mAcceptableFluids.count(GC::FluidType(T)) == 0)
            mLastLook[T].clear();
    }
    bool builtFalling = false;
    bool builtRising = false;
    int count = 0;
    bool endless = false;
    size_t const cells = size_t(grid->getColumns()) * size_t(grid->getRows());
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
            _buildReach(reach, rising, mIntakeCells);
            // What a film falls straight into: the intakes and the wind that leads to them.
            std::vector<uint8_t>& into = rising ? mRisingTargetMap : mFallingTargetMap;
            into.assign(cells, 0);
            for (GridCell const& c : mReachTargets)
                into[size_t(c.y) * size_t(grid->getColumns()) + size_t(c.x)] = 1;
            built = true;
        }
        mIntakeMap = rising ? mRisingTargetMap : mFallingTargetMap;
        _markStuckPools(T, *set, reach);
        for (int32_t i = 0; i <= set->getHighestIndex(); ++i) {
            Tavrin::FluidParticle const* p = set->getParticle(i);
            if (p == nullptr || !p->alive)
                continue;
            GridCell const c = grid->getCellForPos(p->pos);
            if (!_reachedBy(reach, c) || mStuck[size_t(i)] == 1)
                continue;
            int32_t weight = 1;
            if (relays) {
                // The most that one of the intakes it can run into pays out.
                weight = 0;
                for (size_t k = 0; k < mIntakes.size(); ++k) {
                    if (counts[k] == 0 || !_reachedBy(mIntakeReach[k], c))
                        continue;
                    if (counts[k] == IntakeChain::UNBOUNDED)
                        endless = true;
                    weight = std::max(weight, counts[k]);
                }
            }
            count += weight;
        }
    }
    return endless ? limit : count;
}

} // namespace Varno
