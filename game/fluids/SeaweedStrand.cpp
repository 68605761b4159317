// The strand's substeps, constraints, finger drag and band.
#include "game/fluids/SeaweedStrand.h"

#include "engine/core/Logger.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/TexturedStrip.h"

#include <algorithm>
#include <cmath>

namespace Varno {

using Tavrin::Particle;
using Tavrin::Vector2;

// Simulates a strand as a chain of particles held at particle 0 and draws it as a textured band.
// init must come before update, since it fills the particle set and sizes the vertex buffer. Each
// update runs substeps of forces, integration and constraint passes, then puts the base back.
// Touches and added forces change only a particle's oldPos or force, which later substeps turn
// into motion.
SeaweedStrand::SeaweedStrand()
    : mWidth(1.0f)
    , mSegmentCount(5)
    , mSegmentLength(0.2f)
    , mSwayForce(300.0f)
    , mSwayPhase(0.0f)
    , mParticleSet(0)
    , mGravity(-300.0f)
    , mGravityXScale(0.0f)
    , mDampingFactor(0.92f)
    , mConstraintIterations(3)
    , mSubsteps(6)
    , mStiffness(0.4f)
    , mVertexCount(0)
{
}

bool SeaweedStrand::init(float width, float length, int segments, Vector2 const& base, float mass, float phase,
                         Vector2 direction)
{
    // The sway pushes particles 1 and 2, so both must exist. The count of 0 left by a refusal
    // makes update and draw return early.
    if (segments < 2) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "SeaweedStrand: %d segments refused, at least 2 sway", segments);
        mSegmentCount = 0;
        return false;
    }
    mSwayPhase = phase;
    mGravity *= Tavrin::ScreenCoord::sResConvert.y;
    mWidth = width;
    mSegmentCount = segments;
    mSegmentLength = length / float(segments);
    mBasePosition = base;
    mParticleSet.initParticles(unsigned(segments + 1));
    for (int i = 0; i <= segments; ++i) {
        Vector2 const pos = base + direction * (float(i) * mSegmentLength);
        int index = -1;
        mParticleSet.addParticle(i == 0 ? 0.0f : mass, pos, pos, 0.0f, Vector2(5, 5), Vector2(), Vector2(), -1.0f,
                                 0.0f, 0, index);
    }
    // Two vertices per particle plus a repeat at each end: 5 segments have 6 particles and need
    // 14. _buildBand must write exactly this many.
    mVertexCount = (segments + 2) * 2;
    mVertices.assign(size_t(mVertexCount), Tavrin::PositionTextureColorVert());
    return true;
}

Vector2 const* SeaweedStrand::getPointPosition(int index) const
{
    Particle const* p = index <= mSegmentCount ? mParticleSet.getParticle(index) : nullptr;
    return p != nullptr ? &p->pos : nullptr;
}

void SeaweedStrand::addForce(int index, Vector2 const& force)
{
    if (Particle* p = index >= 0 && index <= mSegmentCount ? mParticleSet.getParticle(index) : nullptr)
        p->force += force;
}

void SeaweedStrand::setBottomPosition(Vector2 const& p)
{
    mBasePosition = p;
    if (Particle* pin = mSegmentCount > 0 ? mParticleSet.getParticle(0) : nullptr) {
        // Moving both positions leaves the base no velocity, which is held as pos minus oldPos.
        pin->pos = p;
        pin->oldPos = p;
    }
}

void SeaweedStrand::update(float dt)
{
    if (mSegmentCount < 2)
        return;
    // Advanced once per update, so all substeps share one sway value.
    mSwayPhase += dt;
    for (int s = 0; s < mSubsteps; ++s) {
        _applySpringForces();
        mParticleSet.updateParticles(dt);
        for (int c = 0; c < mConstraintIterations; ++c)
            _applyPositionConstraints();
    }
    // Gravity is added to particle 0 too, so the base is restored after the substeps.
    setBottomPosition(mBasePosition);
}

