// A run without a window: the game draws into a pbuffer on EGL's surfaceless
// platform, input comes from a script, and frames and sound can be saved.
#pragma once

#include "platform/Backend.h"
#include "platform/EventScript.h"
#include "platform/WavWriter.h"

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

private:
    void _capture(unsigned frame);

    EventScript mScript;
    size_t mNextEvent = 0;
    bool mPointerDown = false;
    int mPointerX = 0;
    int mPointerY = 0;
    unsigned mQuitFrame = 0;
    std::set<unsigned> mCaptureFrames;
    std::string mCaptureDir;
    WavWriter mWav;
};

} // namespace Ovtv
