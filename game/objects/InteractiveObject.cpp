// The plain level object: shapes, hit tests and neutral answers.
#include "game/objects/InteractiveObject.h"

#include "engine/core/Logger.h"
#include "game/app/GameConstants.h"

#include <cmath>

namespace Varno {

namespace {

float dot(Tavrin::Vector2 const& a, Tavrin::Vector2 const& b) { return a.x * b.x + a.y * b.y; }

// Outward for a counter-clockwise outline; the caller flips it for the other winding.
Tavrin::Vector2 edgeNormal(Tavrin::Vector2 const& a, Tavrin::Vector2 const& b, bool counterClockwise)
{
    Tavrin::Vector2 n(b.y - a.y, -(b.x - a.x));
    if (!counterClockwise)
        n = -n;
    n.normalise();
    return n;
}

bool isCounterClockwise(std::vector<Tavrin::Vector2> const& outline)
{
    float area = 0.0f;
    for (size_t i = 0; i < outline.size(); ++i) {
        Tavrin::Vector2 const& a = outline[i];
        Tavrin::Vector2 const& b = outline[(i + 1) % outline.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area >= 0.0f;
}

} // namespace

InteractiveObject::InteractiveObject(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& cellSize,
                                     bool on, bool interactive)
    : mOn(on), mInteractive(interactive), mCellSize(cellSize)
{
    setLocalPosition(position);
    setLocalAngle(angle);
    mWorldAABB = Tavrin::AABB(position, position);
}

InteractiveObject::~InteractiveObject() {}

void InteractiveObject::init(std::string const& file, Tavrin::PropertyList const& properties,
                             Tavrin::SharedPtr<Tavrin::Callback> done)
{
    readBaseProperties(file, properties);
    _updateGlobalShape(true);
    reportLoaded(done);
}

void InteractiveObject::readBaseProperties(std::string const& file, Tavrin::PropertyList const& properties)
{
    mFilename = file;
    mProperties = properties;
    if (Tavrin::Property const* parent = properties.getValueForKey("Parent"))
        mParentName = parent->asString();
    if (Tavrin::Property const* scale = properties.getValueForKey("GravityScale"))
        mGravityScale = scale->asFloat();
    if (Tavrin::Property const* clear = properties.getValueForKey("ClearMaterialGrid"))
        mClearMaterialGrid = clear->asInt() != 0;
}

void InteractiveObject::reportLoaded(Tavrin::SharedPtr<Tavrin::Callback> const& done)
{
    if (done.isNull())
        return;
    InteractiveObject* self = this;
    done->invoke(&self);
}

void InteractiveObject::update(float) {}
void InteractiveObject::drawBackground(Tavrin::SpriteBatch*, DrawLayer, bool, float) {}
void InteractiveObject::draw(Tavrin::SpriteBatch*, DrawLayer, bool, float) {}
void InteractiveObject::particleHasCollided(Fluids*, ParticleDescription const&, int, bool&) {}
void InteractiveObject::objectHasCollided(int, InteractiveObject*) {}
void InteractiveObject::handleTouchDown(Tavrin::Vector2 const&) {}
void InteractiveObject::handleTouchMoved(Tavrin::Vector2 const&, Tavrin::Vector2 const&) {}
void InteractiveObject::handleTouchUp(Tavrin::Vector2 const&) {}
bool InteractiveObject::handleLostTouch() { return false; }
float InteractiveObject::getTouchRadiusSlop() { return GC::INTERACTIVE_OBJECT_TOUCH_SLOP_RADIUS; }
void InteractiveObject::notifyObjectDestroyed(InteractiveObject*) {}
Tavrin::Vector2 InteractiveObject::getSpriteWorldSizeAt(int) { return Tavrin::Vector2(0.0f, 0.0f); }
void InteractiveObject::applyVacuumForce(Tavrin::Particle*) {}
bool InteractiveObject::getMotorPath(std::vector<Tavrin::Vector2>&, bool&) { return false; }
void InteractiveObject::stopSounds() {}

void InteractiveObject::setFanCallbacks(Tavrin::SharedPtr<Tavrin::Callback> const& state,
                                        Tavrin::SharedPtr<Tavrin::Callback> const& particle)
{
    mFanStateCallback = state;
    mFanParticleCallback = particle;
}

void InteractiveObject::setLocalShapes(std::vector<std::vector<Tavrin::Vector2>> const& shapes)
{
    mLocalShapes = shapes;
    _updateGlobalShape(true);
}

void InteractiveObject::_updateGlobalShape(bool)
{
    Tavrin::Vector2 const position = getWorldPosition();
    mGlobalShapes.resize(mLocalShapes.size());
    mWorldAABB = Tavrin::AABB(position, position);
    for (size_t s = 0; s < mLocalShapes.size(); ++s) {
        mGlobalShapes[s].resize(mLocalShapes[s].size());
        for (size_t i = 0; i < mLocalShapes[s].size(); ++i) {
            mGlobalShapes[s][i] = transformPoint(mLocalShapes[s][i]);
            mWorldAABB.expandToInclude(mGlobalShapes[s][i]);
        }
    }
}

bool InteractiveObject::contains(Tavrin::Vector2 const& p, int& shape)
{
    for (size_t s = 0; s < mGlobalShapes.size(); ++s) {
        std::vector<Tavrin::Vector2> const& outline = mGlobalShapes[s];
        if (outline.size() < 3)
            continue;
        bool inside = false;
        for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
            Tavrin::Vector2 const& a = outline[i];
            Tavrin::Vector2 const& b = outline[j];
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        if (inside) {
            shape = int(s);
            return true;
        }
    }
    return false;
}

float InteractiveObject::getClosestPointOnEdge(Tavrin::Vector2 const& p, int shape, int edge, Tavrin::Vector2& point,
                                               Tavrin::Vector2& normal, float& fraction)
{
    if (shape < 0 || size_t(shape) >= mGlobalShapes.size())
        return 10000.0f;
    std::vector<Tavrin::Vector2> const& outline = mGlobalShapes[size_t(shape)];
    if (outline.size() < 2 || edge < 0 || size_t(edge) >= outline.size())
        return 10000.0f;
    Tavrin::Vector2 const& a = outline[size_t(edge)];
    Tavrin::Vector2 const& b = outline[(size_t(edge) + 1) % outline.size()];
    Tavrin::Vector2 const ab = b - a;
    float const lengthSqr = dot(ab, ab);
    fraction = lengthSqr > 1e-12f ? dot(p - a, ab) / lengthSqr : 0.0f;
    fraction = fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
    point = a + ab * fraction;
    normal = edgeNormal(a, b, isCounterClockwise(outline));
    return (p - point).length();
}

float InteractiveObject::getClosestPointOnShape(Tavrin::Vector2 const& p, int shape, Tavrin::Vector2& point,
                                                Tavrin::Vector2& normal, int& segment, float& fraction)
{
    float best = 10000.0f;
    if (shape < 0 || size_t(shape) >= mGlobalShapes.size())
        return best;
    for (size_t e = 0; e < mGlobalShapes[size_t(shape)].size(); ++e) {
        Tavrin::Vector2 q;
        Tavrin::Vector2 n;
        float t = 0.0f;
        float const d = getClosestPointOnEdge(p, shape, int(e), q, n, t);
        if (d < best) {
            best = d;
            point = q;
            normal = n;
            segment = int(e);
            fraction = t;
        }
    }
    return best;
}

bool InteractiveObject::getClosestPoint(Tavrin::Vector2 const& p, Tavrin::Vector2& point, Tavrin::Vector2& normal)
{
    float best = 10000.0f;
    bool found = false;
    for (size_t s = 0; s < mGlobalShapes.size(); ++s) {
        Tavrin::Vector2 q;
        Tavrin::Vector2 n;
        int segment = 0;
        float t = 0.0f;
        float const d = getClosestPointOnShape(p, int(s), q, n, segment, t);
        if (d < best) {
            best = d;
            point = q;
            normal = n;
            found = true;
        }
    }
    return found;
}

bool InteractiveObject::rayIntersect(Tavrin::Vector2 const& from, Tavrin::Vector2 const& to, float& distance,
                                     Tavrin::Vector2& hit, Tavrin::Vector2& normal, bool)
{
    bool found = false;
    float best = 0.0f;
    Tavrin::Vector2 const r = to - from;
    for (std::vector<Tavrin::Vector2> const& outline : mGlobalShapes) {
        if (outline.size() < 2)
            continue;
        bool const ccw = isCounterClockwise(outline);
        for (size_t i = 0; i < outline.size(); ++i) {
            Tavrin::Vector2 const& a = outline[i];
            Tavrin::Vector2 const& b = outline[(i + 1) % outline.size()];
            Tavrin::Vector2 const s = b - a;
            float const denominator = r.x * s.y - r.y * s.x;
            if (std::fabs(denominator) < 1e-12f)
                continue;
            Tavrin::Vector2 const qp = a - from;
            float const t = (qp.x * s.y - qp.y * s.x) / denominator;
            float const u = (qp.x * r.y - qp.y * r.x) / denominator;
            if (t < 0.0f || t > 1.0f || u < 0.0f || u > 1.0f)
                continue;
            float const d = t * r.length();
            if (!found || d < best) {
                found = true;
                best = d;
                hit = from + r * t;
                normal = edgeNormal(a, b, ccw);
            }
        }
    }
    if (found)
        distance = best;
    return found;
}

void InteractiveObject::setToExplode(bool) {}

float InteractiveObject::getBlastRadius() { return 15.0f; }

void InteractiveObject::killMe() {}

void InteractiveObject::doPop(int) {}

void InteractiveObject::goScaleDown(float, float) {}

Tavrin::Vector2 InteractiveObject::_interpPosition(float) { return Tavrin::Vector2(0.0f, 0.0f); }

void InteractiveObject::explode(Tavrin::Vector2 const&) {}

std::vector<int> InteractiveObject::getAcceptableFluids() { return std::vector<int>(); }

int InteractiveObject::getOverflow() { return 0; }

int InteractiveObject::getFirstQueuedFluid() { return -1; }

bool InteractiveObject::isMouthBlocked() { return false; }

int InteractiveObject::nextFluidInQueue() { return -1; }

bool InteractiveObject::isBroken() { return false; }

int InteractiveObject::getKillHeat() { return 0; }

bool InteractiveObject::containsFluidType(int) { return false; }

int InteractiveObject::getStarType() { return 0; }

void InteractiveObject::setExposed(int) {}

} // namespace Varno
