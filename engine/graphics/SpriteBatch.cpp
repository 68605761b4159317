// The sprite batch's recording, its recycling of draw actions and its
// submission through the GL state cache.
#include "engine/graphics/SpriteBatch.h"

#include "engine/core/Logger.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"

#include <algorithm>
#include <cmath>

namespace Tavrin {

namespace {

constexpr float PI = 3.14159265f;
constexpr float ROOT_HALF = 0.70710677f;
constexpr float UV_LOW = 0.5f - 0.5f * ROOT_HALF;
constexpr float UV_HIGH = 0.5f + 0.5f * ROOT_HALF;
uint32_t const NO_TEXTURE = 0xFFFFFFFFu;
int32_t const NO_LAYER = -1;
Color const OPAQUE_WHITE(255, 255, 255, 255);

PositionTextureColorVert makeVert(float x, float y, float u, float v, Color const& colour)
{
    return PositionTextureColorVert{x, y, u, v, colour.r, colour.g, colour.b, colour.a};
}

// An atlas region's own part of its texture, or a padded picture without its padding.
Rect ownRegion(SharedPtr<Texture> const& texture)
{
    if (texture.isNull())
        return Rect::UnitRect; // the draw call drops it anyway
    Vector2 const& low = texture->mMinUV;
    Vector2 const& high = texture->mMaxUV;
    return Rect(low.x, low.y, high.x - low.x, high.y - low.y);
}

} // namespace

float const SpriteBatch::mTeardropAngles[8] = {0.0f, PI / 4, -PI / 4, PI / 2, -PI / 2, 3 * PI / 4, -3 * PI / 4, PI};
// Constant-initialised, so they hold their values before any code runs.
Vector2 SpriteBatch::mTeardropOffsets[8] = {
    Vector2(0.0f, 1.0f),        Vector2(-ROOT_HALF, ROOT_HALF), Vector2(ROOT_HALF, ROOT_HALF),
    Vector2(-1.0f, 0.0f),       Vector2(1.0f, 0.0f),            Vector2(-ROOT_HALF, -ROOT_HALF),
    Vector2(ROOT_HALF, -ROOT_HALF), Vector2(0.0f, -1.0f),
};
Vector2 SpriteBatch::mTeardropUVs[8] = {
    Vector2(0.5f, 1.0f),     Vector2(UV_LOW, UV_HIGH), Vector2(UV_HIGH, UV_HIGH), Vector2(0.0f, 0.5f),
    Vector2(1.0f, 0.5f),     Vector2(UV_LOW, UV_LOW),  Vector2(UV_HIGH, UV_LOW),  Vector2(0.5f, 0.0f),
};

SpriteBatch::SpriteBatch()
    : mBatchMode(static_cast<BatchMode>(0)),
      mNextLayer(0),
      mCurrentLayer(0),
      mLastLayer(NO_LAYER),
      mLastTexture(NO_TEXTURE),
      mLastAction(nullptr)
{
}

SpriteBatch::~SpriteBatch()
{
    for (DrawAction* action : mFreeActions)
        delete action;
    for (DrawAction* action : mUsedActions)
        delete action;
}

void SpriteBatch::start(BatchMode mode)
{
    mBatchMode = mode;
    mNextLayer = 0;
}

void SpriteBatch::start() { start(BM_OPTIMAL_LAYERS); }

void SpriteBatch::flush()
{
    switch (mBatchMode) {
    case BM_OPTIMAL_LAYERS:
    case BM_OPTIMAL:
        _flushOptimal();
        break;
    case BM_IMMEDIATE:
    case BM_IMMEDIATE_LAYERS:
        _flushImmediate();
        break;
    default:
        return;
    }
    _reset();
}

void SpriteBatch::setDefaultProjectionMatrix()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0.0f, ScreenCoord::sScreenSize.x, ScreenCoord::sScreenSize.y, 0.0f, PROJECTION_NEAR, PROJECTION_FAR);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void SpriteBatch::setCameraProjectionMatrix(Vector2& centre, Vector2& size)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(centre.x - size.x / 2, centre.x + size.x / 2, centre.y - size.y / 2, centre.y + size.y / 2,
             PROJECTION_NEAR, PROJECTION_FAR);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void SpriteBatch::drawQuad(int layer, SharedPtr<Texture> const& texture, Vector2 const& centre, float angle,
                           Vector2 const& size, Rect const& texRect, Color const& colour,
                           VertexColorBlendMode blendMode)
{
    Color const corners[4] = {colour, colour, colour, colour};
    _drawQuad(true, layer, texture, centre, angle, size, texRect, corners, blendMode);
}

