// What stands in for the television's screen, remote and speakers: a desktop
// window or a headless run. The platform owns one and drives it per frame.
#pragma once

#include "platform/ovtv.h"

#include <cstdint>
#include <cstddef>

namespace Ovtv {

class EventSink;
class Mixer;
class PlatformOptions;

class Backend {
public:
    virtual ~Backend() {}

    // False (with a diagnostic) when the backend cannot start; close() is then not needed.
    virtual bool open(PlatformOptions const& options) = 0;
    virtual void close() = 0;

    virtual char const* name() const = 0;
    virtual OVTV_DISPLAY_ID displayId() const = 0;
    virtual bool isOffscreen() const = 0;
    virtual int setResolution(int width, int height) = 0;
    virtual void setCursorShape(int shape) = 0;
    // True when time moves one fixed frame per dispatch, not with the wall clock.
    virtual bool keepsFrameTime() const = 0;

    // True when a device now pulls the mixer's output on its own thread;
    // false means the platform mixes one frame's worth per dispatch.
    virtual bool openAudio(Mixer& mixer) = 0;
    virtual void closeAudio() = 0;

    // The steps of one dispatch, in this order.
    virtual void beginFrame(unsigned frame) { (void)frame; }
    virtual void frameAudio(int16_t const* samples, size_t count) { (void)samples; (void)count; }
    virtual void pollInput(unsigned frame, EventSink& sink) = 0;

    // A line the game printed through the debug print; any thread may call it.
    virtual void printed(char const* text) { (void)text; }
};

} // namespace Ovtv
