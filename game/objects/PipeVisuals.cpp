// How a pipe looks: a segmented pipe's straight and corner sprites (stretched,
// or quads on which the texture repeats), and a smooth pipe's textured strip
// between the two sides of its outline.
#include "game/objects/Pipe.h"

#include "engine/core/Rect.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/particles/FastSqrt.h"
#include "game/objects/InteractiveObjectInternal.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Varno {

using Tavrin::Vector2;
using detail::objects::frameSize;

namespace {

// Turns a pipe's path into something drawable, then draws it, in two stages. A rebuild either
// replaces the sprites with new straight and corner ones, or fills the strip's arrays from
// mSmoothOutline, which must be up to date beforehand because the path argument is not used there.
// The draw methods submit what the last rebuild left. With a repeat step set, the straight sprites
// stay hidden and only carry position, angle and size for the repeating quads.
float const PI = 3.14159265358979f;
float const TWO_PI = 2.0f * PI;
float const RAD_TO_DEG = 180.0f / PI;

float lengthOf(Vector2 const& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

Vector2 unitOrSelf(Vector2 const& v)
{
    // A vector too short to have a direction comes back unscaled, which avoids dividing by zero
    // and lets a repeated point still show up as zero length.
    float const l = lengthOf(v);
    return l > 1e-8f ? v * (1.0f / l) : v;
}

std::string numbered(char const* prefix, int n)
{
    char name[48];
    std::snprintf(name, sizeof name, "%s%i", prefix, n);
    return name;
}

// In [0, 2 pi); a value that is no number stays as it is.
float wrapAngle(float a)
{
    // Each loop is capped at eight turns so that a huge or infinite angle still ends; -pi/2
    // becomes 3 pi/2 after one.
    for (int i = 0; i < 8 && a < 0.0f; ++i)
        a += TWO_PI;
    for (int i = 0; i < 8 && a >= TWO_PI; ++i)
        a -= TWO_PI;
    return a;
}

} // namespace

void Pipe::updateVisualsByPath(std::vector<Vector2> const& path)
{
    if (mPipeType == PT_SEGMENTED)
        _buildSegmentedVisuals(path);
    else if (mPipeType == PT_SMOOTH)
        _buildSmoothStrip();
}

std::string const* Pipe::_cornerSpriteFor(float cornerAngle) const
{
    float best = 360.0f;
    std::string const* found = nullptr;
    // Ascending keys, strictly nearer only: a tie keeps the smaller key.
    for (auto const& entry : mCornerSprites) {
        float const d = std::fabs(cornerAngle - entry.first);
        if (d < best) {
            best = d;
            found = &entry.second;
        }
    }
    // The nearest entry wins before its name is looked at, so one with a name under two characters
    // gives its angles no picture. With keys 90 and 180, an angle of 135 is 45 from both and takes
    // 90. The pointer leads into mCornerSprites and lasts only as long as that entry.
    return found != nullptr && found->size() >= 2 ? found : nullptr;
}

void Pipe::_buildSegmentedVisuals(std::vector<Vector2> const& path)
{
    removeAllSprites();
    size_t const n = path.size();
    if (n < 2)
        return;
    Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
    Tavrin::SharedPtr<Tavrin::Texture> const straight = textures->getTexture(mStraightSpriteName);
    Vector2 S = path.front();
    Vector2 E = path.back();
    float const worldAngle = getWorldAngle();

    for (size_t i = 0; i + 1 < n; ++i) {
        Vector2 a = path[i];
        Vector2 b = path[i + 1];
        Vector2 d = b - a;
        bool const first = i == 0;
        // A two-point path takes the first piece's rule only.
        bool const last = !first && i == n - 2;
        if (first || last) {
            // A short end piece grows outwards, so its joint with the neighbouring piece stays
            // put. With a minimum of 2 and a path starting (0,0), (1,0), d becomes (2,0) and the
            // pipe begins at (-1,0). A zero-length piece has no direction to grow in and stays as
            // it is.
            if (lengthOf(d) < mEndSegmentMinDistance)
                d = unitOrSelf(d) * mEndSegmentMinDistance;
            if (first) {
                a = b - d;
                S = a;
            } else {
                b = a + d;
                E = b;
            }
        }
        float const L = lengthOf(d);
        float alpha = std::atan2(d.y, d.x);
        // Turned round when the texture's top side would face down.
        float const beta = wrapAngle(alpha + worldAngle - PI / 2.0f);
        // The sprite is centred on its piece, so half a turn flips the texture without moving the
        // span it covers. A piece along +x on an unturned pipe has alpha 0, and its beta of -pi/2
        // wraps to 3 pi/2 before it meets the limits.
        if (beta < mUprightMinAngle || beta > mUprightMaxAngle)
            alpha += PI;
        auto* sprite = new Tavrin::Sprite(numbered("PipeSprite", int(i) + 1), straight, Vector2(0.0f, 0.0f),
                                          Vector2(1.0f, 1.0f), 0.0f, "IDLE", 0);
        sprite->setVisible(mStraightRepeatStep == 0.0f);
        addSprite(sprite, (a + b) * 0.5f, alpha, Vector2(L, mPipeWidth), mSpritesAreForeground, DL_BACK);
    }

    // Without end caps only inner points get a corner, which keeps path[j - 1] and path[j + 1] in
    // range below; a two-point path then has none.
    size_t const firstCorner = mAddEndcaps ? 0 : 1;
    size_t const endCorner = mAddEndcaps ? n : n - 1;
    for (size_t j = firstCorner; j < endCorner; ++j) {
        Vector2 const position = j == 0 ? S : (j == n - 1 ? E : path[j]);
        // End caps make every corner unmirrored and straight.
        Vector2 in(1.0f, 0.0f);
        Vector2 out(1.0f, 0.0f);
        if (!mAddEndcaps) {
            in = unitOrSelf(path[j] - path[j - 1]);
            out = unitOrSelf(path[j + 1] - path[j]);
        }
        float const s = mCornerScaleFactor * mPipeWidth;
        Vector2 scale(s, s);
        // One picture serves both turning directions: going from (1,0) to (0,-1) gives +1 and
        // mirrors it, going to (0,1) gives -1 and does not.
        if (out.x * in.y - out.y * in.x > 0.0f)
            scale.x = -scale.x;
        float const angle = mSpriteAngleOffset + std::atan2(out.y, out.x);
        float const lengths = Tavrin::fastSqrt(in.x * in.x + in.y * in.y) * Tavrin::fastSqrt(out.x * out.x + out.y * out.y);
        // A repeated point has no direction: it counts as a straight joint.
        float cosine = lengths > 0.0f ? (in.x * out.x + in.y * out.y) / lengths : 1.0f;
        // The approximate lengths may put the ratio a hair past 1.
        cosine = std::fmin(1.0f, std::fmax(-1.0f, cosine));
        float phi = std::fabs(std::acos(cosine) * RAD_TO_DEG);
        while (phi > 180.0f)
            phi -= 180.0f;
        // The keys measure the angle between the two arms, not the change of direction: a straight
        // joint looks up about 180, a right-angled bend 90, and a path doubling back 0.
        std::string const* name = _cornerSpriteFor(180.0f - phi);
        if (name == nullptr)
            continue;
        auto* corner = new Tavrin::Sprite(numbered("ElbowSprite", int(j) + 1), textures->getTexture(*name + ".png"),
                                          Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), 0.0f, "IDLE", 0);
        addSprite(corner, position, angle, scale, mSpritesAreForeground, DL_MIDDLE);
    }
}

