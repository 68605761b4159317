// The debug menu: its layout, the slide in and out, the build information,
// the apply of the ticked actions, the language step and the developer screens.
#include "game/screens/editor/Screen_DebugMenu.h"

#include "engine/core/AchievementManager.h"
#include "engine/core/BroadcastManager.h"
#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/Message.h"
#include "engine/core/MessageCategory.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/screens/Transition.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/WidgetType.h"
#include "engine/widgets/Widget_Group.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_Toggle.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"
#include "platform/ovtv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Varno {

using Tavrin::Logger;

// Slides in a panel of debug actions, runs the ticked ones on apply and slides out again before
// the screen is popped. mSlideTimer drives this: positive while the panel comes in, zero at rest,
// negative while it leaves, and it counts towards zero in both directions. The layout callback
// fills the panel and asks for the build information by message; the answer comes back through
// messageRx(). Apply writes to the database, the achievements and the game settings, then has the
// screen stack refreshed.
char const* const Screen_DebugMenu::LAYOUT_FILE = "/Varno/Data/SN_DebugMenu.xml";
// The slide eases over four times the timer, and 4 * 0.25 is exactly 1, the end of the range of
// ease(). A longer time would be clamped there and hold the panel still at first.
float const Screen_DebugMenu::DEBUG_LENGTH = 0.25f;
// Indexed by the caption's widget id minus DW_FIRST_CAPTION. An empty text hides its row, both
// caption and check, when the layout is finished.
char const* const Screen_DebugMenu::CAPTIONS[9] = {
    "Reset Database.",          "Unlock all levels.",        "Tristar all levels.",
    "Unlock all collectibles.", "Unlock all achievements.",  "Show finger dot.",
    "Complete all bonus levels", "",                          "",
};

namespace {

// Eases 0..1 in and out; the slide runs it over four times its timer.
float ease(float x)
{
    // Half a cosine wave: 0 gives 0, 0.25 gives about 0.15, 0.5 gives 0.5 and 1 gives 1. Input
    // outside 0..1 is clamped, so the result never leaves that range.
    return 0.5f - 0.5f * std::cos(float(M_PI) * std::min(std::max(x, 0.0f), 1.0f));
}

void broadcast(int id)
{
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(Tavrin::Message(GC::PLATFORM_MESSAGE_CATEGORY, id));
}

// Each statement stands alone: one that fails leaves the others to run.
void runUpdate(std::string const& table, std::string const& assignments, std::string const& condition)
{
    if (!Tavrin::DatabaseManager::updateEntry(table, assignments, condition))
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_DebugMenu: UPDATE %s SET %s failed", table.c_str(),
                       assignments.c_str());
}

} // namespace

// The timer starts at its full positive length, so the first updates slide the panel in. The
// receiver is set up for the platform category, in which the build information arrives.
Screen_DebugMenu::Screen_DebugMenu()
    : ZephScreen(SCREEN_TYPE), Tavrin::MessageReceiver(GC::PLATFORM_MESSAGE_CATEGORY), mSlideTimer(DEBUG_LENGTH)
{
    mExiting = false;
}

Screen_DebugMenu::~Screen_DebugMenu() = default;

void Screen_DebugMenu::loadPropertyList(Tavrin::PropertyList const& parameters)
{
    // Only the presence of the key counts, its value is not read. _apply() after a reset and
    // _nextLanguage() put it into the list they hand to refreshStack().
    if (parameters.getValueForKey("ReloadFonts") != nullptr)
        GameSettings::reloadGameFonts();
}

void Screen_DebugMenu::enter()
{
    OVTV_LOG_DBGPrint("[Screen_DebugMenu] enter\n");
    Tavrin::Message event(GC::PLATFORM_MESSAGE_CATEGORY, DM_ANALYTICS);
    event.mProperties.setValueForKey("Event", Tavrin::Property(std::string("page_view")));
    event.mProperties.setValueForKey("location", Tavrin::Property(std::string("screen_debug_menu")));
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(event);
    _buildUI();
}

