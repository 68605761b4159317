// Loading a level: the material grid from its image, its object file, and
// the chain of loads that ends in the level's done callback.
#include "game/world/World.h"
#include "game/world/WorldInternal.h"
#include "game/world/WorldTerrain.h"
#include "game/world/WorldTouches.h"

#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/StringHelper.h"
#include "engine/core/XML.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/TextureManager.h"
#include "game/objects/PropertyLimits.h"
#include "game/world/GameState.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Varno {

using Tavrin::Vector2;
using namespace detail;

namespace {

// Whole text as a decimal integer; false for anything else.
bool readWholeInt(std::string const& text, long long& value)
{
    // Without this test an empty text would pass as 0, because strtoll stops at once on the
    // terminator and sets no error.
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // refuse a good number.
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be used up: "12" passes, while "12a" stops at the a and is refused.
    // Leading spaces pass, trailing ones do not.
    return errno == 0 && end != nullptr && *end == '\0';
}

} // namespace

void World::loadLevel(std::string const& imageFile, Tavrin::SharedPtr<Tavrin::Callback> done)
{
    // The object file is taken to lie beside the image under the same name, so level.png goes with
    // level.xml.
    loadLevel(imageFile, Tavrin::StringHelper::changeExtension(imageFile, ".xml"), done);
}

// Starts the chain: the image gives the grid, the object file gives the objects, loadLevelPart2
// gives the buffers and effects, and _levelDoneLoadingCheck closes the load. A step that fails
// goes through _failLoad instead, so both ways end in _finishLoad.
void World::loadLevel(std::string const& imageFile, std::string const& xmlFile,
                      Tavrin::SharedPtr<Tavrin::Callback> done)
{
    mLevelImageFile = imageFile;
    mLevelXMLFile = xmlFile;
    mLevelLoadedCallback = done;
    // Both flags must be down before the first read. A set mLoadFinished would make _finishLoad
    // return without calling the done callback, and a set mPart2Done would let the check pass too
    // early.
    mLoadFinished = false;
    mPart2Done = false;
    for (int t = 0; t < 3; ++t) {
        mConverterFluidTypes[t] = false;
        mTouchSpoutFluidTypes[t] = false;
        mEndlessSpoutFluidTypes[t] = false;
    }
    if (mGameState)
        mGameState->reset();
    for (LoopingSoundTimer& timer : mFanTimers)
        timer.silence();
    // The old level's goal, fluids, objects and regions go before the image is read, so a load
    // that fails does not leave them behind.
    mGoalPreset.clear();
    mFluids.reset();
    mRegistry.deleteAll();
    mRegions.clear();
    mLevelProperties = Tavrin::PropertyList();
    mBonusLevel = false;
    // The data callback raises this flag in its first line, even for bad data. If it is still down
    // after the call, the callback never ran and has not ended the load itself.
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
    // Returning here leaves mGridArrived down, which loadLevel then takes as a failed load.
    if (texture.isNull())
        return;
    texture->_getData(Tavrin::SharedPtr<Tavrin::Callback>(
        new Tavrin::MemberCallback<World>(this, &World::createGridFromFileDataCallback)));
}

// Leaves the level without terrain or fluids and still calls the done callback. That callback gets
// the same null argument as after a good load, so the argument does not tell the two apart.
void World::_failLoad()
{
    mTerrain->clear();
    mFluids.reset();
    _finishLoad();
}

// Finds the palette entry nearest to the colour by squared distance in red, green and blue; alpha
// is ignored. The entry's index is the material number, so the palette's order must match the
// material constants. For example, (250, 0, 0) lies 25 away from (255, 0, 0).
int World::_getMaterialForColor(Tavrin::Color const& c)
{
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry compared
    // always replaces it.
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
        // The strict comparison keeps the earlier entry when two are equally near.
        if (d < best) {
            best = d;
            index = k;
        }
    }
    return index;
}

