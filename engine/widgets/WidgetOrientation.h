// How a widget is turned on the screen: a base drawing angle, and for the two
// landscape values width and height swapped in its bounds.
#pragma once

namespace Tavrin {

enum WidgetOrientation : int {
    WO_PORTRAIT_DOWN = 0,  // 180 degrees
    WO_PORTRAIT_UP = 1,    // 0 degrees; every widget class starts with this
    WO_LANDSCAPE_DOWN = 2, // 270 degrees, axes swapped
    WO_LANDSCAPE_UP = 3    // 90 degrees, axes swapped
};

} // namespace Tavrin
