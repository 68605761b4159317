// The widget manager: finger records, offers by precedence, steals, releases,
// the widgets' update pass and its reports, drawing by layer and customize mode.
#include "engine/widgets/WidgetManager.h"

#include "engine/core/Logger.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <deque>

namespace Tavrin {

// Holds the managers that are constructed and not yet destroyed, so that a dying widget can be
// cleared out of each of them.
std::vector<WidgetManager*> WidgetManager::sLiveManagers;

// Puts a widget list under the manager's watch for as long as this object lives, so that a widget
// destroyed during the walk becomes null in the list. Loops over it must therefore test each
// entry. The buffer is fetched before the list is registered, since _walkBuffer picks it by the
// number of walks already open.
WidgetManager::OpenWalk::OpenWalk(WidgetManager& manager)
    : widgets(manager._walkBuffer()), mManager(manager)
{
    mManager.mOpenWalks.push_back(&widgets);
}

WidgetManager::OpenWalk::~OpenWalk()
{
    auto& walks = mManager.mOpenWalks;
    // Matched by address, not by contents. Walks have to close in the reverse order of opening, as
    // scopes do, or the depth would point _walkBuffer at a buffer still in use.
    walks.erase(std::find(walks.begin(), walks.end(), &widgets));
}

WidgetManager::WidgetManager(WidgetManagerEventHandler* handler, Vector2 const& size)
    : eventHandler(handler)
    , customizeMode(false)
    , customizeChanged(false)
    , screenSize(size)
    , multiTouch(false)
    , highestWidgetId(-1)
    , acceptingTouches(true)
{
    sLiveManagers.push_back(this);
}

WidgetManager::~WidgetManager()
{
    // Out of the live list first: the widgets deleted below must not call
    // back into a manager that is half gone.
    sLiveManagers.erase(std::find(sLiveManagers.begin(), sLiveManagers.end(), this));
    // The manager owns the finger records; touchDown allocates them and the map holds the owning
    // pointers.
    for (auto& entry : fingers)
        delete entry.second;
    fingers.clear();
    // The scene graph's destructor deletes the widgets.
}

void WidgetManager::_widgetDestroyed(Widget* widget)
{
    // Asks every live manager, not just the one the widget was added to. The pointer is only
    // compared there, so it may belong to a half-destroyed widget.
    for (WidgetManager* manager : sLiveManagers)
        manager->_forgetWidget(widget);
}

// Clears the three places where a manager keeps widget pointers of its own: finger focus, grab
// offsets and open walks. Walk entries are overwritten with null instead of erased, because a loop
// may be iterating over that list further up the call stack.
void WidgetManager::_forgetWidget(Widget* widget)
{
    for (auto& entry : fingers) {
        if (entry.second->focusWidget == widget)
            entry.second->focusWidget = nullptr;
    }
    grabOffsets.erase(widget);
    for (std::vector<Widget*>* walk : mOpenWalks)
        std::replace(walk->begin(), walk->end(), widget, static_cast<Widget*>(nullptr));
}

void WidgetManager::addWidget(Widget* widget, int priority)
{
    if (!widget) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "WidgetManager: refused to add a null widget");
        return;
    }
    widget->setWidgetMgr(this);
    mRoot->addChild(widget);
    // The priority is stored as the group ID, and a lower number means earlier offers and the
    // right to steal from higher ones.
    widget->mGroupID = priority;
    int const id = _parseWidgetId(widget->mName);
    // The highest ID only ever rises here; removing a widget does not lower it.
    if (id > highestWidgetId)
        highestWidgetId = id;
}

// Detaches a direct child of the root without deleting it, so the widget and its own children live
// on. Widgets nested deeper are left where they are.
void WidgetManager::removeWidget(Widget* widget)
{
    if (!widget || widget->mParent != mRoot)
        return;
    // Walks the links themselves instead of the nodes, so unlinking the first child and a later
    // one is the same assignment.
    PCSNode** link = &mRoot->mFirstChild;
    while (*link && *link != widget)
        link = &(*link)->mNextSibling;
    if (!*link)
        return;
    *link = widget->mNextSibling;
    widget->mNextSibling = nullptr;
    widget->mParent = nullptr;
}

