// The focus changes a widget manager reports to its event handler.
#pragma once

namespace Tavrin {

enum FocusEvent {
    FE_ACCEPTED_DOWN = 0,
    FE_ACCEPTED_ENTERED = 1, // also after taking the finger from another widget
    FE_RELEASED_LEFT = 2,
    FE_RELEASED_MOVED = 3,
    FE_RELEASED_STAYED = 4,
    FE_RELEASED_UP = 5,
    FE_LOST = 6 // a widget of higher precedence took the finger
};

} // namespace Tavrin
