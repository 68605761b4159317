// One finger that is down, as the widget manager tracks it and offers it to
// widgets. The manager writes every field; widgets read them.
#pragma once

#include "engine/core/Vector2.h"

namespace Tavrin {

class Widget;

struct FingerInfo {
    enum {
        FS_DOWN = 0,  // new, not yet offered
        FS_MOVED = 1, // moved since the last update
        FS_STAYED = 3 // down and still since the last update
    };

    int state = FS_DOWN;
    Vector2 curPos;  // screen pixels, origin top left
    Vector2 lastPos; // where the last update that handled a move left it
    Widget* focusWidget = nullptr; // the widget holding the finger, or none
};

} // namespace Tavrin
