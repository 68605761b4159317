// The layout loader: the sample chain with one widget of each type, the edge
// cases of chains, sizes, positions, prototypes and value forms, the
// attributes of each type, and bad files.
#include "support/LayoutFixture.h"

#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/widgets/Widget_Canvas.h"
#include "engine/widgets/Widget_ClassicControls.h"
#include "engine/widgets/Widget_ColorPicker.h"
#include "engine/widgets/Widget_FingerCatcher.h"
#include "engine/widgets/Widget_Group.h"
#include "engine/widgets/Widget_IconList.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_MovingTextBox.h"
#include "engine/widgets/Widget_ProgressBar.h"
#include "engine/widgets/Widget_PushButton.h"
#include "engine/widgets/Widget_ScrollableGroup.h"
#include "engine/widgets/Widget_ScrollableSet.h"
#include "engine/widgets/Widget_SlideWheel.h"
#include "engine/widgets/Widget_Slider.h"
#include "engine/widgets/Widget_Spinner.h"
#include "engine/widgets/Widget_TimedButton.h"
#include "engine/widgets/Widget_Toggle.h"
#include "support/HoldingHandler.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace Tavrin;

// The helpers come from LayoutFixture. load and loadText give back the answers the callback
// received, so comparing with {true} checks two things at once: that there was one answer and that
// it was a success. An empty vector means no answer has come yet.
class WidgetHelperTest : public TestSupport::LayoutFixture {};

// Ids in the order the list holds its icons, as a plain vector, so one comparison covers count,
// order and values.
std::vector<int> iconIds(Widget_IconList* list)
{
    std::vector<int> ids;
    for (auto const& icon : list->getIcons())
        ids.push_back(icon.id);
    return ids;
}

// The rows pair each sample id with the type it must have. Ids missing from the table, such as 12
// and 18, are left out on purpose: 12 is looked at in ChainEdgeCases, and 18 must not exist.
TEST_F(WidgetHelperTest, SampleChainBuildsOneWidgetOfEachType)
{
    EXPECT_EQ(load("/Sample/Sample.xml"), std::vector<bool>{true});
    struct Row {
        int id;
        WidgetType type;
    };
    for (Row const& row : std::vector<Row>{
             {10, WT_CLASSIC_CONTROLS}, {11, WT_PUSH_BUTTON}, {13, WT_TIMED_BUTTON}, {14, WT_SPINNER},
             {15, WT_COLOR_PICKER},     {16, WT_ICON_LIST},   {17, WT_CANVAS},       {19, WT_TOGGLE},
             {20, WT_SLIDER},           {21, WT_LABEL},       {22, WT_PROGRESS_BAR}, {23, WT_MOVING_TEXT_BOX},
             {24, WT_SLIDEWHEEL},       {25, WT_SCROLLABLE_SET}, {26, WT_SCROLLABLE_GROUP}, {27, WT_GROUP},
             {28, WT_FINGER_CATCHER},
         }) {
        SCOPED_TRACE(row.id);
        Widget* widget = manager.getWidget(row.id);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->getWidgetType(), row.type);
        // getWidget hands back a single pointer, so a widget built twice from different files of
        // the chain would show up only in this count.
        EXPECT_EQ(countOf(row.id), 1);
    }
    EXPECT_EQ(manager.getWidget(18), nullptr) << "a manipulator is never made from a layout";
    // Attributes of a few types, as read.
    EXPECT_FLOAT_EQ(widget<Widget_TimedButton>(13)->getMaxTime(), 3.0f);
    EXPECT_EQ(widget<Widget_ColorPicker>(15)->getColumnCount(), 4);
    EXPECT_TRUE(widget<Widget_ColorPicker>(15)->isFireOnUp());
    EXPECT_FLOAT_EQ(widget<Widget_Canvas>(17)->getTapDuration(), 0.3f);
    EXPECT_TRUE(widget<Widget_Toggle>(19)->isOn());
    EXPECT_FLOAT_EQ(widget<Widget_Slider>(20)->getMaximum(), 10.0f);
    EXPECT_EQ(widget<Widget_ProgressBar>(22)->getFillMode(), Widget_ProgressBar::FM_REPEAT);
    EXPECT_FLOAT_EQ(widget<Widget_MovingTextBox>(23)->getSpeed(), 0.5f);
    EXPECT_EQ(manager.getWidget(28)->getOrientation(), WO_LANDSCAPE_UP);
    EXPECT_EQ(manager.getWidget(28)->mLayer, 1) << "a negative layer gives 1";
    EXPECT_EQ(widget<Widget_Label>(21)->getBGTexture()->getFileName(), "/Sample/label_bg.png");
}

