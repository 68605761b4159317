// The collectibles gallery: its tabs and rows from CollectibleInfo, the bonus
// levels that complete rows unlock, and the presses that open a collectible.
#include "game/screens/progression/Screen_Collectibles.h"

#include "engine/core/AchievementManager.h"
#include "engine/core/BroadcastManager.h"
#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/Message.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/StringHelper.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "engine/widgets/Widget_ScrollableGroup.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"
#include "platform/ovtv.h"

#include <cstdio>

using Tavrin::Logger;

namespace Varno {

namespace {

// Gives the SQL name of a CollectibleInfo column. There is no range check, so the index has to be
// one of the CollectibleColumn values.
std::string const& column(int index)
{
    return GC::CollectibleFieldNames[index];
}
// The values index GC::CollectibleFieldNames, and their order is also the order of the SELECT in
// _buildGallery, which reads the results back by position 0 to 7. A column added or moved here has
// to be moved in that reading code too, and the values must stay without gaps because the SELECT
// is built by counting from CC_ID to CC_LEVEL_FILE.
enum CollectibleColumn : int {
    CC_ID = 0,
    CC_UNLOCKED = 1,
    CC_HAS_VIEWED = 2,
    CC_TYPE = 3,
    CC_ICON = 4,
    CC_FULL = 5,
    CC_BASE_NAME = 6,
    CC_LEVEL_FILE = 7
};
// These are places in GC::LevelInfoFieldNames, not places in a query's result: _makeRowButton asks
// for the times finished first and reads it at 0, then the unlocked flag at 1.
enum LevelColumn : int { LC_FILENAME = 2, LC_UNLOCKED = 5, LC_TIMES_FINISHED = 7 };

// Widget ids are a template's plus the ID: beyond this they run into the next block.
int const LAST_COLLECTIBLE_ID = 998;
// Names for tabs past the two the game names.
char const* const MORE_TAB_NAME = "COLLECTIBLES_MORE";

// Gives the bare file name of a label's background, which the copy helpers take as a picture. A
// null widget, one of another kind and a label without a texture all give an empty string, so a
// layout that lacks the widget does no harm here.
std::string textureFileName(Tavrin::Widget* widget)
{
    Tavrin::SharedPtr<Tavrin::Texture> texture;
    if (auto* label = dynamic_cast<Tavrin::Widget_Label*>(widget))
        texture = label->getBGTexture();
    return texture.isNull() ? std::string() : Tavrin::StringHelper::removePath(texture->getFileName());
}

// Does the same for a push button, from its highlight or its normal texture. An empty result tells
// _makeRowButton that there is no highlight to set.
std::string buttonTextureFileName(Tavrin::Widget* widget, bool highlight)
{
    auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(widget);
    if (button == nullptr)
        return std::string();
    Tavrin::SharedPtr<Tavrin::Texture> const& texture = highlight ? button->getHilightTexture() : button->getNormalTexture();
    return texture.isNull() ? std::string() : Tavrin::StringHelper::removePath(texture->getFileName());
}

} // namespace

char const* const Screen_Collectibles::LAYOUT_FILE = "/Varno/Data/SN_Collectibles.xml";
// The index is the collectible type, so type 0 is the first tab and type 1 the second.
// _buildGallery uses MORE_TAB_NAME from type 2 on.
char const* const Screen_Collectibles::TAB_NAMES[2] = {"AGENTS", "VILMINATORS"};

Screen_Collectibles::Screen_Collectibles()
    : Screen_ScrollGroup(ST_COLLECTIBLES), Tavrin::MessageReceiver(Tavrin::MessageCategory(16))
{
}

Screen_Collectibles::~Screen_Collectibles() = default;

void Screen_Collectibles::loadPropertyList(Tavrin::PropertyList const& parameters)
{
    // Without the key the current tab stays as it was.
    if (Tavrin::Property const* tab = parameters.getValueForKey("CurrentTabValue"))
        mCurrentTab = tab->asInt();
}

void Screen_Collectibles::enter()
{
    // Presses stay off until the transition has run out. The widget manager is told so, and
    // mTouchesBlocked holds the same state for handleEvent and _scroll; update releases both
    // together.
    widgetManager().ReadyForUserTouches(false);
    mTouchesBlocked = true;
    Screen_ScrollGroup::enter();
    Tavrin::Message analytics(Tavrin::MessageCategory(16), CM_ANALYTICS);
    analytics.mProperties.setValueForKey("Event", Tavrin::Property(std::string("page_view")));
    analytics.mProperties.setValueForKey("location", Tavrin::Property(std::string("screen_collectibles")));
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(analytics);
    mTileScrollSpeed = GC::LINES_TILE_SPEED;
    _buildUI();
}

void Screen_Collectibles::exit() {}

void Screen_Collectibles::update(float elapsedSeconds, bool isTopScreen)
{
    Screen_ScrollGroup::update(elapsedSeconds, isTopScreen);
    // Testing the flag first makes the release happen once per entry, on the first update that
    // finds no transition time left.
    if (mTouchesBlocked && _transitionTime() <= 0.0f) {
        mTouchesBlocked = false;
        widgetManager().ReadyForUserTouches(true);
    }
}

void Screen_Collectibles::draw(int layer)
{
    Screen_ScrollGroup::draw(layer);
}

void Screen_Collectibles::_buildUI()
{
    // The gallery is built from the callback, not here, because it copies template widgets that
    // exist only after the layout has loaded. The callback is bound to this screen, which
    // therefore has to be alive when loading ends.
    Tavrin::WidgetHelper::loadWidgetsXML(
        LAYOUT_FILE, &widgetManager(),
        Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<Screen_Collectibles>(this, &Screen_Collectibles::_finishedLoadingWidgets)));
}

