// The shape editor's life: what it is pushed with, its layout, leaving (with
// the path handed back to the level editor), and what it draws of the object
// and the points.
#include "game/screens/editor/Screen_EditorObjectEditor.h"

#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/MessageCategory.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/VectorTools.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/WidgetManager.h"
#include "game/app/GameConstants.h"
#include "game/objects/InteractiveObject.h"
#include "game/screens/editor/Screen_Editor.h"
#include "platform/ovtv.h"

#include <cstdio>

namespace Varno {

using Tavrin::Logger;
using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Vector2;

char const* const Screen_EditorObjectEditor::LAYOUT_FILE = "/Varno/Data/SN_EditorObjectEditor.xml";

namespace {

// The path mode's backdrop hides most of the level under the path.
Tavrin::Color const PATH_BACKGROUND(50, 50, 50, 225);
// Replaces the default grid of 0.1 when path mode is switched on, so with snapping on a path point
// lands on whole world units.
Vector2 const PATH_SNAP_SIZE(1.0f, 1.0f);
// Line widths in world units, and the view fractions the outline and points take.
float const OBJECT_LINE_WIDTH = 0.2f;
float const GHOST_LINE_WIDTH = 0.2f;
float const OTHER_SHAPE_LINE_WIDTH = 0.1f;
// Multiplied by the view width, so outlines and points keep the same size on screen at every zoom.
// At the default width of 12 this gives 0.06 world units.
float const OUTLINE_VIEW_FRACTION = 0.005f;
float const HANDLE_WIDTH_FACTOR = 0.8f;
// Lines each Bezier segment is drawn with.
int const CURVE_STEPS = 9;
// draw casts 0, 1 and 2 to InteractiveObject::DrawLayer, so this count has to stay in step with
// that enum.
int const OBJECT_DRAW_LAYERS = 3;

// Builds the keys PathPoint0, PathPoint1 and so on, under which the path arrives. The nine
// letters, at most eleven characters of a 32-bit int and the terminator need 21 bytes, so the
// buffer has room.
std::string pathPointKey(int index)
{
    char key[32];
    std::snprintf(key, sizeof(key), "PathPoint%i", index);
    return key;
}

// A switch is on for exactly 1; 0, 2 or -1 turn it off. The value is dereferenced unchecked, so
// callers test for a missing key first.
bool isOne(Property const* value)
{
    return value->asInt() == 1;
}

// Where a point of the list shows: in the object's space when there is one.
Vector2 shownAt(InteractiveObject* object, Vector2 const& point)
{
    return object != nullptr ? object->transformPoint(point) : point;
}

} // namespace

// Leaves the view, the object and the point list unset. loadPropertyList supplies what the caller
// passes, and enter fills in a view if none came.
Screen_EditorObjectEditor::Screen_EditorObjectEditor()
    : ZephScreen(SCREEN_TYPE), Tavrin::MessageReceiver(GC::PLATFORM_MESSAGE_CATEGORY)
{
    // Not a member of this class but inherited, so it can't stand in the initializer list.
    // backKeyPressed uses it as a latch against leaving twice.
    mExiting = false;
    // Two fingers turn, scale and zoom.
    widgetManager().setMultiTouch(true);
}

// Defaulted here rather than in the header, because the unique_ptr to InteractiveObject needs the
// complete type to delete it and the header has a forward declaration alone.
Screen_EditorObjectEditor::~Screen_EditorObjectEditor() = default;

bool Screen_EditorObjectEditor::messageRx(Tavrin::Message const&)
{
    return false;
}

// Every key is optional, and a missing one leaves its setting as it was. The order matters:
// ObjectName must be known before the PathMode block looks the object up, and PositionOnlyPath
// comes last because it turns whichever object the earlier blocks found.
void Screen_EditorObjectEditor::loadPropertyList(PropertyList const& parameters)
{
    // Either view key marks the view as set, and enter then fills in neither the position nor the
    // size.
    if (Property const* camPos = parameters.getValueForKey("CamPos")) {
        mCamPos = camPos->asVector2();
        mCamSet = true;
    }
    if (Property const* camSize = parameters.getValueForKey("CamSize")) {
        mCamSize = camSize->asVector2();
        mCamSet = true;
    }
    Property const* object = parameters.getValueForKey("Object");
    // An object already being edited is kept: a later list with another Object key doesn't replace
    // it.
    if (object != nullptr && mObject == nullptr) {
        mObjectFile = object->asString();
        mOwnedObject.reset(new InteractiveObject(Vector2(0.0f, 0.0f), 0.0f, Vector2(1.0f, 1.0f), true, false));
        // mObject is a plain alias that never owns. It points at mOwnedObject here, but path mode
        // can aim it at an object that belongs to the level editor.
        mObject = mOwnedObject.get();
        mObject->init(mObjectFile, PropertyList(), Tavrin::SharedPtr<Tavrin::Callback>());
        // -1 stands for no current shape, when the definition has no polygons.
        mCurrentShape = mObject->getLocalShapes().empty() ? -1 : 0;
        // init has been given this file already; the second read hands its contents to
        // _gotObjectFile, which gathers the sprite elements.
        Tavrin::FileManager::getInstancePtr()->readFile(
            mObjectFile,
            Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Screen_EditorObjectEditor>(
                this, &Screen_EditorObjectEditor::_gotObjectFile)),
            PropertyList(), Tavrin::FileManager::PLATFORM_TAGGED_FIRST);
    }
    if (Property const* name = parameters.getValueForKey("ObjectName"))
        mObjectName = name->asString();
    if (Property const* pathMode = parameters.getValueForKey("PathMode")) {
        mPathMode = isOne(pathMode);
        if (mPathMode) {
            mBackgroundColor = PATH_BACKGROUND;
            // Cleared first, so that loading a second list replaces the path instead of appending
            // to it.
            mPathPoints.clear();
            // Points at the vector itself, not at its elements, so it stays valid while the loop
            // below grows the list.
            mPoints = &mPathPoints;
            if (!mObjectName.empty()) {
                // The cast gives null both when no such screen exists and when the screen found
                // has another class. mObject then keeps its value.
                auto* editor = dynamic_cast<Screen_Editor*>(
                    Tavrin::ScreenManager::getScreenWithName(Screen_Editor::SCREEN_TYPE));
                if (editor != nullptr)
                    mObject = editor->_getObject(mObjectName);
                else
                    Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                                   "Screen_EditorObjectEditor: no level editor holds '%s'; the path is edited alone",
                                   mObjectName.c_str());
            }
            // Reads upwards from PathPoint0 and stops at the first missing key, so keys 0, 1 and 3
            // give a path of two points.
            for (int i = 0;; ++i) {
                Property const* point = parameters.getValueForKey(pathPointKey(i));
                if (point == nullptr)
                    break;
                mPathPoints.push_back(point->asVector2());
            }
            mSnapSize = PATH_SNAP_SIZE;
            if (Property const* curve = parameters.getValueForKey("PathIsCurve"))
                mCurveMode = isOne(curve);
        }
    }
    if (Property const* drawObject = parameters.getValueForKey("DrawObject"))
        mDrawObject = isOne(drawObject);
    if (Property const* recentre = parameters.getValueForKey("RecalculateCenter"))
        mRecalculateCenter = isOne(recentre);
    if (Property const* ghosts = parameters.getValueForKey("DrawObjectGhostsAtPoints"))
        mDrawGhosts = isOne(ghosts);
    if (Property const* positionOnly = parameters.getValueForKey("PositionOnlyPath")) {
        mPositionOnlyPath = isOne(positionOnly);
        // Whatever the value, the path is edited on the object standing square.
        if (mObject != nullptr) {
            // Saved before the angle is zeroed, so that _returnPath can restore it for a
            // position-only path.
            mSavedAngle = mObject->getLocalAngle();
            mObject->setLocalAngle(0.0f);
        }
    }
}

