// The sprite batch's recording of quads, strips, circles and text, its
// recycling of draw actions and its submission through the GL state cache.
#include "engine/graphics/SpriteBatch.h"

#include "engine/core/Logger.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/StringHelper.h"
#include "engine/graphics/GraphicsGL.h"

#include <algorithm>
#include <cmath>

namespace Tavrin {

namespace {

constexpr float PI = 3.14159265f;
constexpr float ROOT_HALF = 0.70710677f;
// A diagonal corner of the octagon lies 0.7071 of the radius from the centre on each axis, so in
// texture space, where the radius is 0.5, it falls at 0.5 - 0.3536 = 0.1464 and 0.5 + 0.3536 =
// 0.8536.
constexpr float UV_LOW = 0.5f - 0.5f * ROOT_HALF;
constexpr float UV_HIGH = 0.5f + 0.5f * ROOT_HALF;
// Zero already stands for an untextured draw, so the marker for "no texture remembered" has to be
// some other value.
uint32_t const NO_TEXTURE = 0xFFFFFFFFu;
int32_t const NO_LAYER = -1;
Color const OPAQUE_WHITE(255, 255, 255, 255);

// The channels are stored in the order r, g, b, a because _flushToGL hands them to GL as four
// unsigned bytes starting at the address of r.
PositionTextureColorVert makeVert(float x, float y, float u, float v, Color const& colour)
{
    return PositionTextureColorVert{x, y, u, v, colour.r, colour.g, colour.b, colour.a};
}

// An atlas region's own part of its texture, or a padded picture without its padding.
Rect ownRegion(SharedPtr<Texture> const& texture)
{
    if (texture.isNull())
        return Rect::UnitRect; // the draw call drops it anyway
    // Rect holds an origin and a size, not two corners, so the high corner is turned into an
    // extent: bounds of 0.25 and 0.75 give origin 0.25 and size 0.5.
    Vector2 const& low = texture->mMinUV;
    Vector2 const& high = texture->mMaxUV;
    return Rect(low.x, low.y, high.x - low.x, high.y - low.y);
}

// The codes are line feed, carriage return and U+2028, the Unicode line separator.
// _drawStringCenter splits at line feeds alone, so the other two are left for _drawStringLeft to
// act on.
bool isLineBreak(unsigned int code) { return code == 10 || code == 13 || code == 8232; }

// The glyph at index and its character, or null at the end of the text: the
// terminating zero, a zero byte, or a character cut off by the end (which the
// font decodes as 0 without reading past the text). Ending on the decoded
// character too keeps a font without a code-0 glyph from drawing its
// fallback glyph past the end.
BitmapFont::GlyphInfo const* nextGlyph(BitmapFont const& font, unsigned int& index, std::string const& text,
                                       unsigned int& code)
{
    // Decoding works on a copy of the index, so getGlyph below still starts from the same
    // character. Whatever movement the caller sees in its index comes from getGlyph, and the
    // caller's loop then adds one more.
    unsigned int probe = index;
    code = font._getGlyphKey(probe, text);
    if (code == 0)
        return nullptr;
    BitmapFont::GlyphInfo const& glyph = font.getGlyph(index, text);
    return glyph.code == 0 ? nullptr : &glyph;
}

} // namespace

// The angles zigzag from one end of the circle to the other, alternating sides, so that eight
// corners taken in this order form a triangle strip that fills the octagon. Sorting them by size
// would make the strip's triangles overlap and leave gaps.
float const SpriteBatch::mTeardropAngles[8] = {0.0f, PI / 4, -PI / 4, PI / 2, -PI / 2, 3 * PI / 4, -3 * PI / 4, PI};
// Constant-initialised, so they hold their values before any code runs.
Vector2 SpriteBatch::mTeardropOffsets[8] = {
    Vector2(0.0f, 1.0f),        Vector2(-ROOT_HALF, ROOT_HALF), Vector2(ROOT_HALF, ROOT_HALF),
    Vector2(-1.0f, 0.0f),       Vector2(1.0f, 0.0f),            Vector2(-ROOT_HALF, -ROOT_HALF),
    Vector2(ROOT_HALF, -ROOT_HALF), Vector2(0.0f, -1.0f),
};
// Each entry is 0.5 + 0.5 * offset for the same index, the mapping _drawCircle uses: offset
// (-0.7071, 0.7071) becomes (0.1464, 0.8536), and offset (0, 1) becomes (0.5, 1).
Vector2 SpriteBatch::mTeardropUVs[8] = {
    Vector2(0.5f, 1.0f),     Vector2(UV_LOW, UV_HIGH), Vector2(UV_HIGH, UV_HIGH), Vector2(0.0f, 0.5f),
    Vector2(1.0f, 0.5f),     Vector2(UV_LOW, UV_LOW),  Vector2(UV_HIGH, UV_LOW),  Vector2(0.5f, 0.0f),
};

// Mode 0 is the state between batches, the same value _reset puts back after a flush.
SpriteBatch::SpriteBatch()
    : mBatchMode(static_cast<BatchMode>(0)),
      mNextLayer(0),
      mCurrentLayer(0),
      mLastLayer(NO_LAYER),
      mLastTexture(NO_TEXTURE),
      mLastAction(nullptr)
{
}

// An action sits in exactly one of these two lists from its creation on, as _getDrawAction and
// _reset move it between them. The layer lists and mLastAction merely borrow the pointer, so
// deleting through them as well would free it twice.
SpriteBatch::~SpriteBatch()
{
    for (DrawAction* action : mFreeActions)
        delete action;
    for (DrawAction* action : mUsedActions)
        delete action;
}

void SpriteBatch::start(BatchMode mode)
{
    // Starting does not discard anything recorded earlier; that happens in _reset at the end of a
    // flush. Nor does it touch mCurrentLayer, which is 0 after construction or a flush, and that
    // is where the modes without layers then record.
    mBatchMode = mode;
    mNextLayer = 0;
}

void SpriteBatch::start() { start(BM_OPTIMAL_LAYERS); }

void SpriteBatch::flush()
{
    // The layered and unlayered variants share a submission routine because the mode has already
    // had its effect on layers while recording, in _chooseLayer. Any other mode returns before
    // _reset, so recorded actions stay where they are.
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
    // Passing the screen height as the bottom and 0 as the top puts the origin in the upper left
    // corner with y growing downwards. The matrix mode is left on the model view, which is reset
    // to identity.
    glOrthof(0.0f, ScreenCoord::sScreenSize.x, ScreenCoord::sScreenSize.y, 0.0f, PROJECTION_NEAR, PROJECTION_FAR);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void SpriteBatch::setCameraProjectionMatrix(Vector2& centre, Vector2& size)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The lower y is passed as the bottom here, so y grows upwards, the reverse of
    // setDefaultProjectionMatrix. A centre of (100, 50) with size (40, 20) shows x from 80 to 120
    // and y from 40 to 60. Quads put the larger v at the larger y, so the same rectangle appears
    // the other way up under the two projections.
    glOrthof(centre.x - size.x / 2, centre.x + size.x / 2, centre.y - size.y / 2, centre.y + size.y / 2,
             PROJECTION_NEAR, PROJECTION_FAR);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void SpriteBatch::drawQuad(int layer, SharedPtr<Texture> const& texture, Vector2 const& centre, float angle,
                           Vector2 const& size, Rect const& texRect, Color const& colour,
                           VertexColorBlendMode blendMode)
{
    // _drawQuad reads one colour per corner, so a single tint is spread over an array of four that
    // lives until the call returns.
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
    // The region is worked out as an argument, before _drawQuad has had a chance to refuse a null
    // texture, which is why ownRegion has to cope with null itself.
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
    // In the immediate modes this quad gets an action of its own, so the order of calls survives.
    // In the optimal modes it joins the layer's action for its texture: drawing with textures A,
    // B, A on one layer yields A with two quads and then B, so overlapping draws that depend on
    // order belong on different layers.
    DrawAction* action = mBatchMode == BM_IMMEDIATE || mBatchMode == BM_IMMEDIATE_LAYERS
                             ? _takeActionOnCurrentLayer(0)
                             : _getDrawActionForTextureOnLayer(mCurrentLayer, 0);
    Color const corners[4] = {colour, colour, colour, colour};
    // Texture name 0 makes _flushToGL switch texturing off, so the unit rectangle merely fills the
    // vertex fields. Looking the action up directly also leaves the remembered textured action in
    // place for the next textured draw.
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

void SpriteBatch::drawLineColored(Vector2 const& start, Vector2 const& end, float width, Color const& colour)
{
    // The line is a quad centred on the midpoint, as long as the distance, then turned to the
    // direction. From (0, 0) to (3, 4) the length is 5, the centre (1.5, 2) and the angle atan2(4,
    // 3), about 0.927 radians. Equal end points give length 0 and angle 0, a quad without area.
    Vector2 const delta(end.x - start.x, end.y - start.y);
    float const length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    drawQuadColored(Vector2((start.x + end.x) / 2, (start.y + end.y) / 2), std::atan2(delta.y, delta.x),
                    Vector2(length, width), colour);
}

void SpriteBatch::drawTri(int layer, SharedPtr<Texture> const& texture, Vector2 const* positions,
                          Vector2 const* texCoords, Color const* colours, VertexColorBlendMode blendMode)
{
    // Joining doubles the first and last corner, so a triangle takes five vertices and can share a
    // strip with its neighbours.
    _drawVerts(true, layer, texture, 3, true, positions, texCoords, colours, blendMode);
}

void SpriteBatch::drawTri(SharedPtr<Texture> const& texture, Vector2 const* positions, Vector2 const* texCoords,
                          Color const* colours, VertexColorBlendMode blendMode)
{
    _drawVerts(false, 0, texture, 3, true, positions, texCoords, colours, blendMode);
}

void SpriteBatch::drawCircle(int layer, SharedPtr<Texture> const& texture, Vector2 const& centre, float radius,
                             Color const& colour, VertexColorBlendMode blendMode)
{
    // Checking for a recording batch comes first so that a call outside one is ignored without a
    // log entry. The texture is resolved before _drawCircle picks a layer, so a dropped circle
    // uses up no layer number.
    if (!_isRecording())
        return;
    unsigned int name = 0;
    if (_textureName(texture, name))
        _drawCircle(true, layer, name, centre, radius, colour, blendMode);
}

void SpriteBatch::drawCircle(SharedPtr<Texture> const& texture, Vector2 const& centre, float radius,
                             Color const& colour, VertexColorBlendMode blendMode)
{
    if (!_isRecording())
        return;
    unsigned int name = 0;
    if (_textureName(texture, name))
        _drawCircle(false, 0, name, centre, radius, colour, blendMode);
}

void SpriteBatch::drawCircleColored(Vector2 const& centre, float radius, Color const& colour)
{
    if (_isRecording())
        _drawCircle(false, 0, 0, centre, radius, colour, VCBM_MODULATE);
}

void SpriteBatch::drawString(int layer, BitmapFont* font, std::string text, Vector2 const& position, float angle,
                             float scale, Color const& colour, Justification justification)
{
    // The run carries font, colours, blend mode and the current action from glyph to glyph.
    // _startText fills it in, and nothing may draw with it when that returns false.
    TextRun run;
    if (_startText(true, layer, font, colour, run))
        _drawString(run, text, position, angle, scale, justification);
}

void SpriteBatch::drawString(BitmapFont* font, std::string text, Vector2 const& position, float angle,
                             float scale, Color const& colour, Justification justification)
{
    TextRun run;
    if (_startText(false, 0, font, colour, run))
        _drawString(run, text, position, angle, scale, justification);
}

void SpriteBatch::drawStringClipped(int layer, BitmapFont* font, std::string text, Vector2 const& position,
                                    Rect const& clip, float angle, float scale, Color const& colour,
                                    Justification justification)
{
    TextRun run;
    if (_startText(true, layer, font, colour, run))
        _drawStringClip(run, text, position, clip, angle, scale, justification);
}

void SpriteBatch::drawStringClipped(BitmapFont* font, std::string text, Vector2 const& position, Rect const& clip,
                                    float angle, float scale, Color const& colour, Justification justification)
{
    TextRun run;
    if (_startText(false, 0, font, colour, run))
        _drawStringClip(run, text, position, clip, angle, scale, justification);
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

SpriteBatch::LayerMap const& SpriteBatch::getLayers() const
{
    return mLayers;
}

SpriteBatch::BatchMode SpriteBatch::getBatchMode() const
{
    return mBatchMode;
}

int32_t SpriteBatch::getNextLayer() const
{
    // In the layered modes this is the layer the next draw without an explicit layer would take.
    return mNextLayer;
}

int32_t SpriteBatch::getCurrentLayer() const
{
    return mCurrentLayer;
}

SpriteBatch::DrawAction* SpriteBatch::_getDrawAction()
{
    DrawAction* action = nullptr;
    if (!mFreeActions.empty()) {
        action = mFreeActions.back();
        mFreeActions.pop_back();
        // Clearing a vector keeps its capacity, so a recycled action can be refilled without
        // growing again. Its textureName still holds the value from its last use, and the callers
        // overwrite it.
        action->verts.clear();
        action->blendSections.clear();
    } else {
        action = new DrawAction();
        action->textureName = 0;
    }
    // Entering the used list at once gives the action an owner before any layer list refers to it,
    // and lets _reset find it for recycling.
    mUsedActions.push_back(action);
    return action;
}

SpriteBatch::DrawAction* SpriteBatch::_getDrawActionForTextureOnLayer(unsigned int layer, unsigned int textureName)
{
    // The list is searched from the front, so the oldest action with this texture is the one that
    // keeps growing. The layer number arrives unsigned and is converted back, because the map's
    // keys may be negative.
    DrawActionList& list = _layerList(static_cast<int32_t>(layer));
    for (DrawAction* action : list)
        if (action->textureName == textureName)
            return action;
    DrawAction* action = _getDrawAction();
    action->textureName = textureName;
    list.push_back(action);
    return action;
}

// This relies on the four modes being numbered without gaps, with BM_IMMEDIATE lowest and
// BM_OPTIMAL highest; a new mode outside that range would record nothing.
bool SpriteBatch::_isRecording() const { return mBatchMode >= BM_IMMEDIATE && mBatchMode <= BM_OPTIMAL; }

void SpriteBatch::_chooseLayer(bool hasLayer, int layer)
{
    // The modes without layers ignore the argument altogether and leave mCurrentLayer alone.
    if (mBatchMode != BM_IMMEDIATE_LAYERS && mBatchMode != BM_OPTIMAL_LAYERS)
        return;
    if (hasLayer) {
        mCurrentLayer = layer;
        // An automatic layer must come after every explicit one so far, so the counter is raised
        // but never lowered here. From a fresh start, explicit layer 5 sets the counter to 6, a
        // draw without a layer then takes 6 and leaves 7, and a later explicit layer 2 is recorded
        // on 2 while the counter stays at 7.
        if (layer >= mNextLayer)
            mNextLayer = layer + 1;
        return;
    }
    mCurrentLayer = mNextLayer;
    ++mNextLayer;
}

SpriteBatch::DrawActionList& SpriteBatch::_layerList(int32_t layer)
{
    // A layer's map node, with the list inside it, is reused from the previous batch where
    // possible, which saves allocating both again each frame.
    LayerMap::iterator found = mLayers.find(layer);
    if (found != mLayers.end())
        return found->second;
    if (mSpareLayers.empty())
        return mLayers[layer];
    LayerMap::iterator spare = mSpareLayers.find(layer);
    // The spare that last had this number is preferred, since its list has probably grown to the
    // right capacity; failing that, any spare will do. Spares hold empty lists because _reset
    // clears them before putting them aside.
    LayerMap::node_type node = mSpareLayers.extract(spare != mSpareLayers.end() ? spare : mSpareLayers.begin());
    // A map key can be changed only while its node is outside the map. The insertion that follows
    // cannot meet a duplicate, as the search at the top found no such layer.
    node.key() = layer;
    return mLayers.insert(std::move(node)).position->second;
}

SpriteBatch::DrawAction* SpriteBatch::_takeActionOnCurrentLayer(unsigned int textureName)
{
    // A new action is appended even if the last one has the same texture. The list therefore
    // records call order, and _flushImmediate merges equal neighbours later.
    DrawActionList& list = _layerList(mCurrentLayer);
    DrawAction* action = _getDrawAction();
    action->textureName = textureName;
    list.push_back(action);
    return action;
}

SpriteBatch::DrawAction* SpriteBatch::_lastOrLookup(unsigned int textureName)
{
    // A run of draws with one texture on one layer skips both the map lookup and the list search.
    // Texture and layer must both match. The pointer check covers the state after a reset, and
    // matters because a caller may pass -1 as a layer, the very value that marks no layer.
    if (mLastAction != nullptr && textureName == mLastTexture && mCurrentLayer == mLastLayer)
        return mLastAction;
    mLastTexture = textureName;
    mLastLayer = mCurrentLayer;
    // The remembered pointer stays good until _reset: actions are separate heap objects, so growth
    // of the lists that refer to them does not move them.
    mLastAction = _getDrawActionForTextureOnLayer(mCurrentLayer, textureName);
    return mLastAction;
}

bool SpriteBatch::_textureName(SharedPtr<Texture> const& texture, unsigned int& name)
{
    // Null has to be ruled out before the name is read. On either failure the caller's name is
    // left unchanged and the draw must be abandoned.
    if (texture.isNull()) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "SpriteBatch: a textured draw call without a texture was dropped");
        return false;
    }
    if (texture->mGLName < 0) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "SpriteBatch: texture %s has no GL texture; its draw call was dropped",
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
    // The overloads taking a pointer pass it straight through, and four entries are read from it
    // below. All the refusals come before _chooseLayer, so a dropped quad does not advance the
    // layer counter.
    if (colours == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "SpriteBatch: a quad without its corner colours was dropped");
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
    // Null arrays are accepted for a count of 0, since _appendStrip reads nothing then. Such a
    // call still takes a layer and an action, so an action without vertices can reach the flush.
    // Colours may be null at any count and mean opaque white.
    if (count > 0 && (positions == nullptr || texCoords == nullptr)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "SpriteBatch: a strip of %u vertices without positions or texture "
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
    // Doubling the end vertices lets separate strips share one draw call. Between strips ending in
    // B, C and starting with D, E the vertices run B, C, C, D, D, E, and the triangles BCC, CCD,
    // CDD and DDE have no area. Without joining, the strip continues directly from whatever
    // precedes it in the same blend section.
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
    // Four corners with the first and last doubled make six vertices, so neighbouring quads in a
    // strip are linked by triangles without area. This count must match the pushes below.
    _addToBlendSection(blendSections, blendMode, 6);
    float const a = size.x / 2;
    float const b = size.y / 2;
    float const left = texRect.origin.x;
    // The rectangle's far edges are origin plus size, so a negative size swaps the edges and
    // mirrors the picture.
    float const right = texRect.origin.x + texRect.size.x;
    float const top = texRect.origin.y;
    float const bottom = texRect.origin.y + texRect.size.y;
    // The corner is turned about the quad's own centre and then moved there. With a quarter turn,
    // cosine 0 and sine 1, the local corner (2, 1) becomes (-1, 2) relative to the centre.
    auto corner = [&](float lx, float ly, float u, float v, Color const& colour) {
        return makeVert(centre.x + lx * cosine - ly * sine, centre.y + lx * sine + ly * cosine, u, v, colour);
    };
    // The colours belong to the corners in strip order: (-a, b), (a, b), (-a, -b), (a, -b). For
    // size (4, 2) about (10, 10) without rotation these are (8, 11), (12, 11), (8, 9) and (12, 9).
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
    // Sections are runs of vertices with one blend mode, kept in vertex order, so their counts
    // have to add up to the vertices appended. Two modulated quads and then an added one give
    // sections of 12 and 6. Each section is drawn by its own call, so no strip continues across
    // the boundary.
    if (blendSections.empty() || blendSections.back().mode != mode)
        blendSections.push_back(BlendSection{mode, 0});
    blendSections.back().count += count;
}

void SpriteBatch::_drawCircle(bool hasLayer, int layer, unsigned int textureName, Vector2 const& centre,
                              float radius, Color const& colour, VertexColorBlendMode blendMode)
{
    _chooseLayer(hasLayer, layer);
    DrawAction* action = mBatchMode == BM_IMMEDIATE || mBatchMode == BM_IMMEDIATE_LAYERS
                             ? _takeActionOnCurrentLayer(textureName)
                             : _getDrawActionForTextureOnLayer(mCurrentLayer, textureName);
    // Eight corners plus the doubled first and last make ten vertices.
    _addToBlendSection(action->blendSections, blendMode, 10);
    for (int k = 0; k < 8; ++k) {
        float const a = mTeardropAngles[k];
        // Angle 0 points along positive y, and growing angles turn towards negative x. The same
        // offset, halved and shifted to 0.5, picks the texture coordinate, so the octagon shows
        // the part of the texture inside the circle touching its edges.
        Vector2 const offset(-std::sin(a), std::cos(a));
        PositionTextureColorVert const vert =
            makeVert(centre.x + radius * offset.x, centre.y + radius * offset.y, 0.5f + 0.5f * offset.x,
                     0.5f + 0.5f * offset.y, colour);
        action->verts.push_back(vert);
        // The doubled ends join the octagon to its neighbours in the strip.
        if (k == 0 || k == 7)
            action->verts.push_back(vert);
    }
}

bool SpriteBatch::_startText(bool hasLayer, int layer, BitmapFont* font, Color const& colour, TextRun& run)
{
    if (!_isRecording())
        return false;
    // The layer is chosen before the font is checked, so unlike a quad without a texture, a text
    // without a font still uses up a layer number in the layered modes.
    _chooseLayer(hasLayer, layer);
    if (font == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "SpriteBatch: a text without a font was dropped");
        return false;
    }
    run.font = font;
    for (Color& corner : run.colours)
        corner = colour;
    run.blendMode = font->mVertexColorBlendMode;
    // With no action and no texture remembered, the first glyph is bound to look its action up.
    run.textureName = NO_TEXTURE;
    run.action = nullptr;
    run.reportedMissingPage = false;
    return true;
}

void SpriteBatch::_drawString(TextRun& run, std::string const& text, Vector2 const& position, float angle,
                              float scale, Justification justification)
{
    switch (justification) {
    case JUSTIFY_CENTER:
        _drawStringCenter(run, text, position, angle, scale);
        break;
    case JUSTIFY_RIGHT:
        _drawStringRight(run, text, position, angle, scale);
        break;
    default:
        _drawStringLeft(run, text, position, angle, scale);
        break;
    }
}

void SpriteBatch::_drawStringLeft(TextRun& run, std::string const& text, Vector2 const& position, float angle,
                                  float scale)
{
    float const c = std::cos(angle);
    float const s = std::sin(angle);
    Vector2 pen = position;
    int line = 1;
    unsigned int code = 0;
    // The index is also passed by reference, so nextGlyph can step over the extra bytes of a
    // longer character and the loop's increment then moves on to the next one.
    for (unsigned int i = 0;; ++i) {
        BitmapFont::GlyphInfo const* glyph = nextGlyph(*run.font, i, text, code);
        if (glyph == nullptr)
            break;
        if (isLineBreak(code)) {
            // Each line starts from the first line's pen, (0, d) turned with the text.
            float const d = scale * run.font->mLineHeight * static_cast<float>(line);
            // The start is computed from the original position because the pen has moved along the
            // line by now. With line height 20, scale 2 and no rotation, the second break gives d
            // = 80, so text begun at (100, 50) continues at (100, 130). The break itself draws
            // nothing and does not advance the pen.
            pen = Vector2(position.x - s * d, position.y + c * d);
            ++line;
            continue;
        }
        pen = _drawGlyph(run, *glyph, pen, scale, c, s);
    }
}

void SpriteBatch::_drawStringCenter(TextRun& run, std::string const& text, Vector2 const& position, float angle,
                                    float scale)
{
    // One line needs no splitting, and no list made anew every frame.
    if (text.find('\n') == std::string::npos) {
        float const width = run.font->measureString(text, scale).x;
        // Half the width is taken off x whatever the angle, so a text 80 wide centred on x = 100
        // starts at 60 and then turns about that starting point.
        _drawStringLeft(run, text, Vector2(position.x - width / 2, position.y), angle, scale);
        return;
    }
    std::vector<std::string> const lines = StringHelper::split(text, '\n');
    // If splitting yields no pieces at all, the whole text is drawn as though it were one line.
    if (lines.empty()) {
        float const width = run.font->measureString(text, scale).x;
        _drawStringLeft(run, text, Vector2(position.x - width / 2, position.y), angle, scale);
        return;
    }
    // Line by line, each centred; the offsets down are not turned with the text.
    float below = 0.0f;
    for (std::string const& line : lines) {
        Vector2 const size = run.font->measureString(line, scale);
        // Every piece is a separate call, so the line counter inside _drawStringLeft starts afresh
        // and the spacing comes from the measured heights added up in below.
        _drawStringLeft(run, line, Vector2(position.x - size.x / 2, position.y + below), angle, scale);
        below += size.y;
    }
}

void SpriteBatch::_drawStringRight(TextRun& run, std::string const& text, Vector2 const& position, float angle,
                                   float scale)
{
    // The whole text's width shifts every line alike.
    float const width = run.font->measureString(text, scale).x;
    _drawStringLeft(run, text, Vector2(position.x - width, position.y), angle, scale);
}

void SpriteBatch::_drawStringClip(TextRun& run, std::string const& text, Vector2 const& position,
                                  Rect const& clip, float angle, float scale, Justification justification)
{
    // Nothing can show through an empty rectangle (a widget's before its borders are known).
    if (!(clip.size.x > 0.0f) || !(clip.size.y > 0.0f))
        return;
    // The whole text is measured once and shifted once, so all its lines begin at the same x.
    // Centred clipped text is thus not centred line by line as in _drawStringCenter.
    Vector2 start = position;
    if (justification == JUSTIFY_CENTER)
        start.x -= run.font->measureString(text, scale).x / 2;
    else if (justification == JUSTIFY_RIGHT)
        start.x -= run.font->measureString(text, scale).x;
    _drawStringLeftClip(run, text, start, clip, angle, scale);
}

void SpriteBatch::_drawStringLeftClip(TextRun& run, std::string const& text, Vector2 const& position,
                                      Rect const& clip, float angle, float scale)
{
    float const c = std::cos(angle);
    float const s = std::sin(angle);
    Vector2 pen = position;
    unsigned int code = 0;
    for (unsigned int i = 0;; ++i) {
        BitmapFont::GlyphInfo const* glyph = nextGlyph(*run.font, i, text, code);
        if (glyph == nullptr)
            break;
        if (isLineBreak(code)) {
            // Straight down by the base: clipped text is laid out unturned.
            pen = Vector2(position.x, pen.y + scale * run.font->mBase);
            continue;
        }
        pen = _drawGlyphClip(run, *glyph, pen, clip, scale, c, s);
    }
}

Vector2 SpriteBatch::_drawGlyph(TextRun& run, BitmapFont::GlyphInfo const& glyph, Vector2 const& pen, float scale,
                                float cosine, float sine)
{
    // The offsets are applied unturned; only the advance follows the angle.
    if (DrawAction* action = _glyphAction(run, glyph)) {
        // The glyph offset leads to the corner with the smallest x and y, while a quad is placed
        // by its centre, so half the scaled size is added. With pen (10, 20), scale 2, offset (1,
        // 3) and size (8, 10), the quad measures (16, 20) and is centred on (20, 36).
        Vector2 const size(scale * glyph.size.x, scale * glyph.size.y);
        Vector2 const centre(pen.x + scale * glyph.offset.x + size.x / 2, pen.y + scale * glyph.offset.y + size.y / 2);
        _addQuadToBatchUVRect(action->verts, action->blendSections, glyph.textureRect, centre, cosine, sine, size,
                              run.colours, run.blendMode);
    }
    // The pen advances even when the glyph's page has no texture, so the glyphs after it keep
    // their places.
    float const advance = scale * glyph.xAdvance;
    return Vector2(pen.x + cosine * advance, pen.y + sine * advance);
}

Vector2 SpriteBatch::_drawGlyphClip(TextRun& run, BitmapFont::GlyphInfo const& glyph, Vector2 const& pen,
                                    Rect const& clip, float scale, float cosine, float sine)
{
    float const advance = scale * glyph.xAdvance;
    // The next pen is worked out before any cutting because every exit returns it: a glyph that is
    // cut away entirely still takes up its width.
    Vector2 const next(pen.x + cosine * advance, pen.y + sine * advance);
    float const left = pen.x + scale * glyph.offset.x;
    float const width = scale * glyph.size.x;
    float const right = left + width;
    float const height = scale * glyph.size.y;
    float const centreY = pen.y + scale * glyph.offset.y + height / 2;
    // The last column drawn is one short of the rectangle's right edge.
    float const clipLeft = clip.origin.x;
    // A rectangle starting at 0 and 100 wide therefore ends at 99. Cutting is done along x alone
    // and measured on the unturned glyph; the rectangle's y and height play no part here.
    float const clipRight = clip.origin.x + clip.size.x - 1;

    Rect texRect = glyph.textureRect;
    float shownLeft = left;
    float shownRight = right;
    if (left < clipLeft || right >= clipRight) {
        // Cut at whichever edges it crosses, both for a glyph wider than the
        // rectangle; nothing left over (or no width to cut) is skipped.
        shownLeft = std::max(left, clipLeft);
        shownRight = std::min(right, clipRight);
        // Leaving here, before _glyphAction, means that a hidden glyph creates no action and
        // reports no missing page. The negated comparisons also reject values that are not
        // numbers, and the width test protects the division below.
        if (!(shownRight > shownLeft) || !(width > 0.0f))
            return next;
        // This is the texture width per drawn unit, so picture and quad shrink together and the
        // glyph is not squeezed. A glyph from 95 to 105 cut at 99 with texture origin 0.2 and
        // width 0.1 gives u = 0.01, leaving origin 0.2 and width 0.04.
        float const u = glyph.textureRect.size.x / width;
        texRect.origin.x = glyph.textureRect.origin.x + (shownLeft - left) * u;
        texRect.size.x = (shownRight - shownLeft) * u;
    }
    if (DrawAction* action = _glyphAction(run, glyph)) {
        Vector2 const centre((shownLeft + shownRight) / 2, centreY);
        _addQuadToBatchUVRect(action->verts, action->blendSections, texRect, centre, cosine, sine,
                              Vector2(shownRight - shownLeft, height), run.colours, run.blendMode);
    }
    return next;
}

SpriteBatch::DrawAction* SpriteBatch::_glyphAction(TextRun& run, BitmapFont::GlyphInfo const& glyph)
{
    std::vector<SharedPtr<Texture>> const& pages = run.font->mPageTextures;
    // The index is checked against both ends of the list before it is used, and the pointer before
    // its name is read, so the order of these tests matters.
    bool const hasPage = glyph.page >= 0 && static_cast<size_t>(glyph.page) < pages.size()
                         && !pages[static_cast<size_t>(glyph.page)].isNull()
                         && pages[static_cast<size_t>(glyph.page)]->mGLName >= 0;
    if (!hasPage) {
        // The run's flag means the font is asked at most once per text, however many glyphs lack a
        // page; the font then decides whether a message is logged.
        if (!run.reportedMissingPage && run.font->firstReportOfMissingPage(static_cast<size_t>(glyph.page)))
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "SpriteBatch: font '%s' has no texture for page %d; its glyphs are not drawn",
                           run.font->mFace.c_str(), static_cast<int>(glyph.page));
        run.reportedMissingPage = true;
        return nullptr;
    }
    unsigned int const name = static_cast<unsigned int>(pages[static_cast<size_t>(glyph.page)]->mGLName);
    // Glyphs on one page keep adding to the same action, and a new lookup is made only when the
    // page's texture changes. The run keeps this memory itself and leaves mLastAction alone.
    if (run.action == nullptr || name != run.textureName) {
        run.textureName = name;
        run.action = _getDrawActionForTextureOnLayer(static_cast<unsigned int>(mCurrentLayer), name);
    }
    return run.action;
}

void SpriteBatch::_flushOptimal()
{
    // Within a layer the actions go out in the order their textures were first used there, one
    // submission per action.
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
        // Neighbouring actions with the same texture are gathered into the first of them, which
        // keeps the drawing order while saving submissions. A list with textures A, A, B, A takes
        // three: both leading A actions together, then B, then the last A.
        DrawAction* running = list.front();
        for (size_t i = 1; i < list.size(); ++i) {
            DrawAction const* next = list[i];
            // Appending an action's vertices to themselves would insert a vector's own range into
            // it, which is not allowed.
            if (next == running)
                continue;
            if (next->textureName != running->textureName) {
                _flushToGL(running->textureName, running->verts, running->blendSections);
                running = list[i];
                continue;
            }
            running->verts.insert(running->verts.end(), next->verts.begin(), next->verts.end());
            // Adding the sections through the same helper fuses equal modes where the two actions
            // meet and keeps the counts in step with the merged vertices.
            for (BlendSection const& section : next->blendSections)
                _addToBlendSection(running->blendSections, section.mode, section.count);
        }
        // The loop submits a group only when a different texture follows, so the last group is
        // still waiting here.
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
    // getState returns a reference, so the values are copied out now, before the sections below
    // change the blending. They are read after blending was switched on, so that is the state
    // restored at the end.
    bool const ownerBlending = state.blendingEnabled;
    unsigned const ownerSource = state.blendSource;
    unsigned const ownerDestination = state.blendDestination;

    GLsizei const stride = sizeof(PositionTextureColorVert);
    // Name 0 marks untextured drawing: the coordinates are not needed, and their array is switched
    // off so that GL does not read from a pointer left by an earlier submission.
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
    // The pointers lead straight into the interleaved vertices, one stride apart. GL reads through
    // them at glDrawArrays, so the vector must not change before the loop below has finished.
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
        // Every section sets its blending anew, because the one before may have been of the other
        // kind. Sections not in VCBM_ADD get back the settings found on entry.
        if (section.mode == VCBM_ADD)
            GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        else
            GraphicsGL::setAlphaBlending(ownerBlending, ownerSource, ownerDestination);
        // With 10 vertices and two sections of 6, the first draws 6 and the second is cut to the
        // remaining 4. A section with nothing left is skipped and does not move the start.
        int32_t const count = std::min(section.count, total - first);
        if (count <= 0)
            continue;
        glDrawArrays(GL_TRIANGLE_STRIP, first, count);
        first += count;
    }
    // The last section may have left another mode or blend function set, so the next user of the
    // state cache gets the modulating mode and the blending found above.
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
    // The lists still hold pointers to actions that are now spare, so they are emptied before
    // being kept for reuse; otherwise the next batch would draw recycled actions on the wrong
    // layers.
    for (LayerMap::value_type& layer : mLayers)
        layer.second.clear();
    // Merging moves the nodes without copying and leaves behind any whose number the target
    // already has. None should be left, because _layerList takes the spare of the same number
    // first, so no number is in both maps.
    mSpareLayers.merge(mLayers);
    mLayers.clear();
    mLastLayer = NO_LAYER;
    mLastTexture = NO_TEXTURE;
    // The remembered action is now in the free list and may be handed out for another texture, so
    // it must be forgotten along with its layer and texture.
    mLastAction = nullptr;
}

} // namespace Tavrin
