// A floater that carries fluid: it fills from the spout its mouth is tied to
// (or from the level), grows with what it holds, rises by its own lift and
// pops when tapped, overstretched, hit by a ray or by popping things; every
// fill, untying and pop is reported so the World can let the fluid out.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/SharedPtr.h"
#include "game/app/GameConstants.h"
#include "game/objects/Floater.h"

#include <memory>
#include <vector>

namespace Varno {

class SeaweedStrand;
class Spout;

class WaterBalloon : public Floater {
public:
    enum WaterBalloonCallbackReason : int32_t {
        WBCR_TAPPED = 0,
        WBCR_STRETCHED = 1,
        // Never sent; the World and the level rules take it as a pop.
        WBCR_POPPED = 2,
        WBCR_FILLED_FREE = 3,
        WBCR_FILLED_FROM_SPOUT = 4,
        WBCR_DETACHED = 5,
        WBCR_EXPLOSION = 6,
        WBCR_COAL = 7,
        WBCR_POPPING_OBJECT = 8,
        WBCR_HOT_RAY = 9,
        WBCR_COLD_RAY = 10,
    };

    // What mBalloonCallback receives; valid only during the call. fluidType is
    // meaningful for the fill reasons only; the level rules know the balloon
    // as an object among the others.
    struct WaterBalloonCallbackParameters {
        InteractiveObject* balloon = nullptr;
        int32_t reason = WBCR_TAPPED;
        std::vector<GC::FluidType> contents;
        GC::FluidType fluidType = GC::FLUID_TYPE_WATER;
    };

    static constexpr float TAP_TIME = 0.5f;
    static constexpr float SLOP_TIME = 0.33f;
    static constexpr float LIFT_SPEED = 8.0f;
    static constexpr float MOUTH_HANG = 0.4f;

    WaterBalloon(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale);
    ~WaterBalloon() override;

    void setProperties(Tavrin::PropertyList const& list) override;
    void update(float dt) override;
    void drawBackground(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth) override;
    void draw(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth) override;
    void handleTouchDown(Tavrin::Vector2 const& pos) override;
    void handleTouchMoved(Tavrin::Vector2 const& pos, Tavrin::Vector2 const& prevPos) override;
    void handleTouchUp(Tavrin::Vector2 const& pos) override;
    bool handleLostTouch() override;
    float getTouchRadiusSlop() override;
    void notifyObjectDestroyed(InteractiveObject* object) override;
    void _initFinished() override;
    bool containsFluidType(int fluid) override;
    void doPop(int reason) override;
    void goScaleDown(float duration, float factor) override;

    void addFluidParticles(GC::FluidType fluid, unsigned int n);
    int numParticlesOfFluidType(int fluid) const;
    float getCapacityInterpVal() const;
    // 1 hot pops with reason 9, 0 cold with reason 10; other values do nothing.
    void hitByTemperatureRay(int type);
    // Lets the held fluid into the fluids on a square grid over the balloon.
    void pop(Fluids* fluids);
    // The same, all as water 5 units higher; the last particle tried, {0, 0} when empty.
    ParticleDescription convertToWater(Fluids* fluids);
    // Null unties a tied balloon and does nothing to a free one.
    void attachToSpout(Spout* spout);
    void _detachFromSpout();
    void _drawAttachMouth(Tavrin::SpriteBatch* batch, DrawLayer layer);
    void _drawFG(Tavrin::SpriteBatch* batch, DrawLayer layer);
    void _updateScale();
    void _updateMass();

    void setBalloonCallback(Tavrin::SharedPtr<Tavrin::Callback> const& callback) { mBalloonCallback = callback; }
    std::vector<GC::FluidType> const& getHeldFluids() const { return mHeldFluids; }
    Spout* getAttachedSpout() const { return mAttachedSpout; }
    SeaweedStrand* getString() const { return mString.get(); }
    bool isFingerPoppable() const { return mFingerPoppable; }
    int32_t getMinParticles() const { return mMinParticles; }
    int32_t getMaxParticles() const { return mMaxParticles; }
    Tavrin::Vector2 getMinScale() const { return mMinScale; }
    Tavrin::Vector2 getMaxScale() const { return mMaxScale; }
    int32_t getAttachVertIndex() const { return mAttachVertIndex; }
    int32_t getMouthSpriteIndex() const { return mMouthSpriteIndex; }
    float getMouthSpriteAttachScaleFactor() const { return mMouthSpriteAttachScaleFactor; }
    float getAttachRadius() const { return mAttachRadius; }
    float getStretchPopThreshold() const { return mStretchPopThreshold; }
    int32_t getStretchPopVertThreshold() const { return mStretchPopVertThreshold; }
    bool isScalingDown() const { return mScalingDown; }
    float getScaleDownDuration() const { return mScaleDownDuration; }
    float getScaleDownFactor() const { return mScaleDownFactor; }
    // The neck as last drawn: six points from the balloon into the spout.
    Tavrin::Vector2 const* getNeckVertices() const { return mNeckVertices; }

private:
    // contents is lent to the record for the call.
    void _report(int reason, std::vector<GC::FluidType>& contents, GC::FluidType fluid);
    void _popWith(int reason);
    void _buildString(Tavrin::PropertyList const& list);
    void _readInitialParticles(std::string const& text);
    // Lays the held fluid out; offset moves the grid, water turns it all to water.
    ParticleDescription _release(Fluids* fluids, Tavrin::Vector2 const& offset, bool water);
    // The spout's mouth offset in the world, and its unit direction.
    void _spoutMouth(Tavrin::Vector2& offset, Tavrin::Vector2& direction) const;
    void _placeMouth();
    void _updateString(float dt);
    Tavrin::Sprite* _mouthSprite();

    // What it holds and how full that is.
    std::vector<GC::FluidType> mHeldFluids;
    std::vector<GC::FluidType> mScratchFluids;
    int32_t mMinParticles = 15;
    int32_t mMaxParticles = 50;
    Tavrin::Vector2 mMinScale{2.35f, 2.35f};
    Tavrin::Vector2 mMaxScale{4.0f, 4.0f};
    float mMinMass = 1.0f;
    float mMaxMass = 1.0f;

    // The mouth and the spout it hangs on.
    Spout* mAttachedSpout = nullptr;
    int32_t mAttachVertIndex = 0;
    int32_t mMouthSpriteIndex = 1;
    Tavrin::Vector2 mMouthRestScale{1.0f, 1.0f};
    float mMouthSpriteAttachScaleFactor = 2.0f;
    float mMouthRestAngle = 0.0f;
    float mAttachRadius = 1.0f;
    Tavrin::Vector2 mNeckVertices[6];
    Tavrin::Vector2 mNeckTexCoords[6];

    // Popping: by stretch, by finger, and the report.
    bool mFingerPoppable = true;
    float mStretchPopThresholdMin = 0.5f;
    float mStretchPopThresholdMax = 0.5f;
    float mStretchPopThreshold = 0.5f;
    int32_t mStretchPopVertThreshold = 4;
    bool mTouching = false;
    float mTouchTime = -1.0f;
    Tavrin::SharedPtr<Tavrin::Callback> mBalloonCallback;

    // The string below the mouth.
    std::unique_ptr<SeaweedStrand> mString;
    float mStringSegmentLength = 0.0f;

    // Shrinking into a puffwick vacuum.
    bool mScalingDown = false;
    float mScaleDownTime = 0.0f;
    float mScaleDownDuration = 0.0f;
    float mScaleDownFactor = 0.2f;
};

} // namespace Varno
