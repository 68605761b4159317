/*
 * Tests a widget that carries other widgets along when it is moved, scaled, hidden or coloured.
 * Each member's offset from the group is noted when it is added, and later layouts place the
 * member at the group's position plus that offset times the scale. Groups can be nested: position,
 * scale and colour reach the inner members, visibility does not. A group doesn't own its members,
 * so they are kept here by the tests or by a manager, and a destroyed member has to drop out of
 * the list.
 */
#include "engine/widgets/Widget_Group.h"

#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "support/LogCapture.h"
#include "support/SpriteFrames.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Tavrin::Vector2;
using Tavrin::Widget;
using Tavrin::Widget_Group;
using Tavrin::WidgetManager;

namespace {

std::unique_ptr<Widget> plain(int id, Vector2 position)
{
    // Returned as an owner, since adding the widget to a group does not hand over its lifetime.
    return std::unique_ptr<Widget>(
        new Widget(id, Tavrin::WT_CANVAS, position, Vector2(20, 20), Tavrin::WO_PORTRAIT_UP, 0));
}

void expectAt(Widget& widget, float x, float y)
{
    // A failure is reported at this line whichever call it came from, so the name tells which
    // widget was misplaced.
    EXPECT_FLOAT_EQ(widget.mLocalPosition.x, x) << widget.mName;
    EXPECT_FLOAT_EQ(widget.mLocalPosition.y, y) << widget.mName;
}

Vector2 offsetOf(Widget_Group const& group, Widget* member)
{
    for (Widget_Group::WidgetInfo const& info : group.getMembers()) {
        if (info.widget == member)
            return info.offset;
    }
    // Marks the test as failed but lets it go on, with a zero offset as the result.
    ADD_FAILURE() << "not a member";
    return Vector2();
}

// A group at (100, 100) holding a at (120, 110) and a nested group at
// (150, 150) that holds b at (160, 170).
class GroupTest : public ::testing::Test {
protected:
    GroupTest()
    {
        // Offsets are taken at this moment: b is (10, 20) from nested, a is (20, 10) and nested
        // (50, 50) from group.
        nested.addWidget(b.get());
        group.addWidget(a.get());
        group.addWidget(&nested);
    }

