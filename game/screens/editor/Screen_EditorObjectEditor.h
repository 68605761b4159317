// The level editor's object shape editor (type 510). In shape mode it loads
// an object definition file, edits the object's collision polygons point by
// point and saves the definition; in path mode it edits the path of one of
// the level editor's objects, a polyline or a chain of Bezier segments, and
// hands it back on leaving.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/MessageReceiver.h"
#include "engine/core/Vector2.h"
#include "game/app/ZephScreen.h"
#include "game/screens/editor/ObjectDefinitionWriter.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Tavrin {
struct FingerInfo;
class SpriteBatch;
} // namespace Tavrin

namespace Varno {

class InteractiveObject;

class Screen_EditorObjectEditor : public ZephScreen, public Tavrin::MessageReceiver {
public:
    static constexpr unsigned int SCREEN_TYPE = 510;
    static char const* const LAYOUT_FILE;

    enum ObjectEditorWidget : int {
        OW_CANVAS = 0,
        OW_BACK = 1,
        OW_ADD_SHAPE = 2,
        OW_DELETE_SHAPE = 3,
        OW_NEXT_SHAPE = 4,
        OW_ADD_POINT = 5,
        OW_DELETE_POINTS = 6,
        OW_SELECT_ALL = 7,
        OW_SNAP = 8,
        OW_ROTATION_LOCK = 9,
        OW_CURVE_MODE = 10,
        OW_SAVE = 11,
    };
    enum GestureMode : int { GM_NONE = 0, GM_DRAG = 1, GM_TWO_FINGERS = 2 };

    // The view shown before the level editor hands one over, world units wide.
    static constexpr float DEFAULT_VIEW_WIDTH = 12.0f;
    // A tap picks the nearest point only when it is closer than this, screen pixels.
    static constexpr float PICK_DISTANCE = 50.0f;
    // Where a new point goes from the selected one: beside a lone point or a
    // line's end, and along a curve.
    static Tavrin::Vector2 const NEW_POINT_OFFSET;
    static Tavrin::Vector2 const CURVE_POINT_OFFSET;

    Screen_EditorObjectEditor();
    ~Screen_EditorObjectEditor() override;

    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;
    // Listens on category 16 and takes no message.
    bool messageRx(Tavrin::Message const& message) override;

    void _buildUI() override;
    void _finishedLoadingWidgets(void* built);

    // Screen pixels (origin top left, y down) to world units (y up) through
    // the view, and back.
    Tavrin::Vector2 _screenToWorld(Tavrin::Vector2 const& pixel) const;
    Tavrin::Vector2 _worldToScreen(Tavrin::Vector2 const& world) const;
    // With snapping on, each coordinate onto the grid, halves away from zero.
    Tavrin::Vector2 _snapPosition(Tavrin::Vector2 const& position) const;
    void _toggleSnap();
    // Enables add point and delete points for the selection.
    void _selectionUpdated();

    // Lines from each point to the next, closed back to the first on request;
    // points in the object's space when there is an object.
    void _debugDrawShape(InteractiveObject* object, std::vector<Tavrin::Vector2> const& points,
                         Tavrin::SpriteBatch* batch, Tavrin::Color const& colour, float width, bool closed);
    // Each complete group of four points as a cubic Bezier segment with its
    // two handles.
    void _debugDrawCurve(InteractiveObject* object, std::vector<Tavrin::Vector2> const& points,
                         Tavrin::SpriteBatch* batch, Tavrin::Color const& colour, float width);

    // The definition document written to path; false, logged, when it is not.
    bool _save(std::string const& path);
    // The definition file read again for its sprite elements.
    void _gotObjectFile(void* parameters);

    // The view the level editor follows while it draws the level underneath.
    Tavrin::Vector2 getCamPos() const { return mCamPos; }
    Tavrin::Vector2 getCamSize() const { return mCamSize; }

