// The floater's properties, its mesh from the definition file, the body it
// builds, its step, its fluid contacts, its pose and its drawing.
#include "game/objects/Floater.h"

#include "engine/core/Logger.h"
#include "engine/core/VectorTools.h"
#include "engine/core/XML.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAnimation.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/particles/ParticleSet.h"
#include "game/fluids/Fluids.h"
#include "game/objects/InteractiveObjectInternal.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace Varno {

using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Vector2;
using namespace detail::objects;

namespace {

// Simulates a soft body as a ring of point masses and draws it as a textured mesh. _initFinished
// builds the points from the first polygon, so the spring settings must be read before it. Fluid
// contacts push the points and add to a lift total, which the next update turns into force
// together with gravity, springs and the pull toward the shape targets. _updateGlobalShape then
// reads the moved points back into outline, position and angle, and sets new targets from that
// pose. Drawing takes its vertices straight from the points.
void readFloat(PropertyList const& list, char const* key, float& out)
{
    if (Property const* p = list.getValueForKey(key))
        out = p->asFloat();
}

bool isElement(_xmlNode* node, char const* name)
{
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<char const*>(node->name), name) == 0;
}

} // namespace

Floater::Floater(Vector2 const& position, float angle, Vector2 const& scale)
    : InteractiveObject(position, angle, scale, true, false)
{
    setObjectType(OT_FLOATER);
    setGravityScale(2.0f);
}

Floater::~Floater() {}

// ---------------------------------------------------------------- properties

void Floater::setProperties(PropertyList const& list)
{
    InteractiveObject::setProperties(list);
    _readInternalSprings(list);
    // A key absent from the list leaves the field as it was, so the class defaults survive a
    // partial list.
    readFloat(list, "PointMass", mPointMass);
    readFloat(list, "EdgeSpringK", mEdgeSpringK);
    readFloat(list, "EdgeSpringDamping", mEdgeSpringDamping);
    readFloat(list, "ShapeMatchingK", mShapeMatchingK);
    readFloat(list, "ShapeMatchingDamping", mShapeMatchingDamping);
    readFloat(list, "BuoyancyFactorMin", mBuoyancyFactorMin);
    readFloat(list, "CollisionFrictionFluid", mCollisionFrictionFluid);
    readFloat(list, "CollisionElasticityFluid", mCollisionElasticityFluid);
    readFloat(list, "CollisionFrictionWorld", mCollisionFrictionWorld);
    readFloat(list, "CollisionElasticityWorld", mCollisionElasticityWorld);
    readFloat(list, "BuoyancyScalar", mBuoyancyScalar);
}

// Reads InternalSpring0, InternalSpring1 and so on until a number is absent, so a gap ends the
// list: with 0, 1 and 3 given, 3 is not read. The indices are checked later, in _initFinished,
// where the number of points is known.
void Floater::_readInternalSprings(PropertyList const& list)
{
    for (int i = 0;; ++i) {
        std::string const key = "InternalSpring" + std::to_string(i);
        Property const* p = list.getValueForKey(key);
        if (p == nullptr)
            return;
        InternalSpring spring;
        std::string const text = p->asString();
        if (std::sscanf(text.c_str(), "%d %d %f %f", &spring.indexA, &spring.indexB, &spring.k, &spring.damping) != 4) {
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                                   "Floater: %s '%s' is not four numbers, the spring is refused", key.c_str(),
                                   text.c_str());
            // One malformed entry does not cut off those numbered after it.
            continue;
        }
        mSprings.push_back(spring);
    }
}

// ---------------------------------------------------------------- definition file