void Screen_DebugMenu::_buildUI()
{
    // Cleared before the load, so a layout that fails to build leaves no pointer to an old panel.
    // _panelSize() and _slide() accept null.
    mPanel = nullptr;
    Tavrin::WidgetHelper::loadWidgetsXML(
        LAYOUT_FILE, &widgetManager(),
        Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<Screen_DebugMenu>(this, &Screen_DebugMenu::_finishedLoadingWidgets)));
}

void Screen_DebugMenu::_finishedLoadingWidgets(void* built)
{
    if (built == nullptr || !*static_cast<bool*>(built)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_DebugMenu: layout %s not built", LAYOUT_FILE);
        return;
    }
    Tavrin::WidgetManager& widgets = widgetManager();
    auto* panel = dynamic_cast<Tavrin::Widget_Group*>(widgets.getWidget(DW_PANEL));
    mPanel = panel;
    if (panel == nullptr)
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_DebugMenu: the layout has no panel group %d",
                       int(DW_PANEL));
    // The members join the panel group because _slide() moves nothing but the panel. Without a
    // panel the loop does not run and they stay where the layout put them.
    for (int id = DW_FIRST_MEMBER; id <= DW_LAST_MEMBER && panel != nullptr; ++id) {
        if (Tavrin::Widget* member = widgets.getWidget(id))
            panel->addWidget(member);
    }
    // The layout shows the panel at rest; it is put where the slide stands,
    // below the screen before the slide in, also for a layout built again.
    if (panel != nullptr) {
        // The share of the way from slideStart() to slideEnd() for the present timer. At 0.25 it
        // is 0, at rest it is 1, at -0.25 it is still 1, and at -0.125 the panel is halfway out.
        float const travelled = mSlideTimer >= 0.0f ? 1.0f - ease(4.0f * mSlideTimer) : ease(-4.0f * mSlideTimer);
        Tavrin::Vector2 const start = slideStart();
        // applyPositionOffset() takes a difference, hence the present position is subtracted from
        // the wanted one.
        panel->applyPositionOffset(start + (slideEnd() - start) * travelled - panel->getLocalPosition());
    }
    // The texts are set before the next loop, which decides by the caption's text whether a row is
    // shown.
    for (int id = DW_FIRST_CAPTION; id <= DW_LAST_SET_CAPTION; ++id) {
        if (auto* caption = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(id)))
            caption->setText(CAPTIONS[id - DW_FIRST_CAPTION]);
    }
    for (int id = DW_FIRST_CHECK; id <= DW_LAST_CHECK; ++id) {
        Tavrin::Widget* check = widgets.getWidget(id);
        auto* caption = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(id + CAPTION_OFFSET));
        if (check == nullptr || caption == nullptr)
            continue;
        // The check keeps its own x and takes the height of its caption, the widget CAPTION_OFFSET
        // ids further on. A row lacking either widget is skipped.
        check->setLocalPosition(Tavrin::Vector2(check->getLocalPosition().x, caption->getLocalPosition().y));
        if (caption->getText().empty()) {
            check->setVisible(false);
            caption->setVisible(false);
        }
    }
    ScreenSettings::setTextToSmallestScale(&widgets, DW_FIRST_CAPTION, DW_LAST_CAPTION, -1);
    // The toggle has to start from the current setting, because _apply() writes the setting back
    // from the toggle. Otherwise applying some other action would switch the finger dot off.
    if (GameSettings::showFingerTexture) {
        if (auto* finger = dynamic_cast<Tavrin::Widget_Toggle*>(widgets.getWidget(DW_FINGER_DOT)))
            finger->setOn(true);
    }
    if (auto* band = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(DW_BAND)))
        band->setTileAnimation(GC::LINES_TILE_SPEED);

    // Sent last, when the widgets have been looked up and arranged, so the build label is ready
    // even if the answer arrives during this call.
    Tavrin::Message request(GC::PLATFORM_MESSAGE_CATEGORY, DM_BUILD_INFO_REQUEST);
    request.mProperties.setValueForKey("verbose", Tavrin::Property(1));
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(request);
}

