// The World: level loading, the frame and touches, collisions, the
// terrain's clean-up, edge strips, collision segments and meshes, and drawing.
#include "game/world/World.h"

#include "engine/animation/AnimationEventCallbackParameters.h"
#include "engine/animation/CharacterManager.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/core/AchievementManager.h"
#include "engine/core/CurveManager.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/StringHelper.h"
#include "engine/core/VectorTools.h"
#include "engine/core/XML.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/particles/ParticleSet.h"
#include "engine/particles/RibbonParticleSet.h"
#include "game/fluids/FluidBackgroundDrawParameters.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/particles/ParticleSet.h"
#include "engine/sound/SoundManager.h"
#include "game/app/GameSettings.h"
#include "game/objects/Door.h"
#include "game/objects/Floater.h"
#include "game/objects/Pipe.h"
#include "game/objects/Generator.h"
#include "game/objects/Portal.h"
#include "game/world/GameState.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Varno {

using Tavrin::Vector2;

namespace {

constexpr float DEG_TO_RAD = 0.017453292f;
constexpr int BLOCK = 1 << GC::VIS_BLOCK_SHIFT_SIZE;

float dot(Vector2 const& a, Vector2 const& b) { return a.x * b.x + a.y * b.y; }

GridCell cellAt(int x, int y)
{
    GridCell c;
    c.x = x;
    c.y = y;
    return c;
}

GridCell stepCell(GridCell c, int direction)
{
    if (direction == World::EDGE_UP)
        --c.y;
    else if (direction == World::EDGE_RIGHT)
        ++c.x;
    else if (direction == World::EDGE_DOWN)
        ++c.y;
    else
        --c.x;
    return c;
}

int rotate(int direction, World::MovementDirection pass)
{
    if (pass == World::MOVE_FORWARD)
        return direction == 1 ? 8 : direction == 2 ? 1 : direction == 4 ? 2 : 4;
    return direction == 1 ? 2 : direction == 2 ? 4 : direction == 4 ? 8 : 1;
}

bool emptyish(int material)
{
    return material == GC::MATERIAL_EMPTY || material == GC::MATERIAL_ALGAE || material == GC::MATERIAL_COAL;
}

bool open(int material) { return material == GC::MATERIAL_EMPTY || material == GC::MATERIAL_ALGAE; }

// Whole text as a decimal integer; false for anything else.
bool readWholeInt(std::string const& text, long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end != nullptr && *end == '\0';
}

// "%i,%i"; numbers that do not parse count as 0.
GridCell parseCell(std::string const& text)
{
    int x = 0;
    int y = 0;
    if (std::sscanf(text.c_str(), "%d,%d", &x, &y) < 2)
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "World: cell '%s' does not parse, 0 taken", text.c_str());
    return cellAt(x, y);
}

std::map<std::string, World::ObjectCreator>& objectTypes()
{
    static std::map<std::string, World::ObjectCreator> table;
    return table;
}

// The kinds of object the game ships, by lower-case "Type"; a registered row wins.
std::map<std::string, World::ObjectCreator> const& builtInObjectTypes()
{
    static std::map<std::string, World::ObjectCreator> const table = {
        {"pipe", [](World&, Vector2 const& position, float angle, Vector2 const& cellSize) -> InteractiveObject* {
             return new Pipe(position, angle, cellSize);
         }},
        {"door", [](World&, Vector2 const& position, float angle,
                    Vector2 const& cellSize) -> InteractiveObject* { return new Door(position, angle, cellSize); }},
        {"generator", [](World&, Vector2 const& position, float angle,
                         Vector2 const& cellSize) -> InteractiveObject* { return new Generator(position, angle, cellSize); }},
        {"portal", [](World&, Vector2 const& position, float angle,
                      Vector2 const& cellSize) -> InteractiveObject* { return new Portal(position, angle, cellSize); }},
        {"spout",
         [](World& world, Vector2 const& position, float angle, Vector2 const& cellSize) -> InteractiveObject* {
             auto* spout = new Spout(position, angle, cellSize, world.getFluids());
             spout->setStateCallback(Tavrin::SharedPtr<Tavrin::Callback>(
                 new Tavrin::MemberCallback<World>(&world, &World::_spoutStateChangeCallback)));
             spout->setFanCallbacks(
                 Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<World>(&world, &World::_fanCallback)),
                 Tavrin::SharedPtr<Tavrin::Callback>(
                     new Tavrin::MemberCallback<World>(&world, &World::_fanParticleCallback)));
             return spout;
         }},
    };
    return table;
}

World::ObjectCreator const* findObjectType(std::string const& type)
{
    auto row = objectTypes().find(type);
    if (row != objectTypes().end() && row->second)
        return &row->second;
    auto builtIn = builtInObjectTypes().find(type);
    if (builtIn != builtInObjectTypes().end() && builtIn->second)
        return &builtIn->second;
    return nullptr;
}

// "Property" children with both attributes; others are skipped and logged.
void readProperties(_xmlNode* node, Tavrin::PropertyList& list)
{
    for (_xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<char const*>(child->name), "Property") != 0)
            continue;
        std::string name;
        std::string value;
        if (!Tavrin::XML::readAttribute(child, "name", name) || !Tavrin::XML::readAttribute(child, "value", value)) {
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "World: a Property without name or value is skipped");
            continue;
        }
        list.setValueForKey(name, Tavrin::Property(value));
    }
}

_xmlNode* childNamed(_xmlNode* node, char const* name)
{
    _xmlNode* found = nullptr;
    for (_xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<char const*>(child->name), name) == 0)
            found = child;
    }
    return found;
}

} // namespace

void World::registerObjectType(std::string const& lowerCaseType, ObjectCreator creator)
{
    objectTypes()[lowerCaseType] = creator;
}

void World::clearObjectTypes() { objectTypes().clear(); }

// ---------------------------------------------------------------- lifecycle

World::World(float cellSize, int minGridWidth) : mCellSize(cellSize), mMinGridWidth(minGridWidth), mUVScale(1, 1)
{
    _initLookupTables();
    mFillVerts.reserve(size_t(GC::MATERIAL_FILL_MAX_VERTS));
    mEdgeVerts.reserve(size_t(GC::MATERIAL_EDGE_MAX_VERTS));
    mSpoutSounds.resize(NUM_SPOUT_SOUNDS);
    mSpoutSoundTimers.assign(NUM_SPOUT_SOUNDS, 0.0f);
    mFanSounds.resize(NUM_FAN_SOUNDS);
    mFanTimers.assign(NUM_FAN_SOUNDS, -1.0f);
    mFanCounts.assign(NUM_FAN_SOUNDS, 0);
    mLaserSounds.resize(NUM_LASER_SOUNDS);
    mLaserCounts.assign(NUM_LASER_SOUNDS, 0);
    _requestSounds();
    mGameState.reset(new GameState(this));
    _calcUVScaleFactor();
}

World::~World()
{
    mGrid.reset();
    mMaterialGrid.reset();
    mCellMarks.reset();
    mFluids.reset();
    mGameState.reset();
    _cleanupVboVao();
    mFillVBOs.reset();
    mOutlineVBOs.reset();
    mVisBlockRedraw.reset();
    mVisBlockGrid.reset();
    _deleteObjects();
    mParticles.reset();
    mTopParticles.reset();
    mHazeParticles.reset();
    mFanRibbons.reset();
    mFanRibbonsBack.reset();
}

void World::_calcUVScaleFactor()
{
    float const s = 1.0f / ((float(mMinGridWidth) + 1.0f) * mCellSize);
    mUVScale = Vector2(s, -s);
}

void World::_deleteObjects()
{
    _clearObjectLists();
    while (!mObjects.empty()) {
        InteractiveObject* object = mObjects.back();
        mObjects.pop_back();
        delete object;
    }
}

void World::addObject(InteractiveObject* object)
{
    if (object == nullptr)
        return;
    object->setWorld(this);
    mObjects.push_back(object);
}

std::vector<InteractiveObject*>* World::_objectVector(ObjectList list)
{
    return const_cast<std::vector<InteractiveObject*>*>(static_cast<World const*>(this)->_objectVector(list));
}

std::vector<InteractiveObject*> const* World::_objectVector(ObjectList list) const
{
    switch (list) {
    case OL_PORTALS: return &mPortals;
    case OL_SPOUTS: return &mSpouts;
    case OL_STAR_SEEDS: return &mStarSeeds;
    case OL_ICY_HOTS: return &mIcyHots;
    case OL_LIT_BOMBS: return &mLitBombs;
    case OL_PRESSED_SWITCHES: return &mPressedSwitches;
    default: return nullptr;
    }
}

void World::listObject(ObjectList list, InteractiveObject* object)
{
    // Only objects the World owns: anything else would outlive its entry.
    if (object == nullptr || std::find(mObjects.begin(), mObjects.end(), object) == mObjects.end()) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "World: an object the World does not hold is not listed");
        return;
    }
    if (list == OL_SWITCH_ANIMS) {
        mSwitchAnims[object] = SwitchAnimInfo();
    } else if (list == OL_BONUS_BALLOON) {
        mBonusBalloon = object;
    } else if (list == OL_BONUS_VACUUM) {
        mBonusVacuum = object;
    } else if (std::vector<InteractiveObject*>* entries = _objectVector(list)) {
        if (std::find(entries->begin(), entries->end(), object) == entries->end())
            entries->push_back(object);
    }
}

bool World::isObjectListed(ObjectList list, InteractiveObject const* object) const
{
    if (object == nullptr)
        return false;
    if (list == OL_SWITCH_ANIMS) {
        for (auto const& entry : mSwitchAnims) {
            if (entry.first == object)
                return true;
        }
        return false;
    }
    if (list == OL_BONUS_BALLOON)
        return mBonusBalloon == object;
    if (list == OL_BONUS_VACUUM)
        return mBonusVacuum == object;
    std::vector<InteractiveObject*> const* entries = _objectVector(list);
    return entries != nullptr && std::find(entries->begin(), entries->end(), object) != entries->end();
}

void World::_clearObjectLists()
{
    mPortals.clear();
    mSpouts.clear();
    mStarSeeds.clear();
    mIcyHots.clear();
    mLitBombs.clear();
    mPressedSwitches.clear();
    mSwitchAnims.clear();
    mBonusBalloon = nullptr;
    mBonusVacuum = nullptr;
}

World::MaterialInfo const* World::getMaterialInfo(int column, int row) const
{
    if (!_cellInGrid(column, row))
        return nullptr;
    return &mMaterialGrid->at(column, row);
}

bool World::_cellInGrid(int x, int y) const
{
    return mGrid != nullptr && x >= 0 && y >= 0 && x < mGrid->getColumns() && y < mGrid->getRows();
}

int World::_materialAt(int x, int y) const
{
    if (!_cellInGrid(x, y))
        return GC::MATERIAL_EMPTY;
    return mMaterialGrid->at(x, y).material;
}

void World::_initLookupTables()
{
    int const bits[9] = {1, 2, 4, 8, 0, 16, 32, 64, 128};
    mContourBits.assign(bits, bits + 9);
    for (int code = 0; code < 256; ++code) {
        int count = 0;
        for (int b = 0; b < 8; ++b)
            count += (code >> b) & 1;
        if (count <= 2)
            mRemovableContours.insert(code);
    }
    int const extra[] = {13,  19,  30,  42,  54,  57,  60,  62,  71,  75,  84,  102, 108, 110,
                         120, 126, 139, 153, 156, 189, 195, 200, 203, 209, 210, 219, 226, 231};
    mRemovableContours.insert(std::begin(extra), std::end(extra));

    struct Row {
        int forward;
        int backward;
        float sx, sy, ex, ey;
        int after;
        int before;
    };
    Row const rows[16] = {
        {1, 1, 1, 1, 1, 1, -1, -1},    {2, 8, -1, 1, 1, 1, 8, 1},     {4, 1, 1, 1, 1, -1, 1, 2},
        {4, 8, 1, 1, 1, 1, 1, -1},     {8, 2, 1, -1, -1, -1, 2, 4},   {2, 8, -1, 1, 1, 1, 8, 1},
        {8, 1, 1, -1, 1, -1, 2, -1},   {8, 8, 1, -1, 1, 1, 2, -1},    {1, 4, -1, -1, -1, 1, 4, 8},
        {2, 4, -1, 1, -1, 1, 8, -1},   {4, 1, 1, 1, 1, -1, 1, -1},    {4, 4, 1, 1, -1, 1, 1, -1},
        {1, 2, -1, -1, -1, -1, 4, -1}, {2, 2, -1, 1, -1, -1, 8, -1},  {1, 1, -1, -1, 1, -1, 4, -1},
        {1, 1, 1, 1, 1, 1, -1, -1},
    };
    for (int i = 0; i < 16; ++i) {
        mEdgeTypeInfo[i].forwardDir = rows[i].forward;
        mEdgeTypeInfo[i].backwardDir = rows[i].backward;
        mEdgeTypeInfo[i].startCorner = Vector2(rows[i].sx, rows[i].sy);
        mEdgeTypeInfo[i].endCorner = Vector2(rows[i].ex, rows[i].ey);
        mEdgeTypeInfo[i].runTypes[0] = rows[i].after;
        mEdgeTypeInfo[i].runTypes[1] = rows[i].before;
    }

    mOutlineTextures.assign(4, Tavrin::SharedPtr<Tavrin::Texture>());
    char const* const outlines[4] = {nullptr, "/Varno/Textures/material_outline_dirt.png",
                                     "/Varno/Textures/material_outline_rock.png",
                                     "/Varno/Textures/material_outline_ice.png"};
    for (int m = 1; m < 4; ++m)
        mOutlineTextures[size_t(m)] = Tavrin::TextureManager::getInstancePtr()->getTexture(
            outlines[m], Tavrin::SharedPtr<Tavrin::Callback>(), Tavrin::FileManager::PLATFORM_TAGGED_FIRST, false);
    mRockUVOffsets[1] = Vector2(-7.2f, 6.0f);
    mRockUVOffsets[2] = Vector2(12.0f, -8.0f);
    mRockUVAngles[1] = 0.5f * DEG_TO_RAD;
    mRockUVAngles[2] = -0.9f * DEG_TO_RAD;
    mMaterialColors[0] = Tavrin::Color::White;
    mMaterialColors[1] = Tavrin::Color(140, 140, 140, 255);
    mMaterialColors[2] = Tavrin::Color(200, 200, 200, 255);
    mMaterialColors[3] = Tavrin::Color::White;
}

// ---------------------------------------------------------------- sounds

void World::_requestSounds()
{
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    auto bound = [this](void (World::*method)(void*)) {
        return Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<World>(this, method));
    };
    Tavrin::PropertyList const none;
    sounds->newSoundFromGroup(SG_DIG, bound(&World::_gotOtherSE), none);
    for (int t = 0; t < NUM_SPOUT_SOUNDS; ++t)
        sounds->newSoundFromGroup(SG_SPOUT + t, bound(&World::_gotSpoutSE), none);
    sounds->newSoundFromGroup(SG_SWITCH, bound(&World::_gotOtherSE), none);
    sounds->newSoundFromGroup(SG_FAN_BLOWING, bound(&World::_gotFanSE), none);
    sounds->newSoundFromGroup(SG_FAN_SUCKING, bound(&World::_gotFanSE), none);
    sounds->newSoundFromGroup(SG_VACUUM, bound(&World::_gotOtherSE), none);
    for (int t = 0; t < NUM_LASER_SOUNDS; ++t)
        sounds->newSoundFromGroup(SG_LASER + t, bound(&World::_gotLaserSE), none);
}

int World::_soundTypeOf(void* params, int firstGroup, int count, int step,
                        Tavrin::SharedPtr<Tavrin::SoundEffectInstance>& sound)
{
    auto* record = static_cast<Tavrin::SoundManager::SoundEffectInstanceLoadedParameters*>(params);
    if (record == nullptr || record->instance.isNull())
        return -1;
    int const offset = record->group - firstGroup;
    if (offset < 0 || offset % step != 0 || offset / step >= count) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "World: sound of group %d is not one this list files; ignored", record->group);
        return -1;
    }
    sound = record->instance;
    return offset / step;
}

void World::_gotOtherSE(void* params)
{
    auto* record = static_cast<Tavrin::SoundManager::SoundEffectInstanceLoadedParameters*>(params);
    if (record == nullptr || record->instance.isNull())
        return;
    if (record->group == SG_DIG)
        mDigSound = record->instance;
    else if (record->group == SG_SWITCH)
        mSwitchSound = record->instance;
    else if (record->group == SG_VACUUM)
        mVacuumSound = record->instance;
}

void World::_gotSpoutSE(void* params)
{
    Tavrin::SharedPtr<Tavrin::SoundEffectInstance> sound;
    int const type = _soundTypeOf(params, SG_SPOUT, NUM_SPOUT_SOUNDS, 1, sound);
    if (type >= 0) {
        mSpoutSounds[size_t(type)] = sound;
        mSpoutSoundTimers[size_t(type)] = 0.0f;
    }
}

void World::_gotFanSE(void* params)
{
    Tavrin::SharedPtr<Tavrin::SoundEffectInstance> sound;
    int const type = _soundTypeOf(params, SG_FAN_BLOWING, NUM_FAN_SOUNDS, SG_FAN_SUCKING - SG_FAN_BLOWING, sound);
    if (type >= 0) {
        mFanSounds[size_t(type)] = sound;
        mFanTimers[size_t(type)] = -1.0f;
        mFanCounts[size_t(type)] = 0;
    }
}

void World::_gotLaserSE(void* params)
{
    Tavrin::SharedPtr<Tavrin::SoundEffectInstance> sound;
    int const type = _soundTypeOf(params, SG_LASER, NUM_LASER_SOUNDS, 1, sound);
    if (type >= 0) {
        mLaserSounds[size_t(type)] = sound;
        mLaserCounts[size_t(type)] = 0;
    }
}

namespace {

bool isPlaying(Tavrin::SharedPtr<Tavrin::SoundEffectInstance> const& sound)
{
    return !sound.isNull() && sound->getState() == Tavrin::SoundEffectInstance::STATE_PLAYING;
}

void pauseIfPlaying(Tavrin::SharedPtr<Tavrin::SoundEffectInstance> const& sound)
{
    if (isPlaying(sound))
        sound->pause();
}

void restartOrResume(Tavrin::SharedPtr<Tavrin::SoundEffectInstance> const& sound)
{
    if (sound.isNull())
        return;
    int const state = sound->getState();
    if (state == Tavrin::SoundEffectInstance::STATE_STOPPED)
        sound->play(1.0f);
    else if (state == Tavrin::SoundEffectInstance::STATE_PAUSED)
        sound->resume();
}

// A sound that plays while its timer, refreshed by its source, runs.
void runTimedSound(Tavrin::SharedPtr<Tavrin::SoundEffectInstance> const& sound, float& timer, float dt)
{
    if (timer <= 0.0f) {
        pauseIfPlaying(sound);
        return;
    }
    timer -= dt;
    if (timer <= 0.0f)
        pauseIfPlaying(sound);
    else
        restartOrResume(sound);
}

} // namespace

void World::_updateSounds(float dt)
{
    for (size_t i = 0; i < mSpoutSounds.size(); ++i)
        runTimedSound(mSpoutSounds[i], mSpoutSoundTimers[i], dt);
    runTimedSound(mVacuumSound, mVacuumSoundTimer, dt);
    for (size_t i = 0; i < mFanSounds.size(); ++i) {
        float& timer = mFanTimers[i];
        if (timer == -1.0f) {
            pauseIfPlaying(mFanSounds[i]);
            continue;
        }
        if (mFanCounts[i] == 0 && timer < GC::FAN_ACTIVATE_LENGTH) {
            timer += dt;
            // The fade-out is over: silent from this step, not one step later.
            if (timer >= GC::FAN_ACTIVATE_LENGTH) {
                timer = -1.0f;
                pauseIfPlaying(mFanSounds[i]);
                continue;
            }
        } else if (mFanCounts[i] > 0 && timer > 0.0f) {
            timer -= dt;
        }
        restartOrResume(mFanSounds[i]);
        if (mFanSounds[i].isNull())
            continue;
        float const t0 = mFanTimers[0];
        float const volume = i == 0 ? std::min(std::max(1.0f - t0 / GC::FAN_ACTIVATE_LENGTH, 0.0f), 1.0f)
                             : t0 != -1.0f ? 0.4f + 0.6f * t0 / GC::FAN_ACTIVATE_LENGTH
                                           : 1.0f;
        mFanSounds[i]->setVolume(volume);
    }
    for (size_t i = 0; i < mLaserSounds.size(); ++i) {
        if (mLaserCounts[i] <= 0 || mLaserSounds[i].isNull())
            continue;
        mLaserSounds[i]->setVolume(1.0f - 0.5f * std::min(std::max(mLevelTime / 5.0f, 0.0f), 1.0f));
        restartOrResume(mLaserSounds[i]);
    }
}

Tavrin::SoundEffectInstance* World::getSpoutSound(int fluidType) const
{
    return fluidType >= 0 && fluidType < NUM_SPOUT_SOUNDS ? mSpoutSounds[size_t(fluidType)].get() : nullptr;
}

Tavrin::SoundEffectInstance* World::getFanSound(int fanType) const
{
    return fanType >= 0 && fanType < NUM_FAN_SOUNDS ? mFanSounds[size_t(fanType)].get() : nullptr;
}

Tavrin::SoundEffectInstance* World::getLaserSound(int rayType) const
{
    return rayType >= 0 && rayType < NUM_LASER_SOUNDS ? mLaserSounds[size_t(rayType)].get() : nullptr;
}

void World::stopSounds()
{
    auto stop = [](Tavrin::SharedPtr<Tavrin::SoundEffectInstance> const& sound) {
        if (!sound.isNull())
            sound->stop();
    };
    stop(mDigSound);
    for (size_t i = 0; i < mSpoutSounds.size(); ++i) {
        stop(mSpoutSounds[i]);
        mSpoutSoundTimers[i] = 0.0f;
    }
    for (auto const& sound : mFanSounds)
        stop(sound);
    for (auto const& sound : mLaserSounds)
        stop(sound);
    stop(mVacuumSound);
    stop(mSwitchSound);
    for (InteractiveObject* object : mObjects)
        object->stopSounds();
}

// ---------------------------------------------------------------- loading

void World::loadLevel(std::string const& imageFile, Tavrin::SharedPtr<Tavrin::Callback> done)
{
    loadLevel(imageFile, Tavrin::StringHelper::changeExtension(imageFile, ".xml"), done);
}

void World::loadLevel(std::string const& imageFile, std::string const& xmlFile,
                      Tavrin::SharedPtr<Tavrin::Callback> done)
{
    mLevelImageFile = imageFile;
    mLevelXMLFile = xmlFile;
    mLevelLoadedCallback = done;
    mLoadFinished = false;
    mPart2Done = false;
    for (int t = 0; t < 3; ++t) {
        mConverterFluidTypes[t] = false;
        mTouchSpoutFluidTypes[t] = false;
        mEndlessSpoutFluidTypes[t] = false;
    }
    if (mGameState)
        mGameState->reset();
    for (float& timer : mFanTimers)
        timer = -1.0f;
    mGoalPreset.clear();
    mFluids.reset();
    _deleteObjects();
    mRegions.clear();
    mLevelProperties = Tavrin::PropertyList();
    mBonusLevel = false;
    mGridArrived = false;
    createGridFromFile(mLevelImageFile);
    // Reads finish inside the call in this system; a texture that never
    // answers, or answers without pixels, must still end the load once.
    if (!mGridArrived) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_ERROR, "World: level image '%s' gave no pixels", mLevelImageFile.c_str());
        _failLoad();
    }
}

void World::createGridFromFile(std::string const& imageFile)
{
    Tavrin::SharedPtr<Tavrin::Texture> texture = Tavrin::TextureManager::getInstancePtr()->getTexture(
        imageFile, Tavrin::SharedPtr<Tavrin::Callback>(), Tavrin::FileManager::PLATFORM_PLAIN_ONLY, false);
    if (texture.isNull())
        return;
    texture->_getData(Tavrin::SharedPtr<Tavrin::Callback>(
        new Tavrin::MemberCallback<World>(this, &World::createGridFromFileDataCallback)));
}

void World::_failLoad()
{
    mGrid.reset();
    mMaterialGrid.reset();
    mCellMarks.reset();
    mVisBlockGrid.reset();
    mVisBlockRedraw.reset();
    mFluids.reset();
    mBounds = Tavrin::AABB();
    _finishLoad();
}

int World::_getMaterialForColor(Tavrin::Color const& c)
{
    float best = 200000.0f;
    int index = 0;
    for (int k = 0; k < GC::NumColorsInLevelEditorPalette; ++k) {
        Tavrin::Color const& p = GC::LevelEditorPalette[k];
        float const dr = float(p.r) - float(c.r);
        float const dg = float(p.g) - float(c.g);
        float const db = float(p.b) - float(c.b);
        float const d = dr * dr + dg * dg + db * db;
        if (d == 0.0f)
            return k;
        if (d < best) {
            best = d;
            index = k;
        }
    }
    return index;
}

void World::createGridFromFileDataCallback(void* params)
{
    mGridArrived = true;
    auto* record = static_cast<Tavrin::Texture::GetDataCallbackParameters*>(params);
    if (record == nullptr || record->texture == nullptr || record->data.isNull() || record->data->empty()) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_ERROR, "World: level image '%s' gave no pixels", mLevelImageFile.c_str());
        _failLoad();
        return;
    }
    int const W = int(record->texture->getContentSize().x);
    int const H = int(record->texture->getContentSize().y);
    int const stride = record->texture->getStorageWidth();
    // Less than one fluid cell, or rows the buffer does not hold.
    if (W < 4 || H < 4 || stride < W || record->data->size() < size_t(stride) * size_t(H)) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_ERROR, "World: level image '%s' is %d x %d, too small for a level",
                               mLevelImageFile.c_str(), W, H);
        _failLoad();
        return;
    }
    std::vector<Tavrin::Color> const& pixels = *record->data;

    if (W > mMinGridWidth)
        mMinGridWidth = W;
    float const hw = float(W) * mCellSize * 0.5f;
    float const hh = float(H) * mCellSize * 0.5f;
    mBounds = Tavrin::AABB(Vector2(-hw, -hh), Vector2(hw, hh));
    mGrid.reset(new Grid(Vector2(mBounds.min.x, mBounds.max.y), mBounds.max.x - mBounds.min.x,
                         -(mBounds.max.y - mBounds.min.y), W, H));
    mMaterialGrid.reset(new IndexGrid<MaterialInfo>(W, H));
    mCellMarks.reset(new IndexGrid<int>(W, H));
    if (mEdgeStripCells.empty()) {
        mEdgeStripCells.resize(size_t(EDGE_STRIP_CAPACITY));
        mEdgeStripPoints.resize(size_t(EDGE_STRIP_CAPACITY));
        mEdgeStripCellCount = EDGE_STRIP_CAPACITY;
    }
    int const blockColumns = (W >> GC::VIS_BLOCK_SHIFT_SIZE) + 1;
    int const blockRows = (H >> GC::VIS_BLOCK_SHIFT_SIZE) + 1;
    Vector2 const cell = mGrid->getAbsCellSize();
    mVisBlockGrid.reset(new Grid(Vector2(mBounds.min.x, mBounds.max.y), float(blockColumns) * cell.x * BLOCK,
                                 -(float(BLOCK * blockRows) * cell.y), blockColumns, blockRows));
    mVisBlockRedraw.reset(new IndexGrid<int>(blockColumns, blockRows));
    mBackgroundUVScale = 1.0f / ((float(mMinGridWidth) + 1.0f) * mCellSize);
    Tavrin::GraphicsGL::checkForError();

    mFluids.reset(new Fluids(GC::NUM_PARTICLES, mBounds));
    mFrozenParticleCells.clear();
    mAlgaeDots.clear();
    mCoalDots.clear();

    for (int j = 0; j < H; ++j) {
        for (int i = 0; i < W; ++i) {
            int const m = _getMaterialForColor(pixels[size_t(i) + size_t(j) * size_t(stride)]);
            GridCell const c = cellAt(i, j);
            Vector2 const centre = mGrid->getCellPos(c);
            bool const seeded = i % 3 == j % 3;
            int material = GC::MATERIAL_EMPTY;
            switch (m) {
            case GC::MATERIAL_DIRT:
            case GC::MATERIAL_ROCK:
            case GC::MATERIAL_SOLID:
                material = m;
                break;
            case GC::MATERIAL_ICE:
                material = m;
                if (seeded)
                    mFrozenParticleCells[c] = 1;
                break;
            case GC::MATERIAL_ALGAE:
                material = m;
                _addAlgaeDot(c);
                // Algae drawn in the image is fully grown.
                mAlgaeDots[c].time = 0.5f + float(std::rand() % 10001) * 0.003f;
                break;
            case GC::MATERIAL_COAL: {
                material = m;
                CoalDot dot;
                dot.pos = centre;
                dot.textureIndex = std::rand() % NUM_COAL_TEXTURES;
                dot.angle = float(std::rand() % 360) * DEG_TO_RAD;
                float const s = 1.8f + float(std::rand() % 100) / 100.0f * 1.3f;
                dot.size = Vector2(s, s);
                dot.color = Tavrin::Color(255, 255, 255, 255);
                dot.time = float(std::rand() % 10001) * 0.00004f;
                dot.rising = true;
                dot.glow = mCoalDots.size() % 3 == 0;
                mCoalDots[c] = dot;
                break;
            }
            case GC::MATERIAL_WATER_SEED:
                if (seeded)
                    mFluids->addParticle(GC::FLUID_TYPE_WATER, GC::FluidDescriptions[1].particleMass, centre, 0.0f);
                break;
            case GC::MATERIAL_STEAM_SEED:
                if (seeded)
                    mFluids->addParticle(GC::FLUID_TYPE_STEAM, GC::FluidDescriptions[0].particleMass, centre, 0.0f);
                break;
            case GC::MATERIAL_OOZE_SEED:
            case GC::MATERIAL_HOT_OOZE_SEED:
            case GC::MATERIAL_COLD_OOZE_SEED: {
                float const t = m == GC::MATERIAL_OOZE_SEED ? 0.0f
                                : m == GC::MATERIAL_HOT_OOZE_SEED ? GC::TEMP_THRESHOLD
                                                                  : -GC::TEMP_THRESHOLD;
                if (seeded)
                    mFluids->addParticle(GC::FLUID_TYPE_BLACK_OOZE, GC::FluidDescriptions[2].particleMass, centre, t);
                break;
            }
            default:
                break;
            }
            MaterialInfo& info = mMaterialGrid->at(i, j);
            info = MaterialInfo();
            info.segmentStart = centre;
            info.nearestEdgeIndex = i + j * W;
            info.material = uint8_t(material);
            info.collision = material != GC::MATERIAL_EMPTY ? COLLISION_SOLID : COLLISION_NONE;
        }
    }
    _setupFluidCollisions();
    mTouchDug = false;
    mCutCount = 0;
    mLevelTime = 0.0f;
    loadLevelMetaFile();
}

