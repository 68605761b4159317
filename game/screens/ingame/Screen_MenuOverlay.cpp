// The pause menu: its layout by level kind, the title line, its buttons and
// the way back into the level.
#include "game/screens/ingame/Screen_MenuOverlay.h"

#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/Widget_Label.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/PageTextSizes.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/screens/ingame/AudioToggles.h"
#include "game/screens/ingame/Screen_Game.h"
#include "platform/ovtv.h"

namespace Varno {

using Tavrin::Logger;

// Runs the pause menu from its layout to the screen change a button leads to. loadPropertyList has
// to come before enter, since its flags pick the layout that enter has loaded;
// _finishedLoadingWidgets then fills in the title and the audio switches and opens the menu to
// touches. Presses reach handleEvent, which changes screen or goes back to the level through
// backKeyPressed and _leave. mLoading, mPressed and mExiting hold back input at the wrong moment,
// and regainedTop clears them when the menu is on top again.
char const* const Screen_MenuOverlay::LAYOUT_FILE = "/Varno/Data/SN_MenuOverlay.xml";
char const* const Screen_MenuOverlay::BONUS_LAYOUT_FILE = "/Varno/Data/SN_MenuOverlay_Bonus.xml";
char const* const Screen_MenuOverlay::SECRET_LAYOUT_FILE = "/Varno/Data/SN_MenuOverlay_Secret.xml";

namespace {

// "levels/first_drops.png" -> "first_drops".
std::string bareFileName(std::string const& path)
{
    size_t const slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The dot is looked for after the folders are cut off, so one in a folder name does no harm:
    // "v1.2/drops" gives "drops". Just the last ending goes, so "a.b.png" gives "a.b".
    size_t const dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

Screen_MenuOverlay::Screen_MenuOverlay() : ZephScreen(SCREEN_TYPE)
{
    // mExiting is inherited, so it cannot be set in the initializer list.
    mExiting = false;
}

Screen_MenuOverlay::~Screen_MenuOverlay() = default;

Screen_Game* Screen_MenuOverlay::_game()
{
    // The cast gives null both when there is no such screen and when it is of another type, so
    // callers test the result.
    return dynamic_cast<Screen_Game*>(Tavrin::ScreenManager::getScreenWithName(ST_GAME));
}

void Screen_MenuOverlay::loadPropertyList(Tavrin::PropertyList const& parameters)
{
    // A missing key leaves the flag as it was, and a value other than 1 turns it off.
    if (Tavrin::Property const* bonus = parameters.getValueForKey("IsBonus"))
        mBonus = bonus->asInt() == 1;
    if (Tavrin::Property const* secret = parameters.getValueForKey("IsSecret"))
        mSecret = secret->asInt() == 1;
}

std::string Screen_MenuOverlay::layoutFile() const
{
    // Bonus is tested first, so a level marked as both bonus and secret gets the bonus layout.
    if (mBonus)
        return BONUS_LAYOUT_FILE;
    if (mSecret)
        return SECRET_LAYOUT_FILE;
    return LAYOUT_FILE;
}

void Screen_MenuOverlay::enter()
{
    OVTV_LOG_DBGPrint("[Screen_MenuOverlay] enter\n");
    widgetManager().ReadyForUserTouches(false);
    // Set before _buildUI, because the callback that clears it may run inside that call; set
    // afterwards, it could stay on and lock the menu.
    mLoading = true;
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    // The switches show the music's volume. The level's own fades (the win's
    // fade-out ends at nothing) move it without the player's setting, and a
    // pause in such a fade showed the music off while it was on: paused, the
    // music stands at its setting's volume, and the level's fade goes on from
    // there once it resumes.
    if (GameSettings::musicOn && sounds->mMusicVolume <= 0.0f)
        sounds->setMusicVolume(GC::MUSIC_VOL);
    // Built after the volume was put right, since the switches are filled from it once the layout
    // is loaded.
    _buildUI();
    sounds->setMusicPaused(true);
    sounds->setAllPaused(true);
}

void Screen_MenuOverlay::exit() {}

void Screen_MenuOverlay::_buildUI()
{
    // This starts the load and no more. Work on single widgets waits for the callback, because
    // they cannot be found by id until they have been built.
    Tavrin::WidgetHelper::loadWidgetsXML(
        layoutFile(), &widgetManager(),
        Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<Screen_MenuOverlay>(this, &Screen_MenuOverlay::_finishedLoadingWidgets)));
}

std::string Screen_MenuOverlay::_titleText() const
{
    std::string const& name = GameSettings::currentLevelName;
    std::string title = Tavrin::TextManager::getString(name);
    // A level named "NULL" is titled by its file: with "levels/first_drops.png" in the list and a
    // shorthand of "1-1", the line reads "1-1: first_drops". An index outside the list leaves the
    // title empty instead of reading past the end.
    if (name == "NULL") {
        int const index = GameSettings::currentLevelIndex;
        if (index >= 0 && index < int(GameSettings::mLevelList.size())) {
            title = bareFileName(GameSettings::mLevelList[size_t(index)]);
        } else {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                           "Screen_MenuOverlay: level %d is not in the level list of %d; no title", index,
                           int(GameSettings::mLevelList.size()));
            title.clear();
        }
    }
    std::string prefix =
        GameSettings::levelShorthand(GameSettings::currentLevelPackIndex, GameSettings::currentLevelIndex,
                                     GameSettings::currentStoryline, GameSettings::currentLevelIsBonus, false);
    // French sets a space before the colon as well. Without a shorthand there is no separator, and
    // a secret level takes its text from the string table even when it is named "NULL".
    if (!prefix.empty())
        prefix += Tavrin::TextManager::getCurrentLanguage() == Tavrin::LANGUAGE_FRENCH_PAL ? " : " : ": ";
    else if (GameSettings::currentLevelIsSecret && !name.empty())
        title = Tavrin::TextManager::getString(name);
    return prefix + title;
}

void Screen_MenuOverlay::_finishedLoadingWidgets(void* built)
{
    // built points to a bool telling whether the layout was made; null counts as a failure too.
    if (built != nullptr && *static_cast<bool*>(built)) {
        Tavrin::WidgetManager* manager = &widgetManager();
        if (auto* title = dynamic_cast<Tavrin::Widget_Label*>(manager->getWidget(MW_TITLE)))
            title->setText(_titleText());
        else
            Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "Screen_MenuOverlay: the layout has no title label %d",
                           int(MW_TITLE));
        // The On/Off words are in before the page is evened, so they take its size.
        AudioToggles::updateButtons(manager);
        PageTextSizes::apply(layoutFile(), manager);
    } else {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_MenuOverlay: layout %s not built; nothing filled",
                       layoutFile().c_str());
    }
    // Done after a failure as well: backKeyPressed refuses while mLoading is set, so the player
    // could not leave an empty menu otherwise.
    mLoading = false;
    widgetManager().ReadyForUserTouches(true);
}

