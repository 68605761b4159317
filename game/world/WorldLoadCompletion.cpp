// What a loaded level gets last: its effect sets and textures, buffers and
// meshes, and the goal's extra requirements.
#include "game/world/World.h"

#include "engine/core/CurveManager.h"
#include "engine/core/FileManager.h"
#include "engine/graphics/TextureManager.h"
#include "game/world/GameState.h"
#include "game/world/WorldTerrain.h"

#include <vector>

namespace Varno {

using Tavrin::Vector2;

// Carries out the last steps of a level load and the changes that follow a late arrival.
// _loadEffects fills the texture lists, colours and curves that effects pick from by index, and
// loadLevelDone then prepares the terrain and passes on the goal's extra requirements. A lighting
// texture's arrival lowers the shared count of pending loads and repeats the check that leads to
// loadLevelDone. When a seed object is loaded, the dirt around its position is cut away and the
// terrain polygons are rebuilt; its params point to an object pointer, not to the object.
void World::platinumSeedLoaded(void* params)
{
    InteractiveObject* object = params != nullptr ? *static_cast<InteractiveObject**>(params) : nullptr;
    if (object == nullptr || !mTerrain->hasGrid())
        return;
    Vector2 const at = object->getWorldPosition();
    _clearMaterialInCapsule(at, at, float(GC::STAR_SEED_CUT_RADIUS), std::vector<int>(1, GC::MATERIAL_DIRT), false,
                            false);
    mTerrain->rebuildPolygonsForGrid();
}

void World::_gotLightingTexture(std::string)
{
    // The count goes down before the check, so the last arrival finds it at zero and can finish
    // the load.
    mPendingLoads -= 1;
    _levelDoneLoadingCheck();
}

void World::_loadEffects()
{
    // This runs for every level, so the lists are emptied before they are filled; otherwise the
    // entries would pile up and shift.
    mCoalColors.clear();
    mCoalColors.push_back(Tavrin::Color(255, 218, 148, 255));
    mCoalColors.push_back(Tavrin::Color(255, 167, 0, 255));
    mCoalColors.push_back(Tavrin::Color(150, 10, 0, 255));

    mEffects.create(MAX_PARTICLES, MAX_TOP_PARTICLES, MAX_HAZE_PARTICLES, MAX_FAN_PARTICLES);

    Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
    auto texture = [&](std::string const& name) {
        return textures->getTexture("/Varno/Textures/" + name + ".png", Tavrin::SharedPtr<Tavrin::Callback>(),
                                    Tavrin::FileManager::PLATFORM_TAGGED_FIRST, false);
    };
    struct Run {
        char const* name;
        int count; // 0: a plain name
    };
    // The order here fixes the texture indexes: part_dig_ takes 0 to 12, part_rock_ 13 to 22,
    // part_pipe_ 23 to 31 and part_exit 32. Names that occur twice hold a separate index each, so
    // dropping a repeat would move all that follow.
    static Run const runs[] = {
        {"part_dig_", 13},          {"part_rock_", 10},       {"part_pipe_", 9},       {"part_exit", 0},
        {"part_explode_", 3},       {"part_smoke_white", 0},  {"part_spray_", 10},     {"part_gnome_dead", 0},
        {"part_gnome_dead_circle", 0}, {"part_gnome_dead_spiral", 0}, {"obj_pulse", 0}, {"part_smoke", 0},
        {"part_smoke_2", 0},        {"part_frost_", 5},       {"part_ice_shard_", 2},  {"part_frost_2", 0},
        {"part_cold_bubble_2", 0},  {"part_smoke_white", 0},  {"part_hot_bubble_2", 0}, {"part_smoke_2", 0},
        {"part_cold_bubble_2", 0},  {"part_smoke_2", 0},      {"part_hot_bubble_2", 0}, {"part_sparkle_", 3},
    };
    mParticleTextures.clear();
    for (Run const& run : runs) {
        if (run.count == 0) {
            mParticleTextures.push_back(texture(run.name));
            continue;
        }
        for (int i = 1; i <= run.count; ++i)
            mParticleTextures.push_back(texture(std::string(run.name) + std::to_string(i)));
    }
    // Effect textures begin as a copy under the same indexes. Indexes from NUM_PARTICLE_TEXTURES
    // up are aliases of particle textures, and the first negative answer ends them.
    mEffectTextures = mParticleTextures;
    for (int index = NUM_PARTICLE_TEXTURES; particleTextureIndex(index) >= 0; ++index)
        mEffectTextures.push_back(mParticleTextures[size_t(particleTextureIndex(index))]);
    mAlgaeTextures.clear();
    mCoalTextures.clear();
    for (int i = 1; i <= NUM_ALGAE_TEXTURES; ++i)
        mAlgaeTextures.push_back(texture("obj_algae_dot_" + std::to_string(i)));
    for (int i = 1; i <= NUM_COAL_TEXTURES; ++i)
        mCoalTextures.push_back(texture("obj_coal_dot_" + std::to_string(i)));

    Tavrin::CurveManager* curves = Tavrin::CurveManager::getInstancePtr();
    curves->getCurve(&mAlgaeGrowCurve, "/Varno/Curves/zero_to_one_with_bounce.xml", Tavrin::SharedPtr<Tavrin::Callback>());
    curves->getCurve(&mAlgaeRockingCurve, "/Varno/Curves/rocking_curve.xml", Tavrin::SharedPtr<Tavrin::Callback>());
    // A missing curve is the manager's placeholder, which holds no keys; the
    // manager logs it.
    if (!mAlgaeRockingCurve.isNull()) {
        // Only a curve whose keys span some length is made to cycle; with equal ends there is
        // nothing to repeat.
        Vector2 const range = mAlgaeRockingCurve->getMinMaxKeyPosition();
        if (range.y > range.x)
            mAlgaeRockingCurve->setPostLoop(Tavrin::Curve::LOOP_CYCLE);
    }
}

// Runs just before the done callback, so the terrain's polygons are built by the time the caller
// hears of the level.
void World::loadLevelDone()
{
    mTerrain->setupRenderTexture();
    mTerrain->rebuildPolygonsForGrid();
    // The game state was given its goal while the object file was read; the extra requirements are
    // added after that, and an empty text adds none.
    if (!mRequirements.empty() && mGameState)
        mGameState->setAdditionalRequirements(mRequirements);
}

} // namespace Varno