void World::_addAlgaeDot(GridCell const& cell)
{
    if (mGrid == nullptr)
        return;
    AlgaeDot dot;
    dot.pos = mGrid->getCellPos(cell);
    dot.textureIndex = std::rand() % NUM_ALGAE_TEXTURES;
    dot.baseAngle = float(std::rand() % 360) * DEG_TO_RAD;
    dot.angle = dot.baseAngle;
    float const s = 1.8f + float(std::rand() % 100) / 100.0f * 1.3f;
    dot.fullSize = Vector2(s, s);
    dot.size = Vector2(0.0f, 0.0f);
    dot.time = 0.0f;
    dot.rockRate = float(std::rand() % 25) * 0.0001f + 0.01f;
    mAlgaeDots[cell] = dot;
}

void World::loadLevelMetaFile()
{
    Tavrin::FileManager::getInstancePtr()->readFile(
        mLevelXMLFile,
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<World>(this, &World::loadLevelMetaFileCallback)),
        Tavrin::PropertyList(), Tavrin::FileManager::PLATFORM_PLAIN_ONLY);
}

void World::loadLevelMetaFileCallback(void* params)
{
    auto* record = static_cast<Tavrin::FileManager::ReadFileCallbackParameters*>(params);
    xmlDoc* document = nullptr;
    if (record != nullptr && record->buffer != nullptr && record->length > 0 && record->length < 0x7fffffffu)
        document = xmlReadMemory(record->buffer, int(record->length), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (record != nullptr) {
        delete[] record->buffer;
        record->buffer = nullptr;
    }
    _xmlNode* root = document != nullptr ? xmlDocGetRootElement(document) : nullptr;
    if (root != nullptr && std::strcmp(reinterpret_cast<char const*>(root->name), "Objects") != 0)
        root = nullptr;
    if (root == nullptr)
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "World: object file '%s' missing or not an Objects file; terrain and fluids only",
                               mLevelXMLFile.c_str());

    mPendingLoads = 1;
    mPortals.clear();
    std::map<std::string, InteractiveObject*> names;
    std::vector<PendingLink> links;
    for (_xmlNode* child = root != nullptr ? root->children : nullptr; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        char const* name = reinterpret_cast<char const*>(child->name);
        if (std::strcmp(name, "Object") == 0) {
            _readObject(child, names, links);
        } else if (std::strcmp(name, "Region") == 0) {
            _readRegion(child);
        } else if (std::strcmp(name, "Properties") == 0) {
            readProperties(child, mLevelProperties);
            if (Tavrin::Property const* bonus = mLevelProperties.getValueForKey("BonusLevel")) {
                long value = 0;
                mBonusLevel = readWholeInt(bonus->asString(), value) && value == 1;
            }
        }
    }

    mHero = nullptr;
    if (mBonusLevel) {
        for (InteractiveObject* object : mObjects) {
            if (mBonusBalloon == nullptr && object->getObjectType() == InteractiveObject::OT_WATER_BALLOON)
                mBonusBalloon = object;
            if (mBonusVacuum == nullptr && object->getObjectType() == InteractiveObject::OT_PUFFWICK_VACUUM)
                mBonusVacuum = object;
        }
    }

    _adoptPortalDoors(names);

    if (!mPortals.empty() && !mBonusLevel)
        _setupHero();

    // Door links go last, so a door takes its colours from the fluid sets a
    // spout has handed its generators.
    std::stable_partition(links.begin(), links.end(),
                          [](PendingLink const& link) { return link.key != "ConnectedDoor"; });
    for (PendingLink const& link : links) {
        auto found = names.find(link.target);
        if (found == names.end())
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "World: object '%s' links to '%s', which names no object",
                                   link.from->getName(), link.target.c_str());
        else if (!_applyLink(link, found->second))
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "World: link %s of '%s' to '%s' skipped, the classes take no such link",
                                   link.key.c_str(), link.from->getName(), link.target.c_str());
    }
    _applyRegionVelocities();

    // Level rules: the goal portals with the star seeds, else the bonus balloon.
    if (mGameState && !mPortals.empty())
        mGameState->init(mPortals, mStarSeeds);
    else if (mGameState && mBonusBalloon != nullptr)
        mGameState->init(mBonusBalloon);

    if (document != nullptr)
        xmlFreeDoc(document);
    mPendingLoads -= 1;
    _setupObjectParents();
    loadLevelPart2();
}

bool World::_applyLink(PendingLink const& link, InteractiveObject* target)
{
    if (link.from->getObjectType() == InteractiveObject::OT_SPOUT) {
        Spout* spout = dynamic_cast<Spout*>(link.from);
        if (spout != nullptr && link.key == "ConnectedSpout" && target->getObjectType() == InteractiveObject::OT_SPOUT) {
            if (Spout* to = dynamic_cast<Spout*>(target)) {
                spout->addConnectedSpout(to, link.probability);
                return true;
            }
        }
        if (spout != nullptr && link.key == "ConnectedGenerator") {
            if (Generator* generator = dynamic_cast<Generator*>(target)) {
                spout->addGenerator(generator);
                return true;
            }
        }
    }
    if (link.from->getObjectType() == InteractiveObject::OT_SWITCH && link.key == "ConnectedObject") {
        link.from->connectObject(target);
        return true;
    }
    if (link.from->getObjectType() == InteractiveObject::OT_WATER_BALLOON && link.key == "ConnectedSpout") {
        if (target->getObjectType() != InteractiveObject::OT_SPOUT)
            return false;
        link.from->attachToSpout(target);
        return true;
    }
    if (link.key == "ConnectedDoor") {
        auto* generator = dynamic_cast<Generator*>(link.from);
        auto* door = dynamic_cast<Door*>(target);
        if (generator == nullptr || door == nullptr)
            return false;
        door->addGenerator(generator);
        return true;
    }
    return false;
}

void World::_adoptPortalDoors(std::map<std::string, InteractiveObject*>& names)
{
    // Within a portal the doors count down from its last to its first, which
    // gets the lowest number; the next portal starts on the last one's number.
    int counter = 0;
    for (InteractiveObject* object : mPortals) {
        auto* portal = dynamic_cast<Portal*>(object);
        if (portal == nullptr)
            continue;
        std::vector<Door*> const doors = portal->getDoors();
        if (doors.empty())
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                                   "World: portal '%s' has no doors yet; its goal counts as reached", portal->getName());
        for (size_t i = doors.size(); i-- > 0;) {
            Door* door = doors[i];
            // Named first, so what its load logs names it.
            std::string const name = "PORTAL_DOOR_" + std::to_string(counter + int(i));
            door->setName(name);
            door->setWorld(this);
            mPendingLoads += 1;
            mObjects.push_back(door);
            door->init(Portal::DOOR_FILE, Tavrin::PropertyList(),
                       Tavrin::SharedPtr<Tavrin::Callback>(
                           new Tavrin::MemberCallback<World>(this, &World::interactiveObjectLoaded)));
            names[name] = door;
        }
        if (!doors.empty())
            counter += int(doors.size()) - 1;
    }
}

void World::_readObject(_xmlNode* node, std::map<std::string, InteractiveObject*>& names, std::vector<PendingLink>& links)
{
    std::string name;
    if (!Tavrin::XML::readAttribute(node, "name", name))
        name = std::to_string(mObjects.size());
    Vector2 position(0.0f, 0.0f);
    Tavrin::PropertyList properties;
    for (_xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        char const* element = reinterpret_cast<char const*>(child->name);
        std::string value;
        if (std::strcmp(element, "GridLocation") == 0) {
            Tavrin::XML::readAttribute(child, "value", value);
            GridCell const c = parseCell(value);
            position = mGrid != nullptr ? mGrid->getCellPos(c) : Vector2(0.0f, 0.0f);
        } else if (std::strcmp(element, "AbsoluteLocation") == 0) {
            Tavrin::XML::readAttribute(child, "value", value);
            float x = 0.0f;
            float y = 0.0f;
            if (std::sscanf(value.c_str(), "%f %f", &x, &y) < 2) {
                Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "World: location '%s' does not parse, 0 taken", value.c_str());
                x = x == x ? x : 0.0f;
            }
            position = Vector2(x, y);
        } else if (std::strcmp(element, "Properties") == 0) {
            readProperties(child, properties);
        }
    }
    std::string type;
    if (Tavrin::Property const* typeProperty = properties.getValueForKey("Type"))
        type = Tavrin::StringHelper::toLower(typeProperty->asString());
    std::string file;
    if (Tavrin::Property const* fileProperty = properties.getValueForKey("Filename"))
        file = fileProperty->asString();
    if (mPoisonStars && file == "/Varno/Objects/star.hs")
        file = "/Varno/Objects/star_poison.hs";
    float angle = 0.0f;
    if (Tavrin::Property const* angleProperty = properties.getValueForKey("Angle"))
        angle = angleProperty->asFloat() * DEG_TO_RAD;
    Vector2 const cellSize = mGrid != nullptr ? mGrid->getAbsCellSize() : Vector2(mCellSize, mCellSize);

    InteractiveObject* object = nullptr;
    if (ObjectCreator const* creator = findObjectType(type))
        object = (*creator)(*this, position, angle, cellSize);
    if (object == nullptr) {
        if (!type.empty())
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "World: object '%s' of type '%s' is made a plain object", name.c_str(),
                                   type.c_str());
        object = new InteractiveObject(position, angle, cellSize, true, false);
    }

    // Links, numbered ones read from 0 while the key exists.
    auto addLink = [&](char const* key, std::string const& target, float probability) {
        PendingLink link;
        link.from = object;
        link.key = key;
        link.target = target;
        link.probability = probability;
        links.push_back(link);
    };
    auto numbered = [&](char const* prefix) {
        for (int i = 0;; ++i) {
            Tavrin::Property const* target = properties.getValueForKey(prefix + std::to_string(i));
            if (target == nullptr)
                break;
            float probability = 1.0f;
            if (std::strcmp(prefix, "ConnectedSpout") == 0) {
                if (Tavrin::Property const* p = properties.getValueForKey("ConnectedSpoutProbability" + std::to_string(i)))
                    probability = p->asFloat();
            }
            addLink(prefix, target->asString(), probability);
        }
    };
    numbered("ConnectedSpout");
    numbered("ConnectedObject");
    numbered("ConnectedGenerator");
    numbered("ConnectedDoor");
    if (Tavrin::Property const* converter = properties.getValueForKey("ConnectedConverter"))
        addLink("ConnectedConverter", converter->asString(), 1.0f);
    int const objectType = object->getObjectType();
    if (objectType == InteractiveObject::OT_PORTAL)
        mPortals.push_back(object);
    else if (objectType == InteractiveObject::OT_STAR_SEED)
        mStarSeeds.push_back(object);
    if (objectType == InteractiveObject::OT_WATER_BALLOON || objectType == InteractiveObject::OT_FAN) {
        if (Tavrin::Property const* spout = properties.getValueForKey("ConnectedSpout"))
            addLink("ConnectedSpout", spout->asString(), 1.0f);
    }

    mPendingLoads += 1;
    object->setName(name);
    object->setWorld(this);
    mObjects.push_back(object);
    object->init(file, properties,
                 Tavrin::SharedPtr<Tavrin::Callback>(
                     new Tavrin::MemberCallback<World>(this, &World::interactiveObjectLoaded)));
    names[name] = object;
}

void World::_setupHero()
{
    Tavrin::CharacterManager* characters = Tavrin::CharacterManager::getInstancePtr();
    Tavrin::SkeletonActor* hero = characters->getSkeletonActorWithID(HERO_ACTOR_ID);
    if (hero == nullptr) {
        hero = characters->createSkeletonActorWithID(HERO_ACTOR_ID);
        if (hero == nullptr)
            return;
        // Missing files leave an actor that shows nothing; the level still loads.
        hero->loadSkeletonWithAnimationDescriptions("VARNO", "/Varno/Skeletons/varno-skel.skeleton",
                                                    "/Varno/Animations/varno-skel.xml");
    }
    mHero = hero;
    bool const firstLevel = GameSettings::currentLevelPackIndex == 0 && GameSettings::currentLevelIndex == 0;
    mHero->init(mPortals.front()->getWorldPosition() + GC::BODRICK_OFFSET, firstLevel ? "FirstLevel" : "GeneralLevel",
                Vector2(0.075f, 0.075f), false);
    mHero->setAngle(0.0f);
    mHero->setColor(Tavrin::Color(255, 255, 255, 255));
    mHero->playAnimationFromGroup("Idle", Tavrin::SkeletonActor::ASS_SOUNDS_ON, Tavrin::APM_ONCE, 0, false);
}

void World::_readRegion(_xmlNode* node)
{
    std::string tl;
    std::string br;
    if (!Tavrin::XML::readAttribute(node, "tlCell", tl) || !Tavrin::XML::readAttribute(node, "brCell", br)) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "World: a Region without tlCell or brCell is skipped");
        return;
    }
    RegionInfo region;
    region.tlCell = parseCell(tl);
    region.brCell = parseCell(br);
    if (_xmlNode* properties = childNamed(node, "Properties"))
        readProperties(properties, region.properties);
    mRegions.push_back(region);
}

void World::_applyRegionVelocities()
{
    if (mGrid == nullptr || mFluids == nullptr)
        return;
    Vector2 const half = mGrid->getHalfCellSize();
    Vector2 const absHalf(std::fabs(half.x), std::fabs(half.y));
    for (RegionInfo const& region : mRegions) {
        Vector2 const tl = mGrid->getCellPos(region.tlCell);
        Vector2 const br = mGrid->getCellPos(region.brCell);
        Tavrin::AABB const box(Vector2(tl.x - absHalf.x, br.y - absHalf.y), Vector2(br.x + absHalf.x, tl.y + absHalf.y));
        int type = GC::FLUID_TYPE_WATER;
        if (Tavrin::Property const* fluid = region.properties.getValueForKey("FluidType"))
            type = GC::stringToFluidType(fluid->asString());
        Vector2 velocity(0.0f, 0.0f);
        if (Tavrin::Property const* v = region.properties.getValueForKey("InitialVelocity"))
            velocity = v->asVector2();
        Tavrin::FluidParticleSet* set = mFluids->getParticlesForFluid(type);
        if (set == nullptr)
            continue;
        for (int32_t i = 0; i <= set->getHighestIndex(); ++i) {
            Tavrin::FluidParticle* p = set->getParticle(i);
            if (p != nullptr && p->alive && box.contains(p->pos))
                p->oldPos = p->pos - velocity * GC::PhysicsUpdateRate;
        }
    }
}

void World::interactiveObjectLoaded(void* params)
{
    InteractiveObject* object = params != nullptr ? *static_cast<InteractiveObject**>(params) : nullptr;
    if (object != nullptr)
        _setupLoadedObject(object);
    mPendingLoads -= 1;
    if (object != nullptr)
        _addAutomaticTrack(object);
    _levelDoneLoadingCheck();
}

std::string const World::AUTOTRACK_PREFIX = "_autotrack";
char const* const World::TRACK_FILE = "/Varno/Objects/obj_tracks.hs";
char const* const World::TRACK_FILE_SMOOTH = "/Varno/Objects/obj_tracks_smooth.hs";

namespace {
// Tracks are numbered across levels, not per World.
int sTrackCount = 0;
} // namespace

void World::_addAutomaticTrack(InteractiveObject* object)
{
    std::vector<Vector2> points;
    bool closed = false;
    if (object == nullptr || !object->getMotorPath(points, closed))
        return;
    Vector2 const cellSize = mGrid != nullptr ? mGrid->getAbsCellSize() : Vector2(mCellSize, mCellSize);
    Pipe* track = new Pipe(object->getWorldPosition(), object->getWorldAngle(), cellSize);
    mPendingLoads += 1;
    Tavrin::PropertyList properties;
    properties.setValueForKey("ReferenceObject", Tavrin::Property(std::string(object->getName())));
    // Named and listed before its load: a load that completes at once finds it in place.
    track->setName(AUTOTRACK_PREFIX + std::to_string(sTrackCount++));
    track->setWorld(this);
    mObjects.push_back(track);
    track->init(object->getGravityScale() > 0.0f ? TRACK_FILE_SMOOTH : TRACK_FILE, properties,
                Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<World>(this, &World::trackObjectLoaded)));
}

void World::trackObjectLoaded(void* params)
{
    InteractiveObject** loaded = static_cast<InteractiveObject**>(params);
    Pipe* track = loaded != nullptr ? dynamic_cast<Pipe*>(*loaded) : nullptr;
    if (track != nullptr) {
        std::string reference;
        if (Tavrin::Property const* p = track->getProperties().getValueForKey("ReferenceObject"))
            reference = p->asString();
        std::vector<Vector2> points;
        for (InteractiveObject* object : mObjects) {
            bool closed = false;
            if (reference != object->getName() || !object->getMotorPath(points, closed))
                continue;
            if (closed && !points.empty())
                points.push_back(points.front());
            for (Vector2& p : points)
                p = track->inverseTransformPoint(p);
            track->updateCollisionByPath(points);
            track->updateVisualsByPath(points);
        }
    }
    mPendingLoads -= 1;
    _levelDoneLoadingCheck();
}

namespace {

std::string propertyText(InteractiveObject const* object, char const* key)
{
    Tavrin::Property const* p = object->getProperties().getValueForKey(key);
    return p != nullptr ? Tavrin::StringHelper::toLower(p->asString()) : std::string();
}

int propertyInt(InteractiveObject const* object, char const* key, int absent)
{
    Tavrin::Property const* p = object->getProperties().getValueForKey(key);
    return p != nullptr ? p->asInt() : absent;
}

} // namespace

void World::_setupLoadedObject(InteractiveObject* object)
{
    // The cuts remove dirt only, silently.
    std::vector<int> const dirt(1, GC::MATERIAL_DIRT);
    auto cut = [&](Vector2 const& at, float radius) { _clearMaterialInCapsule(at, at, radius, dirt, false, false); };
    Vector2 const pos = object->getWorldPosition();
    float const a = object->getWorldAngle();
    Vector2 const up(std::cos(a + 0.5f * float(M_PI)), std::sin(a + 0.5f * float(M_PI)));
    // The scale vector's length over sqrt 2: a uniform scale s counts as s.
    float const scale = object->getWorldScale().length() * 0.70710678f;
    std::string const& file = object->getFilename();
    int const type = object->getObjectType();

    if (type == InteractiveObject::OT_STAR_SEED) {
        cut(pos, float(GC::STAR_SEED_CUT_RADIUS));
    } else if (file.find("basic_drain") != std::string::npos || file.find("broken_pipe.hs") != std::string::npos ||
               file.find("broken_pipe_tolvar.hs") != std::string::npos) {
        if (propertyInt(object, "NoCutHole", 0) == 0)
            cut(pos + up * (2.0f * scale), float(GC::DRAIN_CUT_RADIUS));
    } else if (type == InteractiveObject::OT_SWITCH) {
        if (object->getSwitchType() == 0)
            cut(pos + up * (5.0f * scale), float(GC::SWITCH_CUT_RADIUS));
    } else if (type == InteractiveObject::OT_SPOUT) {
        // Which fluids can still arrive without limit, for the level rules.
        auto* spout = dynamic_cast<Spout*>(object);
        int const fluid = object->getFirstQueuedFluid();
        if (spout != nullptr && fluid >= 0 && fluid < 3 && !spout->isMouthBlocked()) {
            if (spout->getSpoutType() == Spout::ST_TOUCH)
                mTouchSpoutFluidTypes[fluid] = true;
            else if (spout->getSpoutType() == Spout::ST_OPEN && spout->isEndless())
                mEndlessSpoutFluidTypes[fluid] = true;
        }
    } else if (type == InteractiveObject::OT_ICY_HOT) {
        if (propertyText(object, "TemperatureType") == "cold" && propertyText(object, "ObjectType") == "icicle")
            listObject(OL_ICY_HOTS, object);
    } else if (type == InteractiveObject::OT_ALGAE_HIDER) {
        _addAlgaeHiderAlgaeDots(object);
    } else if (object->getClearMaterialGrid()) {
        _fillMaterialGridUsingObjectShape(object, GC::MATERIAL_SOLID, true);
    }
}

void World::_addAlgaeHiderAlgaeDots(InteractiveObject* hider)
{
    if (mGrid == nullptr || mMaterialGrid == nullptr)
        return;
    int const wanted = hider->getAlgaeCount();
    int placed = 0;
    auto grow = [&](GridCell const& cell) {
        MaterialInfo& info = _info(cell.x, cell.y);
        info.material = GC::MATERIAL_ALGAE;
        info.algaeCount = 0;
        _addAlgaeDot(cell);
        ++placed;
    };
    Tavrin::AABB const& box = hider->getWorldAABB();
    auto clampCell = [&](Vector2 const& p) {
        GridCell c = mGrid->getCellForPos(p);
        c.x = std::min(std::max(c.x, 0), mGrid->getColumns() - 1);
        c.y = std::min(std::max(c.y, 0), mGrid->getRows() - 1);
        return c;
    };
    GridCell const first = clampCell(box.min);
    GridCell const last = clampCell(box.max);
    bool full = false;
    // Rows run from the minimum corner's down to the maximum corner's.
    int const rowStep = last.y >= first.y ? 1 : -1;
    for (int y = first.y; !full; y += rowStep) {
        for (int x = std::min(first.x, last.x); x <= std::max(first.x, last.x) && !full; ++x) {
            GridCell const cell = cellAt(x, y);
            int shape = -1;
            if (_materialAt(x, y) != GC::MATERIAL_EMPTY || !hider->contains(mGrid->getCellPos(cell), shape))
                continue;
            if (!hider->addAlgae(cell))
                full = true;
            else
                grow(cell);
        }
        if (y == last.y)
            break;
    }
    GridCell const centre = mGrid->getCellForPos((box.min + box.max) * 0.5f);
    while (!full && placed < wanted) {
        GridCell const cell = _getClosestGridCell(centre, 20, GC::MATERIAL_EMPTY);
        if (cell == centre || !hider->addAlgae(cell))
            break;
        grow(cell);
    }
}

void World::_setupObjectParents()
{
    for (InteractiveObject* child : mObjects) {
        std::string const& parentName = child->getParentName();
        if (parentName.empty())
            continue;
        InteractiveObject* parent = nullptr;
        for (InteractiveObject* candidate : mObjects) {
            if (parentName == candidate->getName()) {
                parent = candidate;
                break;
            }
        }
        if (parent == nullptr)
            continue;
        if (parent == child) {
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "World: object '%s' names itself as its parent; skipped", child->getName());
            continue;
        }
        Vector2 const p = parent->getWorldPosition();
        float const a = parent->getWorldAngle();
        Vector2 const s = parent->getWorldScale();
        Vector2 const o = child->getWorldPosition();
        float const b = child->getWorldAngle();
        Vector2 const r = child->getWorldScale();
        // addChild refuses an ancestor, which is how a loop shows.
        if (!parent->addChild(child)) {
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "World: parent '%s' of '%s' would close a loop; skipped",
                                   parentName.c_str(), child->getName());
            continue;
        }
        Vector2 d((o.x - p.x) / s.x, (o.y - p.y) / s.y);
        float const c = std::cos(-a);
        float const sn = std::sin(-a);
        child->setLocalPosition(Vector2(d.x * c - d.y * sn, d.x * sn + d.y * c));
        child->setLocalScale(Vector2(r.x / s.x, r.y / s.y));
        child->setLocalAngle(b - a);
        child->setWorldPosDirty(true);
        child->setWorldScaleDirty(true);
        child->setWorldAngleDirty(true);
    }
}

void World::loadLevelPart2()
{
    // Buffers of an earlier level go first; their names are still good.
    _cleanupVboVao();
    _initializeMaterialVBOs();
    mDiggableMaterials.assign(1, GC::MATERIAL_DIRT);
    _loadEffects();
    if (mFluids) {
        mFluids->setBackgroundCallback(Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<World>(this, &World::_drawWaterBG)));
        mFluids->setRefractionColorCallback(Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<World>(this, &World::_drawFluidRefractionColor)));
        mFluids->setRefractionAlphaCallback(Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<World>(this, &World::_drawFluidRefractionAlpha)));
    }
    // Touches that came during the load are dropped.
    mTouchQueue.clear();
    mTouchOwners.clear();
    mRibbonTexture = Tavrin::TextureManager::getInstancePtr()->getTexture(
        "/Varno/Textures/particle_wind_ribbon_4.png", Tavrin::SharedPtr<Tavrin::Callback>(),
        Tavrin::FileManager::PLATFORM_TAGGED_FIRST, false);
    mPart2Done = true;
    _levelDoneLoadingCheck();
}

void World::_levelDoneLoadingCheck()
{
    if (mPendingLoads <= 0 && mPart2Done && !mLoadFinished) {
        loadLevelDone();
        _finishLoad();
    }
}

void World::_finishLoad()
{
    if (mLoadFinished)
        return;
    mLoadFinished = true;
    Tavrin::SharedPtr<Tavrin::Callback> done = mLevelLoadedCallback;
    if (!done.isNull())
        done->invoke(nullptr);
}

std::string World::getWorldlocationTag() const
{
    Tavrin::Property const* tag = mLevelProperties.getValueForKey("LevelTag");
    return tag != nullptr ? tag->asString() : std::string();
}

void World::setLevelRequirements(std::string& text)
{
    mRequirements = text;
    for (std::string const& word : Tavrin::StringHelper::split(text, ' ')) {
        if (word == "tolvarseeds")
            mPoisonStars = true;
    }
}

// ---------------------------------------------------------------- frame and touches

void World::handleTouchDown(int touchId, Vector2 const& pos)
{
    mTouchQueue.push_back(TouchEvent{TOUCH_DOWN, touchId, pos, pos});
}

