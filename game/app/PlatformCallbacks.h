// The four callbacks through which the television hands the program its
// system messages, remote keys, pointer and media events, and the pointer
// state they keep.
#pragma once

#include "platform/ovtv.h"

// One finger's pointer state, in screen pixels.
struct Touch {
    int x;
    int y;
    bool down;
    int id;
};

// Only record 0 is driven: the remote has one pointer.
extern Touch g_Touches[10];
// Music restarts after a music error since the music last reported it started.
extern int trial;

// 1 custom cursor, 2 default cursor while the game quits, 3 quit, 4 the
// graphics context lost (onGraphicsContextLost). Returns 0.
int MsgEventHandler(int messageType, ...);
// Every cached texture is marked lost, the GL state cache forgets the bindings
// of the objects that went, and the restore screen is pushed over the stack,
// once: a loss while it still runs only marks the textures again.
void onGraphicsContextLost();
// The back key (412) pressed reaches the top screen in the next update. Returns 1.
int KeyEventCallback(int keyCode, int condition, void* extraInfo);
// The select keys (272, 28) press and release finger 0, moves count while it
// is down, the wheel scrolls, and a press of 412 is the back key. Returns 1.
int MouseEventCallback(int x, int y, int keyCode, int condition, void* extraInfo);
void _MediaEventCallback(OVTV_CHANNEL channel, int message);
