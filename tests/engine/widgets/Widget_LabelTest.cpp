// Labels and moving text boxes: fitting and placing the text, backgrounds and
// their layers, scrolling UVs, the ticker's restart and its tap report.
#include "TextWidgetFixture.h"

#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_MovingTextBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Tavrin::Color;
using Tavrin::Vector2;
using Tavrin::Widget_Label;
using Tavrin::Widget_MovingTextBox;
using TestSupport::DrawnQuads;

class LabelTest : public TestSupport::TextWidgetFixture {};

TEST_F(LabelTest, TextIsShrunkToThePaddedBoxAndNeverBelowZero)
{
    struct Row {
        char const* name;
        int characters;
        Vector2 size;
        float padding; // fraction of W (sides) and H (top, bottom)
        float scale;
    };
    // The fixture's characters are 10 wide and 20 high. In the first row 0.05 of 200 comes off
    // each side, which leaves 180 for 360 and a scale of 0.5. In the fourth, 0.6 from both sides
    // leaves 200 - 240 = -40, which must end as 0 and not as a negative scale. Empty text has no
    // width to divide by and stays at 1.
    for (Row const& row : std::vector<Row>{
             {"360 into 180", 36, {200, 40}, 0.05f, 0.5f},
             {"100 fits", 10, {200, 40}, 0.05f, 1.0f},
             {"too high", 5, {200, 10}, 0.0f, 0.5f},
             {"box smaller than its paddings", 5, {200, 40}, 0.6f, 0.0f},
             {"empty text", 0, {200, 40}, 0.05f, 1.0f},
         }) {
        SCOPED_TRACE(row.name);
        Widget_Label label(1, Vector2(100, 100), row.size, Tavrin::SharedPtr<Tavrin::Texture>(),
                           text(row.characters), "normal", row.padding, Widget_Label::VA_CENTER,
                           Widget_Label::HA_CENTER);
        EXPECT_FLOAT_EQ(label.getTextScale(), row.scale);
        EXPECT_TRUE(std::isfinite(label.getTextAnchor().x) && std::isfinite(label.getTextAnchor().y));
    }
}

TEST_F(LabelTest, AlignmentsPlaceTheTextInsideThePaddings)
{
    // 100 x 60 at (300, 200), paddings 10 left, 20 right, 5 top, 15 bottom; text 50 x 20.
    struct Row {
        Widget_Label::VAlign v;
        Widget_Label::HAlign h;
        Vector2 pen; // where the first line is drawn from
    };
    // The padded box runs from x 260 to 330 and y 175 to 215. The pen's x is the left edge, middle
    // or right edge of the text, according to the alignment, and its y is the top of the text: 215
    // - 20 = 195 at the bottom. The centred y is the box centre less half the text, 200 - 10 =
    // 190.
    for (Row const& row : std::vector<Row>{
             {Widget_Label::VA_TOP, Widget_Label::HA_LEFT, {260, 175}},
             {Widget_Label::VA_CENTER, Widget_Label::HA_CENTER, {295, 190}},
             {Widget_Label::VA_BOTTOM, Widget_Label::HA_RIGHT, {330, 195}},
         }) {
        SCOPED_TRACE(int(row.v) * 3 + int(row.h));
        Widget_Label label(1, Vector2(300, 200), Vector2(100, 60));
        label.setPadding(10, 20, 5, 15);
        label.setAlignment(row.v, row.h);
        label.setText("aaaaa");
        // The anchor leads from the pen to the widget's position, so subtracting it gives the pen
        // back.
        EXPECT_EQ(label.getWorldPosition() - label.getTextAnchor(), row.pen);
    }
}