void SpriteBatch::drawQuad(SharedPtr<Texture> const& texture, Vector2 const& centre, float angle,
                           Vector2 const& size, Rect const& texRect, Color const& colour,
                           VertexColorBlendMode blendMode)
{
    Color const corners[4] = {colour, colour, colour, colour};
    _drawQuad(false, 0, texture, centre, angle, size, texRect, corners, blendMode);
}

void SpriteBatch::drawQuad(int layer, SharedPtr<Texture> const& texture, Vector2 const& centre, float angle,
                           Vector2 const& size, Rect const& texRect, Color const* colours,
                           VertexColorBlendMode blendMode)
{
    _drawQuad(true, layer, texture, centre, angle, size, texRect, colours, blendMode);
}

void SpriteBatch::drawQuad(SharedPtr<Texture> const& texture, Vector2 const& centre, float angle,
                           Vector2 const& size, Rect const& texRect, Color const* colours,
                           VertexColorBlendMode blendMode)
{
    _drawQuad(false, 0, texture, centre, angle, size, texRect, colours, blendMode);
}

void SpriteBatch::drawQuad(int layer, SharedPtr<Texture> const& texture, Vector2 const& centre, float angle,
                           Vector2 const& size, Color const& colour, VertexColorBlendMode blendMode)
{
    drawQuad(layer, texture, centre, angle, size, ownRegion(texture), colour, blendMode);
}

void SpriteBatch::drawQuad(SharedPtr<Texture> const& texture, Vector2 const& centre, float angle,
                           Vector2 const& size, Color const& colour, VertexColorBlendMode blendMode)
{
    drawQuad(texture, centre, angle, size, ownRegion(texture), colour, blendMode);
}

void SpriteBatch::drawQuadColored(int layer, Vector2 const& centre, float angle, Vector2 const& size,
                                  Color const& colour)
{
    if (!_isRecording())
        return;
    _chooseLayer(true, layer);
    DrawAction* action = mBatchMode == BM_IMMEDIATE || mBatchMode == BM_IMMEDIATE_LAYERS
                             ? _takeActionOnCurrentLayer(0)
                             : _getDrawActionForTextureOnLayer(mCurrentLayer, 0);
    Color const corners[4] = {colour, colour, colour, colour};
    _addQuadToBatchUVRect(action->verts, action->blendSections, Rect::UnitRect, centre, std::cos(angle),
                          std::sin(angle), size, corners, VCBM_MODULATE);
}

void SpriteBatch::drawQuadColored(Vector2 const& centre, float angle, Vector2 const& size, Color const& colour)
{
    if (!_isRecording())
        return;
    _chooseLayer(false, 0);
    DrawAction* action = mBatchMode == BM_IMMEDIATE || mBatchMode == BM_IMMEDIATE_LAYERS
                             ? _takeActionOnCurrentLayer(0)
                             : _getDrawActionForTextureOnLayer(mCurrentLayer, 0);
    Color const corners[4] = {colour, colour, colour, colour};
    _addQuadToBatchUVRect(action->verts, action->blendSections, Rect::UnitRect, centre, std::cos(angle),
                          std::sin(angle), size, corners, VCBM_MODULATE);
}

void SpriteBatch::drawVerts(int layer, SharedPtr<Texture> const& texture, unsigned int count, bool join,
                            Vector2 const* positions, Vector2 const* texCoords, Color const* colours,
                            VertexColorBlendMode blendMode)
{
    _drawVerts(true, layer, texture, count, join, positions, texCoords, colours, blendMode);
}

void SpriteBatch::drawVerts(SharedPtr<Texture> const& texture, unsigned int count, bool join,
                            Vector2 const* positions, Vector2 const* texCoords, Color const* colours,
                            VertexColorBlendMode blendMode)
{
    _drawVerts(false, 0, texture, count, join, positions, texCoords, colours, blendMode);
}

