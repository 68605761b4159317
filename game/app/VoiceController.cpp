// The voice-line controller: event counting, the line lookup in the save
// database, the audio's arrival and the per-frame start, follow-up and
// status steps.
#include "game/app/VoiceController.h"

#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/PropertyList.h"
#include "engine/sound/SoundManager.h"
#include "game/app/GameSettings.h"

#include <algorithm>
#include <cstdlib>

namespace Varno {

using Tavrin::DatabaseIterator;
using Tavrin::DatabaseManager;
using Tavrin::Logger;
using Tavrin::SharedPtr;
using Tavrin::SoundEffectInstance;

namespace {

char const* const kDefaultTable = "VoiceInfo";
// _requestLine() stores a line's follow-up under these keys and _gotSoundFile() reads it back from
// the same request, so both must use the same names.
char const* const kNextLineKey = "NextLine";
char const* const kNextLineDelayKey = "NextLineDelay";
// Seconds between a line and its follow-up when the request carries no pause.
const float kDefaultNextLineDelay = 0.1f;
const int kMaxDraws = 10;

// The index is the column's place in GC::VoiceInfoFieldNames, so the accessors below depend on the
// order of that array.
std::string const& column(int index) { return GC::VoiceInfoFieldNames[index]; }
std::string const& idColumn() { return column(0); }
std::string const& filenameColumn() { return column(1); }
std::string const& characterColumn() { return column(2); }
std::string const& lineTypeColumn() { return column(3); }
std::string const& locationColumn() { return column(4); }
std::string const& nextLineColumn() { return column(5); }
std::string const& isReplyColumn() { return column(6); }
std::string const& appearFromPackColumn() { return column(7); }
std::string const& nextLineDelayColumn() { return column(8); }

// A location type indexes the per-type arrays, so only 0 to 8 may pass. notifyEvent() and
// setEventThresholdRange() check it before they touch an array.
bool validType(int type) { return type >= 0 && type < VoiceController::LOCATION_TYPE_COUNT; }

// A level outside the pack order (the secret level, a bonus pack's) has pack
// index -1, which no line's first pack is at or below: it takes the lines every
// level may play, so its own intro, idle, fail and win lines are heard.
int linesFromPack()
{
    return std::max(0, GameSettings::currentLevelPackIndex);
}

} // namespace

VoiceController* VoiceController::getInstancePtr()
{
    static VoiceController instance;
    return &instance;
}

VoiceController::VoiceController()
{
    for (Tavrin::RingBuffer<int>& recent : mRecentLines)
        recent.resize(RECENT_LINE_COUNT);
    reset();
}

void VoiceController::reset()
{
    // The line is stopped directly and not through stopVoices(), so a reset doesn't invoke the
    // hide-subtitle callback. It has to happen before the pointer is emptied below.
    if (!mCurrentVoice.isNull())
        mCurrentVoice->stop();
    mTableName = kDefaultTable;
    mCurrentVoice = SharedPtr<SoundEffectInstance>();
    mReportedState = SoundEffectInstance::STATE_STOPPED;
    mCurrentLocationType = GC::VOICE_LOCATION_LEVEL_INTRO;
    mCurrentCharacter.clear();
    mNextLine.clear();
    mNextLineTimer = 0.0f;
    mStartDelay = 0.0f;
    mRequestedDelay = 0.0f;
    for (int type = 0; type < LOCATION_TYPE_COUNT; ++type) {
        mEventCount[type] = 0;
        // With a threshold of 1 and a range of [1, 1], the first event of a type already triggers
        // a lookup, and so does each one after it until a wider range is set.
        mTriggerThreshold[type] = 1;
        mThresholdMin[type] = 1;
        mThresholdMax[type] = 1;
        mRecentLines[type].resize(RECENT_LINE_COUNT);
    }
    mVoiceStatusCallback = SharedPtr<Tavrin::Callback>();
    mVoiceWillPlayCallback = SharedPtr<Tavrin::Callback>();
    mHideSubtitleCallback = SharedPtr<Tavrin::Callback>();
}

void VoiceController::init(std::string const& tableName) { mTableName = tableName; }

void VoiceController::setEventThresholdRange(GC::VoiceInfo_LocationTypes type, int min, int max)
{
    if (!validType(type)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "VoiceController: no location type %d for a threshold range",
                       static_cast<int>(type));
        return;
    }
    // The draw divides by max + 1 - min.
    if (min > max) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "VoiceController: threshold range [%d, %d] of %s refused; [%d, %d] kept", min, max,
                       GC::VoiceInfo_LocationTypeNames[type].c_str(), mThresholdMin[type], mThresholdMax[type]);
        return;
    }
    // The threshold already drawn stays in force. The new range is first used when the next lookup
    // of this type calls _drawThreshold().
    mThresholdMin[type] = min;
    mThresholdMax[type] = max;
}