    // Fields are destroyed in reverse order, so b and a go first, while the groups that list them
    // still exist.
    Widget_Group group{1, Vector2(100, 100), Vector2(200, 200)};
    Widget_Group nested{2, Vector2(150, 150), Vector2(50, 50)};
    std::unique_ptr<Widget> a = plain(3, Vector2(120, 110));
    std::unique_ptr<Widget> b = plain(4, Vector2(160, 170));
};

TEST_F(GroupTest, AddWidget_OffsetFromGroupAndFirstOffsetKept)
{
    EXPECT_EQ(group.getWidgetType(), Tavrin::WT_GROUP);
    EXPECT_EQ(group.getMembers().size(), 2u);
    EXPECT_EQ(offsetOf(group, a.get()), Vector2(20, 10));
    // Moves a so that a fresh offset would be (-100, -100). The second add must neither list it
    // twice nor replace (20, 10).
    a->setLocalPosition(Vector2(0, 0));
    group.addWidget(a.get());
    EXPECT_EQ(group.getMembers().size(), 2u);
    EXPECT_EQ(offsetOf(group, a.get()), Vector2(20, 10));
}

TEST_F(GroupTest, AddWidget_RefusesNullItselfAndLoops)
{
    // Adds a third level, so the table can try loops that close over one, two and three groups.
    Widget_Group outer(5, Vector2(), Vector2(10, 10));
    outer.addWidget(&group);
    struct Row {
        Widget_Group* into;
        Widget* widget;
    };
    // The outer group holds group, which holds nested.
    std::vector<Row> const rows = {{&group, nullptr}, {&group, &group}, {&nested, &group}, {&nested, &outer},
                                   {&group, &outer}};
    for (Row const& row : rows) {
        TestSupport::LogCapture log;
        // A refused add must leave the list as it was, besides logging the refusal.
        size_t const before = row.into->getMembers().size();
        row.into->addWidget(row.widget);
        EXPECT_EQ(row.into->getMembers().size(), before) << (row.widget ? row.widget->mName : "null");
        EXPECT_TRUE(log.contains("refused")) << (row.widget ? row.widget->mName : "null");
    }
    // Still finite: no loop was made.
    outer.setLocalPosition(Vector2(10, 10));
    expectAt(outer, 10, 10);
}

TEST_F(GroupTest, GetWidget_FindsMembersByIdOnly)
{
    EXPECT_EQ(group.getWidget(3), a.get());
    EXPECT_EQ(group.getWidget(2), &nested);
    // b belongs to the nested group, not to this one.
    EXPECT_EQ(group.getWidget(4), nullptr);
    // The search goes one level deep, so a nested member has to be asked for at its own group.
    EXPECT_EQ(nested.getWidget(4), b.get());
}

TEST_F(GroupTest, SetLocalPosition_MovesMembersAndNestedMembersKeepingDistances)
{
    group.setLocalPosition(Vector2(300, 200));
    expectAt(group, 300, 200);
    // a lands at (300 + 20, 200 + 10), and b follows its own group to (350 + 10, 250 + 20).
    expectAt(*a, 320, 210);
    expectAt(nested, 350, 250);
    expectAt(*b, 360, 270);
    // The bounds follow the move as well: a is 20 wide and centred at 320, so its left edge is
    // 310.
    EXPECT_FLOAT_EQ(a->getBounds().min.x, 310.0f);
}

TEST_F(GroupTest, SetLocalPositionThroughTheBase_MovesTheGroupAlone)
{
    // The type of the pointer decides which setLocalPosition runs. Through a Widget pointer it is
    // the plain one, so code that holds a group this way leaves the members behind.
    Widget* asWidget = &group;
    asWidget->setLocalPosition(Vector2(0, 0));
    expectAt(group, 0, 0);
    expectAt(*a, 120, 110);
    expectAt(nested, 150, 150);
}

TEST_F(GroupTest, Scaling_PlacesMembersAtScaledOffsets)
{
    group.setLocalScale(Vector2(2, 2));
    // The offset (20, 10) is doubled and added to (100, 100).
    expectAt(*a, 140, 120);
    EXPECT_EQ(a->mLocalScale, Vector2(2, 2));
    expectAt(nested, 200, 200);
    // The nested group lays out its own member around its new place.
    expectAt(*b, 220, 240);

    // Adds to the scale instead of multiplying it: 2 + 1 = 3. The layout starts again from the
    // stored offsets, so a is at 100 + 20 * 3 = 160 and not at a multiple of its last place.
    group.applyScaleOffset(Vector2(1, 1));
    EXPECT_EQ(group.mLocalScale, Vector2(3, 3));
    expectAt(*a, 160, 130);
    EXPECT_EQ(a->mLocalScale, Vector2(3, 3));
    expectAt(nested, 250, 250);
    expectAt(*b, 280, 310);
}

TEST_F(GroupTest, ApplyPositionOffset_ShiftsEveryMemberOnce)
{
    group.applyPositionOffset(Vector2(5, -5));
    expectAt(group, 105, 95);
    expectAt(*a, 125, 105);
    expectAt(nested, 155, 145);
    // b is reached through both groups but must be shifted only once; twice would put it at (170,
    // 160).
    expectAt(*b, 165, 165);
}

TEST_F(GroupTest, SetVisible_HidesMembersButNotTheMembersOfANestedGroup)
{
    group.setVisible(false);
    EXPECT_FALSE(group.isVisible());
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(nested.isVisible());
    // b keeps its own flag although the group that holds it is now hidden, so its flag alone
    // doesn't tell whether its group is shown.
    EXPECT_TRUE(b->isVisible());
}

// A fading group fades what its members show: a label's text, and its picture
// when it has one; a button's picture and text; the members of a nested group.
TEST(Widget_Group, SetColor_ColoursLabelsButtonsAndNestedGroups)
{
    Tavrin::Color const fade(10, 20, 30, 40);
    Tavrin::Color const white(255, 255, 255, 255);
    Widget_Group group(1, Vector2(100, 100), Vector2(200, 200));
    Widget_Group nested(2, Vector2(150, 150), Vector2(50, 50));
    Tavrin::Widget_Label plainLabel(3, Vector2(110, 110), Vector2(40, 20));
    Tavrin::Widget_Label pictured(4, Vector2(120, 110), Vector2(40, 20), TestSupport::standInTexture("/picture.png", 5));
    Tavrin::Widget_PushButton button(5, Vector2(130, 110), Vector2(40, 20));
    Tavrin::Widget_Label inner(6, Vector2(160, 160), Vector2(40, 20));
    std::unique_ptr<Widget> canvas = plain(7, Vector2(140, 140));
    // Everything starts white, so a colour that the group leaves alone can be told from one it
    // sets.
    for (Tavrin::Widget_Label* label : {&plainLabel, &pictured, &inner}) {
        label->setTextColor(white);
        label->setBGColor(white);
    }
    button.setNormalColor(white);
    button.setTextColor(white);
    button.setTextHilightColor(white);
    nested.addWidget(&inner);
    // The list mixes widget types, and a braced list needs a single element type, hence the casts.
    // The plain canvas is there to show that a member of another kind is accepted.
    for (Widget* member : {static_cast<Widget*>(&plainLabel), static_cast<Widget*>(&pictured),
                           static_cast<Widget*>(&button), static_cast<Widget*>(&nested), canvas.get()})
        group.addWidget(member);

    group.setColor(fade);

    EXPECT_EQ(plainLabel.getTextColor(), fade);
    EXPECT_EQ(plainLabel.getBGColor(), white) << "a label without a picture keeps its background colour";
    EXPECT_EQ(pictured.getTextColor(), fade);
    EXPECT_EQ(pictured.getBGColor(), fade);
    EXPECT_EQ(button.getNormalColor(), fade);
    EXPECT_EQ(button.getTextColor(), fade);
    // The highlight colour is left out of the fade, unlike the button's normal text colour.
    EXPECT_EQ(button.getTextHilightColor(), white);
    EXPECT_EQ(inner.getTextColor(), fade);
}

TEST(Widget_Group, EmptyGroup_MovesScalesAndHidesItselfOnly)
{
    Widget_Group group(1, Vector2(10, 10), Vector2(0, 0));
    group.setLocalPosition(Vector2(30, 40));
    group.setLocalScale(Vector2(2, 2));
    // The shift is not multiplied by the scale of 2: (30, 40) becomes (31, 41).
    group.applyPositionOffset(Vector2(1, 1));
    group.setVisible(false);
    group.setColor(Tavrin::Color::Red);
    expectAt(group, 31, 41);
    EXPECT_FALSE(group.isVisible());
    // The group has id 1 itself, but the search covers only members.
    EXPECT_EQ(group.getWidget(1), nullptr);
}

TEST(Widget_Group, DestroyedMember_IsForgotten)
{
    WidgetManager manager(nullptr, Vector2(1280, 720));
    // Allocated with new and never deleted here, because the manager destroys the widgets it has
    // been given.
    Widget_Group* group = new Widget_Group(1, Vector2(100, 100), Vector2(50, 50));
    Widget* member = new Widget(2, Tavrin::WT_CANVAS, Vector2(110, 100), Vector2(5, 5), Tavrin::WO_PORTRAIT_UP, 0);
    Widget* kept = new Widget(3, Tavrin::WT_CANVAS, Vector2(90, 100), Vector2(5, 5), Tavrin::WO_PORTRAIT_UP, 0);
    manager.addWidget(group, 0);
    manager.addWidget(member, 0);
    manager.addWidget(kept, 0);
    group->addWidget(member);
    group->addWidget(kept);

    // The group is not told by the test. If it kept the pointer, the move below would reach a
    // widget that no longer exists.
    manager.removeAndDestroyWidget(member);
    EXPECT_EQ(group->getMembers().size(), 1u);
    EXPECT_EQ(group->getWidget(2), nullptr);
    group->setLocalPosition(Vector2(200, 200));
    // The offset of (-10, 0) noted at the start still holds after the other member has gone.
    expectAt(*kept, 190, 200);
}

TEST(Widget_Group, TakesNoFingerAndReportsNothing)
{
    WidgetManager manager(nullptr, Vector2(1280, 720));
    Widget_Group* group = new Widget_Group(1, Vector2(100, 100), Vector2(50, 50));
    manager.addWidget(group, 0);
    // Presses the very centre of the group, so a miss can't explain why no widget gets the finger.
    manager.touchDown(0, Vector2(100, 100));
    manager.update(0.03125f);
    EXPECT_EQ(manager.getFinger(0)->focusWidget, nullptr);
    Widget::WidgetActionRet ret;
    EXPECT_FALSE(group->update(0.03125f, ret));
}

} // namespace
