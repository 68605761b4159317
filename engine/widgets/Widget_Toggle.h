// An on/off switch drawn with one of two textures, with an optional icon and
// two captions: the settings screens' sound and music options.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Texture.h"
#include "engine/widgets/Widget.h"

#include <string>

namespace Tavrin {

class Widget_Toggle : public Widget {
public:
    // Where the captions go; any other value draws none.
    enum TextPlacement { TP_BESIDE = 0, TP_RIGHT_COLUMN = 1 };

    Widget_Toggle(int id, Vector2 position, Vector2 size);
    Widget_Toggle(int id, Vector2 position, Vector2 size, SharedPtr<Texture> on, SharedPtr<Texture> off,
                  std::string const& textOn, std::string const& textOff, std::string const& fontName);
    ~Widget_Toggle() override;

    void setTextureOn(SharedPtr<Texture> texture);
    void setTextureOff(SharedPtr<Texture> texture);
    // Only the offset's x is used, along the widget's turned axis.
    void setIcon(SharedPtr<Texture> texture, Vector2 offset);
    void setTexts(std::string const& on, std::string const& off);
    void setTextScale(float scale) { mTextScale = scale; }
    float getTextScale() const { return mTextScale; }
    void setTextColor(Color colour) { mTextColor = colour; }
    void setTextPlacement(int placement) { mTextPlacement = placement; }
    int getTextPlacement() const { return mTextPlacement; }
    void setOn(bool on) { mOn = on; }
    bool isOn() const { return mOn; }

    void draw(SpriteBatch* batch) override;
    // boolValue: the new state.
    bool update(float dt, WidgetActionRet& ret) override;
    bool acceptNewFingerDown(int id, FingerInfo* finger) override;
    bool acceptNewFingerEntered(int id, FingerInfo* finger) override;
    bool releaseFingerMoved(int id, FingerInfo* finger) override;
    bool releaseFingerStayed(int id, FingerInfo* finger) override;
    void releaseFingerUp(int id, FingerInfo* finger) override;
    bool releaseFingerLeft(int id, FingerInfo* finger) override;
    void notifyFingerLost(int id, FingerInfo* finger) override;

private:
    SharedPtr<Texture> mOnTexture;
    Rect mOnUVRect;
    SharedPtr<Texture> mOffTexture;
    Rect mOffUVRect;
    SharedPtr<Texture> mIcon;
    Vector2 mIconOffset;
    Rect mIconUVRect;
    std::string mTextOn;
    std::string mTextOff;
    float mTextScale;
    Color mTextColor;
    int mTextPlacement;
    bool mOn;
    bool mPendingChange;
};

} // namespace Tavrin