SpriteBatch::DrawAction* SpriteBatch::_getDrawAction()
{
    DrawAction* action = nullptr;
    if (!mFreeActions.empty()) {
        action = mFreeActions.back();
        mFreeActions.pop_back();
        action->verts.clear();
        action->blendSections.clear();
    } else {
        action = new DrawAction();
        action->textureName = 0;
    }
    mUsedActions.push_back(action);
    return action;
}

SpriteBatch::DrawAction* SpriteBatch::_getDrawActionForTextureOnLayer(unsigned int layer, unsigned int textureName)
{
    DrawActionList& list = _layerList(static_cast<int32_t>(layer));
    for (DrawAction* action : list)
        if (action->textureName == textureName)
            return action;
    DrawAction* action = _getDrawAction();
    action->textureName = textureName;
    list.push_back(action);
    return action;
}

bool SpriteBatch::_isRecording() const { return mBatchMode >= BM_IMMEDIATE && mBatchMode <= BM_OPTIMAL; }

void SpriteBatch::_chooseLayer(bool hasLayer, int layer)
{
    if (mBatchMode != BM_IMMEDIATE_LAYERS && mBatchMode != BM_OPTIMAL_LAYERS)
        return;
    if (hasLayer) {
        mCurrentLayer = layer;
        if (layer >= mNextLayer)
            mNextLayer = layer + 1;
        return;
    }
    mCurrentLayer = mNextLayer;
    ++mNextLayer;
}

SpriteBatch::DrawActionList& SpriteBatch::_layerList(int32_t layer)
{
    LayerMap::iterator found = mLayers.find(layer);
    if (found != mLayers.end())
        return found->second;
    if (mSpareLayers.empty())
        return mLayers[layer];
    LayerMap::iterator spare = mSpareLayers.find(layer);
    LayerMap::node_type node = mSpareLayers.extract(spare != mSpareLayers.end() ? spare : mSpareLayers.begin());
    node.key() = layer;
    return mLayers.insert(std::move(node)).position->second;
}

SpriteBatch::DrawAction* SpriteBatch::_takeActionOnCurrentLayer(unsigned int textureName)
{
    DrawActionList& list = _layerList(mCurrentLayer);
    DrawAction* action = _getDrawAction();
    action->textureName = textureName;
    list.push_back(action);
    return action;
}

SpriteBatch::DrawAction* SpriteBatch::_lastOrLookup(unsigned int textureName)
{
    if (mLastAction != nullptr && textureName == mLastTexture && mCurrentLayer == mLastLayer)
        return mLastAction;
    mLastTexture = textureName;
    mLastLayer = mCurrentLayer;
    mLastAction = _getDrawActionForTextureOnLayer(mCurrentLayer, textureName);
    return mLastAction;
}

bool SpriteBatch::_textureName(SharedPtr<Texture> const& texture, unsigned int& name)
{
    if (texture.isNull()) {
        Logger::printf("Tavrin", 3, "SpriteBatch: a textured draw call without a texture was dropped");
        return false;
    }
    if (texture->mGLName < 0) {
        Logger::printf("Tavrin", 2, "SpriteBatch: texture %s has no GL texture; its draw call was dropped",
                       texture->mFileName.c_str());
        return false;
    }
    name = static_cast<unsigned int>(texture->mGLName);
    return true;
}

void SpriteBatch::_drawQuad(bool hasLayer, int layer, SharedPtr<Texture> const& texture, Vector2 const& centre,
                            float angle, Vector2 const& size, Rect const& texRect, Color const* colours,
                            VertexColorBlendMode blendMode)
{
    if (!_isRecording())
        return;
    unsigned int name = 0;
    if (!_textureName(texture, name))
        return;
    if (colours == nullptr) {
        Logger::printf("Tavrin", 3, "SpriteBatch: a quad without its corner colours was dropped");
        return;
    }
    _chooseLayer(hasLayer, layer);
    DrawAction* action = mBatchMode == BM_IMMEDIATE || mBatchMode == BM_IMMEDIATE_LAYERS
                             ? _takeActionOnCurrentLayer(name)
                             : _lastOrLookup(name);
    _addQuadToBatchUVRect(action->verts, action->blendSections, texRect, centre, std::cos(angle),
                          std::sin(angle), size, colours, blendMode);
}