void Screen_Collectibles::_finishedLoadingWidgets(void* data)
{
    // The loader hands over a pointer to its success flag. A null pointer counts as failure, and
    // then the gallery is not built, since there would be no templates to copy.
    if (data == nullptr || !*static_cast<bool*>(data)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Collectibles: layout %s did not load; no gallery",
                       LAYOUT_FILE);
        return;
    }
    _buildGallery();
}

void Screen_Collectibles::_buildGallery()
{
    Tavrin::WidgetManager& widgets = widgetManager();
    // If the count query gives no row, -1 stays: the loops over tabs then run zero times and each
    // record is refused below for its type.
    mTabCount = -1;
    mTabNames.clear();
    mButtonInfos.clear();
    // The end-to-end scripts wait for this line.
    OVTV_LOG_DBGPrint("[Screen_Collectibles] _finishedLoadingWidgets:Current Tab:%d\n", mCurrentTab);
    {
        // The number of different types also serves as the limit for type values, so types must be
        // numbered from 0 without gaps. Types 0, 1 and 2 give three tabs; types 0 and 2 alone
        // would give two, and the records of type 2 would be skipped.
        Tavrin::DatabaseIterator count("SELECT COUNT(DISTINCT " + column(CC_TYPE) + ") FROM CollectibleInfo");
        if (count.next())
            mTabCount = count.getIntAtIndex(0);
    }
    for (int i = 0; i < mTabCount; ++i)
        mTabNames.push_back(i < 2 ? TAB_NAMES[i] : MORE_TAB_NAME);
    Tavrin::Vector2 pitch;
    // Has to come before the copying below, since each row is placed with this pitch.
    _setupWidgets(mTabCount, pitch);

    // One picture per type and column, at index 3 * type + column. Type 1, column 2 comes from
    // widget 8100 + 5 = 8105 and lands at index 5.
    std::vector<std::string> lockedPictures;
    for (int t = 0; t < mTabCount; ++t)
        for (int c = 0; c < 3; ++c)
            lockedPictures.push_back(textureFileName(widgets.getWidget(CW_LOCKED_PICTURES + 3 * t + c)));

    // The rows are all read into memory first, so that this iterator is closed before
    // _makeRowButton runs its own queries and updates inside the loop.
    std::vector<Record> records;
    {
        std::string columns;
        for (int index = CC_ID; index <= CC_LEVEL_FILE; ++index)
            columns += (index == CC_ID ? "" : ", ") + column(index);
        Tavrin::DatabaseIterator rows(columns, "CollectibleInfo");
        while (rows.next()) {
            Record record;
            record.id = rows.getIntAtIndex(0);
            record.unlocked = rows.getBoolAtIndex(1);
            record.hasViewed = rows.getBoolAtIndex(2);
            record.type = rows.getIntAtIndex(3);
            record.icon = rows.getStringAtIndex(4);
            record.full = rows.getStringAtIndex(5);
            record.baseName = rows.getStringAtIndex(6);
            record.levelFile = rows.getStringAtIndex(7);
            records.push_back(record);
        }
    }

    auto* column0 = dynamic_cast<Tavrin::Widget_PushButton*>(widgets.getWidget(LW_COLUMN_0));
    auto* badgeTemplate = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(LW_BADGE));
    auto* titleTemplate = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(LW_ROW_TITLE));
    auto* separatorTemplate = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(LW_SEPARATOR));
    std::string const separatorPicture = textureFileName(separatorTemplate);
    // The layout places one badge beside the first column's template. That distance is reused for
    // the badge of any button, and stays zero if either template is missing.
    Tavrin::Vector2 badgeOffset;
    if (column0 != nullptr && badgeTemplate != nullptr)
        badgeOffset = badgeTemplate->getLocalPosition() - column0->getLocalPosition();

    // The count may be -1, which must not reach the vector as a size.
    std::vector<int> typeCounts(mTabCount > 0 ? mTabCount : 0, 0);
    // Collects each widget made here with the tab it belongs to, for _finalizeWidgets.
    std::map<Tavrin::Widget*, int> itemTabs;
    // These two carry over from one record to the next and are shared by all types, so the three
    // records of a row have to arrive one after another.
    std::string rowLevelFile;
    bool rowComplete = false;
    int itemsRead = 0;
    for (Record const& record : records) {
        // The type indexes typeCounts and lockedPictures, so it must be in range. An ID of 998
        // gives a widget id of template + 999, the last one before the next block. A refused
        // record leaves no hole in the grid, because the counters rise only at the end of the
        // loop.
        if (record.type < 0 || record.type >= mTabCount || record.id < 0 || record.id > LAST_COLLECTIBLE_ID) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                           "Screen_Collectibles: collectible %d has type %d or an ID outside 0-%d; it is not shown",
                           record.id, record.type, LAST_COLLECTIBLE_ID);
            continue;
        }
        // The place depends on how many of the same type came before, not on the ID. The eighth
        // record of a type has n = 7, so column 1 and row 2.
        int const n = typeCounts[record.type];
        int const c = n % 3;
        int const r = n / 3;
        std::string icon = record.icon;
        if (!record.unlocked)
            icon = lockedPictures[3 * record.type + c];
        // Any of the row's three records may name the bonus level; the last name read is the one
        // handed on at the third column.
        if (!record.levelFile.empty())
            rowLevelFile = record.levelFile;

        int const templateId = c == 0 ? LW_COLUMN_0 : (c == 1 ? LW_COLUMN_1 : LW_COLUMN_2);
        // The 1 keeps a copy with ID 0 apart from its template. The same number is the key in
        // mButtonInfos, by which handleEvent finds what was pressed.
        int const buttonId = templateId + 1 + record.id;
        auto* buttonTemplate = dynamic_cast<Tavrin::Widget_PushButton*>(widgets.getWidget(templateId));
        Tavrin::Widget_PushButton* button =
            ScreenSettings::copyAndFormatButton(buttonTemplate, buttonId, r, pitch, "", icon, "", false, true);
        if (button != nullptr) {
            button->setLayer(buttonTemplate->getLayer());
            itemTabs[button] = record.type;
        }

        bool const isNew = record.unlocked && !record.hasViewed;
        if (isNew && button != nullptr) {
            // Row 0 and a zero pitch are enough here, since the position is set from the button
            // right after. _openFound computes the same id to find the badge again.
            if (Tavrin::Widget_Label* badge = ScreenSettings::copyAndFormatLabel(
                    badgeTemplate, LW_BADGE + 1 + record.id, 0, Tavrin::Vector2(), "", "", false, false, true)) {
                badge->setLocalPosition(button->getLocalPosition() + badgeOffset);
                badge->_setTextTopLeft();
                badge->setLayer(badgeTemplate->getLayer());
                itemTabs[badge] = record.type;
            }
            // The marker points to news on a tab that is not open, so the open tab gets none.
            // Pressing the tab hides it in handleEvent.
            if (record.type != mCurrentTab)
                if (Tavrin::Widget* marker = widgets.getWidget(LW_MARKER_FIRST + record.type))
                    marker->setVisible(true);
        }

        ButtonInfo& info = mButtonInfos[buttonId];
        info.id = record.id;
        info.unlocked = record.unlocked;
        info.isNew = isNew;
        // These are text keys, looked up in _openFound. A base name X of type 0 gives NAME_X and
        // PERSONALITY_X, of type 1 NAME_X and PURPOSE_X; from type 2 on, X itself serves for both.
        info.title = record.type <= 1 ? "NAME_" + record.baseName : record.baseName;
        info.description = record.type == 0 ? "PERSONALITY_" + record.baseName
                           : record.type == 1 ? "PURPOSE_" + record.baseName
                                              : record.baseName;
        info.image = record.full;
        // Must stay empty for a collectible: handleEvent tells row buttons from collectibles by
        // their level file.
        info.levelFile.clear();

        // The first column starts the row afresh and the others can only turn it false. Found,
        // missing, found gives true, false, false.
        rowComplete = c == 0 ? record.unlocked : (rowComplete && record.unlocked);

        if (c == 0) {
            if (Tavrin::Widget_Label* title =
                    ScreenSettings::copyAndFormatLabel(titleTemplate, LW_ROW_TITLE + 1 + record.id, r, pitch,
                                                       GameSettings::getChapterTitle(r), "", false, false, false)) {
                title->setLayer(titleTemplate->getLayer());
                itemTabs[title] = record.type;
            }
            // Separators stand between rows, so the first row has none.
            if (r > 0) {
                if (Tavrin::Widget_Label* separator = ScreenSettings::copyAndFormatLabel(
                        separatorTemplate, LW_SEPARATOR + 1 + record.id, r, pitch, "", separatorPicture, false, false,
                        false)) {
                    separator->setLayer(separatorTemplate->getLayer());
                    itemTabs[separator] = record.type;
                }
            }
        }
        // The third item closes the row. A last row of one or two items gets no bonus button, even
        // if they are all found.
        if (c == 2)
            _makeRowButton(r, record.type, rowComplete, rowLevelFile, itemsRead, pitch, itemTabs);
        // typeCounts drives the grid place within a tab, while itemsRead runs across all tabs and
        // keeps the row buttons' ids apart.
        ++typeCounts[record.type];
        ++itemsRead;
    }

    // Comes after the loop because it needs the full list of widgets and their tabs.
    _finalizeWidgets(mTabCount, itemTabs);
    _updateTabs();
    _readyTransition();
}

