// Drawing a level object: its sprites by layer, the wind over its vacuum
// zone, and the outlines the editor and debugging show.
#include "game/objects/InteractiveObject.h"

#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/TextureManager.h"
#include "game/objects/InteractiveObjectInternal.h"
#include "game/objects/WorldServices.h"

#include <algorithm>
#include <cmath>

namespace Varno {

using Tavrin::Vector2;
using namespace detail::objects;

namespace {

char const* const WIND_TEXTURE = "/Varno/Textures/pattern_wind_zone.png";

} // namespace

// ---------------------------------------------------------------- drawing

void InteractiveObject::draw(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth)
{
    if (batch == nullptr)
        return;
    // Sprites are drawn in list order, so among sprites of one layer a later entry is submitted
    // after an earlier one.
    for (SpriteInfo& info : mSprites) {
        if (info.layer == layer)
            info.sprite->draw(batch);
    }
    // The outlines go with the front pass only, so a caller that draws each layer in turn gets
    // them once and after the front sprites.
    if (debug && layer == DL_FRONT) {
        debugDrawShapes(batch, Tavrin::Color::Red, lineWidth);
        debugDrawConstraints(batch, lineWidth);
    }
}

void InteractiveObject::drawBackground(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth)
{
    if (batch == nullptr)
        return;
    for (SpriteInfo& info : mBackgroundSprites) {
        if (info.layer == layer)
            info.sprite->draw(batch);
    }
    bool const zone = mVacuumShapeIndex >= 0 && size_t(mVacuumShapeIndex) < mGlobalShapes.size();
    // Switching off sets mVacuumSwitchTime to 0 but leaves the wind drawn until that time reaches
    // 1, which gives _drawWind room to fade it out.
    if (layer == DL_BACK && zone && (mVacuumOn || mVacuumSwitchTime < 1.0f))
        _drawWind(batch);
    if (debug && layer == DL_FRONT) {
        debugDrawShapes(batch, Tavrin::Color::Red, lineWidth);
        // Without debug, a level editor still needs to see the vacuum zone, so that one outline is
        // drawn alone; debug has already drawn it among all the shapes.
        debugDrawConstraints(batch, lineWidth);
    } else if (layer == DL_FRONT && zone && mWorld != nullptr && mWorld->isLevelEditorMode()) {
        debugDrawShape(mVacuumShapeIndex, batch, Tavrin::Color::Red, lineWidth, Vector2(0.0f, 0.0f));
    }
}

// Builds n pairs of vertices, each an inner point and the end of one ray, from the zone's world
// polygon. That polygon holds mVacuumCenterCount inner points first and then the n ray ends.
void InteractiveObject::_drawWind(Tavrin::SpriteBatch* batch)
{
    std::vector<Vector2> const& g = mGlobalShapes[size_t(mVacuumShapeIndex)];
    int const n = mVacuumRayCount;
    // Two rays are the minimum because v divides by n - 1. The vertex buffers are filled in place
    // and not grown here, so they must already hold 2 * n entries.
    if (n < 2 || int32_t(g.size()) < mVacuumCenterCount + n || mWindVertices.size() < size_t(2 * n))
        return;
    Vector2 const a = g[0];
    Vector2 const b = mVacuumCenterCount == 2 ? g[1] : a;
    // With a single inner point a and b coincide, so such a zone counts as narrow too.
    bool const narrow = (b - a).length() < 2.0f;
    // The reach is measured in world units, so the object's scale is included. It divides d below,
    // hence the test for a positive value, which a NaN also fails.
    float const reach = transformVector(Vector2(mVacuumMaxDistance, 0.0f)).length();
    // No reach, nothing to blow along.
    if (!(reach > 0.0f))
        return;
    float const span = (g.back() - g[0]).length();
    // Force 10 or less gives the minimum speed and 100 or more the maximum; force 55 gives f =
    // 0.5, halfway between them.
    float const f = clampf((mVacuumForce - 10.0f) / 90.0f, 0.0f, 1.0f);
    float const speed = mWindSpeedMin + f * (mWindSpeedMax - mWindSpeedMin);
    float const scroll = (mVacuumBlows ? 1.0f : -1.0f) * speed * mWindScrollTime;
    // The fade takes half a unit of switch time: at 0.25 it is 0.5 either way, and from 0.5 on it
    // is 1 when on and 0 when off.
    float fade = clampf(2.0f * mVacuumSwitchTime, 0.0f, 1.0f);
    if (!mVacuumOn)
        fade = 1.0f - fade;
    int const alpha = int(float(GC::FAN_OPACITY_BASE) * fade);
    for (int i = 0; i < n; ++i) {
        float const v = float(i) / float(n - 1);
        // The ray ends follow on from b around the polygon, so the inner point starts at b for the
        // first ray and reaches a at the last.
        Vector2 const c = b + (a - b) * v;
        Vector2 const p = g[size_t(mVacuumCenterCount + i)];
        float const d = (p - c).length();
        float const u = v * span * mWindTextureScaleU;
        mWindVertices[size_t(2 * i)] = c;
        mWindVertices[size_t(2 * i + 1)] = p;
        mWindTexCoords[size_t(2 * i)] = Vector2(u, scroll + mWindTextureScaleV * reach);
        // The texture is cut off by a shorter ray, not squeezed into it. With reach 200 and d 50
        // the coordinates run from 200 to 150 times the scale, a difference that matches the ray's
        // length.
        mWindTexCoords[size_t(2 * i + 1)] = Vector2(u, scroll + (1.0f - d / reach) * reach * mWindTextureScaleV);
        // The two outer rays are transparent, which softens the sides of the zone.
        int a8 = (i == 0 || i == n - 1) ? 0 : std::min(alpha, 255);
        if (narrow) {
            int const boosted = std::min(255, int(float(alpha) * 1.5f));
            // A narrow zone gets a brighter middle and a sine falloff instead. With alpha 100 the
            // boost gives 150, and a ray at v = 0.25 gets 106. The clamp stops a sine rounded just
            // below zero at v = 1 from wrapping in the byte.
            a8 = std::min(255, int(float(boosted) * clampf(std::sin(v * PI), 0.0f, 1.0f)));
        }
        uint8_t const byte = uint8_t(a8);
        mWindColors[size_t(2 * i)] = Tavrin::Color(byte, byte, byte, byte);
        // A fully zero colour at the ray's end makes the wind die away along its length.
        mWindColors[size_t(2 * i + 1)] = Tavrin::Color(0, 0, 0, 0);
    }
    Tavrin::SharedPtr<Tavrin::Texture> texture = Tavrin::TextureManager::getInstancePtr()->getTexture(WIND_TEXTURE);
    batch->drawVerts(GC::WORLD_LAYER_BG - 1, texture, unsigned(2 * n), false, mWindVertices.data(),
                     mWindTexCoords.data(), mWindColors.data(), Tavrin::VCBM_MODULATE);
}

void InteractiveObject::debugDrawShape(int index, Tavrin::SpriteBatch* batch, Tavrin::Color const& colour, float width,
                                       Vector2 const& offset)
{
    if (batch == nullptr || index < 0 || size_t(index) >= mGlobalShapes.size())
        return;
    std::vector<Vector2> const& polygon = mGlobalShapes[size_t(index)];
    // The modulo joins the last point back to the first; an empty polygon never enters the loop.
    for (size_t k = 0; k < polygon.size(); ++k)
        batch->drawLineColored(polygon[k] + offset, polygon[(k + 1) % polygon.size()] + offset, width, colour);
}

void InteractiveObject::debugDrawShapes(Tavrin::SpriteBatch* batch, Tavrin::Color const& colour, float width)
{
    for (size_t s = 0; s < mGlobalShapes.size(); ++s)
        debugDrawShape(int(s), batch, colour, width, Vector2(0.0f, 0.0f));
}

void InteractiveObject::debugDrawConstraints(Tavrin::SpriteBatch* batch, float width)
{
    if (batch == nullptr)
        return;
    if (mConstraintMode == CM_PATH) {
        size_t const n = mPath.size();
        // Four points make four segments when closed and three when open. The test for zero keeps
        // the unsigned n - 1 from wrapping on an empty path.
        size_t const segments = mPathIsClosed ? n : (n > 0 ? n - 1 : 0);
        for (size_t k = 0; k < segments; ++k)
            batch->drawLineColored(mPath[k], mPath[(k + 1) % n], width, Tavrin::Color::Blue);
    } else if (mConstraintMode == CM_PIN) {
        // Yellow lines mark the two limits of the swing and green the present angle, each being
        // the rest offset turned about the pin.
        batch->drawLineColored(mPinPoint, mPinPoint + rotate(mPinOffset, mPinMinAngle), width, Tavrin::Color::Yellow);
        batch->drawLineColored(mPinPoint, mPinPoint + rotate(mPinOffset, mPinMaxAngle), width, Tavrin::Color::Yellow);
        batch->drawLineColored(mPinPoint, mPinPoint + rotate(mPinOffset, mPinAngle), width, Tavrin::Color::Green);
    }
}

void InteractiveObject::debugDrawAABB(Tavrin::SpriteBatch* batch, Tavrin::Color const& colour, float thickness)
{
    if (batch == nullptr)
        return;
    Vector2 const centre = (mAABB.min + mAABB.max) * 0.5f;
    // The frame is a quarter larger than the box around the same centre, so a 100 by 40 box is
    // framed at 125 by 50.
    float const w = 1.25f * (mAABB.max.x - mAABB.min.x);
    float const h = 1.25f * (mAABB.max.y - mAABB.min.y);
    batch->drawQuadColored(Vector2(centre.x, centre.y + h / 2.0f), 0.0f, Vector2(w, thickness), colour);
    batch->drawQuadColored(Vector2(centre.x, centre.y - h / 2.0f), 0.0f, Vector2(w, thickness), colour);
    batch->drawQuadColored(Vector2(centre.x - w / 2.0f, centre.y), 0.0f, Vector2(thickness, h), colour);
    batch->drawQuadColored(Vector2(centre.x + w / 2.0f, centre.y), 0.0f, Vector2(thickness, h), colour);
}

} // namespace Varno
