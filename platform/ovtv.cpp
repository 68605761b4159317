// The open API's entry points, each handed to the one platform instance.
#include "platform/ovtv.h"

#include "platform/Platform.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

using Ovtv::Platform;

// The definitions get their C linkage from the declarations in ovtv.h. One whose parameters
// differed from its declaration would become a separate C++ overload, and callers of the declared
// function would fail to link.
int OVTV_SYSTEM_Initialize(int argc, char** argv, OVTV_SYSTEM_CALLBACKS const* callbacks)
{
    return Platform::instance().initialize(argc, argv, callbacks);
}

int OVTV_SYSTEM_GetSystemInfo(char* buffer, size_t size) { return Platform::instance().getSystemInfo(buffer, size); }

int OVTV_SYSTEM_GetDisplayId(OVTV_DISPLAY_ID* displayId) { return Platform::instance().getDisplayId(displayId); }

int OVTV_SYSTEM_IsOffscreen(void) { return Platform::instance().isOffscreen(); }

int OVTV_SYSTEM_SetResolution(int width, int height) { return Platform::instance().setResolution(width, height); }

int OVTV_SYSTEM_SetCustomCursor(OVTV_SYSTEM_CUSTOM_CURSOR const* cursor)
{
    return Platform::instance().setCustomCursor(cursor);
}

// Only the shape reaches the platform; both parameters are accepted and ignored.
int OVTV_SYSTEM_SetCursorShape(int shape, int param1, int param2)
{
    (void)param1;
    (void)param2;
    return Platform::instance().setCursorShape(shape);
}

int OVTV_SYSTEM_Dispatch(void) { return Platform::instance().dispatch(); }

int OVTV_SYSTEM_Finalize(void) { return Platform::instance().finalize(); }

int64_t OVTV_SYSTEM_GetTimeMilliseconds(void) { return Platform::instance().timeMilliseconds(); }

int64_t OVTV_SYSTEM_GetCalendarTime(void) { return Platform::instance().calendarTime(); }

uint32_t OVTV_SYSTEM_GetRandomSeed(void) { return Platform::instance().randomSeed(); }

int OVTV_SYSTEM_GetSurfaceSamples(void) { return Platform::instance().surfaceSamples(); }

int OVTV_MEDIA_Initialize(OVTV_MEDIA_CALLBACK callback, OVTV_MEDIA_CONFIG const* config)
{
    return Platform::instance().mediaInitialize(callback, config);
}

int OVTV_MEDIA_PlayBuffer(OVTV_CHANNEL channel, void const* bytes, uint32_t length)
{
    return Platform::instance().playBuffer(channel, bytes, length);
}

int OVTV_MEDIA_PlayFile(OVTV_CHANNEL channel, char const* path, int flags)
{
    (void)flags;
    return Platform::instance().playFile(channel, path);
}

int OVTV_MEDIA_Pause(OVTV_CHANNEL channel) { return Platform::instance().pause(channel); }

int OVTV_MEDIA_Resume(OVTV_CHANNEL channel) { return Platform::instance().resume(channel); }

int OVTV_MEDIA_Stop(OVTV_CHANNEL channel) { return Platform::instance().stop(channel); }

int OVTV_MEDIA_Finalize(void) { return Platform::instance().mediaFinalize(); }

int OVTV_STORE_SetCallback(OVTV_STORE_CALLBACK callback) { return Platform::instance().storeSetCallback(callback); }

int OVTV_STORE_TestNetwork(void) { return Platform::instance().storeTestNetwork(); }

int OVTV_STORE_Download(char const* assetName, char const* folder)
{
    return Platform::instance().storeDownload(assetName, folder);
}

int OVTV_STORE_Cancel(void) { return Platform::instance().storeCancel(); }

// Formats the text once, then gives the same characters to standard error and to the platform. No
// newline is added, so the caller's format must bring its own.
void OVTV_LOG_DBGPrint(char const* format, ...)
{
    // A null format prints nothing and does not reach the platform either.
    if (format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    std::vector<char> text(1024);
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy, taken before that
    // call.
    va_copy(again, args);
    int const length = vsnprintf(text.data(), text.size(), format, args);
    // length leaves out the terminating NUL: 1023 characters fit the 1024 bytes, while 1024 need a
    // second pass with 1025. The size is cast to int because in an unsigned comparison a negative
    // length would look huge and lead to a resize.
    if (length >= static_cast<int>(text.size())) {
        text.resize(static_cast<size_t>(length) + 1);
        vsnprintf(text.data(), text.size(), format, again);
    }
    // Both lists are ended before the early return below, so a formatting error leaves neither
    // open.
    va_end(again);
    va_end(args);
    if (length < 0)
        return;
    // Written as plain text, not as a format, so a percent sign that came in through an argument
    // is not interpreted again.
    fputs(text.data(), stderr);
    Platform::instance().printed(text.data());
}
