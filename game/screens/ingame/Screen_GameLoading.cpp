// How the in-game screen loads a level: the world and its textures, the HUD and
// the camera set for it, and the replay or the next level through a fade.
#include "game/screens/ingame/Screen_Game.h"

#include "game/screens/ingame/Screen_GameInternal.h"

#include "engine/animation/SkeletonActor.h"
#include "engine/core/AABB.h"
#include "engine/core/BroadcastManager.h"
#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraController.h"
#include "engine/screens/ScreenManager.h"
#include "engine/screens/Transition.h"
#include "engine/screens/TransitionLoader.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_Slider.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/app/VoiceController.h"
#include "game/objects/Collectible.h"
#include "game/world/GameState.h"
#include "game/world/World.h"
#include "platform/ovtv.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Varno {

using Tavrin::Logger;
using Tavrin::PropertyList;
using Tavrin::Vector2;
using namespace detail::game_screen;

namespace {

// The engine's plain fade.
unsigned int const kFadeTransition = 1;
// replayLevel(true), which follows a loss, takes the slow fade and replayLevel(false) the fast
// one. The last value serves nextLevel when it is called without a fade.
float const kSlowReplayFade = 0.25f;
float const kFastReplayFade = 0.01f;
float const kFastNextLevelFade = 0.001f;

} // namespace

// Gives the number of columns at which 120 rows of square cells fill the screen's height, kept
// within 80 to 90. A screen of 768 by 1024 gives 90, and one of 640 by 1136 gives 68, raised to
// 80. Adding 0.5 rounds to the nearest whole number. A height of zero or less would spoil the
// division, so it gets the widest grid.
int Screen_Game::gridWidthForScreen(Vector2 const& screenSize)
{
    if (screenSize.y <= 0.0f)
        return 90;
    int const width = static_cast<int>(screenSize.x / (screenSize.y / 120.0f) + 0.5f);
    return std::min(90, std::max(80, width));
}

// The first half of a load: it clears what the last attempt left, builds a new world and starts
// loading it. The second half, _loadLevelPart2, goes along as the callback for the world to call.
// An empty metaFile is allowed.
void Screen_Game::loadLevel(std::string const& levelPath, std::string const& metaFile)
{
    // The end-to-end scripts wait for this line.
    OVTV_LOG_DBGPrint("[Screen_Game] loading %s\n", levelPath.c_str());
    // What the attempt before this one left is written before the new level's path is taken.
    _updateDatabase(false);
    if (!mIsReplay)
        GameSettings::levelStarted();
    // From here on _levelRowCondition points at the new level's row, so counters still pending for
    // the old one must have been written by now.
    mLevelPath = levelPath;
    mLost = false;
    mWon = false;
    mStarsCollected = 0;
    mStarsFailed = 0;
    mCameraFocused = false;
    mEndFocusWaiting = false;
    // The count starts with the full wait already served, as if the field had not been touched for
    // that long.
    mSinceFieldTouch = CAMERA_WAIT_AFTER_TOUCH;
    mOutcomeTimer = 0.0f;
    mLossWait = 0.0f;
    mTitleTimer = 0.0f;
    mTitleDelay = 0.0f;
    mWinZoomDone = false;
    mWinAnimationStarted = false;
    mIdleTapPlaying = false;

    mWorld.reset(new World(0.8f, gridWidthForScreen(Tavrin::ScreenCoord::sScreenSize)));
    // The world receives the address of a member, and the callbacks below hold this screen's
    // pointer, so the screen must outlive any use the world makes of them.
    mWorld->setStarSeedDeathFlag(&mStarseedDead);
    mWorld->setExplosionCallback(memberCallback(this, &Screen_Game::_bombCallback));
    mWorld->setCollectibleCallback(memberCallback(this, &Screen_Game::_collectibleCallback));
    mWorld->addMaterialTexture(texture("/Varno/Textures/materials_dirt.pvr"));
    mWorld->addMaterialTexture(texture("/Varno/Textures/materials_stone_small.pvr"));
    mWorld->addMaterialTexture(texture("/Varno/Textures/materials_ice.pvr"));
    mWorld->setBackgroundTextures(texture("/Varno/Textures/materials_rock_backdrop.pvr"),
                                  texture("/Varno/Textures/materials_rock_backdrop-bright.pvr"));
    Tavrin::SharedPtr<Tavrin::Callback> done = memberCallback(this, &Screen_Game::_loadLevelPart2);
    // A name of one character counts as none, just as the empty one that _reload passes.
    if (metaFile.size() > 1)
        mWorld->loadLevel(levelPath, metaFile, done);
    else
        mWorld->loadLevel(levelPath, done);
}

