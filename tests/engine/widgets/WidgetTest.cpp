/*
 * Checks the base Widget through its public surface: defaults, the bounding box, angles, type
 * names, draw offset, finger answers and fonts. Most bounds and angle tests build a widget with
 * makeWidget, apply one change, and compare the result with hand-computed numbers; the table tests
 * build a fresh widget for each row so changes can't pile up. Widgets made on the heap are deleted
 * by the test that asked for them. The font tests at the end share one font manager and so clear
 * it before and after each test.
 */
#include "engine/widgets/Widget.h"

#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/Node.h"
#include "support/FileSearchScope.h"
#include "support/FontXml.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Tavrin::AABB;
using Tavrin::Vector2;
using Tavrin::Widget;
using Tavrin::WidgetOrientation;
using Tavrin::WidgetType;

namespace {

// The caller owns the returned widget and has to delete it. With the default centre (200, 300) and
// size 100 x 40, the upright box is 150..250 by 280..320, which is the starting point for the
// numbers in the tables below.
Widget* makeWidget(WidgetOrientation orientation, Vector2 position = Vector2(200.0f, 300.0f),
                   Vector2 size = Vector2(100.0f, 40.0f))
{
    return new Widget(1, Tavrin::WT_PUSH_BUTTON, position, size, orientation, 0);
}

// Uses EXPECT rather than ASSERT so that one wrong edge still lets the other edges be reported.
// The valid flag is compared with the integer 1, not just tested for being non-zero.
void expectBox(AABB const& box, float minX, float minY, float maxX, float maxY)
{
    EXPECT_EQ(box.valid, 1);
    EXPECT_FLOAT_EQ(box.min.x, minX);
    EXPECT_FLOAT_EQ(box.min.y, minY);
    EXPECT_FLOAT_EQ(box.max.x, maxX);
    EXPECT_FLOAT_EQ(box.max.y, maxY);
}

// Keeps the offset it was drawn with.
class OffsetRecorder : public Widget {
public:
    OffsetRecorder() : Widget(3, Tavrin::WT_LABEL, Vector2(10, 10), Vector2(4, 4), Tavrin::WO_PORTRAIT_UP, 0) {}
    using Widget::draw;
    // Overriding this overload hides the two-argument draw of the base, which is why the
    // using-declaration above is needed. The batch is ignored, so the test can pass null.
    void draw(Tavrin::SpriteBatch*) override { mSeen.push_back(drawOffset); }
    std::vector<Vector2> mSeen;
};

TEST(WidgetTest, Constructor_SetsDefaultsAndValidBounds)
{
    Widget widget(5, Tavrin::WT_TOGGLE, Vector2(20, 30), Vector2(10, 6), Tavrin::WO_PORTRAIT_UP, 4);
    EXPECT_STREQ(widget.mName, "5");
    EXPECT_EQ(widget.mGroupID, -1);
    EXPECT_EQ(widget.getWidgetType(), Tavrin::WT_TOGGLE);
    EXPECT_EQ(widget.getOrientation(), Tavrin::WO_PORTRAIT_UP);
    EXPECT_EQ(widget.mLayer, 4);
    EXPECT_TRUE(widget.isVisible());
    EXPECT_TRUE(widget.isEnabled());
    EXPECT_TRUE(widget.isCustomizable());
    EXPECT_FALSE(widget.isSnapByCenter());
    // The customize area starts as an invalid box, unlike the bounds, which are valid straight
    // after construction.
    EXPECT_EQ(widget.getCustomizeArea().valid, 0);
    EXPECT_EQ(widget.getWidgetMgr(), nullptr);
    EXPECT_EQ(widget.getFont(), nullptr);
    EXPECT_TRUE(widget.getFontName().empty());
    EXPECT_EQ(widget.getDrawOffset(), Vector2(0, 0));
    EXPECT_EQ(widget.mLocalScale, Vector2(1, 1));
    // Half of 10 x 6 around the centre (20, 30): 20 - 5 = 15, 30 - 3 = 27, 20 + 5 = 25, 30 + 3 =
    // 33.
    expectBox(widget.getBounds(), 15, 27, 25, 33);
}

TEST(WidgetTest, Bounds_FollowOrientationAndScale)
{
    struct Row {
        WidgetOrientation orientation;
        Vector2 scale;
        float minX, minY, maxX, maxY;
    };
    // Landscape exchanges the half extents 50 and 20, giving 180..220 by 250..350. In the last row
    // 100 x 40 scales to 200 x 20 and is then swapped to 20 x 200; swapping first would give 80 x
    // 50 instead.
    std::vector<Row> const rows = {
        {Tavrin::WO_PORTRAIT_UP, Vector2(1, 1), 150, 280, 250, 320},
        {Tavrin::WO_PORTRAIT_DOWN, Vector2(1, 1), 150, 280, 250, 320},
        {Tavrin::WO_LANDSCAPE_UP, Vector2(1, 1), 180, 250, 220, 350},
        {Tavrin::WO_LANDSCAPE_DOWN, Vector2(1, 1), 180, 250, 220, 350},
        {Tavrin::WO_PORTRAIT_UP, Vector2(2, 0.5f), 100, 290, 300, 310},
        // The swap happens after scaling, so the scaled width becomes the height.
        {Tavrin::WO_LANDSCAPE_UP, Vector2(2, 0.5f), 190, 200, 210, 400},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << "orientation " << row.orientation << " scale " << row.scale.x);
        Widget* widget = makeWidget(row.orientation);
        // No explicit recompute follows, because setLocalScale refreshes the box itself.
        widget->setLocalScale(row.scale);
        expectBox(widget->getBounds(), row.minX, row.minY, row.maxX, row.maxY);
        delete widget;
    }
}