void World::handleTouchMoved(int touchId, Vector2 const& pos, Vector2 const& prevPos)
{
    mTouchQueue.push_back(TouchEvent{TOUCH_MOVED, touchId, pos, prevPos});
}

void World::handleTouchUp(int touchId, Vector2 const& pos)
{
    mTouchQueue.push_back(TouchEvent{TOUCH_UP, touchId, pos, pos});
}

void World::_cutBookkeeping(TouchEvent const& event, std::vector<GC::MaterialType> const& removed, bool idTest)
{
    if (std::find(removed.begin(), removed.end(), GC::MATERIAL_DIRT) == removed.end())
        return;
    if (mFirstDigTouchId < 0) {
        mFirstDigTouchId = event.touchId;
    } else if (!idTest || event.touchId != mFirstDigTouchId) {
        int count = 0;
        for (TouchEvent const& queued : mTouchQueue) {
            if (queued.type == TOUCH_DOWN || queued.type == TOUCH_MOVED)
                ++count;
        }
        if (count > 1)
            Tavrin::AchievementManager::getInstancePtr()->reportAchievement("ACH_EFFICIENT_CUT", 100.0f, true);
    }
    mTouchDug = true;
}

int World::_getTouchOwnerForPos(Vector2 const& pos, void*& object)
{
    float slop = GC::INTERACTIVE_OBJECT_TOUCH_SLOP_RADIUS;
    float best = 9999.9f;
    InteractiveObject* candidate = nullptr;
    for (size_t k = mObjects.size(); k-- > 0;) {
        InteractiveObject* o = mObjects[k];
        bool const tappable = o->getObjectType() == InteractiveObject::OT_COLLECTIBLE &&
                              o->getCollectibleState() == InteractiveObject::COLLECTIBLE_STATE_TAPPABLE;
        if (o->getObjectType() == InteractiveObject::OT_COLLECTIBLE && !tappable)
            continue;
        if (!o->isInteractive() && !tappable)
            continue;
        Tavrin::AABB const& box = o->getWorldAABB();
        if (pos.x < box.min.x - slop || pos.x > box.max.x + slop || pos.y < box.min.y - slop ||
            pos.y > box.max.y + slop)
            continue;
        int shape = 0;
        if (o->isInteractive() && o->contains(pos, shape)) {
            object = o;
            return 1;
        }
        Vector2 point;
        Vector2 normal;
        // 1000 when the object has no polygon.
        float const d = o->getClosestPoint(pos, point, normal);
        if (d < best) {
            candidate = o;
            best = d;
            slop = o->getTouchRadiusSlop();
        }
    }
    if (candidate != nullptr && best <= slop) {
        object = candidate;
        return 1;
    }
    return 0;
}

void World::preUpdate(float dt)
{
    if (mFluids)
        mFluids->updatePerFrame(dt);
    if (mVisBlockRedraw) {
        for (int32_t i = 0; i < mVisBlockRedraw->size(); ++i)
            (*mVisBlockRedraw)[i] = 0;
    }
    size_t const n = mTouchQueue.size();
    for (size_t i = 0; i < n; ++i) {
        TouchEvent const event = mTouchQueue[i];
        if (event.type == TOUCH_DOWN) {
            auto stale = mTouchOwners.find(event.touchId);
            if (stale != mTouchOwners.end() && stale->second.type == OWNER_OBJECT && stale->second.object != nullptr)
                stale->second.object->handleTouchUp(event.pos);
            void* found = nullptr;
            TouchOwner owner;
            if (_getTouchOwnerForPos(event.pos, found) == 0) {
                _cutBookkeeping(event, _clearMaterialInCapsule(event.pos, event.pos), false);
            } else {
                InteractiveObject* object = static_cast<InteractiveObject*>(found);
                if (object->isInteractive()) {
                    object->handleTouchDown(event.pos);
                    owner.type = OWNER_OBJECT;
                    owner.object = object;
                }
            }
            mTouchOwners[event.touchId] = owner;
        } else if (event.type == TOUCH_MOVED) {
            auto it = mTouchOwners.find(event.touchId);
            if (it == mTouchOwners.end())
                continue;
            TouchOwner& owner = it->second;
            if (owner.object == nullptr) {
                _cutBookkeeping(event, _clearMaterialInCapsule(event.prevPos, event.pos), true);
                continue;
            }
            owner.object->handleTouchMoved(event.pos, event.prevPos);
            void* found = nullptr;
            int const owned = _getTouchOwnerForPos(event.pos, found);
            if (owned == 1 && found == owner.object)
                continue;
            if (owner.object->handleLostTouch())
                continue;
            InteractiveObject* other = static_cast<InteractiveObject*>(found);
            if (owned == 1 && other->isInteractive()) {
                owner.object = other;
            } else {
                owner.type = OWNER_DIG;
                owner.object = nullptr;
            }
        } else {
            if (mFirstDigTouchId == event.touchId)
                mFirstDigTouchId = -1;
            auto it = mTouchOwners.find(event.touchId);
            if (it == mTouchOwners.end())
                continue;
            if (it->second.object != nullptr)
                it->second.object->handleTouchUp(event.pos);
            mTouchOwners.erase(it);
            if (!mDigSound.isNull() && mDigSound->getState() == Tavrin::SoundEffectInstance::STATE_PLAYING)
                mDigSound->pause();
            if (mTouchDug) {
                ++mCutCount;
                mTouchDug = false;
            }
        }
    }
    mTouchQueue.clear();
}

void World::update(float dt)
{
    if (!mFluids)
        return;
    mFluids->update(dt);
    mLevelTime += dt;
    mFluids->applyParticleConstraints();
    _resolveParticleCollisions();
    mFluids->applyParticleConstraints();
    _resolveParticleCollisions();
    _resolveObjectCollisions();

    std::vector<InteractiveObject*> removed;
    for (size_t i = 0; i < mObjects.size(); ++i) {
        mObjects[i]->update(dt);
        if (mObjects[i]->getRemove())
            removed.push_back(mObjects[i]);
    }
    for (size_t k = removed.size(); k-- > 0;) {
        InteractiveObject* object = removed[k];
        _removeObjectReferences(object);
        mObjects.erase(std::find(mObjects.begin(), mObjects.end(), object));
        for (InteractiveObject* other : mObjects)
            other->notifyObjectDestroyed(object);
        delete object;
    }

    _updateEffectSets(dt);
    mSideExitTime += dt;
    for (auto& entry : mAlgaeDots) {
        AlgaeDot& dot = entry.second;
        if (dot.time < ALGAE_GROW_TIME) {
            dot.time += dt;
            if (!mAlgaeGrowCurve.isNull())
                dot.size = dot.fullSize * mAlgaeGrowCurve->evaluate(dot.time * 2.0f);
        }
        dot.time += dot.rockRate;
        if (!mAlgaeRockingCurve.isNull())
            dot.angle = dot.baseAngle + std::sin(dot.time) * ALGAE_ROCKING_FACTOR;
    }
    _updateDecorEffects(dt);
    _updateSounds(dt);
    if (mGameState)
        mGameState->update(dt);
}

void World::_removeObjectReferences(InteractiveObject* object)
{
    for (ObjectList list : {OL_PORTALS, OL_SPOUTS, OL_STAR_SEEDS, OL_ICY_HOTS, OL_LIT_BOMBS, OL_PRESSED_SWITCHES}) {
        std::vector<InteractiveObject*>& entries = *_objectVector(list);
        entries.erase(std::remove(entries.begin(), entries.end(), object), entries.end());
    }
    mSwitchAnims.erase(object);
    if (mBonusBalloon == object)
        mBonusBalloon = nullptr;
    if (mBonusVacuum == object)
        mBonusVacuum = nullptr;
    for (auto& entry : mTouchOwners) {
        if (entry.second.object == object) {
            entry.second.type = OWNER_DIG;
            entry.second.object = nullptr;
        }
    }
}

void World::postUpdate(float dt)
{
    if (mHero != nullptr)
        mHero->update(dt);
    for (InteractiveObject* object : mObjects) {
        if (object->getObjectType() == InteractiveObject::OT_TEMPERATURE_RAY)
            object->rayIntersectCheck();
    }
    _updateRibbons(mFanRibbons.get(), dt, true);
    _updateRibbons(mFanRibbonsBack.get(), dt, false);
    _updateIceGlints(dt);
    mLastDt = dt;
    createPolygonsForGrid();
}

// ---------------------------------------------------------------- collisions

void World::_resolveParticleCollisions()
{
    if (!mFluids || !mGrid)
        return;
    for (int type = 0; type < Fluids::NUM_FLUID_TYPES; ++type) {
        Tavrin::FluidParticleSet* set = mFluids->getParticlesForFluid(type);
        if (set == nullptr)
            continue;
        for (int32_t i = 0; i <= set->getHighestIndex(); ++i) {
            Tavrin::FluidParticle const* p = set->getParticle(i);
            if (p != nullptr && p->alive)
                _collisionForParticle(type, i);
        }
    }
}

void World::_collisionForParticle(int fluidType, int index)
{
    Tavrin::FluidParticle* particle = mFluids->getParticlesForFluid(fluidType)->getParticle(index);
    ParticleDescription description;
    description.fluidType = fluidType;
    description.particleIndex = index;
    Vector2 const P = particle->pos;

    bool const outside = P.x > mBounds.max.x || P.x < mBounds.min.x || P.y < mBounds.min.y || P.y > mBounds.max.y;
    if (P.x > mBounds.max.x || P.x < mBounds.min.x) {
        if (fluidType == GC::FLUID_TYPE_WATER)
            mSideExitTime = 0.0f;
        mFluids->removeParticle(description);
        return;
    }
    if (P.y < mBounds.min.y) {
        if (fluidType != GC::FLUID_TYPE_STEAM || mBonusLevel)
            mFluids->removeParticle(description);
        return;
    }
    if (P.y > mBounds.max.y) {
        bool const mayGo = fluidType == GC::FLUID_TYPE_STEAM || mBonusLevel;
        if (mayGo && (mShowTopEdge || P.y > mScreenTopY))
            mFluids->removeParticle(description);
        return;
    }
    (void)outside;

    GridCell const cell = mGrid->getCellForPos(P);
    MaterialInfo& C = _info(cell.x, cell.y);
    if (C.material == GC::MATERIAL_ALGAE) {
        _flagCellForRedraw(cell);
        if (fluidType == GC::FLUID_TYPE_STEAM)
            return;
        mFluids->removeParticle(description);
        if (fluidType == GC::FLUID_TYPE_WATER) {
            C.algaeCount = uint8_t(C.algaeCount + 1);
            if (C.algaeCount >= GC::ALGAE_GROW_COUNT) {
                GridCell const grow = _getClosestGridCell(cell, GC::GRID_NEAREST_SEARCH_MAX_RADIUS, GC::MATERIAL_EMPTY);
                C.algaeCount = 0;
                if (grow != cell) {
                    _info(grow.x, grow.y).material = GC::MATERIAL_ALGAE;
                    _addAlgaeDot(grow);
                    _flagCellForRedraw(grow);
                }
            }
        }
        return;
    }
    if (C.collision == COLLISION_NONE)
        return;

    MaterialInfo* E = &C;
    bool respond = true;
    if (C.collision == COLLISION_SOLID) {
        E = nullptr;
        GridCell last = cell;
        for (int k = 0; k < 4 && E == nullptr && respond; ++k) {
            // Clamped: a trail point may lie outside the level.
            GridCell const t = mGrid->getCellForPos(particle->trail[k]);
            MaterialInfo& T = _info(t.x, t.y);
            last = t;
            if (T.collision == COLLISION_EDGE) {
                E = &T;
            } else if (T.collision == COLLISION_NONE) {
                particle->pos = particle->trail[k];
                particle->oldPos = particle->trail[k];
                respond = false;
            }
        }
        if (respond && E == nullptr) {
            int const nearest = _info(last.x, last.y).nearestEdgeIndex;
            if (nearest >= 0 && mMaterialGrid->contains(nearest) && (*mMaterialGrid)[nearest].collision == COLLISION_EDGE) {
                E = &(*mMaterialGrid)[nearest];
            } else {
                Vector2 const T = particle->trail[3];
                particle->pos = T;
                particle->oldPos = T * 2.0f - P;
                // No surface near: the particle goes back the way it came.
                respond = false;
            }
        }
    }
    if (respond && E != nullptr && E->collision == COLLISION_EDGE) {
        Vector2 n(-(E->segmentEnd.y - E->segmentStart.y), E->segmentEnd.x - E->segmentStart.x);
        if (n.length() > 1e-8f)
            n.normalise();
        Vector2 const pos = particle->pos;
        float const d = dot(pos - E->segmentStart, n);
        if (d < GC::PARTICLE_COLLISION_RADIUS) {
            Vector2 V = pos - particle->oldPos;
            Vector2 const moved = pos - n * d + n * 0.1f;
            particle->pos = moved;
            float const vn = dot(V, n);
            if (vn <= 0.0f) {
                Vector2 const normalPart = n * vn;
                V = (V - normalPart) - normalPart * 0.2f;
            }
            particle->oldPos = moved - V;
        }
    }
    // Temperature: ice cools, coal heats, hot ooze melts ice and goes.
    MaterialInfo const& touched = E != nullptr ? *E : C;
    bool const surface = C.collision == COLLISION_EDGE;
    if (fluidType == GC::FLUID_TYPE_STEAM || fluidType == GC::FLUID_TYPE_WATER) {
        bool const onIce = C.material == GC::MATERIAL_ICE || (surface && C.segmentMaterial == GC::MATERIAL_ICE);
        bool const onCoal = touched.material == GC::MATERIAL_COAL || (surface && C.segmentMaterial == GC::MATERIAL_COAL);
        float const speed = (particle->pos - particle->oldPos).length() / GC::PhysicsUpdateRate;
        if (onIce && speed < GC::VEL_THRESHOLD_COOLING) {
            particle->temperature -= GC::TEMP_INCREMENT;
            if (particle->temperature <= -GC::TEMP_THRESHOLD || fluidType == GC::FLUID_TYPE_STEAM) {
                particle->temperature = 0.0f;
                changePoolTemperature(description, TEMP_COOL, GC::POOL_H_SCALE_STANDARD, true);
            }
        } else if (onCoal && speed < GC::VEL_THRESHOLD_HEATING) {
            changePoolTemperature(description, TEMP_HEAT, GC::POOL_H_SCALE_STANDARD, true);
        }
    } else if (fluidType == GC::FLUID_TYPE_BLACK_OOZE && particle->temperature > 0.0f) {
        bool const surfaceIce = surface && C.segmentMaterial == GC::MATERIAL_ICE;
        if (touched.material == GC::MATERIAL_ICE || surfaceIce) {
            GridCell const ice = surfaceIce ? _getClosestGridCell(cell, 3, GC::MATERIAL_ICE) : cell;
            changeMaterialPoolTemperature(ice, TEMP_HEAT);
            if (GC::OOZE_TURN_INERT_AFTER_REACTION)
                changePoolTemperature(description, TEMP_NEUTRALISE, GC::POOL_H_SCALE_GENEROUS, false);
            else
                _killFluidPool(description, GC::POOL_H_SCALE_GENEROUS);
        }
    }
}

void World::_resolveObjectCollisions()
{
    if (!mFluids)
        return;
    mRemovedByObjects.clear();
    for (InteractiveObject* object : mObjects) {
        if (!object->wantsParticleCollisions())
            continue;
        Tavrin::AABB const& box = object->getWorldAABB();
        GridCell minCell;
        GridCell maxCell;
        mFluids->getBoundaryFluidCellsForAABB(box, minCell, maxCell);
        for (int y = minCell.y; y <= maxCell.y; ++y) {
            for (int x = minCell.x; x <= maxCell.x; ++x) {
                GridCell c = cellAt(x, y);
                std::vector<ParticleDescription>* list = mFluids->getParticleListForFluidCell(c);
                if (list == nullptr)
                    continue;
                for (ParticleDescription const& d : *list) {
                    Tavrin::FluidParticle const* p = mFluids->getParticlesForFluid(d.fluidType)->getParticle(d.particleIndex);
                    if (p == nullptr || !p->alive || !box.contains(p->pos))
                        continue;
                    int shape = 0;
                    if (!object->contains(p->pos, shape))
                        continue;
                    bool remove = false;
                    object->particleHasCollided(mFluids.get(), d, shape, remove);
                    if (remove)
                        mRemovedByObjects.push_back(d);
                }
            }
        }
    }
    for (size_t k = mRemovedByObjects.size(); k-- > 0;) {
        ParticleDescription const& d = mRemovedByObjects[k];
        Tavrin::FluidParticle const* p = mFluids->getParticlesForFluid(d.fluidType)->getParticle(d.particleIndex);
        if (p != nullptr && p->alive)
            mFluids->removeParticle(d);
    }

    if (mGrid == nullptr)
        return;
    for (InteractiveObject* object : mObjects) {
        if (Floater* body = _softBody(object))
            _resolveSoftBodyAgainstTerrain(body);
    }
    for (size_t i = 0; i < mObjects.size(); ++i) {
        Floater* body = _softBody(mObjects[i]);
        if (body == nullptr)
            continue;
        for (size_t j = 0; j < mObjects.size(); ++j) {
            InteractiveObject* other = mObjects[j];
            if (j == i || !body->shouldCollideWithInteractiveObject(other))
                continue;
            bool const meet = body->getWorldAABB().intersects(other->getWorldAABB());
            if (Floater* otherBody = _softBody(other)) {
                // A pair of soft bodies once, from the later of the two.
                if (i > j && meet) {
                    _handleFloaterVsFloaterCollision(body, otherBody);
                    _handleFloaterVsFloaterCollision(otherBody, body);
                }
            } else if (meet) {
                _handleFloaterVsObjectCollision(body, other);
            }
        }
    }
}

// ---------------------------------------------------------------- soft bodies

Floater* World::_softBody(InteractiveObject* object)
{
    int const type = object->getObjectType();
    if (type != InteractiveObject::OT_FLOATER && type != InteractiveObject::OT_TEMPERATURE_BALL &&
        type != InteractiveObject::OT_WATER_BALLOON)
        return nullptr;
    Floater* body = dynamic_cast<Floater*>(object);
    return body != nullptr && body->getBody() != nullptr ? body : nullptr;
}

void World::_setTemporaryAlgaeEdge(GridCell const& cell, InteractiveObject* object)
{
    MaterialInfo& info = _info(cell.x, cell.y);
    Vector2 const centre = mGrid->getCellPos(cell);
    float const h = std::fabs(mGrid->getHalfCellSize().x);
    Vector2 const at = object->getWorldPosition();
    float const r = 0.7071f;
    Vector2 u(1.0f, 0.0f);
    switch (info.edgeTypes[1]) {
    case 1: u = Vector2(1.0f, 0.0f); break;
    case 2: u = Vector2(0.0f, 1.0f); break;
    case 3: u = Vector2(r, r); break;
    case 4: u = Vector2(-1.0f, 0.0f); break;
    case 5: u = centre.y < at.y ? Vector2(1.0f, 0.0f) : Vector2(-1.0f, 0.0f); break;
    case 6: u = Vector2(-r, r); break;
    case 8: u = Vector2(0.0f, -1.0f); break;
    case 9: u = Vector2(r, -r); break;
    case 10: u = at.x < centre.x ? Vector2(0.0f, -1.0f) : Vector2(0.0f, 1.0f); break;
    case 12: u = Vector2(-r, -r); break;
    default: {
        int const code = info.edgeTypes[1];
        Vector2 const w = code == 11 ? Vector2(1.0f, 0.0f)
                          : code == 7 ? Vector2(0.0f, 1.0f)
                          : code == 14 ? Vector2(-1.0f, 0.0f)
                          : code == 13 ? Vector2(0.0f, -1.0f)
                                       : Vector2(1.0f, 0.0f);
        Vector2 toObject = at - centre;
        if (toObject.length() > 1e-8f)
            toObject.normalise();
        // Components swapped, as the masks' directions are.
        Vector2 const a(toObject.y, toObject.x);
        u = dot(w, a) <= 0.0f ? w : a;
        break;
    }
    }
    info.segmentStart = centre + Vector2(h * u.y - h * u.x * 0.5f, h * u.x + h * u.y * 0.5f);
    info.segmentEnd = centre + Vector2(h * u.y + h * u.x * 0.5f, h * u.x - h * u.y * 0.5f);
}

bool World::_collideBodyPoint(Floater* body, Tavrin::Particle& point)
{
    GridCell const cell = mGrid->getCellForPos(point.pos);
    MaterialInfo& M = _info(cell.x, cell.y);
    bool const algae = M.material == GC::MATERIAL_ALGAE;
    if (M.collision == COLLISION_NONE && !algae && M.material != GC::MATERIAL_COAL)
        return false;
    // Coal only pops a balloon; the pop waits for the balloon's class.
    if (M.material == GC::MATERIAL_COAL)
        return false;
    MaterialInfo* E = &M;
    if (algae) {
        _setTemporaryAlgaeEdge(cell, body);
    } else if (M.collision == COLLISION_SOLID) {
        // Clamped: the old position may lie outside the level.
        GridCell const from = mGrid->getCellForPos(point.oldPos);
        MaterialInfo& O = _info(from.x, from.y);
        if (O.collision == COLLISION_EDGE) {
            E = &O;
        } else if (O.collision == COLLISION_NONE) {
            point.pos = point.oldPos;
            return true;
        } else if (O.nearestEdgeIndex >= 0 && mMaterialGrid->contains(O.nearestEdgeIndex) &&
                   (*mMaterialGrid)[O.nearestEdgeIndex].collision == COLLISION_EDGE) {
            E = &(*mMaterialGrid)[O.nearestEdgeIndex];
        } else {
            Vector2 const P = point.pos;
            point.pos = point.oldPos;
            point.oldPos = point.oldPos * 2.0f - P;
            return true;
        }
    }
    Vector2 n(-(E->segmentEnd.y - E->segmentStart.y), E->segmentEnd.x - E->segmentStart.x);
    if (n.length() > 1e-8f)
        n.normalise();
    float const d = dot(point.pos - E->segmentStart, n);
    if (d >= GC::PARTICLE_COLLISION_RADIUS)
        return false;
    Vector2 V = point.pos - point.oldPos;
    Vector2 const moved = point.pos - n * d + n * 0.1f;
    float const vn = dot(V, n);
    if (vn <= 0.0f) {
        // Reflected, then both parts halved: a soft body loses more than a drop.
        Vector2 const normalPart = n * vn;
        V = ((V - normalPart) - normalPart) * 0.5f;
    }
    point.pos = moved;
    point.oldPos = moved - V;
    return true;
}

void World::_resolveSoftBodyAgainstTerrain(Floater* body)
{
    Tavrin::AABB const box = body->getWorldAABB();
    if (!box.intersects(mBounds)) {
        float const x = body->getWorldPosition().x;
        if ((x < mBounds.min.x || x > mBounds.max.x || mBonusLevel) &&
            body->getObjectType() != InteractiveObject::OT_WATER_BALLOON)
            body->setRemove(true);
        return;
    }
    Tavrin::ParticleSet* points = body->getBody();
    bool moved = false;
    for (int32_t i = 0; i < body->getBodySize(); ++i) {
        Tavrin::Particle* point = points->getParticle(i);
        if (point != nullptr && mBounds.contains(point->pos) && _collideBodyPoint(body, *point))
            moved = true;
    }
    if (moved)
        body->_updateGlobalShape(false);

    // Terrain corners inside the body push its outline back out.
    GridCell const a = mGrid->getCellForPos(Vector2(box.min.x, box.max.y));
    GridCell const b = mGrid->getCellForPos(Vector2(box.max.x, box.min.y));
    for (int y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y) {
        for (int x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x) {
            MaterialInfo const& info = _info(x, y);
            bool const centreOnly = info.material == GC::MATERIAL_ALGAE || info.material == GC::MATERIAL_COAL;
            if (info.collision != COLLISION_EDGE && !centreOnly)
                continue;
            Vector2 const corners[2] = {centreOnly ? mGrid->getCellPos(cellAt(x, y)) : info.segmentStart,
                                        info.segmentEnd};
            for (int c = 0; c < (centreOnly ? 1 : 2); ++c) {
                int shape = 0;
                if (!body->contains(corners[c], shape))
                    continue;
                Vector2 q;
                Vector2 normal;
                int segment = 0;
                float t = 0.0f;
                float const distance = body->getClosestPointOnShape(corners[c], shape, q, normal, segment, t);
                if (shape != 0 || segment < 0 || segment >= body->getBodySize())
                    continue;
                Tavrin::Particle* first = points->getParticle(segment);
                Tavrin::Particle* next = points->getParticle((segment + 1) % body->getBodySize());
                first->pos = first->pos - normal * (distance * t);
                next->pos = next->pos - normal * (distance * (1.0f - t));
                body->_updateGlobalShape(false);
            }
        }
    }
}

void World::_handleFloaterVsFloaterCollision(Floater* a, Floater* b)
{
    Tavrin::ParticleSet* points = a->getBody();
    Tavrin::ParticleSet* other = b->getBody();
    int32_t const otherSize = b->getBodySize();
    Tavrin::AABB const box = b->getWorldAABB();
    for (int32_t i = 0; i < a->getBodySize(); ++i) {
        Tavrin::Particle& p = *points->getParticle(i);
        int k = 0;
        if (!box.contains(p.pos) || !b->contains(p.pos, k))
            continue;
        b->objectHasCollided(k, a);
        Vector2 q;
        Vector2 n;
        int s = 0;
        float t = 0.0f;
        float const d = b->getClosestPointOnShape(p.pos, k, q, n, s, t);
        if (k != 0 || s < 0 || s >= otherSize)
            continue;
        Tavrin::Particle& e0 = *other->getParticle(s);
        Tavrin::Particle& e1 = *other->getParticle((s + 1) % otherSize);
        float const mp = p.mass;
        float const ms = e0.mass != 0.0f && e1.mass != 0.0f ? e0.mass + e1.mass : 0.0f;
        Vector2 const r = (p.pos - p.oldPos) - ((e0.pos - e0.oldPos) + (e1.pos - e1.oldPos)) * 0.5f;
        float c = 0.0f;
        if (mp == 0.0f) {
            c = d + 0.001f;
        } else if (ms == 0.0f) {
            p.pos = p.pos + n * (d + 0.001f);
        } else {
            p.pos = p.pos + n * (d * ms / (ms + mp));
            c = d * mp / (ms + mp);
        }
        if (e0.mass != 0.0f)
            e0.pos = e0.pos - n * (c * (1.0f - t));
        if (e1.mass != 0.0f)
            e1.pos = e1.pos - n * (c * t);
        float const rn = dot(r, n);
        float const w = (mp != 0.0f ? 1.0f / mp : 0.0f) + (ms != 0.0f ? 1.0f / ms : 0.0f);
        // Two pinned bodies exchange no impulse.
        if (rn <= 0.0001f && w > 0.0f) {
            Vector2 const tangent(-n.y, n.x);
            float const j = -(1.0f + a->getBounce()) * rn / w;
            float const f = a->getFriction() * dot(r, tangent) / w;
            Vector2 const impulse = n * j - tangent * f;
            if (mp != 0.0f)
                p.oldPos = p.oldPos - impulse;
            if (ms != 0.0f) {
                e0.oldPos = e0.oldPos + impulse;
                e1.oldPos = e1.oldPos + impulse;
            }
        }
    }
    a->_updateGlobalShape(false);
    b->_updateGlobalShape(false);
}