void WidgetManager::removeAndDestroyWidget(Widget* widget)
{
    PCSNode::deleteNodeAndChildrenFromTree(widget);
}

void WidgetManager::clearAndDestroyAllWidgets()
{
    // The first child is read afresh on each turn because the call before has deleted it. The loop
    // ends only because deletion also unlinks the node from the root.
    while (mRoot->mFirstChild)
        PCSNode::deleteNodeAndChildrenFromTree(mRoot->mFirstChild);
}

Widget* WidgetManager::getWidget(int id)
{
    // The cast yields null both when no node has the name and when the node found is not a widget.
    return dynamic_cast<Widget*>(getNodeByName(Widget::_generateWidgetName(id)));
}

// ---- traversals ----

std::vector<Widget*>& WidgetManager::_walkBuffer()
{
    // Walks nest like scopes: the open ones hold the buffers below this depth.
    size_t const depth = mOpenWalks.size();
    // Each buffer is allocated separately, so growing the outer list does not move the vectors
    // that outer walks still refer to. Buffers are kept and reused by later walks of the same
    // depth.
    while (mWalkBuffers.size() <= depth)
        mWalkBuffers.emplace_back(new std::vector<Widget*>());
    std::vector<Widget*>& buffer = *mWalkBuffers[depth];
    buffer.clear();
    return buffer;
}

// Lists widgets with parents before children and a whole subtree before the next sibling: A with
// children A1 and A2, followed by B, gives A, A1, A2, B. Nodes that are not widgets are left out,
// but their children are still visited. The stack is a shared member, which works because no
// widget code runs while the loop is using it.
void WidgetManager::_collectDepthFirst(std::vector<Widget*>& out)
{
    std::vector<PCSNode*>& stack = mWalkStack;
    stack.clear();
    if (mRoot->mFirstChild)
        stack.push_back(mRoot->mFirstChild);
    while (!stack.empty()) {
        PCSNode* node = stack.back();
        stack.pop_back();
        if (Widget* widget = dynamic_cast<Widget*>(node))
            out.push_back(widget);
        // The sibling goes on first so that the children are visited first.
        if (node->mNextSibling)
            stack.push_back(node->mNextSibling);
        if (node->mFirstChild)
            stack.push_back(node->mFirstChild);
    }
}

// Lists widgets level by level, so A with children A1 and A2, followed by B, gives A, B, A1, A2.
void WidgetManager::_collectBreadthFirst(std::vector<Widget*>& out)
{
    std::deque<PCSNode*> queue;
    for (PCSNode* child = mRoot->mFirstChild; child; child = child->mNextSibling)
        queue.push_back(child);
    while (!queue.empty()) {
        PCSNode* node = queue.front();
        queue.pop_front();
        if (Widget* widget = dynamic_cast<Widget*>(node))
            out.push_back(widget);
        for (PCSNode* child = node->mFirstChild; child; child = child->mNextSibling)
            queue.push_back(child);
    }
}

// Gathers the visible widgets under a point, in tree order or by ascending group ID. The sort is
// stable, so widgets of equal group keep their tree order.
void WidgetManager::_collectCandidates(Vector2 const& pos, bool byPriority, Widget const* holder,
                                       std::vector<Widget*>& out)
{
    std::vector<Widget*> all;
    _collectDepthFirst(all);
    for (Widget* widget : all) {
        if (!widget->isVisible())
            continue;
        // With a holder given, only a strictly lower group qualifies: against a holder in group 5,
        // a widget in group 3 may take the finger, while those in groups 5 and 8 may not.
        if (holder && widget->mGroupID >= holder->mGroupID)
            continue;
        if (_hitTest(widget, pos))
            out.push_back(widget);
    }
    if (byPriority) {
        std::stable_sort(out.begin(), out.end(),
                         [](Widget const* a, Widget const* b) { return a->mGroupID < b->mGroupID; });
    }
}