// Records what a press on the row's button should do, chooses its look from the state of the row
// and its level, and unlocks the level when a complete row finds it still locked. So building the
// gallery can write to the database.
void Screen_Collectibles::_makeRowButton(int row, int type, bool complete, std::string const& levelFile,
                                         int itemsBefore, Tavrin::Vector2 const& pitch,
                                         std::map<Tavrin::Widget*, int>& itemTabs)
{
    Tavrin::WidgetManager& widgets = widgetManager();
    // Rows of different tabs share this block of ids, so the running item count is used instead of
    // the row number. The first row closes at count 2 and gets LW_ROW_BUTTON + 3, the next one at
    // 5 gets LW_ROW_BUTTON + 6.
    int const id = LW_ROW_BUTTON + 1 + itemsBefore;
    ButtonInfo& info = mButtonInfos[id];
    info = ButtonInfo();
    info.unlocked = complete;
    info.levelFile = levelFile;

    // The look of an incomplete row, with the same picture for both states. It is also what
    // remains when a complete row's level is not in LevelInfo.
    std::string normal = buttonTextureFileName(widgets.getWidget(CW_LOOK_INCOMPLETE), false);
    std::string highlight = normal;
    std::string caption;
    if (complete) {
        // Rows count from 0, the player sees them from 1.
        caption = std::to_string(row + 1);
        std::string const where = GC::LevelInfoFieldNames[LC_FILENAME] + "=" + Tavrin::DatabaseManager::quote(levelFile);
        bool found = false;
        bool levelUnlocked = true;
        int timesFinished = 0;
        {
            // The inner block closes this iterator before the update below writes to the same
            // table.
            Tavrin::DatabaseIterator level(
                GC::LevelInfoFieldNames[LC_TIMES_FINISHED] + "," + GC::LevelInfoFieldNames[LC_UNLOCKED], "LevelInfo",
                where);
            if (level.next()) {
                found = true;
                timesFinished = level.getIntAtIndex(0);
                levelUnlocked = level.getBoolAtIndex(1);
            }
        }
        if (found) {
            Tavrin::Widget* look = widgets.getWidget(timesFinished < 1 ? CW_LOOK_NOT_FINISHED : CW_LOOK_FINISHED);
            normal = buttonTextureFileName(look, false);
            highlight = buttonTextureFileName(look, true);
            // The stored flag makes this happen once: after the update, later visits find the
            // level unlocked and do not report the achievement again.
            if (!levelUnlocked) {
                Tavrin::DatabaseManager::updateEntry("LevelInfo", GC::LevelInfoFieldNames[LC_UNLOCKED] + "=1", where);
                Tavrin::AchievementManager::getInstancePtr()->reportAchievement("ACH_ONE_BONUS", 100.0f, true);
            }
        } else {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE,
                           "Screen_Collectibles: no level '%s' for the bonus of row %d; nothing is unlocked",
                           levelFile.c_str(), row + 1);
            caption.clear();
        }
    }
    auto* rowTemplate = dynamic_cast<Tavrin::Widget_PushButton*>(widgets.getWidget(LW_ROW_BUTTON));
    Tavrin::Widget_PushButton* button =
        ScreenSettings::copyAndFormatButton(rowTemplate, id, row, pitch, caption, normal, "", false, false);
    if (button == nullptr)
        return;
    if (!highlight.empty()) {
        // The look's file name had its path removed, so the texture folder is put back in front.
        button->setHilightTexture(Tavrin::TextureManager::getInstancePtr()->getTexture(
            "/Varno/Textures/" + highlight, Tavrin::SharedPtr<Tavrin::Callback>(),
            Tavrin::FileManager::PLATFORM_TAGGED_FIRST, false));
        button->_applyTile();
    }
    button->setLayer(rowTemplate->getLayer());
    itemTabs[button] = type;
}