void World::_handleFloaterVsObjectCollision(Floater* floater, InteractiveObject* object)
{
    Tavrin::ParticleSet* points = floater->getBody();
    int32_t const size = floater->getBodySize();
    Vector2 const objectStep = object->getVelocity() * GC::PhysicsUpdateRate;
    float const bounce = floater->getBounce();
    float const friction = floater->getFriction();
    // The whole reflected step scaled by one number, not its parts apart.
    auto bounced = [&](Vector2 const& step, Vector2 const& n) {
        Vector2 const reflected = step - n * (2.0f * dot(step, n));
        Vector2 const tangent(-n.y, n.x);
        return reflected * (bounce * dot(reflected, n) + friction * dot(reflected, tangent));
    };

    Tavrin::AABB box = object->getWorldAABB();
    for (int32_t i = 0; i < size; ++i) {
        Tavrin::Particle& p = *points->getParticle(i);
        int k = 0;
        if (!box.contains(p.pos) || !object->contains(p.pos, k))
            continue;
        Vector2 q;
        Vector2 n;
        int segment = 0;
        float t = 0.0f;
        object->getClosestPointOnShape(p.pos, k, q, n, segment, t);
        if (k == object->getVacuumShapeIndex()) {
            if (object->isVacuumOn())
                object->applyVacuumForce(&p);
            continue;
        }
        object->objectHasCollided(k, floater);
        Vector2 const D = bounced((p.pos - p.oldPos) - objectStep, n);
        p.pos = q;
        p.oldPos = q - D;
        floater->_updateGlobalShape(false);
    }

    Tavrin::AABB const floaterBox = floater->getWorldAABB();
    std::vector<std::vector<Vector2>> const& shapes = object->getShapes();
    for (size_t si = 0; si < shapes.size(); ++si) {
        if (int(si) == object->getVacuumShapeIndex())
            continue;
        std::vector<Vector2> const& outline = shapes[si];
        size_t const count = outline.size();
        for (size_t xi = 0; xi < count; ++xi) {
            Vector2 const X = outline[xi];
            int m = 0;
            if (!floaterBox.contains(X) || !floater->contains(X, m))
                continue;
            Vector2 back = X - outline[(xi + count - 1) % count];
            Vector2 ahead = outline[(xi + 1) % count] - X;
            if (back.length() > 1e-8f)
                back.normalise();
            if (ahead.length() > 1e-8f)
                ahead.normalise();
            Vector2 u = back + ahead;
            if (u.length() > 1e-8f)
                u.normalise();
            Vector2 const across(-u.y, u.x);
            int edge = -1;
            float best = 10000.0f;
            Vector2 q;
            Vector2 n;
            for (int e = 0; e < size; ++e) {
                Vector2 eq;
                Vector2 en;
                float t = 0.0f;
                float const d = floater->getClosestPointOnEdge(X, m, e, eq, en, t);
                if (dot(en, across) < 0.0f && d < best) {
                    best = d;
                    edge = e;
                    q = eq;
                    n = en;
                }
            }
            if (edge < 0)
                continue;
            Tavrin::Particle& e0 = *points->getParticle(edge);
            Tavrin::Particle& e1 = *points->getParticle((edge + 1) % size);
            Vector2 const D = bounced(((e0.pos - e0.oldPos) + (e1.pos - e1.oldPos)) * 0.5f - objectStep, n);
            e0.pos = e0.pos - n * best;
            e1.pos = e1.pos - n * best;
            e0.oldPos = e0.pos - D;
            e1.oldPos = e1.pos - D;
            floater->_updateGlobalShape(false);
        }
    }
}

bool World::raycast(Vector2 const& from, Vector2 const& to, float minDistance, Tavrin::SharedPtr<Tavrin::Callback> filter,
                    std::vector<GC::MaterialType>& ignoreMaterials, RaycastResults& results)
{
    results = RaycastResults();
    results.hitPoint = to;
    float best = (to - from).length() + 0.01f;
    results.distance = best;
    Tavrin::AABB segmentBox(Vector2(std::min(from.x, to.x), std::min(from.y, to.y)),
                            Vector2(std::max(from.x, to.x), std::max(from.y, to.y)));
    for (InteractiveObject* object : mObjects) {
        if (!filter.isNull()) {
            RaycastFilterParameters parameters;
            parameters.object = object;
            filter->invoke(&parameters);
            if (parameters.ignore)
                continue;
        }
        if (!object->getWorldAABB().intersects(segmentBox))
            continue;
        float distance = best;
        Vector2 hit;
        Vector2 normal;
        if (object->rayIntersect(from, to, distance, hit, normal, true) && distance < best) {
            best = distance;
            results.object = object;
            results.hitPoint = hit;
            results.normal = normal;
        }
    }
    if (mGrid != nullptr) {
        GridCell const a = mGrid->getCellForPosNoClip(from);
        GridCell const b = mGrid->getCellForPosNoClip(results.hitPoint);
        int const dx = b.x - a.x;
        int const dy = b.y - a.y;
        // A ray within one cell still looks at that cell.
        int const count = std::max(1, std::max(std::abs(dx), std::abs(dy)));
        for (int s = 0; s < count; ++s) {
            int const x = a.x + int(std::lround(float(dx) * float(s) / float(count)));
            int const y = a.y + int(std::lround(float(dy) * float(s) / float(count)));
            if (!_cellInGrid(x, y))
                continue;
            int const material = _materialAt(x, y);
            if (material == 0 ||
                std::find(ignoreMaterials.begin(), ignoreMaterials.end(), GC::MaterialType(material)) != ignoreMaterials.end())
                continue;
            Vector2 const centre = mGrid->getCellPos(cellAt(x, y));
            float const distance = (centre - from).length();
            if (distance < best && distance >= minDistance) {
                results.object = nullptr;
                results.material = material;
                results.cell = cellAt(x, y);
                results.hitPoint = centre;
                results.distance = distance;
                return true;
            }
        }
    }
    if (results.object != nullptr)
        results.distance = best;
    return results.object != nullptr;
}

// ---------------------------------------------------------------- terrain

int World::_getGridContourValue(GridCell const& c) const
{
    int sum = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (_materialAt(c.x + dx, c.y + dy) != GC::MATERIAL_EMPTY)
                sum += mContourBits[size_t((dx + 1) + 3 * (dy + 1))];
        }
    }
    return sum;
}

int World::_getEdgeTypeStraightAfterMe(int mask, MovementDirection direction)
{
    bool const f = direction == MOVE_FORWARD;
    switch (mask) {
    case 1:
    case 5: return 1;
    case 2:
    case 10: return 2;
    case 3: return f ? 2 : 1;
    case 4: return 4;
    case 6: return f ? 4 : 2;
    case 7: return f ? 4 : 1;
    case 8: return 8;
    case 9: return f ? 1 : 8;
    case 11: return f ? 2 : 8;
    case 12: return f ? 8 : 4;
    case 13: return f ? 1 : 4;
    case 14: return f ? 8 : 2;
    default: return 0;
    }
}

Vector2 World::_getEdgeStripCellPosition(EdgeStripCell const& entry, Vector2 const& half,
                                         MovementDirection direction) const
{
    EdgeTypeInfo const& info = mEdgeTypeInfo[entry.edgeType & 15];
    Vector2 const corner = direction == MOVE_FORWARD ? info.startCorner : info.endCorner;
    return mGrid->getCellPos(entry.cell) + half * corner;
}

template <class Policy>
void World::_walkStrip(GridCell const& start, GridCell const& topLeft, GridCell const& bottomRight, int material,
                       EdgeTypeFlag layer, int flags, int window)
{
    _walkStrip<Policy>(start, topLeft, bottomRight, material, layer, mFillVerts, mEdgeVerts, flags, window);
}

template <class Policy>
void World::_walkStrip(GridCell const& start, GridCell const& topLeft, GridCell const& bottomRight, int material,
                       EdgeTypeFlag layer, std::vector<TerrainVert>& fillVerts, std::vector<TerrainVert>& outlineVerts,
                       int flags, int window)
{
    int const materialIndex = std::min(std::max(material, 0), 6);
    int const W = window == -1 ? mSmoothingWindow[materialIndex] : window;
    int const capacity = mEdgeStripCellCount;
    int f = 0;
    int b = capacity;
    bool closed = false;
    Vector2 const hs = mGrid->getHalfCellSize();
    Vector2 const half(std::fabs(hs.x), std::fabs(hs.y));
    auto inRegion = [&](GridCell const& c) { return Policy::same(_materialAt(c.x, c.y), material); };
    auto mask = [&](GridCell const& c) { return int(mMaterialGrid->at(c.x, c.y).edgeTypes[layer]); };
    auto full = [&]() { return f + (capacity - b) >= capacity; };
    auto store = [&](GridCell const& c, int edgeType, MovementDirection pass) {
        EdgeStripCell entry;
        entry.cell = c;
        entry.ownerCell = c;
        entry.edgeType = edgeType;
        if (pass == MOVE_FORWARD)
            mEdgeStripCells[size_t(f++)] = entry;
        else
            mEdgeStripCells[size_t(--b)] = entry;
    };

    bool finished = false;
    for (int passIndex = 0; passIndex < 2 && !finished; ++passIndex) {
        MovementDirection const pass = passIndex == 0 ? MOVE_FORWARD : MOVE_BACKWARD;
        GridCell current = start;
        int dir = mEdgeTypeInfo[mask(start) & 15].forwardDir;
        if (pass == MOVE_BACKWARD) {
            dir = mEdgeTypeInfo[mask(start) & 15].backwardDir;
            current = stepCell(start, dir);
            if (current.x < topLeft.x || current.x >= bottomRight.x || current.y < topLeft.y ||
                current.y >= bottomRight.y || !_cellInGrid(current.x, current.y))
                break;
        }
        bool turned = false;
        int previous = 0;
        while (true) {
            if (!inRegion(current) || (*mCellMarks).at(current.x, current.y) != 0) {
                if (material == GC::MATERIAL_DIRT && (flags & STRIP_COLLISION) == 0 && !full())
                    store(current, _getEdgeTypeStraightAfterMe(previous, pass), pass);
                break;
            }
            int const e = mask(current);
            if (e == 0) {
                if (turned)
                    break;
                dir = rotate(dir, pass);
                turned = true;
            } else {
                // A full ring ends the walk.
                if (full()) {
                    finished = true;
                    break;
                }
                store(current, e, pass);
                mCellMarks->at(current.x, current.y) = 1;
                dir = pass == MOVE_FORWARD ? mEdgeTypeInfo[e].forwardDir : mEdgeTypeInfo[e].backwardDir;
                turned = false;
            }
            GridCell next = stepCell(current, dir);
            if (next.x < topLeft.x - 1 || next.x > bottomRight.x + 1 || next.y < topLeft.y - 1 ||
                next.y > bottomRight.y + 1 || !_cellInGrid(next.x, next.y))
                break;
            if (e != 0 && inRegion(next)) {
                int const n = mask(next);
                if (n != 0) {
                    GridCell const back = stepCell(next, pass == MOVE_FORWARD ? mEdgeTypeInfo[n].backwardDir
                                                                              : mEdgeTypeInfo[n].forwardDir);
                    if (back != current) {
                        if (turned)
                            break;
                        dir = rotate(dir, pass);
                        next = stepCell(next, dir);
                        turned = true;
                        if (!_cellInGrid(next.x, next.y))
                            break;
                    }
                }
            }
            previous = e;
            current = next;
            if (current == start) {
                closed = true;
                finished = true;
                break;
            }
        }
    }

    int const n = f + (capacity - b);
    if (n == 0)
        return;
    // Every index wraps into the strip, whatever its length.
    auto at = [&](int i) -> EdgeStripCell& {
        int const k = ((i % n) + n) % n;
        return mEdgeStripCells[size_t((b + k) % capacity)];
    };
    auto centre = [&](EdgeStripCell const& e) { return mGrid->getCellPos(e.cell); };
    auto info = [&](EdgeStripCell const& e) -> EdgeTypeInfo const& { return mEdgeTypeInfo[e.edgeType & 15]; };
    int const limit = closed ? n + std::min(n, W) : n - 1;

    bool const fill = (flags & STRIP_FILL) != 0;
    int const clampedMaterial = std::min(std::max(material, 0), 3);
    Tavrin::SharedPtr<Tavrin::Texture> const fillTexture = fill ? _fillTexture(material) : Tavrin::SharedPtr<Tavrin::Texture>();
    Vector2 const uvOrigin(mBounds.min.x, mBounds.max.y);
    auto triangle = [&](Vector2 const& p0, Vector2 const& p1, Vector2 const& p2) {
        _addSmoothingTriangle(fillTexture, fillVerts, uvOrigin, p0, p1, p2, mMaterialColors[clampedMaterial],
                              mRockUVOffsets[clampedMaterial], material);
    };

    int prevType = -1;
    for (int i = 0; i < limit; ++i) {
        EdgeStripCell& A = at(i);
        EdgeStripCell const& B = at(i + 1);
        int const fd = info(A).forwardDir;
        if ((fd == 1 && B.cell.x < A.cell.x) || (fd == 2 && B.cell.y < A.cell.y) || (fd == 4 && B.cell.x > A.cell.x) ||
            (fd == 8 && B.cell.y > A.cell.y)) {
            A.cornerState = CORNER_INNER;
        } else {
            static int const sharp[12][3] = {{1, 3, 2},  {1, 3, 6},  {9, 3, 2},  {2, 6, 4}, {2, 6, 12}, {3, 6, 4},
                                             {4, 12, 8}, {4, 12, 9}, {6, 12, 8}, {8, 9, 1}, {8, 9, 3},  {12, 9, 1}};
            for (auto const& row : sharp) {
                if (row[0] == prevType && row[1] == A.edgeType && row[2] == B.edgeType) {
                    A.cornerState = CORNER_SHARP;
                    A.hasSecondPoint = true;
                    A.secondPoint = centre(A) + half * info(A).startCorner;
                    break;
                }
            }
        }
        prevType = A.edgeType;
    }

    for (int i = 0; i < limit; ++i) {
        int const cur = ((i % n) + n) % n;
        EdgeStripCell& A = at(cur);
        EdgeStripCell& B = at(cur + 1);
        if (A.cornerState != CORNER_INNER)
            continue;
        int L = window;
        if (L == -1) {
            int const ma = std::min(std::max(_materialAt(A.cell.x, A.cell.y), 0), 6);
            int const mb = std::min(std::max(_materialAt(B.cell.x, B.cell.y), 0), 6);
            L = std::min(mSmoothingWindow[mb], mSmoothingWindow[ma]);
        }
        int count0 = 0;
        {
            int const T = info(A).runTypes[0];
            int j = cur + 1 < n ? cur + 1 : (closed ? 0 : n);
            int guard = 0;
            while (j >= 0 && j < n && count0 <= 2 * L && guard++ < 4 * n + 8) {
                EdgeStripCell const& C = at(j);
                if (C.edgeType == T) {
                    if (C.cornerState == CORNER_INNER) {
                        count0 = (count0 + 1) / 2;
                        break;
                    }
                    ++count0;
                    ++j;
                } else {
                    ++count0;
                    break;
                }
                if (j == n) {
                    if (!closed)
                        break;
                    j = 0;
                }
            }
        }
        int count1 = 0;
        {
            int const T = info(A).runTypes[1];
            int j = cur;
            int guard = 0;
            while (j >= 0 && j < n && count1 <= 2 * L && guard++ < 4 * n + 8) {
                EdgeStripCell const& C = at(j);
                if (C.edgeType == T) {
                    if (j != cur)
                        ++count1;
                    --j;
                } else {
                    if (j == cur)
                        break;
                    if (C.cornerState != CORNER_INNER) {
                        ++count1;
                        break;
                    }
                    if (at(j + 1).edgeType == T) {
                        count1 = (count1 + 1) / 2 - 1;
                        break;
                    }
                    --j;
                }
                if (j < 0) {
                    if (!closed)
                        break;
                    j = n - 1;
                }
            }
        }
        int const c0 = std::min(count0, L);
        int const c1 = std::min(count1, L - 1);
        Vector2 const M = centre(A) + (centre(B) - centre(A)) * 0.5f;
        if (c0 >= 2 && c1 >= 1) {
            GridCell D = A.cell;
            if (A.edgeType == 1)
                --D.y;
            else if (A.edgeType == 2)
                ++D.x;
            else if (A.edgeType == 4)
                ++D.y;
            else
                --D.x;
            A.secondPoint = mGrid->getCellPos(D) + half * info(A).startCorner;
            A.hasSecondPoint = true;
            A.ownerCell = D;
            EdgeStripCell& P = at(cur - c1);
            P.secondPoint = centre(P) + half * info(P).startCorner;
            P.hasSecondPoint = true;
            EdgeStripCell& Q = at(cur + c0);
            Q.firstPoint = centre(Q) + half * info(Q).endCorner;
            Q.hasFirstPoint = true;
            if (fill) {
                triangle(P.secondPoint, A.secondPoint, M);
                triangle(A.secondPoint, Q.firstPoint, M);
            }
        } else if (c0 < 2 && c1 < 1) {
            A.secondPoint = _getEdgeStripCellPosition(A, half, MOVE_FORWARD);
            A.hasSecondPoint = true;
            B.firstPoint = _getEdgeStripCellPosition(B, half, MOVE_BACKWARD);
            B.hasFirstPoint = true;
            if (fill)
                triangle(A.secondPoint, B.firstPoint, M);
        } else if (c0 < 2) {
            EdgeStripCell& P = at(cur - c1);
            P.secondPoint = centre(P) + half * info(P).startCorner;
            P.hasSecondPoint = true;
            B.firstPoint = centre(B) + half * info(B).endCorner;
            B.hasFirstPoint = true;
            if (fill)
                triangle(P.secondPoint, B.firstPoint, M);
        } else {
            EdgeStripCell& Q = at(cur + c0);
            Q.firstPoint = centre(Q) + half * info(Q).endCorner;
            Q.hasFirstPoint = true;
            A.secondPoint = centre(A) + half * info(A).startCorner;
            A.hasSecondPoint = true;
            if (fill)
                triangle(A.secondPoint, Q.firstPoint, M);
        }
    }

    int const count = closed ? n + W : n;
    int points = 0;
    int lastEntry = -1;
    auto append = [&](Vector2 const& point, int entry, bool distanceTest) {
        if (points >= int(mEdgeStripPoints.size()))
            return false;
        if (distanceTest && points > 0) {
            Vector2 const d = point - mEdgeStripPoints[size_t(points - 1)];
            if (dot(d, d) <= 0.01f)
                return true;
        }
        if ((flags & STRIP_COLLISION) != 0 && points > 0 && lastEntry >= 0)
            _writeSegment(mEdgeStripPoints[size_t(points - 1)], point, at(lastEntry), at(entry));
        mEdgeStripPoints[size_t(points++)] = point;
        lastEntry = entry;
        return true;
    };
    for (int idx = 0; idx < count; ++idx) {
        EdgeStripCell const& E = at(idx);
        bool room = true;
        if (E.hasFirstPoint)
            room = append(E.firstPoint, idx, true);
        else if (idx == 0)
            room = append(centre(E) + half * info(E).startCorner, idx, false);
        else if (idx == count - 1)
            room = append(centre(E) + half * info(E).endCorner, idx, false);
        if (room && E.hasSecondPoint)
            room = append(E.secondPoint, idx, true);
        // A full point list ends the walk.
        if (!room)
            break;
    }
    if ((flags & STRIP_OUTLINE) != 0)
        _appendOutline(outlineVerts, points, material);
}

template void World::_walkStrip<World::ConsiderSameDefault>(GridCell const&, GridCell const&, GridCell const&, int,
                                                            EdgeTypeFlag, int, int);
template void World::_walkStrip<World::ConsiderSameRockOutline>(GridCell const&, GridCell const&, GridCell const&, int,
                                                                EdgeTypeFlag, int, int);
template void World::_walkStrip<World::ConsiderSameAll>(GridCell const&, GridCell const&, GridCell const&, int,
                                                        EdgeTypeFlag, int, int);
template void World::_walkStrip<World::ConsiderSameDefault>(GridCell const&, GridCell const&, GridCell const&, int,
                                                            EdgeTypeFlag, std::vector<TerrainVert>&,
                                                            std::vector<TerrainVert>&, int, int);
template void World::_walkStrip<World::ConsiderSameRockOutline>(GridCell const&, GridCell const&, GridCell const&, int,
                                                                EdgeTypeFlag, std::vector<TerrainVert>&,
                                                                std::vector<TerrainVert>&, int, int);
template void World::_walkStrip<World::ConsiderSameAll>(GridCell const&, GridCell const&, GridCell const&, int,
                                                        EdgeTypeFlag, std::vector<TerrainVert>&,
                                                        std::vector<TerrainVert>&, int, int);

void World::_writeSegment(Vector2 const& a, Vector2 const& b, EdgeStripCell const& from, EdgeStripCell const& to)
{
    Vector2 const d = a - b;
    if (dot(d, d) <= 0.01f)
        return;
    int const columns = mGrid->getColumns();
    int const rows = mGrid->getRows();
    int const x0 = std::max(0, std::min(from.ownerCell.x, to.ownerCell.x));
    int const x1 = std::min(columns - 1, std::max(from.ownerCell.x, to.ownerCell.x));
    int const y0 = std::max(0, std::min(from.ownerCell.y, to.ownerCell.y));
    int const y1 = std::min(rows - 1, std::max(from.ownerCell.y, to.ownerCell.y));
    GridCell const producer = cellAt(std::min(std::max(from.cell.x, 0), columns - 1),
                                     std::min(std::max(from.cell.y, 0), rows - 1));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            MaterialInfo& info = _info(x, y);
            bool replace = true;
            if (info.collision == COLLISION_EDGE) {
                Vector2 const c = mGrid->getCellPos(cellAt(x, y));
                float tOld = 0.0f;
                float tNew = 0.0f;
                Tavrin::VectorTools::closestPointOnLineSegment(info.segmentStart, info.segmentEnd, c, tOld);
                Tavrin::VectorTools::closestPointOnLineSegment(a, b, c, tNew);
                replace = std::fabs(0.5f - tNew) < std::fabs(0.5f - tOld);
            }
            if (replace) {
                info.segmentStart = a;
                info.segmentEnd = b;
                info.segmentMaterial = uint8_t(_materialAt(producer.x, producer.y));
            }
            info.collision = COLLISION_EDGE;
        }
    }
}

void World::_flagCellForRedraw(GridCell const& cell)
{
    if (!mVisBlockRedraw)
        return;
    int const bx = cell.x >> GC::VIS_BLOCK_SHIFT_SIZE;
    int const by = cell.y >> GC::VIS_BLOCK_SHIFT_SIZE;
    int const columns = mVisBlockRedraw->getWidth();
    int const rows = mVisBlockRedraw->getHeight();
    if (bx < 0 || by < 0 || bx >= columns || by >= rows)
        return;
    bool const left = cell.x - bx * BLOCK <= 10 && bx > 0;
    bool const right = (bx + 1) * BLOCK - cell.x <= 10 && bx < columns - 1;
    bool const up = cell.y - by * BLOCK <= 10 && by > 0;
    bool const down = (by + 1) * BLOCK - cell.y <= 10 && by < rows - 1;
    mVisBlockRedraw->at(bx, by) = 1;
    if (left)
        mVisBlockRedraw->at(bx - 1, by) = 1;
    if (right)
        mVisBlockRedraw->at(bx + 1, by) = 1;
    if (up)
        mVisBlockRedraw->at(bx, by - 1) = 1;
    if (down)
        mVisBlockRedraw->at(bx, by + 1) = 1;
    if (left && up)
        mVisBlockRedraw->at(bx - 1, by - 1) = 1;
    if (left && down)
        mVisBlockRedraw->at(bx - 1, by + 1) = 1;
    if (right && up)
        mVisBlockRedraw->at(bx + 1, by - 1) = 1;
    if (right && down)
        mVisBlockRedraw->at(bx + 1, by + 1) = 1;
}

GridCell World::_getClosestGridCell(GridCell const& cell, int radius, int material) const
{
    int const r = std::min(radius, GC::GRID_NEAREST_SEARCH_MAX_RADIUS);
    for (int d = 1; d < r; ++d) {
        for (int dy = -d; dy <= d; ++dy) {
            if (dy == -d || dy == d) {
                for (int k = 0; k <= 2 * d; ++k) {
                    int const dx = k == 0 ? 0 : (k % 2 == 1 ? (k + 1) / 2 : -(k / 2));
                    if (_cellInGrid(cell.x + dx, cell.y + dy) && _materialAt(cell.x + dx, cell.y + dy) == material)
                        return cellAt(cell.x + dx, cell.y + dy);
                }
            } else {
                for (int dx : {d, -d}) {
                    if (_cellInGrid(cell.x + dx, cell.y + dy) && _materialAt(cell.x + dx, cell.y + dy) == material)
                        return cellAt(cell.x + dx, cell.y + dy);
                }
            }
        }
    }
    return cell;
}

GridCell World::_getClosestGridCellFromColStatus(GridCell const& cell, int radius, int status) const
{
    int const r = std::min(radius, GC::GRID_NEAREST_EDGE_SEARCH_MAX_RADIUS);
    for (int d = 1; d < r; ++d) {
        for (int dy = -d; dy <= d; ++dy) {
            if (dy == -d || dy == d) {
                for (int k = 0; k <= 2 * d; ++k) {
                    int const dx = k == 0 ? 0 : (k % 2 == 1 ? (k + 1) / 2 : -(k / 2));
                    if (_cellInGrid(cell.x + dx, cell.y + dy) &&
                        mMaterialGrid->at(cell.x + dx, cell.y + dy).collision == status)
                        return cellAt(cell.x + dx, cell.y + dy);
                }
            } else {
                for (int dx : {d, -d}) {
                    if (_cellInGrid(cell.x + dx, cell.y + dy) &&
                        mMaterialGrid->at(cell.x + dx, cell.y + dy).collision == status)
                        return cellAt(cell.x + dx, cell.y + dy);
                }
            }
        }
    }
    return cell;
}

int World::getMaterialForPosition(Vector2 const& pos) const
{
    if (mGrid == nullptr)
        return GC::MATERIAL_EMPTY;
    GridCell const c = mGrid->getCellForPos(pos);
    return _materialAt(c.x, c.y);
}

void World::_clearCell(GridCell const& cell)
{
    if (!_cellInGrid(cell.x, cell.y))
        return;
    MaterialInfo& info = _info(cell.x, cell.y);
    if (info.material == GC::MATERIAL_ALGAE)
        mAlgaeDots.erase(cell);
    else if (info.material == GC::MATERIAL_COAL)
        mCoalDots.erase(cell);
    else if (info.material == GC::MATERIAL_ICE)
        mFrozenParticleCells.erase(cell);
    info.material = GC::MATERIAL_EMPTY;
    info.collision = COLLISION_NONE;
    info.edgeTypes[0] = info.edgeTypes[1] = info.edgeTypes[2] = 0;
    _flagCellForRedraw(cell);
}

void World::_clearCellForCleanup(int x, int y) { _clearCell(cellAt(x, y)); }

// ---------------------------------------------------------------- digging and explosions

std::vector<GC::MaterialType> World::_clearMaterialInCapsule(Vector2 const& from, Vector2 const& to)
{
    float const radius = mBonusLevel ? GC::TOUCH_RADIUS_BONUS : GC::TOUCH_RADIUS;
    // The dig never changes the list it is given, so no copy is needed.
    return _clearMaterialInCapsule(from, to, radius, mDiggableMaterials, false, true);
}