// Covers what happens when several files of one chain speak about the same id or prototype. Icon
// ids restart with the element's own icons, which is why widget 16 ends with 0, 1 from its
// prototype and then a second 0.
TEST_F(WidgetHelperTest, ChainEdgeCases)
{
    load("/Sample/Sample.xml");
    // Widget 5 of the deepest base, moved once by the requested file, keeps the base's priority.
    Widget* five = widget<Widget_PushButton>(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(countOf(5), 1);
    EXPECT_EQ(five->getWorldPosition(), Vector2(10, 10));
    // mGroupID holds the priority. The requested file moves this widget but must not reset the
    // priority that the base gave it.
    EXPECT_EQ(five->mGroupID, 3);
    // Widget 3 named with another type stays the base's label, where it was.
    Widget_Label* three = widget<Widget_Label>(3);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->getWorldPosition(), Vector2(100, 100));
    // Lined up to the right of widget 3: 100 + (60 + 200) / 2.
    EXPECT_EQ(manager.getWidget(6)->getWorldPosition(), Vector2(230, 100));
    // A prototype's place without pos, the widget's own with it; the size is the prototype's.
    EXPECT_EQ(manager.getWidget(11)->getWorldPosition(), Vector2(300, 200));
    EXPECT_EQ(manager.getWidget(12)->getWorldPosition(), Vector2(50, 60));
    EXPECT_EQ(manager.getWidget(12)->getBaseSize(), Vector2(200, 60));
    EXPECT_EQ(widget<Widget_PushButton>(11)->getTextColor(), Color(10, 20, 30));
    EXPECT_EQ(widget<Widget_PushButton>(12)->getText(), "Play");
    EXPECT_EQ(widget<Widget_PushButton>(11)->getText(), "Proto");
    // The icon-list prototype's icons come first, the element's own after them.
    EXPECT_EQ(iconIds(widget<Widget_IconList>(16)), (std::vector<int>{0, 1, 0}));
}

// Sizes and positions are written as screen fractions followed by pixels, and the expected numbers
// follow from a screen of 1280 by 720. A world position is the widget's centre, so justified
// widgets are shifted by half their size.
TEST_F(WidgetHelperTest, SizeAndPositionRules)
{
    ASSERT_EQ(loadText("/rules.xml",
                       "<Widget id='1' type='WT_LABEL' size='0.25 0 0 0' forceAspect='4:1'/>"
                       "<Widget id='2' type='WT_LABEL' size='0 0.1 0 0' forceAspect='2' aspectBasis='Height'/>"
                       "<Widget id='3' type='WT_LABEL' size='0 0 100 50' justifyWidget='1 0' pos='0 0 -10 10'/>"
                       "<Widget id='4' type='WT_LABEL' size='0 0 100 50' justifyWidget='0 0'/>"
                       "<Widget id='5' type='WT_LABEL' size='0 0 100 50' pos='0.5 0.5 7'/>"
                       "<Widget id='6' type='WT_LABEL' parent='4' size='0 0 20 10' posByParentSize='1 1'/>"),
              std::vector<bool>{true});
    // The width is 0.25 * 1280 = 320, and the aspect 4:1 then gives the height, 320 / 4 = 80.
    EXPECT_EQ(manager.getWidget(1)->getBaseSize(), Vector2(320, 80));
    // With the height as basis the sum runs the other way: 0.1 * 720 = 72, then 72 * 2 = 144 for
    // the width.
    EXPECT_EQ(manager.getWidget(2)->getBaseSize(), Vector2(144, 72));
    // Justified to the right and top edges: x is 1280 - 10 - 50 = 1220, y is 0 + 10 + 25 = 35,
    // where 50 and 25 are half the widget's size.
    EXPECT_EQ(manager.getWidget(3)->getWorldPosition(), Vector2(1220, 35));
    EXPECT_EQ(manager.getWidget(4)->getWorldPosition(), Vector2(50, 25));
    // x is 0.5 * 1280 + 7 = 647. y takes its fraction alone, 0.5 * 720 = 360, because the fourth
    // number is absent.
    EXPECT_EQ(manager.getWidget(5)->getWorldPosition(), Vector2(647, 360)) << "three numbers: pixels x only";
    // Factors of 1 put the child's centre on the far corner of its parent: the parent's centre
    // (50, 25) plus half its size (50, 25).
    EXPECT_EQ(manager.getWidget(6)->getWorldPosition(), Vector2(100, 50));
}