void SpriteBatch::_drawVerts(bool hasLayer, int layer, SharedPtr<Texture> const& texture, unsigned int count,
                             bool join, Vector2 const* positions, Vector2 const* texCoords, Color const* colours,
                             VertexColorBlendMode blendMode)
{
    if (!_isRecording())
        return;
    unsigned int name = 0;
    if (!_textureName(texture, name))
        return;
    if (count > 0 && (positions == nullptr || texCoords == nullptr)) {
        Logger::printf("Tavrin", 3, "SpriteBatch: a strip of %u vertices without positions or texture "
                       "coordinates was dropped", count);
        return;
    }
    _chooseLayer(hasLayer, layer);
    if (mBatchMode == BM_IMMEDIATE || mBatchMode == BM_IMMEDIATE_LAYERS)
        _addVertsToBatchImmediate(name, count, join, positions, texCoords, colours, blendMode);
    else
        _addVertsToBatchOptimal(name, count, join, positions, texCoords, colours, blendMode);
}

void SpriteBatch::_addVertsToBatchImmediate(unsigned int textureName, unsigned int count, bool join,
                                            Vector2 const* positions, Vector2 const* texCoords,
                                            Color const* colours, VertexColorBlendMode blendMode)
{
    _appendStrip(*_takeActionOnCurrentLayer(textureName), count, join, positions, texCoords, colours, blendMode);
}

void SpriteBatch::_addVertsToBatchOptimal(unsigned int textureName, unsigned int count, bool join,
                                          Vector2 const* positions, Vector2 const* texCoords,
                                          Color const* colours, VertexColorBlendMode blendMode)
{
    _appendStrip(*_lastOrLookup(textureName), count, join, positions, texCoords, colours, blendMode);
}

void SpriteBatch::_appendStrip(DrawAction& action, unsigned int count, bool join, Vector2 const* positions,
                               Vector2 const* texCoords, Color const* colours, VertexColorBlendMode blendMode)
{
    // An empty strip adds nothing, and a single joined vertex is written three
    // times, so the section count always matches what was appended.
    if (count == 0)
        return;
    _addToBlendSection(action.blendSections, blendMode, static_cast<int32_t>(join ? count + 2 : count));
    for (unsigned int i = 0; i < count; ++i) {
        PositionTextureColorVert const vert = makeVert(positions[i].x, positions[i].y, texCoords[i].x,
                                                       texCoords[i].y, colours ? colours[i] : OPAQUE_WHITE);
        action.verts.push_back(vert);
        if (join && i == 0)
            action.verts.push_back(vert);
        if (join && i == count - 1)
            action.verts.push_back(vert);
    }
}

void SpriteBatch::_addQuadToBatchUVRect(std::vector<PositionTextureColorVert>& verts,
                                        std::vector<BlendSection>& blendSections, Rect const& texRect,
                                        Vector2 const& centre, float cosine, float sine, Vector2 const& size,
                                        Color const* colours, VertexColorBlendMode blendMode)
{
    _addToBlendSection(blendSections, blendMode, 6);
    float const a = size.x / 2;
    float const b = size.y / 2;
    float const left = texRect.origin.x;
    float const right = texRect.origin.x + texRect.size.x;
    float const top = texRect.origin.y;
    float const bottom = texRect.origin.y + texRect.size.y;
    auto corner = [&](float lx, float ly, float u, float v, Color const& colour) {
        return makeVert(centre.x + lx * cosine - ly * sine, centre.y + lx * sine + ly * cosine, u, v, colour);
    };
    PositionTextureColorVert const first = corner(-a, b, left, bottom, colours[0]);
    PositionTextureColorVert const last = corner(a, -b, right, top, colours[3]);
    verts.push_back(first);
    verts.push_back(first);
    verts.push_back(corner(a, b, right, bottom, colours[1]));
    verts.push_back(corner(-a, -b, left, top, colours[2]));
    verts.push_back(last);
    verts.push_back(last);
}

