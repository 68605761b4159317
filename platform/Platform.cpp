/*
 * Holds one run's backend, mixer, store, clock and callbacks, and refuses most calls with -1 until
 * initialize has opened a backend. After that the game calls dispatch once per frame: it advances
 * the frame count, mixes sound when no device takes it, passes input to the callbacks and then
 * delivers media and store events. Playback calls only queue sounds or change channels in the
 * mixer, and their events reach the game through dispatch. Media has its own start and stop inside
 * the platform's, and finalize ends it first if it is still active.
 */
#include "platform/Platform.h"

#include "platform/DesktopBackend.h"
#include "platform/HeadlessBackend.h"
#include "platform/PlatformLog.h"
#include "platform/PlatformOptions.h"
#include "platform/RendererProbe.h"
#include "platform/WavReader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

// Dates past 2038 need 64-bit seconds: a 32-bit build sets -D_TIME_BITS=64.
static_assert(sizeof(std::time_t) >= 8, "std::time_t must hold 64-bit seconds");
#include <sys/time.h>

namespace Ovtv {

char const* const Platform::EMPTY_APP_SOURCE = "appsrc://";

Platform& Platform::instance()
{
    static Platform platform;
    return platform;
}

Platform::~Platform()
{
    // Members are destroyed in reverse order of declaration, so mMixer would go before mBackend.
    // Finalising here closes the audio while the mixer still exists.
    if (mBackend && !mDispatching)
        finalize();
}

namespace {

int64_t wallMilliseconds()
{
    timeval now;
    gettimeofday(&now, nullptr);
    // The cast comes before the multiplication, so the product is 64-bit even where tv_sec is
    // narrower. Microseconds are cut, not rounded: 5 s and 1999 us give 5001.
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

// Noon, so that no zone's offset or summer-time change moves it off the day.
int64_t localNoon(PlatformOptions::Day const& day)
{
    std::tm local = {};
    // std::tm counts years from 1900 and months from 0, so 5 March 2024 becomes 124, 2, 5.
    local.tm_year = day.year - 1900;
    local.tm_mon = day.month - 1;
    local.tm_mday = day.day;
    local.tm_hour = 12;
    // A negative value lets mktime work out whether summer time applies on that day.
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local));
}

} // namespace

// The backend is stored only once it has opened, so a failed start leaves the platform unstarted
// and initialize may be called again.
int Platform::initialize(int argc, char** argv, OVTV_SYSTEM_CALLBACKS const* callbacks)
{
    if (mBackend) {
        PlatformLog::print(PlatformLog::LOG_WARNING, "the platform is already started");
        return -1;
    }
    // A DISPLAY that is set but empty counts as no display.
    char const* display = getenv("DISPLAY");
    PlatformOptions options;
    if (!options.parse(argc, argv, display != nullptr && display[0] != '\0'))
        return -1;
    std::unique_ptr<Backend> backend;
    if (options.backend == PlatformOptions::BACKEND_DESKTOP)
        backend.reset(new DesktopBackend());
    else
        backend.reset(new HeadlessBackend());
    if (!backend->open(options))
        return -1;
    mBackend = std::move(backend);
    // The table is copied, so the caller's may go away. Single entries may be null, as each is
    // tested before its call.
    mCallbacks = callbacks != nullptr ? *callbacks : OVTV_SYSTEM_CALLBACKS{nullptr, nullptr, nullptr};
    mCursor = OVTV_SYSTEM_CUSTOM_CURSOR{};
    mFrame = 0;
    mFrameTime = mBackend->keepsFrameTime();
    mFrameClock = options.frameClock;
    // Without an audio device the desktop mixes 1/60 s per dispatch.
    if (!mFrameTime)
        mFrameClock.setLength(1000, 60);
    mSeed = options.seed;
    // A fixed day counts only with frame time; on a wall-clock run calendarTime keeps to the real
    // date.
    mDayFixed = mFrameTime && options.dayFixed;
    mFixedNoon = mDayFixed ? localNoon(options.day) : 0;
    mSamples = options.samples;
    mSamplesChosen = options.samplesGiven;
    mMediaUnavailable = options.mediaUnavailable;
    mDisplayUnavailable = options.displayUnavailable;
    mStore.open(options.storePath);
    PlatformLog::print(PlatformLog::LOG_TRACE, "started the %s platform", mBackend->name());
    return 0;
}

int Platform::getSystemInfo(char* buffer, size_t size) const
{
    if (!mBackend || buffer == nullptr || size == 0)
        return -1;
    // Text too long for the buffer is cut and still terminated, and the call returns 0 all the
    // same.
    snprintf(buffer, size, "Varno stand-in television; chip generic; backend %s", mBackend->name());
    return 0;
}

