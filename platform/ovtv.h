// The television's open API as this program sees it: system start-up, the
// display, cursor and input callbacks, the eight media channels and the debug
// print. This build stands in for the television with a desktop window (SDL2)
// or a headless run (surfaceless EGL, scripted input, saved frames and audio).
//
// Arguments read by OVTV_SYSTEM_Initialize (all others are ignored):
//   --desktop            a 1280x720 SDL window; the default when DISPLAY is set
//   --headless           no window; the default when DISPLAY is unset or empty
//   --script=PATH        headless: pointer and key events by frame, captures
//                        and waits for printed lines (format in
//                        platform/EventScript.h)
//   --quit-frame=N       system message 3 at frame N (headless and desktop)
//   --capture=N[,N...]   headless: save the picture of frame N as PNG
//   --capture-dir=DIR    headless: folder of the saved frames, named
//                        frame-NNNNNN.png or after the script's capture
//                        (default: the working folder)
//   --wav=PATH           headless: write the mixed sound to a WAV file
//   --frame-ms=MS        headless: the length of a frame of the frame clock,
//                        in milliseconds above 0 and at most 1000: a decimal
//                        with at most three places (40, 33.5) or a fraction
//                        (1000/30); default 40, the slow chip's longest level
//                        step
//   --seed=N             headless: the random seed, 0 to 4294967295 (default 1)
//   --date=YYYY-MM-DD    headless: the calendar starts at local noon of that
//                        day (default: the calendar is the wall clock's)
//   --samples=N          samples per pixel of the game's surface (the window
//                        or the headless picture), 0 or 4 (default: 4 as on
//                        the television, but 0 where the GL_RENDERER names a
//                        software rasteriser such as llvmpipe, which draws a
//                        4-sample surface several times slower)
//   --store=PATH         the folder or .zip archive that stands for the
//                        content store (see Store below); without it every
//                        download stops
//   --unavailable=NAME[,NAME]
//                        services that refuse to start, as on a television
//                        whose media service or screen does not answer:
//                        media (OVTV_MEDIA_Initialize fails), display
//                        (OVTV_SYSTEM_GetDisplayId fails)
// A malformed value of one of these makes the initialisation fail.
//
// Frames: the game calls OVTV_SYSTEM_Dispatch once per frame, after its
// buffer swap. All callbacks (system, key, pointer, media) are made from
// inside that call, on the calling thread, and never anywhere else. The n-th
// dispatch is frame n (the first is frame 1).
//
// Time: a headless run never reads the wall clock for its frames. Its frame
// clock starts at 0 and each dispatch advances it by exactly one frame's
// length; its sound is mixed frame by frame to the same length; its seed is
// fixed. So a script, content and save folder give the same run however busy
// the machine is. The desktop keeps the wall clock and the time-of-day seed.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- System ---------------------------------------------------------------

// System messages.
#define OVTV_SYSTEM_MSG_CUSTOM_CURSOR 1
#define OVTV_SYSTEM_MSG_DEFAULT_CURSOR 2
#define OVTV_SYSTEM_MSG_QUIT 3
// The GL context lost its objects (textures, buffers, framebuffers); the
// context itself stays current. Headless: the script's "losecontext" line.
#define OVTV_SYSTEM_MSG_CONTEXT_LOST 4

// Key codes.
#define OVTV_KEY_SELECT_OK 28
#define OVTV_KEY_POINTER_SELECT 272
#define OVTV_KEY_BACK 412

// Conditions of key and pointer events.
#define OVTV_CONDITION_PRESS 0
#define OVTV_CONDITION_RELEASE 1
#define OVTV_CONDITION_MOVE 2
// A wheel step arrives with this condition, so it is never mistaken for a move.
#define OVTV_CONDITION_WHEEL 5

// Event type of the wheel in the extra information.
#define OVTV_EVENT_TYPE_WHEEL 0x80002

// Cursor shapes.
#define OVTV_CURSOR_SHAPE_DEFAULT 0
#define OVTV_CURSOR_SHAPE_CUSTOM 9

