// Drawing the temperature ray: its sprites over the beam's start, the beam as
// a textured capsule strip per segment that swells and fades in the flash,
// the glow at the muzzle and the impact sprites at the end and the bounces.
#include "game/objects/TemperatureRay.h"

#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteBatch.h"

#include <algorithm>
#include <cmath>

namespace Varno {

using Tavrin::Vector2;

namespace {

constexpr float PI = 3.14159265f;

Vector2 unitOrRaw(Vector2 const& v)
{
    float const length = v.length();
    return length > 1e-8f ? v * (1.0f / length) : v;
}

} // namespace

// During the flash t runs from 0 to 1. With a half width of 0.8 the beam swells to 1.37 at t =
// 0.25 and 1.6 at 0.5, then narrows to 1.13 at 0.75 and to nothing at the end. The two sine
// branches meet at twice the half width, so there is no jump.
float TemperatureRay::currentBeamHalfWidth() const
{
    if (!(mFireCooldown > 0.0f))
        return mRayHalfWidth;
    float const t = (mFireCooldownDuration - mFireCooldown) / mFireCooldownDuration;
    if (t <= 0.0f)
        return mRayHalfWidth;
    if (t <= 0.5f)
        return mRayHalfWidth * (1.0f + std::sin(PI * t));
    if (t < 1.0f)
        return 2.0f * mRayHalfWidth * std::sin(PI * t);
    return 2.0f * mRayHalfWidth * std::sin(PI);
}

// Fills the shared vertex arrays for one segment, so each strip must be drawn before the next is
// built.
void TemperatureRay::buildBeamStrip(Vector2 const& a, Vector2 const& b)
{
    float const length = (b - a).length();
    Vector2 const d = length > 1e-8f ? (b - a) * (1.0f / length) : b - a;
    Vector2 const n(-d.y, d.x);
    float const w = currentBeamHalfWidth();
    float const sign = mBeamTextureFlipped ? -1.0f : 1.0f;
    float const base = mBeamTextureFlipped ? 1.0f : 0.0f;
    for (size_t j = 0; j < mBeamShape.size() && 2 * j + 1 < size_t(BEAM_VERTICES); ++j) {
        // With w = 0.8 and a length of 10 the six sections lie at -0.8, -0.57, 0, 10, 10.57 and
        // 10.8: the caps reach beyond both ends.
        float const along = w * mBeamShape[j].first + (j >= 3 ? length : 0.0f);
        Vector2 const centre = a + d * along;
        float const h = w * mBeamShape[j].second;
        mBeamVertices[2 * j] = centre + n * h;
        mBeamVertices[2 * j + 1] = centre - n * h;
        // The growing offset carries the pattern from a towards b. A flipped texture uses 1 - u,
        // which mirrors it along the beam.
        float const u = base + sign * (-along * mGridCellSize.x / mBeamTextureLength + mBeamTextureOffset.x);
        mBeamTexCoords[2 * j] = Vector2(u, 0.0f);
        mBeamTexCoords[2 * j + 1] = Vector2(u, 1.0f);
    }
}

void TemperatureRay::draw(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth)
{
    if (batch == nullptr)
        return;
    InteractiveObject::draw(batch, layer, debug, lineWidth);
    bool const active = isOn();
    if ((active || mFireCooldown > 0.0f) && !mRayPoints.empty()) {
        // The beam lies between two flushes, under the sprites drawn next.
        batch->flush();
        batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
        for (size_t i = 0; i + 1 < mRayPoints.size(); ++i) {
            buildBeamStrip(mRayPoints[i], mRayPoints[i + 1]);
            batch->drawVerts(mBeamTexture, unsigned(BEAM_VERTICES), true, mBeamVertices, mBeamTexCoords, mBeamColors,
                             Tavrin::VCBM_MODULATE);
        }
        batch->flush();
        batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    }
    // Draws the sprites again, now over the beam; debug is off so that its marks are not drawn
    // twice.
    InteractiveObject::draw(batch, layer, false, lineWidth);
    if (!mHeatGlowTexture.isNull() && active) {
        // Swings between 0.4 and 1.0, a brightness of about 102 to 255.
        float const pulse = 0.4f + (0.5f + 0.5f * std::sin(4.0f * mHeatGlowPhase)) * 0.6f;
        int const b = std::min(std::max(int(pulse * 255.0f), 0), 255);
        Vector2 const scale = getWorldScale();
        batch->drawQuad(mHeatGlowTexture, transformPoint(mHeatGlowPosition), 0.0f,
                        Vector2(mHeatGlowSize.x * scale.x, mHeatGlowSize.y * scale.y),
                        Tavrin::Color(uint8_t(b), uint8_t(b), uint8_t(b), uint8_t(b)), Tavrin::VCBM_MODULATE);
    }
    if (!mImpactSprites[0] || !active || mRayPoints.empty())
        return;
    size_t const n = mRayPoints.size();
    if (n >= 2) {
        Vector2 const last = mRayPoints[n - 1] - mRayPoints[n - 2];
        mImpactSprites[0]->setLocalAngle(std::atan2(last.y, last.x));
        // Set again here because rayIntersectCheck may have clipped the path after targeting
        // placed the sprite.
        mImpactSprites[0]->setLocalPosition(mRayPoints[n - 1]);
        mImpactSprites[0]->draw(batch);
    }
    // The inner points are the bounces; one sprite serves them all, moved and drawn for each in
    // turn.
    for (size_t i = 1; i + 1 < n; ++i) {
        Vector2 const p = mRayPoints[i];
        Vector2 const u = unitOrRaw(mRayPoints[i - 1] - p);
        Vector2 const v = unitOrRaw(mRayPoints[i + 1] - p);
        Vector2 const bisector = u + v;
        mImpactSprites[1]->setLocalAngle(std::atan2(bisector.y, bisector.x));
        // The bisector points away from the mirror, so this moves the sprite towards it. The path
        // stops half a width short along the beam, and the shift makes up for that: at 45 degrees
        // the bisector is 1.414 long and the shift 0.57, just the gap to the surface.
        mImpactSprites[1]->setLocalPosition(p - bisector * (0.5f * mRayHalfWidth));
        mImpactSprites[1]->draw(batch);
    }
}

} // namespace Varno
