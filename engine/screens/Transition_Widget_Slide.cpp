// An invisible box sweeps over the top screen's widgets; each widget it reaches
// eases one box size away. The first half sends the leaving screen's widgets
// out, the second brings the arriving screen's widgets back in.
#include "engine/screens/Transition_Widget_Slide.h"

#include "engine/core/Logger.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/screens/GameScreen.h"
#include "engine/screens/ScreenManager.h"
#include "engine/screens/TransitionHelper.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/screens/TransitionPhase.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

namespace Tavrin {

namespace {

// Every widget hanging under the manager's root, however deep.
std::vector<Widget*> widgetsIn(WidgetManager* manager)
{
    // Depth first with an explicit stack, so a deep tree costs no recursion. The root itself is
    // not returned. The manager must not be null, since it is followed at once.
    std::vector<Widget*> found;
    std::vector<PCSNode*> stack;
    if (manager->mRoot != nullptr && manager->mRoot->mFirstChild != nullptr)
        stack.push_back(manager->mRoot->mFirstChild);
    while (!stack.empty()) {
        PCSNode* node = stack.back();
        stack.pop_back();
        // A node that is not a widget is left out of the result, but its children are still
        // walked.
        if (Widget* widget = dynamic_cast<Widget*>(node))
            found.push_back(widget);
        // The sibling goes on before the child, so the child comes off first and a subtree is
        // finished before the next sibling starts.
        if (node->mNextSibling != nullptr)
            stack.push_back(node->mNextSibling);
        if (node->mFirstChild != nullptr)
            stack.push_back(node->mFirstChild);
    }
    return found;
}

// The id a widget's node name stands for; false for a name that is not
// exactly the decimal text of an id.
bool widgetId(Widget const* widget, int& id)
{
    char const* name = widget->mName;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise reject a
    // good name.
    errno = 0;
    long const value = std::strtol(name, &end, 10);
    if (end == name || *end != '\0' || errno != 0 || value < INT_MIN || value > INT_MAX)
        return false;
    id = static_cast<int>(value);
    // strtol also accepts leading blanks, a plus sign and leading zeros. Building the name again
    // from the id and comparing turns those spellings away.
    return Widget::_generateWidgetName(id) == name;
}

// Addresses are compared, never followed: the screen may be gone.
bool isStacked(GameScreen const* screen, WidgetManager const* manager)
{
    for (GameScreen* stacked : ScreenManager::mScreenStack) {
        // The manager is read through the stack's own pointer. Comparing it as well catches a new
        // screen that was allocated at the old one's address.
        if (stacked == screen)
            return stacked->getWidgetManager() == manager;
    }
    return false;
}

} // namespace

Transition_Widget_Slide::Transition_Widget_Slide()
    : mInPhase(true)
    , mRevealing(false)
    , mArrivalStarted(false)
    , mInDirection(0.0f, 1.0f)
    , mOutDirection(0.0f, -1.0f)
    , mHighestWidgetIndex(-1)
    , mNumScreensInStack(-1)
    , mStagger(true)
    , mWidgetSource(nullptr)
    , mSourceScreen(nullptr)
{
    // A virtual call in a constructor stays in this class, so this runs the setup below even for a
    // derived object.
    setup(0.0f);
}

Transition_Widget_Slide::~Transition_Widget_Slide()
{
    mWidgetTimers.clear();
    mWidgetSource = nullptr;
    mSourceScreen = nullptr;
}

void Transition_Widget_Slide::setup(float duration)
{
    mElapsed = 0.0f;
    mPauseLength = 0.0f;
    mCovered = false;
    mRevealing = false;
    mDuration = TransitionHelper::sanitiseSeconds(duration, "widget slide duration");
    mHighestWidgetIndex = -1;
    mNumScreensInStack = -1;
    mArrivalStarted = false;
    mInDirection = Vector2(0.0f, 1.0f);
    mOutDirection = Vector2(0.0f, -1.0f);
    // Must be true before the widgets are collected: _setPositionsByDirection and _motionEnds both
    // choose their points by it.
    mInPhase = true;
    mStagger = true;
    // A new run never touches the widgets of an earlier one.
    mWidgetTimers.clear();
    mWidgetSource = nullptr;
    mSourceScreen = nullptr;
}

void Transition_Widget_Slide::setup(float duration, PropertyList const& options)
{
    // The common reading runs our setup(duration) first.
    Transition::setup(duration, options);
    // Done after the common reading, because setup(duration) has just put the pause back to 0 and
    // the end of the run is computed from it.
    mPauseLength = TransitionHelper::sanitiseSeconds(mPauseLength, "widget slide pause");

    TransitionHelper::readInt(options, tk_highestWidgetIndex, mHighestWidgetIndex);
    TransitionHelper::readInt(options, tk_numScreensInStack, mNumScreensInStack);
    Vector2 direction;
    if (_readDirection(options, tk_slideDirection, direction)) {
        mInDirection = direction;
        mOutDirection = -direction;
    }
    // One key text serves both directions.
    if (_readDirection(options, tk_slideDirectionIn, direction)) {
        // Read second, so it wins over the slide direction when both are given. With equal
        // directions the old widgets leave on the same side from which the new ones enter.
        mInDirection = direction;
        mOutDirection = direction;
    }
    TransitionHelper::readFlag(options, tk_slideStagger, mStagger);
    TransitionHelper::readFlag(options, tk_widgetSlideIn, mTransitionIn);
    TransitionHelper::readFlag(options, tk_widgetSlideOut, mTransitionOut);

    // The screen being left is on top now.
    if (mTransitionIn)
        _populateWidgetManagerMap();
    mCurrent = mInStart;
}

unsigned int Transition_Widget_Slide::update(float dt)
{
    mElapsed += dt;
    // Comes before anything that touches the map, since a screen or widget may have gone since the
    // last frame.
    _forgetLostWidgets();
    float const half = mDuration * 0.5f;
    float const quarter = mDuration * 0.25f;

    if (!mRevealing) {
        if (!mCovered && mElapsed < half) {
            if (mTransitionIn) {
                // The sweep crosses the widgets in the first quarter; the caption fades in over the second.
                _moveSweep(mInStart + (mCentre - mInStart) * TransitionHelper::ease(_fraction(mElapsed, quarter)));
                // Before the first quarter is over the part is negative and the fraction 0, so the
                // caption keeps its start colour. With a duration of 2 s it fades from 0.5 s to 1
                // s.
                _blendCaption(mFontStartColor, mFontColor, _fraction(mElapsed - quarter, half - quarter));
                _findWidgetsInAABB();
                _updateWidgetManagers(dt);
            }
            return TRANSITION_COVERING;
        }
        // Reached by two calls in a row: the first still reports covering, the second covered. The
        // final position is therefore reported once as covering before the switch, and each call
        // moves unfinished widgets on by its dt.
        _moveSweep(mCentre);
        _findWidgetsInAABB();
        _updateWidgetManagers(dt);
        if (!mCovered) {
            mCovered = true;
            return TRANSITION_COVERING;
        }
        // Flipped only after the last leaving motion, because _motionEnds reads it; earlier, the
        // old widgets would be moved by the arrival's distance.
        mInPhase = false;
        mRevealing = true;
        return TRANSITION_COVERED;
    }

    // With a duration of 2 s and a pause of 1 s, the arrival's sweep runs from 2 s to 2.5 s, and a
    // staggered widget reached last has until 3 s to finish.
    if (mElapsed < mDuration + mPauseLength) {
        if (mTransitionOut) {
            if (!mArrivalStarted) {
                // The flush has run: the arriving screen is on top.
                _populateWidgetManagerMap();
                if (!mStagger)
                    mSweepBox = AABB(mOutEnd, mOutEnd + ScreenCoord::sScreenSize);
                // Must follow the collecting, which measures the widgets at their resting places.
                // Moved one box size out, they wait there for the sweep and then travel the same
                // distance back.
                _offsetWidgetManagers(mOutEnd - mCentre);
                mArrivalStarted = true;
            }
            // Stays 0 during the pause, so the sweep rests at the centre until the pause is over.
            float const t = _fraction(mElapsed - half - mPauseLength, quarter);
            _moveSweep(mCentre + (mOutEnd - mCentre) * TransitionHelper::ease(t));
            _blendCaption(mFontColor, mFontStartColor, t);
            _findWidgetsInAABB();
            _updateWidgetManagers(dt);
        }
        return TRANSITION_REVEALING;
    }

    if (mTransitionOut) {
        // Without an arrival the map still holds the leaving screen's widgets,
        // which the flush has usually deleted: they are not moved again.
        if (!mArrivalStarted)
            mWidgetTimers.clear();
        // The same order as in the other phases: move the sweep, start what it reaches, then
        // advance the motions. A widget started here already moves in this frame.
        _moveSweep(mOutEnd);
        _findWidgetsInAABB();
        _updateWidgetManagers(dt);
        // A long last frame, or widgets the sweep never reached, must not leave
        // the new screen with widgets out of place once the transition is gone.
        _settleArrivals();
    }
    return TRANSITION_DONE;
}

void Transition_Widget_Slide::draw()
{
    // These factors expect colours already multiplied by their alpha. Only the caption is drawn
    // here; the widgets are merely moved.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mSpriteBatch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
    TransitionHelper::setOverlayProjection();
    _drawFont();
    mSpriteBatch.flush();
}

void Transition_Widget_Slide::_populateWidgetManagerMap()
{
    mWidgetTimers.clear();
    mWidgetSource = nullptr;
    mSourceScreen = nullptr;
    AABB box;

    GameScreen* top = ScreenManager::peekTop();
    WidgetManager* manager = top != nullptr ? top->getWidgetManager() : nullptr;
    if (manager == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_TRACE, "Transition_Widget_Slide: the top screen has %s; nothing to slide",
                       top == nullptr ? "not been stacked" : "no widget manager");
    } else {
        mWidgetSource = manager;
        mSourceScreen = top;
        // The option can raise the limit but not lower it below the manager's own highest id.
        int const highest = std::max(manager->getHighestWidgetId(), mHighestWidgetIndex);
        // Only ids that some widget carries: a large index option costs nothing.
        std::set<int> ids;
        for (Widget* widget : widgetsIn(manager)) {
            int id = 0;
            if (widgetId(widget, id) && id >= 0 && id <= highest)
                ids.insert(id);
        }
        for (int id : ids) {
            Widget* widget = manager->getWidget(id);
            // A group gets no timer and does not widen the box; widgets inside it are collected by
            // their own ids.
            if (widget == nullptr || widget->getWidgetType() == WT_GROUP)
                continue;
            mWidgetTimers[widget] = -1.0f;
            // A dirty transform means the stored bounds may be out of date, and the box would be
            // measured from them.
            if (widget->mWorldPosDirty || widget->mWorldScaleDirty || widget->mWorldAngleDirty)
                widget->_updateAABB();
            box.expandToInclude(widget->getBounds());
        }
    }
    // Also runs when nothing was collected, so the sweep's points are set for this phase.
    _setPositionsByDirection(box);
}