void WidgetManager::_refreshBounds(Widget* widget)
{
    // Bounds are recomputed only on demand, so code that reads getBounds has to come through here
    // first or it may see the box from before a move.
    if (widget->mWorldPosDirty || widget->mWorldScaleDirty || widget->mWorldAngleDirty)
        widget->_updateAABB();
}

bool WidgetManager::_hitTest(Widget* widget, Vector2 const& pos)
{
    _refreshBounds(widget);
    return widget->getBounds().contains(pos);
}

FingerInfo* WidgetManager::_finger(int id)
{
    auto const found = fingers.find(id);
    return found == fingers.end() ? nullptr : found->second;
}

FingerInfo const* WidgetManager::getFinger(int id) const
{
    auto const found = fingers.find(id);
    return found == fingers.end() ? nullptr : found->second;
}

// Returns a copy of the keys, because callbacks made during a pass may add or erase fingers and
// would upset an iteration over the map itself. An ID from the copy may be gone by the time it is
// used, so it has to be looked up again.
std::vector<int> WidgetManager::_fingerIds() const
{
    std::vector<int> ids;
    for (auto const& entry : fingers)
        ids.push_back(entry.first);
    return ids;
}

void WidgetManager::_report(Widget* widget, FocusEvent event)
{
    if (eventHandler)
        eventHandler->handleFocus(widget, event);
}

int WidgetManager::_parseWidgetId(char const* name)
{
    // strtol with base 0 reads what "%i" reads, without its overflow hazard.
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise be mistaken for a new one.
    errno = 0;
    long const value = std::strtol(name, &end, 0);
    // No digits at all gives 0. Text after the number is ignored, so "12abc" gives 12, and "0x1F"
    // gives 31.
    if (end == name)
        return 0;
    // Both tests are needed: where long is wider than int a value can fit long but not int, and
    // where they are equal only ERANGE tells. Either way the result is clamped to the nearer
    // limit.
    if (errno == ERANGE || value > INT_MAX || value < INT_MIN)
        return value < 0 ? INT_MIN : INT_MAX;
    return static_cast<int>(value);
}

// ---- touches ----
// Every handler or widget call may change the fingers, so records are looked
// up again by id after one, never kept across it.

namespace {

// A NaN or infinite position would leave a finger that no box contains and
// hand widgets drags and release points that mean nothing.
bool usablePosition(Vector2 const& pos, char const* call, int id)
{
    if (std::isfinite(pos.x) && std::isfinite(pos.y))
        return true;
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "WidgetManager: ignored %s of finger %i at an unusable position", call, id);
    return false;
}

} // namespace

void WidgetManager::touchDown(int id, Vector2 pos)
{
    if (!acceptingTouches || !usablePosition(pos, "touchDown", id))
        return;
    // Without multi-touch this also turns away a repeated press of the same finger, so the
    // replacement below is reached only with multi-touch on.
    if (!multiTouch && !fingers.empty())
        return;
    if (FingerInfo* old = _finger(id)) {
        // The same finger down again: the old one ends as a touch up would.
        if (!old->focusWidget)
            _offerFinger(id, true, false);
        _releaseFingerUp(id);
        _deleteFinger(id);
    }
    FingerInfo* finger = new FingerInfo;
    // The press is only recorded here. Widgets hear of it at the next update, or in touchUp if the
    // finger lifts before then.
    finger->state = FingerInfo::FS_DOWN;
    finger->curPos = pos;
    finger->lastPos = pos;
    finger->focusWidget = nullptr;
    fingers[id] = finger;
}

