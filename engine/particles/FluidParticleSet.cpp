// The fluid particle pool: slots, the Verlet step and the teardrop writers.
#include "engine/particles/FluidParticleSet.h"

#include "engine/core/Logger.h"
#include "engine/particles/FastSqrt.h"
#include "engine/particles/FluidParticleSetCallbackParameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tavrin {

namespace {
// S is the sine and cosine of 45 degrees, the diagonal corners of a unit octagon. T is (1 - S) /
// 2, the same corner moved into the 0..1 texture square.
float const S = 0.70710677f;
float const T = 0.14644662f;
double const QUARTER_TURN = 1.57079633;

uint8_t channelToward(uint8_t a, uint8_t b, float t)
{
    // Truncation is toward zero in both directions: from 10 to 20 at 0.55 the step is 5, giving
    // 15, and from 20 to 10 it is -5, also giving 15. The clamp keeps the cast to a byte in range.
    float const value = float(a) + std::trunc((float(b) - float(a)) * t);
    return uint8_t(std::min(255.0f, std::max(0.0f, value)));
}

// The octagon turned so that corner 0 points from the head toward the tail.
void turnOffsets(Vector2 const* offsets, Vector2 const& head, Vector2 const& tail, Vector2* turned)
{
    // Corner 0 is (0, 1), already a quarter turn from the x axis, so that much is taken off the
    // direction. With the tail straight to the right the angle is -90 degrees and corner 0 becomes
    // (1, 0).
    float const angle = float(std::atan2(double(tail.y - head.y), double(tail.x - head.x)) - QUARTER_TURN);
    float const c = std::cos(angle);
    float const s = std::sin(angle);
    for (int k = 0; k < 8; ++k)
        turned[k] = Vector2(offsets[k].x * c - offsets[k].y * s, offsets[k].x * s + offsets[k].y * c);
}

PositionTextureColorVert makeVert(Vector2 const& p, Vector2 const& uv, Color const& colour)
{
    PositionTextureColorVert v;
    v.x = p.x;
    v.y = p.y;
    v.u = uv.x;
    v.v = uv.y;
    v.setColor(colour);
    return v;
}

// Corner 0 twice, 1 to 7, 7 twice: the doubled ends join the strips.
void writeStrip(PositionTextureColorVert* out, Vector2 const* corners, Vector2 const* uvs, Color const& colour)
{
    // Repeating the first and last corner makes triangles without area between neighbours, so many
    // teardrops can be drawn as one strip without visible links.
    out[0] = makeVert(corners[0], uvs[0], colour);
    for (int k = 0; k < 8; ++k)
        out[k + 1] = makeVert(corners[k], uvs[k], colour);
    out[9] = out[8];
}

// The eight corners alone, for drawing through the list from writeTeardropIndices, which needs no
// doubled ends.
void writeCorners(PositionTextureColorVert* out, Vector2 const* corners, Vector2 const* uvs, Color const& colour)
{
    for (int k = 0; k < 8; ++k)
        out[k] = makeVert(corners[k], uvs[k], colour);
}
} // namespace

// The order zigzags from the tail tip (0, 1) down to (0, -1), left then right, so that consecutive
// corners form a strip covering the octagon. The writers rely on it: corners 0 to 2 go to the tail
// side, 3 to 7 round the head.
Vector2 const FluidParticleSet::mTeardropOffsets[8] = {
    Vector2(0.0f, 1.0f), Vector2(-S, S), Vector2(S, S),   Vector2(-1.0f, 0.0f),
    Vector2(1.0f, 0.0f), Vector2(-S, -S), Vector2(S, -S), Vector2(0.0f, -1.0f),
};
// Each is the matching offset times 0.5 plus 0.5: (-S, S) becomes (T, 1 - T). The two tables must
// keep the same order.
Vector2 const FluidParticleSet::mTeardropUVs[8] = {
    Vector2(0.5f, 1.0f), Vector2(T, 1.0f - T), Vector2(1.0f - T, 1.0f - T), Vector2(0.0f, 0.5f),
    Vector2(1.0f, 0.5f), Vector2(T, T),        Vector2(1.0f - T, T),        Vector2(0.5f, 0.0f),
};

