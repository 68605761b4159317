// A drum the player rolls up and down along its own vertical axis; it keeps
// rolling after release and is drawn flat or curved like a wheel.
#pragma once

#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Texture.h"
#include "engine/widgets/Widget.h"

namespace Tavrin {

class Widget_SlideWheel : public Widget {
public:
    static int const NUM_SLICES = 16;

    Widget_SlideWheel(int id, Vector2 position, Vector2 size);
    Widget_SlideWheel(int id, Vector2 position, Vector2 size, SharedPtr<Texture> texture);
    ~Widget_SlideWheel() override;

    void draw(SpriteBatch* batch) override;
    void reset() override;
    // While touched: floatValue1 = position, floatValue2 = speed.
    bool update(float dt, WidgetActionRet& ret) override;
    bool acceptNewFingerDown(int id, FingerInfo* finger) override;
    bool acceptNewFingerEntered(int id, FingerInfo* finger) override;
    bool releaseFingerMoved(int id, FingerInfo* finger) override;
    bool releaseFingerStayed(int id, FingerInfo* finger) override;
    void releaseFingerUp(int id, FingerInfo* finger) override;
    bool releaseFingerLeft(int id, FingerInfo* finger) override;
    void notifyFingerLost(int id, FingerInfo* finger) override;

    // Pixels on each side of the drawn drum.
    void setPadding(float left, float right, float top, float bottom);
    void setTexture(SharedPtr<Texture> texture) { mTexture = texture; }
    // Texture coordinates across and down the drum.
    void setUVScale(Vector2 const& scale) { mUVScale = scale; }
    void setCurved(bool curved) { mCurved = curved; }
    // Rolls the drum by the held finger's last move along its vertical axis.
    void _updateFinger();

    bool isCurved() const { return mCurved; }
    float getDamping() const { return mDamping; }
    void setDamping(float value) { mDamping = value; }
    FingerInfo* getHeldFinger() const { return mFinger; }
    float getHorizontalPadding() const { return mHorizontalPadding; }
    float getVerticalPadding() const { return mVerticalPadding; }
    float getLastDelta() const { return mLastDelta; }
    Vector2 const& getPaddingCentre() const { return mPaddingCentre; }
    float getPosition() const { return mPosition; }
    void setPosition(float value) { mPosition = value; }
    float getRollFactor() const { return mRollFactor; }
    void setRollFactor(float value) { mRollFactor = value; }
    float getSpeed() const { return mSpeed; }
    void setSpeed(float value) { mSpeed = value; }
    Vector2 const& getUVScale() const { return mUVScale; }

private:
    SharedPtr<Texture> mTexture;
    bool mCurved;         // drawn as a curved drum of slices
    float mSpeed;         // pixels per second
    float mDamping;       // speed factor per coasting update
    float mPosition;      // pixels, accumulated roll
    float mLastDelta;     // pixels, of the latest finger report
    float mRollFactor;    // texture coordinates per pixel of roll
    Vector2 mUVScale;     // texture coordinates across and down the drum
    float mHorizontalPadding; // left + right, pixels
    float mVerticalPadding;   // top + bottom, pixels
    Vector2 mPaddingCentre;   // centre of the padded box relative to the widget
    FingerInfo* mFinger;  // the manager's record of the held finger, or none

    void _drawCurved(SpriteBatch* batch, Vector2 const& centre, Vector2 const& box, float angle);
};

} // namespace Tavrin