// ---------------------------------------------------------------- input

void Screen_Collectibles::touchMoved(int, Tavrin::Vector2, Tavrin::Vector2) {}

void Screen_Collectibles::_scroll(Tavrin::Vector2 const& amount)
{
    // Wheel steps are dropped both while this screen is still blocked and during any screen
    // transition.
    if (mTouchesBlocked || Tavrin::ScreenManager::isTransitioning())
        return;
    _scrollCurrentTab(amount);
}

void Screen_Collectibles::scrollWheelUp()
{
    _scroll(Tavrin::Vector2(0.0f, -0.5f));
}

void Screen_Collectibles::scrollWheelDown()
{
    _scroll(Tavrin::Vector2(0.0f, 0.55f));
}

void Screen_Collectibles::handleFocus(Tavrin::Widget* widget, Tavrin::FocusEvent event)
{
    // A tab that stands alone gets no focus handling. Other widgets go straight to ZephScreen's
    // handler.
    if (_isLoneTab(widget))
        return;
    ZephScreen::handleFocus(widget, event);
}

void Screen_Collectibles::handleEvent(int id, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget*)
{
    // Nothing reacts before the entry transition is over, the back button included.
    if (mTouchesBlocked)
        return;
    if (id == CW_BACK) {
        backKeyPressed();
        return;
    }
    // Tab ids follow each other in type order, so the distance from the first one is the type.
    if (id >= LW_TAB_FIRST && id <= LW_TAB_LAST) {
        mCurrentTab = id - LW_TAB_FIRST;
        _updateTabs();
        if (Tavrin::Widget* marker = widgetManager().getWidget(LW_MARKER_FIRST + mCurrentTab))
            marker->setVisible(false);
        return;
    }
    auto found = mButtonInfos.find(id);
    if (found == mButtonInfos.end())
        return;
    ButtonInfo const& info = found->second;
    // Has to be tested before the plain unlocked case, which would otherwise treat a complete
    // row's button as a collectible and open a dialogue for it.
    if (info.unlocked && !info.levelFile.empty()) {
        GameSettings::goPlayLevel(info.levelFile, false, -1);
        return;
    }
    if (info.unlocked) {
        _openFound(id, info);
        return;
    }
    // Locked buttons only shake, but a row's button also explains that more collectibles are
    // needed.
    mJiggleTable[id] = GC::JIGGLE_DURATION;
    if (!info.levelFile.empty()) {
        Tavrin::PropertyList dialogue;
        dialogue.setValueForKey("DialogueType", Tavrin::Property(0));
        dialogue.setValueForKey("Header", Tavrin::Property(Tavrin::TextManager::getString("THIS_LEVEL_LOCKED")));
        dialogue.setValueForKey("Body", Tavrin::Property(Tavrin::TextManager::getString("FIND_MORE_COLLECTIBLES")));
        ScreenSettings::goDialogue(dialogue);
    }
}