// Extra information handed to the key and pointer callbacks; it lives only
// during the call. For the wheel, eventType is OVTV_EVENT_TYPE_WHEEL and
// amount is the signed number of steps (above 0: away from the viewer).
typedef struct OVTV_SYSTEM_EVENT_INFO {
    int32_t reserved0;
    int32_t reserved1;
    int32_t eventType;
    int32_t amount;
} OVTV_SYSTEM_EVENT_INFO;

typedef int (*OVTV_SYSTEM_MSG_CALLBACK)(int messageType, ...);
typedef int (*OVTV_SYSTEM_KEY_CALLBACK)(int keyCode, int condition, void* extraInfo);
// x and y in screen pixels, origin top left.
typedef int (*OVTV_SYSTEM_MOUSE_CALLBACK)(int x, int y, int keyCode, int condition,
                                          void* extraInfo);

typedef struct OVTV_SYSTEM_CALLBACKS {
    OVTV_SYSTEM_MSG_CALLBACK msgCallback;
    OVTV_SYSTEM_KEY_CALLBACK keyCallback;
    OVTV_SYSTEM_MOUSE_CALLBACK mouseCallback;
} OVTV_SYSTEM_CALLBACKS;

// The custom cursor image and its placement. This build does not draw it: a
// custom shape hides the desktop pointer (the game's cursor is blank).
typedef struct OVTV_SYSTEM_CUSTOM_CURSOR {
    char path[256];
    int32_t shape;
    int32_t hotX;
    int32_t hotY;
    int32_t enabled;
    int16_t width;
    int16_t height;
} OVTV_SYSTEM_CUSTOM_CURSOR;

// The native window for EGL; it fits EGLNativeWindowType on this system.
typedef uintptr_t OVTV_DISPLAY_ID;

// Starts the platform with the program's arguments; the record is copied and
// its null entries are never called. 0 on success.
int OVTV_SYSTEM_Initialize(int argc, char** argv, OVTV_SYSTEM_CALLBACKS const* callbacks);
// NUL-terminated text, cut to the buffer's size.
int OVTV_SYSTEM_GetSystemInfo(char* buffer, size_t size);
// The window handle for eglCreateWindowSurface; 0 when running headless.
int OVTV_SYSTEM_GetDisplayId(OVTV_DISPLAY_ID* displayId);
// 1 when there is no window: the game then draws into an EGL pbuffer of its
// own size (config with EGL_PBUFFER_BIT, eglCreatePbufferSurface) on the
// default display, which is EGL's surfaceless platform. 0 on the desktop.
int OVTV_SYSTEM_IsOffscreen(void);
int OVTV_SYSTEM_SetResolution(int width, int height);
int OVTV_SYSTEM_SetCustomCursor(OVTV_SYSTEM_CUSTOM_CURSOR const* cursor);
int OVTV_SYSTEM_SetCursorShape(int shape, int param1, int param2);
// Once per frame, after the buffer swap: delivers everything that happened
// since the previous call. In this order: the frame's capture (headless),
// one frame of sound when no audio device takes it (headless always: the
// frame clock's length, whole samples spread so that N frames hold N lengths;
// the desktop: 1/60 s),
// the input and system messages (headless: the frame's scripted events, then
// the quit message), then the media events.
int OVTV_SYSTEM_Dispatch(void);
int OVTV_SYSTEM_Finalize(void);
// Milliseconds for timing frames. Headless: the frame clock, 0 until the
// first dispatch, rounded down to whole milliseconds. Otherwise (the desktop,
// or no platform started): the wall clock, seconds x 1000 plus microseconds /
// 1000 of gettimeofday.
int64_t OVTV_SYSTEM_GetTimeMilliseconds(void);
// Seconds since the epoch, as time() counts them, for the calendar. Headless
// with --date: local noon of that day plus the frame clock's whole seconds;
// otherwise the wall clock.
int64_t OVTV_SYSTEM_GetCalendarTime(void);
// The seed for the game's random numbers. Headless: --seed (default 1);
// otherwise the time of day in seconds.
uint32_t OVTV_SYSTEM_GetRandomSeed(void);
// The samples per pixel the game's surface asks for, 0 or 4: --samples, or
// else 4 unless a throwaway context on the default EGL display reports a
// software rasteriser; before the platform is started 4, as on the television.
int OVTV_SYSTEM_GetSurfaceSamples(void);