void Floater::_initFromXML(_xmlDoc*, _xmlNode* root)
{
    if (root == nullptr)
        return;
    for (_xmlNode* child = root->children; child != nullptr; child = child->next) {
        if (isElement(child, "UVs")) {
            for (_xmlNode* uv = child->children; uv != nullptr; uv = uv->next) {
                std::string text;
                if (!isElement(uv, "UV") || !Tavrin::XML::readAttribute(uv, "pos", text))
                    continue;
                Vector2 at;
                if (std::sscanf(text.c_str(), "%f %f", &at.x, &at.y) != 2)
                    Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                                           "Floater: UV '%s' in '%s' does not parse, 0 taken", text.c_str(),
                                           getFilename().c_str());
                // Pushed even when parsing failed: mesh indices count by position in this list, so
                // dropping an entry would shift the later ones.
                mUVs.push_back(at);
            }
        } else if (isElement(child, "VertIndices")) {
            for (_xmlNode* vert = child->children; vert != nullptr; vert = vert->next) {
                std::string text;
                if (!isElement(vert, "Vert") || !Tavrin::XML::readAttribute(vert, "index", text))
                    continue;
                // Stays -1 when the text holds no number, so an unreadable index is refused like a
                // negative one.
                int index = -1;
                std::sscanf(text.c_str(), "%d", &index);
                // Kept as read; a negative one fails the check below.
                mVertIndices.push_back(unsigned(index));
            }
        }
    }
    // Every mesh vertex needs a texture coordinate: a strip with a hole in it
    // would read outside the list, so such a mesh is not drawn at all.
    for (unsigned v : mVertIndices) {
        if (v >= mUVs.size()) {
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                                   "Floater: mesh vertex %d of '%s' has no UV among %d, the mesh is refused", int(v),
                                   getFilename().c_str(), int(mUVs.size()));
            // This empties the list the loop is walking, so the break has to follow at once.
            mVertIndices.clear();
            break;
        }
    }
    // Sized here so that drawing only fills them in; _drawSprite draws nothing when the sizes
    // differ.
    mDrawVertices.assign(mVertIndices.size(), Vector2(0.0f, 0.0f));
    mDrawTexCoords.assign(mVertIndices.size(), Vector2(0.0f, 0.0f));
}

// ---------------------------------------------------------------- the body

void Floater::_refuseBadSprings(int pointCount)
{
    // Both ends must lie in 0 to pointCount - 1, since update uses them as particle indices
    // without a check. With 8 points, 7 passes and 8 is refused.
    auto const bad = [&](InternalSpring const& s) {
        bool const outside = s.indexA < 0 || s.indexA >= pointCount || s.indexB < 0 || s.indexB >= pointCount;
        if (outside)
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                                   "Floater: spring %d-%d of '%s' names no point mass of %d, refused", s.indexA,
                                   s.indexB, getName(), pointCount);
        return outside;
    };
    mSprings.erase(std::remove_if(mSprings.begin(), mSprings.end(), bad), mSprings.end());
}

// Works in a fixed order: bad springs out, points in, edge springs appended, rest lengths
// measured. Measuring comes after the appending so that it covers internal and edge springs alike.
// Without a usable first polygon mParticleSet stays null, which the other methods test for.
void Floater::_initFinished()
{
    auto const& shapes = getLocalShapes();
    if (shapes.empty())
        return;
    int const n = int(shapes[0].size());
    if (n == 0) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "Floater: '%s' has an empty first polygon, no body is made", getName());
        return;
    }
    _refuseBadSprings(n);
    mParticleSet.reset(new Tavrin::ParticleSet(unsigned(n)));
    mParticleSet->setDamping(INTEGRATOR_DAMPING);
    // Points are added in the vertex order of the polygon; _derivePositionAndAngle relies on this
    // to pair them by index.
    std::vector<Vector2> const& outline = getShapes()[0];
    mBodySize = 0;
    for (int i = 0; i < n; ++i) {
        int index = -1;
        // Life -1: the point masses never expire.
        if (mParticleSet->addParticle(mPointMass, outline[size_t(i)], outline[size_t(i)], 0.0f, Vector2(1.0f, 1.0f),
                                      Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), -1.0f, 0.0f, 0, index))
            ++mBodySize;
    }
    for (int j = 0; j < n; ++j) {
        InternalSpring edge;
        edge.indexA = j;
        // The modulo closes the ring: with n = 4 the edges run 0-1, 1-2, 2-3 and 3-0.
        edge.indexB = (j + 1) % n;
        edge.k = mEdgeSpringK;
        edge.damping = mEdgeSpringDamping;
        mSprings.push_back(edge);
    }
    _updateSpringDs();
    mShapeTargets.assign(size_t(n), Vector2(0.0f, 0.0f));
    mAngles.assign(size_t(n), 0.0f);
}

// Measures each spring between its two local vertices with the world scale applied per axis.
// Rotation and position are left out, as they do not change a length. A difference of (3, 2) at
// scale (1, 2) becomes (3, 4), so the rest length is 5.
void Floater::_updateSpringDs()
{
    auto const& shapes = getLocalShapes();
    if (shapes.empty())
        return;
    std::vector<Vector2> const& local = shapes[0];
    Vector2 const scale = getWorldScale();
    for (InternalSpring& spring : mSprings) {
        if (spring.indexA < 0 || size_t(spring.indexA) >= local.size() || spring.indexB < 0 ||
            size_t(spring.indexB) >= local.size())
            continue;
        Vector2 const d = local[size_t(spring.indexA)] - local[size_t(spring.indexB)];
        spring.restLength = Vector2(d.x * scale.x, d.y * scale.y).length();
    }
}

