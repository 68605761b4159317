// The cloth's substeps, links, drag, shading and strips.
#include "game/fluids/ShowerCurtain.h"

#include "engine/core/Logger.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/ValueTweaker.h"
#include "engine/graphics/TexturedStrip.h"

#include <algorithm>
#include <cmath>

namespace Varno {

using Tavrin::Particle;
using Tavrin::Vector2;

// Simulates a hanging cloth as a grid of points and draws it as one triangle strip. init must
// succeed before update, the touch drag or draw do anything. Each substep of update adds gravity,
// pulls overstretched links back, damps, then hands the points to the particle set. The gap
// between a point's pos and oldPos stands for its motion, so damping, dragging and moving the rod
// all work by rewriting oldPos.
ShowerCurtain::ShowerCurtain()
    : mWidth(0.0f)
    , mHeight(0.0f)
    , mSpacingX(0.0f)
    , mSpacingY(0.0f)
    , mColumns(5)
    , mRows(7)
    , mParticleSet(0)
    , mGravity(1200.0f)
    , mGravityXScale(0.0f)
    , mDampingFactor(0.9f)
    , mConstraintIterations(3)
    , mSubsteps(6)
    , mVertexCount(0)
    , mReady(false)
{
}

ShowerCurtain::~ShowerCurtain()
{
    // init registers addresses of this object's fields, so the mappings must go before the fields
    // do.
    Tavrin::ValueTweaker::removeMappingsForOwner(this);
}

bool ShowerCurtain::init(float width, float height, int columns, int rows, Vector2 const& topLeft, float mass,
                         float spread)
{
    // Zero links would make the spacing a division by zero. Refusing here leaves every field as it
    // was.
    if (columns < 1 || rows < 1) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "ShowerCurtain: %d x %d links refused", columns, rows);
        return false;
    }
    using Tavrin::ValueTweaker;
    ValueTweaker::mapTweakableValue("CURTAIN_GRAVITY", &mGravity, this);
    ValueTweaker::mapTweakableValue("CURTAIN_DAMPING", &mDampingFactor, this);
    ValueTweaker::mapTweakableValue("CURTAIN_CONSTRAINT_ITERATIONS", &mConstraintIterations, this);
    ValueTweaker::mapTweakableValue("CURTAIN_ACCELERATIONS", &mSubsteps, this);
    mGravity *= Tavrin::ScreenCoord::sResConvert.y;
    mWidth = width;
    mHeight = height;
    // From here on both fields count points, not links: 4 by 6 links make 5 by 7 points.
    mColumns = columns + 1;
    mRows = rows + 1;
    mSpacingX = width / float(columns);
    mSpacingY = height / float(rows);
    mParticleSet.initParticles(unsigned(mColumns * mRows));
    for (int r = 0; r < mRows; ++r) {
        for (int c = 0; c < mColumns; ++c) {
            Vector2 const pos(topLeft.x + float(c) * mSpacingX * spread, topLeft.y + float(r) * mSpacingY);
            int index = -1;
            // Points are added row by row, the order _point's index relies on. Equal pos and
            // oldPos start the cloth at rest. spread narrows the columns but not the rest length,
            // so a gathered cloth starts with slack links.
            mParticleSet.addParticle(r == 0 ? 0.0f : mass, pos, pos, 0.0f, Vector2(5, 5), Vector2(), Vector2(), -1.0f,
                                     0.0f, 0, index);
        }
    }
    // Each pair of rows takes two vertices per column plus one repeat at either end. For 5 by 7
    // points that is 6 x 6 x 2 = 72, exactly what draw writes.
    mVertexCount = (mRows - 1) * (mColumns + 1) * 2;
    mVertices.assign(size_t(mVertexCount), Tavrin::PositionTextureColorVert());
    mReady = true;
    return true;
}

Particle const& ShowerCurtain::_point(int column, int row) const
{
    // The index is not checked here: column 5 of a 5-wide grid would silently name the first point
    // of the next row.
    return *mParticleSet.getParticle(column + row * mColumns);
}

Vector2 const* ShowerCurtain::getPointPosition(int column, int row) const
{
    if (!mReady || column < 0 || row < 0 || column >= mColumns || row >= mRows)
        return nullptr;
    return &_point(column, row).pos;
}

void ShowerCurtain::setTopLeftPosition(Vector2 const& p, float spread)
{
    if (!mReady)
        return;
    for (int c = 0; c < mColumns; ++c) {
        Particle& point = *mParticleSet.getParticle(c);
        point.pos = Vector2(p.x + float(c) * mSpacingX * spread, p.y);
        // Moving oldPos along with pos keeps the jump of the rod from turning into speed. The
        // lower rows follow through their links at the next update.
        point.oldPos = point.pos;
    }
}

void ShowerCurtain::update(float dt)
{
    if (!mReady)
        return;
    // Every substep gets the whole dt, so mSubsteps changes how far the cloth moves per call, not
    // just its precision.
    for (int s = 0; s < mSubsteps; ++s) {
        _applySpringForces();
        mParticleSet.updateParticles(dt);
    }
}

void ShowerCurtain::_link(int a, int b, float rest, float share)
{
    Particle& A = *mParticleSet.getParticle(a);
    Particle& B = *mParticleSet.getParticle(b);
    Vector2 const d = B.pos - A.pos;
    float const length = d.length();
    // Compressed links are left alone, so the cloth folds freely.
    if (!(length > rest))
        return;
    Vector2 const n = length > 1e-8f ? d / length : d;
    // At share 0.5 both ends together remove the whole excess: length 12 over rest 10 moves each
    // end by 1. At 0.05 they remove a tenth of it.
    float const k = (length - rest) * share;
    // Indices below mColumns are the top row. A link hanging from it corrects only its lower end,
    // so the cloth's weight cannot drag the rod points down.
    if (a >= mColumns)
        A.pos += n * k;
    B.pos -= n * k;
}