int Platform::getDisplayId(OVTV_DISPLAY_ID* displayId) const
{
    if (!mBackend || displayId == nullptr)
        return -1;
    if (mDisplayUnavailable) {
        PlatformLog::print(PlatformLog::LOG_WARNING, "the display is unavailable (--unavailable)");
        return -1;
    }
    *displayId = mBackend->displayId();
    return 0;
}

int Platform::isOffscreen() const { return mBackend && mBackend->isOffscreen() ? 1 : 0; }

int Platform::setResolution(int width, int height) { return mBackend ? mBackend->setResolution(width, height) : -1; }

// Only stores the image. It has to come before setCursorShape asks for the custom shape, and
// initialize clears it.
int Platform::setCustomCursor(OVTV_SYSTEM_CUSTOM_CURSOR const* cursor)
{
    if (!mBackend || cursor == nullptr)
        return -1;
    mCursor = *cursor;
    // The path came from the caller; it may lack its terminator.
    mCursor.path[sizeof(mCursor.path) - 1] = '\0';
    return 0;
}

int Platform::setCursorShape(int shape)
{
    if (!mBackend)
        return -1;
    // A custom shape with no image would leave the player no pointer at all.
    if (shape == OVTV_CURSOR_SHAPE_CUSTOM && mCursor.path[0] == '\0') {
        PlatformLog::print(PlatformLog::LOG_NOTICE, "custom cursor shape without an image: the default pointer stays");
        shape = OVTV_CURSOR_SHAPE_DEFAULT;
    }
    mBackend->setCursorShape(shape);
    return 0;
}

// Not re-entrant: a callback that calls it gets -1. Finalize is refused meanwhile too, so mBackend
// stays valid to the end of the step.
int Platform::dispatch()
{
    if (!mBackend || mDispatching)
        return -1;
    mDispatching = true;
    ++mFrame;
    mBackend->beginFrame(mFrame);
    // The mix comes before input, so a sound started by an input callback is first heard in the
    // next frame. Mixing goes on without active media; the channels are then empty and the frame
    // is silent.
    if (!mAudioPulled) {
        mFrameSamples.resize(mFrameClock.samplesOfFrame(mFrame, OVTV_MEDIA_SAMPLE_RATE));
        mMixer.mix(mFrameSamples.data(), mFrameSamples.size());
        mBackend->frameAudio(mFrameSamples.data(), mFrameSamples.size());
    }
    // Input comes before the events are taken, so music that fails to load in an input callback
    // reports its error in this same dispatch.
    mBackend->pollInput(mFrame, *this);
    // Taken once: events raised by these calls wait for the next dispatch.
    for (Mixer::Event const& event : mMixer.takeEvents())
        if (mMediaActive && mMediaCallback != nullptr)
            mMediaCallback(event.channel, event.message);
    mStoreEvents = mStore.step();
    // The callback is tested for each event because a callback may replace or clear it. Events
    // with no callback set are dropped.
    for (Store::Event const& event : mStoreEvents)
        if (mStoreCallback != nullptr)
            mStoreCallback(event.type, event.value);
    mDispatching = false;
    return 0;
}

void Platform::printed(char const* text)
{
    if (mBackend)
        mBackend->printed(text);
}

int Platform::finalize()
{
    if (!mBackend)
        return -1;
    if (mDispatching) {
        PlatformLog::print(PlatformLog::LOG_ERROR, "the platform cannot be finalised from inside its own callback");
        return -1;
    }
    // Closing the audio needs the open backend, so media ends before the backend is closed and
    // released.
    if (mMediaActive)
        mediaFinalize();
    PlatformLog::print(PlatformLog::LOG_TRACE, "finalised the %s platform", mBackend->name());
    mBackend->close();
    mBackend.reset();
    mCallbacks = OVTV_SYSTEM_CALLBACKS{nullptr, nullptr, nullptr};
    mMixer.reset();
    mStore.reset();
    mStoreCallback = nullptr;
    return 0;
}

int Platform::storeSetCallback(OVTV_STORE_CALLBACK callback)
{
    if (!mBackend)
        return -1;
    mStoreCallback = callback;
    return 0;
}

int Platform::storeTestNetwork()
{
    if (!mBackend)
        return -1;
    mStore.testNetwork();
    return 0;
}

int Platform::storeDownload(char const* assetName, char const* folder)
{
    if (!mBackend || assetName == nullptr || folder == nullptr)
        return -1;
    // One download at a time: a second request is refused, not queued.
    if (mStore.downloading())
        return -1;
    mStore.download(assetName, folder);
    return 0;
}

int Platform::storeCancel()
{
    if (!mBackend)
        return -1;
    mStore.cancel();
    return 0;
}