void Screen_EditorObjectEditor::enter()
{
    OVTV_LOG_DBGPrint("[Screen_EditorObjectEditor] enter\n");
    // The default view is centred on the origin and takes its height from the screen's
    // proportions, so nothing looks stretched: a 1920 by 1080 screen gives 12 by 6.75 world units.
    // A view that was handed over, or set by an earlier enter, is kept.
    if (!mCamSet) {
        Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
        mCamPos = Vector2(0.0f, 0.0f);
        mCamSize = Vector2(DEFAULT_VIEW_WIDTH, DEFAULT_VIEW_WIDTH * screen.y / screen.x);
        mCamSet = true;
    }
    _buildUI();
}

// Only starts the load; the setup that needs the widgets to exist waits for
// _finishedLoadingWidgets.
void Screen_EditorObjectEditor::_buildUI()
{
    Tavrin::WidgetHelper::loadWidgetsXML(
        LAYOUT_FILE, &widgetManager(),
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Screen_EditorObjectEditor>(
            this, &Screen_EditorObjectEditor::_finishedLoadingWidgets)));
}

void Screen_EditorObjectEditor::_finishedLoadingWidgets(void* built)
{
    // The callback's argument points to a bool. Null and false both count as failure, and the
    // widget setup below is skipped.
    if (built == nullptr || !*static_cast<bool*>(built)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_EditorObjectEditor: layout %s not built",
                       LAYOUT_FILE);
        return;
    }
    // These buttons work on the shapes of a definition file, which a path doesn't have.
    if (mPathMode) {
        for (int id : {OW_ADD_SHAPE, OW_DELETE_SHAPE, OW_NEXT_SHAPE, OW_SAVE})
            _show(id, false);
    }
    // With a single shape there is no other to step to, and deleting it would leave the object
    // without one.
    if (mObject != nullptr && mObject->getLocalShapes().size() == 1) {
        _enable(OW_DELETE_SHAPE, false);
        _enable(OW_NEXT_SHAPE, false);
    }
    // With nothing selected yet this disables add and delete point; a layout
    // built again after a lost context gets the selection's own states.
    _selectionUpdated();
    // The switches outlive the widgets, so a layout built again has to be given the textures of
    // those that are on.
    if (mSnap)
        _setNormalTexture(OW_SNAP, "/Varno/Textures/editor_snap_on.png");
    if (mRotationLock)
        _setNormalTexture(OW_ROTATION_LOCK, "/Varno/Textures/editor_rotationlock_on.png");
}

