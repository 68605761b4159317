// The handler's defaults hear nothing, so an owner overrides only what it needs.
#include "engine/widgets/WidgetManagerEventHandler.h"

namespace Tavrin {

void WidgetManagerEventHandler::handleEvent(int, Widget::WidgetActionRet const&, Widget*) {}

void WidgetManagerEventHandler::handleFocus(Widget*, FocusEvent) {}

} // namespace Tavrin
