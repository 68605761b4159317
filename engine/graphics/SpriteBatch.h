// The layered batch renderer through which screens, transitions, the overlay
// and the level world draw their 2-D content (quads, strips, circles and
// bitmap-font text): draw calls only record strips per layer and texture, and
// flush turns them into few GL draws.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Noncopyable.h"
#include "engine/core/Rect.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/BitmapFont.h"
#include "engine/graphics/PositionTextureColorVert.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/VertexColorBlendMode.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Tavrin {

class SpriteBatch : private Utilities::noncopyable_::noncopyable {
public:
    // 0 means not started; callers always pass one of these.
    enum BatchMode : int32_t {
        BM_IMMEDIATE = 1,        // one layer, one action per call, neighbours of a texture merged
        BM_IMMEDIATE_LAYERS = 2, // as 1, on the given or a fresh layer
        BM_OPTIMAL_LAYERS = 3,   // one action per (layer, texture), given or fresh layers
        BM_OPTIMAL = 4,          // as 3, on one layer
    };

    // Any value other than 0 and 1 draws from the left.
    enum Justification : int32_t {
        JUSTIFY_CENTER = 0,
        JUSTIFY_RIGHT = 1,
        JUSTIFY_LEFT = 2,
    };

    // A run of consecutive vertices of one action drawn with one blend mode.
    struct BlendSection {
        VertexColorBlendMode mode;
        int32_t count;
    };

    // One texture's triangle strip; the section counts add up to the vertices.
    struct DrawAction {
        uint32_t textureName; // 0 draws untextured
        std::vector<PositionTextureColorVert> verts;
        std::vector<BlendSection> blendSections;
    };

    typedef std::vector<DrawAction*> DrawActionList;
    typedef std::map<int32_t, DrawActionList> LayerMap;

    SpriteBatch();
    ~SpriteBatch();

    // Keeps what was recorded; only the mode and the next free layer change.
    void start(BatchMode mode);
    void start();
    // Draws everything recorded since the start and recycles it; nothing at
    // all when the batch is not started.
    void flush();

    // Screen pixels, y down from the top-left corner.
    static void setDefaultProjectionMatrix();
    // World units around the centre, y up.
    static void setCameraProjectionMatrix(Vector2& centre, Vector2& size);

    // Angles in radians. A texture must stay alive, with its GL name, until
    // the flush; calls with an empty texture are dropped.
    void drawQuad(int layer, SharedPtr<Texture> const& texture, Vector2 const& centre, float angle,
                  Vector2 const& size, Rect const& texRect, Color const& colour, VertexColorBlendMode blendMode);
    void drawQuad(SharedPtr<Texture> const& texture, Vector2 const& centre, float angle, Vector2 const& size,
                  Rect const& texRect, Color const& colour, VertexColorBlendMode blendMode);
    // Corner colours in the order (-w/2, +h/2), (+w/2, +h/2), (-w/2, -h/2), (+w/2, -h/2).
    void drawQuad(int layer, SharedPtr<Texture> const& texture, Vector2 const& centre, float angle,
                  Vector2 const& size, Rect const& texRect, Color const* colours, VertexColorBlendMode blendMode);
    void drawQuad(SharedPtr<Texture> const& texture, Vector2 const& centre, float angle, Vector2 const& size,
                  Rect const& texRect, Color const* colours, VertexColorBlendMode blendMode);
    // Over the texture's own region (its minimum to maximum UV).
    void drawQuad(int layer, SharedPtr<Texture> const& texture, Vector2 const& centre, float angle,
                  Vector2 const& size, Color const& colour, VertexColorBlendMode blendMode);
    void drawQuad(SharedPtr<Texture> const& texture, Vector2 const& centre, float angle, Vector2 const& size,
                  Color const& colour, VertexColorBlendMode blendMode);
    void drawQuadColored(int layer, Vector2 const& centre, float angle, Vector2 const& size, Color const& colour);
    void drawQuadColored(Vector2 const& centre, float angle, Vector2 const& size, Color const& colour);
    // An untextured quad of the given width from start to end.
    void drawLineColored(Vector2 const& start, Vector2 const& end, float width, Color const& colour);
    // Three positions and texture coordinates, joined to the action's strip.
    void drawTri(int layer, SharedPtr<Texture> const& texture, Vector2 const* positions, Vector2 const* texCoords,
                 Color const* colours, VertexColorBlendMode blendMode);
    void drawTri(SharedPtr<Texture> const& texture, Vector2 const* positions, Vector2 const* texCoords,
                 Color const* colours, VertexColorBlendMode blendMode);
    // The caller's own triangle strip of count vertices; with join set the
    // first and last are doubled so it joins its neighbours invisibly. Null
    // colours give opaque white.
    void drawVerts(int layer, SharedPtr<Texture> const& texture, unsigned int count, bool join,
                   Vector2 const* positions, Vector2 const* texCoords, Color const* colours,
                   VertexColorBlendMode blendMode);
    void drawVerts(SharedPtr<Texture> const& texture, unsigned int count, bool join, Vector2 const* positions,
                   Vector2 const* texCoords, Color const* colours, VertexColorBlendMode blendMode);