bool Screen_DebugMenu::messageRx(Tavrin::Message const& message)
{
    // Other messages of the category are reported as not handled. The requests and commands this
    // screen sends use the same category but other ids.
    if (message.mId != DM_BUILD_INFO)
        return false;
    Tavrin::Property const* info = message.mProperties.getValueForKey("buildInfo");
    Tavrin::Property const* version = message.mProperties.getValueForKey("version");
    // A property missing from the answer becomes an empty string, so the label still gets its
    // three parts.
    _showBuildInfo(info != nullptr ? info->asString() : std::string(),
                   version != nullptr ? version->asString() : std::string());
    return true;
}

void Screen_DebugMenu::_showBuildInfo(std::string const& buildInfo, std::string const& version)
{
    // Stays -1 and is shown as such when the settings table has no DatabaseVersion row. The inner
    // block ends the iterator's life as soon as the value is read.
    int databaseVersion = -1;
    {
        Tavrin::DatabaseIterator row(GC::SettingsFieldNames[1], "Settings",
                                     GC::SettingsFieldNames[0] + "='DatabaseVersion'");
        if (row.next())
            databaseVersion = row.getIntAtIndex(0);
    }
    auto* label = dynamic_cast<Tavrin::Widget_Label*>(widgetManager().getWidget(DW_BUILD_INFO));
    if (label == nullptr)
        return;
    // Sixteen characters hold any 32-bit int: the longest, -2147483648, takes eleven and the
    // closing zero.
    char number[16];
    std::snprintf(number, sizeof(number), "%i", databaseVersion);
    label->setText(buildInfo + "\n" + version + "\nDB Version: " + number);
}

bool Screen_DebugMenu::_isChecked(int widgetId)
{
    // A widget that is missing or is no toggle counts as not ticked, so its action does not run.
    auto* check = dynamic_cast<Tavrin::Widget_Toggle*>(widgetManager().getWidget(widgetId));
    return check != nullptr && check->isOn();
}

void Screen_DebugMenu::_apply()
{
    std::string const level = "LevelInfo";
    std::string const* levelColumn = GC::LevelInfoFieldNames;
    // Bonus levels are told apart by this column. The level unlock leaves them out, and the bonus
    // action touches only them.
    std::string const bonusCondition = levelColumn[3] + "='LP_BONUS'";
    std::string const otherCondition = levelColumn[3] + "<>'LP_BONUS'";
    Tavrin::PropertyList parameters;

    // The reset comes before the unlocks, as a reset sent after them would undo what they wrote.
    // Ticking both therefore means a fresh database with the unlocks on top.
    if (_isChecked(DW_RESET_DATABASE)) {
        broadcast(DM_RESET_DATABASE);
        // The language is set before the change is announced, so receivers that ask for it find
        // the new one.
        Tavrin::TextManager::setCurrentLanguage(GameSettings::systemLanguage);
        broadcast(DM_LANGUAGE_CHANGED);
        Tavrin::AchievementManager::getInstancePtr()->resetAchievementProgress();
        parameters.setValueForKey("ReloadFonts", Tavrin::Property(1));
    }
    if (_isChecked(DW_UNLOCK_LEVELS)) {
        runUpdate(level, levelColumn[5] + "=1", otherCondition);
        runUpdate(level, levelColumn[6] + "=1", otherCondition);
        runUpdate("LevelPackInfo", GC::LevelPackInfoFieldNames[4] + "=1", GC::LevelPackInfoFieldNames[0] + ">=0");
    }
    if (_isChecked(DW_TRISTAR)) {
        // No condition is passed, in contrast to the level unlock, so bonus levels are not held
        // out here.
        runUpdate(level, levelColumn[4] + "=3", "");
        runUpdate("PlayerData", "EventValue=1", "EventName='RateMePromptEligible'");
        // The value written is one below the sum of the column: a sum of 12 stores 11, a sum of 0
        // stores -1. The sum is taken before the bonus action further down, so bonus levels
        // completed by the same apply are not yet in it.
        int const finished = Tavrin::DatabaseManager::sumColAsInt(levelColumn[7], level, "");
        char value[24];
        std::snprintf(value, sizeof(value), "%d", finished - 1);
        runUpdate("PlayerData", std::string("EventValue=") + value, "EventName='RateMePromptNumToPrompt'");
    }
    if (_isChecked(DW_UNLOCK_COLLECTIBLES))
        runUpdate("CollectibleInfo", GC::CollectibleFieldNames[1] + "=1", "");
    if (_isChecked(DW_UNLOCK_ACHIEVEMENTS)) {
        Tavrin::AchievementManager* achievements = Tavrin::AchievementManager::getInstancePtr();
        // Copied: a report may reach code that reloads the table.
        std::vector<std::string> ids;
        for (auto const& entry : achievements->mAchievementMap)
            ids.push_back(entry.first);
        // The same report as in the achievement test, but here nothing is put back afterwards.
        for (std::string const& id : ids)
            achievements->reportAchievement(id, 100.0f, true);
    }
    // Sets column 6 as well, because the level unlock above skips bonus levels and would leave
    // them without it.
    if (_isChecked(DW_COMPLETE_BONUS))
        runUpdate(level, levelColumn[7] + "=1, " + levelColumn[6] + "=1", bonusCondition);
    // Written before the refresh, since a menu built again reads this setting for its toggle. The
    // refresh stays last so that it follows all the changes made above.
    GameSettings::showFingerTexture = _isChecked(DW_FINGER_DOT);
    OVTV_LOG_DBGPrint("[Screen_DebugMenu] applied\n");
    ScreenSettings::refreshStack(parameters, 1, true);
}

