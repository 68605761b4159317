// Draws no cover: slides the leaving screen's widgets out of view in a
// staggered wave, then brings the arriving screen's widgets in the same way.
#pragma once

#include "engine/core/AABB.h"
#include "engine/screens/Transition.h"

#include <map>

namespace Tavrin {

class GameScreen;
class Widget;
class WidgetManager;

class Transition_Widget_Slide : public Transition {
public:
    Transition_Widget_Slide();
    // Empties the widget map; the widgets belong to their screens.
    ~Transition_Widget_Slide() override;

    void setup(float duration) override;
    // "slideDirection" v sends the old widgets along v and brings the new ones
    // in from -v; "startPos" sets both directions to one value; "slideStagger",
    // "widgetSlideIn" and "widgetSlideOut" are on only at 1. Collects the top
    // screen's widgets when the in part runs.
    void setup(float duration, PropertyList const& options) override;
    unsigned int update(float dt) override;
    void draw() override;

    void _populateWidgetManagerMap();
    void _setPositionsByDirection(AABB box);
    void _findWidgetsInAABB();
    void _updateWidgetManagers(float dt);
    void _offsetWidgetManagers(Vector2 const& offset);

    bool mInPhase;   // true until the covered phase has been reported
    bool mRevealing; // set together with reporting the covered phase
    bool mArrivalStarted; // the arriving screen's widgets have been collected
    // Pixels: where the sweep starts, the widgets' box centre, where it ends.
    Vector2 mInStart;
    Vector2 mCentre;
    Vector2 mOutEnd;
    Vector2 mInDirection;  // in box sizes
    Vector2 mOutDirection; // in box sizes
    Vector2 mCurrent;
    // A widget starts its motion when its position lies in this box.
    AABB mSweepBox;
    int mHighestWidgetIndex;
    // Stored only: the widgets always come from the top screen.
    int mNumScreensInStack;
    bool mStagger;
    // Seconds of motion left per collected widget; -1 not yet started.
    std::map<Widget*, float> mWidgetTimers;
    // The screen and manager the map was filled from; the widgets are touched
    // only while that screen is stacked with that manager and they hang in it.
    WidgetManager* mWidgetSource;
    GameScreen* mSourceScreen;

private:
    // Seconds one widget takes to move.
    float _motionTime() const;
    // The motion of a widget over its whole run, from a to b.
    void _motionEnds(Vector2& a, Vector2& b) const;
    void _moveSweep(Vector2 const& current);
    // Caption drawn colour between two colours, clamped per channel.
    void _blendCaption(Color const& from, Color const& to, float t);
    // Drops the widgets that have left their manager, or all of them when
    // their screen has left the stack, so none is touched after it is gone.
    void _forgetLostWidgets();
    // Puts every arriving widget that has not finished its motion in its place.
    void _settleArrivals();
    // A direction option with two finite numbers; anything else keeps the default.
    static bool _readDirection(PropertyList const& options, std::string const& key, Vector2& value);
    // part / whole limited to [0, 1], 0 when not above 0; a whole of 0 or less
    // gives 1 for a positive part, as the division would.
    static float _fraction(float part, float whole);
};

} // namespace Tavrin
