// A pipe in a level: a path of points, run straight (segmented) or through
// cubic Bezier curves (smooth), with a collision outline around it. The hero
// rides through the ones named "tube", the World lays them as the tracks of
// moving objects, and an explosion at one end bursts it piece by piece.
#pragma once

#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "game/objects/InteractiveObject.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Tavrin {
class Sprite;
class SpriteBatch;
class Texture;
}

namespace Varno {

class Pipe : public InteractiveObject {
public:
    // The numbers are those "PipeType" selects.
    enum PipeType : int32_t {
        PT_SEGMENTED = 0,
        PT_SMOOTH = 1,
    };

    // Seconds between two explosions of a burst.
    static constexpr float BURST_INTERVAL = 0.1f;
    // Power of each explosion of a burst.
    static constexpr float BURST_POWER = 1000.0f;
    // Chords measured along each Bezier curve for its length.
    static constexpr int CURVE_LENGTH_CHORDS = 24;
    // A curve needs its two ends sampled at least.
    static constexpr int MIN_SEGMENTS_PER_CURVE = 2;

    Pipe(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale);
    ~Pipe() override;

    void setProperties(Tavrin::PropertyList const& list) override;
    void update(float dt) override;
    void drawBackground(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth) override;
    void draw(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth) override;
    void _initFinished() override;
    void _updateGlobalShape(bool force) override;
    Tavrin::Vector2 _interpPosition(float fraction) override;
    void explode(Tavrin::Vector2 const& endPosition) override;

    void updateCollisionByPath(std::vector<Tavrin::Vector2> const& path);
    void updateVisualsByPath(std::vector<Tavrin::Vector2> const& path);
    void _recalcLength();
    float _getTotalLength() const { return mTotalLength; }
    void _trimVisuals(float fraction, bool fromFirst);
    void _drawRepeatingSegments(Tavrin::SpriteBatch* batch);
    void _drawRepeatingSprite(Tavrin::SpriteBatch* batch, Tavrin::Sprite* sprite);

    int32_t getPipeType() const { return mPipeType; }
    float getPipeWidth() const { return mPipeWidth; }
    bool generatesCollision() const { return mGenerateCollision; }
    std::vector<Tavrin::Vector2> const& getPathPoints() const { return mPathPoints; }
    std::vector<float> const& getSegmentLengths() const { return mSegmentLengths; }
    std::vector<Tavrin::Vector2> const& getSmoothOutline() const { return mSmoothOutline; }
    // Samples per curve as the outline uses them.
    int getSegmentsPerCurve() const;
    std::string const& getStraightSpriteName() const { return mStraightSpriteName; }
    std::map<float, std::string> const& getCornerSprites() const { return mCornerSprites; }
    float getSpriteAngleOffset() const { return mSpriteAngleOffset; }
    bool spritesAreForeground() const { return mSpritesAreForeground; }
    bool addsEndcaps() const { return mAddEndcaps; }
    float getStraightRepeatStep() const { return mStraightRepeatStep; }
    float getCornerScaleFactor() const { return mCornerScaleFactor; }
    float getEndSegmentMinDistance() const { return mEndSegmentMinDistance; }
    int getStripVertexCount() const { return mStripVertexCount; }
    std::vector<Tavrin::Vector2> const& getStripWorldVertices() const { return mStripWorldVertices; }
    std::vector<Tavrin::Vector2> const& getStripTexCoords() const { return mStripTexCoords; }
    bool isBursting() const { return mBursting; }
    size_t getBurstPointsLeft() const { return mBurstPoints.size(); }

private:
    // Curve k of the smooth path at parameter t (beyond 0..1 the cubic goes on).
    Tavrin::Vector2 _curvePoint(size_t curve, float t) const;
    size_t _curveCount() const;
    void _buildSegmentedOutline(std::vector<Tavrin::Vector2> const& path, std::vector<Tavrin::Vector2>& outline) const;
    void _buildSmoothOutline(std::vector<Tavrin::Vector2> const& path, std::vector<Tavrin::Vector2>& outline) const;
    // The outline becomes the first shape's points; a pipe without shapes keeps none.
    void _setOutline(std::vector<Tavrin::Vector2> const& outline);
    void _buildSegmentedVisuals(std::vector<Tavrin::Vector2> const& path);
    void _buildSmoothStrip();
    // The corner picture nearest a corner angle in degrees; null for none.
    std::string const* _cornerSpriteFor(float cornerAngle) const;

    std::vector<Tavrin::Vector2> mPathPoints;
    std::vector<float> mSegmentLengths;
    float mTotalLength = 0.0f;
    int32_t mPipeType = PT_SEGMENTED;
    bool mGenerateCollision = true;
    float mPipeWidth = 1.8f;
    float mBevelAngle = 45.0f; // degrees
    float mUprightMinAngle; // radians
    float mUprightMaxAngle; // radians
    std::string mStraightSpriteName = "/Varno/Textures/pipes_texture.png";
    float mStraightRepeatStep = 0.0f;
    std::map<float, std::string> mCornerSprites; // by corner angle in degrees
    float mSpriteAngleOffset = 0.0f; // radians
    bool mSpritesAreForeground = true;
    bool mAddEndcaps = false;
    float mCornerScaleFactor = 3.5f;
    float mEndSegmentMinDistance = 0.0f;
    int mSegmentsPerCurve = 10;
    Tavrin::SharedPtr<Tavrin::Texture> mSmoothTexture;
    std::vector<Tavrin::Vector2> mStripLocalVertices;
    std::vector<Tavrin::Vector2> mStripWorldVertices;
    std::vector<Tavrin::Vector2> mStripTexCoords;
    int mStripVertexCount = 0;
    std::vector<Tavrin::Vector2> mSmoothOutline;
    float mStripTextureLength = 6.0f;
    bool mBursting = false;
    // Still to explode, local coordinates, the next one last.
    std::vector<Tavrin::Vector2> mBurstPoints;
    int mBurstTotal = 0;
    bool mBurstFromFirst = false;
    float mBurstTimer = 0.0f;
};

} // namespace Varno