TEST(WidgetTest, Bounds_RecomputedOnlyByTheOperationsThatMoveOrResize)
{
    struct Row {
        char const* operation;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*apply)(Widget&);
        float minX, minY, maxX, maxY;
    };
    // The first four rows change the box. For example, the offset (10, -20) moves the centre to
    // (210, 280), so x runs 160..260 and y 260..300, while the base size 20 x 10 keeps the centre
    // and gives 190..210 by 295..305.
    std::vector<Row> const rows = {
        {"setLocalPosition", [](Widget& w) { w.setLocalPosition(Vector2(100, 100)); }, 50, 80, 150, 120},
        {"applyPositionOffset", [](Widget& w) { w.applyPositionOffset(Vector2(10, -20)); }, 160, 260, 260, 300},
        {"setLocalScale", [](Widget& w) { w.setLocalScale(Vector2(2, 2)); }, 100, 260, 300, 340},
        {"setBaseSize", [](Widget& w) { w.setBaseSize(Vector2(20, 10)); }, 190, 295, 210, 305},
        // These leave the box as it was until someone recomputes it.
        {"applyScaleOffset", [](Widget& w) { w.applyScaleOffset(Vector2(1, 1)); }, 150, 280, 250, 320},
        {"setRotation", [](Widget& w) { w.setRotation(90.0f); }, 150, 280, 250, 320},
        {"setLocalAngle", [](Widget& w) { w.setLocalAngle(1.0f); }, 150, 280, 250, 320},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.operation);
        Widget* widget = makeWidget(Tavrin::WO_PORTRAIT_UP);
        row.apply(*widget);
        expectBox(widget->getBounds(), row.minX, row.minY, row.maxX, row.maxY);
        delete widget;
    }
}

TEST(WidgetTest, Bounds_CentreOnTheWorldPositionButUseTheLocalScale)
{
    // The parent both shifts and scales, so the test can tell which of the two reaches the box.
    // The centre becomes 1000 + 3 * 10 = 1030 and 3 * 20 = 60; had the extents used the parent's
    // scale too, the box would be 300 wide instead of 100.
    Tavrin::Node parent("parent", 0);
    parent.setLocalPosition(Vector2(1000, 0));
    parent.setLocalScale(Vector2(3, 3));
    Widget* widget = makeWidget(Tavrin::WO_PORTRAIT_UP, Vector2(10, 20));
    parent.addChild(widget);
    // The box was first computed before the widget had a parent. The world position is marked
    // dirty before the recompute so that the new centre takes the parent into account.
    widget->setWorldPosDirty(true);
    widget->_updateAABB();
    // World centre (1030, 60); half extents from the unscaled local scale.
    expectBox(widget->getBounds(), 980, 40, 1080, 80);
    // The child is deleted while its parent, a local of this test, still exists.
    delete widget;
}

TEST(WidgetTest, SetRotation_TurnsDegreesIntoRadians)
{
    Widget* widget = makeWidget(Tavrin::WO_PORTRAIT_UP);
    widget->setRotation(90.0f);
    // 90 degrees come out as about 1.5708. The angle is stored in radians, so setLocalAngle and
    // setRotation take different units.
    EXPECT_FLOAT_EQ(widget->mLocalAngle, 90.0f * 0.017453292f);
    delete widget;
}