void VoiceController::setVoiceStatusCallback(SharedPtr<Tavrin::Callback> callback) { mVoiceStatusCallback = callback; }

void VoiceController::setVoiceWillPlayCallback(SharedPtr<Tavrin::Callback> callback)
{
    mVoiceWillPlayCallback = callback;
}

void VoiceController::setHideSubtitleCallback(SharedPtr<Tavrin::Callback> callback) { mHideSubtitleCallback = callback; }

bool VoiceController::notifyEvent(GC::VoiceInfo_LocationTypes type, std::string event, bool force,
                                  bool useGeneralLine, float delay)
{
    return notifyEvent(type, std::vector<std::string>{event}, force, useGeneralLine, delay);
}

bool VoiceController::notifyEvent(GC::VoiceInfo_LocationTypes type, std::vector<std::string> const& events,
                                  bool force, bool useGeneralLine, float delay)
{
    if (!validType(type)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "VoiceController: voice event of unknown location type %d",
                       static_cast<int>(type));
        return false;
    }
    // Events are counted even when they trigger nothing. With a threshold of 3 the first two calls
    // return false and the third looks for a line; force skips the wait.
    ++mEventCount[type];
    if (mEventCount[type] < mTriggerThreshold[type] && !force)
        return false;
    // Each attempt draws a new threshold and clears the count, whether or not it finds a line.
    for (std::string const& event : events) {
        if (_lookUpLine(type, event, delay))
            return true;
    }
    // The general lines are those without a location, which an empty event name selects. If the
    // last name was itself empty, that search has just been made and isn't repeated. An empty list
    // searches nothing at all.
    if (useGeneralLine && !events.empty() && !events.back().empty())
        return _lookUpLine(type, "", delay);
    return false;
}

void VoiceController::_drawThreshold(int type)
{
    // The sum is done in long long, so a max of INT_MAX doesn't overflow when 1 is added. For a
    // range of [2, 4] the span is 3, the remainder 0 to 2 and the threshold 2 to 4.
    long long const span = static_cast<long long>(mThresholdMax[type]) + 1 - mThresholdMin[type];
    mTriggerThreshold[type] = static_cast<int>(mThresholdMin[type] + std::rand() % span);
    mEventCount[type] = 0;
}

bool VoiceController::_isRecent(int type, int id) const
{
    Tavrin::RingBuffer<int> const& recent = mRecentLines[type];
    for (int back = 0; back < recent.getCount(); ++back) {
        if (recent.getValue(back) == id)
            return true;
    }
    return false;
}