// mHighestIndex is 0 even with no particle alive; the loops then look at slot 0 at most and skip
// it as dead.
FluidParticleSet::FluidParticleSet() : mHighestIndex(0), mLiveCount(0), mMaxParticles(0) {}

// Adds count slots to the pool; existing particles keep their indices. The vector may move its
// storage, so references to particles do not survive this call.
void FluidParticleSet::initParticles(unsigned count)
{
    size_t const first = mParticles.size();
    mParticles.insert(mParticles.end(), count, FluidParticle());
    std::vector<int32_t> added;
    added.reserve(count);
    // Listed highest first because takeSlot takes from the back: three slots in an empty pool are
    // listed 2, 1, 0 and handed out 0, 1, 2.
    for (size_t i = first + count; i > first; --i)
        added.push_back(int32_t(i - 1));
    // The new slots go behind the free ones already listed, lowest first.
    mFreeIndices.insert(mFreeIndices.begin(), added.begin(), added.end());
    // A slot is listed at most once, so with this reserve releaseSlot can append without
    // allocating.
    mFreeIndices.reserve(mParticles.size());
    mMaxParticles = unsigned(mParticles.size());
}

// Hands out the slot at the back of the free list, which is the one released last if there is one.
// Returns -1 when the pool is used up.
int32_t FluidParticleSet::takeSlot()
{
    if (mFreeIndices.empty())
        return -1;
    int32_t const slot = mFreeIndices.back();
    mFreeIndices.pop_back();
    FluidParticle& p = mParticles[size_t(slot)];
    // Only these two fields are written; position, velocity, temperature and the rest still hold
    // what the slot had before.
    p.alive = true;
    p.useForce = true;
    ++mLiveCount;
    // Raises the upper bound of the slots that the update and draw loops visit.
    if (uint32_t(slot) > uint32_t(mHighestIndex))
        mHighestIndex = slot;
    return slot;
}

bool FluidParticleSet::releaseSlot(int32_t index)
{
    // Refusing a dead slot keeps it from being listed twice, which would hand the same slot to two
    // particles and spoil the live count.
    if (index < 0 || size_t(index) >= mParticles.size() || !mParticles[size_t(index)].alive)
        return false;
    mParticles[size_t(index)].alive = false;
    --mLiveCount;
    mFreeIndices.push_back(index);
    // Moves the bound down to the next live slot: with 0, 2 and 5 alive, releasing 5 passes over 4
    // and 3 and stops at 2. It stops at 0 whether or not that slot is alive.
    if (index != 0 && index == mHighestIndex) {
        int32_t lower = index - 1;
        while (lower > 0 && !mParticles[size_t(lower)].alive)
            --lower;
        mHighestIndex = lower;
    }
    return true;
}