    // An octagon over the texture's inscribed octagon; a disc texture shows a circle.
    void drawCircle(int layer, SharedPtr<Texture> const& texture, Vector2 const& centre, float radius,
                    Color const& colour, VertexColorBlendMode blendMode);
    void drawCircle(SharedPtr<Texture> const& texture, Vector2 const& centre, float radius, Color const& colour,
                    VertexColorBlendMode blendMode);
    void drawCircleColored(Vector2 const& centre, float radius, Color const& colour);

    // UTF-8 text; position is the pen of the first line (its left end,
    // centre or right end). Lines step down by scale times the line height,
    // turned with the text. The font's pages must have their textures.
    void drawString(int layer, BitmapFont* font, std::string text, Vector2 const& position, float angle,
                    float scale, Color const& colour, Justification justification);
    void drawString(BitmapFont* font, std::string text, Vector2 const& position, float angle, float scale,
                    Color const& colour, Justification justification);
    // As drawString, with glyphs cut to the clip rectangle's width (its y and
    // height are not used); lines step down by scale times the font's base.
    // An empty clip rectangle draws nothing.
    void drawStringClipped(int layer, BitmapFont* font, std::string text, Vector2 const& position,
                           Rect const& clip, float angle, float scale, Color const& colour,
                           Justification justification);
    void drawStringClipped(BitmapFont* font, std::string text, Vector2 const& position, Rect const& clip,
                           float angle, float scale, Color const& colour, Justification justification);

    // A spare or new action, in use until the next flush; its texture name is
    // the caller's to set.
    DrawAction* _getDrawAction();
    // The layer's first action of the texture, created on demand.
    DrawAction* _getDrawActionForTextureOnLayer(unsigned int layer, unsigned int textureName);

    // The eight points of an octagon in zig-zag strip order, from +y to -y.
    static float const mTeardropAngles[8];
    // (-sin a, cos a) of each angle, and 0.5 + 0.5 * offset.
    static Vector2 mTeardropOffsets[8];
    static Vector2 mTeardropUVs[8];

    // Batch geometry has z = 0; a depth range that holds it keeps GL from
    // clipping every vertex, and leaves x and y as they were.
    static constexpr float PROJECTION_NEAR = -1.0f;
    static constexpr float PROJECTION_FAR = 1.0f;

    // What is recorded since the start, by ascending layer, and the counters
    // of the layer rule.
    LayerMap const& getLayers() const;
    BatchMode getBatchMode() const;
    int32_t getNextLayer() const;
    int32_t getCurrentLayer() const;

private:
    // The fluid particle sets append their own strips to the actions by the
    // same per-mode rules as the circles, so they read and write the layers,
    // the mode and the layer counters.
    friend class FluidParticleSet;

    LayerMap mLayers;
    BatchMode mBatchMode;
    int32_t mNextLayer;    // one past the highest layer used since the start
    int32_t mCurrentLayer; // where the call being recorded goes
    int32_t mLastLayer;    // -1: no lookup since the last flush
    uint32_t mLastTexture; // all bits set: none
    DrawAction* mLastAction;
    // Handed out from the back, so the front of the logical list is the last element.
    DrawActionList mFreeActions;
    DrawActionList mUsedActions;

    // What one text call carries from glyph to glyph.
    struct TextRun {
        BitmapFont const* font;
        Color colours[4];
        VertexColorBlendMode blendMode;
        // The page texture of the action below; looked up again when a glyph's page differs.
        unsigned int textureName;
        DrawAction* action;
        bool reportedMissingPage;
    };