// Turns the image into the level, one pixel to one grid cell: solid materials fill the cell, while
// fluid seeds leave it empty and put particles there. It then goes on to the object file.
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
    // Rows in the buffer are stride pixels long, which can be more than the visible width W. With
    // W = 100 and a stride of 128, pixel (5, 2) is at 5 + 2 * 128 = 261.
    int const stride = record->texture->getStorageWidth();
    // Less than one fluid cell, or rows the buffer does not hold.
    if (W < 4 || H < 4 || stride < W || record->data->size() < size_t(stride) * size_t(H)) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_ERROR, "World: level image '%s' is %d x %d, too small for a level",
                               mLevelImageFile.c_str(), W, H);
        _failLoad();
        return;
    }
    std::vector<Tavrin::Color> const& pixels = *record->data;

    // The minimum width only grows here, so a narrower level keeps the background scale of the
    // wider width.
    if (W > mMinGridWidth)
        mMinGridWidth = W;
    mTerrain->create(W, H, mCellSize);
    mBackgroundUVScale = 1.0f / ((float(mMinGridWidth) + 1.0f) * mCellSize);
    Tavrin::GraphicsGL::checkForError();

    // The fluids take their bounds from the terrain, so they are made after it. The maps emptied
    // below are keyed by cells of the previous grid.
    mFluids.reset(new Fluids(GC::NUM_PARTICLES, mTerrain->getBounds()));
    mFrozenParticleCells.clear();
    mAlgaeDots.clear();
    mCoalDots.clear();

    for (int j = 0; j < H; ++j) {
        for (int i = 0; i < W; ++i) {
            int const m = _getMaterialForColor(pixels[size_t(i) + size_t(j) * size_t(stride)]);
            GridCell const c = cellAt(i, j);
            Vector2 const centre = mTerrain->getGrid()->getCellPos(c);
            // True for one cell in three, along diagonals: columns 0, 3, 6 in row 0 and 1, 4, 7 in
            // row 1. Fluid and ice thus get one particle for three painted cells.
            bool const seeded = i % 3 == j % 3;
            // Stays empty for the seed colours, so their particles start in open cells and not
            // inside solid ones.
            int material = GC::MATERIAL_EMPTY;
            switch (m) {
            case GC::MATERIAL_DIRT:
            case GC::MATERIAL_ROCK:
            case GC::MATERIAL_SOLID:
                material = m;
                break;
            case GC::MATERIAL_ICE:
                material = m;
                // Each ice cell is solid, but only the seeded ones are recorded as holding a
                // frozen particle.
                if (seeded)
                    mFrozenParticleCells[c] = 1;
                break;
            case GC::MATERIAL_ALGAE:
                material = m;
                _addAlgaeDot(c);
                // Algae drawn in the image is fully grown: past the growing
                // time, and at its full size, which only growing would set.
                mAlgaeDots[c].time = 0.5f + float(std::rand() % 10001) * 0.003f;
                mAlgaeDots[c].size = mAlgaeDots[c].fullSize;
                break;
            case GC::MATERIAL_COAL: {
                material = m;
                CoalDot dot;
                dot.pos = centre;
                dot.textureIndex = std::rand() % NUM_COAL_TEXTURES;
                dot.angle = float(std::rand() % 360) * DEG_TO_RAD;
                // Gives sizes from 1.8 to about 3.09, since the random part is at most 0.99 * 1.3.
                float const s = 1.8f + float(std::rand() % 100) / 100.0f * 1.3f;
                dot.size = Vector2(s, s);
                dot.color = Tavrin::Color(255, 255, 255, 255);
                dot.time = float(std::rand() % 10001) * 0.00004f;
                dot.rising = true;
                // The size is read before this dot is stored, so the first, fourth, seventh and so
                // on glow.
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
                // The three ooze seeds add the same fluid and differ only in starting temperature:
                // zero, plus the threshold or minus the threshold.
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
            MaterialInfo& info = mTerrain->infoAt(i, j);
            info = MaterialInfo();
            info.segmentStart = centre;
            // Each cell starts as its own nearest edge. The index uses the grid width W and not
            // the stride: cell (5, 2) in a grid 100 wide is 205.
            info.nearestEdgeIndex = i + j * W;
            info.material = uint8_t(material);
            info.collision = material != GC::MATERIAL_EMPTY ? COLLISION_SOLID : COLLISION_NONE;
        }
    }
    // Comes after the loop, when each cell has its material and collision value.
    _setupFluidCollisions();
    mTouches->resetCuts();
    mLevelTime = 0.0f;
    loadLevelMetaFile();
}

// Puts a new dot into the cell, replacing one already there. It starts at size zero and time zero
// with its full size set aside; the image loader overwrites both for algae that is already grown.
void World::_addAlgaeDot(GridCell const& cell)
{
    if (!mTerrain->hasGrid())
        return;
    AlgaeDot dot;
    dot.pos = mTerrain->getGrid()->getCellPos(cell);
    dot.textureIndex = std::rand() % NUM_ALGAE_TEXTURES;
    dot.baseAngle = float(std::rand() % 360) * DEG_TO_RAD;
    dot.angle = dot.baseAngle;
    float const s = 1.8f + float(std::rand() % 100) / 100.0f * 1.3f;
    dot.fullSize = Vector2(s, s);
    dot.size = Vector2(0.0f, 0.0f);
    dot.time = 0.0f;
    // Rates run from 0.01 to 0.0124, so neighbouring dots drift out of step.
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

// Builds the objects, regions and level properties from the XML, then connects them. Links wait
// until all the objects are read, because an object may name one that stands later in the file.
void World::loadLevelMetaFileCallback(void* params)
{
    auto* record = static_cast<Tavrin::FileManager::ReadFileCallbackParameters*>(params);
    // Tells a file with bytes from a missing or empty one: the first must parse or the level is
    // refused, the second gives a level without objects.
    bool const read = record != nullptr && record->buffer != nullptr && record->length > 0;
    xmlDoc* document = nullptr;
    // xmlReadMemory takes its length as an int, so a longer buffer is not parsed and counts as
    // unreadable.
    if (record != nullptr && record->buffer != nullptr && record->length > 0 && record->length < 0x7fffffffu)
        document = xmlReadMemory(record->buffer, int(record->length), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (record != nullptr) {
        // The buffer is this callback's to free. The parsed document holds its own copy of the
        // text, and the pointer is nulled so the record does not keep a dangling one.
        delete[] record->buffer;
        record->buffer = nullptr;
    }
    _xmlNode* root = document != nullptr ? xmlDocGetRootElement(document) : nullptr;
    // Another root element counts as no root, so a well-formed file of the wrong kind is refused
    // below as well.
    if (root != nullptr && std::strcmp(reinterpret_cast<char const*>(root->name), "Objects") != 0)
        root = nullptr;
    // A file with bytes that do not read as a level's objects (cut short,
    // damaged) would give a level that has no goal and can never be won: it
    // is refused as a damaged picture is. Without a file, or with an empty
    // one, the level is its terrain and fluids.
    if (root == nullptr && read) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_ERROR, "World: object file '%s' does not read as an Objects file; the level is refused",
                               mLevelXMLFile.c_str());
        if (document != nullptr)
            xmlFreeDoc(document);
        _failLoad();
        return;
    }
    if (root == nullptr)
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "World: object file '%s' missing or empty; terrain and fluids only",
                               mLevelXMLFile.c_str());

    // This one is the callback's own hold on the load. Arrivals during the reading of objects
    // lower only what was counted on top of it, and the hold is given back once the links are
    // applied.
    mPendingLoads = 1;
    mRegistry.clearList(WorldObjects::OL_PORTALS);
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
            PropertyLimits::check(mLevelProperties, mLevelXMLFile, "level");
            if (Tavrin::Property const* bonus = mLevelProperties.getValueForKey("BonusLevel")) {
                long long value = 0;
                // Only a whole number equal to 1 makes a bonus level; "0", "true" or "1x" leave it
                // an ordinary one.
                mBonusLevel = readWholeInt(bonus->asString(), value) && value == 1;
            }
        }
    }

    mHero = nullptr;
    if (mBonusLevel) {
        for (InteractiveObject* object : mRegistry.all()) {
            // The null tests make the first balloon and the first vacuum in registry order count;
            // later ones are passed over.
            if (mRegistry.bonusBalloon() == nullptr && object->getObjectType() == InteractiveObject::OT_WATER_BALLOON)
                mRegistry.enter(WorldObjects::OL_BONUS_BALLOON, object);
            if (mRegistry.bonusVacuum() == nullptr && object->getObjectType() == InteractiveObject::OT_PUFFWICK_VACUUM)
                mRegistry.enter(WorldObjects::OL_BONUS_VACUUM, object);
        }
    }

    _adoptPortalDoors(names);

    // Each kind of link is applied on its own, kind after kind, and within a
    // kind in the order of the linking objects' names: spouts to spouts, then
    // (after the character) switches, converters, balloons, fans, generators
    // and last doors, so a door takes its colours from the fluid sets a
    // spout has handed its generators.
    std::stable_sort(links.begin(), links.end(), [](PendingLink const& a, PendingLink const& b) {
        int const kindA = _linkKind(a);
        int const kindB = _linkKind(b);
        if (kindA != kindB)
            return kindA < kindB;
        return std::strcmp(a.from->getName(), b.from->getName()) < 0;
    });
    // The range found here is the spout links only because LK_SPOUT sorts before the other kinds.
    // A kind placed ahead of it would leave this range empty.
    auto const spoutLinksEnd = std::find_if(links.begin(), links.end(),
                                            [](PendingLink const& link) { return _linkKind(link) != LK_SPOUT; });
    _applyLinks(links.begin(), spoutLinksEnd, names);
    // The character is set up between the two groups of links, and only in a level with portals
    // that is not a bonus level.
    if (!mRegistry.portals().empty() && !mBonusLevel)
        _setupHero();
    _applyLinks(spoutLinksEnd, links.end(), names);
    _applyRegionVelocities();

    // Level rules: the goal portals with the star seeds, else the bonus balloon.
    if (mGameState && !mRegistry.portals().empty())
        mGameState->init(mRegistry.portals(), mRegistry.starSeeds());
    else if (mGameState && mRegistry.bonusBalloon() != nullptr)
        mGameState->init(mRegistry.bonusBalloon());

    if (document != nullptr)
        xmlFreeDoc(document);
    // No check is needed at this point: mPart2Done is still false, and loadLevelPart2 makes the
    // check at its end.
    mPendingLoads -= 1;
    _setupObjectParents();
    loadLevelPart2();
}

