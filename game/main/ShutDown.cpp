// The shut-down steps of the program entry.
#include "game/main/ShutDown.h"

#include "engine/sound/SoundManager.h"
#include "game/app/OpenGLES.h"
#include "platform/ovtv.h"

#include <unistd.h>

namespace Varno {

namespace {

// Takes the program down in a fixed order, with two half-second pauses around the stopping of the
// sound, and puts the stack limit back last through a helper.
void restoreStackLimit(rlimit const& original)
{
    rlimit current;
    if (getrlimit(RLIMIT_STACK, &current) != 0)
        return;
    // Only the soft value is replaced. The hard limit just read is written back unchanged, because
    // an ordinary process cannot raise a hard limit once it is lowered.
    current.rlim_cur = original.rlim_cur;
    setrlimit(RLIMIT_STACK, &current);
}

} // namespace

void shutDown(rlimit const* originalStackLimit)
{
    OpenGLES_Finalize();
    OVTV_LOG_DBGPrint("main: shut-down: graphics released\n");
    OVTV_SYSTEM_SetCursorShape(OVTV_CURSOR_SHAPE_DEFAULT, 0, 0);
    OVTV_LOG_DBGPrint("main: shut-down: default cursor\n");
    usleep(500000);
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    sounds->stopAllSoundChannels();
    sounds->stopMusic();
    OVTV_LOG_DBGPrint("main: shut-down: sound stopped\n");
    usleep(500000);
    OVTV_MEDIA_PlayFile(0, "appsrc://", 1);
    OVTV_MEDIA_Finalize();
    OVTV_LOG_DBGPrint("main: shut-down: media finalised\n");
    OVTV_SYSTEM_Finalize();
    OVTV_LOG_DBGPrint("main: shut-down: platform finalised\n");
    // Null means there is no known value to return to, so the limit stays as it is.
    if (originalStackLimit != nullptr)
        restoreStackLimit(*originalStackLimit);
    OVTV_LOG_DBGPrint("main: shut-down: stack limit restored\n");
}

} // namespace Varno
