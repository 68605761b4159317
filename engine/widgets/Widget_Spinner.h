// A round dial the player turns around its centre with one finger; it keeps
// spinning after release and slows down on its own.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Texture.h"
#include "engine/widgets/Widget.h"

namespace Tavrin {

class Widget_Spinner : public Widget {
public:
    Widget_Spinner(int id, Vector2 position, Vector2 size);
    // Takes the UV rectangle from the texture as well.
    Widget_Spinner(int id, Vector2 position, Vector2 size, SharedPtr<Texture> texture);
    ~Widget_Spinner() override;

    void draw(SpriteBatch* batch) override;
    void reset() override;
    // While touched: floatValue1 = angle (degrees), floatValue2 = angular speed.
    bool update(float dt, WidgetActionRet& ret) override;
    bool acceptNewFingerDown(int id, FingerInfo* finger) override;
    bool acceptNewFingerEntered(int id, FingerInfo* finger) override;
    bool releaseFingerMoved(int id, FingerInfo* finger) override;
    bool releaseFingerStayed(int id, FingerInfo* finger) override;
    void releaseFingerUp(int id, FingerInfo* finger) override;
    bool releaseFingerLeft(int id, FingerInfo* finger) override;
    void notifyFingerLost(int id, FingerInfo* finger) override;

    void setTexture(SharedPtr<Texture> texture);
    // Turns the dial by the held finger's last move around the centre.
    void _updateFinger();

    float getAngle() const { return mAngle; }
    void setAngle(float value) { mAngle = value; }
    float getAngularSpeed() const { return mAngularSpeed; }
    void setAngularSpeed(float value) { mAngularSpeed = value; }
    float getDamping() const { return mDamping; }
    void setDamping(float value) { mDamping = value; }
    FingerInfo* getHeldFinger() const { return mFinger; }

private:
    Color mTouchColor; // disc over the dial while it is touched
    SharedPtr<Texture> mTexture;
    Rect mUVRect;
    float mAngularSpeed; // degrees per second
    float mDamping;      // speed factor per coasting update
    float mAngle;        // degrees, accumulated
    float mLastTurn;     // degrees, of the latest finger report
    FingerInfo* mFinger; // the manager's record of the held finger, or none

    bool _takeFinger(int id, FingerInfo* finger);
};

} // namespace Tavrin
