// The main menu's scene: the hero and Play, the gnome that ducks when tapped,
// the faucet that spurts, the leaves that follow the pointer, the other buttons.
#include "game/screens/frontend/Screen_MainMenu.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationEventCallbackParameters.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAnimation.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/screens/ScreenManager.h"
#include "engine/screens/Transition.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/Widget_FingerCatcher.h"
#include "game/app/GameConstants.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/screens/frontend/Screen_MainMenuInternal.h"

#include <cstdlib>
#include <ctime>

namespace Varno {

using detail::settingsWhere;

namespace {

// Compared with mLeafSoundTimer in _trailLeaves, so that a long drag does not start the leaf sound
// with every leaf.
float const LEAF_SOUND_INTERVAL = 0.5f;
int const LEAVES_PER_TOUCH = 5;
char const* const FAUCET_SOUND_FILE = "/Varno/Audio/Liquids/JAWWDP01.raw";

} // namespace

// The gnome's two hiding places, as fractions of the screen plus an offset. On 1280 by 720 they
// lie at (179.2, 612) and (512, 468).
Screen_MainMenu::GnomePosition const Screen_MainMenu::mGnomePositions[2] = {
    {Tavrin::Vector2(0.14f, 0.85f), Tavrin::Vector2(0.0f, 0.0f)},
    {Tavrin::Vector2(0.4f, 0.65f), Tavrin::Vector2(0.0f, 0.0f)},
};

// ---------------------------------------------------------------- scene

Tavrin::Vector2 Screen_MainMenu::_gnomePlace(int place)
{
    // The place is used as an index without a check, so it must be 0 or 1. The screen size is read
    // on each call, so the result follows a change of it.
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    GnomePosition const& entry = mGnomePositions[place];
    return entry.fraction * screen + entry.offset;
}

bool Screen_MainMenu::_isOnPlace(Tavrin::Vector2 const& position, int place)
{
    Tavrin::Vector2 const spot = _gnomePlace(place);
    // The exact comparison of floats works because the sprite's position was itself set from
    // _gnomePlace; the same sum gives the same bits as long as the screen size stays the same.
    return position.x == spot.x && position.y == spot.y;
}

bool Screen_MainMenu::_heroCanPlay(std::string const& entrance) const
{
    // The entrance and the follow-up whose end leads on must both move, or the wait never ends.
    char const* const followUp = entrance == "t" ? "ElevatorCan" : "JumpInCan";
    // The null test has to come first, since the other two ask the hero. A single missing
    // animation is enough for false.
    return mVarnoActor != nullptr && mVarnoActor->canPlayAnimation(entrance) &&
           mVarnoActor->canPlayAnimation(followUp);
}

void Screen_MainMenu::handleEvent(int id, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget)
{
    // Once Play is pressed, every widget is deaf, Quit and Settings included. This also keeps a
    // second tap from running _pressPlay twice.
    if (mPlayPressed)
        return;
    switch (id) {
    case MW_PLAY:
        _pressPlay();
        break;
    case MW_HERO_SPOT:
        // A reaction that is already running is not cut off by a further tap; other animations are
        // replaced.
        if (mVarnoActor != nullptr && mVarnoActor->getCurrentAnimationName() != "VarnoNoiseTap")
            mVarnoActor->playAnimationFromGroup("PetIdleTap", Tavrin::APM_ONCE, -1, true);
        break;
    case MW_FAUCET:
        if (ret.boolValue)
            _tapFaucet();
        break;
    case MW_LEAVES:
        if (ret.intValue1 > 0)
            _trailLeaves(widget);
        break;
    case MW_GNOME:
        _tapGnome();
        break;
    // Reports the tap for the statistics and then asks for the page. The resume flag is set even
    // if no menu sound was playing, while the stop is made only for a sound that is.
    case MW_MORE_GAMES: {
        Tavrin::PropertyList event;
        event.setValueForKey("Event", Tavrin::Property(std::string("navigation_action")));
        event.setValueForKey("button_pressed", Tavrin::Property(std::string("more_corvanta")));
        event.setValueForKey("from_location", Tavrin::Property(std::string("screen_main_menu")));
        _broadcast(MM_ANALYTICS, event);
        _broadcast(MM_MORE_GAMES);
        mResumeMenuSound = true;
        if (!mMenuSound.isNull() && mMenuSound->getState() == Tavrin::SoundEffectInstance::STATE_PLAYING)
            mMenuSound->stop();
        break;
    }
    case MW_SETTINGS:
        ScreenSettings::goSettings(true, Tavrin::PropertyList());
        break;
    case MW_QUIT:
        // Quit takes the same way as the back key, so both behave alike and a change to leaving
        // belongs in backKeyPressed.
        backKeyPressed();
        break;
    case MW_FACEBOOK:
    case MW_TWITTER: {
        // The two links share one path: the id picks the name for the statistics and the number
        // sent as URLName, 0 for Facebook and 1 for Twitter.
        bool const facebook = id == MW_FACEBOOK;
        Tavrin::PropertyList event;
        event.setValueForKey("Event", Tavrin::Property(std::string("navigation_action")));
        event.setValueForKey("button_pressed", Tavrin::Property(std::string(facebook ? "facebook" : "twitter")));
        event.setValueForKey("from_location", Tavrin::Property(std::string("screen_main_menu")));
        _broadcast(MM_ANALYTICS, event);
        Tavrin::PropertyList link;
        link.setValueForKey("URLName", Tavrin::Property(facebook ? 0 : 1));
        _broadcast(MM_OPEN_LINK, link);
        break;
    }
    case MW_DEBUG_MENU:
        ScreenSettings::goDebugMenu();
        break;
    case MW_ANIMATION_TEST:
    case MW_ACHIEVEMENTS_TEST: {
        Tavrin::PropertyList list;
        if (id == MW_ANIMATION_TEST) {
            // The animation test clears the whole stack of screens and brings a camera size and
            // position. The achievements test is pushed on top of what is there, with an empty
            // list.
            Tavrin::ScreenManager::popAllScreens();
            list.setValueForKey("CameraSize", Tavrin::Property(Tavrin::Vector2(64.0f, 96.0f)));
            list.setValueForKey("CameraPos", Tavrin::Property(Tavrin::Vector2(0.0f, 0.0f)));
        }
        Tavrin::ScreenManager::pushScreen(id == MW_ANIMATION_TEST ? ST_ANIMATION_TEST : ST_ACHIEVEMENTS_TEST, list);
        Tavrin::PropertyList options;
        options.setValueForKey(Tavrin::Transition::tk_pauseLength,
                               Tavrin::Property(GC::DEFAULT_TRANSITION_FADE_PAUSE_LENGTH));
        // One commit at the end covers the pop and the push, so both happen within a single fade.
        Tavrin::ScreenManager::commitScreenChanges(1, GC::DEFAULT_TRANSITION_FADE_LENGTH, options);
        break;
    }
    default:
        break;
    }
}

// Starts the way into the game: silences the menu, locks the other buttons and plays the hero's
// entrance. It normally returns with the hero still moving, and _leadOnFromPlay follows from the
// animation callback.
void Screen_MainMenu::_pressPlay()
{
    if (!mMenuSound.isNull() && mMenuSound->getState() == Tavrin::SoundEffectInstance::STATE_PLAYING)
        mMenuSound->stop();
    Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(MS_PLAY, 1.0f, 1.0f);
    std::time_t const now = sClock();
    // The structure starts zeroed, so a time that cannot be converted leaves tm_wday at 0 and the
    // hero takes the ordinary entrance "s".
    std::tm local = {};
    localtime_r(&now, &local);
    // Monday is tm_wday 1, "Mon" in the C locale.
    std::string const entrance = local.tm_wday == 1 ? "t" : "s";
    // Set before the hero is checked, so the lock and the buttons' way out hold for both branches.
    mPlayPressed = true;
    mButtonsOutTimer = 0.5f;
    if (!_heroCanPlay(entrance)) {
        // A hero without skeleton or animations would leave Play waiting for good.
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "Screen_MainMenu: the hero cannot play its entrance \"%s\"; it counts as finished",
                               entrance.c_str());
        _leadOnFromPlay();
        return;
    }
    mVarnoActor->playAnimation(entrance, 0.0f, Tavrin::APM_ONCE, -1, false);
}

