// One text inside a box, aligned with paddings and shrunk to fit, over an
// optional background texture (tiled, scrolling) or plain colour: titles,
// counters, button captions, subtitles.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Texture.h"
#include "engine/widgets/Widget.h"

#include <string>

namespace Tavrin {

class Widget_Label : public Widget {
public:
    enum VAlign { VA_TOP = 0, VA_CENTER = 1, VA_BOTTOM = 2 };
    enum HAlign { HA_LEFT = 0, HA_CENTER = 1, HA_RIGHT = 2 };

    // The font "normal", centred both ways, no background.
    Widget_Label(int id, Vector2 position, Vector2 size);
    Widget_Label(int id, Vector2 position, Vector2 size, SharedPtr<Texture> background);
    // padding is a fraction: of W for left and right, of H for top and bottom.
    Widget_Label(int id, Vector2 position, Vector2 size, SharedPtr<Texture> background, std::string const& text,
                 std::string const& fontName, float padding, VAlign valign, HAlign halign);
    // Fractions in the order right, left, top, bottom.
    Widget_Label(int id, Vector2 position, Vector2 size, SharedPtr<Texture> background, std::string const& text,
                 std::string const& fontName, float paddingR, float paddingL, float paddingT, float paddingB,
                 VAlign valign, HAlign halign);
    ~Widget_Label() override;

    // Without a font, or with an empty text, only stores it.
    void setText(std::string const& text);
    void addText(std::string const& text);
    std::string const& getText() const { return mText; }
    void _setTextScale();
    void _setTextTopLeft();

    void setBGTexture(SharedPtr<Texture> texture);
    SharedPtr<Texture> getBGTexture() const { return mBGTexture; }
    void _applyTile();
    void setTile(Vector2 count);
    void setTile(Vector2 count, float aspect);
    void setTileOffset(Vector2 offset);
    // UV shift per update, not per second.
    void setTileAnimation(Vector2 shift);
    Vector2 getTileOffsetBySize() const { return mUVRect.size; }
    Rect getUVRect() const { return mUVRect; }

    void setBGColor(Color colour) { mBGColor = colour; }
    Color getBGColor() const { return mBGColor; }
    void setTextColor(Color colour) { mTextColor = colour; }
    Color getTextColor() const { return mTextColor; }
    // Pixels; the text is fitted and placed again.
    void setPadding(float left, float right, float top, float bottom);
    float getPaddingLeft() const { return mPaddingLeft; }
    float getPaddingRight() const { return mPaddingRight; }
    float getPaddingTop() const { return mPaddingTop; }
    float getPaddingBottom() const { return mPaddingBottom; }
    void setAlignment(VAlign valign, HAlign halign);
    VAlign getVAlign() const { return mVAlign; }
    HAlign getHAlign() const { return mHAlign; }
    // The scale fitting starts from; the text is fitted and placed again.
    void setBaseTextScale(float scale);
    float getBaseTextScale() const { return mBaseTextScale; }
    float getTextScale() const { return mTextScale; }
    // Text fitting of several labels sets the drawn scale itself.
    void setTextScale(float scale);
    Vector2 getTextSize() const { return mTextSize; }
    Vector2 getTextAnchor() const { return mTextAnchor; }

    void draw(SpriteBatch* batch) override;
    void setBaseSize(Vector2 size) override;
    void reloadFont() override;
    bool update(float dt, WidgetActionRet& ret) override;

private:
    void _defaults();
    void _measure();

    Vector2 mTextAnchor;
    Vector2 mTextSize;
    SharedPtr<Texture> mBGTexture;
    Rect mUVRect;
    Vector2 mTileCount;
    Vector2 mTileAnimation;
    Color mBGColor;
    Color mTextColor;
    float mPaddingLeft;
    float mPaddingRight;
    float mPaddingTop;
    float mPaddingBottom;
    float mBaseTextScale;
    float mTextScale;
    VAlign mVAlign;
    HAlign mHAlign;
    std::string mText;
};

} // namespace Tavrin