void Screen_Collectibles::_openFound(int buttonId, ButtonInfo const& info)
{
    if (info.isNew) {
        // Storing the view keeps the badge from being made again the next time the gallery is
        // built.
        Tavrin::DatabaseManager::updateEntry("CollectibleInfo", column(CC_HAS_VIEWED) + "=1",
                                             column(CC_ID) + "=" + std::to_string(info.id));
        if (Tavrin::Widget* badge = widgetManager().getWidget(LW_BADGE + 1 + info.id)) {
            Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
            // The badge on show is not deleted but moved a full screen size away on both axes, out
            // of sight.
            badge->setLocalPosition(Tavrin::Vector2(-screen.x, -screen.y));
        }
    }
    mJiggleTable[buttonId] = GC::JIGGLE_DURATION;
    Tavrin::PropertyList dialogue;
    dialogue.setValueForKey("DialogueType", Tavrin::Property(0));
    dialogue.setValueForKey("Header", Tavrin::Property(Tavrin::TextManager::getString(info.title)));
    dialogue.setValueForKey("Body", Tavrin::Property(Tavrin::TextManager::getString(info.description)));
    dialogue.setValueForKey("Image", Tavrin::Property("/Varno/Textures/" + info.image));
    ScreenSettings::goDialogue(dialogue);
}

bool Screen_Collectibles::messageRx(Tavrin::Message const&)
{
    // No message is claimed here.
    return false;
}

} // namespace Varno