void WidgetManager::touchMoved(int id, Vector2 pos, Vector2)
{
    if (!acceptingTouches || !usablePosition(pos, "touchMoved", id))
        return;
    FingerInfo* finger = _finger(id);
    if (!finger)
        return;
    // A finger no update has offered yet stays new.
    if (finger->state != FingerInfo::FS_DOWN)
        finger->state = FingerInfo::FS_MOVED;
    // lastPos is left alone, so several moves between two updates merge into one drag. From a
    // lastPos of (0, 0), moves to (10, 0) and (15, 0) are seen as a single step of 15.
    finger->curPos = pos;
}

void WidgetManager::touchUp(int id, Vector2)
{
    if (!acceptingTouches)
        return;
    FingerInfo* finger = _finger(id);
    if (!finger)
        return;
    // A held finger is released to its holder, and one still waiting for its first offer gets
    // offer and release together. A finger that was already offered and refused just disappears.
    if (finger->focusWidget) {
        _releaseFingerUp(id);
    } else if (finger->state == FingerInfo::FS_DOWN) {
        // Down and up before any update: a quick tap still reaches a widget.
        _offerFinger(id, true, false);
        _releaseFingerUp(id);
    }
    _deleteFinger(id);
}

// Offers a finger to the widgets under it until one accepts. asNewFinger selects both the question
// asked and the event reported, and byPriority selects group order over tree order.
void WidgetManager::_offerFinger(int id, bool asNewFinger, bool byPriority)
{
    FingerInfo* finger = _finger(id);
    if (!finger)
        return;
    // Accept calls can run arbitrary widget code, so the candidates sit in an open walk, and any
    // widget destroyed meanwhile shows up as null.
    OpenWalk candidates(*this);
    _collectCandidates(finger->curPos, byPriority, nullptr, candidates.widgets);
    for (Widget* widget : candidates.widgets) {
        if (!widget)
            continue;
        bool const taken = asNewFinger ? widget->acceptNewFingerDown(id, finger)
                                       : widget->acceptNewFingerEntered(id, finger);
        if (!taken)
            continue;
        finger->focusWidget = widget;
        // An entered finger keeps FS_MOVED, so the end of the update still brings its lastPos
        // forward.
        if (asNewFinger)
            finger->state = FingerInfo::FS_STAYED;
        _report(widget, asNewFinger ? FE_ACCEPTED_DOWN : FE_ACCEPTED_ENTERED);
        return;
    }
}

void WidgetManager::_releaseFingerUp(int id)
{
    FingerInfo* finger = _finger(id);
    if (!finger || !finger->focusWidget)
        return;
    Widget* holder = finger->focusWidget;
    // The widget answers while it still holds the finger; the focus is cleared and the handler
    // told only afterwards.
    holder->releaseFingerUp(id, finger);
    _releaseFocus(id, holder, FE_RELEASED_UP);
}

void WidgetManager::_releaseFocus(int id, Widget* holder, FocusEvent event)
{
    // Looked up again because the holder has just run its own code. If that destroyed the holder,
    // _forgetWidget has nulled the focus and the comparison below fails.
    FingerInfo* finger = _finger(id);
    // Gone or destroyed while it answered: nothing left to report.
    if (!finger || finger->focusWidget != holder)
        return;
    // Cleared before the report, so the handler already sees the finger as free.
    finger->focusWidget = nullptr;
    _report(holder, event);
}

void WidgetManager::_deleteFinger(int id)
{
    auto const found = fingers.find(id);
    if (found == fingers.end())
        return;
    delete found->second;
    fingers.erase(found);
}

// ---- the update ----

