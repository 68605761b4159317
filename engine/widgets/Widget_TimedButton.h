// A switch with a countdown: a touch starts or stops a timer that drains while
// it runs, drawn as two pie segments around the button.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Texture.h"
#include "engine/widgets/Widget.h"

namespace Tavrin {

class Widget_TimedButton : public Widget {
public:
    Widget_TimedButton(int id, Vector2 position, Vector2 size);
    // maxTime in seconds.
    Widget_TimedButton(int id, Vector2 position, Vector2 size, SharedPtr<Texture> active,
                       SharedPtr<Texture> inactive, float maxTime);
    ~Widget_TimedButton() override;

    void setActiveTexture(SharedPtr<Texture> texture);
    void setInactiveTexture(SharedPtr<Texture> texture);
    // Held to the maximum time; nothing left disarms the button.
    void setTimeRemaining(float seconds);
    void setMaxTime(float seconds) { mMaxTime = seconds; }
    float getMaxTime() const { return mMaxTime; }
    float getTimeRemaining() const { return mTimeRemaining; }
    bool isArmed() const { return mArmed; }
    bool isRunning() const { return mRunning; }
    // Time remaining over the maximum; 0 when there is no maximum.
    float getFraction() const;

    void draw(SpriteBatch* batch) override;
    // Arms or disarms; the base enabled flag is left as it is.
    void setEnabled(bool flag) override;
    void reset() override;
    // boolValue: switched this update; intValue1: running; floatValue1:
    // seconds left; floatValue2: the fraction left.
    bool update(float dt, WidgetActionRet& ret) override;
    bool acceptNewFingerDown(int id, FingerInfo* finger) override;

private:
    SharedPtr<Texture> mActiveTexture;
    Rect mActiveUVRect;
    SharedPtr<Texture> mInactiveTexture;
    Rect mInactiveUVRect;
    bool mArmed;
    bool mRunning;
    float mTimeRemaining;
    float mMaxTime;
    Color mElapsedColor;
    Color mRemainingColor;
    int mBlinkCounter;
    bool mPendingToggle;
};

} // namespace Tavrin