// Before the body exists only the stored value changes, and _initFinished hands it to the new
// points; afterwards the live points change too.
void Floater::_setPointMassMass(float mass)
{
    mPointMass = mass;
    for (int32_t i = 0; mParticleSet && i < mBodySize; ++i)
        mParticleSet->getParticle(i)->mass = mass;
}

void Floater::update(float dt)
{
    InteractiveObject::update(dt);
    if (!mParticleSet || mBodySize == 0)
        return;
    Tavrin::ParticleSet& points = *mParticleSet;

    Vector2 const gravity = getGravityDirection() * (GC::GRAVITY_MAG * getGravityScale());
    // Contacts must add up to more than mBuoyancyFactorMin before there is lift. With the defaults
    // 1.3 and 80, three contacts worth 1 each give (3 - 1.3) * 80 = 136, while three worth 0.33
    // give a negative value, which the loop ignores.
    float lift = (mBuoyancyAccumulator - mBuoyancyFactorMin) * mBuoyancyScalar;
    lift = std::min(lift, BUOYANCY_CAP);
    for (int32_t i = 0; i < mBodySize; ++i) {
        Tavrin::Particle& p = *points.getParticle(i);
        p.force += gravity;
        if (lift > 0.0f)
            p.force.y += lift * p.mass;
    }
    // Emptied each step, so that lift depends on the contacts since the last one and does not
    // build up.
    mBuoyancyAccumulator = 0.0f;

    for (InternalSpring const& spring : mSprings) {
        Tavrin::Particle& a = *points.getParticle(spring.indexA);
        Tavrin::Particle& b = *points.getParticle(spring.indexB);
        Vector2 const f = Tavrin::VectorTools::calculateSpringForce(a.pos, a.vel, b.pos, b.vel, spring.restLength,
                                                                     spring.k, spring.damping);
        // Equal and opposite forces, so a spring deforms the body without pushing it as a whole.
        a.force += f;
        b.force -= f;
    }

    for (int32_t i = 0; i < mBodySize && size_t(i) < mShapeTargets.size(); ++i) {
        Tavrin::Particle& p = *points.getParticle(i);
        Vector2 const e = p.pos - mShapeTargets[size_t(i)];
        float const d = e.length();
        // Avoids a division by zero when a point sits on its target. Otherwise u has length 1 and
        // the force is stiffness times distance: 0.1 away at 1000 gives 100, directed back to the
        // target.
        Vector2 const u = d > 1e-8f ? e * (1.0f / d) : e;
        p.force += u * (-mShapeMatchingK * d);
    }

    // Comes last because the forces gathered above must be in place before the points move.
    points.updateParticles(dt);
}

// ---------------------------------------------------------------- fluid contact

void Floater::particleHasCollided(Fluids* fluids, ParticleDescription const& particle, int shape, bool& remove)
{
    // Contact pushes the fluid particle away but does not consume it.
    remove = false;
    if (!getRemove())
        _handleCollision(fluids, particle, shape);
}

