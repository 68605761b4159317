// The fluid converter: decides which fluid the spouts linked to it pour. A
// dynamic one has a handle the player pulls to step to the next fluid of its
// cycle, the leaving fluid playing "OUT" and the arriving one "IN".
#pragma once

#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "game/app/GameConstants.h"
#include "game/objects/InteractiveObject.h"

#include <cstdint>
#include <vector>

namespace Varno {

class FluidConverter : public InteractiveObject {
public:
    enum ConverterType : int32_t { CT_STATIC = 0, CT_DYNAMIC = 1 };
    enum ConverterState : int32_t {
        CS_IDLE = 0,
        CS_HANDLE_PULLED = 1,
        CS_FLUID_LEAVING = 2,
        CS_FLUID_ARRIVING = 3,
    };

    // Degrees per second the handle swings down; it comes back twice as fast.
    static constexpr float HANDLE_SWING_SPEED = 150.0f;
    // Past this angle (radians, -75 degrees) the current fluid starts leaving.
    static constexpr float HANDLE_RELEASE_ANGLE = -1.3089969f;
    static constexpr float HANDLE_DOWN_ANGLE = -1.5707964f;

    FluidConverter(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale);
    ~FluidConverter() override;

    void setProperties(Tavrin::PropertyList const& list) override;
    void update(float dt) override;
    void handleTouchDown(Tavrin::Vector2 const& pos) override;
    void _initFinished() override;

    void _updateFluidSprite(int step);
    void _updateHandleSprite();
    void _animationEvent(void* record);

    // What a linked spout pours: the cycle's current entry, water without one.
    GC::FluidType getCurrentFluid() const;
    int32_t getConverterType() const { return mConverterType; }
    int32_t getConverterState() const { return mConverterState; }
    std::vector<GC::FluidType> const& getFluidCycle() const { return mFluidCycle; }
    int32_t getCurrentFluidIndex() const { return mCurrentFluidIndex; }
    int32_t getFluidSpriteIndex(int fluidType) const;
    int32_t getHandleSpriteIndex() const { return mHandleSpriteIndex; }
    float getHandleAngle() const { return mHandleAngle; }

private:
    bool _validSprite(int32_t index) const { return index >= 0 && size_t(index) < getSpriteCount(); }

    int32_t mConverterType = CT_STATIC;
    std::vector<GC::FluidType> mFluidCycle;
    int32_t mCurrentFluidIndex = 0;
    // Indexed by fluid type: steam, water, black ooze.
    int32_t mFluidSpriteIndices[3] = {-1, -1, -1};
    int32_t mConverterState = CS_IDLE;

    // The handle and where it rests.
    int32_t mHandleSpriteIndex = 0;
    Tavrin::Vector2 mHandleRestPosition;
    float mHandleAngle = 0.0f;

    Tavrin::SharedPtr<Tavrin::Callback> mAnimationCallback;
};

} // namespace Varno
