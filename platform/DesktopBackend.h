// The television on a desktop: a 1280x720 SDL window under X11 whose window
// handle is the game's EGL display id, the mouse as the pointer remote,
// Escape or Backspace as its back key, and the mixer on an SDL audio device.
#pragma once

#include "platform/Backend.h"

#include <SDL.h>

namespace Ovtv {

class DesktopBackend : public Backend {
public:
    bool open(PlatformOptions const& options) override;
    void close() override;

    char const* name() const override { return "desktop"; }
    OVTV_DISPLAY_ID displayId() const override { return mWindowId; }
    bool isOffscreen() const override { return false; }
    int setResolution(int width, int height) override;
    void setCursorShape(int shape) override;
    bool keepsFrameTime() const override { return false; }

    bool openAudio(Mixer& mixer) override;
    void closeAudio() override;

    void pollInput(unsigned frame, EventSink& sink) override;

private:
    // Runs on SDL's audio thread.
    static void _fillAudio(void* mixer, Uint8* stream, int length);

    SDL_Window* mWindow = nullptr;
    OVTV_DISPLAY_ID mWindowId = 0;
    SDL_AudioDeviceID mAudioDevice = 0;
    // 0: never; lets a scripted desktop run end by itself.
    unsigned mQuitFrame = 0;
};

} // namespace Ovtv
