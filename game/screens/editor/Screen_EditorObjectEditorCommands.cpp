// The shape editor's buttons: shapes added, deleted and stepped through,
// points added, deleted and selected, the snap and rotation-lock switches,
// and the definition file saved and read back for its sprites.
#include "game/screens/editor/Screen_EditorObjectEditor.h"

#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/graphics/TextureManager.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/Widget_PushButton.h"
#include "game/objects/InteractiveObject.h"

namespace Varno {

using Tavrin::Logger;
using Tavrin::Vector2;

Vector2 const Screen_EditorObjectEditor::NEW_POINT_OFFSET(5.0f, 5.0f);
Vector2 const Screen_EditorObjectEditor::CURVE_POINT_OFFSET(5.0f, 2.0f);

namespace {

// A curve is a point, two control points, a point, ...: a whole curve has
// 3j + 1 points.
int const CURVE_GROUP = 3;

std::vector<Vector2> const NEW_SHAPE = {Vector2(0.0f, 2.0f), Vector2(2.0f, -2.0f), Vector2(-2.0f, -2.0f)};

} // namespace

void Screen_EditorObjectEditor::_enable(int widgetId, bool enabled)
{
    if (Tavrin::Widget* widget = widgetManager().getWidget(widgetId))
        widget->setEnabled(enabled);
}

void Screen_EditorObjectEditor::_show(int widgetId, bool shown)
{
    if (Tavrin::Widget* widget = widgetManager().getWidget(widgetId))
        widget->setVisible(shown);
}

void Screen_EditorObjectEditor::_setNormalTexture(int widgetId, char const* texture)
{
    auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(widgetManager().getWidget(widgetId));
    if (button == nullptr)
        return;
    button->setNormalTexture(Tavrin::TextureManager::getInstancePtr()->getTexture(texture));
    button->_applyTile();
}

void Screen_EditorObjectEditor::_selectionUpdated()
{
    size_t const count = mSelection.size();
    size_t const n = mPoints != nullptr ? mPoints->size() : 0;
    _enable(OW_DELETE_POINTS, count > 0 && count < n);
    bool add = count == 1;
    // A curve grows only at its ends.
    if (add && mCurveMode) {
        int const selected = *mSelection.begin();
        add = selected == 0 || selected == int(n) - 1;
    }
    _enable(OW_ADD_POINT, add);
}

// ---------------------------------------------------------------- shapes

void Screen_EditorObjectEditor::_addShape()
{
    if (mObject == nullptr || mPathMode)
        return;
    mObject->addShape(NEW_SHAPE);
    size_t const count = mObject->getLocalShapes().size();
    mCurrentShape = int(count) - 1;
    // Appending moved the polygons: the list is taken again before anything reads it.
    mPoints = mObject->getEditableLocalShape(mCurrentShape);
    mSelection.clear();
    _selectionUpdated();
    mObject->updateShapes();
    if (count >= 2) {
        _enable(OW_DELETE_SHAPE, true);
        _enable(OW_NEXT_SHAPE, true);
    }
}

void Screen_EditorObjectEditor::_deleteShape()
{
    if (mObject == nullptr || mPathMode || mCurrentShape == -1)
        return;
    mObject->removeShape(mCurrentShape);
    size_t const count = mObject->getLocalShapes().size();
    // The last shape gone, nothing is edited until one is added.
    mCurrentShape = count > 0 ? 0 : -1;
    mPoints = mObject->getEditableLocalShape(mCurrentShape);
    mSelection.clear();
    _selectionUpdated();
    mObject->updateShapes();
    if (count == 1) {
        _enable(OW_DELETE_SHAPE, false);
        _enable(OW_NEXT_SHAPE, false);
    }
}

void Screen_EditorObjectEditor::_nextShape()
{
    if (mObject == nullptr || mPathMode)
        return;
    int const count = int(mObject->getLocalShapes().size());
    // Without shapes there is none to go to.
    if (count == 0)
        return;
    mCurrentShape = mCurrentShape + 1 < count ? mCurrentShape + 1 : 0;
    mPoints = mObject->getEditableLocalShape(mCurrentShape);
    mSelection.clear();
    _selectionUpdated();
}

// ---------------------------------------------------------------- points

void Screen_EditorObjectEditor::_addPoint()
{
    int passes = 1;
    if (mCurveMode) {
        // Up to the next whole curve; a whole curve gains a segment.
        int const n = mPoints != nullptr ? int(mPoints->size()) : 0;
        passes = CURVE_GROUP - (n + CURVE_GROUP - 1) % CURVE_GROUP;
    }
    for (int pass = 0; pass < passes; ++pass)
        _addPointPass();
    _selectionUpdated();
}

void Screen_EditorObjectEditor::_addPointPass()
{
    if (mPoints == nullptr || mSelection.size() != 1)
        return;
    std::vector<Vector2>& points = *mPoints;
    int const n = int(points.size());
    int s = *mSelection.begin();
    if (s < 0 || s >= n)
        return;
    bool const last = s == n - 1;
    if (mCurveMode) {
        Vector2 const added = points[size_t(s)] + CURVE_POINT_OFFSET;
        if (last) {
            points.push_back(added);
        } else if (s == 0) {
            points.insert(points.begin(), added);
            s = -1;
        }
        // From a middle point the selection only moves on.
    } else {
        int const next = last ? 0 : s + 1;
        Vector2 middle = (points[size_t(s)] + points[size_t(next)]) * 0.5f;
        // A lone point, or the end of a line, would give a point on top of another.
        if (n == 1 || (n == 2 && s == 1))
            middle += NEW_POINT_OFFSET;
        points.insert(points.begin() + (s + 1), middle);
    }
    _updateObject();
    mSelection.clear();
    mSelection.insert(s + 1);
}

void Screen_EditorObjectEditor::_deletePoints()
{
    // At least one point stays.
    if (mPoints == nullptr || mSelection.size() >= mPoints->size())
        return;
    int removed = 0;
    for (int i : mSelection) {
        int const at = i - removed;
        if (at < 0 || at >= int(mPoints->size()))
            continue;
        mPoints->erase(mPoints->begin() + at);
        ++removed;
    }
    _updateObject();
    mSelection.clear();
    _selectionUpdated();
    _enable(OW_DELETE_POINTS, false);
    _enable(OW_ADD_POINT, false);
}

void Screen_EditorObjectEditor::_selectAll()
{
    if (mPoints == nullptr)
        return;
    if (mSelection.size() >= mPoints->size()) {
        mSelection.clear();
    } else {
        for (size_t i = 0; i < mPoints->size(); ++i)
            mSelection.insert(int(i));
    }
    _selectionUpdated();
}

// ---------------------------------------------------------------- switches

void Screen_EditorObjectEditor::_toggleSnap()
{
    mSnap = !mSnap;
    _setNormalTexture(OW_SNAP, mSnap ? "/Varno/Textures/editor_snap_on.png" : "/Varno/Textures/editor_snap_off.png");
}

void Screen_EditorObjectEditor::_toggleRotationLock()
{
    mRotationLock = !mRotationLock;
    _setNormalTexture(OW_ROTATION_LOCK, mRotationLock ? "/Varno/Textures/editor_rotationlock_on.png"
                                                      : "/Varno/Textures/editor_rotationlock_off.png");
}

// ---------------------------------------------------------------- the definition file

void Screen_EditorObjectEditor::_gotObjectFile(void* parameters)
{
    auto* record = static_cast<Tavrin::FileManager::ReadFileCallbackParameters*>(parameters);
    if (record != nullptr && record->buffer != nullptr) {
        std::vector<ObjectDefinitionWriter::SpriteAttributes> const sprites =
            ObjectDefinitionWriter::readSpriteAttributes(record->buffer, record->length);
        mSpriteAttributes.insert(mSpriteAttributes.end(), sprites.begin(), sprites.end());
        delete[] record->buffer;
        record->buffer = nullptr;
    }
    if (mCurrentShape != -1 && !mPathMode && mObject != nullptr)
        mPoints = mObject->getEditableLocalShape(mCurrentShape);
}

bool Screen_EditorObjectEditor::_save(std::string const& path)
{
    if (mObject == nullptr)
        return false;
    return ObjectDefinitionWriter::writeFile(path, ObjectDefinitionWriter::format(*mObject, mSpriteAttributes));
}

void Screen_EditorObjectEditor::_saveDefinition()
{
    if (mObject == nullptr || mPathMode)
        return;
    std::string const path = ObjectDefinitionWriter::userStorePath(mObjectFile);
    if (path.empty()) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR,
                       "Screen_EditorObjectEditor: '%s' names no file inside the user store; nothing saved",
                       mObjectFile.c_str());
        return;
    }
    // A failed write is logged by the writer, and nothing is asked to be copied.
    if (_save(path))
        ObjectDefinitionWriter::requestCopy(path, mObjectFile);
}

} // namespace Varno