// Moves each live particle by its last displacement, less damping, plus force times invMass times
// dt squared. The displacement is repeated as it is, not scaled by dt, so the motion assumes steps
// of even length.
void FluidParticleSet::updateParticles(float dt)
{
    float const keep = 1.0f - mIntegrator.getDamping();
    // A step of no time keeps the last velocities instead of dividing by zero.
    float const inverseDt = dt > 0.0f ? 1.0f / dt : 0.0f;
    // The size limit matters for an empty pool, where mHighestIndex + 1 is 1 but there is no slot
    // 0.
    int32_t const end = std::min<int32_t>(mHighestIndex + 1, int32_t(mParticles.size()));
    for (int32_t i = 0; i < end; ++i) {
        FluidParticle& p = mParticles[size_t(i)];
        if (!p.alive)
            continue;
        // From here on force holds an acceleration; an invMass of 0 makes it zero.
        p.force *= p.invMass;
        Vector2 const old = p.pos;
        // With a damping of 0.1 and no force, a particle that went from x 9 to 10 moves on to
        // 10.9.
        p.pos = Vector2(old.x + (old.x - p.oldPos.x) * keep + p.force.x * dt * dt,
                        old.y + (old.y - p.oldPos.y) * keep + p.force.y * dt * dt);
        // Set after the new position, which still needs the earlier oldPos.
        p.oldPos = old;
        if (dt > 0.0f)
            p.vel = (p.pos - p.oldPos) * inverseDt;
        // Cleared so that owners add up the next step's forces from zero.
        p.force = Vector2();
    }
    // Runs once after the whole loop, so the callback sees all particles moved. The record lives
    // on the stack and is valid only during the call.
    if (!mUpdateCallback.isNull()) {
        FluidParticleSetCallbackParameters record;
        record.particleSet = this;
        mUpdateCallback->invoke(&record);
    }
}

Color FluidParticleSet::blendColor(Color const& a, Color const& b, float t)
{
    // Callers may pass a weight outside 0..1, as the speed blend does, and get one of the end
    // colours.
    t = std::min(1.0f, std::max(0.0f, t));
    return Color(channelToward(a.r, b.r, t), channelToward(a.g, b.g, t), channelToward(a.b, b.b, t),
                 channelToward(a.a, b.a, t));
}

// Writes 18 indices per teardrop, six triangles over its eight corners, in place of a joined
// strip. The result can be below the number asked for, and only that many teardrops have indices.
unsigned FluidParticleSet::writeTeardropIndices(uint16_t* out, unsigned teardrops)
{
    // Indices are 16 bits wide: with eight corners each, 8192 teardrops fit and the last index is
    // 8191 * 8 + 7 = 65535.
    unsigned const fitting = std::min(teardrops, 65536u / unsigned(CORNERS_PER_TEARDROP));
    for (unsigned t = 0; t < fitting; ++t) {
        uint16_t const base = uint16_t(t * unsigned(CORNERS_PER_TEARDROP));
        // For the second teardrop, base 8, the first two triangles are 9, 8, 10 and 9, 10, 11,
        // which keeps the winding of the joined strip.
        for (uint16_t k = 0; k < 6; ++k) {
            // The joined strip holds corner k at place 10 t + 1 + k: an even k
            // starts one of its odd triangles, whose first two corners GL swaps.
            bool const swapped = (k % 2) == 0;
            *out++ = uint16_t(base + k + (swapped ? 1 : 0));
            *out++ = uint16_t(base + k + (swapped ? 0 : 1));
            *out++ = uint16_t(base + k + 2);
        }
    }
    return fitting;
}

// Must pass before _selected runs, since an every of 0 would divide by zero there.
bool FluidParticleSet::_everyUsable(int every)
{
    if (every >= 1)
        return true;
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Fluid teardrops asked for every %d particles, none drawn", every);
    return false;
}

bool FluidParticleSet::_selected(int32_t index, int every, bool pickMultiples) const
{
    if (!mParticles[size_t(index)].alive)
        return false;
    // Chooses by slot index, not by a count of live particles. With every 3, true takes slots 0,
    // 3, 6 and false takes 1, 2, 4, 5, so two calls split the set without overlap. With every 1,
    // false takes none.
    return ((index % every) == 0) == pickMultiples;
}

// Keeps the index inside the eight trail entries.
int FluidParticleSet::_clampTrail(int trailIndex)
{
    return std::min(7, std::max(0, trailIndex));
}