void Transition_Widget_Slide::_setPositionsByDirection(AABB box)
{
    // Including the screen makes the box at least screen sized, so a direction of length 1 along
    // an axis moves widgets by at least the full screen in that axis.
    box.expandToInclude(AABB(Vector2(0.0f, 0.0f), ScreenCoord::sScreenSize));
    Vector2 const size = box.max - box.min;
    Vector2 const centre = box.min + size * 0.5f;
    // For widgets inside a 1280 by 720 screen and an in direction of (0, 1), the centre is (640,
    // 360) and the start (640, 1080). The sweep box then begins at y 720 to 1440, just below the
    // screen, and rises over the lowest widgets first.
    mInStart = centre + size * mInDirection;
    mOutEnd = centre + size * mOutDirection;
    mCentre = centre;
    mCurrent = mInPhase ? mInStart : mCentre;
    mSweepBox = AABB(mCurrent - size * 0.5f, mCurrent + size * 0.5f);
}

void Transition_Widget_Slide::_findWidgetsInAABB()
{
    float const time = _motionTime();
    for (auto& entry : mWidgetTimers) {
        // Exactly -1 marks a widget still waiting. Running timers are above 0 and finished ones
        // are 0, so no widget is started twice.
        if (entry.second != -1.0f || !mSweepBox.contains(entry.first->getWorldPosition()))
            continue;
        entry.second = time;
        if (time <= 0.0f) {
            // A motion of no length happens at once.
            Vector2 a;
            Vector2 b;
            _motionEnds(a, b);
            entry.first->applyPositionOffset(a - b);
        }
    }
}

