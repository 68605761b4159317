// The effect particle pool: taking and freeing slots, the per-frame step,
// the fades and size phases, and the quads it queues in a sprite batch.
#include "engine/particles/ParticleSet.h"

#include "engine/core/Logger.h"

#include <cmath>

namespace Tavrin {

namespace {
// A quarter turn in radians; the curved size phases scale their 0..1 progress by it, so both
// curves still run from 0 to 1.
float const HALF_PI = 1.5707963f;
}

// The pool's -1 keeps every loop from visiting a slot until one is taken. A spin factor of 1
// leaves omega undamped.
ParticleSet::ParticleSet(unsigned maxParticles)
    : mPool(maxParticles, -1)
    , mMaxParticles(maxParticles)
    , mOmegaDamping(1.0f)
{
}

ParticleSet::~ParticleSet() {}

// Works once per set: a nonzero count fills the pool for good, while 0 leaves it empty and open to
// another call. A set built with a nonzero size is refused here too.
void ParticleSet::initParticles(unsigned count)
{
    if (!mPool.empty()) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Particle set already holds %u particles, not filled again",
                       mPool.size());
        return;
    }
    mPool.insertFront(count);
    mMaxParticles = count;
}

// Slots are reused front first, so the one freed last is handed out next; an index kept after its
// particle died may then name a different particle.
bool ParticleSet::addParticle(float mass, Vector2 const& pos, Vector2 const& oldPos, float angle,
                              Vector2 const& size, Vector2 const& vel, Vector2 const& force, float life,
                              float omega, int textureIndex, int& index)
{
    int32_t const slot = mPool.take();
    index = int(slot);
    if (slot < 0)
        return false;
    mPool[slot].spawn(mass, pos, oldPos, angle, size, vel, force, life, omega, textureIndex);
    return true;
}

void ParticleSet::removeParticle(int32_t index)
{
    // Releasing a dead slot would list it as free twice and lower the live count again, so two
    // later particles could share one record.
    Particle const* p = mPool.find(index);
    if (p != nullptr && p->alive)
        mPool.release(index);
}

// Dead slots inside the pool are returned too, so callers have to check alive themselves.
Particle* ParticleSet::getParticle(int32_t index)
{
    return mPool.find(index);
}

Particle const* ParticleSet::getParticle(int32_t index) const
{
    return mPool.find(index);
}

void ParticleSet::updateParticles(float dt)
{
    float const keep = 1.0f - mIntegrator.getDamping();
    // The bound is read afresh each pass because liveThrough may free the highest slot and lower
    // it.
    for (int32_t i = 0; i < mPool.visitEnd(); ++i) {
        if (!mPool.liveThrough(i, dt))
            continue;
        Particle& p = mPool[i];
        if (p.omega != 0.0f) {
            // Damped before it is applied: omega 10 with factor 0.5 turns the angle by 5 in this
            // step.
            p.omega *= mOmegaDamping;
            p.angle += p.omega;
        }
        // Turns the accumulated force into an acceleration; an inverse mass of 0 makes the
        // particle ignore forces.
        p.force *= p.invMass;
        Vector2 const old = p.pos;
        // Motion comes from the last displacement, not from vel, which is only derived afterwards.
        // With pos 10, oldPos 8, keep 0.9 and no force, the new pos is 11.8.
        p.pos = old + (old - p.oldPos) * keep + (p.force * dt) * dt;
        p.oldPos = old;
        // A step of no time keeps the last velocity instead of dividing by zero.
        if (dt != 0.0f)
            p.vel = (p.pos - p.oldPos) / dt;
        // Forces last one step, so a lasting push such as gravity must be added again before each
        // update.
        p.force = Vector2();
    }
    if (!mUpdateCallback.isNull()) {
        ParticleSetCallbackParameters record;
        record.particleSet = this;
        mUpdateCallback->invoke(&record);
    }
}

// Alpha is scaled along with the colour channels. Zero, negative and NaN products all end at 0,
// since the test is written as "not greater than zero".
Color ParticleSet::_scaleColor(Color const& base, float factor)
{
    auto channel = [factor](uint8_t value) -> uint8_t {
        float const scaled = float(value) * factor;
        // Compared as floats first: a huge factor must not overflow the conversion.
        if (!(scaled > 0.0f))
            return 0;
        if (scaled >= 255.0f)
            return 255;
        return uint8_t(scaled);
    };
    return Color(channel(base.r), channel(base.g), channel(base.b), channel(base.a));
}

