// The achievements list: its grid from the achievement manager and the
// Achievements table, the presses that tell an achievement's story, and the
// level an unearned one offers.
#include "game/screens/progression/Screen_Achievements.h"

#include "engine/core/Achievement.h"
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
#include <list>

using Tavrin::Logger;

namespace Varno {

namespace {

// Builds a three-column grid of achievements and lets a press open a dialogue about one, which may
// lead into a level. enter() locks input and loads the layout, _buildGrid() then copies template
// widgets and files a ButtonInfo under each button's id, and update() unlocks input when the
// transition is over. handleEvent() finds the pressed button's record and keeps a pointer to it in
// mSelectedButton. If the player agrees to play, messageRx() starts a countdown, and update()
// launches that record's level when it runs out.
enum AchievementColumn : int { AC_ID = 1, AC_LEVEL_FILE = 2, AC_HAS_VIEWED = 3 };
enum LevelColumn : int { LC_FILENAME = 2, LC_UNLOCKED = 5 };

// Gives the texture's file name without its path. A null widget, a widget that is not a label and
// a label without a texture all give an empty string.
std::string labelTextureName(Tavrin::Widget* widget)
{
    auto* label = dynamic_cast<Tavrin::Widget_Label*>(widget);
    if (label == nullptr || label->getBGTexture().isNull())
        return std::string();
    return Tavrin::StringHelper::removePath(label->getBGTexture()->getFileName());
}

} // namespace

char const* const Screen_Achievements::LAYOUT_FILE = "/Varno/Data/SN_Achievements.xml";
char const* const Screen_Achievements::TAB_NAMES[1] = {"ACHIEVEMEMENTS"};

Screen_Achievements::Screen_Achievements()
    : Screen_ScrollGroup(ST_ACHIEVEMENTS), Tavrin::MessageReceiver(Tavrin::MessageCategory(16))
{
}

Screen_Achievements::~Screen_Achievements() = default;

void Screen_Achievements::loadPropertyList(Tavrin::PropertyList const&) {}

void Screen_Achievements::enter()
{
    OVTV_LOG_DBGPrint("[Screen_Achievements] enter\n");
    // Two locks work together: this one stops touches at the widget manager, while mInputLocked is
    // tested by _scroll() and handleEvent(). update() releases both at once.
    widgetManager().ReadyForUserTouches(false);
    mInputLocked = true;
    Screen_ScrollGroup::enter();
    Tavrin::Message analytics(Tavrin::MessageCategory(16), AM_ANALYTICS);
    analytics.mProperties.setValueForKey("Event", Tavrin::Property(std::string("page_view")));
    analytics.mProperties.setValueForKey("location", Tavrin::Property(std::string("screen_achievements")));
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(analytics);
    mTileScrollSpeed = Tavrin::Vector2(0.0f, 3.0f * GC::LINES_TILE_SPEED.y);
    _buildUI();
}

void Screen_Achievements::exit() {}

void Screen_Achievements::update(float elapsedSeconds, bool isTopScreen)
{
    Screen_ScrollGroup::update(elapsedSeconds, isTopScreen);
    if (mInputLocked && _transitionTime() <= 0.0f) {
        mInputLocked = false;
        widgetManager().ReadyForUserTouches(true);
    }
    // The decrement runs only while the count is above 0, so the launch happens once, on the step
    // from 1 to 0. A count of 3, for example, would launch on the third update.
    if (mPlayLevelCountdown > 0 && --mPlayLevelCountdown == 0 && mSelectedButton != nullptr) {
        std::string const file = mSelectedButton->levelFile;
        // Stays false when LevelInfo has no row for the file. The inner block ends the query
        // before the level is started.
        bool unlocked = false;
        {
            Tavrin::DatabaseIterator level(GC::LevelInfoFieldNames[LC_UNLOCKED], "LevelInfo",
                                           GC::LevelInfoFieldNames[LC_FILENAME] + "=" +
                                               Tavrin::DatabaseManager::quote(file));
            if (level.next())
                unlocked = level.getBoolAtIndex(0);
        }
        GameSettings::goPlayLevel(file, unlocked, -1);
    }
}

void Screen_Achievements::draw(int layer)
{
    Screen_ScrollGroup::draw(layer);
}

void Screen_Achievements::_buildUI()
{
    // The grid waits for the callback because it copies its widgets from the templates in this
    // layout.
    Tavrin::WidgetHelper::loadWidgetsXML(
        LAYOUT_FILE, &widgetManager(),
        Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<Screen_Achievements>(this, &Screen_Achievements::_finishedLoadingWidgets)));
}

