// The editor's level browser: the listing request and reply, the rows and
// icons, the two views, folder steps and the opening of a chosen level.
#include "game/screens/editor/Screen_EditorLevelSelect.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/Message.h"
#include "engine/core/MessageCategory.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/StringHelper.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/screens/Transition.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/Widget_Group.h"
#include "engine/widgets/Widget_IconList.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "engine/widgets/Widget_ScrollableGroup.h"
#include "engine/widgets/Widget_Toggle.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"
#include "platform/ovtv.h"

#include <cstdio>

namespace Varno {

using Tavrin::Logger;
using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Vector2;

// Shows one folder of levels and leads on to a subfolder, a level or back. Entering loads the
// layout; once that is built, a listing request goes out as a message, and the reply fills
// mSubfolders and the shared GameSettings::mLevelList, from which rows and icons are made. Row ids
// start at BW_FIRST_ROW, subfolders before levels, and handleEvent relies on that order to turn an
// id back into an entry. Choosing a level only notes it; the next update opens it. The folder path
// is handed on in property lists, with one key per folder.
char const* const Screen_EditorLevelSelect::LAYOUT_FILE = "/Varno/Data/SN_EditorLevelSelect.xml";
char const* const Screen_EditorLevelSelect::LISTING_ROOT = "/Content/Varno/Levels";
// Level paths start here, while the listing is asked for under LISTING_ROOT. This one ends in a
// slash and the other does not, so the two are joined to folder names differently.
char const* const Screen_EditorLevelSelect::LEVELS_ROOT = "/Varno/Levels/";

namespace {

Tavrin::Color const FOLDER_ROW_COLOUR(173, 212, 243, 255);
Tavrin::Color const CHOSEN_ROW_COLOUR(243, 219, 173, 255);

// keyOf("Folder", 2) gives "Folder2". Writing and reading the folder path both go through here, so
// their keys agree.
std::string keyOf(char const* prefix, size_t index)
{
    char key[32];
    std::snprintf(key, sizeof(key), "%s%i", prefix, int(index));
    return key;
}

// The part after the last '/'.
std::string nameOf(std::string const& entry)
{
    // "/Content/Varno/Levels/Ice/a.png" gives "a.png"; an entry that ends in a slash gives an
    // empty name.
    size_t const slash = entry.rfind('/');
    return slash == std::string::npos ? entry : entry.substr(slash + 1);
}

// The part from the last dot on, or the whole name without one.
std::string extensionOf(std::string const& name)
{
    // Giving back the whole name when there is no dot matters to _readListing, which takes
    // "extension equals name" as the mark of a folder.
    size_t const dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot);
}

} // namespace

// The receiver listens on the platform category, the one the listing request is sent in, so the
// reply can reach messageRx.
Screen_EditorLevelSelect::Screen_EditorLevelSelect()
    : ZephScreen(SCREEN_TYPE), Tavrin::MessageReceiver(GC::PLATFORM_MESSAGE_CATEGORY), mEditMode(false), mTextViewShown(false),
      mLevelChosen(false), mRowCount(0)
{
    mExiting = false;
}

Screen_EditorLevelSelect::~Screen_EditorLevelSelect() = default;

// Reads back what _folderParameters writes. Without a FolderSize the count is 0 and the screen
// shows the root folder.
void Screen_EditorLevelSelect::loadPropertyList(PropertyList const& parameters)
{
    mFolderPath.clear();
    Property const* size = parameters.getValueForKey("FolderSize");
    int const count = size != nullptr ? size->asInt() : 0;
    for (int i = 0; i < count; ++i) {
        Property const* folder = parameters.getValueForKey(keyOf("Folder", size_t(i)));
        if (folder == nullptr) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_EditorLevelSelect: folder %d of %d missing; the path ends before it",
                           i, count);
            // Going on past a gap would join folders that do not lie inside each other. With a
            // size of 3 and Folder1 missing, only Folder0 is kept.
            break;
        }
        mFolderPath.push_back(folder->asString());
    }
    // Only the key's presence counts, not its value; _folderParameters leaves it out when play is
    // chosen.
    mEditMode = parameters.keyExists("EditMode");
}

void Screen_EditorLevelSelect::enter()
{
    OVTV_LOG_DBGPrint("[Screen_EditorLevelSelect] enter\n");
    Tavrin::Message view(GC::PLATFORM_MESSAGE_CATEGORY, BM_ANALYTICS);
    view.mProperties.setValueForKey("Event", Property("page_view"));
    view.mProperties.setValueForKey("location", Property("screen_editor_level_select"));
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(view);
    _buildUI();
}