std::vector<GC::MaterialType> World::_clearMaterialInCapsule(Vector2 const& from, Vector2 const& to, float radius,
                                                             std::vector<int> const& materials, bool, bool effects)
{
    std::vector<GC::MaterialType> removed;
    if (mGrid == nullptr || mMaterialGrid == nullptr)
        return removed;
    // Every material type 0 to 11 has its mark.
    bool seen[GC::MATERIAL_COLD_OOZE_SEED + 1] = {};
    bool somethingRemoved = false;

    Vector2 const cell = mGrid->getAbsCellSize();
    int const r = int(std::ceil(radius / std::max(cell.x, cell.y)));
    GridCell const c1 = mGrid->getCellForPos(from);
    GridCell const c2 = mGrid->getCellForPos(to);
    int const x0 = std::max(std::min(c1.x, c2.x) - r, 0);
    int const x1 = std::min(std::max(c1.x, c2.x) + r, mGrid->getColumns() - 1);
    int const y0 = std::max(std::min(c1.y, c2.y) - r, 0);
    int const y1 = std::min(std::max(c1.y, c2.y) + r, mGrid->getRows() - 1);
    Vector2 direction = to - from;
    float const len = direction.length();
    if (len > 1e-8f)
        direction = direction * (1.0f / len);
    float const radius2 = radius * radius;
    // Longer strokes throw crumbs from more of their cells: 1 in 10 up to 1 in 5.
    float const strokeLength2 = dot(from - to, from - to);
    int const crumbChance = int(10.0f - 5.0f * std::min(std::max((strokeLength2 - 100.0f) / 200.0f, 0.0f), 1.0f));
    bool const throwBits = effects && mParticles != nullptr;
    // Collectibles under this box are told how far they are uncovered.
    Tavrin::AABB box;
    if (x0 <= x1 && y0 <= y1) {
        box.expandToInclude(mGrid->getCellPos(cellAt(x0, y0)));
        box.expandToInclude(mGrid->getCellPos(cellAt(x1, y1)));
    }

    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            GridCell const here = cellAt(x, y);
            Vector2 const p = mGrid->getCellPos(here);
            float const t = std::max(std::min(dot(p - from, direction), len), 0.0f);
            Vector2 const offset = p - (from + direction * t);
            if (!(radius2 > dot(offset, offset)))
                continue;
            MaterialInfo& info = _info(x, y);
            int const material = info.material;
            if (std::find(materials.begin(), materials.end(), material) == materials.end())
                continue;
            if (material >= 0 && material <= GC::MATERIAL_COLD_OOZE_SEED && !seen[material]) {
                seen[material] = true;
                removed.push_back(GC::MaterialType(material));
            }
            _flagCellForRedraw(here);
            if (throwBits && material == GC::MATERIAL_DIRT && std::rand() % crumbChance == 0)
                _emitDirtCrumb(p);
            else if (throwBits && material == GC::MATERIAL_ROCK && std::rand() % 14 == 0)
                _emitRockChip(p, from);
            if (material == GC::MATERIAL_ALGAE)
                mAlgaeDots.erase(here);
            else if (material == GC::MATERIAL_COAL)
                mCoalDots.erase(here);
            else if (material == GC::MATERIAL_ICE)
                mFrozenParticleCells.erase(here);
            info.material = GC::MATERIAL_EMPTY;
            info.collision = COLLISION_NONE;
            info.edgeTypes[0] = info.edgeTypes[1] = info.edgeTypes[2] = 0;
            _flagCellForRedraw(here);
            somethingRemoved = true;
        }
    }
    if (effects) {
        if (somethingRemoved) {
            if (from.x == to.x && from.y == to.y) {
                Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(0, 1.0f, 1.0f);
            } else if (!mDigSound.isNull()) {
                int const state = mDigSound->getState();
                if (state == Tavrin::SoundEffectInstance::STATE_STOPPED)
                    mDigSound->play(1.0f);
                else if (state == Tavrin::SoundEffectInstance::STATE_PAUSED)
                    mDigSound->resume();
            }
        } else if (!mDigSound.isNull() && mDigSound->getState() == Tavrin::SoundEffectInstance::STATE_PLAYING) {
            mDigSound->pause();
        }
    }
    // An empty box meets no collectible.
    if (box.valid == 1) {
        for (size_t i = 0; i < mObjects.size(); ++i) {
            InteractiveObject* object = mObjects[i];
            if (object->getObjectType() == InteractiveObject::OT_COLLECTIBLE && box.intersects(object->getWorldAABB()))
                _collectibleIsRevealedCheck(object);
        }
    }
    return removed;
}

void World::rebuildSpoutSupplyFlags(int spoutType)
{
    bool* flags = spoutType == Spout::ST_TOUCH ? mTouchSpoutFluidTypes
                  : spoutType == Spout::ST_OPEN ? mEndlessSpoutFluidTypes
                                                : nullptr;
    if (flags == nullptr)
        return;
    for (int t = 0; t < 3; ++t)
        flags[t] = false;
    for (InteractiveObject* object : mObjects) {
        Spout* spout = object->getObjectType() == InteractiveObject::OT_SPOUT ? dynamic_cast<Spout*>(object) : nullptr;
        if (spout == nullptr || spout->getSpoutType() != spoutType || spout->isMouthBlocked())
            continue;
        if (spoutType == Spout::ST_OPEN && !spout->isEndless())
            continue;
        int const fluid = spout->getFirstQueuedFluid();
        if (fluid >= 0 && fluid < 3)
            flags[fluid] = true;
    }
}

void World::goExplosion(Vector2 const& pos, float radius, float power, bool explodePipes, bool destroySpouts)
{
    _goExplosion(pos, radius, power, nullptr, explodePipes, destroySpouts);
}

void World::_goExplosion(Vector2 const& pos, float radius, float power, InteractiveObject* bomb, bool explodePipes,
                         bool destroySpouts)
{
    GameSettings::didExplode = true;
    if (!mExplosionCallback.isNull()) {
        bool exploded = true;
        mExplosionCallback->invoke(&exploded);
    }
    _emitSmokePuffs(pos);
    std::vector<int> materials = mDiggableMaterials;
    materials.push_back(GC::MATERIAL_ROCK);
    materials.push_back(GC::MATERIAL_COAL);
    materials.push_back(GC::MATERIAL_ICE);
    _clearMaterialInCapsule(pos, pos, radius, materials, false, true);
    _applyBombForce(pos, radius, power);
    if (mGameState)
        mGameState->_notifyExplosion(pos, bomb);

    // Objects reached may add or remove objects of their own: walk a copy.
    std::vector<InteractiveObject*> const objects = mObjects;
    for (InteractiveObject* object : objects) {
        if (object == bomb || std::find(mObjects.begin(), mObjects.end(), object) == mObjects.end())
            continue;
        float const dist = (object->getWorldPosition() - pos).length();
        switch (object->getObjectType()) {
        case InteractiveObject::OT_BOMB:
            if (dist < radius + object->getBlastRadius())
                object->setToExplode(true);
            break;
        case InteractiveObject::OT_STAR_SEED:
            if (dist < radius + float(GC::STAR_SEED_CUT_RADIUS) * mCellSize && !object->getRemove())
                object->killMe();
            break;
        case InteractiveObject::OT_WATER_BALLOON:
            if (dist < radius && !object->getRemove())
                object->doPop(6);
            break;
        case InteractiveObject::OT_ICY_HOT:
            if (dist < radius && !object->getRemove())
                object->setRemove(true);
            break;
        case InteractiveObject::OT_PIPE:
            if (explodePipes) {
                for (float t : {0.0f, 1.0f}) {
                    Vector2 const end = object->transformPoint(object->_interpPosition(t));
                    if ((end - pos).length() <= radius)
                        object->explode(end);
                }
            }
            break;
        case InteractiveObject::OT_SPOUT:
            if (destroySpouts && dist <= radius)
                object->setRemove(true);
            break;
        default:
            break;
        }
    }
}

void World::_bombStateChangeCallback(void* record)
{
    if (record == nullptr)
        return;
    BombStateRecord const* bombRecord = static_cast<BombStateRecord const*>(record);
    if (bombRecord->state == BOMB_FUSE_LIT) {
        if (bombRecord->bomb != nullptr &&
            std::find(mLitBombs.begin(), mLitBombs.end(), bombRecord->bomb) == mLitBombs.end())
            mLitBombs.push_back(bombRecord->bomb);
    } else if (bombRecord->state == BOMB_EXPLODE) {
        _goExplosion(bombRecord->position, bombRecord->radius, bombRecord->power, bombRecord->bomb, false, false);
    }
}

void World::_applyBombForce(Vector2 const& pos, float radius, float power)
{
    if (!mFluids)
        return;
    float const radius2 = radius * radius;
    for (int type = 0; type < Fluids::NUM_FLUID_TYPES; ++type) {
        Tavrin::FluidParticleSet* set = mFluids->getParticlesForFluid(type);
        if (set == nullptr)
            continue;
        for (int32_t i = 0; i <= set->getHighestIndex(); ++i) {
            Tavrin::FluidParticle* p = set->getParticle(i);
            if (p == nullptr || !p->alive)
                continue;
            Vector2 offset = p->pos - pos;
            float const d2 = dot(offset, offset);
            if (!(d2 < radius2))
                continue;
            float const d = std::sqrt(d2);
            if (d > 1e-8f)
                offset = offset * (1.0f / d);
            p->force = p->force + offset * power;
        }
    }
}

void World::_fillMaterialGridUsingObjectShape(InteractiveObject* object, GC::MaterialType material, bool overwrite)
{
    if (object == nullptr || mGrid == nullptr)
        return;
    Tavrin::AABB const& box = object->getWorldAABB();
    GridCell const a = mGrid->getCellForPos(box.min);
    GridCell const b = mGrid->getCellForPos(box.max);
    for (int y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y) {
        for (int x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x) {
            MaterialInfo& info = _info(x, y);
            if (info.material != GC::MATERIAL_EMPTY && !overwrite)
                continue;
            int shape = 0;
            GridCell const here = cellAt(x, y);
            if (!object->contains(mGrid->getCellPos(here), shape))
                continue;
            info.material = uint8_t(material);
            info.algaeCount = 0;
            mAlgaeDots.erase(here);
            mCoalDots.erase(here);
        }
    }
}

void World::_findMaterialPool(GridCell const& cell, GC::MaterialType material, std::set<GridCell>& cells)
{
    // An explicit stack: a patch may hold every cell of the grid.
    std::vector<GridCell> pending(1, cell);
    while (!pending.empty()) {
        GridCell const here = pending.back();
        pending.pop_back();
        if (!cells.insert(here).second)
            continue;
        GridCell const next[4] = {cellAt(here.x, here.y - 1), cellAt(here.x, here.y + 1), cellAt(here.x - 1, here.y),
                                  cellAt(here.x + 1, here.y)};
        for (GridCell const& n : next) {
            if (_cellInGrid(n.x, n.y) && _materialAt(n.x, n.y) == material && cells.count(n) == 0)
                pending.push_back(n);
        }
    }
}

int World::_objectTemperatureSources(bool cold)
{
    int count = 0;
    for (InteractiveObject* object : mObjects) {
        int const type = object->getObjectType();
        if (type == InteractiveObject::OT_TEMPERATURE_BALL) {
            count += object->getTemperatureType() == (cold ? 1 : 0) ? 1 : 0;
        } else if (type == InteractiveObject::OT_TEMPERATURE_RAY) {
            // An idle touch ray is one the player may fire at will.
            if (object->getTemperatureType() == (cold ? 0 : 1))
                count += object->isOn() ? 1 : (object->getBeamType() == 1 ? UNLIMITED_SOURCE : 0);
        } else if (type == InteractiveObject::OT_SPOUT) {
            auto* spout = dynamic_cast<Spout*>(object);
            if (spout == nullptr || spout->getFluidTemperature() != (cold ? Spout::FT_COLD : Spout::FT_HOT))
                continue;
            if (spout->getSpoutType() == Spout::ST_TOUCH)
                count += 1;
            else if (spout->getFirstQueuedFluid() == GC::FLUID_TYPE_BLACK_OOZE)
                count += spout->getSpoutType() == Spout::ST_OPEN && spout->isEndless() ? UNLIMITED_SOURCE : 1;
        }
    }
    return count;
}

int World::coolingElementCount()
{
    int count = int(mIcyHots.size()) + _objectTemperatureSources(true);
    Tavrin::FluidParticleSet* ooze = mFluids ? mFluids->getParticlesForFluid(GC::FLUID_TYPE_BLACK_OOZE) : nullptr;
    if (ooze != nullptr && ooze->getLiveCount() > 0) {
        for (int32_t i = 0; i <= ooze->getHighestIndex(); ++i)
            count += ooze->getParticle(i)->alive && ooze->getParticle(i)->temperature < 0.0f ? 1 : 0;
    }
    return count + int(mFrozenParticleCells.size());
}

int World::heatingElementCount()
{
    int count = int(mCoalDots.size()) + _objectTemperatureSources(false);
    Tavrin::FluidParticleSet* ooze = mFluids ? mFluids->getParticlesForFluid(GC::FLUID_TYPE_BLACK_OOZE) : nullptr;
    if (ooze != nullptr && ooze->getLiveCount() > 0) {
        for (int32_t i = 0; i <= ooze->getHighestIndex(); ++i)
            count += ooze->getParticle(i)->alive && ooze->getParticle(i)->temperature > 0.0f ? 1 : 0;
    }
    return count;
}

// ---------------------------------------------------------------- pools and temperature

namespace {

// A value of [low, high] in steps of a ten-thousandth of the range.
float uniform(float low, float high) { return low + (high - low) * float(std::rand() % 10001) / 10000.0f; }

float mixFactor(int particles)
{
    float const f = float(particles - GC::MIX_EXPLOSION_PARTICLES_MIN) /
                    float(GC::MIX_EXPLOSION_PARTICLES_MAX - GC::MIX_EXPLOSION_PARTICLES_MIN);
    return std::max(0.0f, std::min(1.0f, f));
}

} // namespace

template <class Policy>
void World::_findFluidPool(ParticleDescription const& particle, float hScale, std::set<unsigned>& pool, Policy policy)
{
    Tavrin::FluidParticleSet* set = mFluids ? mFluids->getParticlesForFluid(particle.fluidType) : nullptr;
    Tavrin::FluidParticle const* first = set != nullptr ? set->getParticle(particle.particleIndex) : nullptr;
    // A removed particle belongs to no pool.
    if (first == nullptr || !first->alive)
        return;
    _addParticleAndNeighbors(unsigned(particle.particleIndex), hScale, pool, set, policy);
}

template <class Policy>
void World::_addParticleAndNeighbors(unsigned particle, float hScale, std::set<unsigned>& pool,
                                     Tavrin::FluidParticleSet* particleSet, Policy policy)
{
    pool.insert(particle);
    Tavrin::FluidParticle const* p = particleSet->getParticle(int32_t(particle));
    float const reach = hScale * mFluids->getH();
    float const close = 2.0f * mCellSize;
    for (int32_t j = 0; j <= particleSet->getHighestIndex(); ++j) {
        Tavrin::FluidParticle const* q = particleSet->getParticle(j);
        if (q == nullptr || !q->alive || unsigned(j) == particle)
            continue;
        float const d2 = Tavrin::VectorTools::distanceBetweenLineSegmentsSquared(p->pos, p->oldPos, q->pos, q->oldPos);
        if (!(d2 < reach * reach))
            continue;
        if (d2 > close * close && mGrid) {
            // Terrain between two particles keeps them apart.
            GridCell const middle = mGrid->getCellForPos((p->pos + q->pos) * 0.5f);
            if (_materialAt(middle.x, middle.y) != GC::MATERIAL_EMPTY)
                continue;
        }
        if (!policy.consider(q->temperature) || pool.count(unsigned(j)) != 0)
            continue;
        _addParticleAndNeighbors(unsigned(j), hScale, pool, particleSet, policy);
    }
}

template void World::_findFluidPool<World::ConsiderPoolAny>(ParticleDescription const&, float, std::set<unsigned>&,
                                                            ConsiderPoolAny);
template void World::_findFluidPool<World::ConsiderPoolBoiling>(ParticleDescription const&, float,
                                                                std::set<unsigned>&, ConsiderPoolBoiling);
template void World::_findFluidPool<World::ConsiderPoolFreezing>(ParticleDescription const&, float,
                                                                 std::set<unsigned>&, ConsiderPoolFreezing);

int World::changePoolTemperature(ParticleDescription const& particle, TempChange change, float hScale, bool strict)
{
    std::set<unsigned> pool;
    if (strict && change == TEMP_HEAT)
        _findFluidPool(particle, hScale, pool, ConsiderPoolBoiling());
    else if (strict)
        _findFluidPool(particle, hScale, pool, ConsiderPoolFreezing());
    else
        _findFluidPool(particle, hScale, pool, ConsiderPoolAny());
    if (pool.empty())
        return 0;
    int const size = int(pool.size());
    bool const loud = size >= 10;
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    Tavrin::FluidParticleSet* set = mFluids->getParticlesForFluid(particle.fluidType);
    int const fluid = particle.fluidType;

    if (change == TEMP_NEUTRALISE) {
        Tavrin::FluidParticleSet* ooze = mFluids->getParticlesForFluid(GC::FLUID_TYPE_BLACK_OOZE);
        for (unsigned index : pool) {
            if (Tavrin::FluidParticle* p = ooze->getParticle(int32_t(index)))
                p->temperature = 0.0f;
        }
        return size;
    }
    if (fluid == GC::FLUID_TYPE_BLACK_OOZE) {
        bool const heat = change == TEMP_HEAT;
        for (unsigned index : pool)
            set->getParticle(int32_t(index))->temperature = heat ? GC::TEMP_THRESHOLD : -GC::TEMP_THRESHOLD;
        int const a = heat ? 62 : 60;
        _addParticlesOverPool(particle, pool, a, a, 0.2f, PPM_OUTWARD_CLOCKWISE, 0.05f, 0.6f, 0.8f, -3.0f, 0.0f, 0.8f,
                              1.3f, 0.0f, 0.3f);
        _addParticlesOverPool(particle, pool, a + 1, a + 1, 0.6f, PPM_OUTWARD, 0.1f, 0.4f, 0.6f, -3.0f, 0.0f, 1.2f,
                              1.5f, 0.0f, 0.1f);
        return size;
    }
    if (change == TEMP_HEAT) {
        if (fluid == GC::FLUID_TYPE_WATER) {
            _convertPoolToFluidType(particle, pool, GC::FLUID_TYPE_STEAM);
            if (loud)
                sounds->playSoundFromGroup(50, 1.0f, 1.0f);
            _addParticlesOverPool(particle, pool, 36, 36, 0.2f, PPM_OUTWARD, 0.15f, 0.8f, 1.1f, -3.0f, 3.0f, 0.8f,
                                  1.0f, 0.0f, 0.5f);
        }
        return size;
    }
    if (fluid == GC::FLUID_TYPE_STEAM) {
        _convertPoolToFluidType(particle, pool, GC::FLUID_TYPE_WATER);
        if (loud)
            sounds->playSoundFromGroup(53, 1.0f, 1.0f);
        _addParticlesOverPool(particle, pool, 53, 57, 0.4f, PPM_OWN_MOTION, 0.1f, 0.4f, 0.6f, -3.0f, 3.0f, 1.8f, 2.1f,
                              0.0f, 0.5f);
        return size;
    }
    // Water freezes: ice around each particle, which the ice keeps.
    for (unsigned index : pool) {
        Tavrin::FluidParticle const* p = set->getParticle(int32_t(index));
        GridCell const own = mGrid->getCellForPos(p->pos);
        for (int y = own.y - 1; y <= own.y + 1; ++y) {
            for (int x = own.x - 1; x <= own.x + 1; ++x) {
                int const cx = std::max(0, std::min(x, mGrid->getColumns() - 1));
                int const cy = std::max(0, std::min(y, mGrid->getRows() - 1));
                MaterialInfo& info = _info(cx, cy);
                if (info.material != GC::MATERIAL_EMPTY)
                    continue;
                info.material = GC::MATERIAL_ICE;
                _flagCellForRedraw(own);
            }
        }
        ParticleDescription removed;
        removed.fluidType = fluid;
        removed.particleIndex = int32_t(index);
        mFluids->removeParticle(removed);
        mFrozenParticleCells[own] += 1;
    }
    if (loud)
        sounds->playSoundFromGroup(52, 1.0f, 1.0f);
    _addParticlesOverPool(particle, pool, 53, 57, 0.3f, PPM_RANDOM, 0.02f, 1.2f, 1.4f, -1.0f, 1.0f, 1.0f, 1.3f, 0.0f,
                          0.4f);
    return size;
}

void World::_convertPoolToFluidType(ParticleDescription const& particle, std::set<unsigned> const& pool,
                                    int fluidType)
{
    Tavrin::FluidParticleSet* set = mFluids->getParticlesForFluid(particle.fluidType);
    for (unsigned index : pool) {
        set->getParticle(int32_t(index))->temperature = 0.0f;
        ParticleDescription one;
        one.fluidType = particle.fluidType;
        one.particleIndex = int32_t(index);
        mFluids->changeParticleToFluidType(fluidType, one);
    }
}

void World::_addParticlesOverPool(ParticleDescription const& particle, std::set<unsigned> const& pool,
                                  int textureMin, int textureMax, float chance, PoolParticleMovement movement,
                                  float offset, float lifeMin, float lifeMax, float omegaMin, float omegaMax,
                                  float sizeScaleMin, float sizeScaleMax, float endScaleMin, float endScaleMax)
{
    if (!mParticles || pool.empty())
        return;
    // Slots of particles just removed or converted still hold where they were.
    Tavrin::FluidParticleSet* set = mFluids->getParticlesForFluid(particle.fluidType);
    Vector2 centre(0.0f, 0.0f);
    if (movement >= PPM_OUTWARD && movement <= PPM_OUTWARD_ANTICLOCKWISE) {
        for (unsigned index : pool)
            centre = centre + set->getParticle(int32_t(index))->pos;
        centre = centre * (1.0f / float(pool.size()));
    }
    for (unsigned index : pool) {
        if (!(float(std::rand() % 10001) / 10000.0f <= chance))
            continue;
        Tavrin::FluidParticle const* fluidParticle = set->getParticle(int32_t(index));
        Vector2 step(0.0f, 0.0f);
        if (movement >= PPM_OUTWARD && movement <= PPM_OUTWARD_ANTICLOCKWISE) {
            Vector2 out = fluidParticle->pos - centre;
            float const length = out.length();
            if (length > 1e-8f)
                out = out * (1.0f / length);
            if (movement == PPM_INWARD)
                out = out * -1.0f;
            else if (movement == PPM_OUTWARD_CLOCKWISE)
                out = Tavrin::ParticleSet::_turn(out, -60.0f);
            else if (movement == PPM_OUTWARD_ANTICLOCKWISE)
                out = Tavrin::ParticleSet::_turn(out, 60.0f);
            step = out * offset;
        } else if (movement == PPM_RANDOM) {
            float const a = float(std::rand() % 360) * DEG_TO_RAD;
            step = Vector2(std::cos(a), std::sin(a)) * offset;
        } else if (movement == PPM_OWN_MOTION) {
            step = fluidParticle->pos - fluidParticle->oldPos;
        }
        int slot = -1;
        Vector2 const size = fluidParticle->size * uniform(sizeScaleMin, sizeScaleMax);
        float const life = uniform(lifeMin, lifeMax);
        int const texture = textureMin + std::rand() % (textureMax - textureMin + 1);
        if (!mParticles->addParticle(1.0f, fluidParticle->pos, fluidParticle->pos - step, 0.0f, size,
                                     Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), life, uniform(omegaMin, omegaMax),
                                     texture, slot))
            continue;
        Tavrin::Particle* effect = mParticles->getParticle(slot);
        effect->useForce = false;
        effect->fadeOutTime = 0.5f;
        effect->growToSize = fluidParticle->size * uniform(endScaleMin, endScaleMax);
    }
}

int World::changeMaterialPoolTemperature(GridCell const& cell, TempChange change)
{
    if (!_cellInGrid(cell.x, cell.y))
        return 0;
    int const m = _materialAt(cell.x, cell.y);
    std::set<GridCell> patch;
    _findMaterialPool(cell, GC::MaterialType(m), patch);
    if (change != TEMP_HEAT || m != GC::MATERIAL_ICE)
        return int(patch.size());
    for (GridCell const& here : patch) {
        auto frozen = mFrozenParticleCells.find(here);
        if (frozen != mFrozenParticleCells.end()) {
            if (frozen->second > 0 && mFluids) {
                Vector2 const centre = mGrid->getCellPos(here);
                mFluids->addParticle(GC::FLUID_TYPE_WATER, GC::FluidDescriptions[GC::FLUID_TYPE_WATER].particleMass,
                                     centre, 0.0f);
                _meltEffects(centre);
            }
            mFrozenParticleCells.erase(frozen);
        }
        _clearCell(here);
    }
    if (patch.size() > 7)
        Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(51, 1.0f, 1.0f);
    return int(patch.size());
}

void World::_meltEffects(Vector2 const& centre)
{
    if (!mParticles)
        return;
    int slot = -1;
    if (std::rand() % 10001 <= 3000) {
        float const a = float(std::rand() % 360) * DEG_TO_RAD;
        Vector2 const step = Vector2(std::cos(a), std::sin(a)) * 0.1f;
        if (mParticles->addParticle(1.0f, centre, centre - step, 0.0f, Vector2(5.0f, 5.0f), Vector2(0.0f, 0.0f),
                                    Vector2(0.0f, 0.0f), uniform(0.5f, 1.0f), uniform(-3.0f, 3.0f),
                                    58 + std::rand() % 2, slot))
            mParticles->getParticle(slot)->useForce = false;
    }
    if (std::rand() % 10001 <= 4000) {
        float const a = uniform(-0.1f, 0.1f);
        Vector2 const step = Vector2(-std::sin(a), std::cos(a)) * uniform(0.13f, 0.22f);
        if (mParticles->addParticle(1.0f, centre, centre - step, 0.0f, Vector2(5.0f, 5.0f), Vector2(0.0f, 0.0f),
                                    Vector2(0.0f, 0.0f), uniform(0.5f, 0.8f), uniform(-3.0f, 3.0f), 36, slot))
            mParticles->getParticle(slot)->useForce = false;
    }
}

int World::_killFluidPool(ParticleDescription const& particle, float hScale)
{
    std::set<unsigned> pool;
    _findFluidPool(particle, hScale, pool, ConsiderPoolAny());
    if (pool.empty())
        return 0;
    if (particle.fluidType == GC::FLUID_TYPE_BLACK_OOZE) {
        float const t = mFluids->getParticlesForFluid(particle.fluidType)->getParticle(particle.particleIndex)->temperature;
        int const first = t > 0.0f ? 66 : (t < 0.0f ? 64 : 51);
        _addParticlesOverPool(particle, pool, first, first, 0.5f, PPM_OUTWARD_CLOCKWISE, 0.08f, 0.6f, 0.8f, -3.0f,
                              0.0f, 1.4f, 1.7f, 0.0f, 0.3f);
        _addParticlesOverPool(particle, pool, first + 1, first + 1, 0.3f, PPM_OUTWARD_CLOCKWISE, 0.05f, 0.4f, 0.6f,
                              -3.0f, 0.0f, 0.5f, 0.7f, 0.0f, 0.1f);
    }
    for (unsigned index : pool) {
        ParticleDescription one;
        one.fluidType = particle.fluidType;
        one.particleIndex = int32_t(index);
        mFluids->removeParticle(one);
    }
    return int(pool.size());
}

int World::explodePool(ParticleDescription const& particle, float hScale)
{
    std::set<unsigned> pool;
    _findFluidPool(particle, hScale, pool, ConsiderPoolAny());
    if (pool.empty())
        return 0;
    Tavrin::FluidParticleSet* set = mFluids->getParticlesForFluid(particle.fluidType);
    Vector2 centre(0.0f, 0.0f);
    for (unsigned index : pool)
        centre = centre + set->getParticle(int32_t(index))->pos;
    centre = centre * (1.0f / float(pool.size()));
    for (unsigned index : pool) {
        ParticleDescription one;
        one.fluidType = particle.fluidType;
        one.particleIndex = int32_t(index);
        mFluids->removeParticle(one);
    }
    float const f = mixFactor(int(pool.size()));
    _goExplosion(centre, GC::MIX_EXPLOSION_RADIUS_MIN + (GC::MIX_EXPLOSION_RADIUS_MAX - GC::MIX_EXPLOSION_RADIUS_MIN) * f,
                 GC::MIX_EXPLOSION_POWER_MIN + (GC::MIX_EXPLOSION_POWER_MAX - GC::MIX_EXPLOSION_POWER_MIN) * f, nullptr,
                 false, false);
    return int(pool.size());
}

void World::_setupFluidCollisions()
{
    if (!mFluids)
        return;
    auto behaviour = [this](void (World::*method)(void*)) {
        auto* made = new Fluids::CollisionBehavior();
        made->callback = Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<World>(this, method));
        return made;
    };
    mFluids->addCollisionBehavior(GC::FLUID_TYPE_WATER, GC::FLUID_TYPE_BLACK_OOZE,
                                  behaviour(&World::_fluidCollisionCallback_WaterVsBlackOoze));
    mFluids->addCollisionBehavior(GC::FLUID_TYPE_STEAM, GC::FLUID_TYPE_BLACK_OOZE,
                                  behaviour(&World::_fluidCollisionCallback_WaterVsBlackOoze));
    mFluids->addCollisionBehavior(GC::FLUID_TYPE_BLACK_OOZE, GC::FLUID_TYPE_BLACK_OOZE,
                                  behaviour(&World::_fluidCollisionCallback_BlackOozeVsBlackOoze));
}