Vector2 ParticleSet::_turn(Vector2 const& offset, float degrees)
{
    float const a = degrees * DEGREES_TO_RADIANS;
    float const c = std::cos(a);
    float const s = std::sin(a);
    return Vector2(offset.x * c - offset.y * s, offset.x * s + offset.y * c);
}

Color ParticleSet::_getParticleColor(Particle const* particle, Color const& base) const
{
    float const age = particle->lifeTime - particle->lifeLeft;
    // Without a fade-in time the quotient means nothing; only the end fade applies.
    if (particle->fadeInTime != 0.0f) {
        // The fade-in returns before the end fade is looked at, so the two never multiply. With
        // lifeTime 4, lifeLeft 3.5 and fadeInTime 1, age is 0.5 and the factor is 0.5.
        float const f = age / particle->fadeInTime;
        if (f <= 0.0f)
            return _scaleColor(base, 0.0f);
        if (f < 1.0f)
            return _scaleColor(base, f);
    }
    if (particle->fadeOutTime == 0.0f)
        return base;
    return _scaleColor(base, particle->lifeLeft / particle->fadeOutTime);
}

void ParticleSet::_drawParticle(SpriteBatch& batch, SharedPtr<Texture> const& texture, Particle const& p,
                                Color const& color, int layer, float scale, bool fade) const
{
    // The offset turns with the particle, so an off-centre quad swings around pos; scale changes
    // the quad's size but not this offset.
    Vector2 const centre = p.pos + _turn(p.offset, p.angle);
    Vector2 size = p.size;
    Color colour = color;
    // An exact compare works because ageing leaves lives of 0 or less untouched. Such particles
    // skip both the size phases and the fade.
    if (p.lifeLeft != -1.0f) {
        float const age = p.lifeTime - p.lifeLeft;
        if (p.apexStart > age) {
            // A phase of no length would divide by zero; it starts and ends at once.
            float t = p.apexStart != 0.0f ? age / p.apexStart : 0.0f;
            // Fast at first, then easing into full size: halfway through, t becomes about 0.71
            // instead of 0.5.
            if (p.sizeSlerpStart)
                t = std::sin(t * HALF_PI);
            size = p.startSize + (p.size - p.startSize) * t;
        } else if (age >= p.apexEnd) {
            float const length = p.lifeTime - p.apexEnd;
            float t = length != 0.0f ? (age - p.apexEnd) / length : 0.0f;
            // Slow at first, then speeding up. With lifeTime 6, apexEnd 4 and age 5, t goes from
            // 0.5 to about 0.29, so size 10 growing to 20 is about 12.9.
            if (p.sizeSlerpEnd)
                t = 1.0f - std::cos(t * HALF_PI);
            size = p.size + (p.growToSize - p.size) * t;
        }
        if (fade)
            colour = _getParticleColor(&p, color);
    }
    batch.drawQuad(layer, texture, centre, p.angle * DEGREES_TO_RADIANS, size * scale, colour, VCBM_MODULATE);
}

void ParticleSet::drawParticles(SpriteBatch& batch, SharedPtr<Texture> texture, Color const& color, int layer,
                                float scale, bool fade)
{
    for (int32_t i = 0; i < mPool.visitEnd(); ++i) {
        // Freed slots below the highest index stay in the visited range and must be skipped.
        if (mPool[i].alive)
            _drawParticle(batch, texture, mPool[i], color, layer, scale, fade);
    }
}

void ParticleSet::drawParticles(SpriteBatch& batch, SharedPtr<Texture> texture, Color const& color, int layer)
{
    drawParticles(batch, texture, color, layer, 1.0f, true);
}

void ParticleSet::drawParticles(SpriteBatch& batch, std::vector<SharedPtr<Texture>> const& textures, Color const& color,
                                int layer)
{
    // Limits the warning to one per draw call, however many particles have a bad index.
    bool reported = false;
    for (int32_t i = 0; i < mPool.visitEnd(); ++i) {
        Particle const& p = mPool[i];
        if (!p.alive)
            continue;
        // The sign is tested first because a negative index converted to size_t would become a
        // huge number.
        if (p.textureIndex < 0 || size_t(p.textureIndex) >= textures.size()) {
            if (!reported)
                Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Particle %d asks for texture %d of %u, not drawn", int(i),
                               int(p.textureIndex), unsigned(textures.size()));
            reported = true;
            continue;
        }
        _drawParticle(batch, textures[size_t(p.textureIndex)], p, color, layer, 1.0f, true);
    }
}

} // namespace Tavrin
