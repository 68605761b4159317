// The hero's voice lines in a level: the intro and the idle barks, and the talk
// animations that go with the lines the voice controller plays.
#include "game/screens/ingame/Screen_Game.h"

#include "game/screens/ingame/Screen_GameInternal.h"

#include "engine/animation/SkeletonActor.h"
#include "engine/core/DatabaseIterator.h"
#include "engine/sound/SoundEffectInstance.h"
#include "engine/sound/SoundManager.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/VoiceController.h"
#include "game/world/World.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace Varno {

using namespace detail::game_screen;

// Chooses the events for the hero's intro and idle lines and keeps his talk animations in step
// with the voice. _goIntroVoice and _updateIdleTimer build event lists around the level key and
// hand them to the voice controller. Its callbacks then start or stop the talk animation, with
// mTalking guarding against a second start. The key joins storyline, pack index and level index
// with hyphens, so pack 2, level 3 ends in "-2-3".
std::string Screen_Game::_levelVoiceKey() const
{
    return GC::storyLineToStr(GameSettings::currentStoryline) + "-" + std::to_string(GameSettings::currentLevelPackIndex) +
           "-" + std::to_string(GameSettings::currentLevelIndex);
}

// Pack events come first, and only for a first attempt at level index 0. Pack 2 then gives
// "intro_pack_2", "intro_pack", the level key and, if not empty, the location key.
std::vector<std::string> detail::game_screen::introVoiceEvents(int packIndex, int levelIndex, bool firstAttempt,
                                                               std::string const& levelKey,
                                                               std::string const& locationKey)
{
    std::vector<std::string> events;
    if (levelIndex == 0 && firstAttempt) {
        events.push_back("intro_pack_" + std::to_string(packIndex));
        events.push_back("intro_pack");
    }
    events.push_back(levelKey);
    if (!locationKey.empty())
        events.push_back(locationKey);
    return events;
}

// Asks for the intro line, using a different key for each repeat. The count restarts on a first
// attempt and rises only when notifyEvent returns true, so after one accepted intro the next key
// ends in "-r1".
void Screen_Game::_goIntroVoice()
{
    bool force = false;
    if (!mLevelPath.empty()) {
        Tavrin::DatabaseIterator row(GC::LevelInfoFieldNames[19], kLevelTable, _levelRowCondition());
        force = row.next() && row.getIntAtIndex(0) == 1;
    }
    if (mFirstAttempt)
        mIntroVoiceCount = 0;
    std::string key = _levelVoiceKey();
    if (mIntroVoiceCount > 0)
        key += "-r" + std::to_string(mIntroVoiceCount);
    std::string const tag = mWorld ? mWorld->getWorldlocationTag() : std::string();
    std::string lower = tag;
    // The unsigned char parameter matters, since tolower is undefined for negative values other
    // than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    std::vector<std::string> const events =
        introVoiceEvents(GameSettings::currentLevelPackIndex, GameSettings::currentLevelIndex, mFirstAttempt, key, lower);
    if (!tag.empty()) {
        // A location tag overrides the force value read from the level row. A tag containing the
        // storyline name forces the line; any other does so about three times in four. The search
        // uses the tag in its original case, while the event uses the lowercase copy.
        if (tag.find(GC::storyLineToStr(GameSettings::currentStoryline)) != std::string::npos)
            force = true;
        else
            force = static_cast<float>(std::rand() % 10001) * 0.0001f < 0.75f;
    }
    bool const bonus = mWorld && mWorld->isBonusLevel();
    if (VoiceController::getInstancePtr()->notifyEvent(
            bonus ? GC::VOICE_LOCATION_LEVEL_INTRO_BONUS : GC::VOICE_LOCATION_LEVEL_INTRO, events, force, true, 0.5f))
        ++mIntroVoiceCount;
}

