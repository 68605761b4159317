// The state behind the open API calls: the chosen backend, the game's
// callbacks, the media channels, the frame count and the clocks. One instance
// per process.
#pragma once

#include "platform/Backend.h"
#include "platform/EventSink.h"
#include "platform/FrameClock.h"
#include "platform/Mixer.h"
#include "platform/Store.h"
#include "platform/ovtv.h"

#include <memory>
#include <vector>

namespace Ovtv {

class Platform : public EventSink {
public:
    // The music file name that stops channel 0 instead of playing.
    static char const* const EMPTY_APP_SOURCE;

    static Platform& instance();
    // A run that never finalised still stops the audio thread before the mixer goes.
    ~Platform() override;

    int initialize(int argc, char** argv, OVTV_SYSTEM_CALLBACKS const* callbacks);
    int getSystemInfo(char* buffer, size_t size) const;
    int getDisplayId(OVTV_DISPLAY_ID* displayId) const;
    int isOffscreen() const;
    int setResolution(int width, int height);
    int setCustomCursor(OVTV_SYSTEM_CUSTOM_CURSOR const* cursor);
    int setCursorShape(int shape);
    int dispatch();
    int finalize();

    int mediaInitialize(OVTV_MEDIA_CALLBACK callback, OVTV_MEDIA_CONFIG const* config);
    int playBuffer(OVTV_CHANNEL channel, void const* bytes, uint32_t length);
    int playFile(OVTV_CHANNEL channel, char const* path);
    int pause(OVTV_CHANNEL channel);
    int resume(OVTV_CHANNEL channel);
    int stop(OVTV_CHANNEL channel);
    int mediaFinalize();

    // The frame loop's clock, the calendar and the random seed, as ovtv.h tells.
    int64_t timeMilliseconds() const;
    int64_t calendarTime() const;
    uint32_t randomSeed() const;
    // Forced by --samples; otherwise 4 unless the GL is a software rasteriser,
    // asked of the GL once per start.
    int surfaceSamples();

    // The stand-in store; its events come from dispatch, after the media's.
    int storeSetCallback(OVTV_STORE_CALLBACK callback);
    int storeTestNetwork();
    int storeDownload(char const* assetName, char const* folder);
    int storeCancel();

    // A line of the debug print, handed to the backend.
    void printed(char const* text);

    void pointer(int x, int y, int keyCode, int condition, int eventType, int amount) override;
    void key(int keyCode, int condition) override;
    void systemMessage(int message) override;

private:
    std::unique_ptr<Backend> mBackend;
    OVTV_SYSTEM_CALLBACKS mCallbacks = {nullptr, nullptr, nullptr};
    OVTV_SYSTEM_CUSTOM_CURSOR mCursor = {};
    unsigned mFrame = 0;
    bool mDispatching = false;

    // Time: the frame's length, and what a headless run fixes.
    FrameClock mFrameClock;
    bool mFrameTime = false;
    uint32_t mSeed = 1;
    bool mDayFixed = false;
    int64_t mFixedNoon = 0;
    int mSamples = 0;
    bool mSamplesChosen = false;
    // --unavailable: these calls fail.
    bool mMediaUnavailable = false;
    bool mDisplayUnavailable = false;

    Mixer mMixer;
    bool mMediaActive = false;
    bool mAudioPulled = false;
    OVTV_MEDIA_CALLBACK mMediaCallback = nullptr;
    OVTV_MEDIA_CONFIG mMediaConfig = {};
    std::vector<int16_t> mFrameSamples;

    Store mStore;
    OVTV_STORE_CALLBACK mStoreCallback = nullptr;
    // The step's events, copied out so a callback may start the next download.
    std::vector<Store::Event> mStoreEvents;
};

} // namespace Ovtv
