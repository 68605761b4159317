// Holds one screen's widgets in a scene graph, turns the screen's touches into
// fingers offered to widgets by precedence, updates the widgets once a frame
// and reports their actions and focus changes to the screen.
#pragma once

#include "engine/core/AABB.h"
#include "engine/core/Noncopyable.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/SceneGraph.h"
#include "engine/widgets/FingerInfo.h"
#include "engine/widgets/FocusEvent.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetManagerEventHandler.h"

#include <map>
#include <memory>
#include <vector>

namespace Tavrin {

class SpriteBatch;

class WidgetManager : public SceneGraph, private Utilities::noncopyable_::noncopyable {
public:
    // The handler is not owned; without one nothing is reported.
    WidgetManager(WidgetManagerEventHandler* handler, Vector2 const& screenSize);
    // Deletes the finger records, then every widget, telling neither.
    ~WidgetManager();

    // A lower priority number receives fingers first. The newest widget
    // comes first among the top-level widgets.
    void addWidget(Widget* widget, int priority);
    // Unlinks a top-level widget without deleting it.
    void removeWidget(Widget* widget);
    void removeAndDestroyWidget(Widget* widget);
    void clearAndDestroyAllWidgets();
    Widget* getWidget(int id);

    // Screen pixels, origin top left. They only record the fingers; offers,
    // focus changes and reports happen in update (a tap that goes down and
    // up between two updates is offered inside touchUp).
    void touchDown(int id, Vector2 pos);
    void touchMoved(int id, Vector2 pos, Vector2 previous);
    void touchUp(int id, Vector2 pos);
    void update(float dt);

    // False also drops every finger, telling their widgets they lost them.
    void ReadyForUserTouches(bool ready);
    void setCustomizeMode(bool on);
    bool isMovingWidget();

    // Only pass the batch on to the widgets; the batch sorts by layer itself.
    void drawAll(SpriteBatch& batch);
    // -1 leaves that end of the range open.
    void drawLayerRange(SpriteBatch& batch, int minLayer, int maxLayer);
    void reloadFonts();
    // The screen size the widgets are laid out for, after the surface changed.
    void setScreenSize(Vector2 const& size);
    // Drops every finger, telling their widgets they lost them; a screen
    // covered by another calls it so no press stays held.
    void _clearFingers();
    // Encloses every widget, shown or not; not valid without widgets.
    AABB getBoundingArea();

    // Where customize mode puts a widget dragged to target within area.
    Vector2 _snapWidget(Widget* widget, Vector2 target, AABB const& area);

    // Called by every widget's destructor: each live manager drops its
    // references to the widget, so no finger names a widget that is gone.
    static void _widgetDestroyed(Widget* widget);

    // The manager's record of a finger that is down, or null.
    FingerInfo const* getFinger(int id) const;
    size_t getFingerCount() const { return fingers.size(); }
    // Off (the default) ignores a second finger while one is down.
    void setMultiTouch(bool on) { multiTouch = on; }
    bool isMultiTouch() const { return multiTouch; }
    bool isAcceptingTouches() const { return acceptingTouches; }
    bool isCustomizeMode() const { return customizeMode; }
    // A widget was picked or moved since customize mode was last set.
    bool isCustomizeChanged() const { return customizeChanged; }
    // Finger minus widget position at the pick, by picked widget.
    std::map<Widget*, Vector2> const& getGrabOffsets() const { return grabOffsets; }
    Vector2 const& getScreenSize() const { return screenSize; }
    // The largest id among the widgets added; -1 before any.
    int getHighestWidgetId() const { return highestWidgetId; }
    WidgetManagerEventHandler* getEventHandler() const { return eventHandler; }

private:
    WidgetManagerEventHandler* eventHandler;
    std::map<int, FingerInfo*> fingers; // owned records, by finger id
    bool customizeMode;
    bool customizeChanged;
    std::map<Widget*, Vector2> grabOffsets;
    Vector2 screenSize;
    bool multiTouch;
    int highestWidgetId;
    bool acceptingTouches;

    // Widgets being visited while widget or handler code runs; a widget
    // destroyed meanwhile becomes a null entry instead of a dangling one.
    class OpenWalk {
    public:
        explicit OpenWalk(WidgetManager& manager);
        ~OpenWalk();
        OpenWalk(OpenWalk const&) = delete;
        OpenWalk& operator=(OpenWalk const&) = delete;

        // The manager's buffer for this depth of walk.
        std::vector<Widget*>& widgets;

    private:
        WidgetManager& mManager;
    };

    // The buffer of the next walk, emptied; kept from walk to walk.
    std::vector<Widget*>& _walkBuffer();

    void _forgetWidget(Widget* widget);
    void _collectDepthFirst(std::vector<Widget*>& out);
    void _collectBreadthFirst(std::vector<Widget*>& out);
    // Visible widgets under pos, in depth-first order or sorted by priority;
    // with a holder, only those that may take its finger from it.
    void _collectCandidates(Vector2 const& pos, bool byPriority, Widget const* holder, std::vector<Widget*>& out);
    bool _hitTest(Widget* widget, Vector2 const& pos);
    static void _refreshBounds(Widget* widget);
    FingerInfo* _finger(int id);
    std::vector<int> _fingerIds() const;
    void _report(Widget* widget, FocusEvent event);

    void _offerFinger(int id, bool asNewFinger, bool byPriority);
    bool _offerSteal(int id, Widget* holder);
    void _releaseFocus(int id, Widget* holder, FocusEvent event);
    void _releaseFingerUp(int id);
    void _deleteFinger(int id);
    void _updateHeldFinger(int id);
    void _updateFreeFinger(int id);
    void _customizeUpdate();
    // "%i" reading of a widget's name; 0 when it does not read.
    static int _parseWidgetId(char const* name);

    std::vector<std::vector<Widget*>*> mOpenWalks;
    // One per depth of nested walks, so that a warm frame allocates nothing.
    std::vector<std::unique_ptr<std::vector<Widget*>>> mWalkBuffers;
    std::vector<PCSNode*> mWalkStack;
    static std::vector<WidgetManager*> sLiveManagers;
};

} // namespace Tavrin