// Builds one teardrop from three points, narrowing toward the tail as it stretches. The caller
// must have room for the number of vertices that the layout writes.
void FluidParticleSet::_drawIntoVertBuffer(PositionTextureColorVert* verts, Color const& colour,
                                           Vector2 const& head, Vector2 const& middle, Vector2 const& tail,
                                           float radius, float extraRadius, TeardropLayout layout)
{
    // k is the stretch, reaching 1 when the tail is three radii away. With radius 2 and a tail 3
    // units off, k is 0.5 and the radii are 2 at the head, 1.5 in the middle and 1.3 at the tail.
    // A radius of 0 skips the division.
    float k = radius > 0.0f ? (tail - head).length() / (3.0f * radius) : 0.0f;
    k = std::min(1.0f, std::max(0.0f, k));
    // extraRadius is added after the narrowing, so it widens head, middle and tail by the same
    // amount.
    float const headRadius = radius + extraRadius;
    float const middleRadius = radius * (1.0f - 0.5f * k) + extraRadius;
    float const tailRadius = radius * (1.0f - 0.7f * k) + extraRadius;
    Vector2 turned[8];
    turnOffsets(mTeardropOffsets, head, tail, turned);
    Vector2 corners[8];
    // One corner caps the tail, two sit at the middle point and the other five surround the head.
    corners[0] = tail + turned[0] * tailRadius;
    corners[1] = middle + turned[1] * middleRadius;
    corners[2] = middle + turned[2] * middleRadius;
    for (int c = 3; c < 8; ++c)
        corners[c] = head + turned[c] * headRadius;
    if (layout == TL_CORNERS)
        writeCorners(verts, corners, mTeardropUVs, colour);
    else
        writeStrip(verts, corners, mTeardropUVs, colour);
}

// The simpler teardrop without a middle point. Head and tail closer than the threshold give a
// plain, unturned octagon round the head.
void FluidParticleSet::_twoPointTeardrop(Vector2 const* offsets, Vector2 const& head, Vector2 const& tail,
                                         float radius, float thresholdSqr, Vector2* corners)
{
    Vector2 const d = tail - head;
    Vector2 turned[8];
    // Both sides are squared, which spares a square root.
    if (d.x * d.x + d.y * d.y > thresholdSqr) {
        turnOffsets(offsets, head, tail, turned);
        // Three corners move to the tail at 0.3 of the radius, so the shape tapers from the full
        // head.
        for (int c = 0; c < 3; ++c)
            corners[c] = tail + turned[c] * (0.3f * radius);
    } else {
        for (int c = 0; c < 8; ++c)
            turned[c] = offsets[c];
        for (int c = 0; c < 3; ++c)
            corners[c] = head + turned[c] * radius;
    }
    // Shared by both branches, each of which has filled all eight turned offsets.
    for (int c = 3; c < 8; ++c)
        corners[c] = head + turned[c] * radius;
}

// Common loop of the vertex writers: pick supplies colour and radius for a particle, the rest is
// the same for all of them. count is both start and result, so successive calls append to one
// buffer.
template <typename ColourAndRadius>
void FluidParticleSet::_fillVerts(PositionTextureColorVert* verts, unsigned room, unsigned& count, int every,
                                  bool pickMultiples, int trailIndex, float extraRadius, TeardropLayout layout,
                                  ColourAndRadius pick) const
{
    if (!_everyUsable(every))
        return;
    int const tail = _clampTrail(trailIndex);
    // Integer halving: a tail of 7 takes trail[3] as the middle point, a tail of 1 takes trail[0].
    int const middle = tail / 2;
    // Must agree with what _drawIntoVertBuffer writes for this layout, as it drives both the room
    // check and the advance of count.
    unsigned const size = unsigned(layout == TL_CORNERS ? CORNERS_PER_TEARDROP : VERTS_PER_TEARDROP);
    int32_t const end = std::min<int32_t>(mHighestIndex + 1, int32_t(mParticles.size()));
    for (int32_t i = 0; i < end; ++i) {
        if (!_selected(i, every, pickMultiples))
            continue;
        // The first test guards the second: with count above room the unsigned difference would
        // wrap to a huge value and pass. Teardrops already written stay counted.
        if (count > room || room - count < size) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Fluid vertex room of %u is full, later teardrops dropped", room);
            return;
        }
        FluidParticle const& p = mParticles[size_t(i)];
        Color colour;
        float radius = 0.0f;
        pick(p, colour, radius);
        _drawIntoVertBuffer(verts + count, colour, p.pos, p.trail[middle], p.trail[tail], radius, extraRadius,
                            layout);
        count += size;
    }
}