void Screen_EditorLevelSelect::_buildUI()
{
    // While this is 0, handleEvent drops every id in the row range.
    mRowCount = 0;
    // The listing is requested from the callback and not here, because handling the reply needs
    // the layout's widgets.
    Tavrin::WidgetHelper::loadWidgetsXML(
        LAYOUT_FILE, &widgetManager(),
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Screen_EditorLevelSelect>(
            this, &Screen_EditorLevelSelect::_finishedLoadingWidgets)));
}

// The path Ice, Hard gives "/Content/Varno/Levels/Ice/Hard", with no slash at the end.
std::string Screen_EditorLevelSelect::listingFolder() const
{
    std::string folder = LISTING_ROOT;
    for (std::string const& name : mFolderPath)
        folder += "/" + name;
    return folder;
}

void Screen_EditorLevelSelect::_finishedLoadingWidgets(void* built)
{
    // The loader passes a pointer to a bool. On null or false no listing is requested, so the
    // screen gets no rows.
    if (built == nullptr || !*static_cast<bool*>(built)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_EditorLevelSelect: layout %s not built", LAYOUT_FILE);
        return;
    }
    if (auto* band = dynamic_cast<Tavrin::Widget_Label*>(widgetManager().getWidget(BW_BACKGROUND)))
        band->setTileAnimation(GC::LINES_TILE_SPEED);
    if (auto* icons = dynamic_cast<Tavrin::Widget_IconList*>(widgetManager().getWidget(BW_ICONS)))
        icons->setIconMaxSide(ICON_MAX_SIDE);
    // On unless the way here came from the editor's side of the toggle.
    if (auto* toggle = dynamic_cast<Tavrin::Widget_Toggle*>(widgetManager().getWidget(BW_PLAY_TOGGLE)))
        toggle->setOn(!mEditMode);
    std::string path;
    for (std::string const& name : mFolderPath)
        path += name + "/";
    // In the root folder the label keeps the text it has from the layout.
    if (!path.empty()) {
        if (auto* label = dynamic_cast<Tavrin::Widget_Label*>(widgetManager().getWidget(BW_FOLDER_PATH)))
            label->setText(path);
    }
    Tavrin::Message request(GC::PLATFORM_MESSAGE_CATEGORY, BM_LIST_FOLDER);
    request.mProperties.setValueForKey("dir", Property(listingFolder()));
    // The png paths do double duty: they go to the icon list as they are and later name the chosen
    // level.
    request.mProperties.setValueForKey("extension", Property("png"));
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(request);
}

bool Screen_EditorLevelSelect::messageRx(Tavrin::Message const& message)
{
    if (message.mId != BM_FOLDER_LISTING)
        return false;
    // A later reply stands for the whole folder: nothing of an earlier one stays.
    _clearRows();
    // Reading comes before laying out, which counts both lists. The new rows start hidden, and
    // _showTextView then brings them up.
    _readListing(message);
    _layOutRows();
    if (auto* viewSwitch = widgetManager().getWidget(BW_VIEW_SWITCH))
        viewSwitch->setEnabled(true);
    _showTextView(true);
    return true;
}

void Screen_EditorLevelSelect::_readListing(Tavrin::Message const& message)
{
    mSubfolders.clear();
    // This is a reference to the game's shared list, so clearing it drops the previous folder's
    // levels for all users, and currentLevelIndex counts into the new contents.
    std::vector<std::string>& levels = GameSettings::mLevelList;
    levels.clear();
    // For the folder Ice the prefix is "/Varno/Levels/Ice/".
    std::string prefix = LEVELS_ROOT;
    for (std::string const& name : mFolderPath)
        prefix += name + "/";
    Property const* countValue = message.mProperties.getValueForKey("count");
    int const count = countValue != nullptr ? countValue->asInt() : 0;
    std::printf("Screen_LevelSelect::messageRx - got level file list...\n");
    for (int i = 0; i < count; ++i) {
        char key[16];
        std::snprintf(key, sizeof(key), "%u", unsigned(i));
        Property const* entry = message.mProperties.getValueForKey(key);
        if (entry == nullptr) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_EditorLevelSelect: listing entry %d of %d missing; skipped", i, count);
            // One missing entry does not harm the others, so the loop goes on, unlike the folder
            // path in loadPropertyList, which stops at a gap.
            continue;
        }
        std::string const name = nameOf(entry->asString());
        std::string const extension = extensionOf(name);
        std::printf(" --> extension getted: %s\n", extension.c_str());
        // "Ice" has no dot, so its extension equals its name and it counts as a folder; "a.png"
        // gives ".png" and counts as a level. A name whose only dot comes first, such as ".x",
        // counts as a folder too.
        if (extension == name) {
            std::printf(" --> DIRECTORY: %s\n", name.c_str());
            // The root's name and the names on the current path are left out, so a listing that
            // mentions the folder itself or its parents does not offer them again. A subfolder
            // that shares such a name is left out as well.
            bool skipped = name == "Levels";
            for (std::string const& folder : mFolderPath)
                skipped = skipped || folder == name;
            if (!skipped)
                mSubfolders.push_back(name);
            continue;
        }
        levels.push_back(prefix + name);
        std::printf(" --> %s\n", levels.back().c_str());
    }
    std::printf("------- end of list.\n");
}

