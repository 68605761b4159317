// A ticker: a queue of strings that scroll one after another through a clipped
// box in one of four directions; tapping it reports to the screen.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/TextLineInfo.h"
#include "engine/graphics/Texture.h"
#include "engine/widgets/Widget.h"

#include <string>
#include <vector>

namespace Tavrin {

class Widget_MovingTextBox : public Widget {
public:
    enum MovementDirection { MD_LEFT = 0, MD_RIGHT = 1, MD_UP = 2, MD_DOWN = 3 };

    Widget_MovingTextBox(int id, Vector2 position, Vector2 size);
    // Paddings in pixels, speed in pixels per second.
    Widget_MovingTextBox(int id, Vector2 position, Vector2 size, SharedPtr<Texture> background,
                         std::string const& fontName, MovementDirection direction, float paddingL, float paddingR,
                         float paddingT, float paddingB, float speed);
    ~Widget_MovingTextBox() override;

    // Measured at the text scale when added.
    void addString(std::string const& text);
    void advanceToNextString();
    void _setTextStartingPos();
    // The clip box from the world position at the time of the call.
    void _updateBorders();

    void setPadding(float left, float right, float top, float bottom);
    void setBGTexture(SharedPtr<Texture> texture) { mBGTexture = texture; }
    void setBGColor(Color colour) { mBGColor = colour; }
    void setTextColor(Color colour) { mTextColor = colour; }
    Color getTextColor() const { return mTextColor; }
    void setDirection(MovementDirection direction) { mDirection = direction; }
    MovementDirection getDirection() const { return mDirection; }
    void setSpeed(float speed) { mSpeed = speed; }
    float getSpeed() const { return mSpeed; }
    void setTextScale(float scale) { mTextScale = scale; }
    float getTextScale() const { return mTextScale; }
    Rect getClipRect() const { return mClipRect; }
    Vector2 getTextOffset() const { return mTextOffset; }
    int getStringCount() const { return int(mStrings.size()); }
    // -1 without strings.
    int getCurrentStringIndex() const { return mStrings.empty() ? -1 : int(mCurrent); }

    void draw(SpriteBatch* batch) override;
    void setBaseSize(Vector2 size) override;
    void reset() override;
    // boolValue true once per tap.
    bool update(float dt, WidgetActionRet& ret) override;
    bool acceptNewFingerDown(int id, FingerInfo* finger) override;
    bool releaseFingerMoved(int id, FingerInfo* finger) override;
    bool releaseFingerStayed(int id, FingerInfo* finger) override;
    void releaseFingerUp(int id, FingerInfo* finger) override;
    bool releaseFingerLeft(int id, FingerInfo* finger) override;
    void notifyFingerLost(int id, FingerInfo* finger) override;

private:
    SharedPtr<Texture> mBGTexture;
    Color mBGColor;
    Rect mClipRect;
    Vector2 mTextOffset; // x the line's centre, y its top, from the world position
    std::vector<TextLineInfo> mStrings;
    size_t mCurrent;
    Color mTextColor;
    float mPaddingLeft;
    float mPaddingRight;
    float mPaddingTop;
    float mPaddingBottom;
    float mTextScale;
    MovementDirection mDirection;
    float mSpeed;
    int mHeldFinger;
    bool mPendingTap;
};

} // namespace Tavrin
