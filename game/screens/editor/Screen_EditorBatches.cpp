// The level editor's batches, which make several new objects in a row (the
// copies of a paste, the pieces of a track), and the hand-over of an object
// to the object shape editor and back.
#include "game/screens/editor/Screen_Editor.h"

#include "engine/core/Logger.h"
#include "engine/screens/ScreenManager.h"
#include "game/app/ScreenTypes.h"
#include "game/objects/InteractiveObject.h"
#include "game/objects/Pipe.h"
#include "game/screens/editor/EditorGeometry.h"
#include "game/world/World.h"

#include <cstdio>

namespace Varno {

using Tavrin::Logger;
using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Vector2;

// Makes several objects in one go and trades paths with the shape editor. Paste and track both set
// the batch mode first, make their objects through addObject, place them from mBatchPositions and
// then set mBatchDone; the mode itself lasts until _checkBatchEnd runs in a later update. While it
// lasts, _selectNewObject leaves the selection to the batch. For the shape editor, an object's
// record is turned into a property list for the push, and overridePointListForObject stores the
// edited points back into the record.
Vector2 const Screen_Editor::PASTE_OFFSET(4.0f, -4.0f);

namespace {

std::string numbered(char const* key, int n)
{
    char text[64];
    // numbered("PathPoint", 2) gives "PathPoint2"; a key too long for the buffer is cut, not
    // overrun.
    std::snprintf(text, sizeof(text), "%s%i", key, n);
    return text;
}

Pipe* asPipe(InteractiveObject* object)
{
    if (object == nullptr || object->getObjectType() != InteractiveObject::OT_PIPE)
        return nullptr;
    return dynamic_cast<Pipe*>(object);
}

} // namespace

void Screen_Editor::_selectNewObject(InteractiveObject* object)
{
    // Replacing the selection during a track would drop the two end objects that _pressTrack still
    // reads from it, and during a paste the copies selected so far.
    if (mBatchMode == BM_TRACK || mBatchMode == BM_PASTE)
        return;
    selectObject(nullptr, true);
    selectObject(object, true);
}

void Screen_Editor::_placeBatchObject(InteractiveObject* object, Vector2 const& position, float angle)
{
    object->setLocalPosition(position);
    object->_updateGlobalShape(true);
    object->setLocalAngle(angle);
    object->_updateGlobalShape(true);
}

void Screen_Editor::_checkBatchEnd()
{
    // The two batches stop at different indexes. A paste of 3 ends at index 3, while a track of 4
    // positions ends at 3 because its last position goes to an existing end object; size - 1
    // accepts both. An empty paste passes too, with 0 >= -1.
    if (mBatchDone && mBatchIndex >= int(mBatchPositions.size()) - 1) {
        mBatchDone = false;
        mBatchMode = BM_NONE;
    }
}

// ---------------------------------------------------------------- paste

void Screen_Editor::_paste()
{
    if (mSelection.empty())
        return;
    mBatchMode = BM_PASTE;
    mBatchPositions.clear();
    mBatchAngles.clear();
    mBatchFiles.clear();
    mBatchSources.clear();
    for (auto const& entry : mSelection) {
        ObjectData const* record = _getRecord(entry.first);
        // Skipped before any of the four lists grows, so one index keeps meaning the same source
        // in all of them.
        if (record == nullptr)
            continue;
        // A source at (10, 20) gets its copy at (14, 16).
        mBatchPositions.push_back(entry.first->getWorldPosition() + PASTE_OFFSET);
        mBatchAngles.push_back(entry.first->getLocalAngle());
        mBatchFiles.push_back(record->definitionFile);
        mBatchSources.push_back(entry.first);
    }
    // What the copies need has been gathered above; the selection is emptied so that it can take
    // up the copies instead of their sources.
    mSelection.clear();
    mBatchDone = false;
    mBatchIndex = 0;
    // addObject completes at once, so each copy is placed as soon as it is made.
    while (mBatchIndex < int(mBatchPositions.size())) {
        size_t const i = size_t(mBatchIndex);
        InteractiveObject* copy = addObject(mBatchFiles[i]);
        if (copy != nullptr) {
            selectObject(copy, true);
            _placeBatchObject(copy, mBatchPositions[i], mBatchAngles[i]);
            // Looked up afresh: making the copy may have moved the records.
            ObjectData* made = _getRecord(copy);
            ObjectData const* source = i < mBatchSources.size() ? _getRecord(mBatchSources[i]) : nullptr;
            // Only the property list is carried over; the links and path points in the copy's
            // record stay as addObject left them.
            if (made != nullptr && source != nullptr)
                made->properties = source->properties;
        } else {
            // A definition that makes nothing skips its copy rather than
            // leaving the batch waiting for it.
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Editor: no copy made of '%s'",
                           mBatchFiles[i].c_str());
        }
        // Advances for a failed copy as well, otherwise the loop would try the same definition
        // forever.
        ++mBatchIndex;
    }
    mBatchDone = true;
}