void WidgetManager::update(float dt)
{
    if (!acceptingTouches)
        return;
    if (customizeMode) {
        _customizeUpdate();
        return;
    }

    // Held fingers go first so that one let go of while moving can be offered to another widget in
    // the same update. One let go of while resting is not offered until it moves.
    for (int id : _fingerIds())
        _updateHeldFinger(id);
    // Includes the fingers just let go of in the pass above.
    for (int id : _fingerIds())
        _updateFreeFinger(id);

    OpenWalk walk(*this);
    _collectDepthFirst(walk.widgets);
    Widget::WidgetActionRet ret;
    for (Widget* widget : walk.widgets) {
        if (!widget || !widget->isVisible())
            continue;
        // The update is evaluated before the handler is tested, so widgets advance even when
        // nobody listens for their events.
        if (widget->update(dt, ret) && eventHandler)
            eventHandler->handleEvent(_parseWidgetId(widget->mName), ret, widget);
    }

    // Done after the widgets have updated, so that lastPos and curPos still span this frame's drag
    // while they run.
    for (auto& entry : fingers) {
        FingerInfo* finger = entry.second;
        if (finger->state == FingerInfo::FS_MOVED) {
            finger->lastPos = finger->curPos;
            finger->state = FingerInfo::FS_STAYED;
        }
    }
}

void WidgetManager::_updateHeldFinger(int id)
{
    FingerInfo* finger = _finger(id);
    if (!finger || !finger->focusWidget)
        return;
    // The holder is asked even when it has been hidden since it took the finger.
    Widget* holder = finger->focusWidget;
    if (finger->state == FingerInfo::FS_STAYED) {
        // The test matters even for a finger at rest, because the widget may have moved out from
        // under it.
        if (_hitTest(holder, finger->curPos)) {
            if (holder->releaseFingerStayed(id, finger))
                _releaseFocus(id, holder, FE_RELEASED_STAYED);
        } else if (holder->releaseFingerLeft(id, finger)) {
            _releaseFocus(id, holder, FE_RELEASED_LEFT);
        }
        return;
    }
    if (finger->state != FingerInfo::FS_MOVED)
        return;
    // Stealing comes before the holder's own answer, so a widget of lower group number can take a
    // moving finger that is still inside the holder. Resting fingers are never offered for
    // stealing.
    if (_offerSteal(id, holder))
        return;
    if (_hitTest(holder, finger->curPos)) {
        if (holder->releaseFingerMoved(id, finger))
            _releaseFocus(id, holder, FE_RELEASED_MOVED);
    } else if (holder->releaseFingerLeft(id, finger)) {
        _releaseFocus(id, holder, FE_RELEASED_LEFT);
    }
}

// Returns true when the finger has changed hands, and the caller then skips the holder's release
// checks for this update.
bool WidgetManager::_offerSteal(int id, Widget* holder)
{
    FingerInfo* finger = _finger(id);
    OpenWalk candidates(*this);
    _collectCandidates(finger->curPos, true, holder, candidates.widgets);
    for (Widget* taker : candidates.widgets) {
        if (!taker || !taker->acceptNewFingerEntered(id, finger))
            continue;
        // The holder could only be gone if a taker's answer destroyed it.
        bool const holderAlive = finger->focusWidget == holder;
        // The old holder is told while it still has the focus. The handler then hears of the loss
        // before the gain.
        if (holderAlive)
            holder->notifyFingerLost(id, finger);
        finger->focusWidget = taker;
        if (holderAlive)
            _report(holder, FE_LOST);
        // The FE_LOST handler may have dropped the finger or destroyed the taker, so the gain is
        // reported only if the taker still holds it.
        finger = _finger(id);
        if (finger && finger->focusWidget == taker)
            _report(taker, FE_ACCEPTED_ENTERED);
        return true;
    }
    return false;
}

void WidgetManager::_updateFreeFinger(int id)
{
    FingerInfo* finger = _finger(id);
    if (!finger || finger->focusWidget)
        return;
    // A finger that rests without a holder is left alone until it moves; then it is offered as one
    // that entered, not as a new press.
    if (finger->state != FingerInfo::FS_DOWN && finger->state != FingerInfo::FS_MOVED)
        return;
    _offerFinger(id, finger->state == FingerInfo::FS_DOWN, true);
    // Nobody took it: it is never offered as a new finger again.
    finger = _finger(id);
    if (finger && finger->state == FingerInfo::FS_DOWN)
        finger->state = FingerInfo::FS_STAYED;
}

// ---- dropping fingers and customize mode ----

