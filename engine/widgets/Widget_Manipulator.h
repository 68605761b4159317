// A textured handle the player drags: it reports where it should move and
// leaves the moving to the screen.
#pragma once

#include "engine/core/Rect.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Texture.h"
#include "engine/widgets/Widget.h"

#include <cstdint>

namespace Tavrin {

class Widget_Manipulator : public Widget {
public:
    // A pass-through manipulator gives fingers up as soon as they move.
    Widget_Manipulator(int id, Vector2 position, Vector2 size, SharedPtr<Texture> texture, bool passThrough);
    ~Widget_Manipulator() override;

    void draw(SpriteBatch* batch) override;
    // floatValue1, floatValue2: where the widget should be, when that changed.
    bool update(float dt, WidgetActionRet& ret) override;
    bool acceptNewFingerDown(int id, FingerInfo* finger) override;
    bool acceptNewFingerEntered(int id, FingerInfo* finger) override;
    bool releaseFingerMoved(int id, FingerInfo* finger) override;
    bool releaseFingerStayed(int id, FingerInfo* finger) override;
    void releaseFingerUp(int id, FingerInfo* finger) override;
    bool releaseFingerLeft(int id, FingerInfo* finger) override;
    void notifyFingerLost(int id, FingerInfo* finger) override;

    Vector2 const& getGrabOffset() const { return mGrabOffset; }
    bool isHeldLook() const { return mHeldLook; }
    void setHeldLook(bool value) { mHeldLook = value; }
    uint8_t getShade() const { return mShade; }
    void setShade(uint8_t value) { mShade = value; }
    SharedPtr<Texture> const& getTexture() const { return mTexture; }

private:
    SharedPtr<Texture> mTexture;
    Rect mUVRect;
    bool mPendingReport;
    Vector2 mReportedPosition;
    // Finger minus the widget's world position at the touch-down.
    Vector2 mGrabOffset;
    bool mHeldLook;
    uint8_t mShade; // brightness and opacity
    bool mPassThrough;

    // Only the finger that grabbed it last drags it, so a second finger
    // cannot make it jump by the other finger's grab offset.
    bool mHasFinger;
    int mFingerId;

    bool _drivenBy(int id) const { return mHasFinger && id == mFingerId; }
};

} // namespace Tavrin