void Transition_Widget_Slide::_updateWidgetManagers(float dt)
{
    float const time = _motionTime();
    Vector2 a;
    Vector2 b;
    _motionEnds(a, b);
    for (auto& entry : mWidgetTimers) {
        if (!(entry.second > 0.0f))
            continue;
        // The timer counts down, so after minus before is negative and the widget moves by a - b
        // in total: out along the in direction, or back from the out end. With 0.5 s of motion and
        // a first dt of 0.1 s, the fraction falls from 1 to 0.8.
        float const before = TransitionHelper::ease(_fraction(entry.second, time));
        // Stopping at 0 makes the last step end exactly at the target however long the frame was,
        // and marks the widget as finished.
        entry.second = std::max(0.0f, entry.second - dt);
        float const after = TransitionHelper::ease(_fraction(entry.second, time));
        // Only the change since the last frame is applied, so the steps add up to the whole
        // distance without storing a home position.
        entry.first->applyPositionOffset((b - a) * (after - before));
    }
}

void Transition_Widget_Slide::_offsetWidgetManagers(Vector2 const& offset)
{
    // The timers stay as they are, so the widgets still wait for the sweep after being moved.
    for (auto& entry : mWidgetTimers)
        entry.first->applyPositionOffset(offset);
}

float Transition_Widget_Slide::_motionTime() const
{
    // Staggered, the sweep uses one quarter of the duration and each widget's motion another,
    // which together fill a half. Without stagger a motion takes the whole half: 1 s instead of
    // 0.5 s for a duration of 2 s.
    return mStagger ? mDuration * 0.25f : mDuration * 0.5f;
}