void Screen_EditorLevelSelect::_layOutRows()
{
    std::vector<std::string> const& levels = GameSettings::mLevelList;
    auto* icons = dynamic_cast<Tavrin::Widget_IconList*>(widgetManager().getWidget(BW_ICONS));
    if (icons != nullptr)
        icons->clearIcons();
    Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;
    size_t const subfolders = mSubfolders.size();
    size_t const rows = subfolders + levels.size();
    float const n = float(rows);
    auto* group = dynamic_cast<Tavrin::Widget_Group*>(widgetManager().getWidget(BW_ROWS));
    if (group != nullptr) {
        // Each row takes 0.075 of the screen height. For 10 rows on a screen 1000 high, the
        // group's centre is at (800 - 150) / 2 = 325 and its height is 1050.
        group->setLocalPosition(Vector2(0.5f * screen.x, ((0.075f * n + 0.05f) * screen.y - 0.15f * screen.y) * 0.5f));
        group->setBaseSize(Vector2(group->getBaseSize().x, (0.075f * n + 0.3f) * screen.y));
    }
    // The cap holds for rows alone; the loop below still adds an icon for every level.
    size_t const shown = rows < size_t(MAX_ROWS) ? rows : size_t(MAX_ROWS);
    for (size_t f = 0; f < subfolders && f < shown; ++f)
        _addRow(BW_FIRST_ROW + int(f), int(f), mSubfolders[f], RC_FOLDER);
    for (size_t i = 0; i < levels.size(); ++i) {
        // Icons carry the level's own index, rows the index after the subfolders. With 2
        // subfolders, level 3 is icon 3 but row 5.
        if (icons != nullptr)
            icons->addIcon(levels[i], int(i));
        if (subfolders + i >= shown)
            continue;
        std::string const text = Tavrin::StringHelper::removeExtension(nameOf(levels[i]));
        _addRow(BW_FIRST_ROW + int(subfolders + i), int(subfolders + i), text,
                int(i) == GameSettings::currentLevelIndex ? RC_CHOSEN : RC_DEFAULT);
    }
    mRowCount = int(shown);

    // Each reply gets a new scroller; _clearRows destroys the old one beforehand, so the id is
    // free again.
    auto* scroller = new Tavrin::Widget_ScrollableGroup(BW_SCROLLER, Vector2(0.5f * screen.x, 0.5f * screen.y), screen);
    if (group != nullptr)
        scroller->setGroup(group);
    scroller->setDirectionMask(Vector2(0.0f, 1.0f));
    widgetManager().addWidget(scroller, ROW_PRIORITY);
    // This is the starting position; the chosen level's row, if there is one, replaces it below.
    scroller->snapTo(Vector2(0.0f, -1.0f));
    scroller->setVisible(false);
    // An index of -1 would give the id of the last subfolder's row, hence the separate test for
    // it. The widget look-up covers levels beyond the rows that were made.
    int const chosenRow = BW_FIRST_ROW + int(subfolders) + GameSettings::currentLevelIndex;
    if (GameSettings::currentLevelIndex != -1 && chosenRow <= BW_LAST_ROW && widgetManager().getWidget(chosenRow) != nullptr)
        scroller->snapTo(chosenRow);
}

