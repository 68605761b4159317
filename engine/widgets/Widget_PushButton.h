// The button of every menu, pop-up and in-game screen: a textured quad with an
// optional centred text and a highlight look while a finger is down on it; it
// reports a press (or, reacting on down, the touch-down and the release).
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Texture.h"
#include "engine/widgets/Widget.h"

#include <memory>
#include <string>
#include <vector>

namespace Tavrin {

class Widget_Group;
class Widget_Label;

class Widget_PushButton : public Widget {
public:
    // No textures, the font "normal".
    Widget_PushButton(int id, Vector2 position, Vector2 size);
    Widget_PushButton(int id, Vector2 position, Vector2 size, SharedPtr<Texture> texture, bool reactOnDown);
    Widget_PushButton(int id, Vector2 position, Vector2 size, SharedPtr<Texture> texture, bool reactOnDown,
                      std::string const& text, std::string const& fontName);
    Widget_PushButton(int id, Vector2 position, Vector2 size, SharedPtr<Texture> normal,
                      SharedPtr<Texture> hilight, bool reactOnDown, std::string const& text,
                      std::string const& fontName);
    // Deletes the label group; the labels belong to the manager.
    ~Widget_PushButton() override;

    // A copy takes every setting but never the source's labels: it keeps its own.
    Widget_PushButton(Widget_PushButton const& other) = default;
    Widget_PushButton& operator=(Widget_PushButton const& other) = default;

    // The label moves and recolours with the button from now on.
    void addLabel(Widget_Label* label);
    std::vector<Widget_Label*> const& getLabels() const { return mLabels.labels; }

    void setTile(Vector2 count);
    // The vertical count follows so each tile keeps aspect = width / height.
    void setTile(Vector2 count, float aspect);
    void setTileOffset(Vector2 offset);
    // UV shift per update, not per second.
    void setTileAnimation(Vector2 shift);
    void _applyTile();
    void _resizeFont();

    void setNormalTexture(SharedPtr<Texture> texture);
    void setHilightTexture(SharedPtr<Texture> texture);
    // Screens that give one button another's look read them here.
    SharedPtr<Texture> const& getNormalTexture() const { return mNormalTexture; }
    SharedPtr<Texture> const& getHilightTexture() const { return mHilightTexture; }
    void setText(std::string const& text);
    std::string const& getText() const { return mText; }
    void setReactOnDown(bool flag) { mReactOnDown = flag; }
    bool getReactOnDown() const { return mReactOnDown; }
    bool isDown() const { return mIsDown; }
    float getTextScale() const { return mTextScale; }
    // Screens that align several buttons' texts set the scale after fitting.
    void setTextScale(float scale) { mTextScale = scale; }
    Rect getNormalUVRect() const { return mNormalUVRect; }
    Rect getHilightUVRect() const { return mHilightUVRect; }
    void setNormalColor(Color colour) { mNormalColor = colour; }
    Color getNormalColor() const { return mNormalColor; }
    void setHilightColor(Color colour) { mHilightColor = colour; }
    Color getHilightColor() const { return mHilightColor; }
    void setTextColor(Color colour) { mTextColor = colour; }
    Color getTextColor() const { return mTextColor; }
    void setTextHilightColor(Color colour) { mTextHilightColor = colour; }
    Color getTextHilightColor() const { return mTextHilightColor; }
    void setDisabledColor(Color colour) { mDisabledColor = colour; }
    void setDisabledTextColor(Color colour) { mDisabledTextColor = colour; }
    // Pixels off the width (x) and the height (y) when the text is fitted.
    void setEdgePadding(Vector2 padding);
    Vector2 getEdgePadding() const { return mEdgePadding; }
    void setTextOffset(Vector2 offset) { mTextOffset = offset; }
    void setTextHilightOffset(Vector2 offset) { mTextHilightOffset = offset; }
    Vector2 getTextOffset() const { return mTextOffset; }
    Vector2 getTextHilightOffset() const { return mTextHilightOffset; }

    void setLocalPosition(Vector2 const& position) override;
    void setLocalScale(Vector2 const& scale) override;
    void applyPositionOffset(Vector2 const& offset) override;
    void draw(SpriteBatch* batch) override;
    void reset() override;
    void reloadFont() override;
    // boolValue: true for a press, false for a react-on-down button's release.
    bool update(float dt, WidgetActionRet& ret) override;
    bool acceptNewFingerDown(int id, FingerInfo* finger) override;
    bool acceptNewFingerEntered(int id, FingerInfo* finger) override;
    bool releaseFingerMoved(int id, FingerInfo* finger) override;
    bool releaseFingerStayed(int id, FingerInfo* finger) override;
    void releaseFingerUp(int id, FingerInfo* finger) override;
    bool releaseFingerLeft(int id, FingerInfo* finger) override;
    void notifyFingerLost(int id, FingerInfo* finger) override;

private:
    // The attached labels and their group; a copy of a button starts without
    // them, since the group is owned and each button deletes its own.
    struct LabelSet {
        LabelSet() = default;
        LabelSet(LabelSet const&) {}
        LabelSet& operator=(LabelSet const&) { return *this; }
        std::vector<Widget_Label*> labels;
        std::shared_ptr<Widget_Group> group;
    };

    void _defaults();

    int mHeldFinger;
    SharedPtr<Texture> mNormalTexture;
    SharedPtr<Texture> mHilightTexture;
    Rect mNormalUVRect;
    Rect mHilightUVRect;
    Vector2 mTileCount;
    Vector2 mTileAnimation;
    bool mReactOnDown;
    bool mPendingPress;
    bool mPendingRelease;
    bool mIsDown;
    bool mAcceptEnteringFinger; // nothing sets it
    Color mNormalColor;
    Vector2 mTextOffset;
    Vector2 mTextHilightOffset;
    Vector2 mEdgePadding;
    float mTextScale;
    std::string mText;
    Color mTextColor;
    Color mTextHilightColor;
    Color mDisabledColor;
    Color mDisabledTextColor;
    Color mHilightColor;
    LabelSet mLabels;
};

} // namespace Tavrin
