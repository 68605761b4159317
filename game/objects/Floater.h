// A soft-bodied level object that floats in the fluids (floaters, and the
// temperature balls and water balloons built on it): a ring of point masses
// held by edge and internal springs and pulled toward its rigid shape, lifted
// by the fluid under it and drawn as a mesh stretched over the point masses.
#pragma once

#include "game/objects/InteractiveObject.h"

#include <memory>
#include <vector>

namespace Tavrin {
class ParticleSet;
} // namespace Tavrin

namespace Varno {

class Floater : public InteractiveObject {
public:
    // One spring between two point masses; a rest length of -1 is not yet set.
    struct InternalSpring {
        int indexA = 0;
        int indexB = 0;
        float restLength = -1.0f;
        float k = 0.0f;
        float damping = 0.0f;
    };

    static constexpr float INTEGRATOR_DAMPING = 0.0001f;
    static constexpr float BUOYANCY_CAP = 1e9f;

    Floater(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale);
    ~Floater() override;

    void setProperties(Tavrin::PropertyList const& list) override;
    void update(float dt) override;
    void drawBackground(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth) override;
    // A floater is drawn in the background pass only.
    void draw(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth) override;
    void particleHasCollided(Fluids* fluids, ParticleDescription const& particle, int shape, bool& remove) override;
    void _initFromXML(_xmlDoc* document, _xmlNode* root) override;
    void _initFinished() override;
    // Without force the first polygon and the pose follow the point masses;
    // with force the point masses snap onto the node's pose.
    void _updateGlobalShape(bool force) override;

    // Star seeds and collectibles pass through a soft body.
    virtual bool shouldCollideWithInteractiveObject(InteractiveObject* other);
    virtual void _draw(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth);

    // A fluid particle inside polygon shape pushes the edge it is nearest and lifts the body.
    void _handleCollision(Fluids* fluids, ParticleDescription const& particle, int shape);
    void _derivePositionAndAngle();
    // Spring rest lengths from the first local polygon at the current world scale.
    void _updateSpringDs();
    void _drawSprite(Tavrin::SpriteBatch* batch, int spriteIndex, int batchLayer);

    // The point masses in ring order; null before the body is made.
    Tavrin::ParticleSet* getBody() { return mParticleSet.get(); }
    int32_t getBodySize() const { return mBodySize; }
    // What the World's object collisions use for this body's point masses.
    float getBounce() const { return mCollisionElasticityWorld; }
    float getFriction() const { return mCollisionFrictionWorld; }
    float getPointMass() const { return mPointMass; }
    std::vector<InternalSpring> const& getSprings() const { return mSprings; }
    std::vector<Tavrin::Vector2> const& getShapeTargets() const { return mShapeTargets; }
    std::vector<Tavrin::Vector2> const& getUVs() const { return mUVs; }
    std::vector<unsigned> const& getVertIndices() const { return mVertIndices; }
    float getEdgeSpringK() const { return mEdgeSpringK; }
    float getEdgeSpringDamping() const { return mEdgeSpringDamping; }
    float getShapeMatchingK() const { return mShapeMatchingK; }
    float getShapeMatchingDamping() const { return mShapeMatchingDamping; }
    float getBuoyancyAccumulator() const { return mBuoyancyAccumulator; }
    float getBuoyancyScalar() const { return mBuoyancyScalar; }
    float getBuoyancyFactorMin() const { return mBuoyancyFactorMin; }
    float getCollisionFrictionFluid() const { return mCollisionFrictionFluid; }
    float getCollisionElasticityFluid() const { return mCollisionElasticityFluid; }
    // The mesh as last drawn, one entry per VertIndices entry.
    std::vector<Tavrin::Vector2> const& getDrawVertices() const { return mDrawVertices; }
    std::vector<Tavrin::Vector2> const& getDrawTexCoords() const { return mDrawTexCoords; }

protected:
    // Every point mass gets this mass; their inverse masses stay as built.
    void _setPointMassMass(float mass);

private:
    void _readInternalSprings(Tavrin::PropertyList const& list);
    void _refuseBadSprings(int pointCount);

    // The body.
    std::unique_ptr<Tavrin::ParticleSet> mParticleSet;
    int32_t mBodySize = 0;
    float mPointMass = 1.0f;
    std::vector<InternalSpring> mSprings;
    std::vector<Tavrin::Vector2> mShapeTargets;
    float mEdgeSpringK = 1000.0f;
    float mEdgeSpringDamping = 1.0f;
    float mShapeMatchingK = 1000.0f;
    // Kept, but the pull is built without a velocity term.
    float mShapeMatchingDamping = 1.0f;

    // The mesh and its scratch buffers.
    std::vector<Tavrin::Vector2> mUVs;
    std::vector<unsigned> mVertIndices;
    std::vector<Tavrin::Vector2> mDrawVertices;
    std::vector<Tavrin::Vector2> mDrawTexCoords;

    // Lift and contact response.
    float mBuoyancyAccumulator = 0.0f;
    float mBuoyancyScalar = 80.0f;
    float mBuoyancyFactorMin = 1.3f;
    float mCollisionFrictionFluid = 0.5f;
    float mCollisionElasticityFluid = 0.2f;
    float mCollisionFrictionWorld = 0.5f;
    float mCollisionElasticityWorld = 0.2f;

    // Scratch for the pose, so a step allocates nothing.
    std::vector<float> mAngles;
};

} // namespace Varno
