// The shape editor's canvas: a tap picks the nearest point, one finger moves
// the selected points or pans the view, two fingers turn or scale them or
// zoom the view, and snapping puts positions on the grid and turns on 5
// degrees.
#include "game/screens/editor/Screen_EditorObjectEditor.h"

#include "engine/core/Logger.h"
#include "engine/core/ScreenCoord.h"
#include "engine/widgets/FingerInfo.h"
#include "engine/widgets/Widget_Canvas.h"
#include "game/objects/InteractiveObject.h"
#include "game/screens/editor/EditorGeometry.h"

#include <algorithm>
#include <cmath>

namespace Varno {

using Tavrin::FingerInfo;
using Tavrin::Logger;
using Tavrin::Vector2;
using Tavrin::Widget_Canvas;

namespace {

// A search starts this far away; every point on the view is nearer.
float const NO_POINT_DISTANCE = 10000000.0f;
// The scale a spread of one screen width adds, per world unit of view width.
float const SCALE_PER_VIEW_UNIT = 0.1f;

} // namespace

Vector2 Screen_EditorObjectEditor::_screenToWorld(Vector2 const& pixel) const
{
    return EditorGeometry::screenToWorld(pixel, mCamPos, mCamSize, Tavrin::ScreenCoord::sScreenSize);
}

Vector2 Screen_EditorObjectEditor::_worldToScreen(Vector2 const& world) const
{
    Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    return Vector2((world.x - mCamPos.x + mCamSize.x / 2.0f) * screen.x / mCamSize.x,
                   (mCamPos.y + mCamSize.y / 2.0f - world.y) * screen.y / mCamSize.y);
}

Vector2 Screen_EditorObjectEditor::_snapPosition(Vector2 const& position) const
{
    if (!mSnap)
        return position;
    return Vector2(EditorGeometry::snapCoordinate(position.x, mSnapSize.x),
                   EditorGeometry::snapCoordinate(position.y, mSnapSize.y));
}

void Screen_EditorObjectEditor::_handleCanvasEvent(Tavrin::Widget* widget, Tavrin::Widget::WidgetActionRet const& event)
{
    auto const* canvas = dynamic_cast<Widget_Canvas const*>(widget);
    FingerInfo const* first = canvas != nullptr ? canvas->getFirstFinger() : nullptr;
    FingerInfo const* second = canvas != nullptr ? canvas->getSecondFinger() : nullptr;
    switch (event.intValue1) {
    case Widget_Canvas::EVENT_DRAG:
        if (first != nullptr)
            _drag(*first);
        else
            Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE,
                           "Screen_EditorObjectEditor: a drag without its finger is ignored");
        break;
    case Widget_Canvas::EVENT_TAP:
        _tap(Vector2(event.floatValue1, event.floatValue2));
        break;
    case Widget_Canvas::EVENT_RELEASE:
        _endGesture();
        break;
    case Widget_Canvas::EVENT_PINCH:
        if (first != nullptr && second != nullptr)
            _twoFingers(*first, *second);
        else
            Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE,
                           "Screen_EditorObjectEditor: two fingers reported without both fingers are ignored");
        break;
    default:
        break;
    }
}

void Screen_EditorObjectEditor::_startGesture()
{
    size_t const n = mPoints != nullptr ? mPoints->size() : 0;
    mStartPositions.resize(n);
    for (size_t i = 0; i < n; ++i)
        mStartPositions[i] = _pointWorld(i);
    Vector2 sum(0.0f, 0.0f);
    int count = 0;
    for (int i : mSelection) {
        if (size_t(i) < n) {
            sum += mStartPositions[size_t(i)];
            ++count;
        }
    }
    mPivot = count > 0 ? sum / float(count) : Vector2(0.0f, 0.0f);
}

void Screen_EditorObjectEditor::_endGesture()
{
    mGestureMode = GM_NONE;
    mPivot = Vector2(0.0f, 0.0f);
    mDragOffset = Vector2(0.0f, 0.0f);
    mGestureAngle = 0.0f;
    mGestureScale = 1.0f;
}

