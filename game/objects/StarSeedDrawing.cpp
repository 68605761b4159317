// Drawing a star seed: its two back sprites, the teleport vortex, and the
// fill, a quad of the fill sprite's frame in which a scrolling fluid texture
// rises or sinks with the particles taken in. The fill needs two texture
// units at once, which the sprite batch does not offer, so it goes straight
// through the cached GL state.
#include "game/objects/StarSeed.h"

#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAnimation.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/Texture.h"
#include "game/objects/InteractiveObjectInternal.h"

#include <algorithm>
#include <cmath>

namespace Varno {

using Tavrin::GraphicsGL;
using Tavrin::Vector2;
using namespace detail::objects;

namespace {

// Vertices are interleaved, so the position, colour and both texture coordinate pointers all step
// by one whole vertex.
constexpr GLsizei STRIDE = sizeof(Tavrin::PositionTwoTextureColorVert);

// A null texture, or one whose GL name is negative, binds name 0, so the unit does not keep
// whatever the previous drawer had bound.
void bindOrNone(Tavrin::SharedPtr<Tavrin::Texture> const& texture)
{
    GraphicsGL::bindTexture(!texture.isNull() && texture->getGLName() >= 0 ? unsigned(texture->getGLName()) : 0u);
}

} // namespace

void StarSeed::_drawBGSprites(Tavrin::SpriteBatch* batch)
{
    _queueBGSprites(batch);
    // Everything queued so far lies below the fill.
    batch->flush();
    // The batch is started again at once so that whatever is drawn after the seed can still be
    // queued; it then lands above the fill.
    batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
}

void StarSeed::_queueBGSprites(Tavrin::SpriteBatch* batch)
{
    for (int i = 0; i <= 1; ++i) {
        if (Tavrin::Sprite* sprite = _sprite(i))
            sprite->draw(batch);
    }
    // The vortex marks the spot the seed is about to jump to. It needs a sprite of its own and a
    // waypoint list, since the indexing and the modulo below would fail on an empty one.
    if (mVortexSpriteIndex != -1 && !mWaypoints.empty()) {
        int const n = int(mWaypoints.size());
        TeleportWaypoint const& here = mWaypoints[size_t(mWaypointIndex)];
        TeleportWaypoint const& next = mWaypoints[size_t((mWaypointIndex + 1) % n)];
        // A short wait shortens the effect: a wait of 1 second gives a span of 1, a wait of 4
        // gives 2.5. A zero span is refused below, before it is divided by.
        float const span = std::min(here.waitTime, TELEPORT_VORTEX_TIME);
        Tavrin::Sprite* vortex = _sprite(mVortexSpriteIndex);
        if (vortex != nullptr && next.moveTime <= 0.0f && span > 0.0f && mTeleportTimer >= 0.0f &&
            mTeleportTimer < span) {
            // With a span of 2.5 and the timer at 1.25, t is 0.5: the vortex has half its base
            // size and has turned -360 degrees. Scale and angle are computed from t and the stored
            // base scale, not from the last frame, so nothing accumulates.
            float const t = mTeleportTimer / span;
            Vector2 const own = getWorldPosition();
            Vector2 const scale = getWorldScale();
            vortex->setLocalScale(mVortexBaseScale * (1.0f - t));
            // The sprite's position is local to the seed, so the world offset is divided by the
            // seed's scale: 6 units away at scale 2 becomes 3. An axis scaled to zero gets 0
            // instead of a division by zero.
            Vector2 const offset = next.position - own;
            vortex->setLocalPosition(Vector2(scale.x != 0.0f ? offset.x / scale.x : 0.0f,
                                             scale.y != 0.0f ? offset.y / scale.y : 0.0f));
            vortex->setLocalAngle(t * TELEPORT_VORTEX_ROTATE * DEG_TO_RAD);
            vortex->draw(batch);
        }
    }
}

// Gives the offset that _projectQuad adds to the fill texture's vertical coordinate. At 0 the quad
// covers exactly the range 0 to 1; an empty seed is one whole texture away, at -1 for FD_UP or 1
// for FD_DOWN. With 5 of 20 particles taken in, r is 0.25 and the target is -0.75 or 0.75.
float StarSeed::_fillTarget() const
{
    if (mState == SS_HATCHED)
        return mFillDirection == FD_DOWN ? 2.0f : -2.0f;
    // Nothing to take in counts as full.
    float const r = mParticlesToHatch > 0 ? float(mAbsorbed) / float(mParticlesToHatch) : 1.0f;
    return mFillDirection == FD_DOWN ? 1.0f - r : r - 1.0f;
}

// Returns false and leaves the vertices untouched when the sprite has no frame to show. Fill and
// overlay share mFillVertices, so one must be drawn before the other is projected.
bool StarSeed::_projectQuad(Tavrin::Sprite* sprite, bool withFill)
{
    if (sprite == nullptr)
        return false;
    Tavrin::SharedPtr<Tavrin::SpriteAnimation> const& animation = sprite->getCurrentAnimation();
    if (animation.isNull() || animation->mFrames.empty())
        return false;
    Vector2 const worldScale = sprite->getWorldScale();
    Vector2 c;
    float angle = 0.0f;
    Vector2 size;
    Tavrin::Rect rect;
    animation->projectCurrentFrame(sprite->getWorldPosition(), sprite->getWorldAngle(),
                                   Vector2(worldScale.x, -worldScale.y), c, angle, size, rect, false);
    float const a = size.x * 0.5f;
    float const b = size.y * 0.5f;
    float const cosine = std::cos(angle);
    float const sine = std::sin(angle);
    float const s = withFill ? mFillScroll : 0.0f;
    float const level = withFill ? mFillLevel : 0.0f;
    // The fill texture stretches once over the quad whatever the frame's size. At level -0.75 its
    // vertical coordinate runs from -0.75 on the +b edge to 0.25 on the -b edge. Without the fill
    // the second coordinates are all 0.
    float const fillSpan = withFill ? 1.0f : 0.0f;
    float const u = rect.origin.x;
    float const v = rect.origin.y;
    float const du = rect.size.x;
    float const dv = rect.size.y;
    auto corner = [&](Tavrin::PositionTwoTextureColorVert& out, float x, float y, float su, float sv, float fu,
                      float fv) {
        // Corners are given relative to the frame's centre, rotated by the projected angle and
        // then moved to c.
        out.x = c.x + x * cosine - y * sine;
        out.y = c.y + x * sine + y * cosine;
        out.u0 = su;
        out.v0 = sv;
        out.u1 = fu;
        out.v1 = fv;
        out.r = mColor.r;
        out.g = mColor.g;
        out.b = mColor.b;
        out.a = mColor.a;
    };
    corner(mFillVertices[0], -a, b, u, v, s, level);
    // The first and last corners are doubled, which adds a triangle without area at each end of
    // the strip; vertices 1 to 4 alone form the visible quad. The count of six in _drawStrip has
    // to match.
    mFillVertices[1] = mFillVertices[0];
    corner(mFillVertices[2], -a, -b, u, v + dv, s, level + fillSpan);
    corner(mFillVertices[3], a, b, u + du, v, s + fillSpan, level);
    corner(mFillVertices[4], a, -b, u + du, v + dv, s + fillSpan, level + fillSpan);
    mFillVertices[5] = mFillVertices[4];
    return true;
}

void StarSeed::_drawStrip()
{
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 6);
}

