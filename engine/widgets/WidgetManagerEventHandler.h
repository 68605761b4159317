// What a screen (or any owner of a widget manager) implements to hear the
// widgets' actions and focus changes, reported during the manager's update.
#pragma once

#include "engine/widgets/FocusEvent.h"
#include "engine/widgets/Widget.h"

namespace Tavrin {

class WidgetManagerEventHandler {
public:
    virtual void handleEvent(int widgetId, Widget::WidgetActionRet const& ret, Widget* widget);
    virtual void handleFocus(Widget* widget, FocusEvent event);

protected:
    // Handlers are never deleted through this interface, so it needs no
    // virtual destructor; keeping it protected makes that a compile error.
    ~WidgetManagerEventHandler() = default;
};

} // namespace Tavrin