void Screen_Achievements::_finishedLoadingWidgets(void* data)
{
    if (data == nullptr || !*static_cast<bool*>(data)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Achievements: layout %s did not load; no grid",
                       LAYOUT_FILE);
        return;
    }
    _buildGrid();
}

void Screen_Achievements::_buildGrid()
{
    Tavrin::WidgetManager& widgets = widgetManager();
    // mSelectedButton points into mButtonInfos, so it is reset before the map is emptied;
    // otherwise it would point at a destroyed record.
    mSelectedButton = nullptr;
    mButtonInfos.clear();
    mTabCount = 1;
    mTabNames.assign(TAB_NAMES, TAB_NAMES + 1);
    Tavrin::Vector2 pitch;
    // Comes before any copying, since the row spacing in pitch is handed to the copies below.
    _setupWidgets(mTabCount, pitch);

    Tavrin::Widget* column0 = widgets.getWidget(LW_COLUMN_0);
    auto* badgeTemplate = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(LW_BADGE));
    auto* titleTemplate = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(LW_ROW_TITLE));
    auto* separatorTemplate = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(LW_SEPARATOR));
    std::string const unearnedPicture = labelTextureName(widgets.getWidget(AW_UNEARNED_PICTURE));
    std::string const separatorPicture = labelTextureName(separatorTemplate);
    // Measured from the first column's template and added to each new button's position, so a
    // badge sits at the same spot on its button in all three columns. It stays zero if either
    // template is missing.
    Tavrin::Vector2 badgeOffset;
    if (column0 != nullptr && badgeTemplate != nullptr)
        badgeOffset = badgeTemplate->getLocalPosition() - column0->getLocalPosition();

    // The loop walks a copy of the manager's list; the description reference taken below points
    // into this copy and stays valid for the whole loop.
    std::list<Tavrin::Achievement> const achievements = Tavrin::AchievementManager::getInstancePtr()->mAchievements;
    std::map<Tavrin::Widget*, int> itemTabs;
    int n = 0;
    for (Tavrin::Achievement const& achievement : achievements) {
        std::string levelFile;
        // Starts as true so that an achievement without a table row never gets a "new" badge.
        bool viewed = true;
        {
            Tavrin::DatabaseIterator row(GC::AchievementsFieldNames[AC_LEVEL_FILE] + ", " +
                                             GC::AchievementsFieldNames[AC_HAS_VIEWED],
                                         "Achievements",
                                         GC::AchievementsFieldNames[AC_ID] + "=" +
                                             Tavrin::DatabaseManager::quote(achievement.identifier));
            if (row.next()) {
                levelFile = row.getStringAtIndex(0);
                viewed = row.getBoolAtIndex(1);
            }
        }
        bool const earned = achievement.percentComplete >= 100.0f;
        std::string const& description = earned ? achievement.earnedDescription : achievement.preEarnedDescription;
        std::string const picture = earned ? Tavrin::StringHelper::removePath(achievement.image) : unearnedPicture;
        // Fills the grid row by row: the eighth achievement has n = 7, which gives column 1 and
        // row 2.
        int const c = n % 3;
        int const r = n / 3;
        int const templateId = c == 0 ? LW_COLUMN_0 : (c == 1 ? LW_COLUMN_1 : LW_COLUMN_2);
        // The extra 1 keeps the first copy off the template's own id; n = 7 gives LW_COLUMN_1 + 8.
        // These ids are the keys of mButtonInfos, so the gaps between the column ids must be wide
        // enough that two columns never produce the same one.
        int const buttonId = templateId + n + 1;
        auto* buttonTemplate = dynamic_cast<Tavrin::Widget_PushButton*>(widgets.getWidget(templateId));
        Tavrin::Widget_PushButton* button =
            ScreenSettings::copyAndFormatButton(buttonTemplate, buttonId, r, pitch, "", picture, "", false, true);
        if (button != nullptr) {
            button->setLayer(buttonTemplate->getLayer());
            // Lists the widget under tab 0, the only tab. Each copy made in this loop is entered
            // the same way, for _finalizeWidgets() to take over after the loop.
            itemTabs[button] = 0;
        }
        bool const isNew = earned && !viewed;
        if (isNew && button != nullptr) {
            if (Tavrin::Widget_Label* badge = ScreenSettings::copyAndFormatLabel(
                    badgeTemplate, LW_BADGE + 1 + n, 0, Tavrin::Vector2(), "", "", false, false, true)) {
                // The copy was made with row 0 and no pitch, so its place comes entirely from the
                // button, which must already be in position.
                badge->setLocalPosition(button->getLocalPosition() + badgeOffset);
                badge->_setTextTopLeft();
                badge->setLayer(badgeTemplate->getLayer());
                itemTabs[badge] = 0;
            }
        }
        ButtonInfo& info = mButtonInfos[buttonId];
        // This is the position in the list, not the widget id. handleEvent() adds it to LW_BADGE +
        // 1 to find the badge again, so both places must use the same formula.
        info.id = n;
        info.unlocked = earned;
        info.isNew = isNew;
        // The raw identifier serves twice in handleEvent(): as the text key of the dialogue's
        // header and as the AC_ID value when the achievement is marked viewed. Storing translated
        // text here would break both.
        info.title = achievement.identifier;
        info.description = description;
        // Always the earned picture, even while the button shows the unearned one; the dialogue
        // uses it only for earned achievements.
        info.image = Tavrin::StringHelper::removePath(achievement.image);
        info.levelFile = levelFile;
        // One title per row, made with the first column's button. Row r takes the title of chapter
        // r, so the titles fit only if the list holds three achievements per chapter, in chapter
        // order.
        if (c == 0) {
            if (Tavrin::Widget_Label* title =
                    ScreenSettings::copyAndFormatLabel(titleTemplate, LW_ROW_TITLE + 1 + n, r, pitch,
                                                       GameSettings::getChapterTitle(r), "", false, false, false)) {
                title->setLayer(titleTemplate->getLayer());
                itemTabs[title] = 0;
            }
            // The first row has no separator above it. Eight achievements make three rows, with
            // titles at n = 0, 3 and 6 and separators at 3 and 6.
            if (r > 0) {
                if (Tavrin::Widget_Label* separator =
                        ScreenSettings::copyAndFormatLabel(separatorTemplate, LW_SEPARATOR + 1 + n, r, pitch, "",
                                                           separatorPicture, false, false, true)) {
                    separator->setLayer(separatorTemplate->getLayer());
                    itemTabs[separator] = 0;
                }
            }
        }
        ++n;
    }
    // Asked once the layout is up, because the answer makes messageRx() look up the platform
    // button and show it.
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(
        Tavrin::Message(Tavrin::MessageCategory(16), AM_ASK_PLATFORM_VIEW));
    _finalizeWidgets(mTabCount, itemTabs);
    _updateTabs();
    _readyTransition();
}

