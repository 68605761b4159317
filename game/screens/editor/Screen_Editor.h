// The level editor: a real World holding the level, and beside every level
// object a record of what will be written back (its definition file, its
// properties, its links and its path), with the selection and the groups.
// Until its screen is built it draws as the stand-in screens do.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/PropertyList.h"
#include "engine/core/Vector2.h"
#include "game/screens/StandInScreen.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct _xmlNode;

namespace Varno {

class InteractiveObject;
class World;

class Screen_Editor : public StandInScreen {
public:
    static constexpr unsigned int SCREEN_TYPE = 508;
    // The link button's widget id.
    static constexpr int WIDGET_LINK = 20;
    // Where a saved level is asked to be copied to, below the content folder.
    static char const* const COPY_DESTINATION_ROOT;
    static char const* const TEST_PLAY_FILE;
    // The copy request: category and id of the broadcast message.
    static constexpr unsigned int COPY_MESSAGE_CATEGORY = 16;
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

    // Loading and new objects.
    void loadLevel(std::string const& levelPath, std::string const& objectFile);
    void _loadLevelPart2(void* parameter);
    void _gotDefaultProperties(void* parameters);
    // The new object, or null when the definition delivers no properties.
    InteractiveObject* addObject(std::string const& definitionFile);
    void _gotDefaultPropertiesNewObject(void* parameters);
    // The first record's object of that name, or null.
    InteractiveObject* _getObject(std::string const& name) const;
    // A name no record's object has, also after the node cuts it.
    std::string _getOpenObjectName(std::string const& prefix);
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

    // Writers. Each reports a file it could not write and then returns false.
    bool saveLevel(std::string const& path, bool& metafileWritten);
    // True when groups exist and the metafile was written.
    bool saveEditorMetafile(std::string const& path);
    void _loadedEditorData(void* parameters);
    // The level and its metafile into the user store, then the copy requests;
    // nothing is sent when a write failed or a path would leave the store.
    bool saveToUserStore();
    // The test-play files in the user store; no copy request.
    bool saveForTestPlay();
    // The property list an object is written with.
    Tavrin::PropertyList _gatherProperties(ObjectData& record);
    // "x y" in "%f" form, whatever the size of the numbers.
    static std::string formatPosition(Tavrin::Vector2 const& position);
    // The user-store path a save writes the level to; empty when the level's
    // file name or a folder would take it out of the store.
    std::string _userStoreLevelPath() const;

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

private:
    friend struct ScreenEditorTestAccess;

    // Loading.
    void _recordObject(InteractiveObject* object);
    void _makeRoot(InteractiveObject* object);
    void _makeNamesUnique();
    InteractiveObject* _constructObject(std::string const& type, std::string& prefix);

    // Links.
    static void _equalProbabilities(std::vector<SpoutConnection>& connections);

    // Writing.
    enum MetafileResult : int { MF_NONE = 0, MF_WRITTEN = 1, MF_FAILED = 2 };
    MetafileResult _writeEditorMetafile(std::string const& path);
    void _writeObject(_xmlNode* root, ObjectData& record);
    static bool _skippedOnWrite(ObjectData const& record);

    std::unique_ptr<World> mWorld;
    std::string mLevelPath;
    std::vector<std::string> mFolders;
    std::vector<ObjectData> mObjects;
    Selection mSelection;
    std::vector<Group> mGroups;
    std::vector<Tavrin::Color> mGroupColors;
    Tavrin::Vector2 mCameraPos;
    Tavrin::Vector2 mCameraSize;
    int mNextObjectNumber = 0;
    bool mLevelLoaded = false;
    bool mHideWhenCovered = true;
    bool mLinkButtonEnabled = false;
};

} // namespace Varno