void Screen_EditorObjectEditor::_updateObject()
{
    if (mObject == nullptr || mPathMode)
        return;
    // Moved points keep the world polygons' storage; a shape more or less
    // needs them made again.
    if (mObject->getShapes().size() == mObject->getLocalShapes().size())
        mObject->_updateGlobalShape(true);
    else
        mObject->updateShapes();
}

template <class Place>
void Screen_EditorObjectEditor::_storeSelected(Place place)
{
    // A point a button added during the gesture has no start and stays.
    size_t const n = std::min(mPoints->size(), mStartPositions.size());
    for (int i : mSelection) {
        if (size_t(i) < n)
            _storePoint(size_t(i), place(mStartPositions[size_t(i)]));
    }
    _updateObject();
}

void Screen_EditorObjectEditor::_drag(FingerInfo const& finger)
{
    Vector2 const d = _screenToWorld(finger.curPos) - _screenToWorld(finger.lastPos);
    if (mSelection.empty()) {
        // The content follows the finger.
        mCamPos -= d;
        return;
    }
    if (mPoints == nullptr)
        return;
    if (mGestureMode != GM_DRAG) {
        _startGesture();
        mGestureMode = GM_DRAG;
        mDragOffset = Vector2(0.0f, 0.0f);
        return;
    }
    mDragOffset += d;
    _storeSelected([this](Vector2 const& start) { return _snapPosition(start + mDragOffset); });
}

void Screen_EditorObjectEditor::_tap(Vector2 const& pixel)
{
    Vector2 const t = _screenToWorld(pixel);
    int best = -1;
    float bestDistance = NO_POINT_DISTANCE;
    for (size_t i = 0; mPoints != nullptr && i < mPoints->size(); ++i) {
        float const distance = (_pointWorld(i) - t).length();
        if (distance < bestDistance) {
            bestDistance = distance;
            best = int(i);
        }
    }
    if (best >= 0 && bestDistance / mCamSize.x * Tavrin::ScreenCoord::sScreenSize.x < PICK_DISTANCE) {
        if (mSelection.erase(best) == 0)
            mSelection.insert(best);
        _selectionUpdated();
    }
    _endGesture();
}

void Screen_EditorObjectEditor::_twoFingers(FingerInfo const& first, FingerInfo const& second)
{
    Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    float const before = (second.lastPos - first.lastPos).length();
    float const now = (second.curPos - first.curPos).length();
    if (mSelection.empty()) {
        // Spreading the fingers zooms in.
        float const width = mCamSize.x + (before - now) / screen.x * mCamSize.x;
        // Fingers spread wider than the screen in one step would turn the
        // view inside out, and a view of no width never zooms out again.
        if (!(width > 0.0f) || !std::isfinite(width)) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE,
                           "Screen_EditorObjectEditor: a zoom to a view %g wide is dropped", width);
            return;
        }
        mCamSize = Vector2(width, width * screen.y / screen.x);
        return;
    }
    if (mPoints == nullptr)
        return;
    if (mGestureMode != GM_TWO_FINGERS) {
        _startGesture();
        mGestureMode = GM_TWO_FINGERS;
        mGestureAngle = 0.0f;
        mGestureScale = 1.0f;
        return;
    }
    if (mRotationLock) {
        mGestureScale += (now - before) / screen.x * mCamSize.x * SCALE_PER_VIEW_UNIT;
        // About the world origin, not the points' mean.
        _storeSelected([this](Vector2 const& start) { return _snapPosition(start * mGestureScale); });
        return;
    }
    mGestureAngle += EditorGeometry::fingerTurn(first.lastPos, second.lastPos, first.curPos, second.curPos);
    // The steps come from the whole turn so far, never from each event's.
    float const angle = mSnap ? EditorGeometry::snapAngle(mGestureAngle) : mGestureAngle;
    _storeSelected(
        [this, angle](Vector2 const& start) { return mPivot + EditorGeometry::rotate(start - mPivot, angle); });
}

} // namespace Varno
