// The level editor (type 508): a real World holding the level, and beside
// every level object a record of what will be written back (its definition
// file, its properties, its links and its path), with the selection and the
// groups; the screen shows the level, the objects and their links under a
// paged tool panel, and leads to the palette, the shape editor and test play.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/PropertyList.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Texture.h"
#include "engine/widgets/Widget.h"
#include "game/app/GameConstants.h"
#include "game/app/ZephScreen.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct _xmlNode;

namespace Tavrin {
struct FingerInfo;
class Widget_Canvas;
} // namespace Tavrin

namespace Varno {

class InteractiveObject;
class Portal;
class World;

class Screen_Editor : public ZephScreen {
public:
    static constexpr unsigned int SCREEN_TYPE = 508;
    static char const* const LAYOUT_FILE;
    static char const* const BACKGROUND_TEXTURE;
    static char const* const LINE_TEXTURE;
    // The link button's widget id.
    static constexpr int WIDGET_LINK = 20;
    // Where a saved level is asked to be copied to, below the content folder.
    static char const* const COPY_DESTINATION_ROOT;
    static char const* const TEST_PLAY_FILE;
    // The copy request: category and id of the broadcast message.
    static constexpr unsigned int COPY_MESSAGE_CATEGORY = GC::PLATFORM_MESSAGE_CATEGORY;
    static constexpr int COPY_MESSAGE_ID = 5;

    struct SpoutConnection {
        std::string name;
        float probability = 1.0f;
    };

    // One per level object; the world owns the object, the record points to it.
    struct ObjectData {
        std::string definitionFile;
        InteractiveObject* object = nullptr;
        Tavrin::PropertyList properties;
        Tavrin::PropertyList defaultProperties;
        bool visible = true;
        std::vector<SpoutConnection> spoutConnections;
        std::set<std::string> connectedObjects;
        bool pathAsPointString = false;
        bool pathEditorDefault = false;
        std::vector<Tavrin::Vector2> pathPoints;
    };

    // The value kept for each selected object.
    struct SelectedObjData {
        Tavrin::Vector2 grabOffset;
        Tavrin::Vector2 startPosition;
        float startAngle = 0.0f;
    };

    typedef std::map<InteractiveObject*, SelectedObjData> Selection;
    typedef std::set<InteractiveObject*> Group;

    Screen_Editor();
    ~Screen_Editor() override;

    // Reads the folders, the camera and the level's paths, then loads the level.
    void loadPropertyList(Tavrin::PropertyList const& parameters) override;

    // ---- The screen: entry, the frame, the panel, drawing and input.
    // Widgets of the layout the screen itself drives (the editing operations'
    // buttons are under EditingWidget below).
    enum ScreenWidget : int {
        WIDGET_BACK = 1,
        WIDGET_TEST_PLAY = 2,
        WIDGET_NEXT_PAGE = 3,
        WIDGET_PREVIOUS_PAGE = 4,
        WIDGET_PALETTE = 10,
        WIDGET_SAVE = 14,
        WIDGET_RELOAD = 15,
        WIDGET_SELECT_ALL = 30,
        // Every widget from the first to the last panel id moves with the panel.
        WIDGET_FIRST_PANEL = 10,
        WIDGET_LAST_PANEL = 33,
    };
    // Seconds of one panel move; the pages the panel stops at.
    static float const PAGE_MOVE_TIME;
    enum { FIRST_TOOL_PAGE = 0, LAST_TOOL_PAGE = 3 };
    // The test play's level view.
    static Tavrin::Vector2 const TEST_PLAY_CAMERA_SIZE;

    void enter() override;
    void exit() override {}
    void beingStacked() override;
    void regainedTop() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void accelerometerChanged(float x, float y, float z) override;
    void handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;

    bool isOnTop() const { return mOnTop; }
    bool isLeaving() const { return mExiting; }
    int getToolPage() const { return mToolPage; }
    float getPageTimer() const { return mPageTimer; }
    float getPageDirection() const { return mPageDirection; }
    float getPageDistance() const { return mPageDistance; }