void StarSeed::draw(Tavrin::SpriteBatch* batch, DrawLayer layer, bool, float)
{
    if (batch == nullptr || !mShowFill)
        return;
    // The flush only puts what came before under the fill; without a fill
    // the back sprites stay queued, in their order, for the World's flush.
    if (layer != DL_FRONT) {
        _queueBGSprites(batch);
        return;
    }
    _drawBGSprites(batch);
    // Each front-layer draw closes half of the remaining gap: from -1 towards -0.5 the level goes
    // to -0.75, then -0.625. Absorbed particles therefore show as a smooth rise rather than a
    // jump.
    mFillLevel += (_fillTarget() - mFillLevel) * 0.5f;

    Tavrin::Sprite* fill = _sprite(2);
    Tavrin::Sprite* overlay = _sprite(3);
    bool const overlayShown = mState == SS_IDLE || mState == SS_WAITING || mState == SS_ENTERING;
    // The fill is projected first, so its vertices are ready for the strip below. A seed without a
    // usable fill frame still goes on if the overlay may be shown; otherwise it leaves before any
    // GL state is touched.
    if (!_projectQuad(fill, true) && !(overlayShown && overlay != nullptr))
        return;

    GraphicsGL::State const& state = GraphicsGL::getState();
    // Copied out before the blending is changed, so that the end of the method can put it back.
    bool const blended = state.blendingEnabled;
    unsigned const source = state.blendSource;
    unsigned const destination = state.blendDestination;
    GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    Tavrin::PositionTwoTextureColorVert const* v = mFillVertices;
    GraphicsGL::setActiveTextureUnit(0);
    GraphicsGL::setVertexArrayEnabled(true);
    GraphicsGL::setColorArrayEnabled(true);
    GraphicsGL::setTextureEnabled(true);
    GraphicsGL::setTexCoordArrayEnabled(true);
    // GL keeps these addresses rather than the data, so projecting the overlay into the same array
    // later needs no new pointers.
    glVertexPointer(2, GL_FLOAT, STRIDE, &v->x);
    glColorPointer(4, GL_UNSIGNED_BYTE, STRIDE, &v->r);
    glTexCoordPointer(2, GL_FLOAT, STRIDE, &v->u0);

    // Checked again because an overlay alone is enough to get this far, and then mFillVertices
    // holds nothing for the fill.
    if (fill != nullptr && !fill->getCurrentAnimation().isNull() && !fill->getCurrentAnimation()->mFrames.empty()) {
        bindOrNone(fill->getCurrentAnimation()->_drawTexture());
        // Unit 1: fill x fill alpha + the star x (1 - fill alpha); the star's alpha.
        // Through the cache: written again only after another drawer changed the unit.
        GraphicsGL::setActiveTextureUnit(1);
        GraphicsGL::setVertexColorBlendMode(Tavrin::VCBM_OVERLAY_PREVIOUS);
        GraphicsGL::setTextureEnabled(true);
        bindOrNone(mFillTexture);
        GraphicsGL::setTexCoordArrayEnabled(true);
        glTexCoordPointer(2, GL_FLOAT, STRIDE, &v->u1);
        _drawStrip();
        // Unit 1 is shut down while it is still the active one. Left enabled, it would mix the
        // fill texture into the overlay and into later drawing that expects a single texture.
        GraphicsGL::setTexCoordArrayEnabled(false);
        GraphicsGL::setTextureEnabled(false);
        GraphicsGL::setActiveTextureUnit(0);
    }

    // By now the fill strip has been drawn, so its vertices may be overwritten. Success also
    // guarantees a current animation, which the next line relies on.
    if (overlayShown && _projectQuad(overlay, false)) {
        bindOrNone(overlay->getCurrentAnimation()->_drawTexture());
        _drawStrip();
    }

    if (blended)
        GraphicsGL::setAlphaBlending(true, source, destination);
    else
        GraphicsGL::setBlendingEnabled(false);
}

} // namespace Varno