// The second half of a load, run as the world's callback. It takes the hero, turns away a level
// that is not there, counts the play and reads the level's edge settings. The HUD and camera are
// left to _finalLoadStep.
void Screen_Game::_loadLevelPart2(void*)
{
    // Zeroed before the _updateDatabase call below, so the time spent loading is not added to the
    // level's play time.
    mPlayTime = 0.0f;
    mNoInputTime = 0.0f;
    mIdleTime = 0.0f;
    // The hero belongs to the world and is held by plain pointer, so it must be cleared whenever
    // the world goes, as _reload does.
    mHero = mWorld ? mWorld->getHero() : nullptr;
    if (mHero != nullptr) {
        mHero->registerAnimationEventCallback(this, memberCallback(this, &Screen_Game::_animationEventCallback));
        mListenedHero = mHero;
    }
    // The design leaves a level that did not load neither updated nor drawn.
    if (mWorld && !mWorld->hasLevel()) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_ERROR,
                               "Screen_Game: level '%s' did not load; back to the level select", mLevelPath.c_str());
        // Only a flag is set here, because leaving may have to wait for a transition to end.
        // _leaveMissingLevel acts on it later.
        mLevelMissing = true;
        return;
    }
    // A play counts once the level is there to be played; a refused one is none.
    ++mPendingPlays;
    // Written at once, so the play is on record even if the player leaves the level unfinished.
    _updateDatabase(false);
    // Without a property of its own a level hides its top edge and shows its bottom one. A
    // property that is present switches its edge on only with the value 1.
    mShowTopEdge = false;
    mShowBottomEdge = true;
    if (mWorld) {
        PropertyList const& level = mWorld->getLevelProperties();
        if (level.keyExists("ShowTopEdge"))
            mShowTopEdge = level.getValueForKey("ShowTopEdge")->asInt() == 1;
        if (level.keyExists("ShowBottomEdge"))
            mShowBottomEdge = level.getValueForKey("ShowBottomEdge")->asInt() == 1;
    }
    // The final step needs both the level and the widgets. The flag records that the level's half
    // is done, and the step runs from here only if the widgets are there already.
    mLevelLoaded = true;
    if (mWidgetsLoaded)
        _finalLoadStep();
}

// Does nothing until both this screen's own fade and the screen manager's have ended, so it can be
// called again and again. The flag is cleared before the change of screen, so the change is asked
// for once.
void Screen_Game::_leaveMissingLevel()
{
    // Changes committed while the screen manager's transition that brought
    // this screen in still runs would end with it, unapplied.
    if (!mLevelMissing || mTransition || Tavrin::ScreenManager::isTransitioning())
        return;
    mLevelMissing = false;
    ScreenSettings::goLevelSelect(false);
}