// Common loop of the byte writers. It writes from the start of destination, uses the two-point
// shape and returns the bytes written.
template <typename ColourAndRadius>
size_t FluidParticleSet::_writeBytes(void* destination, size_t room, int every, bool pickMultiples,
                                     int trailIndex, ColourAndRadius pick) const
{
    if (!_everyUsable(every))
        return 0;
    int const tail = _clampTrail(trailIndex);
    unsigned char* out = static_cast<unsigned char*>(destination);
    size_t written = 0;
    int32_t const end = std::min<int32_t>(mHighestIndex + 1, int32_t(mParticles.size()));
    for (int32_t i = 0; i < end; ++i) {
        if (!_selected(i, every, pickMultiples))
            continue;
        // written grows only after this test has passed, so it never exceeds room and the
        // difference cannot wrap.
        if (room - written < BYTES_PER_TEARDROP) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Fluid byte room of %u is full, later teardrops dropped", unsigned(room));
            break;
        }
        FluidParticle const& p = mParticles[size_t(i)];
        Color colour;
        float radius = 0.0f;
        pick(p, colour, radius);
        Vector2 corners[8];
        // The threshold is a squared distance: the drop stretches once the tail is more than 0.7
        // radii from the head.
        _twoPointTeardrop(mTeardropOffsets, p.pos, p.trail[tail], radius, (0.7f * radius) * (0.7f * radius),
                          corners);
        PositionTextureColorVert strip[VERTS_PER_TEARDROP];
        writeStrip(strip, corners, mTeardropUVs, colour);
        // Building the strip locally and copying it means destination needs no particular
        // alignment.
        std::memcpy(out + written, strip, BYTES_PER_TEARDROP);
        written += BYTES_PER_TEARDROP;
    }
    return written;
}

namespace {
// Only the sign counts: below 0 gives first, above 0 gives third, and exactly 0 gives second.
Color byTemperature(float temperature, Color const& first, Color const& second, Color const& third)
{
    if (temperature < 0.0f)
        return first;
    if (temperature > 0.0f)
        return third;
    return second;
}

// Two blends in a row: density moves the colour from first to second, then colorBlend moves that
// result toward third. At a colorBlend of 1 only third is left, whatever the density.
Color byDensity(FluidParticle const& p, Color const& first, Color const& second, Color const& third, float low,
                float high)
{
    Color const base = FluidParticleSet::blendColor(first, second, FluidParticleSet::rangeWeight(p.density, low, high));
    return FluidParticleSet::blendColor(base, third, p.colorBlend);
}
} // namespace

void FluidParticleSet::drawIntoVertBuffer(PositionTextureColorVert* verts, unsigned room, unsigned& count,
                                          Color const& first, Color const& second, Color const& third, int every,
                                          bool pickMultiples, int trailIndex, float extraRadius,
                                          TeardropLayout layout) const
{
    _fillVerts(verts, room, count, every, pickMultiples, trailIndex, extraRadius, layout,
               [&](FluidParticle const& p, Color& colour, float& radius) {
                   colour = byTemperature(p.temperature, first, second, third);
                   // size holds the full width, so half of it is the radius.
                   radius = p.size.x * 0.5f;
               });
}

