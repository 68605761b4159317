// How an attempt at a level ends: the win and the loss, the hero's last
// animations, the results handed to the pop-up and the play counters saved.
#include "game/screens/ingame/Screen_Game.h"

#include "game/screens/ingame/Screen_GameInternal.h"

#include "engine/animation/SkeletonActor.h"
#include "engine/core/BroadcastManager.h"
#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"
#include "engine/core/StringHelper.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/Widget.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"
#include "game/app/VoiceController.h"
#include "game/world/GameState.h"
#include "game/world/World.h"

#include <algorithm>

namespace Varno {

using Tavrin::Logger;
using Tavrin::Property;
using Tavrin::PropertyList;
using namespace detail::game_screen;

namespace {

char const* const kCollectibleTable = "CollectibleInfo";
// The values are positions in GC::CollectibleFieldNames and have to follow the order of that list.
enum CollectibleColumn { CC_UNLOCKED = 1, CC_BASE_NAME = 6 };

} // namespace

// ---- Win and loss ----------------------------------------------------------------

void Screen_Game::_runOutcome(float dt)
{
    // The rules are asked on every call, and _gameLost and _gameWon have guards of their own that
    // make them act once. After that, mOutcomeTimer paces either the loss or the win, each of
    // which has its own steps.
    GameState* rules = mWorld ? mWorld->getGameState() : nullptr;
    if (rules != nullptr) {
        if (rules->isGameOver()) {
            // With fluid still about, it plays on a moment so the player sees where it went wrong.
            if (mLossWait > LOSS_SHOW_DELAY || !_fluidLeft())
                _gameLost();
            else
                mLossWait += dt;
        } else if (rules->isGameWon())
            _gameWon();
    }
    if (mLost) {
        // The clock runs on while the replay waits. A long voice line or fail animation can
        // therefore hold the replay back well beyond LOSE_DURATION.
        mOutcomeTimer += dt;
        // The replay waits for the turn to the door that a held finger put off.
        if (!VoiceController::getInstancePtr()->voiceIsPlaying() && mOutcomeTimer > LOSE_DURATION && !mWon &&
            mFailAnimationDone && !mEndFocusWaiting) {
            mOutcomeTimer = 0.0f;
            replayLevel(true);
            mLost = false;
        }
        return;
    }
    if (!mWon)
        return;
    mOutcomeTimer += dt;
    float const t = mOutcomeTimer;
    // A bonus level skips the zoom, the hero's animation and the music fade, and goes to the
    // results once its time is up.
    if (mWorld && mWorld->isBonusLevel()) {
        if (t > WIN_DURATION)
            _pushLevelResultsScreen();
        return;
    }
    // The camera step and the animation step below each have a flag, because their time conditions
    // stay true on every later frame.
    if (t > WIN_ZOOM_DELAY && !mWinZoomDone) {
        mSliderShown = false;
        mWinZoomDone = true;
        _focusOnBodrickWhenHandsOff();
    }
    if (t > WIN_DOOR_DELAY && !mWinAnimationStarted) {
        mWinAnimationStarted = true;
        mTalking = false;
        mWinAnimation.clear();
        if (mHero != nullptr) {
            mHero->playAnimationFromGroup("Win", Tavrin::APM_ONCE, -1, true);
            mWinAnimation = _heroAnimation();
        }
        // No hero, or one with no win animation: there is no end to wait for, he leaves at once.
        if (mWinAnimation.empty())
            _animateVarno(false, AVHP_HEAD_UP);
    }
    // The volume falls in a straight line with the seconds since the win, to three quarters of
    // MUSIC_VOL after 0.25 seconds. The fade in is armed from its beginning on every pass, so it
    // starts afresh whenever this branch stops running.
    if (GameSettings::musicOn) {
        Tavrin::SoundManager::getInstancePtr()->setMusicVolume(GC::MUSIC_VOL * (1.0f - t));
        mMusicFadeIn = true;
        mMusicFadeTime = 0.0f;
    }
}

// One live particle of any type is enough. The loop counts from steam to black ooze and so relies
// on the fluid constants being consecutive. A type without a particle set is passed over.
bool Screen_Game::_fluidLeft() const
{
    Fluids* fluids = mWorld ? mWorld->getFluids() : nullptr;
    if (fluids == nullptr)
        return false;
    for (int type = GC::FLUID_TYPE_STEAM; type <= GC::FLUID_TYPE_BLACK_OOZE; ++type) {
        Tavrin::FluidParticleSet* set = fluids->getParticlesForFluid(type);
        if (set != nullptr && set->getLiveCount() > 0)
            return true;
    }
    return false;
}

// Runs once per win. The timer test also keeps a win from starting while the clock of a loss is
// already running.
void Screen_Game::_gameWon()
{
    if (mOutcomeTimer != 0.0f || mWon)
        return;
    int group = 0;
    // No star at all gets the same sound as one star. A count above 3 leaves the group at 0, and
    // nothing is played.
    if (mStarsCollected <= 1)
        group = WSG_ONE_STAR;
    else if (mStarsCollected == 2)
        group = WSG_TWO_STARS;
    else if (mStarsCollected == 3)
        group = WSG_THREE_STARS;
    if (group != 0)
        Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(group, 1.0f, 1.0f);
    if (mWorld)
        mWorld->setHeroLayer(HL_BEHIND_OBJECTS);
    mWon = true;
    // A quarter second is the stretch over which _updateSpecialAnimations fades, so with mWon set
    // the hint starts fully shown and is gone when the timer ends.
    mHintFadeTimer = 0.25f;
    if (!mCameFromEditor)
        if (Tavrin::Widget* pause = _widget(WI_PAUSE))
            pause->setEnabled(false);
}

// Runs once per loss. It turns the camera to the hero, picks the animation by the loss reason, and
// then reports the cause under one name to both the analytics and the voices. The replay itself is
// started by _runOutcome.
void Screen_Game::_gameLost()
{
    if (mOutcomeTimer != 0.0f || mLost)
        return;
    mSliderShown = false;
    _focusOnBodrickWhenHandsOff();
    mRetryPresses = 0;
    mLost = true;
    mFailAnimationDone = false;
    mTalking = false;
    GameState* rules = mWorld ? mWorld->getGameState() : nullptr;
    // Without rules the reason is 0, which leads to the general fail animation.
    int const reason = rules != nullptr ? rules->getLossReason() : 0;
    mFailAnimation.clear();
    if (mHero != nullptr) {
        if (reason == 3)
            mHero->playAnimationFromGroup("FailHot", Tavrin::APM_ONCE, -1, true);
        else if (reason == 4)
            mHero->playAnimation("FailCold", 0.0f, Tavrin::APM_ONCE, -1, true);
        else if (reason == 2)
            mHero->playAnimation("FailSludge", 0.0f, Tavrin::APM_ONCE, -1, true);
        else
            mHero->playAnimationFromGroup("Fail", Tavrin::APM_ONCE, -1, true);
        // Empty when there is no hero or nothing was started. In that case the animation is marked
        // as done below, or _runOutcome would wait for an end that never comes.
        mFailAnimation = _heroAnimation();
    }
    if (reason == 2 || reason == 3 || reason == 4)
        _flashGoalDoor(GC::NUM_FLASHES_ON_FAIL, true);
    // Nothing to wait for without a fail animation.
    if (mFailAnimation.empty())
        mFailAnimationDone = true;

    std::string type = "unknown_failure";
    // The first generator stands for the level, as what it accepts and its kill heat tell the
    // causes apart.
    InteractiveObject* generator = nullptr;
    if (mWorld)
        for (InteractiveObject* object : mWorld->getObjects())
            if (object->getObjectType() == InteractiveObject::OT_GENERATOR) {
                generator = object;
                break;
            }
    // Tested before the others because this cause needs no generator to be named.
    if (reason == GameState::LOSS_STEAM_STRANDED) {
        type = "steam_stranded";
    } else if (generator != nullptr && reason == 1) {
        // Water is looked for first, so a generator that takes both water and steam reports
        // out_of_water. One that takes neither leaves the type as it was.
        std::vector<int> const allowed = generator->getAcceptableFluids();
        if (std::find(allowed.begin(), allowed.end(), static_cast<int>(GC::FLUID_TYPE_WATER)) != allowed.end())
            type = "out_of_water";
        else if (std::find(allowed.begin(), allowed.end(), static_cast<int>(GC::FLUID_TYPE_STEAM)) != allowed.end())
            type = "out_of_steam";
    } else if (generator != nullptr && reason == 2) {
        // The sign alone decides: above zero is hot ooze, below zero cold ooze, and exactly zero
        // black ooze.
        int const heat = generator->getKillHeat();
        type = heat > 0 ? "hot_ooze" : heat < 0 ? "cold_ooze" : "black_ooze";
    }
    _broadcastAnalytics("fail", type, nullptr);
    bool const bonus = mWorld && mWorld->isBonusLevel();
    VoiceController::getInstancePtr()->notifyEvent(
        bonus ? GC::VOICE_LOCATION_LEVEL_FAIL_BONUS : GC::VOICE_LOCATION_LEVEL_FAIL, std::vector<std::string>{type},
        false, true, 0.0f);
}

// An empty type or a null message leaves its key out altogether. The level is sent counting from
// 1, so index 0 goes out as 1.
void Screen_Game::_broadcastAnalytics(std::string const& action, std::string const& type, Property const* message)
{
    Tavrin::Message analytics(kGameCategory, GM_ANALYTICS);
    analytics.mProperties.setValueForKey("Event", Property(std::string("game_action")));
    analytics.mProperties.setValueForKey("context", Property(GameSettings::currentLevelPackName));
    analytics.mProperties.setValueForKey("action", Property(action));
    if (!type.empty())
        analytics.mProperties.setValueForKey("type", Property(type));
    analytics.mProperties.setValueForKey("level", Property(GameSettings::currentLevelIndex + 1));
    if (message != nullptr)
        analytics.mProperties.setValueForKey("message", *message);
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(analytics);
}

InteractiveObject* Screen_Game::_firstPortal() const
{
    if (!mWorld || mWorld->getObjectLists().portals().empty())
        return nullptr;
    return mWorld->getObjectLists().portals().front();
}

// ---- Results and the save database -------------------------------------------------

void Screen_Game::_pushLevelResultsScreen()
{
    // The finish is counted first because the _updateDatabase call below writes it along with the
    // other counters.
    ++mPendingFinishes;
    // Copied now because a successful _updateDatabase sets mPlayTime back to zero, while the
    // scores and achievements below still need it. The same call also supplies mParTime and
    // mNewBestScore.
    float const t = mPlayTime;
    _updateDatabase(true);
    GameSettings::unlockNextLevel();
    GameState* rules = mWorld ? mWorld->getGameState() : nullptr;
    int const overflow = rules != nullptr ? rules->getGoalOverflow() : 0;
    std::vector<int> const scores =
        GameSettings::calculateScores(static_cast<int>(t), mParTime, mStarsCollected, overflow);
    // A shorter score list is tolerated: a missing entry counts as 0.
    int const timeScore = scores.size() > 0 ? scores[0] : 0;
    int const starScore = scores.size() > 1 ? scores[1] : 0;
    int const overflowScore = scores.size() > 2 ? scores[2] : 0;
    _checkProgressAchievements();
    _checkOneTimeAchievements(t);
    if (mWorld)
        mWorld->checkOneTimeAchievements();

    PropertyList results;
    results.setValueForKey("ScoreTime", Property(timeScore));
    results.setValueForKey("ScoreStars", Property(starScore));
    results.setValueForKey("ScoreOverflow", Property(overflowScore));
    results.setValueForKey("Stars", Property(mStarsCollected));
    // A level without star seeds (a balloon level) has no stars to show, not three missed ones.
    results.setValueForKey("Starless", Property(rules != nullptr && rules->getNumSecondaryGoalsOfType(-1) == 0 ? 1 : 0));
    // Truncated towards zero: a par of 60 and a time of 45.5 give 14. A run slower than par gives
    // a negative number, such as -10 for 70.5 seconds.
    results.setValueForKey("BonusTime", Property(static_cast<int>(static_cast<float>(mParTime) - t)));
    results.setValueForKey("IsHighScore", Property(mNewBestScore ? 1 : 0));
    results.setValueForKey("IsBonus", Property(mWorld && mWorld->isBonusLevel() ? 1 : 0));
    results.setValueForKey("IsSecret", Property(GameSettings::currentLevelIsSecret ? 1 : 0));
    results.setValueForKey("LocationTag", Property(mWorld ? mWorld->getWorldlocationTag() : std::string()));
    if (!mFoundCollectible.empty())
        results.setValueForKey("CollectibleID", Property(mFoundCollectible));
    results.setValueForKey("VarnoHeadUp", Property(mHeadUp ? 1 : 0));
    mResultsProperties = results;

    if (!mFoundCollectible.empty()) {
        Property const name(mFoundCollectible);
        _broadcastAnalytics("success", "collectible", &name);
    }
    Property const stars(starScore);
    _broadcastAnalytics("success", "score_stars", &stars);
    Property const time(timeScore);
    _broadcastAnalytics("success", "score_time", &time);
    Property const over(overflowScore);
    _broadcastAnalytics("success", "score_overflow", &over);

    VoiceController::getInstancePtr()->stopVoices();
    Tavrin::SoundManager::getInstancePtr()->stopAllSoundChannels();
    ScreenSettings::goLevelResults(results);
    // mWon stays set, so the clock must go back to zero, or the next pass through _runOutcome
    // would push the results again.
    mOutcomeTimer = 0.0f;
    mPaused = true;
}

// The table holds names without an extension, so a path ending in .png is cut before the
// comparison. The result depends on mLevelPath at the moment of the call.
std::string Screen_Game::_levelRowCondition() const
{
    return levelColumn(LIC_FILENAME) + " = " +
           Tavrin::DatabaseManager::quote(Tavrin::StringHelper::removeExtension(mLevelPath));
}

// Adds the pending counters and the play time to the level's row, then clears them. With finished
// set it also stores the stars, the best score and the collectible, and leaves mParTime and
// mNewBestScore for the results.
void Screen_Game::_updateDatabase(bool finished)
{
    mNewBestScore = false;
    if (mLevelPath.empty())
        return;
    // Whole seconds only: 42.9 is stored as 42, and the rest is dropped when the time is cleared
    // below.
    int const seconds = static_cast<int>(mPlayTime);
    // Nothing pending, nothing to write (the first load of a screen).
    if (!finished && mPendingPlays == 0 && mPendingFinishes == 0 && mPendingRetries == 0 && seconds == 0)
        return;
    std::string const where = _levelRowCondition();
    if (Tavrin::DatabaseManager::numResults(levelColumn(LIC_FILENAME), kLevelTable, where) <= 0) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Game: no LevelInfo row for %s; nothing written",
                       mLevelPath.c_str());
        // Keeps the par time of an earlier level out of the score calculation that follows.
        if (finished)
            mParTime = 0;
    } else {
        // The counters go in together or not at all; a failed write keeps them for the next update.
        bool ok = Tavrin::DatabaseManager::queryDatabase("BEGIN");
        // The chain stops at the first failure: once ok is false, the remaining updates are not
        // tried.
        ok = ok && Tavrin::DatabaseManager::updateEntryViaAddition(kLevelTable, levelColumn(LIC_TIMES_PLAYED), mPendingPlays, where);
        ok = ok && Tavrin::DatabaseManager::updateEntryViaAddition(kLevelTable, levelColumn(LIC_TIMES_FINISHED), mPendingFinishes, where);
        ok = ok && Tavrin::DatabaseManager::updateEntryViaAddition(kLevelTable, levelColumn(LIC_PLAY_TIME), seconds, where);
        ok = ok && Tavrin::DatabaseManager::updateEntryViaAddition(kLevelTable, levelColumn(LIC_TIMES_RETRIED), mPendingRetries, where);
        if (!ok) {
            Tavrin::DatabaseManager::rollBack();
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                           "Screen_Game: the play counters of %s were not written; they are kept", mLevelPath.c_str());
            // Returns before the counters are cleared, which is what keeps them. The stars, best
            // score and collectible are not written in this case either.
            return;
        }
        Tavrin::DatabaseManager::queryDatabase("COMMIT");
        if (finished) {
            // Outside the transaction, which covers only the counters. The larger value stays, so
            // one star does not replace three from an earlier run.
            Tavrin::DatabaseManager::updateEntryWithLargestValue(kLevelTable, levelColumn(LIC_STARS), mStarsCollected, where);
            mParTime = 0;
            {
                // The braces around the iterator end its life before the updates that follow.
                Tavrin::DatabaseIterator par(levelColumn(LIC_PAR_TIME), kLevelTable, where);
                if (par.next())
                    mParTime = par.getIntAtIndex(0);
            }
            GameState* rules = mWorld ? mWorld->getGameState() : nullptr;
            int const overflow = rules != nullptr ? rules->getGoalOverflow() : 0;
            std::vector<int> const scores = GameSettings::calculateScores(seconds, mParTime, mStarsCollected, overflow);
            // The fourth score is the total. The three before it are the parts that the results
            // show.
            int const total = scores.size() > 3 ? scores[3] : 0;
            mNewBestScore =
                Tavrin::DatabaseManager::updateEntryWithLargestValue(kLevelTable, levelColumn(LIC_BEST_SCORE), total, where);
            if (!mFoundCollectible.empty()) {
                // The same quoted name unlocks the entry in the collectible table and is noted in
                // the level's row.
                std::string const name = Tavrin::DatabaseManager::quote(mFoundCollectible);
                Tavrin::DatabaseManager::updateEntry(kCollectibleTable, GC::CollectibleFieldNames[CC_UNLOCKED] + " = 1",
                                                     GC::CollectibleFieldNames[CC_BASE_NAME] + " = " + name);
                Tavrin::DatabaseManager::updateEntry(kLevelTable, levelColumn(LIC_COLLECTIBLE_FOUND) + " = " + name, where);
            }
        }
    }
    // Reached after a successful write and also when the level has no row, in which case the
    // pending counts are dropped.
    mPendingPlays = 0;
    mPendingFinishes = 0;
    mPendingRetries = 0;
    mPlayTime = 0.0f;
}

} // namespace Varno
