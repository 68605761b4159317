// The pipe: its path read from properties, the length and the point at a
// fraction of it, the mitred and the curved collision outlines, and the burst
// that runs explosions along it from one end and trims it behind them.
#include "game/objects/Pipe.h"

#include "engine/core/Logger.h"
#include "engine/core/Property.h"
#include "engine/core/PropertyList.h"
#include "engine/core/StringHelper.h"
#include "engine/core/VectorTools.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/particles/FastSqrt.h"
#include "game/objects/WorldServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Varno {

using Tavrin::Property;
using Tavrin::Vector2;

namespace {

float const PI = 3.14159265358979f;
// A burst longer than any level's pipe; keeps a very thin pipe's count finite.
int const MAX_BURST_SAMPLES = 10000;

// Zero stays zero.
Vector2 fastUnit(Vector2 const& v)
{
    float const squared = v.x * v.x + v.y * v.y;
    // Zero has no direction and no inverse length, so it is answered before the division. The
    // inverse root is an approximation, so other results are only nearly of length 1.
    if (squared == 0.0f)
        return Vector2(0.0f, 0.0f);
    float const inverse = Tavrin::fastInverseSqrt(squared);
    return Vector2(v.x * inverse, v.y * inverse);
}

// A quarter turn that keeps the length: (1, 0) becomes (0, 1). The outlines use it to get from a
// direction along the pipe to one across it.
Vector2 perp(Vector2 const& v) { return Vector2(-v.y, v.x); }

float dot(Vector2 const& a, Vector2 const& b) { return a.x * b.x + a.y * b.y; }

float length(Vector2 const& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// perp(x) + m, made unit exactly when it has a length.
Vector2 bevelDirection(Vector2 const& x, Vector2 const& m)
{
    Vector2 w = perp(x) + m;
    float const l = length(w);
    // Two directions that cancel out leave almost nothing to divide by; the tiny vector is then
    // returned as it is.
    if (l > 1e-8f)
        w = Vector2(w.x / l, w.y / l);
    return w;
}

bool readFloat(Tavrin::PropertyList const& list, char const* key, float& out)
{
    Property const* p = list.getValueForKey(key);
    if (p == nullptr)
        return false;
    out = p->asFloat();
    return true;
}

// Only the value 1 sets the flag; any other number clears it, and a missing key leaves it alone.
bool readFlag(Tavrin::PropertyList const& list, char const* key, bool& out)
{
    Property const* p = list.getValueForKey(key);
    if (p == nullptr)
        return false;
    out = p->asInt() == 1;
    return true;
}

} // namespace

// The two upright limits are kept in radians and equal 45 and 225 degrees.
Pipe::Pipe(Vector2 const& position, float angle, Vector2 const& scale)
    : InteractiveObject(position, angle, scale, true, false), mUprightMinAngle(PI / 4.0f),
      mUprightMaxAngle(5.0f * PI / 4.0f)
{
    setObjectType(OT_PIPE);
}

Pipe::~Pipe() = default;

void Pipe::setProperties(Tavrin::PropertyList const& list)
{
    InteractiveObject::setProperties(list);

    // Type and width must be read before PathPoints, because the outline and the lengths computed
    // there depend on them. The name's case does not matter, and an unknown name keeps the present
    // type.
    if (Property const* p = list.getValueForKey("PipeType")) {
        std::string const kind = Tavrin::StringHelper::toLower(p->asString());
        if (kind == "smooth")
            mPipeType = PT_SMOOTH;
        else if (kind == "segmented")
            mPipeType = PT_SEGMENTED;
    }
    readFloat(list, "PipeWidth", mPipeWidth);
    if (Property const* p = list.getValueForKey("SegmentedSprite_StraightName"))
        mStraightSpriteName = p->asString();
    // Given in degrees and kept in radians.
    float degrees = 0.0f;
    if (readFloat(list, "SegmentedSprite_AngleOffset", degrees))
        mSpriteAngleOffset = degrees * PI / 180.0f;
    if (Property const* p = list.getValueForKey("Smooth_SegmentsPerCurve"))
        mSegmentsPerCurve = p->asInt();
    if (Property const* p = list.getValueForKey("Smooth_Texture"))
        mSmoothTexture = Tavrin::TextureManager::getInstancePtr()->getTexture(p->asString());
    // Points are separated by commas and their coordinates by a space: "0 0,100 0,100 50" is three
    // points. A coordinate that cannot be read stays 0. The new path replaces the old one
    // completely.
    if (Property const* p = list.getValueForKey("PathPoints")) {
        mPathPoints.clear();
        for (std::string const& piece : Tavrin::StringHelper::split(p->asString(), ',')) {
            float x = 0.0f;
            float y = 0.0f;
            std::sscanf(piece.c_str(), "%f %f", &x, &y);
            mPathPoints.push_back(Vector2(x, y));
        }
        updateCollisionByPath(mPathPoints);
        _recalcLength();
    }
    readFlag(list, "GenerateCollision", mGenerateCollision);
    // Entries have the form number:name, separated by commas. An entry that does not split into
    // exactly two parts is skipped, and a repeated number replaces the earlier name.
    if (Property const* p = list.getValueForKey("SegmentedCorners")) {
        for (std::string const& piece : Tavrin::StringHelper::split(p->asString(), ',')) {
            std::vector<std::string> const parts = Tavrin::StringHelper::split(piece, ':');
            if (parts.size() != 2)
                continue;
            float key = 0.0f;
            std::sscanf(parts[0].c_str(), "%f", &key);
            mCornerSprites[key] = parts[1];
        }
    }
    readFlag(list, "SegmentedSpritesAreForeground", mSpritesAreForeground);
    readFlag(list, "SegmentedSpritesAddEndcaps", mAddEndcaps);
    readFloat(list, "SegmentedSprite_StraightRepeatStep", mStraightRepeatStep);
    readFloat(list, "SegmentedSprite_CornerScaleFactor", mCornerScaleFactor);
    readFloat(list, "SegmentedSprite_EndSegmentMinDistance", mEndSegmentMinDistance);
    // Laid once every key that shapes the pictures is read, those after the path included.
    if (list.getValueForKey("PathPoints") != nullptr)
        updateVisualsByPath(mPathPoints);
}

int Pipe::getSegmentsPerCurve() const
{
    // One sample would leave the sample spacing 1 / 0.
    return std::max(mSegmentsPerCurve, MIN_SEGMENTS_PER_CURVE);
}

void Pipe::_initFinished()
{
    InteractiveObject::_initFinished();
    // GenerateCollision is read after the path, so an outline may have been laid before the flag
    // was known. This is where a false value finally takes the polygons away, for smooth pipes as
    // well.
    if (!mGenerateCollision)
        setLocalShapes(std::vector<std::vector<Vector2>>());
    // A list that changes PipeType without PathPoints does not measure the path again, so the
    // lengths are brought in line with the final type here.
    _recalcLength();
}

void Pipe::_updateGlobalShape(bool force)
{
    InteractiveObject::_updateGlobalShape(force);
    if (mPipeType != PT_SMOOTH)
        return;
    // The smaller of the stated count and the vertices at hand is used, with a negative count
    // taken as 0. The world buffer only grows, so entries past this count may be left from an
    // earlier, longer strip.
    size_t const count = std::min(size_t(std::max(mStripVertexCount, 0)), mStripLocalVertices.size());
    if (mStripWorldVertices.size() < count)
        mStripWorldVertices.resize(count);
    for (size_t i = 0; i < count; ++i)
        mStripWorldVertices[i] = transformPoint(mStripLocalVertices[i]);
}

// --- Geometry ----------------------------------------------------------------

size_t Pipe::_curveCount() const
{
    // Neighbouring curves share an end point, so the first takes four points and each further one
    // three: 4 points make one curve and 7 make two. Points left over, such as an eighth, are
    // ignored.
    if (mPathPoints.size() < 4)
        return 0;
    return (mPathPoints.size() - 1) / 3;
}

Vector2 Pipe::_curvePoint(size_t curve, float t) const
{
    size_t const k = 3 * curve;
    // The curve ends at point k + 3, which is passed ahead of the second control point k + 2.
    // _buildSmoothOutline uses the same order, and the two must match.
    return Tavrin::VectorTools::bezierInterp(mPathPoints[k], mPathPoints[k + 1], mPathPoints[k + 3],
                                             mPathPoints[k + 2], t);
}

// Fills one length for each straight piece, or for each curve of a smooth pipe, in the path's own
// units without the object's scale. _interpPosition walks these lengths, so they must be renewed
// when the path or type changes.
void Pipe::_recalcLength()
{
    mSegmentLengths.clear();
    mTotalLength = 0.0f;
    if (mPipeType == PT_SEGMENTED) {
        for (size_t i = 1; i < mPathPoints.size(); ++i) {
            float const l = length(mPathPoints[i] - mPathPoints[i - 1]);
            mSegmentLengths.push_back(l);
            mTotalLength += l;
        }
    } else if (mPipeType == PT_SMOOTH) {
        size_t const curves = _curveCount();
        for (size_t k = 0; k < curves; ++k) {
            float l = 0.0f;
            Vector2 previous = _curvePoint(k, 0.0f);
            // A curve is measured as a chain of short chords, which comes out slightly below its
            // true length.
            for (int j = 1; j <= CURVE_LENGTH_CHORDS; ++j) {
                Vector2 const next = _curvePoint(k, float(j) / float(CURVE_LENGTH_CHORDS));
                l += length(next - previous);
                previous = next;
            }
            mSegmentLengths.push_back(l);
            mTotalLength += l;
        }
    }
}

Vector2 Pipe::_interpPosition(float fraction)
{
    if (mPathPoints.empty())
        return Vector2(0.0f, 0.0f);
    // Fractions outside 0 to 1 give the ends. With pieces of 30 and 70, a fraction of 0.5 asks for
    // distance 50: the first piece is passed and the second is entered at 20 / 70, about 0.29.
    float const d = mTotalLength * std::min(std::max(fraction, 0.0f), 1.0f);
    float s = 0.0f;
    for (size_t k = 0; k < mSegmentLengths.size(); ++k) {
        float const l = mSegmentLengths[k];
        if (s + l >= d) {
            // A piece of no length would divide by zero; its start is used instead. On a smooth
            // pipe u is the curve's parameter, so equal steps of u need not be equal distances.
            float const u = l > 0.0f ? (d - s) / l : 0.0f;
            if (mPipeType == PT_SMOOTH)
                return _curvePoint(k, u);
            if (k + 1 < mPathPoints.size())
                return mPathPoints[k] + (mPathPoints[k + 1] - mPathPoints[k]) * u;
            break;
        }
        s += l;
    }
    // Reached when there are no lengths, or when rounding leaves their sum just short of the
    // distance asked for.
    return mPathPoints.back();
}

void Pipe::_buildSegmentedOutline(std::vector<Vector2> const& path, std::vector<Vector2>& outline) const
{
    outline.clear();
    size_t const n = path.size();
    // One point has no direction to offset across.
    if (n < 2)
        return;
    // Points lie half a width to either side of the path.
    float const h = mPipeWidth / 2.0f;
    double const bevel = double(mBevelAngle) * 3.14159265358979323846 / 180.0;
    std::vector<Vector2> sideB;
    for (size_t i = 0; i < n; ++i) {
        // Back directions of the piece after the point (a) and before it (b);
        // an end point takes its one piece's direction as b (first) or a (last).
        Vector2 a(0.0f, 0.0f);
        Vector2 b(0.0f, 0.0f);
        if (i == 0) {
            b = fastUnit(path[0] - path[1]);
        } else if (i == n - 1) {
            a = fastUnit(path[n - 2] - path[n - 1]);
        } else {
            a = fastUnit(path[i] - path[i + 1]);
            b = fastUnit(path[i - 1] - path[i]);
        }
        // The missing direction at an end point is zero, so the sum there is the normal of its
        // single piece. At an inner point m halves the corner between the two pieces.
        Vector2 const sum = perp(a) + perp(b);
        Vector2 const m = fastUnit(Vector2(sum.x / 2.0f, sum.y / 2.0f));
        double o = h;
        bool bevelled = false;
        bool bevelOnB = false;
        // Only inner points have a corner; the two ends keep the plain half width.
        if (i > 0 && i + 1 < n) {
            Vector2 const pa = perp(a);
            float const lengths = Tavrin::fastSqrt(dot(pa, pa)) * Tavrin::fastSqrt(dot(m, m));
            // Pieces of no length give zero lengths here; a cosine of 1 treats the joint as
            // straight.
            double cosine = lengths != 0.0f ? double(dot(pa, m)) / double(lengths) : 1.0;
            // The approximate lengths may put a straight joint a hair past 1.
            cosine = std::min(std::max(cosine, -1.0), 1.0);
            // This angle is half of the turn. At a right-angled bend theta is 45 degrees, and a
            // width of 20 puts the corner at 10 / cos 45, about 14.1, so that both pieces keep
            // their full width.
            double const theta = std::acos(cosine);
            o = double(h) / std::cos(theta);
            // Past the limit, a sharp corner would stick out far, so the outer side gets two
            // points. Their directions lie halfway between m and each piece's normal, hence the
            // half angle: in the bend above the distance drops from 14.1 to about 10.8.
            if (theta > bevel) {
                o = double(h) / std::cos(theta / 2.0);
                bevelled = true;
                // The sign of the cross product finds the outside of the turn. For the path (0,
                // 0), (1, 0), (1, 1), a is (0, -1) and b is (-1, 0), which gives -1: the bevel
                // goes on side A, which runs round the outside.
                bevelOnB = a.x * b.y - a.y * b.x > 0.0f;
            }
        }
        float const of = float(o);
        if (bevelled && !bevelOnB) {
            // The point for the piece before the joint goes first, to keep the outline in path
            // order. The inner side has a single point at the same distance.
            outline.push_back(path[i] + bevelDirection(b, m) * of);
            outline.push_back(path[i] + bevelDirection(a, m) * of);
        } else {
            outline.push_back(path[i] + m * of);
        }
        // Side B is built back to front and turned round below.
        if (bevelled && bevelOnB) {
            sideB.push_back(path[i] - bevelDirection(b, m) * of);
            sideB.push_back(path[i] - bevelDirection(a, m) * of);
        } else {
            sideB.push_back(path[i] - m * of);
        }
    }
    // Going out along side A and back along side B makes one closed loop. A path of two points
    // gives four: A0, A1, B1, B0.
    outline.insert(outline.end(), sideB.rbegin(), sideB.rend());
}

// Samples every curve evenly in its parameter, both ends included, and offsets each sample half a
// width to both sides. The joint of two curves is therefore sampled twice; two curves of four
// samples give 16 outline points.
void Pipe::_buildSmoothOutline(std::vector<Vector2> const& path, std::vector<Vector2>& outline) const
{
    outline.clear();
    if (path.size() < 4)
        return;
    size_t const curves = (path.size() - 1) / 3;
    int const samples = getSegmentsPerCurve();
    float const q = float(samples - 1);
    float const h = mPipeWidth / 2.0f;
    std::vector<Vector2> sideB;
    for (size_t k = 0; k < curves; ++k) {
        size_t const c = 3 * k;
        auto point = [&](float t) {
            return Tavrin::VectorTools::bezierInterp(path[c], path[c + 1], path[c + 3], path[c + 2], t);
        };
        for (int i = 0; i < samples; ++i) {
            // The neighbours give the direction at a sample. At the ends of a curve they ask for a
            // parameter outside 0 to 1: with five samples, -0.25 and 1.25.
            Vector2 const prev = point(float(i - 1) / q);
            Vector2 const cur = point(float(i) / q);
            Vector2 const next = point(float(i + 1) / q);
            Vector2 const a = fastUnit(cur - next);
            Vector2 const b = fastUnit(prev - cur);
            // Averages the directions before and after the sample and turns the result across the
            // pipe.
            Vector2 const m = fastUnit(perp(a + b));
            outline.push_back(cur + m * h);
            sideB.push_back(cur - m * h);
        }
    }
    outline.insert(outline.end(), sideB.rbegin(), sideB.rend());
}

void Pipe::_setOutline(std::vector<Vector2> const& outline)
{
    std::vector<std::vector<Vector2>> shapes = getLocalShapes();
    // An outline only replaces polygon 0 and is not added to an object without polygons. Once
    // _initFinished has cleared them, later path changes bring no collision back.
    if (shapes.empty())
        return;
    shapes[0] = outline;
    setLocalShapes(shapes);
}

void Pipe::updateCollisionByPath(std::vector<Vector2> const& path)
{
    // The smooth outline is built and kept in mSmoothOutline whatever the collision flag says; the
    // segmented one is built only when collision is wanted.
    if (mPipeType == PT_SMOOTH) {
        _buildSmoothOutline(path, mSmoothOutline);
        _setOutline(mSmoothOutline);
    } else if (mPipeType == PT_SEGMENTED) {
        if (mGenerateCollision) {
            std::vector<Vector2> outline;
            _buildSegmentedOutline(path, outline);
            _setOutline(outline);
        } else {
            setLocalShapes(std::vector<std::vector<Vector2>>());
        }
    }
}

// --- Bursting ----------------------------------------------------------------

void Pipe::explode(Vector2 const& endPosition)
{
    Vector2 const first = transformPoint(mPathPoints.empty() ? Vector2(0.0f, 0.0f) : mPathPoints.front());
    Vector2 const last = transformPoint(mPathPoints.empty() ? Vector2(0.0f, 0.0f) : mPathPoints.back());
    Vector2 const toFirst = first - endPosition;
    Vector2 const toLast = last - endPosition;
    // The squared distances are enough for a comparison. The given position is in world space, so
    // the ends are transformed first; on a tie the burst starts from the last point.
    bool const fromFirst = dot(toFirst, toFirst) < dot(toLast, toLast);

    float const step = 4.0f * mPipeWidth * getWorldScale().x;
    float const steps = step > 0.0f ? mTotalLength / step : 0.0f;
    // A pipe shorter than one step, or of no width, bursts at its end alone.
    int count = 0;
    // The limit is applied before the conversion, as a float too large for an int has no defined
    // result. At scale 1, a pipe 200 long and 10 wide has a step of 40, which makes a count of 5
    // and six burst points.
    if (std::isfinite(steps) && steps >= 1.0f)
        count = int(std::min(steps, float(MAX_BURST_SAMPLES)));
    if (count == 0) {
        mBurstPoints.push_back(_interpPosition(fromFirst ? 0.0f : 1.0f));
    } else {
        for (int j = 0; j <= count; ++j) {
            float f = float(j) / float(count);
            // update takes points from the back of the list, so the list has to run from the far
            // end to the near one. The near end is then the first to burst.
            if (fromFirst)
                f = 1.0f - f;
            mBurstPoints.push_back(_interpPosition(f));
        }
    }
    mBursting = true;
    // The first explosion waits one full interval; nothing bursts in this call.
    mBurstTimer = BURST_INTERVAL;
    mBurstTotal = int(mBurstPoints.size());
    mBurstFromFirst = fromFirst;
}

void Pipe::update(float dt)
{
    InteractiveObject::update(dt);
    if (!mBursting)
        return;
    mBurstTimer -= dt;
    if (mBurstTimer > 0.0f)
        return;
    // The timer restarts without carrying over the excess, so a long frame sets off one explosion,
    // not several.
    mBurstTimer = BURST_INTERVAL;
    if (!mBurstPoints.empty()) {
        // Burst points are stored in the pipe's own space and transformed only now, so the
        // explosions follow a pipe that moves while bursting.
        Vector2 const p = mBurstPoints.back();
        mBurstPoints.pop_back();
        if (WorldServices* world = getWorld())
            world->goExplosion(transformPoint(p), 3.0f * mPipeWidth * getWorldScale().x, BURST_POWER, false, true);
        // The fraction counts the point just removed: with six points the first explosion trims
        // 1/6 of the pipe and the last trims all of it.
        if (mBurstTotal > 0)
            _trimVisuals(float(mBurstTotal - int(mBurstPoints.size())) / float(mBurstTotal), mBurstFromFirst);
    }
    // The pipe is marked for removal in the same update as its last explosion.
    if (mBurstPoints.empty()) {
        mBursting = false;
        setRemove(true);
    }
}

// Lays collision and pictures over what remains after cutting a share of the path off the burst
// end. mPathPoints itself is left whole, so the fraction is a share of the full pipe on every call
// and does not build on the previous cut.
void Pipe::_trimVisuals(float fraction, bool fromFirst)
{
    float const cut = mTotalLength * std::min(std::max(fraction, 0.0f), 1.0f);
    std::vector<Vector2> kept;
    size_t const n = mPathPoints.size();
    float s = 0.0f;
    for (size_t step = 1; step < n; ++step) {
        // Pieces are walked from the burst end. With four points and a burst from the last, the
        // first step goes from point 3 to point 2, so the kept path then runs backwards.
        size_t const from = fromFirst ? step - 1 : n - step;
        size_t const to = fromFirst ? step : n - step - 1;
        Vector2 const start = mPathPoints[from];
        Vector2 const end = mPathPoints[to];
        float const l = length(end - start);
        // The cut falls inside this piece, which also means l is above zero and can be divided by.
        // With points at 0, 50 and 100 on a line and a fraction of 0.6, the first piece is dropped
        // and the kept path runs from 60 to 100.
        if (s < cut && cut < s + l) {
            kept.push_back(start + (end - start) * ((cut - s) / l));
            kept.push_back(end);
        } else if (s >= cut) {
            kept.push_back(end);
        }
        s += l;
    }
    updateCollisionByPath(kept);
    updateVisualsByPath(kept);
}

} // namespace Varno