void SpriteBatch::_addToBlendSection(std::vector<BlendSection>& blendSections, VertexColorBlendMode mode,
                                     int32_t count)
{
    if (blendSections.empty() || blendSections.back().mode != mode)
        blendSections.push_back(BlendSection{mode, 0});
    blendSections.back().count += count;
}

void SpriteBatch::_flushOptimal()
{
    for (LayerMap::value_type const& layer : mLayers)
        for (DrawAction const* action : layer.second)
            _flushToGL(action->textureName, action->verts, action->blendSections);
}

void SpriteBatch::_flushImmediate()
{
    for (LayerMap::value_type const& layer : mLayers) {
        DrawActionList const& list = layer.second;
        if (list.empty())
            continue;
        DrawAction* running = list.front();
        for (size_t i = 1; i < list.size(); ++i) {
            DrawAction const* next = list[i];
            if (next == running)
                continue;
            if (next->textureName != running->textureName) {
                _flushToGL(running->textureName, running->verts, running->blendSections);
                running = list[i];
                continue;
            }
            running->verts.insert(running->verts.end(), next->verts.begin(), next->verts.end());
            for (BlendSection const& section : next->blendSections)
                _addToBlendSection(running->blendSections, section.mode, section.count);
        }
        _flushToGL(running->textureName, running->verts, running->blendSections);
    }
}

void SpriteBatch::_flushToGL(unsigned int textureName, std::vector<PositionTextureColorVert> const& verts,
                             std::vector<BlendSection> const& blendSections)
{
    // Nothing to point GL at (the fluid sets may leave an action empty).
    if (verts.empty())
        return;
    GraphicsGL::setBlendingEnabled(true);
    GraphicsGL::State const& state = GraphicsGL::getState();
    bool const ownerBlending = state.blendingEnabled;
    unsigned const ownerSource = state.blendSource;
    unsigned const ownerDestination = state.blendDestination;

    GLsizei const stride = sizeof(PositionTextureColorVert);
    if (textureName == 0) {
        GraphicsGL::setTextureEnabled(false);
        GraphicsGL::bindTexture(0);
        GraphicsGL::setTexCoordArrayEnabled(false);
    } else {
        GraphicsGL::setTextureEnabled(true);
        GraphicsGL::bindTexture(textureName);
        glTexCoordPointer(2, GL_FLOAT, stride, &verts[0].u);
        GraphicsGL::setTexCoordArrayEnabled(true);
    }
    glVertexPointer(2, GL_FLOAT, stride, &verts[0].x);
    GraphicsGL::setVertexArrayEnabled(true);
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, &verts[0].r);
    GraphicsGL::setColorArrayEnabled(true);

    // Counts written from outside may disagree with the vertices; GL never
    // reads past the last one.
    int32_t const total = static_cast<int32_t>(verts.size());
    int32_t first = 0;
    for (BlendSection const& section : blendSections) {
        GraphicsGL::setVertexColorBlendMode(section.mode);
        if (section.mode == VCBM_ADD)
            GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        else
            GraphicsGL::setAlphaBlending(ownerBlending, ownerSource, ownerDestination);
        int32_t const count = std::min(section.count, total - first);
        if (count <= 0)
            continue;
        glDrawArrays(GL_TRIANGLE_STRIP, first, count);
        first += count;
    }
    GraphicsGL::setVertexColorBlendMode(VCBM_MODULATE);
    GraphicsGL::setAlphaBlending(ownerBlending, ownerSource, ownerDestination);
}

void SpriteBatch::_reset()
{
    mBatchMode = static_cast<BatchMode>(0);
    mNextLayer = 0;
    mCurrentLayer = 0;
    // The first used action becomes the first spare, so a repeated frame
    // gets back the storage it grew last time.
    for (DrawActionList::reverse_iterator used = mUsedActions.rbegin(); used != mUsedActions.rend(); ++used)
        mFreeActions.push_back(*used);
    mUsedActions.clear();
    for (LayerMap::value_type& layer : mLayers)
        layer.second.clear();
    mSpareLayers.merge(mLayers);
    mLayers.clear();
    mLastLayer = NO_LAYER;
    mLastTexture = NO_TEXTURE;
    mLastAction = nullptr;
}

} // namespace Tavrin
