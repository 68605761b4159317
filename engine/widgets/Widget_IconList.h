// A vertically scrolling grid of icons with a selection: dragged with inertia
// and elastic ends, an icon chosen by a tap, a highlight behind the chosen icon
// and a scroll bar at the right. Icons named by texture are loaded when first seen.
#pragma once

#include "engine/core/Rect.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Texture.h"
#include "engine/widgets/Widget.h"

#include <string>
#include <vector>

namespace Tavrin {

class Widget_IconList : public Widget {
public:
    struct Icon {
        SharedPtr<Texture> texture; // empty until first drawn when given by name
        std::string textureName;
        int id;
    };

    Widget_IconList(int id, Vector2 position, Vector2 size);
    Widget_IconList(int id, Vector2 position, Vector2 iconSize, int columns, int listHeight, int edgePadding,
                    int iconSpacing);
    Widget_IconList(int id, Vector2 position, Vector2 iconSize, int columns, int listHeight, int edgePadding,
                    int iconSpacing, SharedPtr<Texture> background, SharedPtr<Texture> scrollBar,
                    SharedPtr<Texture> hilight);
    ~Widget_IconList() override;

    // Columns below 1 lay the icons out in one column, with a logged line.
    void setIconListSizes(Vector2 iconSize, int columns, int listHeight, int edgePadding, int iconSpacing);
    void setBGTexture(SharedPtr<Texture> texture);
    void setScrollBarTexture(SharedPtr<Texture> texture);
    void setIconHilightTexture(SharedPtr<Texture> texture);
    void addIcon(SharedPtr<Texture> texture, int id);
    void addIcon(std::string const& textureName, int id);
    // Selection, scroll and lowest scroll stay as they were.
    void clearIcons();
    void selectIconWithID(int id);
    // Above 0, icons given by name load as small copies, no side above this
    // many pixels; 0 loads the pictures whole.
    void setIconMaxSide(int pixels) { mIconMaxSide = pixels; }
    int getIconMaxSide() const { return mIconMaxSide; }
    // p relative to the centre, in the widget's own axes; -1 for none.
    int _iconFromPos(Vector2 p) const;
    void _updateFinger();

    std::vector<Icon> const& getIcons() const { return mIcons; }
    float getScroll() const { return mScroll; }
    float getLowestScroll() const { return mLowestScroll; }
    int getSelectedIcon() const { return mSelectedIcon; }
    int getColumns() const { return mColumns; }
    Vector2 getIconSize() const { return mIconSize; }

    void draw(SpriteBatch* batch) override;
    void reset() override;
    // boolValue true, intValue1 the chosen icon's id.
    bool update(float dt, WidgetActionRet& ret) override;
    bool acceptNewFingerDown(int id, FingerInfo* finger) override;
    bool acceptNewFingerEntered(int id, FingerInfo* finger) override;
    bool releaseFingerMoved(int id, FingerInfo* finger) override;
    bool releaseFingerStayed(int id, FingerInfo* finger) override;
    void releaseFingerUp(int id, FingerInfo* finger) override;
    bool releaseFingerLeft(int id, FingerInfo* finger) override;
    void notifyFingerLost(int id, FingerInfo* finger) override;

private:
    // The column count the grid is laid out with: at least 1.
    int _usableColumns() const { return mColumns > 0 ? mColumns : 1; }
    void _updateLowestScroll();

    std::vector<Icon> mIcons;
    int mColumns;
    int mEdgePadding;
    int mIconSpacing;
    Vector2 mIconSize;
    float mVelocity;
    float mDamping;
    float mScroll;
    float mLastFingerDelta;
    float mLowestScroll;
    int mPressedIcon;
    int mSelectedIcon;
    bool mPendingChoice;
    bool mRevealSelection;
    SharedPtr<Texture> mBGTexture;
    Rect mBGUVRect;
    SharedPtr<Texture> mScrollBarTexture;
    Rect mScrollBarUVRect;
    SharedPtr<Texture> mHilightTexture;
    Rect mHilightUVRect;
    FingerInfo* mHeldFinger;
    int mIconMaxSide;
};

} // namespace Tavrin
