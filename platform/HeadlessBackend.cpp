/*
 * Plays an input script into the game without a window and records what comes out as PNG pictures
 * and a WAV file. In each dispatch beginFrame saves the pictures due, frameAudio appends the
 * sound, and pollInput plays the events whose frame has come. Event frames are relative to
 * mAnchor, the frame at which the last wait was heard, and mNextEvent marks the place in the
 * script. printed collects the game's output in mHeard, under a lock as it may come from another
 * thread, and waits search it there.
 */
#include "platform/HeadlessBackend.h"

#include "platform/EventSink.h"
#include "platform/PlatformLog.h"
#include "platform/PlatformOptions.h"
#include "platform/PngWriter.h"

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <vector>

namespace Ovtv {

bool HeadlessBackend::open(PlatformOptions const& options)
{
    // Read by EGL when the game asks for its default display.
    setenv("EGL_PLATFORM", "surfaceless", 1);
    // Script and sound file are both optional, but one that is named and cannot be opened stops
    // the run from starting.
    if (!options.scriptPath.empty() && !mScript.load(options.scriptPath))
        return false;
    if (!options.wavPath.empty() && !mWav.open(options.wavPath, OVTV_MEDIA_SAMPLE_RATE))
        return false;
    // All playback state is reset, so the backend can be opened again after a close.
    mNextEvent = 0;
    mAnchor = 0;
    mWaiting = false;
    mWaitFrom = 0;
    {
        std::lock_guard<std::mutex> hold(mHeardLock);
        mHeard.clear();
    }
    mPointerDown = false;
    mPointerX = 0;
    mPointerY = 0;
    mQuitFrame = options.quitFrame;
    mCaptureFrames = options.captureFrames;
    mCaptureNames.clear();
    mCaptureDir = options.captureDir;
    // Needs mNextEvent at 0 and the script loaded: it enters the captures up to the first wait,
    // whose frames count from 0.
    _scheduleCaptures(0);
    bool const named = std::any_of(mScript.events().begin(), mScript.events().end(),
                                   [](EventScript::Event const& e) { return e.kind == EventScript::CAPTURE; });
    // The folder is made only if some picture is asked for. One that already exists is fine, and a
    // failure is only warned about.
    if ((named || !mCaptureFrames.empty()) && mkdir(mCaptureDir.c_str(), 0777) != 0 && errno != EEXIST)
        PlatformLog::print(PlatformLog::LOG_WARNING, "cannot create the capture folder %s", mCaptureDir.c_str());
    return true;
}

void HeadlessBackend::close()
{
    mWav.close();
    // Parsing an empty text is how the events are emptied.
    mScript.parse("");
    mCaptureFrames.clear();
    mCaptureNames.clear();
}

// There is no window to resize, so a positive size is accepted and nothing changes.
int HeadlessBackend::setResolution(int width, int height) { return width > 0 && height > 0 ? 0 : -1; }

bool HeadlessBackend::openAudio(Mixer& mixer)
{
    (void)mixer;
    // Mixed per dispatch, one frame's length each, so runs are repeatable.
    return false;
}

// A frame can be listed by number and also named in the script; both pictures are then saved.
void HeadlessBackend::beginFrame(unsigned frame)
{
    if (mCaptureFrames.count(frame) != 0) {
        char name[32];
        // Padded to six digits, as in frame-000012, so the names sort in frame order.
        snprintf(name, sizeof(name), "frame-%06u", frame);
        _capture(frame, name);
    }
    auto const named = mCaptureNames.find(frame);
    if (named != mCaptureNames.end())
        _capture(frame, named->second);
}

void HeadlessBackend::frameAudio(int16_t const* samples, size_t count)
{
    if (mWav.isOpen())
        mWav.append(samples, count);
}

void HeadlessBackend::pollInput(unsigned frame, EventSink& sink)
{
    std::vector<EventScript::Event> const& events = mScript.events();
    // Plays everything due, so several events can go out in one dispatch. The loop ends at the
    // first event still in the future or at a wait not yet heard.
    while (mNextEvent < events.size()) {
        EventScript::Event const& event = events[mNextEvent];
        if (event.kind == EventScript::WAIT) {
            if (!_waitOver(event, frame, sink))
                break;
            // Frames below the wait count from here. Heard at frame 50, a line "1 press" is due at
            // 51.
            mAnchor = frame;
            ++mNextEvent;
            _scheduleCaptures(mAnchor);
            continue;
        }
        if (mAnchor + event.frame > frame)
            break;
        // Stepped past and the heard text cleared before the event is played, because the game may
        // print its answer during the sink's call and the next wait must find it.
        ++mNextEvent;
        if (event.kind != EventScript::CAPTURE) {
            // A wait below listens from here on; a picture changes nothing it could hear.
            std::lock_guard<std::mutex> hold(mHeardLock);
            mHeard.clear();
        }
        _play(event, sink);
    }
    if (frame == mQuitFrame)
        sink.systemMessage(OVTV_SYSTEM_MSG_QUIT);
}

void HeadlessBackend::printed(char const* text)
{
    std::lock_guard<std::mutex> hold(mHeardLock);
    mHeard += text;
}

bool HeadlessBackend::_waitOver(EventScript::Event const& wait, unsigned frame, EventSink& sink)
{
    // The bound runs from the dispatch that first reached this wait, not from the start of the
    // run.
    if (!mWaiting) {
        mWaiting = true;
        mWaitFrom = frame;
    }
    bool heard = false;
    {
        std::lock_guard<std::mutex> hold(mHeardLock);
        heard = mHeard.find(wait.text) != std::string::npos;
        if (heard)
            mHeard.clear();
    }
    if (heard) {
        mWaiting = false;
        // On the console too: a run's record of where its later frames count from.
        fprintf(stderr, "ovtv: script line %d: heard at frame %u\n", wait.line, frame);
        return true;
    }
    // A wait of 200 first checked at frame 10 gives up at frame 210.
    if (frame - mWaitFrom >= static_cast<unsigned>(wait.value)) {
        PlatformLog::print(PlatformLog::LOG_ERROR, "script line %d: \"%s\" not printed within %d frames; quitting",
                           wait.line, wait.text.c_str(), wait.value);
        // Moving to the end drops the rest of the script, so nothing more is played while the game
        // quits. The false returned below also ends the loop in pollInput.
        mNextEvent = mScript.events().size();
        mWaiting = false;
        sink.systemMessage(OVTV_SYSTEM_MSG_QUIT);
    }
    return false;
}

// Captures are entered ahead of time because beginFrame comes before pollInput in a dispatch;
// found only on playing, they would be late for their own frame. With anchor 50, "3 capture menu"
// is entered for frame 53. It stops at the next wait, as the frames beyond it have no anchor yet.
void HeadlessBackend::_scheduleCaptures(unsigned anchor)
{
    std::vector<EventScript::Event> const& events = mScript.events();
    for (size_t i = mNextEvent; i < events.size() && events[i].kind != EventScript::WAIT; ++i)
        if (events[i].kind == EventScript::CAPTURE)
            mCaptureNames[anchor + events[i].frame] = events[i].text;
}

void HeadlessBackend::_play(EventScript::Event const& event, EventSink& sink)
{
    switch (event.kind) {
    case EventScript::PRESS:
    case EventScript::RELEASE:
        mPointerDown = event.kind == EventScript::PRESS;
        mPointerX = event.x;
        mPointerY = event.y;
        sink.pointer(event.x, event.y, OVTV_KEY_POINTER_SELECT,
                     mPointerDown ? OVTV_CONDITION_PRESS : OVTV_CONDITION_RELEASE, 0, 0);
        break;
    case EventScript::MOVE:
        // The position is kept even with the key up, since a later wheel event is sent from it.
        mPointerX = event.x;
        mPointerY = event.y;
        // The remote reports motion only while its select key is held.
        if (mPointerDown)
            sink.pointer(event.x, event.y, OVTV_KEY_POINTER_SELECT, OVTV_CONDITION_MOVE, 0, 0);
        break;
    case EventScript::WHEEL:
        sink.pointer(mPointerX, mPointerY, 0, OVTV_CONDITION_WHEEL, OVTV_EVENT_TYPE_WHEEL, event.value);
        break;
    case EventScript::KEY:
        sink.key(event.value, event.condition);
        break;
    case EventScript::QUIT:
        sink.systemMessage(OVTV_SYSTEM_MSG_QUIT);
        break;
    case EventScript::LOSE_CONTEXT:
        // The objects go before the message, so whatever the game creates in answer to it is not
        // deleted.
        _loseContext();
        sink.systemMessage(OVTV_SYSTEM_MSG_CONTEXT_LOST);
        break;
    // A capture is saved by beginFrame, scheduled when its stretch of the script began.
    case EventScript::CAPTURE:
    case EventScript::WAIT:
        break;
    }
}

namespace {

// Names at least this far up are deleted whatever the driver hands out next.
GLuint const kNamesScanned = 1u << 16;

// Deletes the names from 1 up past the highest handed out so far: the next
// name the driver gives (Mesa counts up), or kNamesScanned where a driver
// reuses the lowest free name. Unused names are ignored by the driver.
template <class Generate, class Delete>
unsigned deleteAllNames(Generate generate, Delete remove)
{
    // One new name is generated as a probe of how far the driver has counted. last is never below
    // it, so the probe is deleted with the rest.
    GLuint next = 0;
    generate(1, &next);
    GLuint const last = std::max(next, kNamesScanned);
    std::vector<GLuint> names(last);
    for (GLuint n = 0; n < last; ++n)
        names[n] = n + 1;
    remove(static_cast<GLsizei>(names.size()), names.data());
    // An upper bound on the names in use before the probe: a probe of 41 gives 40, though some of
    // those may have been freed already.
    return next > 0 ? next - 1 : 0;
}

} // namespace

void HeadlessBackend::_loseContext()
{
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) {
        PlatformLog::print(PlatformLog::LOG_WARNING, "context loss: no current GL context; only the message is sent");
        return;
    }
    unsigned const textures = deleteAllNames(glGenTextures, glDeleteTextures);
    unsigned const buffers = deleteAllNames(glGenBuffers, glDeleteBuffers);
    unsigned framebuffers = 0;
    // Framebuffer objects are an extension in OpenGL ES 1, so their functions are looked up at run
    // time. If either is missing, the step is left out and 0 is reported.
    auto const genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSOESPROC>(eglGetProcAddress("glGenFramebuffersOES"));
    auto const deleteFramebuffers =
        reinterpret_cast<PFNGLDELETEFRAMEBUFFERSOESPROC>(eglGetProcAddress("glDeleteFramebuffersOES"));
    if (genFramebuffers != nullptr && deleteFramebuffers != nullptr)
        framebuffers = deleteAllNames(genFramebuffers, deleteFramebuffers);
    PlatformLog::print(PlatformLog::LOG_NOTICE, "graphics context lost: up to %u textures, %u buffers, %u framebuffers gone",
                       textures, buffers, framebuffers);
}

