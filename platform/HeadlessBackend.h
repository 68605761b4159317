// A run without a window: the game draws into a pbuffer on EGL's surfaceless
// platform, input comes from a script, and frames and sound can be saved.
#pragma once

#include "platform/Backend.h"
#include "platform/EventScript.h"
#include "platform/WavWriter.h"

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace Ovtv {

class HeadlessBackend : public Backend {
public:
    bool open(PlatformOptions const& options) override;
    void close() override;

    char const* name() const override { return "headless"; }
    OVTV_DISPLAY_ID displayId() const override { return 0; }
    bool isOffscreen() const override { return true; }
    int setResolution(int width, int height) override;
    void setCursorShape(int shape) override { (void)shape; }
    bool keepsFrameTime() const override { return true; }

    bool openAudio(Mixer& mixer) override;
    void closeAudio() override {}

    // Saves the picture of the frame that was just swapped, when it is due.
    void beginFrame(unsigned frame) override;
    void frameAudio(int16_t const* samples, size_t count) override;
    void pollInput(unsigned frame, EventSink& sink) override;
    // Kept for the script's next wait.
    void printed(char const* text) override;

private:
    void _play(EventScript::Event const& event, EventSink& sink);
    // True when the text was printed since the last input or quit played; false, with
    // the run told to quit, once the wait has lasted its bound.
    bool _waitOver(EventScript::Event const& wait, unsigned frame, EventSink& sink);
    // The script's captures up to its next wait, from the frame its steps count from.
    void _scheduleCaptures(unsigned anchor);
    void _capture(unsigned frame, std::string const& name);
    // Deletes every object of the current GL context, as a lost context leaves none.
    void _loseContext();

    // The script and where its playback stands.
    EventScript mScript;
    size_t mNextEvent = 0;
    unsigned mAnchor = 0;
    bool mWaiting = false;
    unsigned mWaitFrom = 0;
    // What was printed since the last input or quit played.
    std::mutex mHeardLock;
    std::string mHeard;

    // The pointer as the script left it.
    bool mPointerDown = false;
    int mPointerX = 0;
    int mPointerY = 0;

    // Quitting, pictures and sound.
    unsigned mQuitFrame = 0;
    std::set<unsigned> mCaptureFrames;
    std::map<unsigned, std::string> mCaptureNames;
    std::string mCaptureDir;
    WavWriter mWav;
};

} // namespace Ovtv