void WidgetManager::ReadyForUserTouches(bool ready)
{
    // Set before the fingers are cleared, so a touchDown made from a widget's callback cannot add
    // a new one meanwhile.
    acceptingTouches = ready;
    if (!ready)
        _clearFingers();
}

void WidgetManager::setScreenSize(Vector2 const& size)
{
    // This size bounds what drawLayerRange draws and serves as the drag area for widgets that have
    // none of their own.
    screenSize = size;
}

// Drops every finger without release events: holders get notifyFingerLost and the event handler is
// not called. After that each widget in the tree is reset, including hidden ones and those that
// held nothing.
void WidgetManager::_clearFingers()
{
    for (int id : _fingerIds()) {
        FingerInfo* finger = _finger(id);
        if (finger && finger->focusWidget)
            finger->focusWidget->notifyFingerLost(id, finger);
    }
    for (auto& entry : fingers)
        delete entry.second;
    // Emptied before the resets, so no widget can reach a deleted record.
    fingers.clear();
    OpenWalk walk(*this);
    _collectDepthFirst(walk.widgets);
    for (Widget* widget : walk.widgets) {
        if (widget)
            widget->reset();
    }
}

// Setting the mode it already has is not a no-op: fingers are still dropped, widgets reset and the
// jitter allowed to start again.
void WidgetManager::setCustomizeMode(bool on)
{
    customizeMode = on;
    _clearFingers();
    grabOffsets.clear();
    customizeChanged = false;
}

bool WidgetManager::isMovingWidget()
{
    if (!customizeMode)
        return false;
    // In customize mode a finger's focus means that it is dragging that widget, so one such finger
    // is enough.
    for (auto const& entry : fingers) {
        if (entry.second->focusWidget)
            return true;
    }
    return false;
}

// Moves widgets instead of operating them. Fingers are assigned directly, without accept or
// release calls and without reports to the handler.
void WidgetManager::_customizeUpdate()
{
    for (auto& entry : fingers) {
        FingerInfo* finger = entry.second;
        if (finger->state == FingerInfo::FS_DOWN && mRoot->mFirstChild) {
            std::vector<Widget*> widgets;
            _collectDepthFirst(widgets);
            for (Widget* widget : widgets) {
                // A finger that hits nothing suitable keeps FS_DOWN, which touchMoved also
                // preserves, so it can still pick up a widget it slides onto later.
                if (!widget->isCustomizable() || !widget->isVisible() || !_hitTest(widget, finger->curPos))
                    continue;
                finger->focusWidget = widget;
                finger->state = FingerInfo::FS_STAYED;
                // Remembers where the widget was gripped so that it does not jump to the finger.
                // Gripped at (110, 60) with the widget at (100, 50), the offset is (10, 10), and a
                // finger at (150, 60) then asks for (140, 50).
                grabOffsets[widget] = finger->curPos - widget->mLocalPosition;
                customizeChanged = true;
                break;
            }
        } else if (finger->state == FingerInfo::FS_MOVED && finger->focusWidget) {
            Widget* widget = finger->focusWidget;
            auto const grab = grabOffsets.find(widget);
            if (grab == grabOffsets.end())
                continue;
            AABB const area = widget->getCustomizeArea().valid == 1 ? widget->getCustomizeArea()
                                                               : AABB(Vector2::Zero, screenSize);
            // The state stays FS_MOVED in this mode, so placement repeats on each update. It is
            // worked out from the finger's position, not added to the widget's, so repeats do not
            // accumulate.
            widget->setLocalPosition(_snapWidget(widget, finger->curPos - grab->second, area));
            customizeChanged = true;
        }
    }
}