// Runs two timers. The no-input limit resets only its own timer, while the idle limit resets both.
// They are reset before the checks below, so a bark that is held back waits for another full
// timeout.
void Screen_Game::_updateIdleTimer(float dt)
{
    mNoInputTime += dt;
    mIdleTime += dt;
    // During the first ten seconds of the very first level the idle limit is 7 seconds. The bark
    // is then also forced, and an idle animation does not hold it back.
    bool const help = GameSettings::currentLevelPackIndex == 0 && GameSettings::currentLevelIndex == 0 && mPlayTime < 10.0f;
    float const timeout = help ? 7.0f : GC::IDLE_TIMEOUT;
    bool trigger = false;
    if (mNoInputTime > GC::IDLE_TIMEOUT_NO_INPUT) {
        mNoInputTime = 0.0f;
        trigger = true;
    } else if (mIdleTime > timeout) {
        mNoInputTime = 0.0f;
        mIdleTime = 0.0f;
        trigger = true;
    }
    if (!trigger || mWon || mLost)
        return;
    if (mHero != nullptr) {
        bool const idling = mHero->isCurrentAnimationMemberOfGroup("IdleVariation") ||
                            mHero->isCurrentAnimationMemberOfGroup("IdleTap");
        if ((idling && !help) || mHero->isCurrentAnimationMemberOfGroup("Win"))
            return;
    }
    std::vector<std::string> events = {_levelVoiceKey()};
    std::string const tag = mWorld ? mWorld->getWorldlocationTag() : std::string();
    if (!tag.empty()) {
        std::string lower = tag;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        events.push_back(lower);
    }
    bool const bonus = mWorld && mWorld->isBonusLevel();
    VoiceController::getInstancePtr()->notifyEvent(
        bonus ? GC::VOICE_LOCATION_IDLE_BARK_BONUS : GC::VOICE_LOCATION_IDLE_BARK, events, help, true, 0.0f);
}

// Runs before a line starts and can still change its delay through the record. The line type must
// be stored first, because _playTalkAnimation reads it to leave level-event lines without a talk
// animation.
void Screen_Game::_voiceWillPlayCallback(void* record)
{
    auto* line = static_cast<VoiceController::VoiceWillPlayCallbackParameters*>(record);
    if (line == nullptr || mPaused)
        return;
    mVoiceLineType = line->locationType;
    if (line->locationType != GC::VOICE_LOCATION_LEVEL_WIN && line->locationType != GC::VOICE_LOCATION_LEVEL_WIN_BONUS) {
        // Time for the hero's talk-in before the line starts.
        if (line->character == "Halvers" || line->character == "Osric")
            line->delay = 0.75f;
        else if (line->character == "Vilm")
            line->delay = 1.2f;
    }
    if (Tavrin::SoundManager::getInstancePtr()->canPlayVoice() && line->voice.get() != nullptr && !mTalking)
        _playTalkAnimation(line->character);
}

void Screen_Game::_voiceEventCallback(void* record)
{
    auto const* line = static_cast<VoiceController::VoiceStatusCallbackParameters const*>(record);
    if (line == nullptr)
        return;
    bool const playing =
        line->voice.get() != nullptr && line->voice->getState() == Tavrin::SoundEffectInstance::STATE_PLAYING;
    // A line that is already playing can still start the animation here, for instance when the
    // earlier attempt was refused during a tube ride.
    if (!playing)
        _stopTalkAnimation(false);
    else if (!mTalking)
        _playTalkAnimation(line->character);
}

void Screen_Game::_playTalkAnimation(std::string const& speaker)
{
    if (!GameSettings::voiceOn || mVoiceLineType == GC::VOICE_LOCATION_LEVEL_EVENT || mHero == nullptr)
        return;
    if (!Tavrin::SoundManager::getInstancePtr()->canPlayVoice() || mRidingTube || mPaused || mWon)
        return;
    std::string const talkIn = "Talk" + speaker + "In";
    mHero->playAnimation(talkIn, 0.0f, Tavrin::APM_ONCE, -1, true);
    // The talk-in is saved under its armature name, which is what the finish event reports. The
    // loop and out names stay actor names because they are passed to playAnimation later.
    mTalkInAnimation = mHero->getArmatureAnimationForActorAnimation(talkIn);
    mTalkLoopAnimation = "Talk" + speaker + "Loop";
    mTalkOutAnimation = "Talk" + speaker + "Out";
    mTalking = true;
}

// After a loss this marks the fail animation as done, even while paused. During a ride, after a
// win or in an unforced pause, mTalking stays set so that a later call can still finish the talk.
void Screen_Game::_stopTalkAnimation(bool force)
{
    if (!mTalking)
        return;
    if (mLost)
        mFailAnimationDone = true;
    if (!mRidingTube && !mWon && (force || !mPaused)) {
        if (mHero != nullptr && !mTalkOutAnimation.empty())
            mHero->playAnimation(mTalkOutAnimation, 0.0f, Tavrin::APM_ONCE, -1, true);
        mTalking = false;
    }
}

} // namespace Varno
