// The kinds of widget; layout files name them by the identifiers' text, which
// the widget base maps back to these values.
#pragma once

namespace Tavrin {

enum WidgetType {
    WT_CLASSIC_CONTROLS = 0,
    WT_PUSH_BUTTON = 1,
    WT_TIMED_BUTTON = 2,
    WT_SPINNER = 3,
    WT_COLOR_PICKER = 4,
    WT_ICON_LIST = 5,
    WT_CANVAS = 6,
    WT_MANIPULATOR = 7,
    WT_TOGGLE = 8,
    WT_SLIDER = 9,
    WT_LABEL = 10,
    WT_PROGRESS_BAR = 11,
    WT_MOVING_TEXT_BOX = 12,
    WT_SLIDEWHEEL = 13,
    WT_SCROLLABLE_SET = 14,
    WT_SCROLLABLE_GROUP = 15,
    WT_GROUP = 16,
    WT_FINGER_CATCHER = 17
};

} // namespace Tavrin