namespace {

// Within 12 whole pixels of the edge line (the fraction is dropped toward zero).
bool nearEdge(float distance)
{
    // Truncating widens the reach to just under 13 on either side: 12.9 still snaps and 13.0 does
    // not.
    float const whole = std::trunc(distance);
    return whole >= -12.0f && whole <= 12.0f;
}

// The low edge is tried first and wins when both are near. For an area from 0 to 800 and a margin
// of 54, a target of 60 is 6 from the low line and becomes 54. A target of 790 is 44 past the high
// line at 746, so it does not snap and stays at 790.
float snapAxis(float target, float low, float high, float margin)
{
    float value = target;
    if (nearEdge(target - (low + margin)))
        value = low + margin;
    else if (nearEdge(target - (high - margin)))
        value = high - margin;
    // Clamped to the area itself, not to the margin; min/max stay defined for
    // an inverted area.
    return std::min(std::max(value, low), high);
}

} // namespace

Vector2 WidgetManager::_snapWidget(Widget* widget, Vector2 target, AABB const& area)
{
    Vector2 margin;
    // Snapping by centre puts the widget's position itself on the edge. Otherwise the margin is
    // half the scaled size plus a gap of 4, so a base size of 100 at scale 1 gives 54.
    if (!widget->isSnapByCenter()) {
        margin.x = 4.0f + widget->mLocalScale.x * widget->getBaseSize().x * 0.5f;
        margin.y = 4.0f + widget->mLocalScale.y * widget->getBaseSize().y * 0.5f;
    }
    return Vector2(snapAxis(target.x, area.min.x, area.max.x, margin.x),
                   snapAxis(target.y, area.min.y, area.max.y, margin.y));
}

// ---- drawing, fonts and the bounding area ----

void WidgetManager::drawAll(SpriteBatch& batch)
{
    // A limit of -1 means no limit on that side, so this draws every layer.
    drawLayerRange(batch, -1, -1);
}

// Both limits are inclusive. Layers only filter here: within the range, widgets are drawn in tree
// order, parents before their children.
void WidgetManager::drawLayerRange(SpriteBatch& batch, int minLayer, int maxLayer)
{
    AABB const screen(Vector2::Zero, screenSize);
    OpenWalk walk(*this);
    _collectDepthFirst(walk.widgets);
    for (Widget* widget : walk.widgets) {
        if (!widget || !widget->isVisible())
            continue;
        if (minLayer != -1 && widget->mLayer < minLayer)
            continue;
        if (maxLayer != -1 && widget->mLayer > maxLayer)
            continue;
        if (customizeMode && !customizeChanged && widget->isCustomizable()) {
            // The pick-me jitter, until some widget has been picked.
            int const r1 = std::rand();
            int const r2 = std::rand();
            float const magnitude = static_cast<float>(r1 & 100) / 100.0f;
            float const theta = (static_cast<float>(r2 % 100) / 100.0f) * 6.2831855f;
            // The offset is at most one unit long and goes to the draw call only, so the widget's
            // stored position does not change. Jittering widgets skip the culling below.
            widget->draw(&batch, Vector2(-magnitude * std::sin(theta), magnitude * std::cos(theta)));
            continue;
        }
        // Culling ignores the orientation's axis swap.
        Vector2 const centre = widget->getWorldPosition();
        // The world position is taken as the widget's centre. One 100 wide at scale 1 and x = -40
        // spans -90 to 10, so it still touches the screen and is drawn.
        Vector2 const half = widget->mLocalScale * widget->getBaseSize() * 0.5f;
        if (AABB(centre - half, centre + half).intersects(screen))
            widget->draw(&batch);
    }
}

void WidgetManager::reloadFonts()
{
    std::vector<Widget*> widgets;
    // Hidden widgets are included, so they have their fonts reloaded before they are next shown.
    _collectBreadthFirst(widgets);
    for (Widget* widget : widgets)
        widget->reloadFont();
}

AABB WidgetManager::getBoundingArea()
{
    AABB area;
    std::vector<Widget*> widgets;
    _collectBreadthFirst(widgets);
    // Visibility is not tested, so hidden widgets enlarge the area too. With no widgets the result
    // is a default AABB.
    for (Widget* widget : widgets) {
        _refreshBounds(widget);
        area.expandToInclude(widget->getBounds());
    }
    return area;
}

} // namespace Tavrin