void FluidParticleSet::drawIntoVertBuffer(PositionTextureColorVert* verts, unsigned room, unsigned& count,
                                          Color const& first, Color const& second, Color const& third,
                                          float densityLow, float densityHigh, int every, bool pickMultiples,
                                          int trailIndex, float extraRadius, TeardropLayout layout) const
{
    _fillVerts(verts, room, count, every, pickMultiples, trailIndex, extraRadius, layout,
               [&](FluidParticle const& p, Color& colour, float& radius) {
                   colour = byDensity(p, first, second, third, densityLow, densityHigh);
                   radius = p.size.x * 0.5f;
               });
}

void FluidParticleSet::drawIntoVertBuffer(PositionTextureColorVert* verts, unsigned room, unsigned& count,
                                          Color const& first, Color const& second, Color const& third,
                                          float densityLow, float densityHigh, float radiusLow, float radiusHigh,
                                          int every, bool pickMultiples, int trailIndex, float extraRadius,
                                          TeardropLayout layout) const
{
    _fillVerts(verts, room, count, every, pickMultiples, trailIndex, extraRadius, layout,
               [&](FluidParticle const& p, Color& colour, float& radius) {
                   colour = byDensity(p, first, second, third, densityLow, densityHigh);
                   // Radius and colour follow the same density weight: at 0.5, radii of 2 and 6
                   // give 4.
                   radius = radiusLow + rangeWeight(p.density, densityLow, densityHigh) * (radiusHigh - radiusLow);
               });
}

size_t FluidParticleSet::writeIntoBuffer(void* destination, size_t room, Color const& first, Color const& second,
                                         Color const& third, int every, bool pickMultiples, int trailIndex) const
{
    // Same colour and radius rule as the temperature overload of drawIntoVertBuffer, but in the
    // two-point shape.
    return _writeBytes(destination, room, every, pickMultiples, trailIndex,
                       [&](FluidParticle const& p, Color& colour, float& radius) {
                           colour = byTemperature(p.temperature, first, second, third);
                           radius = p.size.x * 0.5f;
                       });
}

size_t FluidParticleSet::writeIntoBuffer(void* destination, size_t room, Color const& first, Color const& second,
                                         Color const& third, float densityLow, float densityHigh, int every,
                                         bool pickMultiples, int trailIndex) const
{
    return _writeBytes(destination, room, every, pickMultiples, trailIndex,
                       [&](FluidParticle const& p, Color& colour, float& radius) {
                           colour = byDensity(p, first, second, third, densityLow, densityHigh);
                           radius = p.size.x * 0.5f;
                       });
}

size_t FluidParticleSet::writeIntoBuffer(void* destination, size_t room, Color const& first, Color const& second,
                                         Color const& third, float densityLow, float densityHigh, float radiusLow,
                                         float radiusHigh, int every, bool pickMultiples, int trailIndex) const
{
    return _writeBytes(destination, room, every, pickMultiples, trailIndex,
                       [&](FluidParticle const& p, Color& colour, float& radius) {
                           colour = byDensity(p, first, second, third, densityLow, densityHigh);
                           // Replaces the particle's own size with a radius derived from density.
                           radius = radiusLow + rangeWeight(p.density, densityLow, densityHigh) * (radiusHigh - radiusLow);
                       });
}

void FluidParticleSet::_batchTeardrop(SpriteBatch& batch, SharedPtr<Texture> const& texture,
                                      FluidParticle const& p, float radius, Color const& colour, int layer) const
{
    Vector2 corners[8];
    // The tail is the second newest trail point, and the drop stretches once that is more than one
    // full radius away; closer, it stays an octagon.
    _twoPointTeardrop(SpriteBatch::mTeardropOffsets, p.pos, p.trail[1], radius, radius * radius, corners);
    // drawVerts takes a colour for each corner, so the single colour is repeated eight times.
    Color colours[8];
    for (Color& c : colours)
        c = colour;
    // Joined, the eight corners become the ten strip vertices of one teardrop.
    batch.drawVerts(layer, texture, 8, true, corners, SpriteBatch::mTeardropUVs, colours, VCBM_MODULATE);
}

