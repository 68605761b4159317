// The frame loop's run flag and the platform's quit request, shared by the
// program entry that drives the loop and the handheld-style device calls.
#pragma once

// 1 while the frame loop runs.
extern int _gIsRunning;
// 1 once the platform has asked the program to quit.
extern int iDeviceExit;

// The loop ends after the frame that is running.
void OpenGLES_Stop();
