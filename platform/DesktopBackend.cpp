/*
 * Runs the game in an SDL window and turns mouse, wheel and key events into calls on an EventSink.
 * A successful open yields the X11 window handle that displayId reports, and pollInput then
 * empties SDL's event queue once per dispatch. Audio runs beside this: SDL's own thread calls
 * _fillAudio, which pulls samples straight from the Mixer given to openAudio. That mixer must
 * therefore stay alive until closeAudio has returned.
 */
#include "platform/DesktopBackend.h"

#include "platform/EventSink.h"
#include "platform/Mixer.h"
#include "platform/PlatformLog.h"
#include "platform/PlatformOptions.h"

#include <SDL_syswm.h>

#include <cstdlib>

namespace Ovtv {

bool DesktopBackend::open(PlatformOptions const& options)
{
    mQuitFrame = options.quitFrame;
    // EGL's default display has to be the X server the window lives on.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    // Set before the game asks EGL for its display; the last argument replaces a value the
    // environment already has.
    setenv("EGL_PLATFORM", "x11", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        PlatformLog::print(PlatformLog::LOG_ERROR, "no desktop video: %s", SDL_GetError());
        return false;
    }
    mWindow = SDL_CreateWindow("Varno", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, SDL_WINDOW_SHOWN);
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads the version the caller was built with and fails if it is not
    // filled in first.
    SDL_VERSION(&info.version);
    if (mWindow == nullptr || !SDL_GetWindowWMInfo(mWindow, &info) || info.subsystem != SDL_SYSWM_X11) {
        PlatformLog::print(PlatformLog::LOG_ERROR, "no desktop window: %s", SDL_GetError());
        // A caller does not close after a failed open, so the window and video subsystem are
        // released here.
        close();
        return false;
    }
    mWindowId = static_cast<OVTV_DISPLAY_ID>(info.info.x11.window);
    return true;
}

// Also serves a half-finished open: each handle is tested before its release and reset after it.
// Audio goes first, so the callback has ended before SDL is shut down.
void DesktopBackend::close()
{
    closeAudio();
    if (mWindow != nullptr)
        SDL_DestroyWindow(mWindow);
    mWindow = nullptr;
    mWindowId = 0;
    SDL_Quit();
}

int DesktopBackend::setResolution(int width, int height)
{
    if (mWindow == nullptr || width <= 0 || height <= 0)
        return -1;
    SDL_SetWindowSize(mWindow, width, height);
    return 0;
}

void DesktopBackend::setCursorShape(int shape)
{
    // The game's custom cursor is blank, so any custom shape hides the pointer.
    SDL_ShowCursor(shape == OVTV_CURSOR_SHAPE_DEFAULT ? SDL_ENABLE : SDL_DISABLE);
}

bool DesktopBackend::openAudio(Mixer& mixer)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        PlatformLog::print(PlatformLog::LOG_WARNING, "no audio device, sound is mixed silently: %s", SDL_GetError());
        return false;
    }
    SDL_AudioSpec wanted;
    SDL_zero(wanted);
    wanted.freq = OVTV_MEDIA_SAMPLE_RATE;
    // Signed 16-bit samples in the machine's byte order, one channel: the layout _fillAudio's cast
    // to int16_t relies on.
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    // 32 ms: short enough for effects to feel immediate.
    wanted.samples = 512;
    wanted.callback = &DesktopBackend::_fillAudio;
    wanted.userdata = &mixer;
    SDL_AudioSpec obtained;
    // The final 0 allows no changes to the wanted format, so SDL converts for the hardware and the
    // callback still sees what was asked for.
    mAudioDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (mAudioDevice == 0) {
        PlatformLog::print(PlatformLog::LOG_WARNING, "no audio device, sound is mixed silently: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens a device paused; the callback starts only with this call.
    SDL_PauseAudioDevice(mAudioDevice, 0);
    return true;
}

void DesktopBackend::closeAudio()
{
    if (mAudioDevice == 0)
        return;
    // Returns once the callback has finished, so the mixer may go after it.
    SDL_CloseAudioDevice(mAudioDevice);
    mAudioDevice = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void DesktopBackend::_fillAudio(void* mixer, Uint8* stream, int length)
{
    // SDL gives the length in bytes and the mixer takes samples: 1024 bytes are 512 samples.
    static_cast<Mixer*>(mixer)->mix(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / 2);
}

void DesktopBackend::pollInput(unsigned frame, EventSink& sink)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            sink.systemMessage(OVTV_SYSTEM_MSG_QUIT);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT)
                sink.pointer(event.button.x, event.button.y, OVTV_KEY_POINTER_SELECT,
                             event.type == SDL_MOUSEBUTTONDOWN ? OVTV_CONDITION_PRESS : OVTV_CONDITION_RELEASE, 0, 0);
            break;
        case SDL_MOUSEMOTION:
            // Motion counts only with the left button held, like a drag of the remote's pointer.
            if (event.motion.state & SDL_BUTTON_LMASK)
                sink.pointer(event.motion.x, event.motion.y, OVTV_KEY_POINTER_SELECT, OVTV_CONDITION_MOVE, 0, 0);
            break;
        case SDL_MOUSEWHEEL: {
            // A flipped wheel reports its steps with the sign reversed; negating them gives both
            // settings the same meaning.
            int amount = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            int x = 0;
            int y = 0;
            // The pointer's position is asked for separately, because the sink wants one with
            // every wheel step.
            SDL_GetMouseState(&x, &y);
            if (amount != 0)
                sink.pointer(x, y, 0, OVTV_CONDITION_WHEEL, OVTV_EVENT_TYPE_WHEEL, amount);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped, so a held key gives one press and one release.
            if (event.key.repeat == 0 &&
                (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_BACKSPACE))
                sink.key(OVTV_KEY_BACK, event.type == SDL_KEYDOWN ? OVTV_CONDITION_PRESS : OVTV_CONDITION_RELEASE);
            break;
        default:
            break;
        }
    }
    if (frame == mQuitFrame)
        sink.systemMessage(OVTV_SYSTEM_MSG_QUIT);
}

} // namespace Ovtv
