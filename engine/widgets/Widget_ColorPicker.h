// A grid of colour swatches, one hue per column, pale to dark down the rows,
// with a grey ramp in the last column; the player touches one to choose it.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Texture.h"
#include "engine/widgets/Widget.h"

#include <vector>

namespace Tavrin {

class Widget_ColorPicker : public Widget {
public:
    // The layout loader's form: it sets the counts, edge amount and padding afterwards.
    Widget_ColorPicker(int id, Vector2 position, Vector2 size);
    Widget_ColorPicker(int id, Vector2 position, Vector2 size, int columns, int rows, float edgeAmount);
    Widget_ColorPicker(int id, Vector2 position, Vector2 size, int columns, int rows, float edgeAmount,
                       int edgePadding, SharedPtr<Texture> bgTexture, SharedPtr<Texture> swatchTexture,
                       SharedPtr<Texture> hilightTexture);
    ~Widget_ColorPicker() override;

    void draw(SpriteBatch* batch) override;
    // boolValue: the choice is final; intValue1: column + columns * row, -1 for none.
    bool update(float dt, WidgetActionRet& ret) override;
    bool acceptNewFingerDown(int id, FingerInfo* finger) override;
    bool acceptNewFingerEntered(int id, FingerInfo* finger) override;
    bool releaseFingerMoved(int id, FingerInfo* finger) override;
    bool releaseFingerStayed(int id, FingerInfo* finger) override;
    void releaseFingerUp(int id, FingerInfo* finger) override;
    bool releaseFingerLeft(int id, FingerInfo* finger) override;
    void notifyFingerLost(int id, FingerInfo* finger) override;

    void setBGTexture(SharedPtr<Texture> texture);
    void setSwatchTexture(SharedPtr<Texture> texture);
    void setSwatchHilightTexture(SharedPtr<Texture> texture);
    void setIcon(SharedPtr<Texture> texture, Vector2 size);
    // Each rebuilds the swatches; the selection stays as it was.
    void setColumnCount(int columns);
    void setRowCount(int rows);
    void setEdgeAmount(float amount);
    void setEdgePadding(int padding);
    // A choice is final on the finger's release instead of on every move.
    void setFireOnUp(bool onUp) { fireOnUp = onUp; }
    bool isFireOnUp() const { return fireOnUp; }
    int getColumnCount() const { return columnCount; }
    int getRowCount() const { return rowCount; }

    // Nearest swatch by RGB distance; with report set it is reported at the next update.
    void setSelection(Color const& colour, bool report);
    void _setupColorSwatches();
    void _updateFinger(FingerInfo* finger);

    std::vector<Color> const& getSwatchColors() const { return mSwatchColors; }
    float getCellWidth() const { return mCellWidth; }
    float getCellHeight() const { return mCellHeight; }
    int getSelectedRow() const { return mSelectedRow; }
    void setSelectedRow(int value) { mSelectedRow = value; }
    int getSelectedColumn() const { return mSelectedColumn; }
    void setSelectedColumn(int value) { mSelectedColumn = value; }
    bool isSelectionChanged() const { return mSelectionChanged; }
    void setSelectionChanged(bool value) { mSelectionChanged = value; }

private:
    int rowCount;
    int columnCount;
    std::vector<Color> mSwatchColors; // index column + row * columnCount
    int edgePadding; // pixels between the widget's edge and the grid
    float edgeAmount; // 0: no fade toward white and black, 1: full fade
    float mCellWidth;
    float mCellHeight;
    bool mSelectionChanged;
    int mSelectedRow; // -1 with mSelectedColumn -1: nothing selected
    int mSelectedColumn;
    bool fireOnUp;
    bool mFirePending;
    SharedPtr<Texture> texBGName;
    Rect mBGUVRect;
    SharedPtr<Texture> texSwatchName;
    Rect mSwatchUVRect;
    SharedPtr<Texture> texSwatchHilightName;
    Rect mHilightUVRect;
    SharedPtr<Texture> mIcon;
    Vector2 mIconSize;
    Rect mIconUVRect;

    Vector2 _drawnSize() const { return mLocalScale * baseSize; }
    // Relative to the grid's centre, before turning.
    Vector2 _swatchCentre(int row, int column, Vector2 const& size) const;
    bool _hasSelection() const;
};

} // namespace Tavrin