void SeaweedStrand::_applySpringForces()
{
    for (int i = 0; i <= mSegmentCount; ++i)
        mParticleSet.getParticle(i)->force += Vector2(mGravity * mGravityXScale, mGravity);
    // A product of two sines stays within -1..1, so the push never exceeds mSwayForce in size.
    float const sway = std::sin(mSwayPhase) * std::sin(3.0f * (mSwayPhase + 0.5759587f)) * mSwayForce;
    mParticleSet.getParticle(1)->force.x += sway;
    mParticleSet.getParticle(2)->force.x += sway;
    for (int i = 0; i <= mSegmentCount; ++i) {
        Particle& p = *mParticleSet.getParticle(i);
        // Shrinks the implied velocity: at 0.92, an oldPos 10 behind ends 9.2 behind. It acts in
        // every substep, so changing mSubsteps changes the drag.
        p.oldPos = p.pos + (p.oldPos - p.pos) * mDampingFactor;
    }
}

void SeaweedStrand::_applyPositionConstraints()
{
    for (int i = 0; i < mSegmentCount; ++i) {
        Particle& a = *mParticleSet.getParticle(i);
        Particle& b = *mParticleSet.getParticle(i + 1);
        Vector2 const d = b.pos - a.pos;
        float const length = d.length();
        // Coincident points have no direction; keeping d avoids dividing by zero.
        Vector2 const n = length > 1e-8f ? d / length : d;
        // Each end's share: a 0.2 segment stretched to 0.3 at stiffness 0.4 gives 0.02. In the
        // first segment b takes both shares, as the base must not move.
        float const c = (length - mSegmentLength) * mStiffness * 0.5f;
        if (i == 0) {
            b.pos -= n * (2.0f * c);
        } else {
            a.pos += n * c;
            b.pos -= n * c;
        }
    }
}

void SeaweedStrand::handleTouchMoved(Vector2 const& pos, Vector2 const& previous)
{
    float const reach = 2.0f * mSegmentLength;
    Vector2 const delta = pos - previous;
    for (int i = 1; i <= mSegmentCount; ++i) {
        Particle& p = *mParticleSet.getParticle(i);
        float const distance = (p.pos - pos).length();
        if (!(distance <= reach) || reach <= 0.0f)
            continue;
        // The pull fades with distance but not below 0.3: half the reach gives 0.5, nine tenths
        // gives 0.3.
        float const w = std::min(1.0f, std::max(0.3f, 1.0f - distance / reach));
        // Shifting oldPos back adds velocity along the drag without a jump: a drag of 10 at weight
        // 0.5 shifts it by 0.3.
        p.oldPos -= delta * (0.06f * w);
    }
}

void SeaweedStrand::_buildBand()
{
    Vector2 const uvMin = mTexture.isNull() ? Vector2(0, 0) : mTexture->getMinUV();
    Vector2 const uvMax = mTexture.isNull() ? Vector2(1, 1) : mTexture->getMaxUV();
    int const n = mSegmentCount;
    size_t out = 0;
    for (int i = 0; i <= n; ++i) {
        Vector2 const here = mParticleSet.getParticle(i)->pos;
        // The tip has no next particle, so it takes its direction from the one before.
        Vector2 t = i < n ? mParticleSet.getParticle(i + 1)->pos - here : here - mParticleSet.getParticle(i - 1)->pos;
        t.normalise();
        Vector2 const side = Vector2(-t.y, t.x) * (mWidth * 0.5f);
        // Runs from uvMax.y at the base to uvMin.y at the tip.
        float const v = uvMax.y - (uvMax.y - uvMin.y) * float(i) / float(n);
        Tavrin::PositionTextureColorVert left{here.x + side.x, here.y + side.y, uvMin.x, v, 255, 255, 255, 255};
        Tavrin::PositionTextureColorVert right{here.x - side.x, here.y - side.y, uvMax.x, v, 255, 255, 255, 255};
        if (i == 0)
            mVertices[out++] = left;
        mVertices[out++] = left;
        mVertices[out++] = right;
        if (i == n)
            mVertices[out++] = right;
    }
}

void SeaweedStrand::draw(Tavrin::SpriteBatch*)
{
    if (mSegmentCount < 2 || mTexture.isNull() || mTexture->getGLName() < 0)
        return;
    _buildBand();
    Tavrin::drawTexturedStrip(unsigned(mTexture->getGLName()), mVertices.data(), mVertexCount);
}

} // namespace Varno
