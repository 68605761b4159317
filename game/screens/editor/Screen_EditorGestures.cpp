// The level editor's canvas: a tap picks, one finger moves the selection or
// pans the view, two fingers turn the selection or zoom and pan the view, and
// the snap switch puts positions on half cells and angles on 5 degrees.
#include "game/screens/editor/Screen_Editor.h"

#include "engine/core/ScreenCoord.h"
#include "engine/graphics/TextureManager.h"
#include "engine/widgets/FingerInfo.h"
#include "engine/widgets/Widget_Canvas.h"
#include "engine/widgets/Widget_PushButton.h"
#include "game/fluids/Grid.h"
#include "game/objects/InteractiveObject.h"
#include "game/screens/editor/EditorGeometry.h"
#include "game/world/World.h"

namespace Varno {

using Tavrin::FingerInfo;
using Tavrin::Vector2;
using Tavrin::Widget_Canvas;

// Turns finger events from the canvas into changes of the selected objects or, with nothing
// selected, of the camera. A finger-down stores where each object stands relative to the touch,
// and drags place the objects from those stored values instead of adding up steps. Turns work from
// stored angles and positions too, with the total turn kept in mRotationAccum. mRotating tells
// which of the two is under way, so a change between them takes new start values first.
Vector2 Screen_Editor::_screenToWorld(Vector2 const& point) const
{
    return EditorGeometry::screenToWorld(point, mCameraPos, mCameraSize, Tavrin::ScreenCoord::sScreenSize);
}

Vector2 Screen_Editor::_snapPosition(Vector2 const& point) const
{
    if (!mSnap || !mWorld)
        return point;
    // The grid's cell size may differ by axis; without a grid the world's single cell size serves
    // for both.
    Grid const* grid = mWorld->getGrid();
    Vector2 const cell = grid != nullptr ? grid->getAbsCellSize()
                                         : Vector2(mWorld->getCellSize(), mWorld->getCellSize());
    return EditorGeometry::snapPoint(point, cell);
}

void Screen_Editor::_toggleSnap()
{
    mSnap = !mSnap;
    // The switch has already changed by now, so a layout without the button still snaps; only the
    // picture is left out.
    auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(widgetManager().getWidget(WIDGET_SNAP));
    if (button == nullptr)
        return;
    button->setNormalTexture(Tavrin::TextureManager::getInstancePtr()->getTexture(
        mSnap ? "/Varno/Textures/editor_snap_on.png" : "/Varno/Textures/editor_snap_off.png"));
    button->_applyTile();
}

void Screen_Editor::_updateSelectionOriginalValues()
{
    for (auto& entry : mSelection) {
        entry.second.startPosition = entry.first->getWorldPosition();
        entry.second.startAngle = entry.first->getWorldAngle();
    }
}

void Screen_Editor::_handleCanvasEvent(Widget_Canvas* canvas, Tavrin::Widget::WidgetActionRet const& event)
{
    // No canvas event gets through while a batch mode is on, taps included.
    if (mBatchMode != BM_NONE)
        return;
    FingerInfo const* first = canvas != nullptr ? canvas->getFirstFinger() : nullptr;
    FingerInfo const* second = canvas != nullptr ? canvas->getSecondFinger() : nullptr;
    switch (event.intValue1) {
    case Widget_Canvas::EVENT_DOWN:
        if (first != nullptr)
            _handleFingerDown(first->curPos);
        break;
    case Widget_Canvas::EVENT_DRAG:
        if (first != nullptr)
            _handleDrag(first->curPos, first->lastPos);
        break;
    case Widget_Canvas::EVENT_TAP:
        // The tap's place comes with the event, so this case needs no finger.
        selectObject(_screenToWorld(Vector2(event.floatValue1, event.floatValue2)), nullptr);
        break;
    case Widget_Canvas::EVENT_PINCH:
        if (first != nullptr && second != nullptr)
            _handleTwoFingers(*first, *second);
        break;
    default:
        break;
    }
}

void Screen_Editor::_handleFingerDown(Vector2 const& pixel)
{
    Vector2 const touch = _screenToWorld(pixel);
    Vector2 sum(0.0f, 0.0f);
    for (auto& entry : mSelection) {
        Vector2 const position = entry.first->getWorldPosition();
        // Object minus touch, so a later touch plus this offset gives the object's place: an
        // object at (10, 4) touched at (7, 4) stores (3, 0).
        entry.second.grabOffset = position - touch;
        entry.second.startAngle = entry.first->getWorldAngle();
        entry.second.startPosition = position;
        sum += position;
    }
    mRotationAccum = 0.0f;
    // Without a selection there is no centre; a drag then pans the view.
    mGroupCentreOffset = mSelection.empty() ? Vector2(0.0f, 0.0f) : sum / float(mSelection.size()) - touch;
}

void Screen_Editor::_handleDrag(Vector2 const& pixel, Vector2 const& previousPixel)
{
    Vector2 const now = _screenToWorld(pixel);
    if (mSelection.empty()) {
        // The camera moves against the finger, so the world point stays under it. Both pixels are
        // converted with the camera as it was before this step.
        mCameraPos -= now - _screenToWorld(previousPixel);
        return;
    }
    if (mRotating) {
        // From turning to moving: start again from where the turn left them.
        mRotating = false;
        _updateSelectionOriginalValues();
        for (auto& entry : mSelection)
            entry.second.grabOffset = entry.first->getWorldPosition() - now;
    }
    // Only the centre is snapped, and all objects shift by the same amount, so their spacing
    // holds. With steps of 0.5, a touch at 7.3 and a centre offset of 2 give 9.3; if that snaps to
    // 9.5, the objects move as if the touch were at 7.5.
    Vector2 const centre = _snapPosition(now + mGroupCentreOffset);
    for (auto& entry : mSelection) {
        InteractiveObject* object = entry.first;
        object->setLocalPosition(centre - mGroupCentreOffset + entry.second.grabOffset);
        object->_applyConstraints();
        object->_updateGlobalShape(true);
    }
}

void Screen_Editor::_handleTwoFingers(FingerInfo const& first, FingerInfo const& second)
{
    if (mSelection.empty()) {
        EditorGeometry::pinchView(first.lastPos, second.lastPos, first.curPos, second.curPos,
                                  Tavrin::ScreenCoord::sScreenSize, mCameraPos, mCameraSize);
        return;
    }
    // Start values are taken once per turn. Taking them on each event would count the earlier part
    // of the turn again, since the whole sum is applied every time.
    if (!mRotating) {
        mRotating = true;
        _updateSelectionOriginalValues();
    }
    // The sum itself is never snapped, so turns smaller than one step still add up.
    mRotationAccum += EditorGeometry::fingerTurn(first.lastPos, second.lastPos, first.curPos, second.curPos);

    if (mSelection.size() == 1) {
        InteractiveObject* object = mSelection.begin()->first;
        float angle = mRotationAccum + mSelection.begin()->second.startAngle;
        // A single object has its final angle snapped, so one that stood at 12 degrees lands on a
        // multiple of 5. For several, only the shared turn is snapped: 12 degrees may become 17,
        // and the angles between the objects stay as they were.
        if (mSnap)
            angle = EditorGeometry::snapAngle(angle);
        object->setLocalAngle(angle);
        object->_applyConstraints();
        object->_updateGlobalShape(true);
        return;
    }
    float const turn = mSnap ? EditorGeometry::snapAngle(mRotationAccum) : mRotationAccum;
    Vector2 centre(0.0f, 0.0f);
    // The centre comes from the start positions, not the current ones, so it stays put throughout
    // the turn.
    for (auto const& entry : mSelection)
        centre += entry.second.startPosition;
    centre /= float(mSelection.size());
    for (auto const& entry : mSelection) {
        InteractiveObject* object = entry.first;
        object->setLocalAngle(entry.second.startAngle + turn);
        object->_applyConstraints();
        object->_updateGlobalShape(true);
        object->setLocalPosition(centre + EditorGeometry::rotate(entry.second.startPosition - centre, turn));
        object->_applyConstraints();
        object->_updateGlobalShape(true);
    }
}

} // namespace Varno