void Pipe::_buildSmoothStrip()
{
    size_t const N = mSmoothOutline.size();
    if (mStripLocalVertices.size() != N) {
        mStripLocalVertices.assign(N, Vector2(0.0f, 0.0f));
        mStripWorldVertices.assign(N, Vector2(0.0f, 0.0f));
        mStripTexCoords.assign(N, Vector2(0.0f, 0.0f));
    }
    // Without a texture the strip has no coordinates to run along: it shows nothing.
    if (mSmoothTexture.isNull()) {
        mStripVertexCount = 0;
        return;
    }
    Vector2 const minUV = mSmoothTexture->getMinUV();
    float const maxV = mSmoothTexture->getMaxUV().y;
    float t = 0.0f;
    size_t const pairs = N / 2;
    for (size_t k = 0; k < pairs; ++k) {
        // The outline runs out along one side and back along the other, so point k faces point N -
        // 1 - k: with 8 points the pairs are 0 and 7, 1 and 6, 2 and 5, 3 and 4.
        Vector2 const A = mSmoothOutline[k];
        Vector2 const B = mSmoothOutline[N - 1 - k];
        if (k > 0 && mStripTextureLength > 0.0f) {
            // The texture advances by the mean of both sides, so a bend stretches it evenly: sides
            // of 2 and 4 with a texture length of 6 add 0.5 to t.
            float const along = lengthOf(A - mSmoothOutline[k - 1]) + lengthOf(B - mSmoothOutline[N - k]);
            t += along * 0.5f / mStripTextureLength;
        }
        mStripLocalVertices[2 * k] = A;
        mStripWorldVertices[2 * k] = transformPoint(A);
        mStripTexCoords[2 * k] = Vector2(minUV.x + t, minUV.y);
        mStripLocalVertices[2 * k + 1] = B;
        mStripWorldVertices[2 * k + 1] = transformPoint(B);
        mStripTexCoords[2 * k + 1] = Vector2(minUV.x + t, maxV);
    }
    // An odd point, which the outline never has, would join no pair.
    mStripVertexCount = int(2 * pairs);
}