void HeadlessBackend::_capture(unsigned frame, std::string const& name)
{
    EGLDisplay display = eglGetCurrentDisplay();
    // The read surface, because that is where glReadPixels takes its pixels from.
    EGLSurface surface = eglGetCurrentSurface(EGL_READ);
    if (eglGetCurrentContext() == EGL_NO_CONTEXT || surface == EGL_NO_SURFACE) {
        PlatformLog::print(PlatformLog::LOG_WARNING, "frame %u not saved: no current GL surface", frame);
        return;
    }
    // Starting from 0 sends a failed size query into the check below.
    EGLint width = 0;
    EGLint height = 0;
    eglQuerySurface(display, surface, EGL_WIDTH, &width);
    eglQuerySurface(display, surface, EGL_HEIGHT, &height);
    if (width <= 0 || height <= 0) {
        PlatformLog::print(PlatformLog::LOG_WARNING, "frame %u not saved: the surface has no size", frame);
        return;
    }
    // Four bytes per RGBA pixel: a 1280x720 surface has rows of 5120 bytes and 3686400 bytes in
    // all.
    size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> pixels(rowBytes * static_cast<size_t>(height));
    // Rows of four-byte pixels are already multiples of 4, so GL adds no padding. A larger
    // alignment could pad odd widths and write past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's first row is the bottom one; a PNG starts at the top.
    std::vector<uint8_t> flipped(pixels.size());
    // With a height of 720, row 0 goes to row 719 and row 719 to row 0.
    for (EGLint y = 0; y < height; ++y)
        std::copy(&pixels[rowBytes * y], &pixels[rowBytes * y] + rowBytes,
                  &flipped[rowBytes * (height - 1 - y)]);
    PngWriter::save(mCaptureDir + "/" + name + ".png", width, height, flipped.data());
}

} // namespace Ovtv
