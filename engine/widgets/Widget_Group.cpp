// The widget group: members keep their offsets from the group and follow its
// moves, scaling, visibility and colour.
#include "engine/widgets/Widget_Group.h"

#include "engine/core/Logger.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"

#include <algorithm>

namespace Tavrin {

// Relays position, scale, visibility and colour changes to a set of widgets it does not own, some
// of which may be groups themselves. Moves, scaling and colouring go over a MemberWalk, a snapshot
// of the set, and ask _isMember before touching each widget, since a call on one member may
// destroy another. The constructor enters the group in sLiveGroups, through which _widgetDestroyed
// takes a dying widget out of the sets.
std::vector<Widget_Group*> Widget_Group::sLiveGroups;

namespace {

// Only a real group is walked as one: the type alone could be claimed by any class.
Widget_Group* asGroup(Widget* widget)
{
    return widget->getWidgetType() == WT_GROUP ? dynamic_cast<Widget_Group*>(widget) : nullptr;
}

} // namespace

Widget_Group::Widget_Group(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_GROUP, position, size, WO_PORTRAIT_UP, 0)
{
    sLiveGroups.push_back(this);
}

Widget_Group::~Widget_Group()
{
    // Leaving the list first keeps _widgetDestroyed, which also runs for this group, away from a
    // set that is going away.
    sLiveGroups.erase(std::find(sLiveGroups.begin(), sLiveGroups.end(), this));
    mWidgets.clear();
}

void Widget_Group::_widgetDestroyed(Widget* widget)
{
    // The key compares the pointer alone, so an empty offset still finds the record.
    for (Widget_Group* group : sLiveGroups)
        group->mWidgets.erase(WidgetInfo{widget, Vector2()});
}

void Widget_Group::addWidget(Widget* widget)
{
    if (!widget) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Widget_Group %s: refused to add a null widget", mName);
        return;
    }
    Widget_Group const* group = asGroup(widget);
    // A loop of groups would move, scale and colour itself without end.
    if (widget == this || (group && group->_holds(this))) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Widget_Group %s: refused to add %s, which would hold the group itself", mName,
                       widget->mName);
        return;
    }
    // The offset is taken as it stands and multiplied by the scale in _placeMember: group at (100,
    // 50) and widget at (130, 90) give (30, 40), which scale 2 places at (160, 130).
    mWidgets.insert(WidgetInfo{widget, widget->mLocalPosition - mLocalPosition});
}

Widget* Widget_Group::getWidget(int id)
{
    std::string const name = _generateWidgetName(id);
    for (WidgetInfo const& info : mWidgets) {
        if (name == info.widget->mName)
            return info.widget;
    }
    return nullptr;
}

bool Widget_Group::_holds(Widget const* widget) const
{
    for (WidgetInfo const& info : mWidgets) {
        if (info.widget == widget)
            return true;
        Widget_Group const* group = asGroup(info.widget);
        // The descent ends because addWidget lets no loop of groups form.
        if (group && group->_holds(widget))
            return true;
    }
    return false;
}

Widget_Group::MemberWalk::MemberWalk(Widget_Group const& group) : mGroup(group)
{
    WalkBuffers& walks = group.mWalks;
    if (walks.buffers.size() <= walks.depth)
        walks.buffers.emplace_back(new std::vector<WidgetInfo>());
    // Each nested walk takes the next buffer. The buffers sit behind pointers, so growing the
    // outer vector leaves those of running walks in place. Walks must end in reverse order, as
    // scoped locals do.
    mMembers = walks.buffers[walks.depth++].get();
    mMembers->assign(group.mWidgets.begin(), group.mWidgets.end());
}

Widget_Group::MemberWalk::~MemberWalk()
{
    mMembers->clear();
    --mGroup.mWalks.depth;
}

bool Widget_Group::_isMember(Widget const* widget) const
{
    // The pointer is compared and never followed, so it may name a widget already destroyed.
    return mWidgets.count(WidgetInfo{const_cast<Widget*>(widget), Vector2()}) != 0;
}

void Widget_Group::setLocalPosition(Vector2 position)
{
    // Distances are measured in world positions and added to the new local one: group at (10, 10),
    // member at (15, 30) and new position (100, 100) give (105, 120). The group itself moves last.
    Vector2 const groupWorld = getWorldPosition();
    MemberWalk walk(*this);
    for (WidgetInfo const& info : walk.members()) {
        if (!_isMember(info.widget))
            continue;
        Vector2 const target = position + (info.widget->getWorldPosition() - groupWorld);
        if (Widget_Group* group = asGroup(info.widget))
            group->setLocalPosition(target);
        else
            info.widget->setLocalPosition(target);
    }
    Widget::setLocalPosition(position);
}

void Widget_Group::setVisible(bool flag)
{
    // This loop runs over the live set, so setVisible must not destroy a member: the erase would
    // invalidate the iterator.
    for (WidgetInfo const& info : mWidgets)
        info.widget->setVisible(flag);
    visible = flag;
}

void Widget_Group::setColor(Color colour)
{
    MemberWalk walk(*this);
    for (WidgetInfo const& info : walk.members()) {
        if (!_isMember(info.widget))
            continue;
        // A fade of the group is a fade of its texts and pictures; other kinds
        // keep their own colours.
        if (Widget_Group* group = asGroup(info.widget)) {
            group->setColor(colour);
        } else if (info.widget->getWidgetType() == WT_LABEL) {
            if (auto* label = dynamic_cast<Widget_Label*>(info.widget)) {
                label->setTextColor(colour);
                if (!label->getBGTexture().isNull())
                    label->setBGColor(colour);
            }
        } else if (info.widget->getWidgetType() == WT_PUSH_BUTTON) {
            if (auto* button = dynamic_cast<Widget_PushButton*>(info.widget)) {
                button->setNormalColor(colour);
                button->setTextColor(colour);
            }
        }
    }
}

void Widget_Group::_placeMember(WidgetInfo const& info)
{
    info.widget->setLocalPosition(mLocalPosition + mLocalScale * info.offset);
}

void Widget_Group::setLocalScale(Vector2 const& scale)
{
    // The base goes first because _placeMember reads mLocalScale.
    Widget::setLocalScale(scale);
    MemberWalk walk(*this);
    for (WidgetInfo const& info : walk.members()) {
        if (!_isMember(info.widget))
            continue;
        // Placing comes before scaling: a member group is moved alone here, and its own
        // setLocalScale then places its members around the new spot.
        _placeMember(info);
        if (_isMember(info.widget))
            info.widget->setLocalScale(scale);
    }
}

void Widget_Group::applyPositionOffset(Vector2 const& delta)
{
    MemberWalk walk(*this);
    for (WidgetInfo const& info : walk.members()) {
        if (_isMember(info.widget))
            info.widget->applyPositionOffset(delta);
    }
    Widget::applyPositionOffset(delta);
}

void Widget_Group::applyScaleOffset(Vector2 const& delta)
{
    Widget::applyScaleOffset(delta);
    MemberWalk walk(*this);
    for (WidgetInfo const& info : walk.members()) {
        if (!_isMember(info.widget))
            continue;
        _placeMember(info);
        if (_isMember(info.widget))
            info.widget->applyScaleOffset(delta);
    }
}

void Widget_Group::draw(SpriteBatch*) {}

bool Widget_Group::update(float, WidgetActionRet&)
{
    return false;
}

} // namespace Tavrin