// Sets up all that needs both the loaded world and the widgets: title, goal icons, collectible,
// camera, hero, hint, music and edges. The order matters in places: the camera gets its size
// before the slider, the top edge and the bonus balloon depend on it, and the level is announced
// only at the very end.
void Screen_Game::_finalLoadStep()
{
    ++mFinalLoadSteps;
    mLoadComplete = true;
    mLevelReady = true;
    // The hero stands in front of the objects until a ride takes him behind them.
    if (mWorld)
        mWorld->setHeroLayer(HL_FRONT_OF_OBJECTS);
    GameSettings::AllowDeviceRotation = true;
    Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;

    // Title side: beside the hero, on the side away from the middle.
    mTitleSideWidgetId = WI_TITLE_SIDE_LEFT;
    // Left is the default and stays when the hero or the portal is missing. It turns to the right
    // when the portal's position plus the offset has an x below 0.
    Tavrin::Widget_Label::HAlign titleAlign = Tavrin::Widget_Label::HA_LEFT;
    if (Tavrin::Widget_Label* shortName = _label(WI_SHORT_NAME)) {
        InteractiveObject* portal = _firstPortal();
        if (mHero != nullptr && portal != nullptr && (portal->getWorldPosition() + GC::BODRICK_OFFSET).x < 0.0f) {
            titleAlign = Tavrin::Widget_Label::HA_RIGHT;
            mTitleSideWidgetId = WI_TITLE_SIDE_RIGHT;
        }
        shortName->setAlignment(shortName->getVAlign(), titleAlign);
        shortName->_setTextTopLeft();
    }

    if (Tavrin::Widget_Label* title = _label(WI_TITLE)) {
        // While this timer is above zero, _updateSpecialAnimations holds the hint's loop back.
        mTitleTimer = TITLE_TIME;
        title->setLocalPosition(Vector2(screen.x * 0.5f, title->getLocalPosition().y));
        // The title starts (or ends) where the short name below it does, so the two lines line up.
        title->setAlignment(title->getVAlign(), titleAlign);
        _setTitleWidgetsVisible(false);
        title->setText(currentLevelTitle());
    }
    if (Tavrin::Widget_Label* shortName = _label(WI_SHORT_NAME))
        shortName->setText(currentLevelShorthand());
    _fitTitleCard();

    // Secondary-goal icons by goal type, left to right.
    GameState* rules = mWorld ? mWorld->getGameState() : nullptr;
    if (rules != nullptr) {
        int offset = 0;
        // The type -1 asks for the seeds of all types together, so the total can exceed the sum
        // over the types that have icons.
        int const total = rules->getNumSecondaryGoalsOfType(-1);
        for (int type = 0; type < kGoalSlots; ++type) {
            int const count = std::max(0, std::min(kGoalSlots, rules->getNumSecondaryGoalsOfType(type)));
            // Slots fill without gaps because offset carries on from type to type. With counts of
            // 1, 0 and 2, type 0 takes slot 0 and type 2 takes slots 1 and 2.
            for (int i = 0; i < count; ++i) {
                int const slot = offset + i;
                if (slot < total && slot < kGoalSlots) {
                    if (Tavrin::Widget_Label* icon = _label(WI_GOAL_ICON_FIRST + slot))
                        icon->setBGTexture(mGoalEmptyTextures[static_cast<size_t>(type)]);
                }
            }
            // Advances by the clamped count. With a total of 3 and counts of 1, 1 and 0 it ends at
            // 2, and the loop below gives slot 2 the first type's empty texture.
            offset += count;
        }
        // Seeds of a kind without an icon of its own still get an empty slot:
        // one circle per seed from the first frame.
        for (int slot = offset; slot < std::min(total, kGoalSlots); ++slot)
            if (Tavrin::Widget_Label* icon = _label(WI_GOAL_ICON_FIRST + slot))
                icon->setBGTexture(mGoalEmptyTextures[0]);
    }

    // The level's collectible gets its empty slot and, hidden until found, its icon.
    mFoundCollectible.clear();
    // Stops a flight still under way from the attempt before.
    mCollectibleTimer = 0.0f;
    // Only the first collectible object is looked at. If it yields no name, the level is treated
    // as having none and both widgets are hidden.
    std::string collectible;
    if (mWorld)
        for (InteractiveObject* object : mWorld->getObjects())
            if (object->getObjectType() == InteractiveObject::OT_COLLECTIBLE) {
                if (auto const* first = dynamic_cast<Collectible const*>(object))
                    collectible = first->getBaseName();
                break;
            }
    if (!collectible.empty()) {
        if (Tavrin::Widget_Label* slot = _label(WI_COLLECTIBLE_SLOT)) {
            slot->setVisible(true);
            slot->setBGColor(Tavrin::Color(255, 255, 255, 255));
        }
        // The template widgets have consecutive ids, so the index leads straight to the one whose
        // picture is borrowed. A negative index means no template: a warning is logged and the
        // icon keeps the texture it had.
        int const index = GameSettings::getCollectibleTextureIndex(collectible);
        auto* source = index >= 0 ? dynamic_cast<Tavrin::Widget_Label*>(
                                        widgetManager().getWidget(WI_COLLECTIBLE_TEMPLATE_FIRST + index))
                                  : nullptr;
        Tavrin::Widget_Label* icon = _label(WI_COLLECTIBLE_ICON);
        if (icon != nullptr && source != nullptr)
            icon->setBGTexture(source->getBGTexture());
        else
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                           "Screen_Game: no icon for collectible \"%s\" (index %d)", collectible.c_str(), index);
        // _collectibleCallback makes the icon visible when the find happens.
        _show(WI_COLLECTIBLE_ICON, false);
    } else {
        _show(WI_COLLECTIBLE_SLOT, false);
        _show(WI_COLLECTIBLE_ICON, false);
    }

    // Initial camera placement.
    mCameraController->restoreOrig();
    if (mWorld && mWorld->hasLevel()) {
        Tavrin::AABB const& bounds = mWorld->getBounds();
        float const worldWidth = bounds.max.x - bounds.min.x;
        // The sign of the cell's height is dropped, since only its size matters for the margin.
        float const cellHeight = std::fabs(mWorld->getGrid()->getCellSize().y);
        // A view narrower than the world is widened to it, and its height grows by the same factor
        // to keep the proportions. A view of 80 by 120 over a world 90 wide gets k = 1.125 and
        // becomes 90 by 135. With cells one unit high the clip margin is then 135 - 120 = 15.
        if (mCameraSize.x < worldWidth && mCameraSize.x > 0.0f) {
            float const k = worldWidth / mCameraSize.x;
            mCameraSize = Vector2(worldWidth, k * mCameraSize.y);
            mCamera->setSize(mCameraSize);
            mCameraController->initCamera(mCamera.get());
            mCameraClipMargin = Vector2(0.0f, mCameraSize.y - 120.0f * cellHeight);
        }
        if (levelFitsView(bounds, mCameraSize.y)) {
            mSliderShown = false;
            if (mCameraSlider != nullptr)
                mCameraSlider->setVisible(false);
            // Puts the view's lower left corner on the level's. With bounds starting at (-45, -60)
            // and a view of 90 by 120, the camera stands at (0, 0).
            mCameraPosition = Vector2(bounds.min.x + mCameraSize.x * 0.5f, bounds.min.y + mCameraSize.y * 0.5f);
            mCamera->setPosition(mCameraPosition);
            mCameraController->initCamera(mCamera.get());
        } else {
            // A bonus level gets no slider even when it is taller than the view, because there the
            // camera is placed by the balloon further down.
            if (!mWorld->isBonusLevel()) {
                mSliderShown = true;
                if (mCameraSlider != nullptr)
                    mCameraSlider->setVisible(true);
            }
            _setSliderFromCamera();
        }
    }
    // Comes after the fit test because it overrules it: in any other play mode the slider stays
    // hidden whatever the level's height.
    if (mPlayMode != 1) {
        mSliderShown = false;
        if (mCameraSlider != nullptr)
            mCameraSlider->setVisible(false);
    }

    if (mHero != nullptr) {
        mHero->playAnimationFromGroup("TubeLandHeadUp", Tavrin::APM_ONCE, -1, true);
        // The group's name does not tell which animation was started, so the hero is asked for it
        // afterwards.
        mLandAnimation = _heroAnimation();
    }
    // Without a hero the button would only swallow the digs under it.
    _show(WI_HERO_BUTTON, mHero != nullptr);
    _show(WI_HINT_TEXT, false);
    _show(WI_HINT, false);
    mRidingTube = false;
    // The tube was an object of the last world, so the pointer must not be carried into this one.
    mTube = nullptr;

    // Only the first level of the first pack loops the hint; a fade left from the last attempt goes.
    mHintLoopTimer = 0.0f;
    mHintFadeTimer = 0.0f;
    bool const packStart = GameSettings::currentLevelIndex == 0 && !GameSettings::currentLevelIsBonus;
    if (packStart) {
        // replayLevel clears mFirstAttempt, so the door's flashing and the camera's move to the
        // hero are not repeated on each retry. nextLevel sets it again.
        if (mFirstAttempt) {
            _flashGoalDoor(GC::NUM_FLASHES_ON_FIRST_LEVEL, false);
            _focusOnBodrick(false);
            _animateVarno(true, AVHP_NONE);
        }
        if (GameSettings::currentLevelPackIndex == 0 && mHintWidget != nullptr && mHintTextWidget != nullptr) {
            // The widgets are made visible but start fully transparent, and the fade in
            // _updateSpecialAnimations brings them up.
            Tavrin::Color const clear(0, 0, 0, 0);
            mHintTextWidget->setVisible(true);
            if (auto* hintText = dynamic_cast<Tavrin::Widget_Label*>(mHintTextWidget)) {
                hintText->setBGColor(clear);
                hintText->setTextColor(clear);
            }
            mHintWidget->setVisible(true);
            // At 3.125 the loop's own fade in is over and the stroke has not begun, so the first
            // round carries on from the separate fade. A value above zero is also what switches
            // the hint stages on.
            mHintLoopTimer = 3.125f;
            mHintWidget->setLocalPosition(mHintHomePosition);
            if (auto* hint = dynamic_cast<Tavrin::Widget_Label*>(mHintWidget)) {
                hint->setBGColor(clear);
                hint->_setTextTopLeft();
            }
        }
    }

    if (mPlayMode == 1)
        _startLevelMusic();

    if (mWorld) {
        if (mShowTopEdge)
            mWorld->setShowTopEdge(true, mWorld->getBounds().max.y);
        else
            _setScreenTopInWorld(mWorld->getBounds());
    }
    if (mPerformanceTest)
        ScreenSettings::goPerformanceTest();
    if (mWorld && mWorld->isBonusLevel()) {
        InteractiveObject* balloon = mWorld->getObjectLists().bonusBalloon();
        // A level that shows whole stays where the fit put it.
        if (balloon != nullptr && !(mWorld->hasLevel() && levelFitsView(mWorld->getBounds(), mCameraSize.y)))
            mCamera->setPosition(Vector2(mCamera->mPosition.x, balloon->getWorldPosition().y));
        // Centring on a balloon close to the floor or the ceiling could show what lies beyond the
        // world, so the clipping has to follow the move.
        _clipCameraToWorld();
        // Overrules the earlier choice, which showed the button whenever there was a hero.
        _show(WI_HERO_BUTTON, false);
        // A bonus level that holds seeds shows their circles; the others have none to show.
        int const seeds = mWorld->getGameState() != nullptr ? mWorld->getGameState()->getNumSecondaryGoalsOfType(-1) : 0;
        // With one seed the first circle stays and the others go. With none, all the circles are
        // hidden.
        for (int id = WI_GOAL_ICON_FIRST + seeds; id <= WI_GOAL_ICON_LAST; ++id)
            _show(id, false);
    }
    if (Tavrin::Widget* pause = _widget(WI_PAUSE))
        pause->setEnabled(true);
    VoiceController* voices = VoiceController::getInstancePtr();
    voices->setVoiceStatusCallback(memberCallback(this, &Screen_Game::_voiceEventCallback));
    voices->setVoiceWillPlayCallback(memberCallback(this, &Screen_Game::_voiceWillPlayCallback));
    // Sent last, so that whoever receives it finds the level completely set up.
    Tavrin::Message loaded(kGameCategory, GM_LEVEL_LOADED);
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(loaded);
}

