// A track with a draggable handle that yields a value between a minimum and a
// maximum in fixed steps, optionally with step markers; it can drive a paged
// scrollable set.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Texture.h"
#include "engine/widgets/Widget.h"

namespace Tavrin {

class Widget_ScrollableSet;

class Widget_Slider : public Widget {
public:
    Widget_Slider(int id, Vector2 position, Vector2 size);
    // The track length is the base width less the handle width.
    Widget_Slider(int id, Vector2 position, Vector2 size, SharedPtr<Texture> track, SharedPtr<Texture> handle,
                  Vector2 handleSize, float minimum, float maximum, float step);
    ~Widget_Slider() override;

    // A whole number of steps; the minimum for a step or a range that cannot be used.
    float getValue() const;
    // Moves the handle without a report.
    void setValue(float value);
    // Moves the position from the held finger.
    void _setValue();
    void setHandleSize(Vector2 size);
    void setStepSize(Vector2 size) { mStepSize = size; }
    void linkScrollSet(Widget_ScrollableSet* set) { mLinkedSet = set; }
    // Changing the range or the step changes the value, not the handle.
    void setRange(float minimum, float maximum, float step);
    float getMinimum() const { return mMinimum; }
    float getMaximum() const { return mMaximum; }
    float getStep() const { return mStep; }
    // The largest value change one finger update may make.
    void setLargestChange(float change) { mLargestChange = change; }
    void setStepCount(int count) { mStepCount = count; }
    int getStepCount() const { return mStepCount; }
    float getPosition() const { return mPosition; }
    float getTrackLength() const { return mTrackLength; }
    // The finger's record while one is held, else null.
    FingerInfo* getHeldFinger() const { return mHeldFinger; }
    void setTrackTexture(SharedPtr<Texture> texture) { mTrackTexture = texture; }
    void setHandleTexture(SharedPtr<Texture> texture) { mHandleTexture = texture; }
    // Giving one turns the step markers on.
    void setStepTexture(SharedPtr<Texture> texture);
    void setLineTexture(SharedPtr<Texture> texture) { mLineTexture = texture; }
    // Degrees in.
    void setHandleAngle(float degrees);
    // -1 for none.
    void setHighlightedStep(int step, Color colour);

    void draw(SpriteBatch* batch) override;
    void reset() override;
    // floatValue1: the value.
    bool update(float dt, WidgetActionRet& ret) override;
    bool acceptNewFingerDown(int id, FingerInfo* finger) override;
    bool acceptNewFingerEntered(int id, FingerInfo* finger) override;
    bool releaseFingerMoved(int id, FingerInfo* finger) override;
    bool releaseFingerStayed(int id, FingerInfo* finger) override;
    void releaseFingerUp(int id, FingerInfo* finger) override;
    bool releaseFingerLeft(int id, FingerInfo* finger) override;
    void notifyFingerLost(int id, FingerInfo* finger) override;

private:
    // Whether the step and the range can be divided by.
    bool _usable() const;
    // (getValue - minimum) / range, 0 to 1.
    float _normalised() const;
    Vector2 _alongTrack(float fraction);
    static int _stepsOf(float minimum, float maximum, float step);

    FingerInfo* mHeldFinger;
    int mHeldFingerId;
    SharedPtr<Texture> mTrackTexture;
    SharedPtr<Texture> mHandleTexture;
    SharedPtr<Texture> mStepTexture;
    SharedPtr<Texture> mLineTexture;
    Vector2 mHandleSize;
    float mTrackLength;
    float mTrackHeight;
    Vector2 mStepSize;
    Vector2 mGrabOffset;
    float mMinimum;
    float mMaximum;
    float mStep;
    float mPosition;
    float mLargestChange;
    bool mPendingChange;
    float mHandleAngle; // radians
    bool mShowSteps;
    int mStepCount;
    int mHighlightedStep;
    Color mHighlightColor;
    float mHighlightTimer;
    Widget_ScrollableSet* mLinkedSet;
};

} // namespace Tavrin