    // What a selected object's links are drawn as: a strip from one object to
    // the other, and for a drain's source an arrowhead at the far end.
    struct LinkLine {
        Tavrin::Vector2 from;
        Tavrin::Vector2 to;
        Tavrin::Color colour;
        bool arrow = false;
    };

    // Loading and new objects.
    void loadLevel(std::string const& levelPath, std::string const& objectFile);
    // The new object, or null when the definition delivers no properties.
    InteractiveObject* addObject(std::string const& definitionFile);
    // The first record's object of that name, or null. Public for the shape
    // editor, which finds the object it edits by name.
    InteractiveObject* _getObject(std::string const& name) const;
    // A name no record's object has, also after the node cuts it. Public: no
    // kind's prefix is long enough to reach the cut, so no control shows it.
    std::string _getOpenObjectName(std::string const& prefix);

    // Writers. Each reports a file it could not write and then returns false.
    bool saveLevel(std::string const& path, bool& metafileWritten);
    // True when groups exist and the metafile was written.
    bool saveEditorMetafile(std::string const& path);
    // The level and its metafile into the user store, then the copy requests;
    // nothing is sent when a write failed or a path would leave the store.
    bool saveToUserStore();
    // The test-play files in the user store; no copy request.
    bool saveForTestPlay();
    // "x y" in "%f" form, whatever the size of the numbers.
    static std::string formatPosition(Tavrin::Vector2 const& position);

    // What the model holds, for the screen and the tools that drive it.
    World* getWorld() const { return mWorld.get(); }
    std::string const& getLevelPath() const { return mLevelPath; }
    std::vector<std::string> const& getFolders() const { return mFolders; }
    std::vector<ObjectData> const& getRecords() const { return mObjects; }
    Selection const& getSelection() const { return mSelection; }
    std::vector<Group> const& getGroups() const { return mGroups; }
    std::vector<Tavrin::Color> const& getGroupColors() const { return mGroupColors; }
    Tavrin::Vector2 getCameraPos() const { return mCameraPos; }
    Tavrin::Vector2 getCameraSize() const { return mCameraSize; }
    int getNextObjectNumber() const { return mNextObjectNumber; }
    bool isLevelLoaded() const { return mLevelLoaded; }
    bool getHideWhenCovered() const { return mHideWhenCovered; }
    bool isLinkButtonEnabled() const { return mLinkButtonEnabled; }

    // ---- Editing, canvas gestures and snapping.
    // Tool-panel widgets the editing operations enable, disable and change.
    enum EditingWidget : int {
        WIDGET_CANVAS = 0,
        WIDGET_DELETE = 11,
        WIDGET_TO_FRONT = 12,
        WIDGET_TO_BACK = 13,
        WIDGET_PASTE = 21,
        WIDGET_SNAP = 22,
        WIDGET_GHOST = 23,
        WIDGET_GROUP = 24,
        WIDGET_TRACK = 31,
        WIDGET_EDIT_OBJECT = 32,
        WIDGET_SELECTION_LABEL = 1000,
    };
    enum BatchMode : int { BM_NONE = 0, BM_TRACK = 2, BM_PASTE = 3 };
    // Paste puts the copies this far from their sources, world units.
    static Tavrin::Vector2 const PASTE_OFFSET;
    // The highlight of an object in no group.
    static Tavrin::Color const UNGROUPED_COLOR;

    // Selection. Null clears it; a ghosted object is never selected.
    void selectObject(InteractiveObject* object, bool withGroup);
    // Picks the topmost visible object under a world point and adds it with
    // its group; true on a hit, and a miss clears the selection.
    bool selectObject(Tavrin::Vector2 const& point, InteractiveObject* current);
    // Whether a tool-panel button is enabled; the buttons' widgets follow
    // when the layout has them.
    bool isToolEnabled(int widgetId) const;
    std::string const& getSelectionLabel() const { return mSelectionLabel; }