// Each level index maps to a fixed track, so levels take turns through the group. With no tracks
// the method logs that and leaves the sound as it is.
void Screen_Game::_startLevelMusic()
{
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    int const tracks = sounds->getMusicTrackCount(LEVEL_MUSIC_GROUP);
    if (tracks <= 0) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "Screen_Game: music group %d has no track; no level music",
                       LEVEL_MUSIC_GROUP);
        return;
    }
    // With 4 tracks, index 6 gives track 2. The unsigned casts keep the result in range for an
    // index of -1 too, where a signed remainder would be negative.
    int const track = static_cast<int>(static_cast<uint32_t>(GameSettings::currentLevelIndex) %
                                       static_cast<uint32_t>(tracks));
    // If the right track is already chosen it is not started over: a paused one resumes, a stopped
    // one starts and a playing one is left alone.
    if (sounds->getCurrentMusicGroup() == LEVEL_MUSIC_GROUP && sounds->getCurrentMusicTrack(LEVEL_MUSIC_GROUP) == track) {
        if (sounds->isMusicPaused())
            sounds->resumeMusic();
        else if (!sounds->isMusicPlaying())
            sounds->playSpecificMusicFromGroup(LEVEL_MUSIC_GROUP, track);
        return;
    }
    sounds->playSpecificMusicFromGroup(LEVEL_MUSIC_GROUP, track);
}

