// Picks and plays the characters' spoken lines: counts the voice events the
// game reports per location type, looks a line up in the save database once a
// type's drawn threshold is reached, plays it on the voice channel and follows
// it with the line it names.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/RingBuffer.h"
#include "engine/core/SharedPtr.h"
#include "engine/sound/SoundEffectInstance.h"
#include "game/app/GameConstants.h"

#include <string>
#include <vector>

namespace Varno {

class VoiceController {
public:
    // Handed to the status callback whenever the current line's playing state
    // changes; valid only during the call.
    struct VoiceStatusCallbackParameters {
        GC::VoiceInfo_LocationTypes locationType;
        Tavrin::SharedPtr<Tavrin::SoundEffectInstance> voice;
        std::string character;
    };
    // Handed to the will-play callback before a line starts; the receiver may
    // set the seconds to wait before the line plays.
    struct VoiceWillPlayCallbackParameters {
        GC::VoiceInfo_LocationTypes locationType;
        Tavrin::SharedPtr<Tavrin::SoundEffectInstance> voice;
        std::string character;
        float delay;
    };

    static const int LOCATION_TYPE_COUNT = 9;
    static const int RECENT_LINE_COUNT = 16;

    static VoiceController* getInstancePtr();

    void init(std::string const& tableName);
    // The inclusive range each new threshold of the type is drawn from. A range
    // whose min is above its max is refused and the old one kept.
    void setEventThresholdRange(GC::VoiceInfo_LocationTypes type, int min, int max);

    // True when a line was found and requested.
    bool notifyEvent(GC::VoiceInfo_LocationTypes type, std::string event, bool force, bool useGeneralLine,
                     float delay);
    // The names are tried in order; the first that finds a line ends the search.
    bool notifyEvent(GC::VoiceInfo_LocationTypes type, std::vector<std::string> const& events, bool force,
                     bool useGeneralLine, float delay);

    void update(float dt);
    void stopVoices();
    // -1 pauses whatever plays; another type only a line of that type.
    void pauseVoices(int type);
    void resumeVoices();
    // A paused line counts as playing.
    bool voiceIsPlaying() const;
    bool voicesArePaused() const;

    // Empty pointers uninstall. The in-game screen installs both while its level runs.
    void setVoiceStatusCallback(Tavrin::SharedPtr<Tavrin::Callback> callback);
    void setVoiceWillPlayCallback(Tavrin::SharedPtr<Tavrin::Callback> callback);
    // The notification overlay, which lives above the shell, hides its
    // subtitle through this when a line is stopped.
    void setHideSubtitleCallback(Tavrin::SharedPtr<Tavrin::Callback> callback);

    // Stops the line and returns to the state of a fresh start: the table
    // name, thresholds, counts, recent lines and callbacks as constructed.
    void reset();

    // The sound manager's answer to a line's audio request.
    void _gotSoundFile(void* params);

private:
    struct VoiceRow {
        std::string filename;
        std::string nextLine;
        float nextLineDelay;
        int id;
        std::string character;
    };

    VoiceController();

    bool _lookUpLine(GC::VoiceInfo_LocationTypes type, std::string const& event, float delay);
    void _lookUpNextLine();
    // Steps shared by a line and its follow-up: the request's data, the
    // speaker, and the audio request itself.
    void _requestLine(VoiceRow const& row);
    bool _isRecent(int type, int id) const;
    void _drawThreshold(int type);
    void _play();

    std::string mTableName;
    Tavrin::SharedPtr<Tavrin::SoundEffectInstance> mCurrentVoice;
    // The state last reported to the status callback (SoundEffectInstance::State).
    int mReportedState;
    GC::VoiceInfo_LocationTypes mCurrentLocationType;
    std::string mCurrentCharacter;
    std::string mNextLine;
    float mNextLineTimer;
    float mStartDelay;
    // The delay of the event whose line is on its way; it becomes the start
    // delay when the audio arrives, so a line that never arrives delays nothing.
    float mRequestedDelay;
    int mEventCount[LOCATION_TYPE_COUNT];
    int mTriggerThreshold[LOCATION_TYPE_COUNT];
    int mThresholdMin[LOCATION_TYPE_COUNT];
    int mThresholdMax[LOCATION_TYPE_COUNT];
    Tavrin::RingBuffer<int> mRecentLines[LOCATION_TYPE_COUNT];
    Tavrin::SharedPtr<Tavrin::Callback> mVoiceStatusCallback;
    Tavrin::SharedPtr<Tavrin::Callback> mVoiceWillPlayCallback;
    Tavrin::SharedPtr<Tavrin::Callback> mHideSubtitleCallback;
};

} // namespace Varno