// Leaves the menu, to the tutorial on the first activation and to the chapter selection otherwise.
// It is reached from the end of the hero's follow-up, or directly from _pressPlay when the hero
// cannot move.
void Screen_MainMenu::_leadOnFromPlay()
{
    Tavrin::SoundManager::getInstancePtr()->playMusicFromGroup(0, false);
    Tavrin::DatabaseIterator row(GC::SettingsFieldNames[1], "Settings", settingsWhere("FirstActivation"));
    // A missing row counts like a stored false and leads to the chapters.
    if (row.next() && row.getBoolAtIndex(0)) {
        // The flag is cleared before the tutorial opens, so the tutorial comes up by this way only
        // once, even if the player breaks it off.
        Tavrin::DatabaseManager::updateEntry("Settings", GC::SettingsFieldNames[1] + "=0",
                                             settingsWhere("FirstActivation"));
        ScreenSettings::goTutorial(true);
    } else {
        ScreenSettings::goChapterSelect(true, Tavrin::PropertyList());
    }
}

// Hears the events of every animation the hero plays and picks out the two that end the entrance;
// idle and tap animations fall through by name.
void Screen_MainMenu::_animationEventCallback(void* parameters)
{
    auto* record = static_cast<Tavrin::AnimationEventCallbackParameters*>(parameters);
    if (record == nullptr || record->animation == nullptr)
        return;
    std::string const& name = record->animation->getName();
    if (name != "main_jump_in_can" && name != "main_elevator_can")
        return;
    if (record->type == Tavrin::AET_FINISHED) {
        // Marker 14 matters only in the elevator animation, where it stops the menu sound; other
        // markers are ignored.
        _leadOnFromPlay();
    } else if (record->type == Tavrin::AET_MARKER && name == "main_elevator_can" && record->value == 14) {
        if (!mMenuSound.isNull())
            mMenuSound->stop();
    }
}