// Marks the attempt as a replay and starts the fade, under which the reload is to happen. The
// level path is left as it is, so the same level is loaded again.
void Screen_Game::replayLevel(bool slow)
{
    // A replay or next level already under way keeps its own fade.
    if (mTransition) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "Screen_Game: replay during the own fade ignored");
        return;
    }
    mLoadComplete = false;
    mFirstAttempt = false;
    // Only noted here. The _updateDatabase call at the start of the next loadLevel writes it to
    // the level's row.
    ++mPendingRetries;
    mPaused = false;
    mTransition.reset(Tavrin::TransitionLoader::createTransition(kFadeTransition));
    mTransitionCovered = false;
    if (mTransition)
        mTransition->setup(slow ? kSlowReplayFade : kFastReplayFade, PropertyList());
    // After a loss the voices are left to themselves. _runOutcome relies on this and clears mLost
    // only after the call.
    if (!mLost)
        VoiceController::getInstancePtr()->stopVoices();
    // Keeps loadLevel from reporting the same level as started once more.
    mIsReplay = true;
    // Without a transition there is no fade to wait for, so the reload happens at once. The same
    // holds in nextLevel.
    if (!mTransition)
        _reload();
}

// Finds the level after the current one and starts the fade towards it. The end of a pack leads to
// the payoff screen instead, and a pack without a following row to the world select. The second
// argument is not used.
void Screen_Game::nextLevel(bool fade, bool)
{
    if (mTransition) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "Screen_Game: next level during the own fade ignored");
        return;
    }
    mLoadComplete = false;
    mFirstAttempt = true;
    if (GameSettings::onLastLevelInPack()) {
        ScreenSettings::goPayoff(GameSettings::currentLevelPackIndex);
        return;
    }
    if (GameSettings::currentLevelName == "NULL")
        return;
    std::string nextPath;
    if (GameSettings::currentLevelIndex == -1) {
        GameSettings::getNextLevelPath(nextPath);
    } else {
        GameSettings::unlockNextLevel();
        // Passed as the iterator's last argument below. The level index is a row's position within
        // the pack, so the search depends on rows arriving in level order.
        std::string const& id = GC::LevelInfoFieldNames[0];
        Tavrin::DatabaseIterator rows(levelColumn(LIC_NAME) + ", " + levelColumn(LIC_FILENAME) + ", " +
                                          levelColumn(LIC_PAR_TIME) + ", " + levelColumn(LIC_IGNORE_IN_STAR_COUNT) +
                                          ", " + levelColumn(LIC_IS_BONUS),
                                      kLevelTable,
                                      levelColumn(LIC_PACK_NAME) + " = " +
                                          Tavrin::DatabaseManager::quote(GameSettings::currentLevelPackName),
                                      id);
        int index = 0;
        bool found = false;
        while (rows.next()) {
            // Rows are counted from 0: with the current index at 4, five rows are passed over and
            // the sixth supplies the name and path.
            if (index == GameSettings::currentLevelIndex + 1) {
                GameSettings::currentLevelName = rows.getStringAtIndex(0);
                // The table keeps file names without an extension. It is added here, and
                // _levelRowCondition takes it off again to find the row.
                nextPath = rows.getStringAtIndex(1) + ".png";
                found = true;
                break;
            }
            ++index;
        }
        // The index moves only together with the name, so the two keep describing the same level
        // when no row follows.
        if (found)
            ++GameSettings::currentLevelIndex;
    }
    if (nextPath.empty()) {
        // Nothing follows: the world select replaces the level and whatever
        // lies over it. The load stays incomplete, so the results never hand
        // the finished level back to the player.
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Game: no level follows in pack \"%s\"",
                       GameSettings::currentLevelPackName.c_str());
        ScreenSettings::goChapterSelect(false, PropertyList());
        return;
    }
    // _reload takes its level from this member, so it has to be set before the fade starts.
    mLevelPath = nextPath;
    mTransition.reset(Tavrin::TransitionLoader::createTransition(kFadeTransition));
    mTransitionCovered = false;
    if (mTransition)
        mTransition->setup(fade ? GC::DEFAULT_TRANSITION_FADE_LENGTH : kFastNextLevelFade, PropertyList());
    mPaused = false;
    mSliderShown = false;
    _show(WI_TITLE, false);
    if (!mTransition)
        _reload();
}