void Screen_EditorObjectEditor::update(float elapsedSeconds, bool)
{
    widgetManager().update(elapsedSeconds);
}

// Serves both the back key and the OW_BACK button. Presses during a transition, or after the first
// accepted one, are ignored, so the path is handed back once.
void Screen_EditorObjectEditor::backKeyPressed()
{
    if (mExiting || Tavrin::ScreenManager::isTransitioning())
        return;
    mExiting = true;
    // Must run before the screen is popped, because exit clears mObject and the path is returned
    // together with it.
    if (mPathMode)
        _returnPath();
    Tavrin::ScreenManager::popScreen();
    Tavrin::ScreenManager::commitScreenChanges();
}

void Screen_EditorObjectEditor::_returnPath()
{
    // Without an object nothing would follow the points, so they stay where they are.
    if (mRecalculateCenter && mObject != nullptr && !mPathPoints.empty()) {
        // Makes the points relative to their average. Points (2, 0), (4, 0) and (6, 0) have the
        // centre (4, 0) and become (-2, 0), (0, 0) and (2, 0).
        Vector2 centre(0.0f, 0.0f);
        for (Vector2 const& point : mPathPoints)
            centre += point;
        centre /= float(mPathPoints.size());
        for (Vector2& point : mPathPoints)
            point -= centre;
        // The offset is the centre's world position minus the object's, so it takes the object's
        // transform into account and makes up for what was subtracted from the points.
        mObject->applyPositionOffset(mObject->transformPoint(centre) - mObject->getWorldPosition());
    }
    // Restored after the recentring, whose transform needs the angle the points were edited at.
    if (mPositionOnlyPath && mObject != nullptr)
        mObject->setLocalAngle(mSavedAngle);
    auto* editor = dynamic_cast<Screen_Editor*>(Tavrin::ScreenManager::getScreenWithName(Screen_Editor::SCREEN_TYPE));
    if (editor == nullptr) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "Screen_EditorObjectEditor: no level editor to take the path of '%s'", mObjectName.c_str());
        return;
    }
    editor->overridePointListForObject(mObject, mPathPoints);
}