TEST_F(LabelTest, BackgroundsAndTheirLayers)
{
    struct Row {
        char const* name;
        bool texture;
        Color background;
        bool quad;
        int textLayer;
    };
    // Text normally takes the label's own layer. When a box is drawn there, the text moves one
    // layer up so that the box cannot cover it. A box without a texture is found under texture 0.
    for (Row const& row : std::vector<Row>{
             {"plain white draws no box", false, Color(255, 255, 255, 255), false, 3},
             {"coloured box", false, Color(10, 20, 30, 255), true, 4},
             {"texture", true, Color(255, 255, 255, 255), true, 4},
         }) {
        SCOPED_TRACE(row.name);
        Widget_Label label(1, Vector2(100, 100), Vector2(200, 40));
        label.setLayer(3);
        if (row.texture)
            label.setBGTexture(TestSupport::standInTexture("/bg.png", 5));
        label.setBGColor(row.background);
        label.setText("ab");
        Tavrin::SpriteBatch batch;
        batch.start();
        label.draw(&batch);
        bool const drewBox = DrawnQuads::of(batch, 3, row.texture ? 5 : 0).any();
        EXPECT_EQ(drewBox, row.quad);
        EXPECT_TRUE(DrawnQuads::of(batch, row.textLayer, PAGE).any());
    }
}

TEST_F(LabelTest, DisabledTextIsGreyAndEmptyTextKeepsTheOldPlacement)
{
    Widget_Label label(1, Vector2(100, 100), Vector2(200, 40));
    label.setText(text(36));
    float const scale = label.getTextScale();
    Vector2 const anchor = label.getTextAnchor();
    label.setEnabled(false);
    Tavrin::SpriteBatch batch;
    batch.start();
    label.draw(&batch);
    EXPECT_EQ(DrawnQuads::of(batch, 1, PAGE).colour, Color(0, 0, 0, 96));

    // Unlike a label built with empty text, which starts at scale 1, clearing the text later
    // leaves scale and anchor as the last text set them.
    label.setText("");
    EXPECT_FLOAT_EQ(label.getTextScale(), scale);
    EXPECT_EQ(label.getTextAnchor(), anchor);
    // A second batch is needed because the first still holds the quads of the old text.
    Tavrin::SpriteBatch empty;
    empty.start();
    label.draw(&empty);
    EXPECT_FALSE(DrawnQuads::of(empty, 1, PAGE).any());
}

TEST_F(LabelTest, WithoutAFontTextIsStoredButNotMeasured)
{
    Widget_Label label(1, Vector2(100, 100), Vector2(200, 40));
    label.setFont("missing");
    label.setText("abc");
    EXPECT_EQ(label.getText(), "abc");
    EXPECT_EQ(label.getTextSize(), Vector2(0, 0));
}

TEST_F(LabelTest, TileAnimationShiftsOncePerUpdateAndNeverReports)
{
    auto* label = new Widget_Label(1, Vector2(100, 100), Vector2(200, 40), TestSupport::standInTexture("/t.png", 5));
    manager.addWidget(label, 0);
    label->setTile(Vector2(4, 1));
    EXPECT_FLOAT_EQ(label->getTileOffsetBySize().x, 4.0f);
    label->setTileAnimation(Vector2(0, 0.01f));
    // The two time steps differ by a factor of 30, but each update shifts by the same 0.01, which
    // gives 0.02.
    EXPECT_TRUE(frame(0.3f).empty());
    EXPECT_TRUE(frame(0.01f).empty());
    EXPECT_NEAR(label->getUVRect().origin.y, 0.02f, 1e-6);
}

class MovingTextBoxTest : public TestSupport::TextWidgetFixture {
protected:
    // 200 wide at x 300, paddings 10: the clip box runs from x 210 to 390.
    Widget_MovingTextBox* addTicker(Widget_MovingTextBox::MovementDirection direction, float speed)
    {
        auto* box = new Widget_MovingTextBox(3, Vector2(300, 100), Vector2(200, 40),
                                             Tavrin::SharedPtr<Tavrin::Texture>(), "normal", direction, 10, 10, 5,
                                             5, speed);
        manager.addWidget(box, 0);
        return box;
    }
};