// ---- Media ------------------------------------------------------------------

// 0 music, 1 voice, 2 to 7 effects.
typedef int32_t OVTV_CHANNEL;
#define OVTV_MEDIA_CHANNEL_COUNT 8

// Media events.
#define OVTV_MEDIA_EVENT_CHANNEL_FINISHED 1
#define OVTV_MEDIA_EVENT_MUSIC_STARTED 2
#define OVTV_MEDIA_EVENT_NEXT_CHUNK 3
#define OVTV_MEDIA_EVENT_MUSIC_ERROR 0xF000

// The sample format of every buffer and of the mixed output.
#define OVTV_MEDIA_SAMPLE_RATE 16000

typedef void (*OVTV_MEDIA_CALLBACK)(OVTV_CHANNEL channel, int message);

// Kept as given; this build reads none of the values.
typedef struct OVTV_MEDIA_CONFIG {
    int32_t values[4];
} OVTV_MEDIA_CONFIG;

// Needs a started system. 0 on success.
int OVTV_MEDIA_Initialize(OVTV_MEDIA_CALLBACK callback, OVTV_MEDIA_CONFIG const* config);
// 16 kHz, 16-bit signed, mono, native byte order. The bytes are copied. A
// buffer queues behind what the channel is playing; when a buffer starts with
// nothing queued behind it, event 3 asks for the next one; when the channel
// runs dry, event 1 reports it finished.
int OVTV_MEDIA_PlayBuffer(OVTV_CHANNEL channel, void const* bytes, uint32_t length);
// Channel 0 only. The file is a RIFF WAV of 16-bit PCM at 16 kHz, mono or
// stereo (mixed down). It replaces what channel 0 plays and repeats until
// stopped or replaced, as a television's background music does; event 2
// when it starts (once), event 0xF000 when it cannot be read. The
// path "appsrc://" (the application source with no stream) stops channel 0
// quietly, as OVTV_MEDIA_Stop does. The flags are accepted and unused.
int OVTV_MEDIA_PlayFile(OVTV_CHANNEL channel, char const* path, int flags);
// A paused channel keeps its position; a sound started on an idle channel
// starts unpaused.
int OVTV_MEDIA_Pause(OVTV_CHANNEL channel);
int OVTV_MEDIA_Resume(OVTV_CHANNEL channel);
// Drops what the channel plays and any of its events not yet delivered.
int OVTV_MEDIA_Stop(OVTV_CHANNEL channel);
int OVTV_MEDIA_Finalize(void);

// ---- Store ------------------------------------------------------------------

// The content store, standing in for the television's: the folder or zip
// archive of --store. An asset NAME is the folder NAME in it (or the
// archive's entries under "NAME/"); a download copies its plain files, one
// per frame, into the folder the game names. Links, and names that would
// land outside that folder, refuse the whole asset.

// Events, with their value:
// the network test's answer, 1 when connected (the stand-in is always);
#define OVTV_STORE_EVENT_NETWORK 1
// the share of the asset's bytes written, below 1 until the last file is
// written, then exactly 1: the download is complete;
#define OVTV_STORE_EVENT_PROGRESS 2
// the download ended without completing (no store, no such asset, a refused
// entry, a failed write); the folder is removed; value 0.
#define OVTV_STORE_EVENT_STOPPED 3

typedef void (*OVTV_STORE_CALLBACK)(int event, float value);

// Needs a started system; events come from OVTV_SYSTEM_Dispatch, after the
// media events. 0 on success.
int OVTV_STORE_SetCallback(OVTV_STORE_CALLBACK callback);
// Answered by one network event at the next dispatch.
int OVTV_STORE_TestNetwork(void);
// Empties the folder and downloads the asset into it; -1 while a download
// runs. Every other request ends in a progress of 1 or a stopped event.
int OVTV_STORE_Download(char const* assetName, char const* folder);
// Ends a running download with no event and removes what it wrote.
int OVTV_STORE_Cancel(void);

// ---- Log ----------------------------------------------------------------------

// The platform's debug console (standard error here); a headless script's
// wait steps watch its lines.
void OVTV_LOG_DBGPrint(char const* format, ...) __attribute__((format(printf, 1, 2)));

#ifdef __cplusplus
}
#endif
