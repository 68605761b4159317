// The handheld-style calls on this television: C library file streams, the
// shell's loop flags, and no-ops where input comes from platform callbacks.
#include "game/app/s3e_shims.h"

#include "game/app/FrameLoopFlags.h"

#include <sys/stat.h>

// Existence is tested by opening, so a file that is there but may not be read counts as absent.
int32_t s3eFileCheckExists(char const* path)
{
    if (path == nullptr)
        return 0;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return 0;
    std::fclose(file);
    return 1;
}

int32_t s3eFileDelete(char const* path)
{
    if (path == nullptr)
        return 1;
    return std::remove(path) == 0 ? 0 : 1;
}

int32_t s3eFileMakeDirectory(char const* path)
{
    if (path == nullptr)
        return 1;
    // mkdir strips the bits of the creation mask from its mode: under a mask of 022, 0777 would
    // become 0755. The mask belongs to the whole process, so it is put back at once, whether or
    // not the folder was made.
    mode_t const previous = umask(0);
    int const result = mkdir(path, 0777);
    umask(previous);
    return result == 0 ? 0 : 1;
}

int32_t s3eFileGetSize(FILE* file)
{
    if (file == nullptr)
        return -1;
    long const position = std::ftell(file);
    if (position < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    long const end = std::ftell(file);
    std::fseek(file, position, SEEK_SET);
    // A failed ftell yields -1, which is already the error result, so it needs no check of its
    // own.
    return static_cast<int32_t>(end);
}

uint32_t s3eFileRead(void* buffer, uint32_t elementSize, uint32_t count, FILE* file)
{
    if (buffer == nullptr || file == nullptr)
        return 0;
    // The limit is in bytes while count is in elements. With 40 bytes left, a request for 100
    // elements of 4 bytes is cut to 40, and fread then stops at the 10 that are there. For
    // one-byte elements the cut is exact.
    long const position = std::ftell(file);
    if (position >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
        long const end = std::ftell(file);
        std::fseek(file, position, SEEK_SET);
        // A position beyond the end, or a failed ftell, leaves count as the caller gave it.
        if (end >= position) {
            unsigned long const left = static_cast<unsigned long>(end - position);
            if (left < count)
                count = static_cast<uint32_t>(left);
        }
    }
    // A stream that cannot seek is read as asked.
    return static_cast<uint32_t>(std::fread(buffer, elementSize, count, file));
}

uint32_t s3eFileWrite(void const* buffer, uint32_t elementSize, uint32_t count, FILE* file)
{
    if (buffer == nullptr || file == nullptr)
        return 0;
    return static_cast<uint32_t>(std::fwrite(buffer, elementSize, count, file));
}

int32_t s3eDeviceCheckQuitRequest()
{
    return iDeviceExit != 0 ? 1 : 0;
}

void s3eDeviceRequestQuit()
{
    OpenGLES_Stop();
}

int32_t s3eDeviceYield(int32_t)
{
    return 0;
}

int32_t s3eKeyboardGetState(int32_t key)
{
    return key;
}

int32_t s3eKeyboardUpdate()
{
    return 0;
}

int32_t s3ePointerRegister(s3eCallback, void*)
{
    return 0;
}

int32_t s3ePointerUnRegister(s3eCallback)
{
    return 0;
}

int32_t s3ePointerUpdate()
{
    return 0;
}

int32_t s3eSurfaceGetInt(int32_t)
{
    return 0;
}
