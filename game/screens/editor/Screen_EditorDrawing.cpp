// The level editor's picture: the backdrop over the level's bounds, the
// world's terrain and fluids, the objects it draws itself (ghosts left out),
// the selection's outlines, links and path, and the tool panel on top.
#include "game/screens/editor/Screen_Editor.h"

#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/SpriteBatch.h"
#include "game/objects/InteractiveObject.h"
#include "game/screens/editor/EditorGeometry.h"
#include "game/world/World.h"

#include <GLES/gl.h>

#include <cmath>

namespace Varno {

using Tavrin::SpriteBatch;
using Tavrin::Vector2;

namespace {

float const OUTLINE_WIDTH = 0.2f;
float const LINK_WIDTH = 0.4f;
float const ARROW_LENGTH = 4.0f;
float const ARROW_TURN = 25.0f * 0.0174532924f; // radians
float const PATH_WIDTH = 0.2f;

} // namespace

void Screen_Editor::draw(int layer)
{
    if (!mLevelLoaded || !mWorld || (!mOnTop && mHideWhenCovered))
        return;
    if (layer == 1) {
        if (mOnTop)
            drawWidgetsOverScreen();
        return;
    }
    if (layer != 0)
        return;
    SpriteBatch& batch = spriteBatch();
    batch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
    _drawLevel();
    _drawSelection();
    batch.flush();
}

void Screen_Editor::_drawLevel()
{
    SpriteBatch& batch = spriteBatch();
    Tavrin::GraphicsGL::loadViewProjection(mCameraPos, mCameraSize);

    // The picture's rows run down, the world's y up.
    Tavrin::AABB const& bounds = mWorld->getBounds();
    Vector2 const size(bounds.max.x - bounds.min.x, -(bounds.max.y - bounds.min.y));
    batch.drawQuad(0, mBackgroundTexture, Vector2(0.0f, 0.0f), 0.0f, size, Tavrin::Color::White,
                   Tavrin::VCBM_MODULATE);
    batch.flush();
    batch.start(SpriteBatch::BM_OPTIMAL_LAYERS);

    mWorld->draw(&batch, mCameraPos, mCameraSize, World::DRAW_TERRAIN | World::DRAW_FLUIDS);
    batch.flush();

    for (int layer = InteractiveObject::DL_BACK; layer <= InteractiveObject::DL_FRONT; ++layer) {
        InteractiveObject::DrawLayer const drawLayer = InteractiveObject::DrawLayer(layer);
        batch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
        for (ObjectData const& record : mObjects) {
            if (record.visible && record.object != nullptr)
                record.object->drawBackground(&batch, drawLayer, false, OUTLINE_WIDTH);
        }
        for (ObjectData const& record : mObjects) {
            if (record.visible && record.object != nullptr)
                record.object->draw(&batch, drawLayer, false, OUTLINE_WIDTH);
        }
        batch.flush();
    }
}

void Screen_Editor::_drawSelection()
{
    SpriteBatch& batch = spriteBatch();
    // One layer for the whole selection: its outlines and lines go out in one
    // draw per picture rather than one per quad.
    batch.start(SpriteBatch::BM_OPTIMAL);
    for (auto const& entry : mSelection) {
        InteractiveObject* object = entry.first;
        object->debugDrawAABB(&batch, _getHighlightColor(object), OUTLINE_WIDTH);
        mLinkLines.clear();
        _collectLinkLines(object, mLinkLines);
        for (LinkLine const& line : mLinkLines)
            _drawLinkLine(line);
    }
    if (mSelection.size() != 1)
        return;
    InteractiveObject* object = mSelection.begin()->first;
    ObjectData const* record = _getRecord(object);
    if (record == nullptr)
        return;
    for (size_t i = 1; i < record->pathPoints.size(); ++i)
        batch.drawLineColored(object->transformPoint(record->pathPoints[i - 1]),
                              object->transformPoint(record->pathPoints[i]), PATH_WIDTH, Tavrin::Color::Green);
}

void Screen_Editor::_drawLinkLine(LinkLine const& line)
{
    SpriteBatch& batch = spriteBatch();
    Vector2 const along = line.to - line.from;
    float const length = along.length();
    batch.drawQuad(mLineTexture, (line.from + line.to) * 0.5f, std::atan2(along.y, along.x),
                   Vector2(length, LINK_WIDTH), line.colour, Tavrin::VCBM_MODULATE);
    if (!line.arrow || length <= 0.0f)
        return;
    // Two strokes from the far end back along the segment, spread either way.
    Vector2 const back = along * (-1.0f / length);
    for (float turn : {ARROW_TURN, -ARROW_TURN}) {
        Vector2 const stroke = EditorGeometry::rotate(back, turn);
        batch.drawQuad(mLineTexture, line.to + stroke * (ARROW_LENGTH * 0.5f), std::atan2(stroke.y, stroke.x),
                       Vector2(ARROW_LENGTH, LINK_WIDTH), line.colour, Tavrin::VCBM_MODULATE);
    }
}

} // namespace Varno