    // Groups, ghosts, deleting and order.
    // Unlinks, ungroups, unselects and deletes an object with a record; false
    // for any other.
    bool removeObject(InteractiveObject* object);
    // The group colour of an object, or UNGROUPED_COLOR. Public: the colour
    // is only drawn, as an outline over the object's own picture.
    Tavrin::Color _getHighlightColor(InteractiveObject* object) const;

    int getBatchMode() const { return mBatchMode; }

    // The object shape editor: what it is pushed with, and the path it hands
    // back. The two lists are public: what the push hands over is read in
    // full here, also for an object without a record, which no button reaches.
    Tavrin::PropertyList _objectEditorParameters(InteractiveObject* object);
    Tavrin::PropertyList _newPipeEditorParameters(InteractiveObject* pipe) const;
    void overridePointListForObject(InteractiveObject* object, std::vector<Tavrin::Vector2> const& points);

    // Canvas gestures and snapping.
    bool isSnapOn() const { return mSnap; }
    float getRotationAccum() const { return mRotationAccum; }

private:
    // The screen.
    void _buildUI() override;
    void _finishedLoadingWidgets(void* built);
    // Saves the level for test play and plays it over the editor; nothing is
    // pushed when the file could not be written.
    void _testPlay();
    // Drops the unsaved model: a new editor loads the level again.
    void _reload();
    // The folder keys the level browser and a reload are given.
    Tavrin::PropertyList _folderParameters() const;
    // The lines of one object's links, appended to lines.
    void _collectLinkLines(InteractiveObject* object, std::vector<LinkLine>& lines) const;

    // Loading and new objects.
    void _loadLevelPart2(void* parameter);
    void _gotDefaultProperties(void* parameters);
    void _gotDefaultPropertiesNewObject(void* parameters);
    // Null for an object without a record.
    ObjectData* _getRecord(InteractiveObject const* object);
    ObjectData const* _getRecord(InteractiveObject const* object) const;

    // Links between objects.
    // True when the selection is a pair the link button links.
    bool _selectionIsLinkable() const;
    void _showHideLinkButton();
    void _toggleLink();
    // Takes every link to the object out of the records and the other objects;
    // the first step of deleting it.
    void _removeLinksToObject(InteractiveObject* object);

    // Writers.
    void _loadedEditorData(void* parameters);
    // The property list an object is written with.
    Tavrin::PropertyList _gatherProperties(ObjectData& record);
    // The user-store path a save writes the level to; empty when the level's
    // file name or a folder would take it out of the store.
    std::string _userStoreLevelPath() const;

    // Selection and the tool panel's buttons.
    void _selectGroupMembers(InteractiveObject* object);
    void _deselectGroupMembers(InteractiveObject* object);
    void _selectAll();
    void _showHideTrackButton();
    void _showHidePasteButton();
    void _showHideGroup();
    void _showHideObjectEdit();
    void _updateObjectLabel();
    void _enableTool(int widgetId, bool enabled);
    void _refreshSelectionTools();

    // Groups, ghosts, deleting and order.
    void _toggleGroup();
    void _toggleGhost();
    void _deleteSelection();
    // The one selected object to the end of the lists (drawn and written last)
    // or to their start.
    void _bringToFront();
    void _sendToBack();

    // Batches: copies of the selection, and a track between two objects.
    void _paste();
    void _startTrack();
    void _pressTrack(ObjectData const& piece);
    // What every update checks: a batch whose last object is made ends.
    void _checkBatchEnd();
    // What a new object gets outside a batch: the selection becomes it and
    // its group. Inside a batch the batch places and selects it.
    void _selectNewObject(InteractiveObject* object);
    void _placeBatchObject(InteractiveObject* object, Tavrin::Vector2 const& position, float angle);