void Screen_DebugMenu::_nextLanguage()
{
    // The language advances first; the fonts are reloaded later, when a screen receives the
    // ReloadFonts key from the refreshed stack.
    GameSettings::nextLanguage();
    Tavrin::PropertyList parameters;
    parameters.setValueForKey("ReloadFonts", Tavrin::Property(1));
    ScreenSettings::refreshStack(parameters, 0, false);
}

void Screen_DebugMenu::_openDeveloperScreen(int widgetId)
{
    Tavrin::PropertyList parameters;
    // The achievement test is the preset, so its button needs no case and falls to the default.
    unsigned int type = ST_ACHIEVEMENTS_TEST;
    switch (widgetId) {
    case DW_ANIMATION_TEST:
        // As from the main menu: alone on the stack, the view 96 units high.
        Tavrin::ScreenManager::popAllScreens();
        // The animation test takes only the height of this size and works out the width from the
        // screen's aspect.
        parameters.setValueForKey("CameraSize", Tavrin::Property(Tavrin::Vector2(64.0f, 96.0f)));
        parameters.setValueForKey("CameraPos", Tavrin::Property(Tavrin::Vector2(0.0f, 0.0f)));
        type = ST_ANIMATION_TEST;
        break;
    case DW_WATER_DEMO:
        type = ST_WATER_DEMO;
        break;
    case DW_EDITOR_LEVELS:
        // The browser opens at the levels' top folder with a choice going to the editor.
        parameters.setValueForKey("EditMode", Tavrin::Property(1));
        ScreenSettings::goEditorLevelSelect(parameters);
        // Leaves before the push and commit below, which would otherwise put the preset
        // achievement test on the stack as well.
        return;
    default:
        break;
    }
    // The achievement test is pushed over this menu, so its own pop on back leads here again. The
    // animation case has emptied the stack beforehand.
    Tavrin::ScreenManager::pushScreen(type, parameters);
    Tavrin::PropertyList options;
    options.setValueForKey(Tavrin::Transition::tk_pauseLength, Tavrin::Property(GC::DEFAULT_TRANSITION_FADE_PAUSE_LENGTH));
    Tavrin::ScreenManager::commitScreenChanges(1, GC::DEFAULT_TRANSITION_FADE_LENGTH, options);
}

