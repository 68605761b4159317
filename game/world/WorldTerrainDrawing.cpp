// Drawing the terrain: the fill and outline passes of each material over
// the vis blocks in view, and the rock render texture they sample.
#include "game/world/WorldTerrain.h"
#include "game/world/WorldInternal.h"

#include "engine/graphics/GraphicsGL.h"

#include <algorithm>

namespace Varno {

using Tavrin::Vector2;
using namespace detail;

namespace {

using Tavrin::GraphicsGL;

// Back to plain modulation on the active unit, in GL and in the state cache.
void plainModulate()
{
    // combine writes the environment mode with glTexEnvi directly, behind GraphicsGL's back.
    // Setting the mode through both routes leaves GL and the cached state agreeing before the next
    // sprite or terrain draw.
    GraphicsGL::setVertexColorBlendMode(Tavrin::VCBM_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// Sets up the active unit to mix two colour sources by rgbMode, while alpha is copied from a
// single source. GL_REPLACE reads one colour argument only, so src1 and op1 are ignored in that
// mode.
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

// A null texture, or one whose GL name is negative, binds name 0 rather than leaving the previous
// pass's texture in place.
void bindOrNone(Tavrin::Texture const* texture)
{
    GraphicsGL::bindTexture(texture != nullptr && texture->getGLName() >= 0 ? unsigned(texture->getGLName()) : 0u);
}

} // namespace

// Samples mRockRTT without refreshing it, so renderRockTextureIfDirty has to run earlier in the
// frame, and the camera projection has to be set after that. World y grows upward while block rows
// grow downward, hence the top left corner takes the larger y.
void WorldTerrain::draw(Vector2 const& cameraPos, Vector2 const& cameraSize)
{
    if (!mVisBlockGrid)
        return;
    GraphicsGL::setBlendingEnabled(false);
    float const left = cameraPos.x - cameraSize.x / 2;
    float const right = cameraPos.x + cameraSize.x / 2;
    float const top = cameraPos.y + cameraSize.y / 2;
    float const bottom = cameraPos.y - cameraSize.y / 2;
    // The NoClip lookup may give blocks outside the level. With 10 block columns, a view spanning
    // columns -2 to 12 becomes 0 to 9; a view wholly to one side collapses onto the nearest edge
    // column.
    auto clamped = [&](GridCell c) {
        c.x = std::min(std::max(c.x, 0), mVisBlockGrid->getColumns() - 1);
        c.y = std::min(std::max(c.y, 0), mVisBlockGrid->getRows() - 1);
        return c;
    };
    GridCell topLeft = clamped(mVisBlockGrid->getCellForPosNoClip(Vector2(left, top)));
    GridCell bottomRight = clamped(mVisBlockGrid->getCellForPosNoClip(Vector2(right, bottom)));
    for (int material = GC::MATERIAL_DIRT; material <= GC::MATERIAL_ICE; ++material) {
        // Material numbers start at 1, so material n needs at least n textures. With two loaded, 1
        // and 2 are drawn and 3 is skipped.
        if (mMaterialTextures.size() < size_t(material))
            continue;
        GraphicsGL::setTextureEnabled(true);
        _drawGridMaterialOutline(material, topLeft, bottomRight, true);
        // The outline pass of materials other than dirt switches texturing off on unit 0 and ends
        // with that unit active, so it is switched on again here.
        GraphicsGL::setTextureEnabled(true);
        _drawGridMaterialFill(material, topLeft, bottomRight, true);
    }
    // While an array buffer stays bound, GL reads client vertex pointers as offsets into it, which
    // would break later drawing from plain memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GraphicsGL::setActiveTextureUnit(0);
    GraphicsGL::setTextureEnabled(true);
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// The range is inclusive and cut to the block grid here, so callers may pass corners beyond it.
// Each mesh is one triangle strip drawn in a single call, so pieces that don't touch must already
// be joined within its vertices.
void WorldTerrain::_drawMeshes(int material, GridCell const& topLeft, GridCell const& bottomRight, bool outline)
{
    IndexGrid<std::map<int, VBOData>>* grid = outline ? mOutlineVBOs.get() : mFillVBOs.get();
    if (grid == nullptr)
        return;
    int const capacity = outline ? GC::MATERIAL_EDGE_MAX_VERTS : GC::MATERIAL_FILL_MAX_VERTS;
    for (int by = std::max(0, topLeft.y); by <= std::min(bottomRight.y, grid->getHeight() - 1); ++by) {
        for (int bx = std::max(0, topLeft.x); bx <= std::min(bottomRight.x, grid->getWidth() - 1); ++bx) {
            // find leaves the map alone when a block has no mesh of this material, where
            // operator[] would add an empty entry.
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

void WorldTerrain::_drawGridMaterialFill(int material, GridCell& topLeft, GridCell& bottomRight, bool shaded)
{
    Tavrin::SharedPtr<Tavrin::Texture> const fill = _fillTexture(material);
    if (shaded) {
        if (material == GC::MATERIAL_DIRT || material == GC::MATERIAL_ROCK) {
            GraphicsGL::setActiveTextureUnit(0);
            GraphicsGL::setTextureEnabled(true);
            bindOrNone(mRockRTT.get());
            // Unit 0 adds the rock texture to the vertex colour, inverted for dirt. Where dirt has
            // no rock, the sample 0 becomes 1 and the sum clamps to white, so unit 1 shows the
            // fill texture unchanged. Under full rock it adds 0 and the vertex colour tints the
            // fill. For rock the two cases swap.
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

void WorldTerrain::_drawGridMaterialOutline(int material, GridCell& topLeft, GridCell& bottomRight, bool shaded)
{
    // Indexed by the material number itself; a missing entry gives null, which bindOrNone turns
    // into name 0.
    Tavrin::Texture const* outline =
        size_t(material) < mOutlineTextures.size() ? mOutlineTextures[size_t(material)].get() : nullptr;
    if (shaded) {
        if (material == GC::MATERIAL_DIRT) {
            GraphicsGL::setActiveTextureUnit(0);
            GraphicsGL::setTextureEnabled(true);
            bindOrNone(mRockRTT.get());
            // Away from rock the inverted sample is 1, and the sum clamps to white. Under full
            // rock it is 0, leaving the constant: a red of 51 gives 0.2. Unit 1 then multiplies
            // the outline texture by that result.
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
            // Colour and alpha both come straight from the outline texture, so the vertex colour
            // has no effect here.
            combine(GL_REPLACE, GL_TEXTURE, GL_SRC_COLOR, GL_TEXTURE, GL_SRC_COLOR, GL_TEXTURE, GL_SRC_ALPHA);
        }
    }
    _drawMeshes(material, topLeft, bottomRight, true);
    _endMaterialPass(shaded);
}

// Unit 1 is reset first so that unit 0 is the active one on return, which draw and _renderRockRTT
// rely on.
void WorldTerrain::_endMaterialPass(bool shaded)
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

void WorldTerrain::_renderRockRTT()
{
    if (mRockRTT.isNull() || !mGrid)
        return;
    if (!mRockRTT->bind())
        return;
    mRockRTT->setViewport();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // One and zero make each fragment overwrite what is there, so overlapping triangles don't add
    // up their coverage.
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
    // The whole level is stretched over the texture, whatever the proportions of either. Both
    // matrices are overwritten without being saved.
    glOrthof(mBounds.min.x, mBounds.max.x, mBounds.min.y, mBounds.max.y, 0.1f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Vertices at z 0 end up 0.11 in front of the eye, just inside the depth range of 0.1 to 1.0.
    glTranslatef(0.0f, 0.0f, -0.11f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (mMaterialTextures.size() >= 2) {
        // These are corners in cells, not vis blocks. They are at least as large as the block
        // indices, and _drawMeshes cuts them down, so every block is covered.
        GridCell topLeft = cellAt(0, 0);
        GridCell bottomRight = cellAt(mGrid->getColumns() - 1, mGrid->getRows() - 1);
        // Unshaded passes bind no textures and set no combiners, so the state prepared above holds
        // for both draws.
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

void WorldTerrain::setupRenderTexture()
{
    if (!mGrid)
        return;
    // Smallest power of two from 2 to 1024 that holds the value, at four texels a cell. 100
    // columns ask for 400 and get 512; 300 ask for 1200 and stay at 1024.
    auto fit = [](int value) {
        unsigned p = 2;
        while (p < unsigned(std::max(value, 0)) && p < 1024)
            p <<= 1;
        return p;
    };
    // Letting go of the old texture first means this class doesn't hold two of them during the
    // allocation.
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

bool WorldTerrain::renderRockTextureIfDirty()
{
    if (!mRockRTTDirty)
        return false;
    _renderRockRTT();
    mRockRTTDirty = false;
    return true;
}

// The order matters: the old texture is invalidated before setupRenderTexture drops the pointer to
// it, and the mesh buffers exist before the rebuild fills them.
void WorldTerrain::recreateGraphicsContext()
{
    if (!mRockRTT.isNull())
        mRockRTT->invalidate();
    _initializeMaterialVBOs();
    setupRenderTexture();
    rebuildPolygonsForGrid();
    // Nothing has been drawn into the new texture yet, so the next renderRockTextureIfDirty must
    // fill it.
    mRockRTTDirty = true;
}

} // namespace Varno