// Resolves one contact in two parts: a push that changes positions, then an impulse written into
// the old positions. Motion is read as pos - oldPos, a distance per step and not per second. A
// mass of 0 stands for something that cannot be moved.
void Floater::_handleCollision(Fluids* fluids, ParticleDescription const& description, int shape)
{
    if (fluids == nullptr || shape < 0 || size_t(shape) >= getShapes().size())
        return;
    Tavrin::FluidParticleSet* set = fluids->getParticlesForFluid(description.fluidType);
    Tavrin::FluidParticle* P = set != nullptr ? set->getParticle(description.particleIndex) : nullptr;
    if (P == nullptr)
        return;
    Vector2 q;
    Vector2 n;
    int edge = 0;
    float t = 0.0f;
    float const d = getClosestPointOnShape(P->pos, shape, q, n, edge, t);

    // The more the normal points along -y, the more a contact counts, but none counts less than
    // 0.33: n.y = -1 adds 1, n.y = -0.5 adds 0.5, and a sideways or +y normal adds 0.33.
    mBuoyancyAccumulator += clampf(-n.y, 0.33f, 1.0f);

    // Only the first polygon is the body; other polygons stand still.
    Tavrin::Particle* A = nullptr;
    Tavrin::Particle* B = nullptr;
    if (shape == 0 && mParticleSet && edge >= 0 && edge < mBodySize) {
        A = mParticleSet->getParticle(edge);
        // Edge i joins point i to the next one; after the last point the ring goes back to 0.
        B = mParticleSet->getParticle(edge + 1 >= int(mParticleSet->getCapacity()) ? 0 : edge + 1);
    }
    Vector2 edgeStep;
    if (A != nullptr && B != nullptr)
        edgeStep = ((A->pos - A->oldPos) + (B->pos - B->oldPos)) * 0.5f;
    // Taken before the push below, since afterwards pos - oldPos would contain the correction and
    // pass for motion.
    Vector2 const r = (P->pos - P->oldPos) - edgeStep;
    float const vn = dot(r, n);

    float const mP = P->mass;
    float const mA = A != nullptr ? A->mass : 0.0f;
    float const mB = B != nullptr ? B->mass : 0.0f;
    // An edge counts as movable only if both its ends have mass.
    float const mE = mA != 0.0f && mB != 0.0f ? mA + mB : 0.0f;

    float sP = 0.0f;
    float sE = 0.0f;
    if (mP == 0.0f) {
        sE = d + 0.001f;
    } else if (mE == 0.0f) {
        sP = d + 0.001f;
    } else {
        // Shares the depth so that the heavier side moves less: with d = 0.3, a particle of mass 1
        // and an edge of mass 2, the particle gets 0.2 and the edge 0.1. The branches for a fixed
        // side hand the other one the whole depth plus a margin of 0.001.
        sP = d * mE / (mE + mP);
        sE = d * mP / (mE + mP);
    }
    if (mP != 0.0f)
        P->pos += n * sP;
    // The end nearer to the contact moves more: at t = 0.25 A takes three quarters of sE and B one
    // quarter.
    if (mA != 0.0f)
        A->pos -= n * (sE * (1.0f - t));
    if (mB != 0.0f)
        B->pos -= n * (sE * t);

    // Sum of the inverse masses, where a fixed side adds nothing: masses 1 and 2 give 1.5. With
    // both sides fixed it is 0, which must return before the divisions below.
    float const w = (mP != 0.0f ? 1.0f / mP : 0.0f) + (mE != 0.0f ? 1.0f / mE : 0.0f);
    // Nothing that can move takes no impulse.
    if (vn > 0.0001f || w <= 0.0f)
        return;
    Vector2 const tangent(-n.y, n.x);
    // A positive vn means the sides are already parting, and those contacts have returned above.
    // For vn = -0.3, elasticity 0.2 and w = 1.5 this gives 1.2 * 0.3 / 1.5 = 0.24.
    float const jn = -(1.0f + mCollisionElasticityFluid) * vn / w;
    float const jt = mCollisionFrictionFluid * dot(r, tangent) / w;
    Vector2 const J = n * jn - tangent * jt;
    // Moving oldPos back by J adds J to the particle's step without shifting it now; the edge
    // points get the opposite change.
    if (mP != 0.0f)
        P->oldPos -= J;
    if (mE != 0.0f) {
        A->oldPos += J;
        B->oldPos += J;
    }
}

bool Floater::shouldCollideWithInteractiveObject(InteractiveObject* other)
{
    if (other == nullptr)
        return false;
    int const type = other->getObjectType();
    return type != OT_STAR_SEED && type != OT_COLLECTIBLE;
}

// ---------------------------------------------------------------- pose

void Floater::_updateGlobalShape(bool force)
{
    auto const& shapes = getLocalShapes();
    // The rigid pose is used unless the number of live points matches the polygon, as a partial
    // body could not fill the outline.
    if (shapes.empty() || !mParticleSet || int32_t(shapes[0].size()) != mParticleSet->getLiveCount()) {
        InteractiveObject::_updateGlobalShape(force);
        return;
    }
    if (force) {
        InteractiveObject::_updateGlobalShape(true);
        std::vector<Vector2> const& outline = getShapes()[0];
        for (int32_t i = 0; i < mBodySize; ++i) {
            Tavrin::Particle& p = *mParticleSet->getParticle(i);
            p.pos = outline[size_t(i)];
            // Set along with pos, otherwise the jump to the new place would count as a step of
            // motion.
            p.oldPos = outline[size_t(i)];
        }
        return;
    }
    Tavrin::AABB& box = _worldAABB();
    box.clear();
    std::vector<Vector2>& outline = _globalShape(0);
    for (int32_t i = 0; i < mBodySize && size_t(i) < outline.size(); ++i) {
        outline[size_t(i)] = mParticleSet->getParticle(i)->pos;
        box.expandToInclude(outline[size_t(i)]);
    }
    // The order matters: the pose comes from the moved points, and the targets are the rigid shape
    // at that new pose. Targets from the old pose would drag the body back to where it was.
    _derivePositionAndAngle();
    _transformVertices(shapes[0], getLocalPosition(), getLocalAngle(), getLocalScale(), mShapeTargets);
}