void Screen_DebugMenu::handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget*)
{
    // Once the panel leaves, or while the stack changes, its buttons are done.
    if (mExiting || Tavrin::ScreenManager::isTransitioning())
        return;
    switch (widgetId) {
    case DW_APPLY:
        _apply();
        break;
    case DW_BACK:
        backKeyPressed();
        break;
    case DW_LANGUAGE:
        _nextLanguage();
        break;
    case DW_ACHIEVEMENTS_TEST:
    case DW_ANIMATION_TEST:
    case DW_WATER_DEMO:
    case DW_EDITOR_LEVELS:
        _openDeveloperScreen(widgetId);
        break;
    default:
        break;
    }
}

void Screen_DebugMenu::backKeyPressed()
{
    // While the panel slides in, back waits for it to rest.
    if (mExiting || Tavrin::ScreenManager::isTransitioning() || mSlideTimer > 0.0f)
        return;
    mExiting = true;
    // Nothing is popped yet. The negative timer makes update() slide the panel out, and _slide()
    // pops the screen when the timer reaches zero.
    mSlideTimer = -DEBUG_LENGTH;
}

Tavrin::Vector2 Screen_DebugMenu::_panelSize() const
{
    return mPanel != nullptr ? mPanel->getBaseSize() * mPanel->getLocalScale() : Tavrin::Vector2();
}

Tavrin::Vector2 Screen_DebugMenu::slideStart() const
{
    // The results are positions of the panel's centre. A panel of 600 by 800 on a 640 by 960
    // screen starts at (300, 1360), with its top edge at 960, just below the screen.
    Tavrin::Vector2 const size = _panelSize();
    return Tavrin::Vector2(size.x * 0.5f, Tavrin::ScreenCoord::sScreenSize.y + size.y * 0.5f);
}

Tavrin::Vector2 Screen_DebugMenu::slideEnd() const
{
    // The same panel ends at (340, 560), its right and bottom edges on those of the screen. So the
    // slide moves it a little sideways too whenever it is narrower than the screen.
    Tavrin::Vector2 const size = _panelSize();
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    return Tavrin::Vector2(screen.x - size.x * 0.5f, screen.y - size.y * 0.5f);
}

void Screen_DebugMenu::_slide(float elapsedSeconds)
{
    // Each frame adds only the difference between two eased values, so the steps sum to the whole
    // way whatever the frame lengths. From 0.25 a frame of 0.1 leaves 0.15 and moves ease(1) -
    // ease(0.6), about 0.35 of the way. On the way out the same frame gives about -0.35, back
    // towards the start.
    float const old = mSlideTimer;
    float progress = 0.0f;
    if (old > 0.0f) {
        // Clamping at zero lets a long frame finish the rest of the way exactly, without
        // overshoot.
        mSlideTimer = std::max(0.0f, old - elapsedSeconds);
        progress = ease(4.0f * std::fabs(old)) - ease(4.0f * std::fabs(mSlideTimer));
    } else {
        mSlideTimer = std::min(0.0f, old + elapsedSeconds);
        progress = ease(4.0f * std::fabs(mSlideTimer)) - ease(4.0f * std::fabs(old));
    }
    if (mPanel != nullptr)
        mPanel->applyPositionOffset((slideEnd() - slideStart()) * progress);
    // True only in the frame that ends the slide out. The slide in reaches zero from the positive
    // side, and at zero update() no longer calls this method, so the screen is popped once.
    if (old < 0.0f && mSlideTimer >= 0.0f) {
        Tavrin::ScreenManager::popScreen();
        Tavrin::ScreenManager::commitScreenChanges();
    }
}

void Screen_DebugMenu::update(float elapsedSeconds, bool)
{
    widgetManager().update(elapsedSeconds);
    if (mSlideTimer != 0.0f)
        _slide(elapsedSeconds);
}

void Screen_DebugMenu::draw(int layer)
{
    if (layer == 0)
        return;
    drawWidgetsOverScreen();
}

} // namespace Varno