TEST_F(MovingTextBoxTest, ALeftTickerRestartsItsOnlyStringOnceItHasLeft)
{
    Widget_MovingTextBox* box = addTicker(Widget_MovingTextBox::MD_LEFT, 100);
    EXPECT_EQ(box->getClipRect(), Tavrin::Rect(210, 85, 180, 30));
    box->addString(text(5)); // 50 wide
    // Half the text is 25, so an offset of 125 puts its left end at 300 + 125 - 25 = 400, the edge
    // of the whole box and 10 beyond the clip box. The y of -10 is half the text height.
    EXPECT_EQ(box->getTextOffset(), Vector2(125, -10)); // just outside on the right
    // The string's right end passes x 210 after 215 pixels: world 300 + 125 - 215 + 25 < 210.
    for (int i = 0; i < 2; ++i)
        frame(1.0f);
    EXPECT_FLOAT_EQ(box->getTextOffset().x, -75.0f);
    frame(0.16f); // right end at 300 - 91 + 25 = 234: still in
    EXPECT_FLOAT_EQ(box->getTextOffset().x, -91.0f);
    frame(0.3f); // right end at 204: gone, so it starts again
    // The restart goes back to the exact starting offset; the 6 pixels by which the string
    // overshot are not carried over.
    EXPECT_EQ(box->getTextOffset(), Vector2(125, -10));
}

TEST_F(MovingTextBoxTest, StringsFollowOneAnotherAndWrap)
{
    // At 1000 pixels per second one frame carries a string right across the box, so each frame
    // ends with a change of string.
    Widget_MovingTextBox* box = addTicker(Widget_MovingTextBox::MD_RIGHT, 1000);
    box->addString("ab");
    box->addString("cd");
    std::vector<int> shown;
    for (int i = 0; i < 3; ++i) {
        shown.push_back(box->getCurrentStringIndex());
        frame(1.0f);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 0}));
}

TEST_F(MovingTextBoxTest, SpeedIsPixelsPerSecond)
{
    // A speed below 1 shows that fractions count: 0.5 over 2 seconds is 1 pixel. Unlike the tile
    // shift, this movement scales with the time step.
    Widget_MovingTextBox* box = addTicker(Widget_MovingTextBox::MD_LEFT, 0.5f);
    box->addString("ab");
    float const start = box->getTextOffset().x;
    frame(2.0f);
    EXPECT_FLOAT_EQ(box->getTextOffset().x, start - 1.0f);
}

TEST_F(MovingTextBoxTest, ATapReportsOnceAndAFingerThatLeavesReportsNothing)
{
    // No string is added, since the tap belongs to the box and not to its text.
    addTicker(Widget_MovingTextBox::MD_LEFT, 10);
    down(1, 300, 100);
    EXPECT_TRUE(frame().empty());
    up(1);
    auto tap = frame();
    ASSERT_EQ(tap.size(), 1u);
    EXPECT_TRUE(tap[0].ret.boolValue);
    EXPECT_TRUE(frame().empty());

    down(2, 300, 100);
    frame();
    // Leaving the box before the lift cancels the tap, and the second update below makes sure that
    // no report comes late.
    move(2, 600, 500);
    frame();
    up(2);
    EXPECT_TRUE(frame().empty());
    EXPECT_TRUE(frame().empty());
}

TEST_F(MovingTextBoxTest, WithoutStringsOrFontNothingMovesOrDraws)
{
    Widget_MovingTextBox* box = addTicker(Widget_MovingTextBox::MD_UP, 10);
    frame(1.0f);
    EXPECT_EQ(box->getCurrentStringIndex(), -1);
    // From here on a string exists but has no font to be drawn with, which covers the other half
    // of the test.
    box->setFont("missing");
    box->addString("ab");
    Tavrin::SpriteBatch batch;
    batch.start();
    box->draw(&batch);
    EXPECT_TRUE(batch.getLayers().empty());
}

} // namespace
