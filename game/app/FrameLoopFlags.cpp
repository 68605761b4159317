// The frame loop's run flag and the platform's quit request.
#include "game/app/FrameLoopFlags.h"

int _gIsRunning = 0;
int iDeviceExit = 0;

void OpenGLES_Stop()
{
    _gIsRunning = 0;
}