bool VoiceController::_lookUpLine(GC::VoiceInfo_LocationTypes type, std::string const& event, float delay)
{
    // Drawn before the query, so an event that finds no line also starts a new count instead of
    // searching again on the very next event.
    _drawThreshold(type);

    std::string const columns = filenameColumn() + "," + nextLineColumn() + "," + nextLineDelayColumn() + "," +
                                idColumn() + "," + characterColumn();
    // Replies are left out because they are reached only through the line that names them. An
    // empty event needs IS NULL, since in SQL a comparison with = never matches a null location.
    std::string const where =
        lineTypeColumn() + "=" + DatabaseManager::quote(GC::VoiceInfo_LocationTypeNames[type]) + " AND " +
        isReplyColumn() + "=0 AND " + appearFromPackColumn() + " <= " + std::to_string(linesFromPack()) + " AND " +
        (event.empty() ? locationColumn() + " IS NULL" : locationColumn() + "=" + DatabaseManager::quote(event));

    std::vector<VoiceRow> rows;
    {
        // The rows are copied out and the iterator ends with this block, before any audio is
        // requested. The indexes below follow the order of the column list above, so the two must
        // change together.
        DatabaseIterator row(columns, mTableName, where);
        while (row.next()) {
            rows.push_back({row.getStringAtIndex(0), row.getStringAtIndex(1),
                            row.isNullAtIndex(2) ? 0.0f : row.getFloatAtIndex(2), row.getIntAtIndex(3),
                            row.getStringAtIndex(4)});
        }
    }
    if (rows.empty())
        return false;

    size_t chosen = 0;
    if (rows.size() > 1) {
        // A line among the type's recent ones is drawn again, but the tenth draw stands whatever
        // it gives, so a type with two lines, both recent, still speaks. A single row skips the
        // check entirely.
        for (int draw = 0; draw < kMaxDraws; ++draw) {
            chosen = static_cast<size_t>(std::rand()) % rows.size();
            if (!_isRecent(type, rows[chosen].id))
                break;
        }
    }
    VoiceRow const& row = rows[chosen];
    // These members are set before the request because _gotSoundFile() reads the delay and the
    // location type when the audio arrives.
    mRequestedDelay = delay;
    mRecentLines[type].push(row.id);
    mCurrentLocationType = type;
    // Without this, update() could take the new line's playing state for the one it last reported
    // for the previous line and stay silent about it.
    mReportedState = SoundEffectInstance::STATE_STOPPED;
    _requestLine(row);
    return true;
}

void VoiceController::_lookUpNextLine()
{
    std::string const columns =
        filenameColumn() + "," + nextLineColumn() + "," + nextLineDelayColumn() + "," + characterColumn();
    VoiceRow found{};
    {
        // A follow-up is found by filename alone: the type, pack and reply conditions of
        // _lookUpLine() don't apply. The location type is left as it is, so the follow-up is
        // reported under the type of the line before it, and it isn't added to the recent lines.
        DatabaseIterator row(columns, mTableName, filenameColumn() + "=" + DatabaseManager::quote(mNextLine));
        if (!row.next()) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "VoiceController: no follow-up line %s",
                           mNextLine.c_str());
            // The timer has already run out at this point, so the missing line isn't looked up
            // again on later frames.
            return;
        }
        found = {row.getStringAtIndex(0), row.getStringAtIndex(1),
                 row.isNullAtIndex(2) ? 0.0f : row.getFloatAtIndex(2), 0, row.getStringAtIndex(3)};
    }
    // A follow-up waits for nothing but its own pause.
    mRequestedDelay = 0.0f;
    _requestLine(found);
}

void VoiceController::_requestLine(VoiceRow const& row)
{
    Tavrin::PropertyList request;
    // The follow-up travels with the request rather than going straight into mNextLine, which is
    // replaced only when this line's audio has arrived. A line without one sends no keys, and that
    // ends the chain.
    if (!row.nextLine.empty()) {
        request.setValueForKey(kNextLineKey, Tavrin::Property(row.nextLine));
        request.setValueForKey(kNextLineDelayKey, Tavrin::Property(row.nextLineDelay));
    }
    mCurrentCharacter = row.character;
    SharedPtr<Tavrin::Callback> arrived = Tavrin::static_pointer_cast<Tavrin::Callback>(
        SharedPtr<Tavrin::MemberCallback<VoiceController>>(
            new Tavrin::MemberCallback<VoiceController>(this, &VoiceController::_gotSoundFile)));
    Tavrin::SoundManager::getInstancePtr()->getSoundFile("/Varno/Audio/VO/" + row.filename + ".raw", arrived, request,
                                                         true);
}