void World::_fluidCollisionCallback_WaterVsBlackOoze(void* record)
{
    auto const* records = static_cast<std::vector<Fluids::FluidCollisionRecord> const*>(record);
    if (records == nullptr || !mFluids)
        return;
    for (Fluids::FluidCollisionRecord const& contact : *records) {
        Tavrin::FluidParticle const* a =
            mFluids->getParticlesForFluid(contact.particleA.fluidType)->getParticle(contact.particleA.particleIndex);
        Tavrin::FluidParticle const* b =
            mFluids->getParticlesForFluid(contact.particleB.fluidType)->getParticle(contact.particleB.particleIndex);
        if (a == nullptr || b == nullptr || !a->alive || !b->alive || b->temperature == 0.0f)
            continue;
        TempChange const change = b->temperature > 0.0f ? TEMP_HEAT : TEMP_COOL;
        if (changePoolTemperature(contact.particleA, change, GC::POOL_H_SCALE_STANDARD, false) > 0) {
            if (GC::OOZE_TURN_INERT_AFTER_REACTION)
                changePoolTemperature(contact.particleB, TEMP_NEUTRALISE, GC::POOL_H_SCALE_STANDARD, false);
            else
                _killFluidPool(contact.particleB, GC::POOL_H_SCALE_GENEROUS);
        }
    }
}

void World::_fluidCollisionCallback_BlackOozeVsBlackOoze(void* record)
{
    auto const* records = static_cast<std::vector<Fluids::FluidCollisionRecord> const*>(record);
    if (records == nullptr || !mFluids)
        return;
    Tavrin::FluidParticleSet* ooze = mFluids->getParticlesForFluid(GC::FLUID_TYPE_BLACK_OOZE);
    for (Fluids::FluidCollisionRecord const& contact : *records) {
        Tavrin::FluidParticle const* first = ooze->getParticle(contact.particleA.particleIndex);
        Tavrin::FluidParticle const* second = ooze->getParticle(contact.particleB.particleIndex);
        // A pool an earlier contact of this step removed reacts no more.
        if (first == nullptr || second == nullptr || !first->alive || !second->alive)
            continue;
        float const a = first->temperature;
        float const b = second->temperature;
        if (a == 0.0f && b != 0.0f) {
            changePoolTemperature(contact.particleA, b > 0.0f ? TEMP_HEAT : TEMP_COOL, GC::POOL_H_SCALE_GENEROUS, false);
        } else if (b == 0.0f && a != 0.0f) {
            changePoolTemperature(contact.particleB, a > 0.0f ? TEMP_HEAT : TEMP_COOL, GC::POOL_H_SCALE_GENEROUS, false);
        } else if ((a > 0.0f && b < 0.0f) || (a < 0.0f && b > 0.0f)) {
            int const n = _killFluidPool(contact.particleA, GC::POOL_H_SCALE_GENEROUS) +
                          _killFluidPool(contact.particleB, GC::POOL_H_SCALE_GENEROUS);
            float const f = mixFactor(n);
            _goExplosion(contact.position,
                         GC::MIX_EXPLOSION_RADIUS_MIN + (GC::MIX_EXPLOSION_RADIUS_MAX - GC::MIX_EXPLOSION_RADIUS_MIN) * f,
                         GC::MIX_EXPLOSION_POWER_MIN + (GC::MIX_EXPLOSION_POWER_MAX - GC::MIX_EXPLOSION_POWER_MIN) * f,
                         nullptr, false, false);
        }
    }
}

void World::_collectibleIsRevealedCheck(InteractiveObject* object)
{
    if (object == nullptr || mGrid == nullptr)
        return;
    Tavrin::AABB const& box = object->getWorldAABB();
    GridCell const a = mGrid->getCellForPos(box.min);
    GridCell const b = mGrid->getCellForPos(box.max);
    int covered = 0;
    int open = 0;
    for (int y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y) {
        for (int x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x) {
            int shape = 0;
            if (!object->contains(mGrid->getCellPos(cellAt(x, y)), shape))
                continue;
            ++covered;
            open += _materialAt(x, y) == GC::MATERIAL_EMPTY ? 1 : 0;
        }
    }
    object->setExposed(open == covered ? 2 : (open > 0 ? 1 : 0));
}

void World::_widenTunnel(int x, int y, int direction, GridCell const& topLeft, GridCell const& bottomRight)
{
    auto solid = [&](int cx, int cy) { return _cellInGrid(cx, cy) && !emptyish(_materialAt(cx, cy)); };
    auto dirt = [&](int cx, int cy) { return _cellInGrid(cx, cy) && _materialAt(cx, cy) == GC::MATERIAL_DIRT; };
    int cx = x;
    int cy = y;
    while (_cellInGrid(cx, cy) && emptyish(_materialAt(cx, cy))) {
        int ax, ay, bx, by;
        if (direction == EDGE_UP) {
            ax = cx - 1; ay = cy; bx = cx + 1; by = cy;
        } else if (direction == EDGE_RIGHT) {
            ax = cx; ay = cy - 1; bx = cx; by = cy + 1;
        } else if (direction == EDGE_DOWN) {
            ax = cx + 1; ay = cy; bx = cx - 1; by = cy;
        } else {
            ax = cx; ay = cy + 1; bx = cx; by = cy - 1;
        }
        if (solid(ax, ay) && dirt(ax, ay)) {
            _clearCellForCleanup(ax, ay);
            if (!solid(bx, by))
                return;
        } else {
            if (solid(bx, by) && dirt(bx, by))
                _clearCellForCleanup(bx, by);
            if (!solid(ax, ay) || !solid(bx, by))
                return;
        }
        GridCell const next = stepCell(cellAt(cx, cy), direction);
        cx = next.x;
        cy = next.y;
        if (cx < topLeft.x || cx >= bottomRight.x || cy < topLeft.y || cy >= bottomRight.y)
            return;
    }
}

void World::calculateCollisionForGrid(GridCell const& block)
{
    _calculateCollisionGrid(cellAt(block.x * BLOCK, block.y * BLOCK),
                            cellAt(std::min((block.x + 1) * BLOCK, mGrid->getColumns()),
                                   std::min((block.y + 1) * BLOCK, mGrid->getRows())));
}

void World::_calculateCollisionGrid(GridCell topLeft, GridCell bottomRight)
{
    int const columns = mGrid->getColumns();
    int const rows = mGrid->getRows();
    int const x0 = std::max(0, topLeft.x);
    int const y0 = std::max(0, topLeft.y);
    int const x1 = std::min(columns - 1, bottomRight.x);
    int const y1 = std::min(rows - 1, bottomRight.y);

    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            int const m = _materialAt(x, y);
            if (m == GC::MATERIAL_ALGAE || m == GC::MATERIAL_COAL) {
                bool same = false;
                for (int dy = -1; dy <= 1 && !same; ++dy)
                    for (int dx = -1; dx <= 1 && !same; ++dx)
                        same = (dx != 0 || dy != 0) && _cellInGrid(x + dx, y + dy) && _materialAt(x + dx, y + dy) == m;
                if (!same)
                    _clearCellForCleanup(x, y);
            } else if (m == GC::MATERIAL_EMPTY) {
                bool const up = _cellInGrid(x, y - 1) && open(_materialAt(x, y - 1));
                bool const down = _cellInGrid(x, y + 1) && open(_materialAt(x, y + 1));
                bool const left = _cellInGrid(x - 1, y) && open(_materialAt(x - 1, y));
                bool const right = _cellInGrid(x + 1, y) && open(_materialAt(x + 1, y));
                int const openCount = int(up) + int(down) + int(left) + int(right);
                int const direction = down ? EDGE_DOWN : left ? EDGE_LEFT : right ? EDGE_RIGHT : EDGE_UP;
                if (openCount == 0) {
                    bool cleared = false;
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            if (_cellInGrid(x + dx, y + dy) && _materialAt(x + dx, y + dy) == GC::MATERIAL_DIRT) {
                                _clearCellForCleanup(x + dx, y + dy);
                                cleared = true;
                            }
                        }
                    }
                    if (cleared) {
                        x = _stepBack(x);
                        y = _stepBack(y);
                    }
                } else if (openCount == 1) {
                    _widenTunnel(x, y, direction, topLeft, bottomRight);
                } else if (openCount == 2) {
                    if (up && down)
                        _widenTunnel(x, y, EDGE_UP, topLeft, bottomRight);
                    else if (left && right)
                        _widenTunnel(x, y, EDGE_LEFT, topLeft, bottomRight);
                }
            } else if (x > 0 && y > 0 && x < columns - 1 && y < rows - 1) {
                int const k = _getGridContourValue(cellAt(x, y));
                bool remove = false;
                if (m == GC::MATERIAL_DIRT || m == GC::MATERIAL_ROCK || m == GC::MATERIAL_ICE) {
                    if (k == 104)
                        remove = !(x <= 1 || y >= rows - 2) &&
                                 !(emptyish(_materialAt(x - 2, y)) && emptyish(_materialAt(x, y + 2)));
                    else if (k == 11)
                        remove = !(x <= 1 || y <= 1) &&
                                 !(emptyish(_materialAt(x, y - 2)) && emptyish(_materialAt(x - 2, y)));
                    else if (k == 22)
                        remove = !(x >= columns - 2 || y <= 1) &&
                                 !(emptyish(_materialAt(x + 2, y)) && emptyish(_materialAt(x, y - 2)));
                    else if (k == 208) {
                        remove = true;
                        if (m == GC::MATERIAL_DIRT && x < columns - 2 && y < rows - 2 &&
                            _getGridContourValue(cellAt(x + 1, y)) == 104 &&
                            _getGridContourValue(cellAt(x, y + 1)) == 22 &&
                            _getGridContourValue(cellAt(x + 1, y + 1)) == 11) {
                            _clearCell(cellAt(x, y));
                            _clearCell(cellAt(x + 1, y));
                            _clearCell(cellAt(x, y + 1));
                            _clearCell(cellAt(x + 1, y + 1));
                        }
                    }
                    if (m == GC::MATERIAL_ROCK && _materialAt(x, y - 1) != GC::MATERIAL_ROCK &&
                        _materialAt(x, y + 1) != GC::MATERIAL_ROCK && _materialAt(x - 1, y) != GC::MATERIAL_ROCK &&
                        _materialAt(x + 1, y) != GC::MATERIAL_ROCK)
                        remove = true;
                }
                if (mRemovableContours.count(k) != 0 || remove) {
                    _clearCellForCleanup(x, y);
                    x = _stepBack(x);
                    y = _stepBack(y);
                }
            }
        }
    }

    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            MaterialInfo& info = _info(x, y);
            int const m = info.material;
            int masks[3] = {0, 0, 0};
            int const dxs[4] = {0, 1, 0, -1};
            int const dys[4] = {-1, 0, 1, 0};
            for (int side = 0; side < 4; ++side) {
                int const nx = x + dxs[side];
                int const ny = y + dys[side];
                if (!_cellInGrid(nx, ny))
                    continue;
                int const o = _materialAt(nx, ny);
                int const bit = 1 << side;
                bool l0 = false;
                bool l1 = false;
                bool l2 = o == GC::MATERIAL_EMPTY || o == GC::MATERIAL_ALGAE;
                switch (m) {
                case GC::MATERIAL_DIRT:
                    l0 = l1 = o == 0 || o == 4 || o == 5;
                    break;
                case GC::MATERIAL_ROCK:
                    l0 = o != 2;
                    l1 = o != 2 && (o == 0 || o == 1 || o == 4 || o == 5);
                    break;
                case GC::MATERIAL_ICE:
                    l0 = l1 = o == 0 || o == 1 || o == 2 || o == 4 || o == 5;
                    break;
                case GC::MATERIAL_ALGAE:
                    l1 = o == 0;
                    l2 = false;
                    break;
                case GC::MATERIAL_COAL:
                    l0 = l1 = o != 5;
                    break;
                case GC::MATERIAL_SOLID:
                    l0 = l1 = o != 6;
                    break;
                default:
                    l2 = false;
                    break;
                }
                masks[0] |= l0 ? bit : 0;
                masks[1] |= l1 ? bit : 0;
                masks[2] |= l2 ? bit : 0;
            }
            for (int l = 0; l < 3; ++l)
                info.edgeTypes[l] = uint8_t(masks[l]);
        }
    }
}

void World::createCollisionForGrid(GridCell const& block)
{
    for (int32_t i = 0; i < mCellMarks->size(); ++i)
        (*mCellMarks)[i] = 0;
    int const x0 = block.x * BLOCK;
    int const y0 = block.y * BLOCK;
    int const xl = std::min((block.x + 1) * BLOCK, mGrid->getColumns() - 1);
    int const yl = std::min((block.y + 1) * BLOCK, mGrid->getRows() - 1);
    for (int x = x0; x <= xl; ++x) {
        for (int y = y0; y <= yl; ++y) {
            MaterialInfo const& info = _info(x, y);
            if (isSolid(info.material) && mCellMarks->at(x, y) == 0 && info.edgeTypes[EDGE_LAYER_COLLISION] != 0)
                _walkStrip<ConsiderSameAll>(cellAt(x, y), cellAt(x0, y0), cellAt(xl, yl), GC::MATERIAL_DIRT,
                                            EDGE_LAYER_COLLISION, STRIP_COLLISION, -1);
        }
    }
}

void World::_calculateClosestEdgeCellsForVisBlock(GridCell const& block)
{
    int const width = mGrid->getColumns();
    int const x1 = std::min((block.x + 1) * BLOCK, mGrid->getColumns());
    int const y1 = std::min((block.y + 1) * BLOCK, mGrid->getRows());
    for (int y = block.y * BLOCK; y < y1; ++y) {
        for (int x = block.x * BLOCK; x < x1; ++x) {
            MaterialInfo& info = _info(x, y);
            if (info.collision != COLLISION_SOLID)
                continue;
            GridCell const found = _getClosestGridCellFromColStatus(cellAt(x, y), 2, COLLISION_EDGE);
            info.nearestEdgeIndex = found == cellAt(x, y) ? -1 : found.x + found.y * width;
        }
    }
}

void World::_resetCollisionForVisBlock(GridCell const& block)
{
    int const x1 = std::min((block.x + 1) * BLOCK, mGrid->getColumns());
    int const y1 = std::min((block.y + 1) * BLOCK, mGrid->getRows());
    for (int y = block.y * BLOCK; y < y1; ++y) {
        for (int x = block.x * BLOCK; x < x1; ++x) {
            MaterialInfo& info = _info(x, y);
            info.collision = info.material != GC::MATERIAL_EMPTY ? COLLISION_SOLID : COLLISION_NONE;
            info.segmentMaterial = 0;
        }
    }
}

// ---------------------------------------------------------------- terrain meshes

void World::rebuildPolygonsForGrid()
{
    std::vector<int> const materials = {GC::MATERIAL_DIRT, GC::MATERIAL_ROCK, GC::MATERIAL_ICE};
    createPolygonsForGrid(materials);
}

void World::createPolygonsForGrid(std::vector<int> const& materials) { _rebuildPass(materials, false); }

void World::createPolygonsForGrid()
{
    static std::vector<int> const materials = {GC::MATERIAL_DIRT, GC::MATERIAL_ROCK, GC::MATERIAL_ICE};
    _rebuildPass(materials, true);
}

void World::_rebuildPass(std::vector<int> const& materials, bool flaggedOnly)
{
    if (!mGrid || !mVisBlockRedraw)
        return;
    mFillVerts.clear();
    mEdgeVerts.clear();
    int const columns = mVisBlockRedraw->getWidth();
    int const rows = mVisBlockRedraw->getHeight();
    // Each step over every chosen block before the next: a block the clean-up
    // flags on the way joins the steps that visit it afterwards.
    for (int step = 0; step < 4; ++step) {
        for (int by = 0; by < rows; ++by) {
            for (int bx = 0; bx < columns; ++bx) {
                if (flaggedOnly && mVisBlockRedraw->at(bx, by) == 0)
                    continue;
                GridCell const block = cellAt(bx, by);
                if (step == 0) {
                    _resetCollisionForVisBlock(block);
                } else if (step == 1) {
                    calculateCollisionForGrid(block);
                } else if (step == 2) {
                    createCollisionForGrid(block);
                } else {
                    for (int material : materials) {
                        mFillVerts.clear();
                        mEdgeVerts.clear();
                        createPolygonsForGrid(mFillVerts, mEdgeVerts, block, material);
                    }
                    _calculateClosestEdgeCellsForVisBlock(block);
                }
            }
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

Tavrin::SharedPtr<Tavrin::Texture> World::_fillTexture(int material) const
{
    // The owning screen may have installed fewer than three.
    if (material < 1 || material > 3 || size_t(material) > mMaterialTextures.size())
        return Tavrin::SharedPtr<Tavrin::Texture>();
    return mMaterialTextures[size_t(material - 1)];
}

void World::createPolygonsForGrid(std::vector<TerrainVert>& fillVerts, std::vector<TerrainVert>& outlineVerts,
                                  GridCell const& block, int material)
{
    if (!mGrid)
        return;
    int const columns = mGrid->getColumns();
    int const rows = mGrid->getRows();
    int const x0 = block.x * BLOCK;
    int const y0 = block.y * BLOCK;
    int const x1 = std::min(x0 + BLOCK, columns);
    int const y1 = std::min(y0 + BLOCK, rows);

    for (int32_t i = 0; i < mCellMarks->size(); ++i)
        (*mCellMarks)[i] = 0;
    Tavrin::SharedPtr<Tavrin::Texture> const texture = _fillTexture(material);
    for (int y = y0; y < y1; ++y) {
        int x = x0;
        while (x < x1) {
            if (_materialAt(x, y) == material && mCellMarks->at(x, y) == 0) {
                int width = 1;
                int height = 1;
                _findLargestQuadFromStartingGridCell(cellAt(x, y), material, x1, y1, width, height);
                _createPolyWithGridCells(material, texture, fillVerts, cellAt(x, y),
                                         cellAt(x + width - 1, y + height - 1));
                x += width;
            } else {
                ++x;
            }
        }
    }

    GridCell const topLeft = cellAt(x0, y0);
    GridCell const bottomRight = cellAt(std::min(columns, x1 + 5), std::min(rows, y1 + 5));
    if (material == GC::MATERIAL_DIRT || material == GC::MATERIAL_ICE) {
        _processSmoothingStrips<ConsiderSameDefault>(topLeft, bottomRight, material, EDGE_LAYER_MATERIAL, fillVerts,
                                                     outlineVerts, STRIP_FILL | STRIP_OUTLINE, -1);
    } else if (material == GC::MATERIAL_ROCK) {
        for (int32_t i = 0; i < mCellMarks->size(); ++i)
            (*mCellMarks)[i] = 0;
        GridCell const left = cellAt(std::max(0, topLeft.x), std::max(0, topLeft.y));
        GridCell const right = cellAt(std::min(columns - 1, bottomRight.x), std::min(rows - 1, bottomRight.y));
        for (int x = left.x; x <= right.x; ++x) {
            for (int y = left.y; y <= right.y; ++y) {
                MaterialInfo const& info = _info(x, y);
                if (info.material == GC::MATERIAL_ROCK && mCellMarks->at(x, y) == 0 &&
                    info.edgeTypes[EDGE_LAYER_MATERIAL] != 0)
                    _walkStrip<ConsiderSameDefault>(cellAt(x, y), left, right, GC::MATERIAL_ROCK, EDGE_LAYER_MATERIAL,
                                                    fillVerts, outlineVerts, STRIP_FILL, -1);
            }
        }
        _processSmoothingStrips<ConsiderSameRockOutline>(topLeft, bottomRight, material, EDGE_LAYER_ROCK_OUTLINE,
                                                         fillVerts, outlineVerts, STRIP_OUTLINE, -1);
    }

    if (mOutlineVBOs)
        _uploadMesh(&mOutlineVBOs->at(block.x, block.y), material, outlineVerts, GC::MATERIAL_EDGE_MAX_VERTS);
    if (mFillVBOs)
        _uploadMesh(&mFillVBOs->at(block.x, block.y), material, fillVerts, GC::MATERIAL_FILL_MAX_VERTS);
}

void World::_uploadMesh(std::map<int, VBOData>* entry, int material, std::vector<TerrainVert> const& verts,
                        int capacity)
{
    auto found = entry->find(material);
    if (found == entry->end())
        return;
    VBOData& data = found->second;
    // A longer mesh is cut at the buffer; the count keeps the full size.
    data.vertexCount = int(verts.size());
    if (data.buffer == 0)
        return;
    glBindBuffer(GL_ARRAY_BUFFER, data.buffer);
    size_t const count = std::min(verts.size(), size_t(capacity));
    if (count > 0)
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(count * sizeof(TerrainVert)), verts.data());
}

template <class Policy>
void World::_processSmoothingStrips(GridCell const& topLeft, GridCell const& bottomRight, int material,
                                    EdgeTypeFlag layer, std::vector<TerrainVert>& fillVerts,
                                    std::vector<TerrainVert>& outlineVerts, int flags, int window)
{
    for (int32_t i = 0; i < mCellMarks->size(); ++i)
        (*mCellMarks)[i] = 0;
    GridCell const left = cellAt(std::max(0, topLeft.x), std::max(0, topLeft.y));
    GridCell const right = cellAt(std::min(mGrid->getColumns() - 1, bottomRight.x),
                                  std::min(mGrid->getRows() - 1, bottomRight.y));
    for (int x = left.x; x <= right.x; ++x) {
        for (int y = left.y; y <= right.y; ++y) {
            MaterialInfo const& info = _info(x, y);
            if (Policy::same(info.material, material) && mCellMarks->at(x, y) == 0 && info.edgeTypes[layer] != 0)
                _walkStrip<Policy>(cellAt(x, y), left, right, material, layer, fillVerts, outlineVerts, flags, window);
        }
    }
}

template void World::_processSmoothingStrips<World::ConsiderSameDefault>(GridCell const&, GridCell const&, int,
                                                                         EdgeTypeFlag, std::vector<TerrainVert>&,
                                                                         std::vector<TerrainVert>&, int, int);
template void World::_processSmoothingStrips<World::ConsiderSameRockOutline>(GridCell const&, GridCell const&, int,
                                                                             EdgeTypeFlag, std::vector<TerrainVert>&,
                                                                             std::vector<TerrainVert>&, int, int);

void World::_findLargestQuadFromStartingGridCell(GridCell const& start, int material, int limitX, int limitY,
                                                 int& width, int& height)
{
    width = 1;
    height = 1;
    bool right = true;
    bool down = true;
    while (right || down) {
        if (right && !_searchRightWithHeight(start, material, limitX, width, height))
            right = false;
        if (down && !_searchDownWithWidth(start, material, limitY, width, height))
            down = false;
    }
}

bool World::_claimCellLine(int x, int y, int dx, int dy, int count, int material)
{
    for (int i = 0; i < count; ++i) {
        if (_materialAt(x + i * dx, y + i * dy) != material || mCellMarks->at(x + i * dx, y + i * dy) != 0)
            return false;
    }
    for (int i = 0; i < count; ++i)
        mCellMarks->at(x + i * dx, y + i * dy) = 1;
    return true;
}

bool World::_searchRightWithHeight(GridCell const& start, int material, int limitX, int& width, int height)
{
    int const x = start.x + width;
    if (x >= limitX || !_claimCellLine(x, start.y, 0, 1, height, material))
        return false;
    ++width;
    return true;
}

bool World::_searchDownWithWidth(GridCell const& start, int material, int limitY, int width, int& height)
{
    int const y = start.y + height;
    if (y >= limitY || !_claimCellLine(start.x, y, 1, 0, width, material))
        return false;
    ++height;
    return true;
}

World::TerrainVert World::_terrainVert(Vector2 const& p, Vector2 const& origin, int material,
                                       Tavrin::Texture const* fill, bool outline, Tavrin::Color const& colour,
                                       Vector2 const& rockUVOffset) const
{
    int const m = std::min(std::max(material, 0), 3);
    // Without a texture its window is the whole unit square.
    Vector2 fillMin(0.0f, 0.0f);
    Vector2 fillMax(1.0f, 1.0f);
    if (fill != nullptr) {
        fillMin = fill->getMinUV();
        fillMax = fill->getMaxUV();
    }
    float const fu = fillMin.x + (p.x - origin.x) * mUVScale.x * (fillMax.x - fillMin.x);
    float const fv = fillMin.y + (p.y - origin.y) * mUVScale.y * (fillMax.y - fillMin.y);

    float W = 1.0f;
    float H = 1.0f;
    Vector2 rttMin(0.0f, 0.0f);
    Vector2 rttMax(1.0f, 1.0f);
    if (!mRockRTT.isNull()) {
        W = std::max(1.0f, mRockRTT->getContentSize().x);
        H = std::max(1.0f, mRockRTT->getContentSize().y);
        rttMin = mRockRTT->getMinUV();
        rttMax = mRockRTT->getMaxUV();
    }
    float const a = mRockUVAngles[m];
    float const c = std::cos(a);
    float const s = std::sin(a);
    Vector2 const r(p.x * c - p.y * s, p.y * c + p.x * s);
    float const gridWidth = mGrid->getWidth();
    float const gridHeight = mGrid->getHeight();
    float const ru = rockUVOffset.x / W + ((r.x - origin.x) / gridWidth) * (rttMax.x - rttMin.x);
    float const rv = rockUVOffset.y / H + (1.0f - (r.y - origin.y) / gridHeight) * (rttMax.y - rttMin.y);

    TerrainVert v;
    v.x = p.x;
    v.y = p.y;
    if (outline) {
        v.u0 = ru;
        v.v0 = rv;
        v.u1 = 0.5f;
        v.v1 = 0.5f;
    } else if (material == GC::MATERIAL_DIRT || material == GC::MATERIAL_ROCK) {
        v.u0 = ru;
        v.v0 = rv;
        v.u1 = fu;
        v.v1 = fv;
    } else {
        v.u0 = fu;
        v.v0 = fv;
        v.u1 = ru;
        v.v1 = rv;
    }
    v.r = colour.r;
    v.g = colour.g;
    v.b = colour.b;
    v.a = colour.a;
    return v;
}

void World::_createPolyWithGridCells(int material, Tavrin::SharedPtr<Tavrin::Texture> const& texture,
                                     std::vector<TerrainVert>& fillVerts, GridCell const& topLeft,
                                     GridCell const& bottomRight)
{
    Vector2 const hs = mGrid->getHalfCellSize();
    Vector2 const half(std::fabs(hs.x), std::fabs(hs.y));
    Vector2 const a = mGrid->getCellPos(topLeft);
    Vector2 const b = mGrid->getCellPos(bottomRight);
    float const left = a.x - half.x;
    float const top = a.y + half.y;
    float const right = b.x + half.x;
    float const bottom = b.y - half.y;
    Vector2 const origin = mGrid->getCellPos(cellAt(0, 0)) + Vector2(-half.x, half.y);
    int const m = std::min(std::max(material, 0), 3);
    Tavrin::Texture const* fill = texture.get();
    Vector2 const corners[6] = {Vector2(left, top),  Vector2(left, top),     Vector2(left, bottom),
                                Vector2(right, top), Vector2(right, bottom), Vector2(right, bottom)};
    for (Vector2 const& corner : corners)
        fillVerts.push_back(_terrainVert(corner, origin, material, fill, false, mMaterialColors[m], mRockUVOffsets[m]));
}

void World::_addSmoothingTriangle(Tavrin::SharedPtr<Tavrin::Texture> const& texture,
                                  std::vector<TerrainVert>& fillVerts, Vector2 const& uvOrigin, Vector2 const& p0,
                                  Vector2 const& p1, Vector2 const& p2, Tavrin::Color const& colour,
                                  Vector2 const& rockUVOffset, int material)
{
    Tavrin::Texture const* fill = texture.get();
    Vector2 const corners[5] = {p0, p0, p1, p2, p2};
    for (Vector2 const& corner : corners)
        fillVerts.push_back(_terrainVert(corner, uvOrigin, material, fill, false, colour, rockUVOffset));
}

void World::_appendOutline(std::vector<TerrainVert>& outlineVerts, int pointCount, int material)
{
    if (pointCount < 2)
        return;
    int const m = std::min(std::max(material, 0), 3);
    float const w = mOutlineWidth[m] * 0.5f;
    Vector2 const origin(mBounds.min.x, mBounds.max.y);
    Tavrin::Color const& colour = mMaterialColors[m];
    auto unit = [](Vector2 d) {
        if (d.length() > 1e-8f)
            d.normalise();
        return d;
    };
    auto push = [&](Vector2 const& p) {
        outlineVerts.push_back(_terrainVert(p, origin, material, nullptr, true, colour, mRockUVOffsets[m]));
    };
    for (int i = 0; i + 1 < pointCount; ++i) {
        Vector2 const p = mEdgeStripPoints[size_t(i)];
        Vector2 const q = mEdgeStripPoints[size_t(i + 1)];
        Vector2 const d1 = unit(q - p);
        Vector2 const d0 = i == 0 ? d1 : unit(p - mEdgeStripPoints[size_t(i - 1)]);
        Vector2 const k = unit(Vector2(-(d0.y + d1.y), d0.x + d1.x));
        float const c = dot(k, Vector2(-d1.y, d1.x));
        float const scale = c > 0.0f && c < 1.0f ? w / c : w;
        push(p + k * scale);
        if (i == 0)
            push(p + k * scale);
        push(p - k * scale);
        if (i == pointCount - 2) {
            Vector2 const n(-d1.y, d1.x);
            push(q + n * w);
            push(q - n * w);
            push(q - n * w);
        }
    }
}

void World::_initializeMaterialVBOs()
{
    if (!mVisBlockRedraw)
        return;
    int const columns = mVisBlockRedraw->getWidth();
    int const rows = mVisBlockRedraw->getHeight();
    if (!mFillVBOs || mFillVBOs->getWidth() != columns || mFillVBOs->getHeight() != rows) {
        _cleanupVboVao();
        mFillVBOs.reset(new IndexGrid<std::map<int, VBOData>>(columns, rows));
        mOutlineVBOs.reset(new IndexGrid<std::map<int, VBOData>>(columns, rows));
    }
    Tavrin::GraphicsGL::setActiveTextureUnit(0);
    int32_t const stride = int32_t(sizeof(TerrainVert));
    for (int32_t i = 0; i < mFillVBOs->size(); ++i) {
        for (int m = GC::MATERIAL_DIRT; m <= GC::MATERIAL_ICE; ++m) {
            for (int kind = 0; kind < 2; ++kind) {
                int const capacity = kind == 0 ? GC::MATERIAL_FILL_MAX_VERTS : GC::MATERIAL_EDGE_MAX_VERTS;
                GLint previous = 0;
                glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
                GLuint buffer = 0;
                glGenBuffers(1, &buffer);
                glBindBuffer(GL_ARRAY_BUFFER, buffer);
                GLenum const usage = m == GC::MATERIAL_ROCK && !mDynamicRockMeshes ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW;
                glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity) * stride, nullptr, usage);
                VBOData data;
                data.buffer = buffer;
                data.vertexArray.reset(buffer);
                data.vertexArray.setVertexSlot(2, GL_FLOAT, stride, 0);
                data.vertexArray.setTexCoordSlot(2, GL_FLOAT, stride, 8);
                data.vertexArray.setColorSlot(4, GL_UNSIGNED_BYTE, stride, 24);
                Tavrin::GraphicsGL::setActiveTextureUnit(1);
                data.vertexArray.setTexCoordSlot(2, GL_FLOAT, stride, 16);
                Tavrin::GraphicsGL::setActiveTextureUnit(0);
                glBindBuffer(GL_ARRAY_BUFFER, GLuint(previous));
                std::map<int, VBOData>& entry = kind == 0 ? (*mFillVBOs)[i] : (*mOutlineVBOs)[i];
                entry[m] = data;
            }
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void World::_cleanupVboVao()
{
    for (IndexGrid<std::map<int, VBOData>>* grid : {mFillVBOs.get(), mOutlineVBOs.get()}) {
        if (grid == nullptr)
            continue;
        for (int32_t i = 0; i < grid->size(); ++i) {
            for (auto& entry : (*grid)[i]) {
                entry.second.vertexArray.reset(0);
                if (entry.second.buffer != 0) {
                    GLuint buffer = entry.second.buffer;
                    glDeleteBuffers(1, &buffer);
                }
            }
            (*grid)[i].clear();
        }
    }
}

int World::getMeshVertexCount(GridCell const& block, int material, bool outline) const
{
    IndexGrid<std::map<int, VBOData>> const* grid = outline ? mOutlineVBOs.get() : mFillVBOs.get();
    if (grid == nullptr || block.x < 0 || block.y < 0 || block.x >= grid->getWidth() || block.y >= grid->getHeight())
        return 0;
    auto found = grid->at(block.x, block.y).find(material);
    return found == grid->at(block.x, block.y).end() ? 0 : found->second.vertexCount;
}

bool World::isVisBlockFlagged(int blockColumn, int blockRow) const
{
    if (!mVisBlockRedraw || blockColumn < 0 || blockRow < 0 || blockColumn >= mVisBlockRedraw->getWidth() ||
        blockRow >= mVisBlockRedraw->getHeight())
        return false;
    return mVisBlockRedraw->at(blockColumn, blockRow) != 0;
}

// ---------------------------------------------------------------- drawing

namespace {

using Tavrin::GraphicsGL;

// Back to plain modulation on the active unit, in GL and in the state cache.
void plainModulate()
{
    GraphicsGL::setVertexColorBlendMode(Tavrin::VCBM_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void combine(GLenum rgbMode, GLenum src0, GLenum op0, GLenum src1, GLenum op1, GLenum alphaSource, GLenum alphaOperand)
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GLint(rgbMode));
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GLint(src0));
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GLint(op0));
    if (rgbMode != GL_REPLACE) {
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GLint(src1));
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GLint(op1));
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GLint(alphaSource));
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GLint(alphaOperand));
}