void World::loadLevelPart2()
{
    // Buffers of an earlier level go first; their names are still good.
    mTerrain->_cleanupVboVao();
    mTerrain->_initializeMaterialVBOs();
    // Assigning replaces the list of an earlier level, so dirt is the single diggable material at
    // the start.
    mDiggableMaterials.assign(1, GC::MATERIAL_DIRT);
    _loadEffects();
    // Each level has a new Fluids object, so the drawing callbacks must be attached again.
    if (mFluids) {
        mFluids->setBackgroundCallback(Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<World>(this, &World::_drawWaterBG)));
        mFluids->setRefractionColorCallback(Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<World>(this, &World::_drawFluidRefractionColor)));
        mFluids->setRefractionAlphaCallback(Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<World>(this, &World::_drawFluidRefractionAlpha)));
    }
    // Touches that came during the load are dropped.
    mTouches->dropTouches();
    mRibbonTexture = Tavrin::TextureManager::getInstancePtr()->getTexture(
        "/Varno/Textures/particle_wind_ribbon_4.png", Tavrin::SharedPtr<Tavrin::Callback>(),
        Tavrin::FileManager::PLATFORM_TAGGED_FIRST, false);
    // Raised before the check, which would otherwise refuse. If loads are still pending, the check
    // does nothing now and the last arrival finishes the level.
    mPart2Done = true;
    _levelDoneLoadingCheck();
}