    // The shape editor, canvas gestures and snapping.
    void _editObject(InteractiveObject* object);
    void _handleCanvasEvent(Tavrin::Widget_Canvas* canvas, Tavrin::Widget::WidgetActionRet const& event);
    Tavrin::Vector2 _screenToWorld(Tavrin::Vector2 const& point) const;
    Tavrin::Vector2 _snapPosition(Tavrin::Vector2 const& point) const;
    void _toggleSnap();
    void _updateSelectionOriginalValues();
    void _handleFingerDown(Tavrin::Vector2 const& pixel);
    void _handleDrag(Tavrin::Vector2 const& pixel, Tavrin::Vector2 const& previousPixel);
    void _handleTwoFingers(Tavrin::FingerInfo const& first, Tavrin::FingerInfo const& second);

    // Gestures.
    bool mSnap = false;
    float mRotationAccum = 0.0f; // radians
    bool mRotating = false;
    Tavrin::Vector2 mGroupCentreOffset;
    // Track and paste batches.
    int mBatchMode = BM_NONE;
    std::vector<Tavrin::Vector2> mBatchPositions;
    std::vector<float> mBatchAngles;
    std::vector<std::string> mBatchFiles;
    std::vector<InteractiveObject*> mBatchSources;
    int mBatchIndex = 0;
    float mBatchAngle = 0.0f; // radians
    bool mBatchDone = false;
    std::string mTrackStyle;
    // Tool-panel state the buttons show.
    std::set<int> mEnabledTools;
    std::string mSelectionLabel;
    // ---- End of editing, canvas gestures and snapping.

private:
    // Loading.
    void _recordObject(InteractiveObject* object);
    void _adoptNewPortalDoors(Portal* portal);
    void _makeRoot(InteractiveObject* object);
    void _makeNamesUnique();
    InteractiveObject* _constructObject(std::string const& type, std::string& prefix);
    // A pipe made from the palette goes on to the shape editor, which lays its path.
    void _openNewPipeInShapeEditor(InteractiveObject* object);

    // Links.
    static void _equalProbabilities(std::vector<SpoutConnection>& connections);

    // The screen.
    // Puts a freshly built panel on the current page.
    void _placePanel();
    void _movePanel(float elapsedSeconds);
    void _fadePageButtons();
    void _followShapeEditor();
    void _pageEvent(int widgetId);
    void _drawLevel();
    void _drawSelection();
    void _drawLinkLine(LinkLine const& line);

    // Writing.
    enum MetafileResult : int { MF_NONE = 0, MF_WRITTEN = 1, MF_FAILED = 2 };
    MetafileResult _writeEditorMetafile(std::string const& path);
    void _writeObject(_xmlNode* root, ObjectData& record);
    static bool _skippedOnWrite(ObjectData const& record);

    // The level: its world (which owns every level object), its paths and the records.
    std::unique_ptr<World> mWorld;
    std::string mLevelPath;
    std::vector<std::string> mFolders;
    std::vector<ObjectData> mObjects;
    int mNextObjectNumber = 0;
    bool mLevelLoaded = false;

    // Selection and groups; a group colour per group, in turn.
    Selection mSelection;
    std::vector<Group> mGroups;
    std::vector<Tavrin::Color> mGroupColors;

    // The view, in world units, and whether the level shows under the shape editor.
    Tavrin::Vector2 mCameraPos;
    Tavrin::Vector2 mCameraSize;
    bool mHideWhenCovered = true;

    // The link button's state, kept when the layout has no such widget.
    bool mLinkButtonEnabled = false;

    // The screen: its pictures, whether it is the top screen, and the tool panel.
    Tavrin::SharedPtr<Tavrin::Texture> mBackgroundTexture;
    Tavrin::SharedPtr<Tavrin::Texture> mLineTexture;
    bool mOnTop = true;
    int mToolPage = 1;
    float mPageTimer = 0.0f; // seconds left of a panel move
    float mPageDirection = 1.0f;
    float mPageDistance = 0.0f; // pixels
    // The lines of the selection's links, kept from frame to frame.
    std::vector<LinkLine> mLinkLines;
};

} // namespace Varno