// Words are matched without regard to case for orientations. An element that cannot be built is
// passed over, and the load is still answered with true.
TEST_F(WidgetHelperTest, ValueFormsAndTexturePath)
{
    ASSERT_EQ(loadText("/forms.xml",
                       "<Widget id='1' type='WT_LABEL' visible='Yes' texBGName='panel.png'/>"
                       "<Widget id='2' type='WT_LABEL' visible='on' orientation='Landscape_Up'/>"
                       "<Widget id='3' type='WT_LABEL' orientation='portrait_down' layer='x'/>"
                       "<Widget type='WT_LABEL'/>"
                       "<Widget id='4' type='WT_NOTHING'/>"
                       "<Widget id='5'/>",
                       "texturePath='ui/'"),
              std::vector<bool>{true});
    EXPECT_TRUE(manager.getWidget(1)->isVisible());
    // "Yes" turns visibility on but "on" is not one of the accepted words, so it reads as false
    // rather than leaving the widget visible by default.
    EXPECT_FALSE(manager.getWidget(2)->isVisible());
    EXPECT_EQ(manager.getWidget(2)->getOrientation(), WO_LANDSCAPE_UP);
    EXPECT_EQ(manager.getWidget(3)->getOrientation(), WO_PORTRAIT_DOWN);
    EXPECT_EQ(manager.getWidget(3)->mLayer, 0) << "an unparsable number reads 0";
    EXPECT_NE(manager.getWidget(-1), nullptr) << "no id: -1";
    // An unknown type (4) and an absent type (5) both build nothing, without stopping the elements
    // around them.
    EXPECT_EQ(manager.getWidget(4), nullptr);
    EXPECT_EQ(manager.getWidget(5), nullptr);
    // The layout's texture path is put in front of the name as it stands, so the path has to bring
    // its own slash: "ui/" + "panel.png".
    EXPECT_EQ(widget<Widget_Label>(1)->getBGTexture()->getFileName(), "ui/panel.png");
}

// Three ways to fail: no such file, XML that breaks off, and well-formed XML with the wrong root
// element. In the last one the widget itself is valid, so an empty tree shows that the root's name
// is checked before anything is built.
TEST_F(WidgetHelperTest, BadFilesReportFalseAndBuildNothing)
{
    writeText("/broken.xml", "<Widgets><Widget id='1' type='WT_LABEL'");
    writeText("/other.xml", "<Layout><Widget id='1' type='WT_LABEL'/></Layout>");
    for (char const* path : {"/missing.xml", "/broken.xml", "/other.xml"}) {
        SCOPED_TRACE(path);
        // A new capture for each path, so a line logged for one file cannot satisfy the check for
        // the next.
        TestSupport::LogCapture capture;
        EXPECT_EQ(load(path), std::vector<bool>{false});
        EXPECT_EQ(manager.mRoot->mFirstChild, nullptr);
        EXPECT_FALSE(capture.mLines.empty());
    }
}