void FluidParticleSet::drawParticles(SpriteBatch& batch, SharedPtr<Texture> const& texture, Color const& first,
                                     Color const& second, int layer, float speedLow, float speedRange) const
{
    // A mask of 0 leaves no slot out.
    drawParticles(batch, texture, first, second, layer, speedLow, speedRange, 0);
}

// Draws plain quads coloured by speed. The mask thins them by slot index: 1 keeps the even slots,
// 3 keeps one slot in four.
void FluidParticleSet::drawParticles(SpriteBatch& batch, SharedPtr<Texture> const& texture, Color const& first,
                                     Color const& second, int layer, float speedLow, float speedRange,
                                     int mask) const
{
    int32_t const end = std::min<int32_t>(mHighestIndex + 1, int32_t(mParticles.size()));
    for (int32_t i = 0; i < end; ++i) {
        FluidParticle const& p = mParticles[size_t(i)];
        if (!p.alive || (i & mask) != 0)
            continue;
        // The approximate root can be about 6 % high, which only shifts the colour slightly.
        float const speed = fastSqrt(p.vel.x * p.vel.x + p.vel.y * p.vel.y);
        // speedRange is a width, not an upper limit: with speedLow 2 and speedRange 4, a speed of
        // 4 gives 0.5. A width of 0 turns the blend into a switch at speedLow.
        float const t = speedRange != 0.0f ? (speed - speedLow) / speedRange : (speed >= speedLow ? 1.0f : 0.0f);
        batch.drawQuad(layer, texture, p.pos, 0.0f, p.size, blendColor(first, second, t), VCBM_MODULATE);
    }
}

// Draws teardrops at the particle's own size, with density choosing the colour between first and
// second.
void FluidParticleSet::drawParticles(SpriteBatch& batch, SharedPtr<Texture> const& texture, Color const& first,
                                     Color const& second, int layer, void const*, float densityLow,
                                     float densityHigh) const
{
    int32_t const end = std::min<int32_t>(mHighestIndex + 1, int32_t(mParticles.size()));
    for (int32_t i = 0; i < end; ++i) {
        FluidParticle const& p = mParticles[size_t(i)];
        if (p.alive)
            _batchTeardrop(batch, texture, p, p.size.x * 0.5f,
                           blendColor(first, second, rangeWeight(p.density, densityLow, densityHigh)), layer);
    }
}

void FluidParticleSet::drawParticles(SpriteBatch& batch, SharedPtr<Texture> const& texture, Color const& first,
                                     Color const& second, int layer, void const*, float densityLow,
                                     float densityHigh, float sizeLow, float sizeHigh, int mask) const
{
    int32_t const end = std::min<int32_t>(mHighestIndex + 1, int32_t(mParticles.size()));
    for (int32_t i = 0; i < end; ++i) {
        FluidParticle const& p = mParticles[size_t(i)];
        if (!p.alive || (i & mask) != 0)
            continue;
        float const t = rangeWeight(p.density, densityLow, densityHigh);
        // sizeLow and sizeHigh are full widths, hence the half: 4 and 8 at weight 0.5 give a
        // radius of 3. The same weight sets the colour.
        _batchTeardrop(batch, texture, p, 0.5f * (sizeLow + t * (sizeHigh - sizeLow)), blendColor(first, second, t),
                       layer);
    }
}

// One colour for all live particles; only position, trail and size differ between the teardrops.
void FluidParticleSet::drawParticlesTeardrop(SpriteBatch& batch, SharedPtr<Texture> const& texture,
                                             Color const& colour, int layer) const
{
    int32_t const end = std::min<int32_t>(mHighestIndex + 1, int32_t(mParticles.size()));
    for (int32_t i = 0; i < end; ++i) {
        FluidParticle const& p = mParticles[size_t(i)];
        if (p.alive)
            _batchTeardrop(batch, texture, p, p.size.x * 0.5f, colour, layer);
    }
}

} // namespace Tavrin