void Screen_MenuOverlay::update(float elapsedSeconds, bool)
{
    widgetManager().update(elapsedSeconds);
}

void Screen_MenuOverlay::draw(int layer)
{
    if (layer == 0)
        return;
    drawWidgetsOverScreen();
}

void Screen_MenuOverlay::handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget*)
{
    if (mLoading)
        return;
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    switch (widgetId) {
    case MW_RESUME:
        // backKeyPressed turns the call down while either flag is set, so both are cleared first.
        // mPressed is set again afterwards to keep a following back key from leaving twice.
        mExiting = false;
        mPressed = false;
        backKeyPressed();
        mPressed = true;
        break;
    case MW_LEVEL_SELECT:
        sounds->setVoicesBlocked(false);
        ScreenSettings::goLevelSelect(false);
        break;
    case MW_MAIN_MENU:
        mPressed = true;
        sounds->setVoicesBlocked(false);
        ScreenSettings::goMainMenu(false);
        break;
    case MW_NEXT_LEVEL:
        mPressed = true;
        // A second press before the menu has gone would run _nextLevel again and could skip a
        // level.
        if (mExiting)
            break;
        mExiting = true;
        sounds->setVoicesBlocked(false);
        _nextLevel();
        break;
    case MW_COLLECTIBLES:
        mPressed = true;
        GameSettings::game2collectible = true;
        // enter paused the music, so it is set going again for the collectibles page.
        if (sounds->isMusicPaused())
            sounds->resumeMusic();
        ScreenSettings::goCollectiblesWithType(MW_COLLECTIBLES, true);
        break;
    default:
        // handle comes first in the test because it does the switching; with the id tested first,
        // the other switches would do nothing. Turning the voice switch also ends a talking
        // animation in the level below.
        if (AudioToggles::handle(widgetId, &widgetManager(), false) && widgetId == AudioToggles::TI_VOICE) {
            if (Screen_Game* game = _game())
                game->_stopTalkAnimation(true);
        }
        break;
    }
}

void Screen_MenuOverlay::_nextLevel()
{
    // The order of the tests decides: a next level that cannot be unlocked leads to level select
    // even at the end of a pack, and the payoff comes before any look at the level screen.
    if (!GameSettings::nextLevelUnlockable()) {
        ScreenSettings::goLevelSelect(false);
        return;
    }
    if (GameSettings::onLastLevelInPack()) {
        ScreenSettings::goPayoff(GameSettings::currentLevelPackIndex);
        return;
    }
    Screen_Game* game = _game();
    if (game == nullptr) {
        // Going back to a level that is not there would push an empty one.
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "Screen_MenuOverlay: no in-game screen for the next level; the menu closes");
        // _leave is called directly because handleEvent has already set mExiting, which would make
        // backKeyPressed refuse.
        _leave();
        return;
    }
    Tavrin::SoundManager::getInstancePtr()->stopMusic();
    ScreenSettings::goGame(Tavrin::PropertyList());
    game->nextLevel(true, true);
}

void Screen_MenuOverlay::backKeyPressed()
{
    if (mPressed || mLoading || mExiting || Tavrin::ScreenManager::isTransitioning())
        return;
    _leave();
}

void Screen_MenuOverlay::_leave()
{
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    sounds->setVoicesBlocked(false);
    sounds->setAllPaused(false);
    mExiting = true;
    Tavrin::ScreenManager::popScreen();
    Tavrin::ScreenManager::commitScreenChanges();
    if (Screen_Game* game = _game())
        game->_stopTalkAnimation(true);
}

void Screen_MenuOverlay::regainedTop()
{
    // Opening the collectibles sets mPressed; without this reset the back key would stay dead
    // after coming back from them.
    mExiting = false;
    mPressed = false;
    mLoading = false;
}

} // namespace Varno
