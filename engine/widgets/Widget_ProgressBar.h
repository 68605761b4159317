// A value from 0 to 1 shown as a fill over a background: loading screens,
// notifications and the performance test.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Texture.h"
#include "engine/widgets/Widget.h"

namespace Tavrin {

class Widget_ProgressBar : public Widget {
public:
    enum FillMode { FM_STRETCH = 0, FM_CROP = 1, FM_REPEAT = 2 };

    Widget_ProgressBar(int id, Vector2 position, Vector2 size);
    // padding is a fraction of each axis.
    Widget_ProgressBar(int id, Vector2 position, Vector2 size, SharedPtr<Texture> background,
                       SharedPtr<Texture> fill, float padding, FillMode mode);
    Widget_ProgressBar(int id, Vector2 position, Vector2 size, SharedPtr<Texture> background,
                       SharedPtr<Texture> fill, float left, float right, float top, float bottom, FillMode mode);
    ~Widget_ProgressBar() override;

    void setBGTexture(SharedPtr<Texture> texture);
    void setFillTexture(SharedPtr<Texture> texture);
    // Fractions of W and H; set the value again afterwards.
    void setPadding(float left, float right, float top, float bottom);
    // Held to [0, 1]; not a number counts as 0.
    void updateValue(float value);
    float getValue() const { return mValue; }
    void setFillMode(FillMode mode) { mFillMode = mode; }
    FillMode getFillMode() const { return mFillMode; }
    void setRepeatStep(float step) { mRepeatStep = step; }
    float getRepeatStep() const { return mRepeatStep; }
    void setColor(Color colour) { mColor = colour; }
    Vector2 getFillScale() const { return mFillScale; }
    Vector2 getPaddingOffset() const { return mPaddingOffset; }

    void draw(SpriteBatch* batch) override;
    // floatValue1: the value.
    bool update(float dt, WidgetActionRet& ret) override;

private:
    SharedPtr<Texture> mBGTexture;
    Rect mBGUVRect;
    SharedPtr<Texture> mFillTexture;
    Rect mFillUVRect;
    Vector2 mFillScale;
    Vector2 mPaddingOffset;
    Vector2 mValueOffset;
    float mValue;
    float mRepeatStep;
    FillMode mFillMode;
    bool mPendingReport;
    Color mColor;
};

} // namespace Tavrin