// Damages the real sample in several ways and expects the whole layout to be refused. Widgets
// standing before the damage must not be built either, otherwise a screen could come up with half
// its controls.
TEST_F(WidgetHelperTest, ALayoutCutShortOrWithGarbageIsRefusedWithALineNamingIt)
{
    std::string const whole = TestSupport::readWholeFile(std::string(VARNO_WIDGET_LAYOUTS_DIR) + "/Sample.xml");
    // Searched from the end, so the cut falls at the root's closing tag and all the widgets stay
    // in front of it.
    size_t const end = whole.rfind("</Widgets>");
    ASSERT_NE(std::string::npos, end);
    // The junk has a zero byte in its middle. The length therefore comes from sizeof, less one for
    // the literal's own terminator; building the string from the pointer alone would stop at that
    // zero and lose the tail.
    char const junk[] = "\x01\xff<<junk>\0 tail";
    std::string const garbage(junk, sizeof junk - 1);
    struct Row {
        char const* name;
        std::string text;
    };
    std::vector<Row> const rows = {
        {"a third, garbage after", whole.substr(0, whole.size() / 3) + garbage},
        {"two thirds, garbage after", whole.substr(0, whole.size() * 2 / 3) + garbage},
        {"without its closing tag", whole.substr(0, end)},
        {"without its closing tag, garbage after", whole.substr(0, end) + garbage},
        {"whole, garbage after", whole + garbage},
        {"whole, a second root after", whole + "<Widgets/>"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // The sample's bases stay whole, so only the requested file is damaged.
        writeText("/Sample/Damaged.xml", row.text);
        TestSupport::LogCapture capture;
        EXPECT_EQ(load("/Sample/Damaged.xml"), std::vector<bool>{false});
        EXPECT_EQ(manager.mRoot->mFirstChild, nullptr);
        // The exact line is compared, path included, so changing the loader's wording means
        // changing it here too.
        EXPECT_TRUE(capture.contains("WidgetHelper: layout '/Sample/Damaged.xml' does not parse; nothing is built from it"));
        // The same file whole builds again.
        writeText("/Sample/Damaged.xml", whole);
        EXPECT_EQ(load("/Sample/Damaged.xml"), std::vector<bool>{true});
        // Empties the tree again, because the next row expects the root to have no child after its
        // refused load.
        manager.clearAndDestroyAllWidgets();
    }
}

// The answer speaks for the requested file: a base that cannot be read is left out, and the
// widgets of the file naming it are still built, with true as the result.
TEST_F(WidgetHelperTest, MissingBaseContributesNothingAndTheChainGoesOn)
{
    EXPECT_EQ(loadText("/top.xml", "<Widget id='1' type='WT_LABEL'/>", "baseLayoutFile='/nowhere.xml'"),
              std::vector<bool>{true});
    EXPECT_NE(manager.getWidget(1), nullptr);
}

// a.xml names b.xml as its base and b.xml names a.xml back. The loader has to notice the repeated
// path, or it would follow the two forever; the widgets of both files are still built and the load
// succeeds.
TEST_F(WidgetHelperTest, ABaseChainThatLoopsEndsWithALoggedLine)
{
    writeText("/a.xml", "<Widgets baseLayoutFile='/b.xml'><Widget id='1' type='WT_LABEL'/></Widgets>");
    writeText("/b.xml", "<Widgets baseLayoutFile='/a.xml'><Widget id='2' type='WT_LABEL'/></Widgets>");
    TestSupport::LogCapture capture;
    EXPECT_EQ(load("/a.xml"), std::vector<bool>{true});
    EXPECT_NE(manager.getWidget(1), nullptr);
    EXPECT_NE(manager.getWidget(2), nullptr);
    EXPECT_FALSE(capture.mLines.empty());
}

// Uses the texture's reference count to see how long a prototype lives. The layout has no widget,
// so the prototype is the one thing that can add a reference.
TEST_F(WidgetHelperTest, OneCallbackAndPrototypesLiveUntilItHasRun)
{
    // This pointer holds a reference of its own, which keeps the texture alive through the test
    // and is already part of the count taken next. The layout's path and name join to the same
    // file name, so the loader gets this same texture.
    auto texture = TextureManager::getInstancePtr()->getTexture("/Sample/label_bg.png");
    int const before = texture.getCount();
    int during = 0;
    // Runs inside the load's callback, the moment at which the prototypes must still exist. If
    // they were destroyed earlier the count would equal the one taken before; if later, the last
    // check would find one too many.
    duringCallback = [&] { during = texture.getCount(); };
    EXPECT_EQ(loadText("/proto.xml", "<WidgetPrototype name='p' type='WT_LABEL' texBGName='label_bg.png'/>",
                       "texturePath='/Sample/'"),
              std::vector<bool>{true});
    EXPECT_EQ(during, before + 1) << "the prototype still holds its texture in the callback";
    EXPECT_EQ(texture.getCount(), before) << "and lets it go afterwards";
}

// The base defines p as a push button and the requested file tries to make it a label. Keeping the
// first definition means widget 1 gets the colour (1, 2, 3), while widget 2, a label, finds a
// prototype of a type it cannot copy from.
TEST_F(WidgetHelperTest, APrototypeRedefinedWithAnotherTypeIsRefusedAndTheFirstStays)
{
    writeText("/base.xml", "<Widgets><WidgetPrototype name='p' type='WT_PUSH_BUTTON' textColorRGB='1 2 3'/></Widgets>");
    TestSupport::LogCapture capture;
    EXPECT_EQ(loadText("/top.xml",
                       "<WidgetPrototype name='p' type='WT_LABEL' textColorRGB='9 9 9'/>"
                       "<Widget id='1' type='WT_PUSH_BUTTON' prototype='p'/>"
                       "<Widget id='2' type='WT_LABEL' prototype='p'/>",
                       "baseLayoutFile='/base.xml'"),
              std::vector<bool>{true});
    EXPECT_EQ(widget<Widget_PushButton>(1)->getTextColor(), Color(1, 2, 3));
    EXPECT_EQ(widget<Widget_Label>(2)->getTextColor(), Color(0, 0, 0)) << "a prototype of another type copies nothing";
    EXPECT_FALSE(capture.mLines.empty());
}

// The handler keeps the file's answer back until release, which makes the first load stay pending
// while the second asks for the same path.
TEST_F(WidgetHelperTest, ASecondLoadOfAPendingPathIsAnsweredFalse)
{
    TestSupport::HoldingHandler holding;
    files->addFileHandler(1, &holding);
    writeText("/late.xml", "<Widgets><Widget id='1' type='WT_LABEL'/></Widgets>");
    EXPECT_TRUE(load("/late.xml").empty());
    // Refused at once instead of being queued; the single false belongs to the second call, as the
    // first has still not been answered.
    EXPECT_EQ(load("/late.xml"), std::vector<bool>{false});
    // Drops the second call's false, so what arrives after the release can be matched with the
    // first call alone.
    flags.clear();
    holding.release();
    EXPECT_EQ(flags, std::vector<bool>{true});
    EXPECT_NE(manager.getWidget(1), nullptr);
    // The handler is a local object, so the file manager must let go of its pointer before the
    // test ends.
    files->removeFileHandler(&holding);
}

TEST_F(WidgetHelperTest, ACopiedGroupKeepsItsOwnPlaceInTheLiveLists)
{
    // A group prototype copied into a widget: destroying the prototype, then
    // a member, then the copy must touch nothing that is gone.
    ASSERT_EQ(loadText("/groups.xml",
                       "<WidgetPrototype name='g' type='WT_GROUP' pos='0 0 5 5'/>"
                       "<WidgetPrototype name='s' type='WT_SCROLLABLE_GROUP'/>"
                       "<Widget id='1' type='WT_GROUP' prototype='g'/>"
                       "<Widget id='2' type='WT_LABEL' pos='0 0 20 20'/>"
                       "<Widget id='3' type='WT_SCROLLABLE_GROUP' prototype='s'/>"),
              std::vector<bool>{true});
    auto* group = widget<Widget_Group>(1);
    ASSERT_NE(group, nullptr);
    group->addWidget(manager.getWidget(2));
    auto* area = widget<Widget_ScrollableGroup>(3);
    area->setGroup(group);
    // The group took the place (5, 5) from its prototype. Going to (15, 15) is a move by (10, 10),
    // which carries its member from (20, 20) to (30, 30).
    group->setLocalPosition(Vector2(15, 15));
    EXPECT_EQ(manager.getWidget(2)->getWorldPosition(), Vector2(30, 30));
    manager.removeAndDestroyWidget(manager.getWidget(2));
    EXPECT_EQ(group->getWidget(2), nullptr) << "the copy is in the live list of groups once";
    // Deletes the copied group while the scrollable area still refers to it; after one more frame
    // the area must no longer hand out that pointer.
    manager.removeAndDestroyWidget(group);
    frame();
    EXPECT_EQ(area->getGroup(), nullptr) << "and the area forgets the destroyed copy";
}

// One layout with a widget for each rule, so the ids below match the elements above. Several
// elements leave attributes out or give odd values, to pin down the defaults as well.
TEST_F(WidgetHelperTest, AttributesPerType)
{
    ASSERT_EQ(loadText("/types.xml",
                       "<Widget id='1' type='WT_PUSH_BUTTON' text='GREETING' textNT='As written'/>"
                       "<Widget id='2' type='WT_PUSH_BUTTON' text='GREETING' hilightColorRGB='255 0 0'/>"
                       "<Widget id='3' type='WT_PUSH_BUTTON' size='0 0 200 50' edgePaddingRelative='0.1'/>"
                       "<Widget id='4' type='WT_TOGGLE' textScale='0' align='LeftRight'/>"
                       "<Widget id='5' type='WT_TOGGLE' align=''/>"
                       "<Widget id='6' type='WT_PROGRESS_BAR' fillMode='repeat'/>"
                       "<Widget id='7' type='WT_PROGRESS_BAR' fillMode='Stretch' fillPaddingR='0.3'/>"
                       "<WidgetPrototype name='ticker' type='WT_MOVING_TEXT_BOX' textColorRGB='200 0 0'/>"
                       "<Widget id='8' type='WT_MOVING_TEXT_BOX' prototype='ticker' speed='0.5' size='0 0 200 40' pos='0 0 300 300'/>"
                       "<Widget id='9' type='WT_ICON_LIST' iconSize='0 0 32 32' iconsPerRow='2' listHeight='0.5'"
                       " icon0='icon_a.png' icon1='icon_b.png' icon3='icon_c.png'/>"
                       "<Widget id='10' type='WT_COLOR_PICKER'/>"
                       "<Widget id='11' type='WT_LABEL' size='0 0 300 100' textPadding='0.1' paddingH='0.2'/>"
                       "<Widget id='12' type='WT_MOVING_TEXT_BOX' speed='0.0000001'/>",
                       "texturePath='/Sample/'"),
              std::vector<bool>{true});
    // textNT is taken as written and wins over text, which is otherwise a key looked up through
    // TextManager, as widget 2 shows.
    EXPECT_EQ(widget<Widget_PushButton>(1)->getText(), "As written");
    EXPECT_EQ(widget<Widget_PushButton>(2)->getText(), TextManager::getString("GREETING"));
    // One attribute sets two colours: the highlight of the button and that of its text.
    EXPECT_EQ(widget<Widget_PushButton>(2)->getHilightColor(), Color(255, 0, 0));
    EXPECT_EQ(widget<Widget_PushButton>(2)->getTextHilightColor(), Color(255, 0, 0));
    // Relative padding is a share of the widget's own size: 0.1 * 200 = 20 across and 0.1 * 50 = 5
    // down.
    EXPECT_EQ(widget<Widget_PushButton>(3)->getEdgePadding(), Vector2(20, 5));
    // A scale of 0 would make the text vanish, so it is replaced by 1.
    EXPECT_FLOAT_EQ(widget<Widget_Toggle>(4)->getTextScale(), 1.0f);
    EXPECT_EQ(widget<Widget_Toggle>(4)->getTextPlacement(), Widget_Toggle::TP_BESIDE);
    EXPECT_EQ(widget<Widget_Toggle>(5)->getTextPlacement(), Widget_Toggle::TP_RIGHT_COLUMN);
    EXPECT_EQ(widget<Widget_ProgressBar>(6)->getFillMode(), Widget_ProgressBar::FM_REPEAT);
    // The step is 0.1 when the layout does not give one.
    EXPECT_FLOAT_EQ(widget<Widget_ProgressBar>(6)->getRepeatStep(), 0.1f);
    EXPECT_EQ(widget<Widget_ProgressBar>(7)->getFillMode(), Widget_ProgressBar::FM_CROP) << "compared as written";
    EXPECT_EQ(widget<Widget_ProgressBar>(7)->getFillScale(), Vector2(1, 1));
    auto* ticker = widget<Widget_MovingTextBox>(8);
    EXPECT_EQ(ticker->getTextColor(), Color(0, 0, 0)) << "black when absent, whatever the prototype had";
    EXPECT_EQ(ticker->getFontName(), "normal");
    ticker->addString("x");
    // The start is read after the string is added, so the check depends on the distance moved and
    // not on where the text begins: 0.5 pixels per second for 2 seconds is 1 pixel to the left.
    float const start = ticker->getTextOffset().x;
    frame(2.0f);
    EXPECT_FLOAT_EQ(ticker->getTextOffset().x, start - 1.0f) << "0.5 pixels per second";
    // A speed this close to zero is stored as zero itself. The comparison allows a few units in
    // the last place, which 0.0000001 would exceed.
    EXPECT_FLOAT_EQ(widget<Widget_MovingTextBox>(12)->getSpeed(), 0.0f);
    // Icons are read from icon0 upwards until a number is missing. icon2 is absent, so icon3 is
    // not reached and two icons remain.
    EXPECT_EQ(iconIds(widget<Widget_IconList>(9)), (std::vector<int>{0, 1}));
    EXPECT_EQ(widget<Widget_ColorPicker>(10)->getColumnCount(), -1);
    EXPECT_EQ(widget<Widget_ColorPicker>(10)->getRowCount(), -1);
    auto* label = widget<Widget_Label>(11);
    // paddingH replaces textPadding for left and right, 0.2 * 300 = 60, while top and bottom keep
    // the general value, 0.1 * 100 = 10.
    EXPECT_FLOAT_EQ(label->getPaddingLeft(), 60);
    EXPECT_FLOAT_EQ(label->getPaddingRight(), 60);
    EXPECT_FLOAT_EQ(label->getPaddingTop(), 10);
    EXPECT_FLOAT_EQ(label->getPaddingBottom(), 10);
}

TEST_F(WidgetHelperTest, ATappedSampleButtonPressesOnce)
{
    load("/Sample/Sample.xml");
    // Widget 11 stands at (300, 200), under no other widget.
    Widget_PushButton* button = widget<Widget_PushButton>(11);
    manager.touchDown(1, Vector2(300, 200));
    // This update lets the button take the finger; without it the touch would be a quick tap
    // handled inside touchUp, which is another path.
    manager.update(1.0f / 60.0f);
    manager.touchUp(1, Vector2(300, 200));
    // Clears what the touch itself reported. The press has to come from the next update, so only
    // that update's events are counted.
    log.events.clear();
    manager.update(1.0f / 60.0f);
    int presses = 0;
    // The button may report for other reasons too; an event counts as a press when its boolValue
    // is set.
    for (auto const& event : log.events)
        presses += event.id == 11 && event.ret.boolValue ? 1 : 0;
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(button->isDown());
}

} // namespace
