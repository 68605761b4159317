// A short rope of point masses pinned at one end that sways by itself and is
// drawn as a textured band: the water balloon's string, the results pop-up's strand.
#pragma once

#include "engine/core/Noncopyable.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/PositionTextureColorVert.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/Texture.h"
#include "engine/particles/ParticleSet.h"

#include <cstdint>
#include <vector>

namespace Varno {

class SeaweedStrand : private Tavrin::Utilities::noncopyable_::noncopyable {
public:
    SeaweedStrand();

    // Fewer than two segments are refused: the sway needs points 1 and 2.
    bool init(float width, float length, int segments, Tavrin::Vector2 const& base, float mass, float phase,
              Tavrin::Vector2 direction);
    void setTexture(Tavrin::SharedPtr<Tavrin::Texture> const& texture) { mTexture = texture; }
    void setBottomPosition(Tavrin::Vector2 const& p);
    void update(float dt);
    void handleTouchMoved(Tavrin::Vector2 const& pos, Tavrin::Vector2 const& previous);
    // Draws at once, beneath what the batch still holds; the batch is not used.
    void draw(Tavrin::SpriteBatch* batch);

    void setGravity(float gravity) { mGravity = gravity; }
    void setSwayForce(float force) { mSwayForce = force; }
    void setDampingFactor(float factor) { mDampingFactor = factor; }
    // A balloon shrinks its string by its segments.
    void setSegmentLength(float length) { mSegmentLength = length; }
    float getSegmentLength() const { return mSegmentLength; }
    // Added to a point's force for the next update; nothing outside the strand.
    void addForce(int index, Tavrin::Vector2 const& force);
    float getGravity() const { return mGravity; }
    int getPointCount() const { return mSegmentCount + 1; }
    // Null outside the strand.
    Tavrin::Vector2 const* getPointPosition(int index) const;
    std::vector<Tavrin::PositionTextureColorVert> const& getVertices() const { return mVertices; }

private:
    void _applySpringForces();
    void _applyPositionConstraints();
    void _buildBand();

    float mWidth;
    int32_t mSegmentCount;
    float mSegmentLength;
    float mSwayForce;
    // Seconds of sway time.
    float mSwayPhase;
    Tavrin::Vector2 mBasePosition;
    Tavrin::ParticleSet mParticleSet;
    float mGravity;
    float mGravityXScale;
    // Share of each point's displacement kept per substep.
    float mDampingFactor;
    Tavrin::SharedPtr<Tavrin::Texture> mTexture;
    int32_t mConstraintIterations;
    int32_t mSubsteps;
    float mStiffness;
    int32_t mVertexCount;
    std::vector<Tavrin::PositionTextureColorVert> mVertices;
};

} // namespace Varno