void Screen_EditorLevelSelect::_clearRows()
{
    Tavrin::WidgetManager& widgets = widgetManager();
    if (Tavrin::Widget* scroller = widgets.getWidget(BW_SCROLLER))
        widgets.removeAndDestroyWidget(scroller);
    // mRowCount still holds the previous reply's count here, so it may be reset only after the
    // loop.
    for (int id = BW_FIRST_ROW; id < BW_FIRST_ROW + mRowCount; ++id) {
        if (Tavrin::Widget* row = widgets.getWidget(id))
            widgets.removeAndDestroyWidget(row);
    }
    mRowCount = 0;
}

void Screen_EditorLevelSelect::_addRow(int id, int index, std::string const& text, RowColour colour)
{
    Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;
    auto* group = dynamic_cast<Tavrin::Widget_Group*>(widgetManager().getWidget(BW_ROWS));
    // Rows are 0.05 of the screen height tall and 0.075 apart. On a screen 1000 high, row 4 sits
    // at 300 and is 50 tall, with a gap of 25 to the next.
    auto* row = new Tavrin::Widget_PushButton(id, Vector2(0.5f * screen.x, 0.075f * float(index) * screen.y),
                                              Vector2(0.8f * screen.x, 0.05f * screen.y),
                                              Tavrin::TextureManager::getInstancePtr()->getTexture("/Varno/Textures/clear.png"),
                                              false);
    if (colour == RC_FOLDER)
        row->setNormalColor(FOLDER_ROW_COLOUR);
    else if (colour == RC_CHOSEN)
        row->setNormalColor(CHOSEN_ROW_COLOUR);
    row->setFont("normal");
    row->setText(text);
    // Fitting the font depends on the font and the text, so both are set before it.
    row->_resizeFont();
    if (group != nullptr)
        row->setLayer(group->getLayer());
    // Rows stay hidden until _showTextView decides, so none appears before the whole list is in
    // place.
    row->setVisible(false);
    // The manager is where later look-ups by id find the row; the group is what the scroller was
    // given.
    widgetManager().addWidget(row, ROW_PRIORITY);
    if (group != nullptr)
        group->addWidget(row);
}

// Icons and rows are never shown together: whatever the flag gives to one, the other gets the
// opposite.
void Screen_EditorLevelSelect::_showTextView(bool shown)
{
    Tavrin::WidgetManager& widgets = widgetManager();
    if (Tavrin::Widget* icons = widgets.getWidget(BW_ICONS))
        icons->setVisible(!shown);
    if (auto* group = dynamic_cast<Tavrin::Widget_Group*>(widgets.getWidget(BW_ROWS)))
        group->setVisible(shown);
    if (Tavrin::Widget* scroller = widgets.getWidget(BW_SCROLLER))
        scroller->setVisible(shown);
    for (int id = BW_FIRST_ROW; id < BW_FIRST_ROW + mRowCount; ++id) {
        if (Tavrin::Widget* row = widgets.getWidget(id))
            row->setVisible(shown);
    }
    if (auto* viewSwitch = dynamic_cast<Tavrin::Widget_PushButton*>(widgets.getWidget(BW_VIEW_SWITCH))) {
        // The button names the view it leads to, not the one on show.
        viewSwitch->setText(shown ? "ICONS" : "TEXT");
        viewSwitch->_resizeFont();
    }
    mTextViewShown = shown;
}

bool Screen_EditorLevelSelect::_playChosen()
{
    auto* toggle = dynamic_cast<Tavrin::Widget_Toggle*>(widgetManager().getWidget(BW_PLAY_TOGGLE));
    // A layout without the toggle counts as "edit", so the level then opens in the editor.
    return toggle != nullptr && toggle->isOn();
}

PropertyList Screen_EditorLevelSelect::_folderParameters(size_t count, bool withEditMode)
{
    PropertyList parameters;
    // The count picks how much of the path to pass on: the full size keeps the present folder, one
    // less gives its parent. For the path Ice, Hard and a count of 1, Folder0 is Ice and
    // FolderSize is 1.
    for (size_t i = 0; i < count && i < mFolderPath.size(); ++i)
        parameters.setValueForKey(keyOf("Folder", i), Property(mFolderPath[i]));
    parameters.setValueForKey("FolderSize", Property(int(count < mFolderPath.size() ? count : mFolderPath.size())));
    // The key is written only when play is off, since the reader checks just for its presence.
    if (withEditMode && !_playChosen())
        parameters.setValueForKey("EditMode", Property(1));
    return parameters;
}

