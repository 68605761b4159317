// The level editor's editing operations: selecting and picking, groups,
// ghosts, deleting and order, and the enabling of the tool-panel buttons.
#include "game/screens/editor/Screen_Editor.h"

#include "engine/widgets/Widget_Label.h"
#include "game/objects/InteractiveObject.h"
#include "game/world/World.h"

#include <algorithm>
#include <cstdio>

namespace Varno {

using Tavrin::Color;
using Tavrin::Vector2;

// Keeps the selection, the groups, the object records and the tool buttons in step during editing.
// A pick walks the records for a hit and hands the object to selectObject, which changes the
// selection map and then refreshes buttons and label. Groups are sets of object pointers that pull
// their other members in or out with the object picked. Deleting clears an object's pointer from
// the editor's lists before the object goes. Reordering moves the object both in the records,
// whose order decides what a pick finds first, and in the world.
Color const Screen_Editor::UNGROUPED_COLOR(0, 255, 0, 255);

// ---------------------------------------------------------------- selection

void Screen_Editor::selectObject(InteractiveObject* object, bool withGroup)
{
    if (object == nullptr) {
        mSelection.clear();
    } else {
        // This runs before the object is entered, so the count still tells whether it was selected
        // already. A first pick brings in the other members; a second pick of the same object
        // drops them and keeps the object.
        if (withGroup) {
            if (mSelection.count(object) == 0)
                _selectGroupMembers(object);
            else
                _deselectGroupMembers(object);
        }
        ObjectData const* record = _getRecord(object);
        // A ghost is refused here, so picking one member of a group does not select a hidden
        // partner.
        if (record != nullptr && record->visible) {
            SelectedObjData& value = mSelection[object];
            // The entry may already exist, so the reset drops grab data from an earlier gesture.
            value = SelectedObjData();
            value.startAngle = object->getWorldAngle();
        }
    }
    mRotationAccum = 0.0f;
    _refreshSelectionTools();
}

// Members are selected with withGroup false. With true, two members not yet in the map would keep
// selecting each other without end.
void Screen_Editor::_selectGroupMembers(InteractiveObject* object)
{
    for (Group const& group : mGroups) {
        if (group.count(object) == 0)
            continue;
        for (InteractiveObject* member : group) {
            if (member != object && mSelection.count(member) == 0)
                selectObject(member, false);
        }
    }
}

// Erases straight from the map; the calling selectObject refreshes the buttons once at its end.
void Screen_Editor::_deselectGroupMembers(InteractiveObject* object)
{
    for (Group const& group : mGroups) {
        if (group.count(object) == 0)
            continue;
        for (InteractiveObject* member : group) {
            if (member != object)
                mSelection.erase(member);
        }
    }
}

// Returns whether the point met an object; a miss clears the selection. The index is tested before
// it is lowered, so an empty list runs no step and record 0 is still tried.
bool Screen_Editor::selectObject(Vector2 const& point, InteractiveObject*)
{
    // The last record is drawn on top, so it is found first.
    for (size_t i = mObjects.size(); i-- > 0;) {
        ObjectData const& record = mObjects[i];
        InteractiveObject* object = record.object;
        if (!record.visible || object == nullptr)
            continue;
        bool hit = false;
        // Without shapes there is only the bounding box to test.
        if (object->getShapes().empty()) {
            hit = object->getWorldAABB().contains(point);
        } else {
            int shape = -1;
            // A hit on the vacuum shape does not count, so the search goes on to the objects
            // beneath. A negative index means there is no such shape.
            int const vacuum = object->getVacuumShapeIndex();
            hit = object->contains(point, shape) && (vacuum < 0 || shape != vacuum);
        }
        if (!hit)
            continue;
        selectObject(object, true);
        _enableTool(WIDGET_DELETE, true);
        _enableTool(WIDGET_GHOST, true);
        // Order changes need exactly one selected object, as _bringToFront and _sendToBack check
        // too. Picking one of three visible grouped objects leaves both buttons off.
        _enableTool(WIDGET_TO_FRONT, mSelection.size() == 1);
        _enableTool(WIDGET_TO_BACK, mSelection.size() == 1);
        return true;
    }
    selectObject(nullptr, true);
    for (int id : {WIDGET_DELETE, WIDGET_TO_FRONT, WIDGET_TO_BACK, WIDGET_GHOST})
        _enableTool(id, false);
    return false;
}

// Ghosts stay out. Groups need no step of their own, since every visible object goes in anyway.
void Screen_Editor::_selectAll()
{
    mSelection.clear();
    for (ObjectData const& record : mObjects) {
        if (!record.visible || record.object == nullptr)
            continue;
        SelectedObjData& value = mSelection[record.object];
        value = SelectedObjData();
        value.startAngle = record.object->getWorldAngle();
    }
    _updateObjectLabel();
}

// ---------------------------------------------------------------- buttons and label

void Screen_Editor::_enableTool(int widgetId, bool enabled)
{
    // The set holds the state and the widget mirrors it, so a tool missing from the layout still
    // has an answer in isToolEnabled.
    if (enabled)
        mEnabledTools.insert(widgetId);
    else
        mEnabledTools.erase(widgetId);
    if (Tavrin::Widget* widget = widgetManager().getWidget(widgetId))
        widget->setEnabled(enabled);
}

bool Screen_Editor::isToolEnabled(int widgetId) const
{
    if (widgetId == WIDGET_LINK)
        return isLinkButtonEnabled();
    return mEnabledTools.count(widgetId) != 0;
}

// The count of selected objects decides most of this: two turn on track, paste and group, while
// one turns on paste and, where the layout has it, object editing.
void Screen_Editor::_refreshSelectionTools()
{
    _showHideLinkButton();
    _showHideTrackButton();
    _showHidePasteButton();
    _showHideGroup();
    _showHideObjectEdit();
    _updateObjectLabel();
}

void Screen_Editor::_showHideTrackButton()
{
    _enableTool(WIDGET_TRACK, mSelection.size() == 2);
}

void Screen_Editor::_showHidePasteButton()
{
    _enableTool(WIDGET_PASTE, !mSelection.empty());
}

void Screen_Editor::_showHideGroup()
{
    _enableTool(WIDGET_GROUP, mSelection.size() >= 2);
}

void Screen_Editor::_showHideObjectEdit()
{
    // Only layouts that have the button offer editing the object.
    if (widgetManager().getWidget(WIDGET_EDIT_OBJECT) != nullptr)
        _enableTool(WIDGET_EDIT_OBJECT, mSelection.size() == 1);
}

void Screen_Editor::_updateObjectLabel()
{
    char count[32];
    // With 12 records and nothing selected the text is "No Selection [12]". Otherwise the name is
    // that of the map's first entry, which need not be the object picked last.
    if (mSelection.empty()) {
        std::snprintf(count, sizeof(count), "%u", unsigned(mObjects.size()));
        mSelectionLabel = std::string("No Selection [") + count + "]";
    } else {
        std::snprintf(count, sizeof(count), "%u", unsigned(mSelection.size()));
        mSelectionLabel = std::string(mSelection.begin()->first->getName()) + " [" + count + "]";
    }
    Tavrin::Widget* widget = widgetManager().getWidget(WIDGET_SELECTION_LABEL);
    if (auto* label = dynamic_cast<Tavrin::Widget_Label*>(widget))
        label->setText(mSelectionLabel);
}

// ---------------------------------------------------------------- groups and ghosts

void Screen_Editor::_toggleGroup()
{
    // Groups that lie wholly inside the selection are dissolved, and only if there were none is a
    // new one made. With A and B grouped and A, B and C selected, the first call frees A and B and
    // the second groups all three.
    bool removed = false;
    for (size_t i = 0; i < mGroups.size();) {
        bool const whole = std::all_of(mGroups[i].begin(), mGroups[i].end(),
                                       [this](InteractiveObject* member) { return mSelection.count(member) != 0; });
        if (whole) {
            mGroups.erase(mGroups.begin() + long(i));
            removed = true;
            i = 0;
        } else {
            ++i;
        }
    }
    if (removed)
        return;
    Group made;
    // Selected objects leave their old groups first. This empties none of them, because each group
    // left has a member outside the selection.
    for (auto const& entry : mSelection) {
        for (Group& group : mGroups)
            group.erase(entry.first);
        made.insert(entry.first);
    }
    mGroups.push_back(made);
}

Color Screen_Editor::_getHighlightColor(InteractiveObject* object) const
{
    // Colours go by place in the list and wrap round: with 4 colours, group index 5 takes colour
    // 1. Dissolving an earlier group therefore shifts the colours of later ones.
    for (size_t i = 0; i < mGroups.size(); ++i) {
        if (mGroups[i].count(object) != 0 && !mGroupColors.empty())
            return mGroupColors[i % mGroupColors.size()];
    }
    return UNGROUPED_COLOR;
}

void Screen_Editor::_toggleGhost()
{
    if (mSelection.empty()) {
        for (ObjectData& record : mObjects)
            record.visible = true;
        return;
    }
    for (auto const& entry : mSelection) {
        if (ObjectData* record = _getRecord(entry.first))
            record->visible = false;
    }
    // The selection is dropped after the loop, which is still walking that map.
    selectObject(nullptr, true);
}

// ---------------------------------------------------------------- deleting and order

bool Screen_Editor::removeObject(InteractiveObject* object)
{
    // The check also makes sure that the find_if below has a record to find; erasing the end
    // iterator would be undefined.
    if (object == nullptr || _getRecord(object) == nullptr)
        return false;
    _removeLinksToObject(object);
    for (size_t i = 0; i < mGroups.size();) {
        mGroups[i].erase(object);
        if (mGroups[i].empty())
            mGroups.erase(mGroups.begin() + long(i));
        else
            ++i;
    }
    // Nothing may keep the pointer once the object is gone.
    mSelection.erase(object);
    mBatchSources.erase(std::remove(mBatchSources.begin(), mBatchSources.end(), object), mBatchSources.end());
    mObjects.erase(std::find_if(mObjects.begin(), mObjects.end(),
                                [object](ObjectData const& record) { return record.object == object; }));
    // Every holder of the object in the world (a generator's doors, a fan's
    // drain, a balloon's spout, the world's own lists) lets go before it is
    // deleted.
    if (!mWorld || !mWorld->deleteObject(object))
        delete object;
    return true;
}

void Screen_Editor::_deleteSelection()
{
    // removeObject erases from mSelection, so the pointers are copied first to keep the loop's
    // iterator valid.
    std::vector<InteractiveObject*> doomed;
    for (auto const& entry : mSelection)
        doomed.push_back(entry.first);
    for (InteractiveObject* object : doomed)
        removeObject(object);
    selectObject(nullptr, true);
}

void Screen_Editor::_bringToFront()
{
    if (mSelection.size() != 1)
        return;
    InteractiveObject* object = mSelection.begin()->first;
    auto found = std::find_if(mObjects.begin(), mObjects.end(),
                              [object](ObjectData const& record) { return record.object == object; });
    if (found == mObjects.end())
        return;
    // Moves one record to the end and keeps the order of the rest: A B C D with B chosen becomes A
    // C D B.
    std::rotate(found, found + 1, mObjects.end());
    if (mWorld)
        mWorld->moveObjectToEnd(object);
}

void Screen_Editor::_sendToBack()
{
    if (mSelection.size() != 1)
        return;
    InteractiveObject* object = mSelection.begin()->first;
    auto found = std::find_if(mObjects.begin(), mObjects.end(),
                              [object](ObjectData const& record) { return record.object == object; });
    if (found == mObjects.end())
        return;
    // The mirror case: A B C D with C chosen becomes C A B D.
    std::rotate(mObjects.begin(), found, found + 1);
    if (mWorld)
        mWorld->moveObjectToStart(object);
}

} // namespace Varno