    // What the screen edits and how, for the tools and tests that drive it.
    InteractiveObject* getObject() const { return mObject; }
    std::string const& getObjectFile() const { return mObjectFile; }
    int getCurrentShape() const { return mCurrentShape; }
    // Null while nothing is edited.
    std::vector<Tavrin::Vector2> const* getPoints() const { return mPoints; }
    std::set<int> const& getSelection() const { return mSelection; }
    std::vector<ObjectDefinitionWriter::SpriteAttributes> const& getSpriteAttributes() const
    {
        return mSpriteAttributes;
    }
    bool isPathMode() const { return mPathMode; }
    bool isCurveMode() const { return mCurveMode; }
    bool isSnapOn() const { return mSnap; }
    bool isRotationLockOn() const { return mRotationLock; }
    Tavrin::Vector2 getSnapSize() const { return mSnapSize; }
    Tavrin::Color getBackgroundColor() const { return mBackgroundColor; }
    int getGestureMode() const { return mGestureMode; }
    float getGestureAngle() const { return mGestureAngle; }
    float getGestureScale() const { return mGestureScale; }
    bool isLeaving() const { return mExiting; }

private:
    // Gestures on the canvas.
    void _handleCanvasEvent(Tavrin::Widget* widget, Tavrin::Widget::WidgetActionRet const& event);
    void _drag(Tavrin::FingerInfo const& finger);
    void _tap(Tavrin::Vector2 const& pixel);
    void _twoFingers(Tavrin::FingerInfo const& first, Tavrin::FingerInfo const& second);
    void _startGesture();
    void _endGesture();
    // Point i where it shows, and a shown position stored back as point i.
    Tavrin::Vector2 _pointWorld(size_t index) const;
    void _storePoint(size_t index, Tavrin::Vector2 const& world);
    // Each selected point stored where place puts its start position, then the object updated.
    template <class Place>
    void _storeSelected(Place place);
    // The object's world polygons follow its edited shapes (shape mode only).
    void _updateObject();

    // The buttons.
    void _addShape();
    void _deleteShape();
    void _nextShape();
    void _addPoint();
    void _addPointPass();
    void _deletePoints();
    void _selectAll();
    void _toggleRotationLock();
    void _saveDefinition();
    void _setNormalTexture(int widgetId, char const* texture);
    void _enable(int widgetId, bool enabled);
    void _show(int widgetId, bool shown);
    // The path handed to the level editor on leaving path mode.
    void _returnPath();

    // What is edited: the definition file, the object (owned in shape mode),
    // the current shape, and the point list (a shape of the object, or in
    // path mode the screen's own list).
    std::string mObjectFile;
    std::unique_ptr<InteractiveObject> mOwnedObject;
    InteractiveObject* mObject = nullptr;
    int mCurrentShape = -1;
    std::string mObjectName;
    std::vector<Tavrin::Vector2> mPathPoints;
    std::vector<Tavrin::Vector2>* mPoints = nullptr;
    std::set<int> mSelection;
    std::vector<ObjectDefinitionWriter::SpriteAttributes> mSpriteAttributes;

    // The view, world units, y up.
    Tavrin::Vector2 mCamPos;
    Tavrin::Vector2 mCamSize;
    bool mCamSet = false;

    // Switches.
    bool mSnap = false;
    bool mRotationLock = false;
    bool mPathMode = false;
    bool mCurveMode = false;
    bool mDrawObject = true;
    bool mRecalculateCenter = false;
    bool mDrawGhosts = false;
    bool mPositionOnlyPath = false;
    float mSavedAngle = 0.0f; // radians
    Tavrin::Vector2 mSnapSize{0.1f, 0.1f};
    Tavrin::Color mBackgroundColor{0, 0, 0, 64};

    // The gesture under way and where the points stood when it began.
    int mGestureMode = GM_NONE;
    Tavrin::Vector2 mPivot;
    Tavrin::Vector2 mDragOffset;
    float mGestureAngle = 0.0f; // radians, unsnapped
    float mGestureScale = 1.0f;
    std::vector<Tavrin::Vector2> mStartPositions;
};

} // namespace Varno
