// The World: level loading, the frame and touches, collisions, and the
// terrain's clean-up, edge strips and collision segments.
#include "game/world/World.h"

#include "engine/core/AchievementManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/StringHelper.h"
#include "engine/core/VectorTools.h"
#include "engine/core/XML.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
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
    mVisBlockRedraw.reset();
    mVisBlockGrid.reset();
    _deleteObjects();
}

void World::_calcUVScaleFactor()
{
    float const s = 1.0f / ((float(mMinGridWidth) + 1.0f) * mCellSize);
    mUVScale = Vector2(s, -s);
}

void World::_deleteObjects()
{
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
    std::map<std::string, InteractiveObject*> names;
    std::vector<std::pair<InteractiveObject*, std::string>> links;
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

    // No kind of object that takes links has landed yet: each link waits for its class.
    for (auto const& link : links) {
        auto found = names.find(link.second);
        if (found == names.end())
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "World: object '%s' links to '%s', which names no object",
                                   link.first->getName(), link.second.c_str());
        else
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "World: link of '%s' to '%s' skipped, its class is not there",
                                   link.first->getName(), link.second.c_str());
    }
    _applyRegionVelocities();

    if (document != nullptr)
        xmlFreeDoc(document);
    mPendingLoads -= 1;
    _setupObjectParents();
    loadLevelPart2();
}