// A tap sends the gnome away by the animation that fits how it appeared: "gnome" and "up" end in
// "down", "treegnenter" in "treegnexit". While it is already leaving, a tap matches neither case
// and does not restart the animation.
void Screen_MainMenu::_tapGnome()
{
    if (mGnome == nullptr || mGnome->getCurrentAnimation().isNull())
        return;
    std::string const state = mGnome->getCurrentAnimation()->getName();
    if (state == "gnome" || state == "up")
        mGnome->playAnimation("down");
    else if (state == "treegnenter")
        mGnome->playAnimation("treegnexit");
}

void Screen_MainMenu::_gnomeAnimCallback(void* parameters)
{
    auto* record = static_cast<Tavrin::Sprite::AnimationEventCallbackParameters*>(parameters);
    if (record == nullptr || mGnome == nullptr)
        return;
    // Only the end of a leaving animation counts. When "up" or "treegnenter" stops, the gnome has
    // just arrived and must stay visible.
    if (record->event == Tavrin::AET_STOP) {
        if (mGnome->getCurrentAnimation().isNull())
            return;
        std::string const state = mGnome->getCurrentAnimation()->getName();
        if (state != "down" && state != "treegnexit")
            return;
        mGnome->setVisible(false);
        if (mGnomeButton != nullptr)
            mGnomeButton->setVisible(false);
        // The gnome changes places while it is hidden, so the jump is not seen: from place 0 it
        // goes to 1, and from anywhere else back to 0.
        mGnome->setLocalPosition(_gnomePlace(_isOnPlace(mGnome->getLocalPosition(), 0) ? 1 : 0));
    } else if (record->event == Tavrin::AET_MARKER) {
        // The marker's data is the sound group that _finishedLoadingWidgets attached to it.
        Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(record->data, 1.0f, 1.0f);
    }
}

void Screen_MainMenu::_tapFaucet()
{
    // The sound and the jiggle below do not depend on the emitter, so the faucet still answers a
    // tap when no drops can be shown.
    Tavrin::SoundManager::getInstancePtr()->playSoundFile(FAUCET_SOUND_FILE, 1.0f, 1.0f, false);
    Tavrin::Widget* faucet = widgetManager().getWidget(MW_FAUCET);
    if (mFaucetEmitter != nullptr && faucet != nullptr) {
        Tavrin::Vector2 const scale = faucet->getLocalScale();
        Tavrin::Vector2 const size = faucet->getBaseSize();
        // The spurt starts 30 percent of the scaled width and 48 percent of the scaled height away
        // from the faucet's position: a base size of 100 by 200 at scale 1 gives an offset of (30,
        // 96).
        mFaucetEmitter->setLocalPosition(faucet->getLocalPosition() +
                                         Tavrin::Vector2(scale.x * size.x * 0.3f, scale.y * size.y * 0.48f));
        // The remainder is 0 or 1, so a tap lets out one or two drops.
        mFaucetEmitter->setEmitCount(1 + std::rand() % 2);
    }
    mJiggleTimers[MW_FAUCET] = GC::JIGGLE_DURATION;
}

// Scatters leaves under each caught finger: a burst where it lands, then single leaves as it is
// dragged. A widget that is no finger catcher is ignored.
void Screen_MainMenu::_trailLeaves(Tavrin::Widget* catcher)
{
    auto* fingers = dynamic_cast<Tavrin::Widget_FingerCatcher*>(catcher);
    if (fingers == nullptr || mLeafEmitter == nullptr)
        return;
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    // The distance between leaves is 5 percent of the screen's diagonal, about 73 on 1280 by 720.
    float const step = (screen * 0.05f).length();
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    for (auto const& caught : fingers->getCaughtFingers()) {
        if (caught.second.finger == nullptr)
            continue;
        Tavrin::Vector2 const position = caught.second.finger->curPos;
        // A count of 0 marks a finger that has just landed. It gets five leaves and the sound at
        // once, and the timer restarts so that the drag does not repeat the sound straight away.
        if (caught.second.updateCount == 0) {
            mLastLeafPosition = position;
            mLeafEmitter->setLocalPosition(position);
            mLeafEmitter->setEmitCount(LEAVES_PER_TOUCH);
            sounds->playSoundFromGroup(MS_LEAVES, 1.0f, 1.0f);
            mLeafSoundTimer = 0.0f;
        } else if ((position - mLastLeafPosition).length() > step) {
            // The position is stored only when a leaf is let go, so slow movements add up until
            // they pass the distance instead of being lost.
            mLastLeafPosition = position;
            mLeafEmitter->setLocalPosition(position);
            mLeafEmitter->setEmitCount(1);
            if (mLeafSoundTimer > LEAF_SOUND_INTERVAL) {
                sounds->playSoundFromGroup(MS_LEAVES, 1.0f, 1.0f);
                mLeafSoundTimer = 0.0f;
            }
        }
    }
}

} // namespace Varno