// Position and velocity are the means over the points, and the angle is their mean turn about that
// centre. Needs a first local polygon with at least mBodySize vertices.
void Floater::_derivePositionAndAngle()
{
    if (!mParticleSet || mBodySize == 0)
        return;
    std::vector<Vector2> const& local = getLocalShapes()[0];
    float const count = float(mBodySize);
    Vector2 c;
    Vector2 v;
    for (int32_t i = 0; i < mBodySize; ++i) {
        c += mParticleSet->getParticle(i)->pos;
        v += mParticleSet->getParticle(i)->vel;
    }
    c = c * (1.0f / count);
    setVelocity(v * (1.0f / count));
    setLocalPosition(c);

    float sum = 0.0f;
    float first = 0.0f;
    for (int32_t i = 0; i < mBodySize; ++i) {
        // Only directions are compared, so a point's distance from the centre does not count as
        // turning.
        Vector2 const a = unit(local[size_t(i)]);
        Vector2 const b = unit(mParticleSet->getParticle(i)->pos - c);
        // The signed angle from a to b; atan2 keeps a body at rest from
        // turning by acos's error next to 1.
        float const cross = a.x * b.y - a.y * b.x;
        // The size of the cross product gives an angle from 0 to PI, and its sign then gives the
        // sense: a = (1, 0) and b = (0, -1) end as -PI/2.
        float theta = std::atan2(std::fabs(cross), clampf(dot(a, b), -1.0f, 1.0f));
        if (cross < 0.0f)
            theta = -theta;
        if (i == 0) {
            first = theta;
        } else if ((theta >= 0.0f) != (first >= 0.0f) && std::fabs(theta - first) > PI) {
            // Brings an angle across the PI seam to the side of the first one. With 3.0 and -3.1
            // the second becomes 3.183 and the mean about 3.09; unadjusted, the mean would be
            // -0.05.
            theta += theta < 0.0f ? 2.0f * PI : -2.0f * PI;
        }
        sum += theta;
    }
    setLocalAngle(sum / count);
}

// ---------------------------------------------------------------- drawing

void Floater::drawBackground(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth)
{
    _draw(batch, layer, debug, lineWidth);
}

void Floater::draw(Tavrin::SpriteBatch*, DrawLayer, bool, float) {}

void Floater::_draw(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth)
{
    if (!mSprings.empty())
        _drawSprite(batch, 0, 0);
    // Names the base class, because a plain draw call would reach the empty override above and
    // draw nothing.
    InteractiveObject::draw(batch, layer, debug, lineWidth);
}

void Floater::_drawSprite(Tavrin::SpriteBatch* batch, int spriteIndex, int batchLayer)
{
    if (batch == nullptr || spriteIndex < 0 || size_t(spriteIndex) >= getSpriteCount() || mVertIndices.empty() ||
        mDrawVertices.size() != mVertIndices.size())
        return;
    Tavrin::SharedPtr<Tavrin::SpriteAnimation> const& animation = getSpriteAt(spriteIndex)->getCurrentAnimation();
    if (animation.isNull())
        return;
    Vector2 at;
    float angle = 0.0f;
    Vector2 size;
    Tavrin::Rect frame;
    // Only frame is used from this call; the vertices below are already world positions and need
    // no pose.
    animation->projectCurrentFrame(Vector2(0.0f, 0.0f), 0.0f, Vector2(1.0f, 1.0f), at, angle, size, frame, false);
    int32_t const live = mParticleSet ? mParticleSet->getLiveCount() : 0;
    Vector2 const centre = getWorldPosition();
    for (size_t k = 0; k < mVertIndices.size(); ++k) {
        unsigned const v = mVertIndices[k];
        Vector2 const uv = mUVs[v];
        // Maps 0 to 1 across the current frame: origin 0.5, size 0.25 and uv 1 give 0.75.
        mDrawTexCoords[k] = Vector2(frame.origin.x + frame.size.x * uv.x, frame.origin.y + frame.size.y * uv.y);
        // An index below the live count is the point of that number, and a higher one goes to the
        // body's centre: with 12 points, index 12 can serve as a hub. Both sides are widened so
        // that signed and unsigned compare by value.
        mDrawVertices[k] = int64_t(v) < int64_t(live) ? mParticleSet->getParticle(int32_t(v))->pos : centre;
    }
    batch->drawVerts(batchLayer, animation->_drawTexture(), unsigned(mVertIndices.size()), false, mDrawVertices.data(),
                     mDrawTexCoords.data(), nullptr, Tavrin::VCBM_MODULATE);
}

} // namespace Varno
