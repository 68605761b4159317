// Shared ground for the input widgets' tests: a multi-touch widget manager
// whose handler keeps every report, and short calls that play touches and
// frames the way the platform and a screen would.
#pragma once

#include "engine/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace TestSupport {

class ReportLog : public Tavrin::WidgetManagerEventHandler {
public:
    struct Event {
        int id;
        Tavrin::Widget::WidgetActionRet ret;
        Tavrin::Widget* widget;
    };

    void handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override
    {
        events.push_back({widgetId, ret, widget});
        if (onEvent)
            onEvent(widgetId, ret, widget);
    }
    void handleFocus(Tavrin::Widget* widget, Tavrin::FocusEvent event) override
    {
        focus.push_back({widget, event});
        if (onFocus)
            onFocus(widget, event);
    }

    std::vector<Event> events;
    std::vector<std::pair<Tavrin::Widget*, Tavrin::FocusEvent>> focus;
    std::function<void(int, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget*)> onEvent;
    std::function<void(Tavrin::Widget*, Tavrin::FocusEvent)> onFocus;
};

class GestureFixture : public ::testing::Test {
protected:
    GestureFixture() { manager.setMultiTouch(true); }

    void down(int id, float x, float y) { manager.touchDown(id, Tavrin::Vector2(x, y)); }
    void move(int id, float x, float y) { manager.touchMoved(id, Tavrin::Vector2(x, y), Tavrin::Vector2()); }
    void up(int id) { manager.touchUp(id, Tavrin::Vector2()); }

    // One manager update; the reports it produced.
    std::vector<ReportLog::Event> frame(float dt = 1.0f / 60.0f)
    {
        log.events.clear();
        manager.update(dt);
        return log.events;
    }

    // Declared before the manager: the manager reports into it while it lives.
    ReportLog log;
    Tavrin::WidgetManager manager{&log, Tavrin::Vector2(1280, 720)};
};

} // namespace TestSupport