void bindOrNone(Tavrin::Texture const* texture)
{
    GraphicsGL::bindTexture(texture != nullptr && texture->getGLName() >= 0 ? unsigned(texture->getGLName()) : 0u);
}

uint8_t channel(float value) { return uint8_t(std::min(255, std::max(0, int(value)))); }

} // namespace

int World::particleTextureIndex(int requested)
{
    // Stand-ins for the effects that ask past the list.
    switch (requested) {
    case 71: // embers
        return 68;
    case 72:
        return 69;
    case 73: // frost
        return 53;
    case 74:
        return 54;
    case 75:
        return 55;
    case 76: // coal glow
        return 50;
    case 77: // icy-hot, cold and hot
        return 61;
    case 78:
        return 63;
    default:
        return requested >= 0 && requested < NUM_PARTICLE_TEXTURES ? requested : -1;
    }
}

void World::draw(Tavrin::SpriteBatch* batch, Vector2 cameraPos, Vector2 cameraSize, int flags)
{
    if (batch == nullptr)
        return;
    if (mRockRTTDirty) {
        _renderRockRTT();
        mRockRTTDirty = false;
        Tavrin::SpriteBatch::setCameraProjectionMatrix(cameraPos, cameraSize);
    }
    batch->flush();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glTranslatef(0.0f, 0.0f, -0.6f);

    if ((flags & DRAW_TERRAIN) != 0) {
        batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
        _drawGrid(batch, cameraPos, cameraSize);
        batch->flush();
    }

    Tavrin::Logger::printf("HVQ", Tavrin::Logger::LOG_TRACE, "World::draw()\n");
    GraphicsGL::checkForError();
    glTranslatef(0.0f, 0.0f, -0.2f);
    batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    _drawBackdrop(batch, mBackgroundTexture, cameraPos, cameraSize);
    batch->flush();

    glTranslatef(0.0f, 0.0f, 0.05f);
    if ((flags & DRAW_OBJECTS) != 0) {
        for (int layer = 0; layer < 3; ++layer) {
            batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
            for (InteractiveObject* object : mObjects)
                object->drawBackground(batch, InteractiveObject::DrawLayer(layer), false, 0.2f);
            batch->flush();
        }
    }

    glTranslatef(0.0f, 0.0f, 0.05f);
    if ((flags & DRAW_FLUIDS) != 0 && mFluids)
        mFluids->draw(*batch, cameraPos, cameraSize);

    glTranslatef(0.0f, 0.0f, 0.1f);
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    _drawGridSprites(batch);
    batch->flush();

    glTranslatef(0.0f, 0.0f, 0.01f);
    batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    if (mParticles)
        mParticles->drawParticles(*batch, mEffectTextures, Tavrin::Color::White, GC::WORLD_LAYER_PARTICLES);
    if (mFanRibbonsBack)
        mFanRibbonsBack->drawParticles(*batch, mRibbonTexture, Tavrin::Color::White, GC::WORLD_LAYER_PARTICLES);
    batch->flush();

    glTranslatef(0.0f, 0.0f, 0.05f);
    if ((flags & DRAW_OBJECTS) != 0) {
        GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        for (int layer = 0; layer < 3; ++layer) {
            glTranslatef(0.0f, 0.0f, 0.1f);
            glPushMatrix();
            batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
            for (InteractiveObject* object : mObjects) {
                glTranslatef(0.0f, 0.0f, 0.00001f);
                object->draw(batch, InteractiveObject::DrawLayer(layer), false, 0.2f);
            }
            // The character is drawn after the objects of its layer, in levels with a portal.
            if (!mPortals.empty() && mHero != nullptr && layer == mHeroLayer) {
                batch->flush();
                batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
                mHero->draw(batch, true);
            }
            batch->flush();
            glPopMatrix();
        }
    }

    glTranslatef(0.0f, 0.0f, 0.05f);
    batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    if (mTopParticles)
        mTopParticles->drawParticles(*batch, mEffectTextures, Tavrin::Color::White, GC::WORLD_LAYER_TOP_PARTICLES);
    if (mFanRibbons)
        mFanRibbons->drawParticles(*batch, mRibbonTexture, Tavrin::Color::White, GC::WORLD_LAYER_TOP_PARTICLES);
    batch->flush();

    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
}

void World::_drawBackdrop(Tavrin::SpriteBatch* batch, Tavrin::SharedPtr<Tavrin::Texture> const& texture,
                          Vector2 const& cameraPos, Vector2 const& cameraSize)
{
    if (texture.isNull())
        return;
    Vector2 const minUV = texture->getMinUV();
    Vector2 const maxUV = texture->getMaxUV();
    float const w = maxUV.x - minUV.x;
    float const s = mBackgroundUVScale;
    // The U range serves both axes, so the backdrop keeps its aspect.
    float const hw = w * s * cameraSize.x * 0.5f;
    float const hh = w * s * cameraSize.y * -0.5f;
    float const left = w * (cameraPos.x * 0.7f * s) + minUV.x + w * 0.5f - hw;
    float const top = w * (cameraPos.y * -0.7f * s) + minUV.y + (maxUV.y - minUV.y) * 0.5f - hh;
    batch->drawQuad(0, texture, cameraPos, 0.0f, cameraSize, Tavrin::Rect(left, top, 2.0f * hw, 2.0f * hh),
                    Tavrin::Color::White, Tavrin::VCBM_MODULATE);
}

void World::_drawGrid(Tavrin::SpriteBatch*, Vector2 const& cameraPos, Vector2 const& cameraSize)
{
    if (!mVisBlockGrid)
        return;
    GraphicsGL::setBlendingEnabled(false);
    float const left = cameraPos.x - cameraSize.x / 2;
    float const right = cameraPos.x + cameraSize.x / 2;
    float const top = cameraPos.y + cameraSize.y / 2;
    float const bottom = cameraPos.y - cameraSize.y / 2;
    auto clamped = [&](GridCell c) {
        c.x = std::min(std::max(c.x, 0), mVisBlockGrid->getColumns() - 1);
        c.y = std::min(std::max(c.y, 0), mVisBlockGrid->getRows() - 1);
        return c;
    };
    GridCell topLeft = clamped(mVisBlockGrid->getCellForPosNoClip(Vector2(left, top)));
    GridCell bottomRight = clamped(mVisBlockGrid->getCellForPosNoClip(Vector2(right, bottom)));
    for (int material = GC::MATERIAL_DIRT; material <= GC::MATERIAL_ICE; ++material) {
        if (mMaterialTextures.size() < size_t(material))
            continue;
        GraphicsGL::setTextureEnabled(true);
        _drawGridMaterialOutline(material, topLeft, bottomRight, true);
        GraphicsGL::setTextureEnabled(true);
        _drawGridMaterialFill(material, topLeft, bottomRight, true);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GraphicsGL::setActiveTextureUnit(0);
    GraphicsGL::setTextureEnabled(true);
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void World::_drawMeshes(int material, GridCell const& topLeft, GridCell const& bottomRight, bool outline)
{
    IndexGrid<std::map<int, VBOData>>* grid = outline ? mOutlineVBOs.get() : mFillVBOs.get();
    if (grid == nullptr)
        return;
    int const capacity = outline ? GC::MATERIAL_EDGE_MAX_VERTS : GC::MATERIAL_FILL_MAX_VERTS;
    for (int by = std::max(0, topLeft.y); by <= std::min(bottomRight.y, grid->getHeight() - 1); ++by) {
        for (int bx = std::max(0, topLeft.x); bx <= std::min(bottomRight.x, grid->getWidth() - 1); ++bx) {
            auto found = grid->at(bx, by).find(material);
            if (found == grid->at(bx, by).end() || found->second.vertexCount <= 0 || found->second.buffer == 0)
                continue;
            VBOData& data = found->second;
            data.vertexArray.bind();
            glDrawArrays(GL_TRIANGLE_STRIP, 0, std::min(data.vertexCount, capacity));
            data.vertexArray.unbind();
        }
    }
}

void World::_drawGridMaterialFill(int material, GridCell& topLeft, GridCell& bottomRight, bool shaded)
{
    Tavrin::SharedPtr<Tavrin::Texture> const fill = _fillTexture(material);
    if (shaded) {
        if (material == GC::MATERIAL_DIRT || material == GC::MATERIAL_ROCK) {
            GraphicsGL::setActiveTextureUnit(0);
            GraphicsGL::setTextureEnabled(true);
            bindOrNone(mRockRTT.get());
            combine(GL_ADD, GL_PREVIOUS, GL_SRC_COLOR, GL_TEXTURE,
                    material == GC::MATERIAL_DIRT ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR, GL_PREVIOUS, GL_SRC_ALPHA);
            GraphicsGL::setActiveTextureUnit(1);
            GraphicsGL::setTextureEnabled(true);
            bindOrNone(fill.get());
            plainModulate();
        } else {
            GraphicsGL::setActiveTextureUnit(1);
            GraphicsGL::setTextureEnabled(false);
            GraphicsGL::setActiveTextureUnit(0);
            GraphicsGL::setTextureEnabled(true);
            bindOrNone(fill.get());
            plainModulate();
        }
    }
    _drawMeshes(material, topLeft, bottomRight, false);
    _endMaterialPass(shaded);
}

void World::_drawGridMaterialOutline(int material, GridCell& topLeft, GridCell& bottomRight, bool shaded)
{
    Tavrin::Texture const* outline =
        size_t(material) < mOutlineTextures.size() ? mOutlineTextures[size_t(material)].get() : nullptr;
    if (shaded) {
        if (material == GC::MATERIAL_DIRT) {
            GraphicsGL::setActiveTextureUnit(0);
            GraphicsGL::setTextureEnabled(true);
            bindOrNone(mRockRTT.get());
            combine(GL_ADD, GL_TEXTURE, GL_ONE_MINUS_SRC_COLOR, GL_CONSTANT, GL_SRC_COLOR, GL_PREVIOUS, GL_SRC_ALPHA);
            Tavrin::Color const& c = mMaterialColors[1];
            GLfloat const constant[4] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
            GraphicsGL::setActiveTextureUnit(1);
            GraphicsGL::setTextureEnabled(true);
            bindOrNone(outline);
            combine(GL_MODULATE, GL_PREVIOUS, GL_SRC_COLOR, GL_TEXTURE, GL_SRC_COLOR, GL_PREVIOUS, GL_SRC_ALPHA);
        } else {
            GraphicsGL::setActiveTextureUnit(0);
            GraphicsGL::setTextureEnabled(false);
            GraphicsGL::setActiveTextureUnit(1);
            GraphicsGL::setTextureEnabled(true);
            bindOrNone(outline);
            combine(GL_REPLACE, GL_TEXTURE, GL_SRC_COLOR, GL_TEXTURE, GL_SRC_COLOR, GL_TEXTURE, GL_SRC_ALPHA);
        }
    }
    _drawMeshes(material, topLeft, bottomRight, true);
    _endMaterialPass(shaded);
}

void World::_endMaterialPass(bool shaded)
{
    if (shaded) {
        // The sprite batch draws with one unit: the second goes off again.
        GraphicsGL::setActiveTextureUnit(1);
        plainModulate();
        GraphicsGL::setTextureEnabled(false);
    }
    GraphicsGL::setActiveTextureUnit(0);
    plainModulate();
}

void World::_renderRockRTT()
{
    if (mRockRTT.isNull() || !mGrid)
        return;
    if (!mRockRTT->bind())
        return;
    mRockRTT->setViewport();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ZERO);
    // The rock's coverage is its vertex colour: no texture on either unit.
    GraphicsGL::setActiveTextureUnit(1);
    GraphicsGL::setTextureEnabled(false);
    GraphicsGL::setActiveTextureUnit(0);
    GraphicsGL::setTextureEnabled(true);
    GraphicsGL::bindTexture(0);
    plainModulate();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(mBounds.min.x, mBounds.max.x, mBounds.min.y, mBounds.max.y, 0.1f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -0.11f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (mMaterialTextures.size() >= 2) {
        GridCell topLeft = cellAt(0, 0);
        GridCell bottomRight = cellAt(mGrid->getColumns() - 1, mGrid->getRows() - 1);
        _drawGridMaterialOutline(GC::MATERIAL_ROCK, topLeft, bottomRight, false);
        _drawGridMaterialFill(GC::MATERIAL_ROCK, topLeft, bottomRight, false);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GraphicsGL::setTextureEnabled(true);
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    plainModulate();
    mRockRTT->unbind();
    GraphicsGL::setActiveTextureUnit(1);
    GraphicsGL::setTextureEnabled(false);
    GraphicsGL::setActiveTextureUnit(0);
}

void World::_drawGridSprites(Tavrin::SpriteBatch* batch)
{
    int const layer = GC::WORLD_LAYER_TOP_PARTICLES;
    // A dot whose index lies past its list takes the entry it wraps to.
    auto pick = [](std::vector<Tavrin::SharedPtr<Tavrin::Texture>> const& list, int index) {
        static Tavrin::SharedPtr<Tavrin::Texture> const none;
        if (list.empty())
            return none;
        return list[size_t(std::abs(index) % int(list.size()))];
    };
    for (auto const& entry : mAlgaeDots) {
        AlgaeDot const& dot = entry.second;
        Tavrin::SharedPtr<Tavrin::Texture> const& texture = pick(mAlgaeTextures, dot.textureIndex);
        if (!texture.isNull())
            batch->drawQuad(layer, texture, dot.pos, dot.angle, dot.size, Tavrin::Color::White, Tavrin::VCBM_MODULATE);
    }
    for (auto const& entry : mCoalDots) {
        CoalDot const& dot = entry.second;
        Tavrin::SharedPtr<Tavrin::Texture> const& texture = pick(mCoalTextures, dot.textureIndex);
        if (!texture.isNull())
            batch->drawQuad(layer, texture, dot.pos, dot.angle, dot.size, dot.color, Tavrin::VCBM_MODULATE);
    }
    int const glowIndex = particleTextureIndex(76);
    if (glowIndex < 0 || size_t(glowIndex) >= mParticleTextures.size())
        return;
    Tavrin::SharedPtr<Tavrin::Texture> const& glow = mParticleTextures[size_t(glowIndex)];
    for (auto const& entry : mCoalDots) {
        CoalDot const& dot = entry.second;
        if (!dot.glow)
            continue;
        int const g = std::min(255, std::max(0, 256 - int((0.85f + 0.1f * dot.time / 2.5f) * 256.0f)));
        float const t = 0.9f;
        Tavrin::Color const colour(channel(255.0f + (float(g) - 255.0f) * t), channel(167.0f + (float(g) - 167.0f) * t),
                                   channel(0.0f + float(g) * t), channel(float(g)));
        batch->drawQuad(layer, glow, Vector2(dot.pos.x, dot.pos.y - 0.75f * dot.size.y), dot.angle, dot.size * 3.0f,
                        colour, Tavrin::VCBM_MODULATE);
    }
}

void World::_drawWaterBG(void* parameters)
{
    auto* record = static_cast<FluidBackgroundDrawParameters*>(parameters);
    if (record == nullptr || record->spriteBatch == nullptr)
        return;
    _drawBackdrop(record->spriteBatch, mWaterBackgroundTexture, record->cameraPos, record->cameraSize);
    for (int layer = 0; layer < 3; ++layer) {
        for (InteractiveObject* object : mObjects)
            object->drawBackground(record->spriteBatch, InteractiveObject::DrawLayer(layer), false, 0.2f);
    }
}

void World::_setupRenderTextureBuffer()
{
    if (!mGrid)
        return;
    auto fit = [](int value) {
        unsigned p = 2;
        while (p < unsigned(std::max(value, 0)) && p < 1024)
            p <<= 1;
        return p;
    };
    mRockRTT = Tavrin::SharedPtr<Tavrin::RenderTexture2D>();
    Tavrin::TextureSettings settings;
    settings.minFilter = GL_LINEAR;
    settings.magFilter = GL_LINEAR;
    settings.wrapU = GL_CLAMP_TO_EDGE;
    settings.wrapV = GL_CLAMP_TO_EDGE;
    mRockRTT = Tavrin::createRenderTexture2D(fit(4 * mGrid->getColumns()), fit(4 * mGrid->getRows()), settings,
                                             Tavrin::RenderTexture2D::BF_RGBA4444);
    if (!mRockRTT.isNull())
        mRockRTT->_applySettings();
}

void World::recreateGraphicsContext()
{
    Tavrin::Logger::printf("HVQ", Tavrin::Logger::LOG_TRACE, "World::recreateGraphicsContext()\n");
    if (!mRockRTT.isNull())
        mRockRTT->invalidate();
    _initializeMaterialVBOs();
    _setupRenderTextureBuffer();
    rebuildPolygonsForGrid();
    if (mFluids)
        mFluids->recreateGraphicsContext();
    mRockRTTDirty = true;
}

// ---------------------------------------------------------------- load completion

void World::_loadEffects()
{
    mCoalColors.clear();
    mCoalColors.push_back(Tavrin::Color(255, 218, 148, 255));
    mCoalColors.push_back(Tavrin::Color(255, 167, 0, 255));
    mCoalColors.push_back(Tavrin::Color(150, 10, 0, 255));

    mParticles.reset(new Tavrin::ParticleSet(MAX_PARTICLES));
    mTopParticles.reset(new Tavrin::ParticleSet(MAX_TOP_PARTICLES));
    mHazeParticles.reset(new Tavrin::ParticleSet(MAX_HAZE_PARTICLES));
    mFanRibbons.reset(new Tavrin::RibbonParticleSet<10>(MAX_FAN_PARTICLES));
    mFanRibbons->setDamping(0.02f);
    mFanRibbonsBack.reset(new Tavrin::RibbonParticleSet<10>(MAX_FAN_PARTICLES));
    mFanRibbonsBack->setDamping(-0.02f);

    Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
    auto texture = [&](std::string const& name) {
        return textures->getTexture("/Varno/Textures/" + name + ".png", Tavrin::SharedPtr<Tavrin::Callback>(),
                                    Tavrin::FileManager::PLATFORM_TAGGED_FIRST, false);
    };
    struct Run {
        char const* name;
        int count; // 0: a plain name
    };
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
        Vector2 const range = mAlgaeRockingCurve->getMinMaxKeyPosition();
        if (range.y > range.x)
            mAlgaeRockingCurve->setPostLoop(Tavrin::Curve::LOOP_CYCLE);
    }
}

void World::loadLevelDone()
{
    _setupRenderTextureBuffer();
    rebuildPolygonsForGrid();
    if (!mRequirements.empty() && mGameState)
        mGameState->setAdditionalRequirements(mRequirements);
}

} // namespace Varno

// Least forms of the calls objects make; the World's full versions replace them.
namespace Varno {

bool World::isLevelEditorMode() const { return mEditorMode; }

// ---------------------------------------------------------------- object events

namespace {

float unitRandom() { return float(std::rand() % 10001) / 10000.0f; }

// 30 to 59 degrees, in radians, with a random sign.
float spinRandom()
{
    float const magnitude = float(30 + std::rand() % 30) * DEG_TO_RAD;
    return std::rand() % 2 == 0 ? magnitude : -magnitude;
}

Tavrin::Particle* addEffect(Tavrin::ParticleSet* set, Vector2 const& pos, Vector2 const& oldPos, float angle,
                            Vector2 const& size, float life, float omega, int texture)
{
    int slot = -1;
    if (set == nullptr || !set->addParticle(1.0f, pos, oldPos, angle, size, Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f),
                                            life, omega, texture, slot))
        return nullptr;
    return set->getParticle(slot);
}

// n particles flying outward from pos at radius units per step.
void addRing(Tavrin::ParticleSet* set, Vector2 const& pos, int n, float radius)
{
    for (int i = 0; i < n; ++i) {
        float const a = float(i) / float(n) * 360.0f * DEG_TO_RAD;
        addEffect(set, pos, pos - Vector2(std::cos(a), std::sin(a)) * radius, 0.0f, Vector2(2.5f, 2.5f), 0.6f, 0.0f,
                  36);
    }
}

int balloonSizeClass(int particles) { return particles < 11 ? 0 : (particles < 26 ? 1 : 2); }

float fastSqrt(float x)
{
    int32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = ((bits - 0x3F800000) >> 1) + 0x3F800000;
    float y;
    std::memcpy(&y, &bits, sizeof y);
    return y;
}

} // namespace

void World::_spoutStateChangeCallback(void* record)
{
    if (record == nullptr || mPendingLoads > 0)
        return;
    SpoutStateRecord const* spout = static_cast<SpoutStateRecord const*>(record);
    if (spout->state == SPOUT_PARTICLE_OUT) {
        if (spout->fluidType != -1 && !spout->silent) {
            // A fluid without its sound entry plays nothing.
            if (spout->fluidType >= 0 && size_t(spout->fluidType) < mSpoutSoundTimers.size()) {
                float& timer = mSpoutSoundTimers[size_t(spout->fluidType)];
                if (timer <= 0.0f)
                    Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(80 + spout->fluidType, 1.0f, 1.0f);
                timer = SPOUT_PLAY_LENGTH;
            }
        }
        Vector2 const mouth = spout->position;
        float const s = 0.75f + unitRandom() * 0.5f;
        Tavrin::Particle* spray =
            addEffect(mParticles.get(), mouth,
                      mouth + Vector2(unitRandom() * 0.2f - 0.1f, unitRandom() * 0.2f - 0.1f), float(std::rand() % 360),
                      Vector2(s, s), 0.75f + unitRandom() * 0.5f, spinRandom(), 37 + std::rand() % 9);
        if (spray != nullptr)
            spray->fadeOutTime = 0.5f;
        InteractiveObject* balloon = spout->balloon;
        if (balloon != nullptr && !balloon->containsFluidType(GC::FLUID_TYPE_STEAM) &&
            !balloon->containsFluidType(GC::FLUID_TYPE_BLACK_OOZE)) {
            float const x = unitRandom() * 0.2f - 0.1f;
            float const y = unitRandom() * 0.2f - 0.1f;
            float const size = 1.0f + unitRandom() * 0.75f;
            Vector2 const at = balloon->getWorldPosition();
            Tavrin::Particle* drop = addEffect(mParticles.get(), at, at + Vector2(x, y),
                                               90.0f + std::atan2(y, x) / DEG_TO_RAD, Vector2(size, size),
                                               1.0f + unitRandom() * 0.5f, 0.0f, 36);
            if (drop != nullptr)
                drop->useForce = false;
        }
        if (spout->suction && !spout->silent && spout->fluidType != GC::FLUID_TYPE_STEAM)
            mVacuumSoundTimer = VACUUM_LIQUID_LENGTH;
    }
    if (mGameState)
        mGameState->_notifySpoutActivity(spout->spout);
}

void World::_switchStateChangeCallback(void* record)
{
    if (record == nullptr)
        return;
    GameState::SwitchChangeRecord* change = static_cast<GameState::SwitchChangeRecord*>(record);
    InteractiveObject* const object = change->switchObject;
    if (change->state == 0) {
        restartOrResume(mSwitchSound);
        if (object != nullptr &&
            std::find(mPressedSwitches.begin(), mPressedSwitches.end(), object) == mPressedSwitches.end())
            mPressedSwitches.push_back(object);
        if (object != nullptr && object->getSwitchType() == 0)
            mSwitchAnims[object] = SwitchAnimInfo();
    } else if (change->state == 1) {
        auto const found = std::find(mPressedSwitches.begin(), mPressedSwitches.end(), object);
        if (found != mPressedSwitches.end())
            mPressedSwitches.erase(found);
        if (mPressedSwitches.empty())
            pauseIfPlaying(mSwitchSound);
    }
    if (mGameState)
        mGameState->_switchChangeCallback(record);
}

void World::_starSeedStateChangeCallback(void* record)
{
    if (record == nullptr)
        return;
    StarSeedStateRecord const* seed = static_cast<StarSeedStateRecord const*>(record);
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    Vector2 const pos = seed->position;
    if (seed->state == STAR_SEED_HATCHED) {
        addRing(mParticles.get(), pos, 10, 0.8f);
        sounds->playSoundFromGroup(seed->starType == STAR_NORMAL ? 11 : 10, 1.0f, 1.0f);
    } else if (seed->state == STAR_SEED_DEAD) {
        mStarSeedDead = true;
        if (mParticles) {
            float const s = 3.0f + unitRandom();
            Tavrin::Particle* cloud = addEffect(mParticles.get(), pos,
                                                pos + Vector2(0.0f, unitRandom() * 0.025f - 0.075f), 0.0f,
                                                Vector2(s, s), 1.15f + unitRandom() * 0.1f, 0.0f, 47);
            if (cloud != nullptr) {
                cloud->useForce = false;
                cloud->growToSize = Vector2(2.5f * s, 2.5f * s);
                cloud->fadeOutTime = 0.25f;
            }
            for (int i = 0; i < 5; ++i) {
                float const size = 1.0f + unitRandom();
                addEffect(mParticles.get(), pos,
                          pos + Vector2(unitRandom() * 0.3f - 0.15f, unitRandom() * 0.375f - 0.25f), 0.0f,
                          Vector2(size, size), 0.5f + unitRandom() * 0.1f, 0.0f, 48);
            }
        }
        sounds->playSoundFromGroup(12, 1.0f, 1.0f);
        auto const found = std::find(mStarSeeds.begin(), mStarSeeds.end(), seed->starSeed);
        if (found != mStarSeeds.end())
            mStarSeeds.erase(found);
        if (!Tavrin::DatabaseManager::incrementValue("PlayerData", "EventValue",
                                                     "EventName = " + Tavrin::DatabaseManager::quote("StarSeedsKilled")))
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                                   "World: the count of killed star seeds was not raised");
    } else {
        addRing(mParticles.get(), pos, 3, 0.5f);
        sounds->playSoundFromGroup(13, 1.0f, 1.0f);
    }
}