// ---------------------------------------------------------------- track

void Screen_Editor::_startTrack()
{
    if (mSelection.size() != 2)
        return;
    mBatchMode = BM_TRACK;
    mBatchPositions.clear();
    mBatchIndex = -1;
    mTrackStyle = "locking";
    // One end with "smooth" in its definition file is enough to make the whole track smooth,
    // giving "/Varno/Objects/path_smooth_mid.hs".
    for (auto const& entry : mSelection) {
        ObjectData const* record = _getRecord(entry.first);
        if (record != nullptr && record->definitionFile.find("smooth") != std::string::npos)
            mTrackStyle = "smooth";
    }
    // This piece is made before the layout is known because its sprite width is the length to lay
    // with; it then serves as the first piece of the track.
    InteractiveObject* piece = addObject("/Varno/Objects/path_" + mTrackStyle + "_mid.hs");
    ObjectData const* record = _getRecord(piece);
    if (record == nullptr) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Editor: no %s track piece; no track built",
                       mTrackStyle.c_str());
        mBatchMode = BM_NONE;
        return;
    }
    // Passed as a copy: _pressTrack calls addObject, which may move the records and leave a
    // pointer into them dangling.
    _pressTrack(ObjectData(*record));
}

void Screen_Editor::_pressTrack(ObjectData const& piece)
{
    // Taken before the loop below adds pieces to the selection. The map is sorted by pointer, so
    // first and last say nothing about where the objects stand; layout.fromFirst settles that.
    InteractiveObject* first = mSelection.empty() ? nullptr : mSelection.begin()->first;
    InteractiveObject* last = mSelection.empty() ? nullptr : mSelection.rbegin()->first;
    EditorGeometry::TrackLayout layout;
    if (piece.object == nullptr || first == nullptr || first == last
        || !EditorGeometry::layTrack(first->getWorldPosition(), last->getWorldPosition(),
                                     piece.object->getSpriteWorldSizeAt(0).x, layout)) {
        // Refused: the piece made for measuring goes again.
        removeObject(piece.object);
        // Reset by hand, since _checkBatchEnd does not end a batch whose mBatchDone is false.
        mBatchMode = BM_NONE;
        mBatchDone = false;
        return;
    }
    mBatchAngle = layout.angle;
    InteractiveObject* left = layout.fromFirst ? first : last;
    InteractiveObject* right = layout.fromFirst ? last : first;
    // Both ends are turned to the track's angle so that they line up with the pieces between them.
    for (InteractiveObject* end : {left, right}) {
        end->setLocalAngle(mBatchAngle);
        end->_updateGlobalShape(true);
    }
    std::string const file = piece.definitionFile;
    mBatchDone = false;
    mBatchIndex = 0;
    // With a count of 4, step 1 places the measuring piece, steps 2 and 3 make new ones, and step
    // 4 makes none but moves the right end object. With a count of 1 the measuring piece is placed
    // and the right end stays where it is.
    for (int i = 1; i <= layout.count; ++i) {
        mBatchPositions.push_back(layout.position(i));
        InteractiveObject* next = nullptr;
        if (i == 1)
            next = piece.object;
        else if (i < layout.count)
            next = addObject(file);
        if (next != nullptr) {
            selectObject(next, true);
            _placeBatchObject(next, mBatchPositions[size_t(mBatchIndex)], mBatchAngle);
            ++mBatchIndex;
        } else if (i == layout.count && layout.count > 1) {
            // The left end keeps its place while the right one moves to the last laid position,
            // closing the track there.
            right->setLocalPosition(mBatchPositions.back());
            right->_updateGlobalShape(true);
        } else {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Editor: track piece %i not made", i);
            // The index still advances, so a missing piece leaves a gap and the following pieces
            // keep their own positions.
            ++mBatchIndex;
        }
    }
    mBatchDone = true;
}

// ---------------------------------------------------------------- the object shape editor