void Pipe::drawBackground(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth)
{
    if (batch != nullptr && mStraightRepeatStep > 0.0f && !mSpritesAreForeground && layer == DL_BACK)
        _drawRepeatingSegments(batch);
    InteractiveObject::drawBackground(batch, layer, debug, lineWidth);
}

void Pipe::draw(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth)
{
    if (batch != nullptr) {
        if (mPipeType == PT_SMOOTH && layer == DL_MIDDLE) {
            // The count is zero when the last rebuild had no texture, so this test also covers
            // that case.
            if (mStripVertexCount > 0)
                batch->drawVerts(mSmoothTexture, unsigned(mStripVertexCount), true, mStripWorldVertices.data(),
                                 mStripTexCoords.data(), nullptr, Tavrin::VCBM_MODULATE);
        } else if (mStraightRepeatStep > 0.0f && mSpritesAreForeground && layer == DL_BACK) {
            _drawRepeatingSegments(batch);
        }
    }
    InteractiveObject::draw(batch, layer, debug, lineWidth);
}

void Pipe::_drawRepeatingSegments(Tavrin::SpriteBatch* batch)
{
    batch->flush();
    batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    for (size_t i = 0; i < getSpriteCount(); ++i) {
        Tavrin::Sprite* sprite = getSpriteAt(int(i));
        // The match relies on the names given in _buildSegmentedVisuals and passes over the corner
        // sprites. Both lists are searched because mSpritesAreForeground decides where the pieces
        // were put.
        if (sprite != nullptr && std::strstr(sprite->getName(), "PipeSprite") != nullptr)
            _drawRepeatingSprite(batch, sprite);
    }
    for (size_t i = 0; i < getBackgroundSpriteCount(); ++i) {
        Tavrin::Sprite* sprite = getBackgroundSpriteAt(int(i));
        if (sprite != nullptr && std::strstr(sprite->getName(), "PipeSprite") != nullptr)
            _drawRepeatingSprite(batch, sprite);
    }
    batch->flush();
    batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
}

void Pipe::_drawRepeatingSprite(Tavrin::SpriteBatch* batch, Tavrin::Sprite* sprite)
{
    if (sprite->getCurrentAnimation().isNull())
        return;
    Vector2 const scale = sprite->getWorldScale();
    Vector2 const frame = frameSize(sprite);
    Vector2 const size(scale.x * frame.x, scale.y * frame.y);
    Tavrin::SharedPtr<Tavrin::Texture> const& texture = sprite->getCurrentAnimation()->mTexture;
    if (texture.isNull())
        return;
    float const w = texture->getMaxUV().x - texture->getMinUV().x;
    float const h = texture->getMaxUV().y - texture->getMinUV().y;
    // The width in texture space is the number of repeats times w: a size.x of 6 with a step of 2
    // and w of 1 gives 3. The callers draw only with a step above zero, which this division needs.
    Tavrin::Rect const texRect(0.0f, 0.0f, size.x / mStraightRepeatStep * w, h);
    batch->drawQuad(int(DL_BACK), texture, sprite->getWorldPosition(), sprite->getWorldAngle(), size, texRect,
                    Tavrin::Color::White, Tavrin::VCBM_MODULATE);
}

} // namespace Varno