TEST(WidgetTest, GetAngle_AddsTheOrientationBaseAndWrapsOnce)
{
    struct Row {
        // Held as an int so that a row can carry 7, a value outside the known orientations.
        int orientation;
        float worldDegrees;
        float expectedDegrees;
    };
    // Each orientation adds its own base to the world angle: 180 for 0, nothing for 1, 270 for 2
    // and 90 for 3. So 45 + 270 = 315 stays as it is, while 300 + 90 = 390 loses one turn. The
    // upper limit is inclusive, which is why 360 isn't folded to 0.
    std::vector<Row> const rows = {
        {3, 300.0f, 30.0f},  // 390 wraps to 30
        {1, -30.0f, 330.0f}, // negative wraps up
        {0, 0.0f, 180.0f},
        {2, 45.0f, 315.0f},
        {1, 360.0f, 360.0f}, // exactly a turn is kept
        {7, 10.0f, 100.0f},  // an unknown orientation counts as 90
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << "orientation " << row.orientation << " at " << row.worldDegrees);
        Widget* widget = makeWidget(static_cast<WidgetOrientation>(row.orientation));
        // The widget has no parent, so its local angle is also its world angle. The table is in
        // degrees and is divided down to radians here.
        widget->setLocalAngle(row.worldDegrees / 57.2957763671875f);
        // Compared with a tolerance because the conversions to radians and back round in float.
        EXPECT_NEAR(widget->_getAngle(), row.expectedDegrees * 0.01745329238474369f, 1e-4f);
        delete widget;
    }
}

TEST(WidgetTest, GenerateWidgetName_WritesTheIdInDecimal)
{
    EXPECT_EQ(Widget::_generateWidgetName(42), "42");
    EXPECT_EQ(Widget::_generateWidgetName(-7), "-7");
    Widget widget(-7, Tavrin::WT_LABEL, Vector2(), Vector2(1, 1), Tavrin::WO_PORTRAIT_UP, 0);
    // The constructor names the widget with the same text, minus sign included.
    EXPECT_STREQ(widget.mName, "-7");
}

TEST(WidgetTest, WidgetTypeFromString_KnowsEveryLayoutNameExactly)
{
    std::vector<std::pair<std::string, int>> const names = {
        {"WT_CLASSIC_CONTROLS", 0}, {"WT_PUSH_BUTTON", 1},    {"WT_TIMED_BUTTON", 2},
        {"WT_SPINNER", 3},          {"WT_COLOR_PICKER", 4},   {"WT_ICON_LIST", 5},
        {"WT_CANVAS", 6},           {"WT_MANIPULATOR", 7},    {"WT_TOGGLE", 8},
        {"WT_SLIDER", 9},           {"WT_LABEL", 10},         {"WT_PROGRESS_BAR", 11},
        {"WT_MOVING_TEXT_BOX", 12}, {"WT_SLIDEWHEEL", 13},    {"WT_SCROLLABLE_SET", 14},
        {"WT_SCROLLABLE_GROUP", 15}, {"WT_GROUP", 16},        {"WT_FINGER_CATCHER", 17},
    };
    // Comparing the sizes makes the test fail when a name is added to the map without a row here;
    // the loop alone would miss it.
    EXPECT_EQ(Widget::widgetEnumMap.size(), names.size());
    for (auto const& name : names) {
        SCOPED_TRACE(name.first);
        // Starts from a real type so that a lookup returning true without writing its output fails
        // on the rows other than WT_CANVAS itself.
        WidgetType out = Tavrin::WT_CANVAS;
        EXPECT_TRUE(Widget::getWidgetTypeFromString(name.first, out));
        // Compares the numeric value, so reordering the enum is caught even if the names still
        // resolve.
        EXPECT_EQ(static_cast<int>(out), name.second);
    }
}

TEST(WidgetTest, WidgetTypeFromString_UnknownNameLeavesTheOutputAlone)
{
    // Matching is exact: a change of case, a trailing space or a missing prefix is enough to be
    // refused.
    for (std::string const name : {"wt_label", "WT_Label", "WT_LABEL ", "", "LABEL"}) {
        SCOPED_TRACE(name);
        // The value to be preserved; it must differ from whatever a failed lookup might write as a
        // default.
        WidgetType out = Tavrin::WT_SPINNER;
        EXPECT_FALSE(Widget::getWidgetTypeFromString(name, out));
        EXPECT_EQ(out, Tavrin::WT_SPINNER);
    }
}

TEST(WidgetTest, DrawWithOffset_KeepsTheOffsetForLaterDraws)
{
    OffsetRecorder widget;
    // The two-argument draw stores the offset and then goes through the virtual one-argument draw,
    // which is where the recorder sees it. The second call passes no offset and still finds (3,
    // 4), so a caller wanting none has to set it back.
    widget.draw(nullptr, Vector2(3, 4));
    widget.draw(nullptr);
    ASSERT_EQ(widget.mSeen.size(), 2u);
    EXPECT_EQ(widget.mSeen[0], Vector2(3, 4));
    EXPECT_EQ(widget.mSeen[1], Vector2(3, 4));
}