void Screen_EditorObjectEditor::exit()
{
    // In shape mode the points were the object's own.
    if (!mPathMode)
        mPoints = nullptr;
    // Frees the object loaded for shape mode. One borrowed from the level editor isn't held here
    // and lives on; mObject is just cleared. In path mode mPoints may stay, since it refers to
    // this screen's own list.
    mOwnedObject.reset();
    mObject = nullptr;
}

void Screen_EditorObjectEditor::handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret,
                                            Tavrin::Widget* widget)
{
    switch (widgetId) {
    case OW_CANVAS:
        _handleCanvasEvent(widget, ret);
        break;
    case OW_BACK:
        backKeyPressed();
        break;
    case OW_ADD_SHAPE:
        _addShape();
        break;
    case OW_DELETE_SHAPE:
        _deleteShape();
        break;
    case OW_NEXT_SHAPE:
        _nextShape();
        break;
    case OW_ADD_POINT:
        _addPoint();
        break;
    case OW_DELETE_POINTS:
        _deletePoints();
        break;
    case OW_SELECT_ALL:
        _selectAll();
        break;
    case OW_SNAP:
        _toggleSnap();
        break;
    case OW_ROTATION_LOCK:
        _toggleRotationLock();
        break;
    case OW_CURVE_MODE:
        // Changes how the path is drawn; the stored points aren't touched here.
        mCurveMode = !mCurveMode;
        break;
    case OW_SAVE:
        _saveDefinition();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- where the points show

Vector2 Screen_EditorObjectEditor::_pointWorld(size_t index) const
{
    // Needs a non-null mPoints and an index within it; neither is checked. _storePoint is the
    // reverse and has the same preconditions.
    return shownAt(mObject, (*mPoints)[index]);
}

void Screen_EditorObjectEditor::_storePoint(size_t index, Vector2 const& world)
{
    (*mPoints)[index] = mObject != nullptr ? mObject->inverseTransformPoint(world) : world;
}

// ---------------------------------------------------------------- drawing

void Screen_EditorObjectEditor::draw(int layer)
{
    // Layer 0 draws the edited content in world units, layer 1 the widgets over it. Other layers
    // draw nothing.
    if (layer == 1) {
        drawWidgetsOverScreen();
        return;
    }
    if (layer != 0)
        return;
    Tavrin::SpriteBatch& batch = spriteBatch();
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    Tavrin::GraphicsGL::loadViewProjection(mCamPos, mCamSize);
    // The backdrop's alpha darkens what the level editor drew below.
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    float const u = OUTLINE_VIEW_FRACTION * mCamSize.x;
    // In path mode the alpha of 225 out of 255 lets about 12 percent of the level through; the
    // default of 64 leaves about 75 percent.
    batch.drawQuadColored(mCamPos, 0.0f, mCamSize, mBackgroundColor);

    if (mObject != nullptr) {
        if (mDrawObject) {
            for (int l = 0; l < OBJECT_DRAW_LAYERS; ++l) {
                auto const drawLayer = InteractiveObject::DrawLayer(l);
                mObject->drawBackground(&batch, drawLayer, false, OBJECT_LINE_WIDTH);
                mObject->draw(&batch, drawLayer, false, OBJECT_LINE_WIDTH);
            }
        }
        // Shape 0 serves as the ghost, hence the check for an empty list. Each copy is shifted by
        // the point's world position minus the object's, so it shows the object as if it stood at
        // that point.
        if (mDrawGhosts && mPoints != nullptr && !mObject->getLocalShapes().empty()) {
            Vector2 const origin = mObject->getWorldPosition();
            for (size_t i = 0; i < mPoints->size(); ++i)
                mObject->debugDrawShape(0, &batch, Tavrin::Color::Yellow, GHOST_LINE_WIDTH, _pointWorld(i) - origin);
        }
        if (mGestureMode != GM_NONE && mPoints != nullptr) {
            for (int i : mSelection) {
                // Skips selected indices beyond the end of the list, which _pointWorld would read
                // out of bounds.
                if (size_t(i) >= mPoints->size())
                    continue;
                Vector2 const at = _pointWorld(size_t(i));
                // Guide lines through the selected points during a gesture. They are twice the
                // view's size because they are centred on the point: in a view 12 wide a line
                // reaches 12 to each side, enough to cross the view even from a point at its edge.
                batch.drawQuadColored(at, 0.0f, Vector2(2.0f * mCamSize.x, u), Tavrin::Color::Grey);
                batch.drawQuadColored(at, 0.0f, Vector2(u, 2.0f * mCamSize.y), Tavrin::Color::Grey);
            }
        }
        if (!mPathMode) {
            for (size_t s = 0; s < mObject->getLocalShapes().size(); ++s) {
                // The current shape is left out because it is drawn in red from mPoints below.
                // With mCurrentShape at -1 all of them are grey.
                if (int(s) != mCurrentShape)
                    mObject->debugDrawShape(int(s), &batch, Tavrin::Color::Grey, OTHER_SHAPE_LINE_WIDTH,
                                            Vector2(0.0f, 0.0f));
            }
        }
    }

    // A collision polygon is closed back to its first point, while a path stays open, as straight
    // lines or as curves.
    if (mPoints != nullptr && !mPoints->empty()) {
        if (!mPathMode)
            _debugDrawShape(mObject, *mPoints, &batch, Tavrin::Color::Red, u, true);
        else if (mCurveMode)
            _debugDrawCurve(mObject, *mPoints, &batch, Tavrin::Color::Red, u);
        else
            _debugDrawShape(mObject, *mPoints, &batch, Tavrin::Color::Red, u, false);
        for (size_t i = 0; i < mPoints->size(); ++i) {
            bool const selected = mSelection.count(int(i)) != 0;
            batch.drawCircleColored(_pointWorld(i), selected ? 3.0f * u : 2.0f * u,
                                    selected ? Tavrin::Color::Red : Tavrin::Color::Grey);
        }
    }
    batch.flush();
}

void Screen_EditorObjectEditor::_debugDrawShape(InteractiveObject* object, std::vector<Vector2> const& points,
                                                Tavrin::SpriteBatch* batch, Tavrin::Color const& colour, float width,
                                                bool closed)
{
    size_t const n = points.size();
    if (batch == nullptr || n == 0)
        return;
    // Comparing i + 1 with n stops at the last pair. Three points give 0-1 and 1-2, and the
    // closing line adds 2-0.
    for (size_t i = 0; i + 1 < n; ++i)
        batch->drawLineColored(shownAt(object, points[i]), shownAt(object, points[i + 1]), width, colour);
    if (closed)
        batch->drawLineColored(shownAt(object, points[n - 1]), shownAt(object, points[0]), width, colour);
}

void Screen_EditorObjectEditor::_debugDrawCurve(InteractiveObject* object, std::vector<Vector2> const& points,
                                                Tavrin::SpriteBatch* batch, Tavrin::Color const& colour, float width)
{
    if (batch == nullptr)
        return;
    // Neighbouring segments share an end point, so the step is three: seven points make the
    // segments 0 to 3 and 3 to 6. One or two points left over get no curve. Writing a + 3 on the
    // left avoids an unsigned subtraction that would wrap for short lists.
    for (size_t a = 0; a + 3 < points.size(); a += 3) {
        Vector2 const p0 = shownAt(object, points[a]);
        Vector2 const p1 = shownAt(object, points[a + 1]);
        Vector2 const p2 = shownAt(object, points[a + 2]);
        Vector2 const p3 = shownAt(object, points[a + 3]);
        Vector2 from = p0;
        // Starts at 1 because from already holds p0. The last step has the parameter 9/9, exactly
        // 1, so the curve ends on p3 and meets the next segment without a gap.
        for (int j = 1; j <= CURVE_STEPS; ++j) {
            // Start, first control point, end, second control point.
            Vector2 const to = Tavrin::VectorTools::bezierInterp(p0, p1, p3, p2, float(j) / float(CURVE_STEPS));
            batch->drawLineColored(from, to, width, colour);
            from = to;
        }
        // The handles join each end to its own control point, p0 to p1 and p3 to p2, slightly
        // thinner than the curve.
        batch->drawLineColored(p0, p1, HANDLE_WIDTH_FACTOR * width, Tavrin::Color::Grey);
        batch->drawLineColored(p2, p3, HANDLE_WIDTH_FACTOR * width, Tavrin::Color::Grey);
    }
}

} // namespace Varno