void ShowerCurtain::_applySpringForces()
{
    int const count = mColumns * mRows;
    for (int i = 0; i < count; ++i)
        mParticleSet.getParticle(i)->force += Vector2(mGravity * mGravityXScale, mGravity);
    float const diagonal = std::sqrt(mSpacingX * mSpacingX + mSpacingY * mSpacingY);
    // Each correction disturbs the neighbouring links already solved, so the passes repeat to
    // bring them closer to rest. More passes make a stiffer cloth.
    for (int iteration = 0; iteration < mConstraintIterations; ++iteration) {
        for (int r = 0; r < mRows; ++r) {
            for (int c = 0; c < mColumns; ++c) {
                int const a = c + r * mColumns;
                // Every point links only rightwards and downwards, so each link is solved once per
                // pass. The weak diagonals resist shearing without making the cloth rigid.
                if (c < mColumns - 1)
                    _link(a, a + 1, mSpacingX, 0.5f);
                if (r < mRows - 1)
                    _link(a, a + mColumns, mSpacingY, 0.5f);
                if (r < mRows - 1 && c < mColumns - 1)
                    _link(a, a + mColumns + 1, diagonal, 0.05f);
                if (r < mRows - 1 && c > 0)
                    _link(a, a + mColumns - 1, diagonal, 0.05f);
            }
        }
    }
    // Damping follows the links because their corrections moved pos and so count as motion too. At
    // 0.9 a gap of 10 shrinks to 9.
    for (int i = 0; i < count; ++i) {
        Particle& p = *mParticleSet.getParticle(i);
        p.oldPos = p.pos + (p.oldPos - p.pos) * mDampingFactor;
    }
}

void ShowerCurtain::handleTouchMoved(Vector2 const& pos, Vector2 const& previous)
{
    if (!mReady)
        return;
    float const reach = mWidth * 0.2f;
    Vector2 const delta = pos - previous;
    // Starting at mColumns skips the pinned top row.
    for (int i = mColumns; i < mColumns * mRows; ++i) {
        Particle& p = *mParticleSet.getParticle(i);
        float const distance = (p.pos - pos).length();
        if (reach <= 0.0f || !(distance <= reach))
            continue;
        // The pull fades with distance but not below 0.3: half the reach gives 0.5, nine tenths
        // still gives 0.3.
        float const w = std::min(1.0f, std::max(0.3f, 1.0f - distance / reach));
        // Shifting oldPos backwards gives the point motion along the drag instead of moving it at
        // once. A finger move of 10 at full weight adds 8.
        p.oldPos -= delta * (0.8f * w);
    }
}

// Averages how stretched the links to the four neighbours are, each clamped to 0.6..1. A missing
// neighbour at an edge counts as fully stretched. Two sides at 0.6 and two at 1 average 0.8, a
// grey of about 204.
Tavrin::Color ShowerCurtain::_getLightingForVert(int column, int row) const
{
    auto factor = [](Vector2 const& a, Vector2 const& b, float rest) {
        float const f = rest != 0.0f ? (a - b).length() / rest : 1.0f;
        return std::min(1.0f, std::max(0.6f, f));
    };
    Vector2 const here = _point(column, row).pos;
    float const right = column < mColumns - 1 ? factor(_point(column + 1, row).pos, here, mSpacingX) : 1.0f;
    float const left = column > 0 ? factor(_point(column - 1, row).pos, here, mSpacingX) : 1.0f;
    float const above = row > 0 ? factor(_point(column, row - 1).pos, here, mSpacingY) : 1.0f;
    float const below = row < mRows - 1 ? factor(_point(column, row + 1).pos, here, mSpacingY) : 1.0f;
    float const shade = std::min(255.0f, std::max(0.0f, std::trunc((right + left + above + below) * 0.25f * 255.0f)));
    uint8_t const grey = uint8_t(shade);
    return Tavrin::Color(grey, grey, grey, 255);
}

void ShowerCurtain::draw(Tavrin::SpriteBatch*)
{
    if (!mReady || mTexture.isNull() || mTexture->getGLName() < 0)
        return;
    Vector2 const uvMin = mTexture->getMinUV();
    Vector2 const uvMax = mTexture->getMaxUV();
    size_t out = 0;
    auto vertex = [&](int c, int r) {
        Vector2 const pos = _point(c, r).pos;
        Tavrin::PositionTextureColorVert v;
        v.x = pos.x;
        v.y = pos.y;
        // The texture repeats ten times across the cloth.
        v.u = uvMin.x + 10.0f * (uvMax.x - uvMin.x) * float(c) / float(mColumns - 1);
        v.v = uvMin.y + (float(r) / float(mRows - 1)) * (uvMax.y - uvMin.y);
        v.setColor(_getLightingForVert(c, r));
        return v;
    };
    // Repeating the first and last vertex of each row gives triangles without area, which join the
    // rows invisibly so that one draw call covers the cloth.
    for (int r = 0; r < mRows - 1; ++r) {
        for (int c = 0; c < mColumns; ++c) {
            Tavrin::PositionTextureColorVert const top = vertex(c, r);
            Tavrin::PositionTextureColorVert const bottom = vertex(c, r + 1);
            if (c == 0)
                mVertices[out++] = top;
            mVertices[out++] = top;
            mVertices[out++] = bottom;
            if (c == mColumns - 1)
                mVertices[out++] = bottom;
        }
    }
    Tavrin::drawTexturedStrip(unsigned(mTexture->getGLName()), mVertices.data(), int(out));
}

} // namespace Varno