TEST(WidgetTest, BaseFingerAnswers_NeverTakeAndAlwaysGiveBack)
{
    // The base class declines a finger whether it is pressed on the widget or slides in, agrees to
    // release one in each case, and has nothing to report from update. A derived widget has to
    // override these to hold fingers.
    Widget* widget = makeWidget(Tavrin::WO_PORTRAIT_UP);
    Tavrin::FingerInfo finger;
    EXPECT_FALSE(widget->acceptNewFingerDown(0, &finger));
    EXPECT_FALSE(widget->acceptNewFingerEntered(0, &finger));
    EXPECT_TRUE(widget->releaseFingerMoved(0, &finger));
    EXPECT_TRUE(widget->releaseFingerStayed(0, &finger));
    EXPECT_TRUE(widget->releaseFingerLeft(0, &finger));
    Widget::WidgetActionRet ret;
    EXPECT_FALSE(widget->update(0.016f, ret));
    delete widget;
}

TEST(WidgetTest, SetFont_KeepsTheNameAndNoFontWhenNoneIsKnown)
{
    Widget* widget = makeWidget(Tavrin::WO_PORTRAIT_UP);
    // Depends on no font being registered as "normal". The font fixture below empties the shared
    // manager in TearDown, so this holds whichever test runs first.
    widget->setFont("normal");
    EXPECT_EQ(widget->getFontName(), "normal");
    EXPECT_EQ(widget->getFont(), nullptr);
    delete widget;
}

// Fonts without pages, so no texture (and no GL) is involved.
class WidgetFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        files = Tavrin::FileManager::getInstancePtr();
        // The search scope has to point at the temporary directory before a test adds a font,
        // because addFont registers a path relative to it.
        scope.reset(new TestSupport::FileSearchScope(content.path()));
        fonts = Tavrin::FontManager::getInstancePtr();
        // The manager is shared between tests, so fonts left by an earlier one could answer for a
        // name used here.
        fonts->removeAllFonts();
    }
    void TearDown() override
    {
        fonts->removeAllFonts();
        scope.reset();
    }
    // The name is the lookup key and the face is what ends up in mFace. Keeping them apart lets a
    // test tell which font file it was given, even when two are registered in turn under one name.
    void addFont(std::string const& name, std::string const& face)
    {
        TestSupport::FontXml xml;
        xml.face = face;
        xml.pages.clear();
        // The file has to exist before the font is registered from it.
        content.write("/Fonts/" + face + ".fnt", xml.text());
        fonts->addFont(name, "/Fonts/" + face + ".fnt");
    }

    // Declared before the scope, so it is destroyed after it and the directory outlasts the search
    // path that refers to it.
    TestSupport::TempDir content;
    std::unique_ptr<TestSupport::FileSearchScope> scope;
    Tavrin::FileManager* files = nullptr;
    Tavrin::FontManager* fonts = nullptr;
};

TEST_F(WidgetFontTest, SetFont_TakesTheRegisteredFontOfThatName)
{
    addFont("normal", "Plain");
    addFont("outlined", "Outline");
    Widget* widget = makeWidget(Tavrin::WO_PORTRAIT_UP);
    widget->setFont("outlined");
    ASSERT_NE(nullptr, widget->getFont());
    EXPECT_EQ(fonts->getFont("outlined"), widget->getFont());
    EXPECT_EQ("Outline", widget->getFont()->mFace);
    // An unknown name clears the font instead of leaving the previous one in place.
    widget->setFont("missing");
    EXPECT_EQ(nullptr, widget->getFont());
    delete widget;
}

TEST_F(WidgetFontTest, ReloadFont_FollowsTheFontsReplacedUnderItsName)
{
    addFont("normal", "Plain");
    Widget* widget = makeWidget(Tavrin::WO_PORTRAIT_UP);
    widget->setFont("normal");
    ASSERT_NE(nullptr, widget->getFont());

    // From here until reloadFont the widget's pointer may refer to a removed font, so it isn't
    // read in between. Reloading looks the kept name up again and finds nothing.
    fonts->removeAllFonts();
    widget->reloadFont();
    EXPECT_EQ(nullptr, widget->getFont()) << "a deleted font must not be kept";

    // Same name, different face: reading "Other" below proves that the widget picked up the new
    // font and not a remembered one.
    addFont("normal", "Other");
    widget->reloadFont();
    ASSERT_NE(nullptr, widget->getFont());
    EXPECT_EQ(fonts->getFont("normal"), widget->getFont());
    EXPECT_EQ("Other", widget->getFont()->mFace);
    EXPECT_EQ("normal", widget->getFontName());
    delete widget;
}

} // namespace
