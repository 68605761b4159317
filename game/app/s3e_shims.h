// The handheld-style device, file, pointer, keyboard and surface calls that
// parts of the engine and game are written against, provided by the program
// itself: files through the C library's streams, input calls as no-ops.
#pragma once

#include <cstdint>
#include <cstdio>

typedef int32_t (*s3eCallback)(void* systemData, void* userData);

// Status results: 0 success, 1 failure.

// 1 when the path opens for reading, else 0.
int32_t s3eFileCheckExists(char const* path);
int32_t s3eFileDelete(char const* path);
// Permissions 0777 whatever the process's creation mask; an existing folder is a failure.
int32_t s3eFileMakeDirectory(char const* path);
// Length in bytes, the stream's position kept; -1 when it cannot be measured.
int32_t s3eFileGetSize(FILE* file);
// Asks for no more elements than there are bytes left, so a count larger than
// the rest of the file is not an error. Returns the elements read.
uint32_t s3eFileRead(void* buffer, uint32_t elementSize, uint32_t count, FILE* file);
uint32_t s3eFileWrite(void const* buffer, uint32_t elementSize, uint32_t count, FILE* file);

// 1 once the platform asked the program to quit; the game's own request does not count.
int32_t s3eDeviceCheckQuitRequest();
// Ends the frame loop after the current frame.
void s3eDeviceRequestQuit();
// Does not sleep: the frame loop paces itself.
int32_t s3eDeviceYield(int32_t milliseconds);

// Input arrives through the platform callbacks, so these report nothing.
int32_t s3eKeyboardGetState(int32_t key);
int32_t s3eKeyboardUpdate();
int32_t s3ePointerRegister(s3eCallback callback, void* userData);
int32_t s3ePointerUnRegister(s3eCallback callback);
int32_t s3ePointerUpdate();
int32_t s3eSurfaceGetInt(int32_t property);
