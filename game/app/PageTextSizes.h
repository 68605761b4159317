// One text size per page and role: the widgets a page shows side by side in
// one role (its captions and buttons, a row of buttons, the lines of a text)
// take the smallest scale any of them fitted at, so a word that had to shrink
// shrinks its whole row alike. The groups of each shipped layout are listed
// here once, for its screen and for the checks of the layouts.
#pragma once

#include <string>
#include <vector>

namespace Tavrin {
class WidgetManager;
} // namespace Tavrin

namespace Varno {

class PageTextSizes {
public:
    struct Range {
        int first;
        int last; // inclusive
    };
    struct Group {
        std::vector<Range> ranges;
        // -1 buttons and labels, 1 buttons, 10 labels, as setTextToSmallestScale takes.
        int widgetType;
        // Labels first wrap their texts over the lines their boxes hold, so a
        // long sentence takes a second line rather than a smaller size.
        bool wrap;
    };

    // The groups of a layout, by its file name with or without its folder;
    // none for a layout whose texts each keep their own fit.
    static std::vector<Group> const& groupsOf(std::string const& layoutFile);
    // Evens out every group of the layout over the manager's widgets.
    static void apply(std::string const& layoutFile, Tavrin::WidgetManager* manager);
    // The widgets of the group that have text take the smallest scale among
    // them (after wrapping, for a wrapping group); those without text take
    // it too, for the text they get later.
    static void even(Tavrin::WidgetManager* manager, Group const& group);
};

} // namespace Varno