// ---------------------------------------------------------------- input

void Screen_Achievements::touchMoved(int, Tavrin::Vector2, Tavrin::Vector2) {}

void Screen_Achievements::_scroll(Tavrin::Vector2 const& amount)
{
    // The wheel goes through here, so it cannot move the list while the screen is still arriving
    // or leaving.
    if (mInputLocked || Tavrin::ScreenManager::isTransitioning())
        return;
    _scrollCurrentTab(amount);
}

void Screen_Achievements::scrollWheelUp()
{
    _scroll(Tavrin::Vector2(0.0f, -0.5f));
}

void Screen_Achievements::scrollWheelDown()
{
    _scroll(Tavrin::Vector2(0.0f, 0.55f));
}

void Screen_Achievements::handleFocus(Tavrin::Widget* widget, Tavrin::FocusEvent event)
{
    // With a single tab there is nothing to switch to, so its focus events stop here and do not
    // reach the base class.
    if (_isLoneTab(widget))
        return;
    ZephScreen::handleFocus(widget, event);
}

void Screen_Achievements::handleEvent(int id, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget*)
{
    // Blocking presses during the countdown also keeps mSelectedButton from changing before
    // update() launches the level the player agreed to.
    if (mInputLocked || mPlayLevelCountdown > 0)
        return;
    if (id == AW_BACK) {
        backKeyPressed();
        return;
    }
    if (id == AW_PLATFORM_VIEW) {
        Tavrin::BroadcastManager::getInstancePtr()->messageTx(
            Tavrin::Message(Tavrin::MessageCategory(16), AM_OPEN_PLATFORM_VIEW));
        return;
    }
    if (id >= LW_TAB_FIRST && id <= LW_TAB_LAST) {
        // _buildGrid() sets the count to 1, so a tab press is swallowed without effect.
        if (mTabCount != 1) {
            mCurrentTab = id - LW_TAB_FIRST;
            _updateTabs();
        }
        return;
    }
    auto found = mButtonInfos.find(id);
    if (found == mButtonInfos.end())
        return;
    // Kept beyond this call: messageRx() checks it when the dialogue is answered, and update()
    // reads the level file from it.
    mSelectedButton = &found->second;
    ButtonInfo const& info = found->second;
    if (info.isNew) {
        // Stored at the first look, so the next _buildGrid() reads the achievement as viewed and
        // makes no badge for it.
        Tavrin::DatabaseManager::updateEntry("Achievements", GC::AchievementsFieldNames[AC_HAS_VIEWED] + "=1",
                                             GC::AchievementsFieldNames[AC_ID] + "=" +
                                                 Tavrin::DatabaseManager::quote(info.title));
        if (Tavrin::Widget* badge = widgetManager().getWidget(LW_BADGE + 1 + info.id)) {
            // Out of the list area too, so the rows' culling keeps it hidden.
            Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
            badge->setVisible(false);
            badge->setLocalPosition(Tavrin::Vector2(-screen.x, -screen.y));
        }
    }
    Tavrin::PropertyList dialogue;
    // Only an unearned achievement with a level file offers a choice. An earned one, or one
    // without a level, gets the plain dialogue of type 0.
    if (!info.levelFile.empty() && !info.unlocked) {
        dialogue.setValueForKey("YesText", Tavrin::Property(Tavrin::TextManager::getString("TRY_NOW")));
        dialogue.setValueForKey("NoText", Tavrin::Property(Tavrin::TextManager::getString("OK")));
        dialogue.setValueForKey("DialogueType", Tavrin::Property(1));
    } else {
        dialogue.setValueForKey("DialogueType", Tavrin::Property(0));
    }
    // messageRx() compares the answer with this id, which tells this screen's dialogue from others
    // sending the same yes message.
    dialogue.setValueForKey("ID", Tavrin::Property(PLAY_DIALOGUE_ID));
    dialogue.setValueForKey("Header", Tavrin::Property(Tavrin::TextManager::getString(info.title)));
    dialogue.setValueForKey("Body", Tavrin::Property(Tavrin::TextManager::getString(info.description)));
    // The picture is added only once the achievement is earned, so the dialogue does not reveal it
    // early.
    if (info.unlocked)
        dialogue.setValueForKey("Image", Tavrin::Property("/Varno/Textures/" + info.image));
    ScreenSettings::goDialogue(dialogue);
    mJiggleTable[id] = GC::JIGGLE_DURATION;
}

bool Screen_Achievements::messageRx(Tavrin::Message const& message)
{
    if (message.mId == AM_PLATFORM_VIEW_REPLY) {
        // The platform button appears only when the reply holds the value 1. The message is
        // claimed either way.
        Tavrin::Property const* has = message.mProperties.getValueForKey("hasAchievementsUI");
        if (has != nullptr && has->asInt() == 1)
            if (Tavrin::Widget* view = widgetManager().getWidget(AW_PLATFORM_VIEW))
                view->setVisible(true);
        return true;
    }
    if (message.mId == AM_DIALOGUE_YES) {
        Tavrin::Property const* id = message.mProperties.getValueForKey("ID");
        if (id != nullptr && id->asInt() == PLAY_DIALOGUE_ID && mSelectedButton != nullptr) {
            // Only starts the countdown; update() does the launch some updates later. A yes with
            // another id, or with no button selected, falls through and is left unclaimed.
            mPlayLevelCountdown = PLAY_LEVEL_UPDATES;
            return true;
        }
    }
    return false;
}

} // namespace Varno