void Transition_Widget_Slide::_motionEnds(Vector2& a, Vector2& b) const
{
    if (mInPhase) {
        a = mInStart;
        b = mCentre;
    } else {
        a = mCentre;
        b = mOutEnd;
    }
}

void Transition_Widget_Slide::_moveSweep(Vector2 const& current)
{
    // The box is shifted by the same change as the current point, so its size and its place
    // relative to that point are kept.
    Vector2 const change = current - mCurrent;
    mSweepBox.min += change;
    mSweepBox.max += change;
    mCurrent = current;
}

void Transition_Widget_Slide::_blendCaption(Color const& from, Color const& to, float t)
{
    auto channel = [t](uint8_t a, uint8_t b) {
        // Worked in int because a falling channel gives a negative difference. The cast drops the
        // fraction: halfway from 0 to 255 gives 127, and from 255 to 0 gives 128.
        int const value = int(a) + static_cast<int>((int(b) - int(a)) * t);
        return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
    };
    mFontDrawColor = Color(channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b), channel(from.a, to.a));
}

void Transition_Widget_Slide::_forgetLostWidgets()
{
    if (mWidgetTimers.empty())
        return;
    // Must pass before the manager is followed below, since a screen that has left the stack may
    // have taken its manager with it.
    if (mWidgetSource == nullptr || !isStacked(mSourceScreen, mWidgetSource)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_TRACE, "Transition_Widget_Slide: the screen of the sliding widgets has left the stack");
        mWidgetTimers.clear();
        mWidgetSource = nullptr;
        mSourceScreen = nullptr;
        return;
    }
    std::vector<Widget*> const present = widgetsIn(mWidgetSource);
    std::set<Widget*> const live(present.begin(), present.end());
    for (auto entry = mWidgetTimers.begin(); entry != mWidgetTimers.end();) {
        // Only the address is looked up, so a deleted widget is not followed.
        if (live.count(entry->first) != 0) {
            ++entry;
            continue;
        }
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_TRACE, "Transition_Widget_Slide: a sliding widget left its screen; it is let go");
        entry = mWidgetTimers.erase(entry);
    }
}

void Transition_Widget_Slide::_settleArrivals()
{
    if (!mArrivalStarted)
        return;
    float const time = _motionTime();
    Vector2 a;
    Vector2 b;
    _motionEnds(a, b);
    for (auto& entry : mWidgetTimers) {
        if (entry.second == 0.0f)
            continue;
        // Not yet started: the whole way; still moving: what is left of it.
        float const left = entry.second < 0.0f ? 1.0f : TransitionHelper::ease(_fraction(entry.second, time));
        // Counting the timer down to 0 would have added exactly this much, so the widget ends
        // where an undisturbed motion would have put it.
        entry.first->applyPositionOffset((a - b) * left);
        // Marks the widget as finished, so settling again would not move it twice.
        entry.second = 0.0f;
    }
}

bool Transition_Widget_Slide::_readDirection(PropertyList const& options, std::string const& key, Vector2& value)
{
    // Read into a local, so a missing or refused option leaves the caller's value alone.
    Vector2 read;
    if (!TransitionHelper::readVector2(options, key, read))
        return false;
    // A single NaN or infinity would spread through the sweep's points into the position of each
    // widget moved.
    if (!std::isfinite(read.x) || !std::isfinite(read.y)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Transition_Widget_Slide: option \"%s\" is not a finite direction; the default stays",
                       key.c_str());
        return false;
    }
    value = read;
    return true;
}

float Transition_Widget_Slide::_fraction(float part, float whole)
{
    // Needed for a duration of 0, where a quarter is 0 too. The negated test also catches a whole
    // that is NaN.
    if (!(whole > 0.0f))
        return part > 0.0f ? 1.0f : 0.0f;
    return TransitionHelper::progress(part, whole);
}

} // namespace Tavrin