    bool _isRecording() const;
    // Gives the layer for a call with (hasLayer) or without a layer argument.
    void _chooseLayer(bool hasLayer, int layer);
    DrawActionList& _layerList(int32_t layer);
    // Modes 1 and 2: a fresh action on the current layer.
    DrawAction* _takeActionOnCurrentLayer(unsigned int textureName);
    // Modes 3 and 4: the last lookup when layer and texture still match.
    DrawAction* _lastOrLookup(unsigned int textureName);
    // False, with a diagnostic, for an empty texture or one without GL texture.
    static bool _textureName(SharedPtr<Texture> const& texture, unsigned int& name);

    void _drawQuad(bool hasLayer, int layer, SharedPtr<Texture> const& texture, Vector2 const& centre,
                   float angle, Vector2 const& size, Rect const& texRect, Color const* colours,
                   VertexColorBlendMode blendMode);
    void _drawVerts(bool hasLayer, int layer, SharedPtr<Texture> const& texture, unsigned int count, bool join,
                    Vector2 const* positions, Vector2 const* texCoords, Color const* colours,
                    VertexColorBlendMode blendMode);
    void _addVertsToBatchImmediate(unsigned int textureName, unsigned int count, bool join,
                                   Vector2 const* positions, Vector2 const* texCoords, Color const* colours,
                                   VertexColorBlendMode blendMode);
    void _addVertsToBatchOptimal(unsigned int textureName, unsigned int count, bool join,
                                 Vector2 const* positions, Vector2 const* texCoords, Color const* colours,
                                 VertexColorBlendMode blendMode);
    static void _appendStrip(DrawAction& action, unsigned int count, bool join, Vector2 const* positions,
                             Vector2 const* texCoords, Color const* colours, VertexColorBlendMode blendMode);
    // Six strip vertices; colours holds the four corners.
    static void _addQuadToBatchUVRect(std::vector<PositionTextureColorVert>& verts,
                                      std::vector<BlendSection>& blendSections, Rect const& texRect,
                                      Vector2 const& centre, float cosine, float sine, Vector2 const& size,
                                      Color const* colours, VertexColorBlendMode blendMode);
    static void _addToBlendSection(std::vector<BlendSection>& blendSections, VertexColorBlendMode mode,
                                   int32_t count);

    void _drawCircle(bool hasLayer, int layer, unsigned int textureName, Vector2 const& centre, float radius,
                     Color const& colour, VertexColorBlendMode blendMode);
    // Applies the layer rule; false when the call draws nothing.
    bool _startText(bool hasLayer, int layer, BitmapFont* font, Color const& colour, TextRun& run);
    void _drawString(TextRun& run, std::string const& text, Vector2 const& position, float angle, float scale,
                     Justification justification);
    void _drawStringLeft(TextRun& run, std::string const& text, Vector2 const& position, float angle,
                         float scale);
    void _drawStringCenter(TextRun& run, std::string const& text, Vector2 const& position, float angle,
                           float scale);
    void _drawStringRight(TextRun& run, std::string const& text, Vector2 const& position, float angle,
                          float scale);
    void _drawStringClip(TextRun& run, std::string const& text, Vector2 const& position, Rect const& clip,
                         float angle, float scale, Justification justification);
    void _drawStringLeftClip(TextRun& run, std::string const& text, Vector2 const& position, Rect const& clip,
                             float angle, float scale);
    // Both return the pen moved by the glyph's advance.
    Vector2 _drawGlyph(TextRun& run, BitmapFont::GlyphInfo const& glyph, Vector2 const& pen, float scale,
                       float cosine, float sine);
    Vector2 _drawGlyphClip(TextRun& run, BitmapFont::GlyphInfo const& glyph, Vector2 const& pen,
                           Rect const& clip, float scale, float cosine, float sine);
    // The action for the glyph's page texture, or null (with one diagnostic
    // per text) when the font has no texture for that page.
    DrawAction* _glyphAction(TextRun& run, BitmapFont::GlyphInfo const& glyph);

    void _flushOptimal();
    void _flushImmediate();
    void _flushToGL(unsigned int textureName, std::vector<PositionTextureColorVert> const& verts,
                    std::vector<BlendSection> const& blendSections);
    void _reset();

    // Emptied layer entries kept with their list storage, keyed by the layer
    // they last held, so a repeated frame allocates no map nodes.
    LayerMap mSpareLayers;
};

} // namespace Tavrin