PropertyList Screen_Editor::_objectEditorParameters(InteractiveObject* object)
{
    PropertyList list;
    ObjectData const* record = _getRecord(object);
    if (record == nullptr)
        return list;
    Pipe* pipe = asPipe(object);
    // An object that is no pipe and has no path is edited as a definition, so only its file is
    // handed over and the level is hidden meanwhile.
    if (pipe == nullptr && !record->pathEditorDefault && record->pathPoints.empty()) {
        list.setValueForKey("Object", Property(record->definitionFile));
        mHideWhenCovered = true;
        return list;
    }
    // Besides filling the list, this call decides how the editor behaves while covered: with
    // false, update follows the shape editor's camera.
    mHideWhenCovered = false;
    list.setValueForKey("ObjectName", Property(std::string(object->getName())));
    list.setValueForKey("CamPos", Property(mCameraPos));
    list.setValueForKey("CamSize", Property(mCameraSize));
    list.setValueForKey("PathMode", Property(1));
    list.setValueForKey("DrawObject", Property(0));
    if (pipe != nullptr && pipe->getPipeType() == Pipe::PT_SMOOTH)
        list.setValueForKey("PathIsCurve", Property(1));
    if (record->pathPoints.empty()) {
        // Without stored points a pipe starts as a straight piece 3 units long, from (8.5, 20) to
        // (11.5, 20) for a camera at (10, 20); other objects start with a single point at the
        // camera position.
        if (pipe != nullptr) {
            list.setValueForKey("PathPoint0", Property(mCameraPos + Vector2(-1.5f, 0.0f)));
            list.setValueForKey("PathPoint1", Property(mCameraPos + Vector2(1.5f, 0.0f)));
        } else {
            list.setValueForKey("PathPoint0", Property(mCameraPos));
        }
    } else {
        for (size_t i = 0; i < record->pathPoints.size(); ++i)
            list.setValueForKey(numbered("PathPoint", int(i)), Property(record->pathPoints[i]));
    }
    if (pipe != nullptr) {
        list.setValueForKey("RecalculateCenter", Property(1));
    } else {
        list.setValueForKey("DrawObjectGhostsAtPoints", Property(1));
        list.setValueForKey("PositionOnlyPath", Property(1));
    }
    return list;
}

PropertyList Screen_Editor::_newPipeEditorParameters(InteractiveObject* pipe) const
{
    PropertyList list;
    // Starts from default points without reading the record, and leaves mHideWhenCovered as it is.
    if (pipe == nullptr)
        return list;
    list.setValueForKey("ObjectName", Property(std::string(pipe->getName())));
    list.setValueForKey("CamPos", Property(mCameraPos));
    list.setValueForKey("CamSize", Property(mCameraSize));
    list.setValueForKey("PathMode", Property(1));
    list.setValueForKey("DrawObject", Property(0));
    Pipe* made = asPipe(pipe);
    if (made != nullptr && made->getPipeType() == Pipe::PT_SMOOTH) {
        list.setValueForKey("PathIsCurve", Property(1));
        // Offsets from the camera position that form a bend: a camera at (10, 20) gives (10, 20),
        // (13, 20), (15, 23) and (15, 25).
        Vector2 const points[] = {Vector2(0, 0), Vector2(3, 0), Vector2(5, 3), Vector2(5, 5)};
        for (int i = 0; i < 4; ++i)
            list.setValueForKey(numbered("PathPoint", i), Property(mCameraPos + points[i]));
    } else {
        list.setValueForKey("PathPoint0", Property(mCameraPos + Vector2(-1.5f, 0.0f)));
        list.setValueForKey("PathPoint1", Property(mCameraPos + Vector2(1.5f, 0.0f)));
    }
    return list;
}

void Screen_Editor::_editObject(InteractiveObject* object)
{
    if (_getRecord(object) == nullptr)
        return;
    // The parameters are built before the push takes place, so mHideWhenCovered is already right
    // when the new screen covers this one.
    Tavrin::ScreenManager::pushScreen(ST_EDITOR_OBJECT_EDITOR, _objectEditorParameters(object));
    Tavrin::ScreenManager::commitScreenChanges();
}

void Screen_Editor::overridePointListForObject(InteractiveObject* object, std::vector<Vector2> const& points)
{
    ObjectData* record = _getRecord(object);
    if (record == nullptr)
        return;
    record->pathPoints = points;
    // Stays false for anything but a pipe. For those objects only the record changes here, whereas
    // a pipe's collision and visuals are also updated from the new points.
    record->pathAsPointString = false;
    if (Pipe* pipe = asPipe(object)) {
        record->pathAsPointString = true;
        pipe->updateCollisionByPath(points);
        pipe->updateVisualsByPath(points);
    }
}

} // namespace Varno