void VoiceController::_gotSoundFile(void* params)
{
    auto* loaded = static_cast<Tavrin::SoundManager::SoundFileInstanceLoadedParameters*>(params);
    if (loaded == nullptr || loaded->instance.isNull())
        return;
    // A line whose file is missing or empty would only cut the previous one short.
    if (loaded->instance->getDuration() <= 0.0f) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "VoiceController: voice line %s has no audio; nothing plays",
                       loaded->filename.c_str());
        return;
    }
    // This still acts on the previous line, so it has to come before mCurrentVoice is replaced. It
    // also zeroes the follow-up timer, so the previous line's follow-up can't start over the new
    // line.
    stopVoices();
    mCurrentVoice = loaded->instance;
    mStartDelay = mRequestedDelay;
    if (!mVoiceWillPlayCallback.isNull()) {
        VoiceWillPlayCallbackParameters willPlay{mCurrentLocationType, mCurrentVoice, mCurrentCharacter, 0.0f};
        mVoiceWillPlayCallback->invoke(&willPlay);
        // With a will-play callback installed, the delay it leaves in the structure replaces the
        // requested one. It starts at 0, so a callback that doesn't touch it lets the line play at
        // once.
        mStartDelay = willPlay.delay;
    }
    if (mStartDelay <= 0.0f)
        mCurrentVoice->play(1.0f);

    mNextLine.clear();
    Tavrin::Property const* next = loaded->userData.getValueForKey(kNextLineKey);
    if (next != nullptr) {
        mNextLine = next->asString();
        Tavrin::Property const* pause = loaded->userData.getValueForKey(kNextLineDelayKey);
        // The timer covers the line itself plus the pause: a line of 2.5 seconds with a pause of
        // 0.5 gives 3 seconds. It doesn't run during the start delay, because update() counts down
        // only one of the two per frame.
        mNextLineTimer = (pause != nullptr ? pause->asFloat() : kDefaultNextLineDelay) + mCurrentVoice->getDuration();
    }
}

void VoiceController::_play()
{
    if (!Tavrin::SoundManager::getInstancePtr()->canPlayVoice())
        stopVoices();
    mCurrentVoice->play(1.0f);
}

void VoiceController::update(float dt)
{
    // A paused line freezes both countdowns, so its follow-up still comes at the right distance
    // after it is resumed.
    bool const paused = !mCurrentVoice.isNull() && mCurrentVoice->getState() == SoundEffectInstance::STATE_PAUSED;
    if (!paused) {
        if (mStartDelay > 0.0f && !mCurrentVoice.isNull()) {
            mStartDelay -= dt;
            if (mStartDelay <= 0.0f)
                _play();
        } else if (mNextLineTimer > 0.0f) {
            mNextLineTimer -= dt;
            if (mNextLineTimer <= 0.0f)
                _lookUpNextLine();
        }
    }
    if (mCurrentVoice.isNull())
        return;
    int const state = mCurrentVoice->getState();
    if (state == mReportedState)
        return;
    // The state is recorded even when no callback is installed, so one installed later hears only
    // of changes that follow.
    mReportedState = state;
    if (!mVoiceStatusCallback.isNull()) {
        VoiceStatusCallbackParameters status{mCurrentLocationType, mCurrentVoice, mCurrentCharacter};
        mVoiceStatusCallback->invoke(&status);
    }
}

void VoiceController::stopVoices()
{
    if (!mCurrentVoice.isNull() && mCurrentVoice->getState() != SoundEffectInstance::STATE_STOPPED) {
        mCurrentVoice->stop();
        // The callback runs only when a line was really cut off. The timer below is cleared in
        // either case, which cancels a follow-up still waiting after its line has ended.
        if (!mHideSubtitleCallback.isNull())
            mHideSubtitleCallback->invoke(nullptr);
    }
    mNextLineTimer = 0.0f;
}

void VoiceController::pauseVoices(int type)
{
    if (mCurrentVoice.isNull())
        return;
    if (type == -1 || type == static_cast<int>(mCurrentLocationType))
        mCurrentVoice->pause();
}

void VoiceController::resumeVoices()
{
    // Only a paused line is resumed, so a call with nothing paused can't disturb a line that plays
    // or has stopped.
    if (!mCurrentVoice.isNull() && mCurrentVoice->getState() == SoundEffectInstance::STATE_PAUSED)
        mCurrentVoice->resume();
}

bool VoiceController::voiceIsPlaying() const
{
    return !mCurrentVoice.isNull() && mCurrentVoice->getState() != SoundEffectInstance::STATE_STOPPED;
}

bool VoiceController::voicesArePaused() const
{
    return !mCurrentVoice.isNull() && mCurrentVoice->getState() == SoundEffectInstance::STATE_PAUSED;
}

} // namespace Varno