void Screen_EditorLevelSelect::_chooseLevel(int index)
{
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    if (sounds->isMusicPlaying())
        sounds->stopMusic();
    GameSettings::currentLevelIndex = index;
    // The opening waits for update, so the screens are not popped while a widget's event is still
    // being handled.
    mLevelChosen = true;
}

void Screen_EditorLevelSelect::handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget*)
{
    if (widgetId == BW_BACK) {
        backKeyPressed();
        return;
    }
    if (widgetId == BW_ICONS) {
        // The icon's value is already a level index, so nothing is subtracted.
        _chooseLevel(ret.intValue1);
        return;
    }
    if (widgetId == BW_VIEW_SWITCH) {
        _showTextView(!mTextViewShown);
        return;
    }
    // The row range may be wider than the rows made, so ids past mRowCount are dropped too.
    if (widgetId < BW_FIRST_ROW || widgetId > BW_LAST_ROW || widgetId >= BW_FIRST_ROW + mRowCount)
        return;
    size_t const k = size_t(widgetId - BW_FIRST_ROW);
    if (k < mSubfolders.size()) {
        // The index counts into the folder being left and would mark the wrong level in the next
        // one.
        GameSettings::currentLevelIndex = -1;
        // The path must grow before the parameters are built from it.
        mFolderPath.push_back(mSubfolders[k]);
        ScreenSettings::goEditorLevelSelect(_folderParameters(mFolderPath.size(), true));
        return;
    }
    // Subfolder rows come first: with 2 of them, row 5 is level 3.
    _chooseLevel(int(k - mSubfolders.size()));
}

void Screen_EditorLevelSelect::update(float elapsedSeconds, bool)
{
    int const index = GameSettings::currentLevelIndex;
    if (mLevelChosen) {
        // Cleared before the checks, so a choice that cannot be opened is reported once and not on
        // every update.
        mLevelChosen = false;
        // The sign is tested before the cast, which would turn a negative index into a huge
        // number.
        if (index < 0 || size_t(index) >= GameSettings::mLevelList.size()) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_EditorLevelSelect: level %d is not in the list of %u; nothing opened",
                           index, unsigned(GameSettings::mLevelList.size()));
        } else {
            PropertyList parameters = _folderParameters(mFolderPath.size(), false);
            parameters.setValueForKey("Level", Property(GameSettings::mLevelList[size_t(index)]));
            parameters.setValueForKey("CameraSize", Property(Vector2(64.0f, 96.0f)));
            parameters.setValueForKey("CameraPos", Property(Vector2(0.0f, 0.0f)));
            GameSettings::currentLevelIsBonus = false;
            GameSettings::currentLevelIsSecret = false;
            GameSettings::currentLevelName = "NULL";
            Tavrin::ScreenManager::popAllScreens();
            // Play and edit get the same parameters; only the screen type differs.
            Tavrin::ScreenManager::pushScreen(_playChosen() ? ST_GAME : ST_EDITOR, parameters);
            PropertyList options;
            options.setValueForKey(Tavrin::Transition::tk_pauseLength, Property(GC::DEFAULT_TRANSITION_FADE_PAUSE_LENGTH));
            options.setValueForKey(Tavrin::Transition::tk_irisTextureName, Property("/Varno/Textures/ui_iris.png"));
            Tavrin::ScreenManager::commitScreenChanges(IRIS_TRANSITION, GC::DEFAULT_TRANSITION_FADE_LENGTH, options);
        }
    }
    // Widgets are updated on every call, including the one that opens a level.
    widgetManager().update(elapsedSeconds);
}

void Screen_EditorLevelSelect::draw(int layer)
{
    // The widgets lie over the screen, so layer 0 has nothing to draw.
    if (layer == 0)
        return;
    drawWidgetsOverScreen();
}

void Screen_EditorLevelSelect::backKeyPressed()
{
    // The back button ends up here as well. The flag and the transition test keep a second press
    // from asking for another screen change.
    if (mExiting || Tavrin::ScreenManager::isTransitioning())
        return;
    mExiting = true;
    GameSettings::currentLevelIndex = -1;
    if (mFolderPath.empty()) {
        ScreenSettings::goChapterSelect(false, PropertyList());
        return;
    }
    // The path cannot be empty here, as that case has returned above, so taking one off does not
    // wrap round.
    ScreenSettings::goEditorLevelSelect(_folderParameters(mFolderPath.size() - 1, true));
}

} // namespace Varno