void World::_waterBalloonCallback(void* record)
{
    if (record == nullptr)
        return;
    GameState::BalloonRecord* balloon = static_cast<GameState::BalloonRecord*>(record);
    int const reason = balloon->reason;
    if (reason == GameState::BALLOON_FLUID_FROM_SPOUT) {
        _balloonSpoutDrop(balloon->balloon);
        return;
    }
    bool const pop = reason == GameState::BALLOON_TAPPED || reason == GameState::BALLOON_STRETCHED ||
                     reason == GameState::BALLOON_POPPED || reason == GameState::BALLOON_EXPLOSION ||
                     reason == GameState::BALLOON_OBJECT_HIT || reason == GameState::BALLOON_FLOATER_HIT ||
                     reason == GameState::BALLOON_HOT_RAY || reason == GameState::BALLOON_COLD_RAY;
    if (!pop)
        return;
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    int const count = int(balloon->contents.size());
    int const steam = int(std::count(balloon->contents.begin(), balloon->contents.end(), GC::FLUID_TYPE_STEAM));
    int sizeClass = balloonSizeClass(count);
    sounds->playSoundSpecific(200, sizeClass, 1.0f);
    if (steam > 0) {
        sizeClass = balloonSizeClass(steam);
        sounds->playSoundSpecific(201, sizeClass, 1.0f);
    }
    float const k = sizeClass == 2 ? 2.0f : 1.0f;
    Vector2 const pos = balloon->balloon != nullptr ? balloon->balloon->getWorldPosition() : Vector2();
    for (int i = 0; i < 10; ++i) {
        float s = 2.0f + unitRandom();
        if (std::rand() % 5 == 0)
            s *= 0.25f;
        Tavrin::Particle* burst =
            addEffect(mParticles.get(), pos,
                      pos + Vector2(unitRandom() * 0.4f - 0.2f, unitRandom() * 0.4f - 0.2f) * k,
                      float(std::rand() % 360), Vector2(s, s), 0.75f + unitRandom() * 0.25f, spinRandom(), 36);
        if (burst != nullptr)
            burst->growToSize = Vector2(s, s) * 0.5f;
    }
    if (balloon->balloon != nullptr) {
        if (reason == GameState::BALLOON_COLD_RAY) {
            ParticleDescription const released = balloon->balloon->convertToWater(mFluids.get());
            // All is let out as water: any other answer (an empty balloon's
            // {0, 0}) names no released particle, and no steam pool is cooled.
            if (released.fluidType == GC::FLUID_TYPE_WATER)
                changePoolTemperature(released, TEMP_COOL, GC::POOL_H_SCALE_STANDARD, true);
        } else {
            balloon->balloon->pop(mFluids.get());
        }
    }
    if (mGameState)
        mGameState->_notifyBalloonCallback(record);
    if (balloon->balloon != nullptr && balloon->balloon == mBonusBalloon)
        mBonusBalloon = nullptr;
}

void World::_balloonSpoutDrop(InteractiveObject* balloon)
{
    InteractiveObject* const spout = balloon != nullptr ? balloon->getAttachedSpout() : nullptr;
    if (spout == nullptr || std::rand() % 2 != 0)
        return;
    Vector2 const at = spout->getWorldPosition();
    float const s = 0.75f + unitRandom() * 0.5f;
    addEffect(mParticles.get(), at, at + Vector2(unitRandom() * 0.2f - 0.1f, unitRandom() * 0.2f - 0.1f), 0.0f,
              Vector2(s, s), 0.75f + unitRandom() * 0.5f, spinRandom(), 36);
}

void World::_fanCallback(void* record)
{
    if (record == nullptr)
        return;
    auto const* fan = static_cast<InteractiveObject::VacuumStateCallbackParameters const*>(record);
    int const t = fan->fromDrain;
    if (t < 0 || size_t(t) >= mFanCounts.size() || size_t(t) >= mFanTimers.size())
        return;
    if (fan->on) {
        if (mFanTimers[size_t(t)] == -1.0f && size_t(t) < mFanSounds.size() && !mFanSounds[size_t(t)].isNull()) {
            mFanSounds[size_t(t)]->setVolume(0.0f);
            mFanTimers[size_t(t)] = GC::FAN_ACTIVATE_LENGTH;
        }
        ++mFanCounts[size_t(t)];
    } else {
        int const count = --mFanCounts[size_t(t)];
        if (count <= 0 && count != -1)
            mFanTimers[size_t(t)] = 0.0f;
    }
}

void World::_fanParticleCallback(void* record)
{
    if (record == nullptr)
        return;
    auto const* fan = static_cast<InteractiveObject::VacuumParticleCallbackParameters const*>(record);
    InteractiveObject* const object = fan->object;
    int const type = fan->fromDrain;
    if (object == nullptr || (type != 0 && type != 1))
        return;
    Tavrin::RibbonParticleSet<10>* set = type == 0 ? mFanRibbons.get() : mFanRibbonsBack.get();
    std::vector<std::vector<Vector2>> const& shapes = object->getShapes();
    int const pathIndex = object->getVacuumShapeIndex();
    // The ribbon runs between two path points from the third on: a shorter
    // path, or one not yet built, has no such segment.
    if (set == nullptr || pathIndex < 0 || size_t(pathIndex) >= shapes.size() || shapes.empty() ||
        shapes[0].size() < 2 || shapes[size_t(pathIndex)].size() < 4 || !(mLastDt > 0.0f))
        return;
    std::vector<Vector2> const& path = shapes[size_t(pathIndex)];
    int const n = int(path.size());
    Vector2 const p0 = shapes[0][0];
    Vector2 const p1 = shapes[0][1];
    float const b = float(std::rand() % 10001) * 0.0000999f;
    Vector2 edge = p1 - p0;
    float const edgeLength = edge.length();
    if (edgeLength > 0.0f)
        edge = edge * (1.0f / edgeLength);
    Vector2 const mouth = p0 + (p1 - p0) * b + Vector2(-edge.y, edge.x);
    int const k = std::min(std::max(int(std::floor(2.0f + float(n - 3) * b)), 0), n - 2);
    float const u = unitRandom();
    Vector2 const onPath = path[size_t(k)] + (path[size_t(k + 1)] - path[size_t(k)]) * u;
    if (std::rand() % 10 != 0)
        return;
    Vector2 const start = type == 0 ? mouth : onPath;
    Vector2 const end = type == 0 ? onPath : mouth;
    float const g = std::min(std::max((object->getMotorSpeed() - 10.0f) / 90.0f, 0.0f), 1.0f);
    float const j = 0.05f + 0.07f * g + unitRandom() * 0.001f;
    Vector2 const d = start - end;
    float const length = fastSqrt(dot(d, d));
    if (!(length > 0.0f))
        return;
    float const life = length / (j * length / mLastDt) * 1.85f;
    float const s = 0.45f + unitRandom() * 0.2f;
    int slot = -1;
    if (!set->addParticle(1.0f, start, start + d * j, 0.0f, Vector2(s, s), Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f),
                          life, 0.0f, 36, slot))
        return;
    Tavrin::RibbonParticle<10>* ribbon = set->getParticle(slot);
    ribbon->fadeOutTime = life * (0.5f + unitRandom() * 0.1f);
    ribbon->turn = 0.0f;
    if (type == 0)
        ribbon->mode = b < 0.5f ? 2 : 0;
    else
        ribbon->lifeLeft *= 0.625f;
}

void World::_temperatureRayStateChangeCallback(void* record)
{
    if (record == nullptr)
        return;
    TemperatureRayStateRecord const* ray = static_cast<TemperatureRayStateRecord const*>(record);
    if (ray->rayType < 0 || size_t(ray->rayType) >= mLaserCounts.size())
        return;
    int& count = mLaserCounts[size_t(ray->rayType)];
    if (ray->on) {
        ++count;
        return;
    }
    if (count > 0)
        --count;
    for (size_t i = 0; i < mLaserSounds.size() && i < mLaserCounts.size(); ++i) {
        if (mLaserCounts[i] <= 0)
            pauseIfPlaying(mLaserSounds[i]);
    }
}

void World::_icyHotStateChangeCallback(void* record)
{
    if (record == nullptr || !mTopParticles)
        return;
    IcyHotStateRecord const* icyHot = static_cast<IcyHotStateRecord const*>(record);
    if (icyHot->state != ICY_HOT_FROSTING)
        return;
    Vector2 const pos(icyHot->position.x + unitRandom() - 0.5f, icyHot->position.y);
    float const s = 3.0f + unitRandom();
    float const life = 0.65f + unitRandom() * 0.1f;
    float const spin = float(90 + std::rand() % 90) * DEG_TO_RAD;
    Tavrin::Particle* frost =
        addEffect(mTopParticles.get(), pos, Vector2(pos.x, icyHot->position.y + 0.02f + unitRandom() * 0.02f),
                  float(std::rand() % 360) * DEG_TO_RAD, Vector2(s, s), life, std::rand() % 2 == 0 ? spin : -spin,
                  73 + std::rand() % 3);
    if (frost != nullptr) {
        frost->useForce = false;
        frost->fadeOutTime = 1.5f * life;
    }
}

void World::_puffwickVacuumCallback(void* record)
{
    if (record == nullptr || !mGameState)
        return;
    PuffwickVacuumRecord const* hit = static_cast<PuffwickVacuumRecord const*>(record);
    mGameState->_notifyBalloonVacuumImpact(hit->vacuum, hit->object);
}

void World::_tolvarChompAnimationCallback(void* record)
{
    auto const* event = static_cast<Tavrin::AnimationEventCallbackParameters const*>(record);
    if (event == nullptr || event->type != Tavrin::AET_MARKER || event->value != 0)
        return;
    auto const found = std::find_if(mObjects.begin(), mObjects.end(), [](InteractiveObject const* object) {
        return object->getObjectType() == InteractiveObject::OT_ALGAE_HIDER;
    });
    if (found == mObjects.end())
        return;
    InteractiveObject* const hider = *found;
    Vector2 const at = hider->getWorldPosition();
    for (int i = 0; i < 5; ++i) {
        float const s = 0.5f + unitRandom() * 0.5f;
        addEffect(mParticles.get(), at, at + Vector2(unitRandom() * 0.2f - 0.1f, unitRandom() * 0.2f - 0.1f),
                  float(std::rand() % 360), Vector2(s, s), 0.9f + unitRandom() * 0.2f, 0.0f, 36);
    }
    // Gone as an object deleted in a step goes: out of every list first.
    _removeObjectReferences(hider);
    mObjects.erase(found);
    for (InteractiveObject* other : mObjects)
        other->notifyObjectDestroyed(hider);
    delete hider;
}

void World::setAccelerometer(Vector2 const& tilt)
{
    if (mFluids)
        mFluids->setAccelerometer(tilt);
}

void World::checkOneTimeAchievements()
{
    if (GameSettings::currentStoryline != GC::STORYLINE_VARNO || mSingleCutReported || mCutCount != 1 ||
        GameSettings::currentLevelPackIndex != GC::SINGLECUT_ACHIEVEMENT_LEVEL_PACK_INDEX ||
        GameSettings::currentLevelIndex != GC::SINGLECUT_ACHIEVEMENT_LEVEL_INDEX)
        return;
    Tavrin::AchievementManager::getInstancePtr()->reportAchievement("ACH_CONFIDENCE", 100.0f, true);
    mSingleCutReported = true;
}

void World::_collectibleCollected(void* record)
{
    if (record == nullptr)
        return;
    InteractiveObject* const collectible = static_cast<CollectibleRecord const*>(record)->collectible;
    if (collectible == nullptr)
        return;
    mCollectBurstCountdown = 2;
    mCollectBurstPos = collectible->getWorldPosition();
    if (mCollectibleCallback.isNull())
        return;
    CollectibleCollectedRecord found;
    found.imageName = collectible->getName();
    found.position = mCollectBurstPos;
    found.size = collectible->getSpriteWorldSizeAt(0);
    found.tint = Tavrin::Color::White;
    mCollectibleCallback->invoke(&found);
}

int World::getFanCount(int fanType) const
{
    return fanType >= 0 && size_t(fanType) < mFanCounts.size() ? mFanCounts[size_t(fanType)] : 0;
}

float World::getFanTimer(int fanType) const
{
    return fanType >= 0 && size_t(fanType) < mFanTimers.size() ? mFanTimers[size_t(fanType)] : -1.0f;
}

int World::getLaserCount(int rayType) const
{
    return rayType >= 0 && size_t(rayType) < mLaserCounts.size() ? mLaserCounts[size_t(rayType)] : 0;
}

float World::getSpoutSoundTimer(int fluidType) const
{
    return fluidType >= 0 && size_t(fluidType) < mSpoutSoundTimers.size() ? mSpoutSoundTimers[size_t(fluidType)]
                                                                          : 0.0f;
}

// ---------------------------------------------------------------- effect particles

namespace {

// a to b in steps of 1/10000 of the range.
float randomRange(float a, float b) { return a + (b - a) * unitRandom(); }

// (base + rand() % range) degrees in radians: positive on an odd draw, negative on an even one.
float signedSpin(int base, int range)
{
    float const magnitude = float(base + std::rand() % range) * DEG_TO_RAD;
    return std::rand() % 2 != 0 ? magnitude : -magnitude;
}

} // namespace

void World::_emitDirtCrumb(Vector2 const& centre)
{
    Vector2 const drift(unitRandom() * 0.2f - 0.1f, unitRandom() * 0.03f - 0.075f);
    float const s = 2.0f + unitRandom() * 0.5f;
    float const life = 0.25f + unitRandom() * 0.75f;
    float const angle = float(std::rand() % 360);
    float const omega = signedSpin(30, 30);
    int slot = -1;
    mParticles->addParticle(0.5f, centre, centre + drift, angle, Vector2(s, s), Vector2(), Vector2(), life, omega,
                            std::rand() % 13, slot);
}

void World::_emitRockChip(Vector2 const& centre, Vector2 const& from)
{
    // The chip flies back toward the stroke's start, one unit per step.
    Vector2 away = centre - from;
    float const len = away.length();
    away = len > 1e-8f ? away * (1.0f / len) : Vector2();
    float const s = 3.0f + unitRandom() * 0.5f;
    float const life = 0.25f + unitRandom() * 0.75f;
    float const angle = float(std::rand() % 360);
    float const omega = signedSpin(30, 30);
    int slot = -1;
    mParticles->addParticle(0.5f, centre, centre + away, angle, Vector2(s, s), Vector2(), Vector2(), life, omega,
                            13 + std::rand() % 10, slot);
}

void World::_emitSmokePuffs(Vector2 const& pos)
{
    if (!mParticles)
        return;
    for (int i = 0; i < 5; ++i) {
        if (mParticles->getFreeCount() == 0)
            return;
        Vector2 const at = pos + Vector2(unitRandom() * 10.0f - 5.0f, unitRandom() * 10.0f - 5.0f);
        float const s = 2.0f + unitRandom() * 4.0f;
        float const angle = float(std::rand() % 360);
        int const texture = 33 + std::rand() % 2;
        int slot = -1;
        if (!mParticles->addParticle(0.1f, at, at, angle, Vector2(s, s), Vector2(), Vector2(), 0.5f, 0.0f, texture,
                                     slot))
            return;
        Tavrin::Particle* puff = mParticles->getParticle(slot);
        puff->useForce = false;
        float const g = 18.0f + unitRandom() * 2.0f;
        puff->growToSize = Vector2(g, g);
        puff->fadeOutTime = 0.15f + unitRandom() * 0.35f;
    }
}

void World::_updateEffectSets(float dt)
{
    // Falling bits feel gravity; smoke, glows and the like were told not to.
    for (Tavrin::ParticleSet* set : {mParticles.get(), mTopParticles.get()}) {
        if (set == nullptr)
            continue;
        set->updateParticles(dt);
        for (int32_t i = 0; i <= set->getHighestIndex(); ++i) {
            Tavrin::Particle* p = set->getParticle(i);
            if (p != nullptr && p->alive && p->useForce)
                p->force += Vector2(0.0f, -10.0f);
        }
    }
    if (mHazeParticles)
        mHazeParticles->updateParticles(dt);
}

void World::_updateDecorEffects(float dt)
{
    for (auto& entry : mCoalDots) {
        CoalDot& dot = entry.second;
        if (mParticles && std::rand() % 400 == 0) {
            float const d = randomRange(-0.015f, 0.015f);
            Vector2 const step(-d, 0.025f);
            float const s = randomRange(0.5f, 0.75f);
            float const life = randomRange(3.0f, 4.0f);
            float const angle = float(std::rand() % 360);
            float const spin = signedSpin(90, 90);
            Tavrin::Particle* ember = addEffect(mParticles.get(), dot.pos, dot.pos - step, angle, Vector2(s, s), life,
                                                spin, 71 + std::rand() % 2);
            if (ember != nullptr) {
                ember->useForce = false;
                Tavrin::Particle* haze =
                    addEffect(mHazeParticles.get(), dot.pos, dot.pos - step, float(std::rand() % 360),
                              Vector2(s, s) * 15.0f, life - 0.25f, 0.0f, 0);
                if (haze != nullptr)
                    haze->growToSize = Vector2(s, s) * 6.0f;
            }
        }
        if (dot.rising) {
            dot.time += dt;
            if (dot.time >= COAL_LERP_DURATION) {
                dot.time = 2.49f;
                dot.rising = false;
            }
        } else {
            dot.time -= dt;
            if (dot.time <= 0.0f) {
                dot.time = 0.0f;
                dot.rising = true;
            }
        }
        size_t const n = mCoalColors.size();
        if (n >= 2) {
            float const segment = COAL_LERP_DURATION / float(n - 1);
            size_t const index = std::min(size_t(std::max(std::floor(dot.time / segment), 0.0f)), n - 2);
            float const fraction =
                std::min(std::max((dot.time - float(index) * segment) / segment, 0.0f), 1.0f);
            Tavrin::Color const& lower = mCoalColors[index];
            Tavrin::Color const& upper = mCoalColors[index + 1];
            auto lerp = [fraction](uint8_t a, uint8_t b) {
                int const v = int(a) + int((float(b) - float(a)) * fraction);
                return uint8_t(std::min(255, std::max(0, v)));
            };
            dot.color = Tavrin::Color(lerp(lower.r, upper.r), lerp(lower.g, upper.g), lerp(lower.b, upper.b),
                                      lerp(lower.a, upper.a));
        }
    }

    for (InteractiveObject* icyHot : mIcyHots) {
        Vector2 const p = icyHot->getWorldPosition();
        Vector2 const size = icyHot->getSpriteWorldSizeAt(0);
        if (mParticles && std::rand() % 50 == 0) {
            Vector2 const at = p + Vector2(size.x * randomRange(-0.45f, 0.45f), size.y * randomRange(-0.35f, 0.25f));
            float const s = randomRange(0.5f, 0.75f);
            Tavrin::Particle* steam = addEffect(mParticles.get(), at, at - Vector2(0.0f, -0.01f), 0.0f,
                                                Vector2(s, s), randomRange(6.0f, 8.0f), 0.0f, 77);
            if (steam != nullptr)
                steam->useForce = false;
        }
        if (!mTopParticles)
            continue;
        if (std::rand() % 300 == 0) {
            Vector2 const at = p + Vector2(size.x * randomRange(-0.35f, 0.35f), size.y * randomRange(-0.35f, 0.15f));
            float const s = randomRange(2.5f, 2.75f);
            float const life = randomRange(1.0f, 1.5f);
            float const angle = float(std::rand() % 360);
            Tavrin::Particle* glint =
                addEffect(mTopParticles.get(), at, at, angle, Vector2(s, s), life, signedSpin(135, 45), 78);
            if (glint != nullptr)
                glint->useForce = false;
        }
        if (std::rand() % 13 == 0) {
            Vector2 const at = p + Vector2(size.x * randomRange(-0.35f, 0.35f), size.y * randomRange(-0.3f, 0.1f));
            float const s = randomRange(3.0f, 4.5f);
            float const life = randomRange(8.0f, 12.0f);
            Tavrin::Particle* mist =
                addEffect(mTopParticles.get(), at, at - Vector2(0.0f, -0.01f), 0.0f, Vector2(s, s), life, 0.0f, 76);
            if (mist != nullptr) {
                mist->fadeOutTime = 3.0f * life;
                mist->useForce = false;
            }
        }
    }

    if (mCollectBurstCountdown > 0 && mParticles) {
        if (mCollectBurstCountdown-- == 1) {
            mCollectBurstCountdown = -1;
            for (int k = 0; k < 10; ++k) {
                float const a = float(k) * 36.0f * DEG_TO_RAD;
                Vector2 const step = Vector2(std::cos(a), std::sin(a)) * 0.8f;
                addEffect(mParticles.get(), mCollectBurstPos, mCollectBurstPos - step, 180.0f, Vector2(2.5f, 2.5f),
                          0.6f, 0.0f, 36);
            }
        }
    }

    for (InteractiveObject* bomb : mLitBombs) {
        if (!mParticles || std::rand() % 3 != 0)
            continue;
        Vector2 const p = bomb->getWorldPosition();
        Vector2 const step(-randomRange(-0.25f, 0.25f), 0.35f);
        float const s = randomRange(3.0f, 4.0f);
        float const life = randomRange(0.5f, 0.6f);
        float const angle = float(std::rand() % 360);
        addEffect(mParticles.get(), p, p - step, angle, Vector2(s, s), life, signedSpin(90, 90), 36);
    }

    for (InteractiveObject* button : mPressedSwitches) {
        if (!mParticles || std::rand() % 3 != 0)
            continue;
        Vector2 const p = button->getWorldPosition();
        float const dx = -randomRange(-0.1f, 0.1f);
        Vector2 const step(dx, -randomRange(-0.1f, 0.1f));
        float const s = randomRange(0.75f, 1.25f);
        float const life = randomRange(0.75f, 1.25f);
        float const angle = float(std::rand() % 360);
        addEffect(mParticles.get(), p, p - step, angle, Vector2(s, s), life, signedSpin(30, 30), 36);
    }

    float const pulseInterval = SWITCH_ANIM_LENGTH / float(SWITCH_ANIM_STEPS);
    for (auto it = mSwitchAnims.begin(); it != mSwitchAnims.end();) {
        SwitchAnimInfo& info = it->second;
        if (info.step > 2) {
            it = mSwitchAnims.erase(it);
            continue;
        }
        info.elapsed += dt;
        if (info.elapsed > float(info.step) * pulseInterval) {
            info.step = int32_t(std::floor(info.elapsed * float(SWITCH_ANIM_STEPS))) + 1;
            _emitSwitchPulse(it->first->getWorldPosition());
            for (InteractiveObject* linked : it->first->getConnectedObjects()) {
                // A switch may still name a driven object the level has deleted.
                bool const held = std::find(mObjects.begin(), mObjects.end(), linked) != mObjects.end();
                if (held && linked->getPulse())
                    _emitSwitchPulse(linked->getWorldPosition());
            }
        }
        ++it;
    }
}

void World::_emitSwitchPulse(Vector2 const& pos)
{
    float const s = 10.0f * mCellSize;
    Tavrin::Particle* pulse = addEffect(mParticles.get(), pos, pos, 0.0f, Vector2(s, s), 1.25f, 0.0f, 50);
    if (pulse != nullptr) {
        pulse->useForce = false;
        pulse->growToSize = Vector2(s, s) * 3.0f;
    }
}

void World::_updateRibbons(Tavrin::RibbonParticleSet<10>* set, float dt, bool curling)
{
    if (set == nullptr)
        return;
    set->updateParticles(dt);
    if (set->getLiveCount() <= 0)
        return;
    set->updateTrails();
    for (int32_t i = 0; i <= set->getHighestIndex(); ++i) {
        Tavrin::RibbonParticle<10>* p = set->getParticle(i);
        if (p == nullptr || !p->alive)
            continue;
        float const remaining = p->lifeLeft;
        float const half = p->lifeTime / 2.0f;
        float curl = p->turn;
        if (!curling) {
            curl = 0.035f * std::sin(15.0f * remaining);
        } else {
            // Past the middle of its life a ribbon curls off to its side, ever tighter.
            if (remaining <= half && half < remaining + dt) {
                curl = randomRange(0.15f, 0.225f);
                if (p->mode == 0)
                    curl = -curl;
                else if (p->mode == 1)
                    curl = 0.0f;
            }
            curl = remaining > half ? 0.035f * std::sin(15.0f * remaining) : curl * 1.175f;
        }
        p->turn = curl;
        Vector2 const step = p->pos - p->oldPos;
        float const c = std::cos(curl);
        float const sn = std::sin(curl);
        p->oldPos = p->pos - Vector2(step.x * c - step.y * sn, step.x * sn + step.y * c);
    }
}

void World::_updateIceGlints(float dt)
{
    if (mFrozenParticleCells.empty())
        return;
    mFrostTimer -= dt;
    if (mFrostTimer >= 0.0f)
        return;
    mFrostTimer = FROST_GLINT_INTERVAL;
    float const count = float(mFrozenParticleCells.size());
    float const chance = std::min(std::max(count / 200.0f, 0.05f), 1.0f);
    if (!(randomRange(0.0f, 1.0f) < chance) || !mTopParticles)
        return;
    auto it = mFrozenParticleCells.begin();
    std::advance(it, std::rand() % int(mFrozenParticleCells.size()));
    Vector2 const centre = mGrid->getCellPos(it->first);
    float const angle = randomRange(0.0f, 360.0f);
    float const life = randomRange(1.0f, 1.3f);
    float const spin = randomRange(-3.0f, 3.0f);
    Tavrin::Particle* glint =
        addEffect(mTopParticles.get(), centre, centre, angle, Vector2(4.0f, -4.0f), life, spin, 68 + std::rand() % 3);
    if (glint != nullptr) {
        glint->useForce = false;
        glint->fadeOutTime = 1.2f;
    }
}

} // namespace Varno