// Shared by the replay and the next level, which differ only in the path they leave in mLevelPath.
// The world goes first and the hero's pointer is cleared with it, and the loaded and ready flags
// fall before the new load begins.
void Screen_Game::_reload()
{
    mTransitionCovered = false;
    mWorld.reset();
    mHero = nullptr;
    mLevelLoaded = false;
    mLevelReady = false;
    Tavrin::SoundManager::getInstancePtr()->stopAllSoundChannels();
    loadLevel(mLevelPath, "");
}

// Takes the font from the screen manager's running transitions, while the transitions themselves
// go on. It does so only if this screen, or the results over it, is what the transition leads to.
void Screen_Game::_dropLoadingCaption()
{
    if (!Tavrin::ScreenManager::isTransitioning())
        return;
    // A queued push of anything but the results means another screen is on its way.
    for (Tavrin::ScreenManager::ScreenOperationDetails const& change : Tavrin::ScreenManager::mPrepList)
        if (change.operation != Tavrin::ScreenManager::SO_POP && change.name != ST_POPUP)
            return;
    // With an empty queue the top screen decides: it must be this one or the results pop-up. With
    // only pops or the pop-up queued, the top is not asked about.
    Tavrin::GameScreen* top = Tavrin::ScreenManager::peekTop();
    if (Tavrin::ScreenManager::mPrepList.empty() && top != this &&
        (top == nullptr || top->getName() != ST_POPUP))
        return;
    for (Tavrin::Transition* transition : Tavrin::ScreenManager::mTransitions)
        if (transition != nullptr)
            transition->mFont = nullptr;
}

} // namespace Varno
