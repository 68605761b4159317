// A cloth hanging from a rod: a grid of point masses with a pinned top row,
// stretch-only links along rows, columns and diagonals, a finger drag, and
// strips shaded darker where the cloth bunches.
#pragma once

#include "engine/core/Color.h"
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

class ShowerCurtain : private Tavrin::Utilities::noncopyable_::noncopyable {
public:
    ShowerCurtain();
    ~ShowerCurtain();

    // columns and rows count links; fewer than one of either is refused.
    bool init(float width, float height, int columns, int rows, Tavrin::Vector2 const& topLeft, float mass,
              float spread);
    void setTexture(Tavrin::SharedPtr<Tavrin::Texture> const& texture) { mTexture = texture; }
    // A spread below 1 gathers the rod end of the cloth.
    void setTopLeftPosition(Tavrin::Vector2 const& p, float spread);
    void update(float dt);
    void handleTouchMoved(Tavrin::Vector2 const& pos, Tavrin::Vector2 const& previous);
    // The grey of a point: 60 % where bunched, full where stretched.
    Tavrin::Color _getLightingForVert(int column, int row) const;
    // Draws at once, beneath what the batch still holds; the batch is not used.
    void draw(Tavrin::SpriteBatch* batch);

    int getColumns() const { return mColumns; }
    int getRows() const { return mRows; }
    int getSubsteps() const { return mSubsteps; }
    // Null outside the cloth.
    Tavrin::Vector2 const* getPointPosition(int column, int row) const;

private:
    void _applySpringForces();
    void _link(int a, int b, float rest, float share);
    Tavrin::Particle const& _point(int column, int row) const;

    float mWidth;
    float mHeight;
    float mSpacingX;
    float mSpacingY;
    int32_t mColumns;
    int32_t mRows;
    Tavrin::ParticleSet mParticleSet;
    float mGravity;
    float mGravityXScale;
    float mDampingFactor;
    Tavrin::SharedPtr<Tavrin::Texture> mTexture;
    int32_t mConstraintIterations;
    int32_t mSubsteps;
    int32_t mVertexCount;
    std::vector<Tavrin::PositionTextureColorVert> mVertices;
    bool mReady;
};

} // namespace Varno