void World::_readObject(_xmlNode* node, std::map<std::string, InteractiveObject*>& names,
                        std::vector<std::pair<InteractiveObject*, std::string>>& links)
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
    auto row = objectTypes().find(type);
    if (row != objectTypes().end() && row->second)
        object = row->second(*this, position, angle, cellSize);
    if (object == nullptr) {
        if (!type.empty())
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "World: object '%s' of type '%s' is made a plain object", name.c_str(),
                                   type.c_str());
        object = new InteractiveObject(position, angle, cellSize, true, false);
    }

    // Links, numbered ones read from 0 while the key exists.
    auto numbered = [&](char const* prefix) {
        for (int i = 0;; ++i) {
            Tavrin::Property const* target = properties.getValueForKey(prefix + std::to_string(i));
            if (target == nullptr)
                break;
            links.emplace_back(object, target->asString());
        }
    };
    numbered("ConnectedSpout");
    numbered("ConnectedObject");
    numbered("ConnectedGenerator");
    numbered("ConnectedDoor");
    if (Tavrin::Property const* converter = properties.getValueForKey("ConnectedConverter"))
        links.emplace_back(object, converter->asString());
    int const objectType = object->getObjectType();
    if (objectType == InteractiveObject::OT_WATER_BALLOON || objectType == InteractiveObject::OT_FAN) {
        if (Tavrin::Property const* spout = properties.getValueForKey("ConnectedSpout"))
            links.emplace_back(object, spout->asString());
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

void World::interactiveObjectLoaded(void*)
{
    mPendingLoads -= 1;
    _levelDoneLoadingCheck();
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
    mTouchQueue.clear();
    mTouchOwners.clear();
    mDiggableMaterials.assign(1, GC::MATERIAL_DIRT);
    rebuildCollision(false);
    mPart2Done = true;
    _levelDoneLoadingCheck();
}

void World::_levelDoneLoadingCheck()
{
    if (mPendingLoads <= 0 && mPart2Done && !mLoadFinished)
        _finishLoad();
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

void World::_clearMaterialInCapsule(Vector2 const& from, Vector2 const& to, std::set<int>& removedMaterials)
{
    mDigCapsules.emplace_back(from, to);
    if (mGrid == nullptr)
        return;
    for (Vector2 const& end : {from, to}) {
        GridCell const c = mGrid->getCellForPos(end);
        int const material = _materialAt(c.x, c.y);
        if (std::find(mDiggableMaterials.begin(), mDiggableMaterials.end(), material) != mDiggableMaterials.end())
            removedMaterials.insert(material);
    }
}

void World::_cutBookkeeping(TouchEvent const& event, std::set<int> const& removed, bool idTest)
{
    if (removed.count(GC::MATERIAL_DIRT) == 0)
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
        Vector2 point = pos + Vector2(1000.0f, 1000.0f);
        Vector2 normal(0.0f, 1.0f);
        o->getClosestPoint(pos, point, normal);
        float const d = (point - pos).length();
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
                std::set<int> removed;
                _clearMaterialInCapsule(event.pos, event.pos, removed);
                _cutBookkeeping(event, removed, false);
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
                std::set<int> removed;
                _clearMaterialInCapsule(event.prevPos, event.pos, removed);
                _cutBookkeeping(event, removed, true);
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

    mSideExitTime += dt;
    for (auto& entry : mAlgaeDots) {
        AlgaeDot& dot = entry.second;
        if (dot.time < 0.5f)
            dot.time += dt;
        dot.time += dot.rockRate;
    }
    if (mGameState)
        mGameState->update(dt);
}

void World::_removeObjectReferences(InteractiveObject* object)
{
    for (auto& entry : mTouchOwners) {
        if (entry.second.object == object) {
            entry.second.type = OWNER_DIG;
            entry.second.object = nullptr;
        }
    }
}

void World::postUpdate(float dt)
{
    mLastDt = dt;
    rebuildCollision(true);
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
    // Cooling on ice; the pools' temperature work is still to come.
    if (fluidType == GC::FLUID_TYPE_STEAM || fluidType == GC::FLUID_TYPE_WATER) {
        bool const onIce = C.material == GC::MATERIAL_ICE ||
                           (C.collision == COLLISION_EDGE && C.segmentMaterial == GC::MATERIAL_ICE);
        float const speed = (particle->pos - particle->oldPos).length() / GC::PhysicsUpdateRate;
        if (onIce && speed < GC::VEL_THRESHOLD_COOLING) {
            particle->temperature -= GC::TEMP_INCREMENT;
            if (particle->temperature <= -GC::TEMP_THRESHOLD || fluidType == GC::FLUID_TYPE_STEAM)
                particle->temperature = 0.0f;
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
        } else if (c0 < 2 && c1 < 1) {
            A.secondPoint = _getEdgeStripCellPosition(A, half, MOVE_FORWARD);
            A.hasSecondPoint = true;
            B.firstPoint = _getEdgeStripCellPosition(B, half, MOVE_BACKWARD);
            B.hasFirstPoint = true;
        } else if (c0 < 2) {
            EdgeStripCell& P = at(cur - c1);
            P.secondPoint = centre(P) + half * info(P).startCorner;
            P.hasSecondPoint = true;
            B.firstPoint = centre(B) + half * info(B).endCorner;
            B.hasFirstPoint = true;
        } else {
            EdgeStripCell& Q = at(cur + c0);
            Q.firstPoint = centre(Q) + half * info(Q).endCorner;
            Q.hasFirstPoint = true;
            A.secondPoint = centre(A) + half * info(A).startCorner;
            A.hasSecondPoint = true;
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
}

template void World::_walkStrip<World::ConsiderSameDefault>(GridCell const&, GridCell const&, GridCell const&, int,
                                                            EdgeTypeFlag, int, int);
template void World::_walkStrip<World::ConsiderSameRockOutline>(GridCell const&, GridCell const&, GridCell const&, int,
                                                                EdgeTypeFlag, int, int);
template void World::_walkStrip<World::ConsiderSameAll>(GridCell const&, GridCell const&, GridCell const&, int,
                                                        EdgeTypeFlag, int, int);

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

void World::rebuildCollision(bool flaggedOnly)
{
    if (!mGrid || !mVisBlockRedraw)
        return;
    int const columns = mVisBlockRedraw->getWidth();
    int const rows = mVisBlockRedraw->getHeight();
    for (int step = 0; step < 4; ++step) {
        for (int by = 0; by < rows; ++by) {
            for (int bx = 0; bx < columns; ++bx) {
                if (flaggedOnly && mVisBlockRedraw->at(bx, by) == 0)
                    continue;
                GridCell const block = cellAt(bx, by);
                if (step == 0)
                    _resetCollisionForVisBlock(block);
                else if (step == 1)
                    calculateCollisionForGrid(block);
                else if (step == 2)
                    createCollisionForGrid(block);
                else
                    _calculateClosestEdgeCellsForVisBlock(block);
            }
        }
    }
}

} // namespace Varno

// Least forms of the calls objects make; the World's full versions replace them.
namespace Varno {

bool World::isLevelEditorMode() const { return mEditorMode; }

} // namespace Varno