void World::_levelDoneLoadingCheck()
{
    // Called from loadLevelPart2 and from each lighting texture's arrival, in whichever order they
    // come. The last condition keeps loadLevelDone from running a second time.
    if (mPendingLoads <= 0 && mPart2Done && !mLoadFinished) {
        loadLevelDone();
        _finishLoad();
    }
}

void World::_finishLoad()
{
    if (mLoadFinished)
        return;
    // Set before the callback runs, because the callback may start another load. Setting it
    // afterwards would mark that new load as finished.
    mLoadFinished = true;
    // The local copy keeps the callback alive while it runs, even if it calls loadLevel and so
    // replaces the member.
    Tavrin::SharedPtr<Tavrin::Callback> done = mLevelLoadedCallback;
    if (!done.isNull())
        done->invoke(nullptr);
}

std::string World::getWorldlocationTag() const
{
    // A level without a LevelTag property gives an empty string.
    Tavrin::Property const* tag = mLevelProperties.getValueForKey("LevelTag");
    return tag != nullptr ? tag->asString() : std::string();
}

void World::setLevelRequirements(std::string& text)
{
    // The text is only stored here and reaches the game state in loadLevelDone, so it must be set
    // before the load finishes to count for that level.
    mRequirements = text;
    for (std::string const& word : Tavrin::StringHelper::split(text, ' ')) {
        // Compares whole words between spaces, so a longer word that merely contains this one does
        // not match.
        if (word == "tolvarseeds")
            mPoisonStars = true;
    }
}

} // namespace Varno
