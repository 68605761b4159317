// The program entry: starts the television platform, its media service and
// the drawing surface, runs the game, and shuts everything down in order.
// Each shut-down step is printed to the platform's debug log. Besides the
// platform's own arguments (platform/ovtv.h) it reads --log-level=LEVEL
// (game/main/LogLevelOption.h).
#include "game/app/ChipFamily.h"
#include "game/app/CustomCursor.h"
#include "game/app/FramebufferExtension.h"
#include "game/app/GameSettings.h"
#include "game/app/OpenGLES.h"
#include "game/app/PlatformCallbacks.h"
#include "game/app/PlatformLogBridge.h"
#include "game/main/DeveloperOption.h"
#include "game/main/LogLevelOption.h"
#include "game/main/ShutDown.h"
#include "game/main/game.h"
#include "platform/ovtv.h"

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>

namespace {

// The game needs a deeper stack than the usual 8 MiB.
rlim_t const STACK_SIZE = 24 * 1024 * 1024;

// Raises the soft stack limit when it is lower; false when the limits cannot be read.
bool raiseStackLimit(rlimit& original)
{
    if (getrlimit(RLIMIT_STACK, &original) != 0)
        return false;
    if (original.rlim_cur != RLIM_INFINITY && original.rlim_cur < STACK_SIZE) {
        rlimit raised = original;
        raised.rlim_cur = STACK_SIZE;
        if (setrlimit(RLIMIT_STACK, &raised) != 0)
            OVTV_LOG_DBGPrint("main: the stack limit stays at %lu bytes\n",
                              static_cast<unsigned long>(original.rlim_cur));
    }
    return true;
}

void readChipFamily()
{
    char info[512] = {};
    OVTV_SYSTEM_GetSystemInfo(info, sizeof(info));
    Varno::ChipFamily::applySystemInfo(info);
}

void installCursor()
{
    if (Varno::CustomCursor::fill(cc, std::getenv("PWD")))
        OVTV_LOG_DBGPrint("%s: custom cursor name = %s\n", "main", cc.path);
    else
        OVTV_LOG_DBGPrint("%s: no custom cursor image: PWD is unset or too long\n", "main");
    // A record without a path still selects the custom shape; the platform
    // then keeps a cursor the player can follow.
    OVTV_SYSTEM_SetCustomCursor(&cc);
    OVTV_SYSTEM_SetCursorShape(OVTV_CURSOR_SHAPE_CUSTOM, 0, 0);
    OVTV_LOG_DBGPrint("main: cursor shape %d\n", OVTV_CURSOR_SHAPE_CUSTOM);
}

} // namespace

int main(int argc, char** argv)
{
    Varno::PlatformLogBridge::install();
    if (!Varno::LogLevelOption::apply(argc, argv))
        return 1;
    Varno::DeveloperOption::apply(argc, argv);
    rlimit stackLimit = {};
    bool const stackLimitKnown = raiseStackLimit(stackLimit);

    // Pointers now; usable once the context is current.
    Varno::fetchFramebufferExtension();

    OVTV_SYSTEM_CALLBACKS const callbacks = {MsgEventHandler, KeyEventCallback, MouseEventCallback};
    if (OVTV_SYSTEM_Initialize(argc, argv, &callbacks) != 0)
        return 1;
    readChipFamily();
    OVTV_MEDIA_CONFIG const mediaConfig = {{1, 5, 0, 20}};
    if (OVTV_MEDIA_Initialize(_MediaEventCallback, &mediaConfig) != 0) {
        OVTV_SYSTEM_Finalize();
        return 1;
    }
    int const graphics = OpenGLES_Initialize(1280, 720, 32, OVTV_SYSTEM_GetSurfaceSamples() != 0 ? 1 : 0);
    installCursor();

    if (graphics == 1)
        Game_Run();
    else
        OVTV_LOG_DBGPrint("main: no graphics, the game does not run\n");

    Varno::shutDown(stackLimitKnown ? &stackLimit : nullptr);
    return 0;
}