int Platform::mediaInitialize(OVTV_MEDIA_CALLBACK callback, OVTV_MEDIA_CONFIG const* config)
{
    if (!mBackend || mMediaActive) {
        PlatformLog::print(PlatformLog::LOG_WARNING, "media needs a started platform and starts once");
        return -1;
    }
    if (mMediaUnavailable) {
        PlatformLog::print(PlatformLog::LOG_WARNING, "the media service is unavailable (--unavailable)");
        return -1;
    }
    mMediaCallback = callback;
    mMediaConfig = config != nullptr ? *config : OVTV_MEDIA_CONFIG{};
    mMixer.reset();
    // The mixer is emptied before this, since a device may start taking samples at once. A false
    // result is no failure: media still starts, and dispatch does the mixing.
    mAudioPulled = mBackend->openAudio(mMixer);
    mMediaActive = true;
    return 0;
}

int Platform::playBuffer(OVTV_CHANNEL channel, void const* bytes, uint32_t length)
{
    // The mixer drops an odd last byte, so 5 bytes make two samples, and refuses fewer than 2.
    return mMediaActive ? mMixer.playBuffer(channel, bytes, length) : -1;
}

// Music plays on channel 0 alone. An unreadable file still returns 0; the failure arrives later as
// an event.
int Platform::playFile(OVTV_CHANNEL channel, char const* path)
{
    if (!mMediaActive || channel != 0 || path == nullptr)
        return -1;
    // The application source with no stream names nothing to play: the
    // program sends it at shut-down to stop the music.
    if (std::strcmp(path, EMPTY_APP_SOURCE) == 0)
        return mMixer.stop(channel);
    std::vector<int16_t> samples;
    // A file that cannot be played is reported the way a stream error is.
    if (!WavReader::load(path, samples))
        return mMixer.failMusic(channel);
    return mMixer.playMusic(channel, std::move(samples));
}

int Platform::pause(OVTV_CHANNEL channel) { return mMediaActive ? mMixer.pause(channel) : -1; }

int Platform::resume(OVTV_CHANNEL channel) { return mMediaActive ? mMixer.resume(channel) : -1; }

int Platform::stop(OVTV_CHANNEL channel) { return mMediaActive ? mMixer.stop(channel) : -1; }

int Platform::mediaFinalize()
{
    if (!mMediaActive)
        return -1;
    // The device lets go of the mixer before it is reset. Clearing mMediaActive also ends the
    // delivery of events when a callback calls this during dispatch.
    if (mBackend)
        mBackend->closeAudio();
    mAudioPulled = false;
    mMixer.reset();
    mMediaActive = false;
    mMediaCallback = nullptr;
    return 0;
}

// With frame time the clock moves only when dispatch advances mFrame, so calls within one frame
// agree.
int64_t Platform::timeMilliseconds() const
{
    return mBackend && mFrameTime ? mFrameClock.millisecondsAfter(mFrame) : wallMilliseconds();
}

int64_t Platform::calendarTime() const
{
    // In seconds, with part seconds cut: 2500 ms into the run gives noon plus 2.
    if (mBackend && mDayFixed)
        return mFixedNoon + mFrameClock.millisecondsAfter(mFrame) / 1000;
    return static_cast<int64_t>(std::time(nullptr));
}

uint32_t Platform::randomSeed() const
{
    return mBackend && mFrameTime ? mSeed : static_cast<uint32_t>(std::time(nullptr));
}

int Platform::surfaceSamples()
{
    if (!mBackend)
        return 4;
    // The answer is kept until the next initialize, so the renderer is probed at most once per
    // start.
    if (!mSamplesChosen) {
        std::string const renderer = RendererProbe::defaultRenderer();
        bool const software = RendererProbe::isSoftware(renderer);
        mSamples = software ? 0 : 4;
        mSamplesChosen = true;
        if (software)
            PlatformLog::print(PlatformLog::LOG_NOTICE,
                               "the GL draws in software (%s): the surface asks for no multisampling; "
                               "--samples=4 asks for it",
                               renderer.c_str());
    }
    return mSamples;
}

void Platform::pointer(int x, int y, int keyCode, int condition, int eventType, int amount)
{
    if (mCallbacks.mouseCallback == nullptr)
        return;
    // Lives on the stack, so the callback may use the pointer only during the call.
    OVTV_SYSTEM_EVENT_INFO info = {0, 0, eventType, amount};
    mCallbacks.mouseCallback(x, y, keyCode, condition, &info);
}

void Platform::key(int keyCode, int condition)
{
    if (mCallbacks.keyCallback == nullptr)
        return;
    OVTV_SYSTEM_EVENT_INFO info = {0, 0, 0, 0};
    mCallbacks.keyCallback(keyCode, condition, &info);
}

void Platform::systemMessage(int message)
{
    if (mCallbacks.msgCallback != nullptr)
        mCallbacks.msgCallback(message);
}

} // namespace Ovtv
