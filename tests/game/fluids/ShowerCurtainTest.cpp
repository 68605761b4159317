/*
 * Hangs a cloth of linked points from a rod and checks its rest shape, its fold shading, its
 * tuning value and its drawing. The cloth counts links, so 4 by 6 links give 5 by 7 points, with
 * row 0 at the rod. Shading is read only after the cloth has moved for four simulated seconds,
 * because it follows from the folds that have formed by then.
 */
#include "game/fluids/ShowerCurtain.h"

#include "engine/core/ScreenCoord.h"
#include "engine/core/ValueTweaker.h"
#include "support/GLTest.h"
#include "support/SolidTexture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Tavrin::Vector2;
using Varno::ShowerCurtain;

float const DT = 1.0f / 60.0f;

class ShowerCurtainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Tavrin::ScreenCoord::sResConvert;
        Tavrin::ScreenCoord::sResConvert = Vector2(1, 1);
    }
    void TearDown() override { Tavrin::ScreenCoord::sResConvert = saved; }

    // Four by six links of cloth, 40 by 60, in y-down screen units.
    void hang(ShowerCurtain& curtain, float spread)
    {
        ASSERT_TRUE(curtain.init(40.0f, 60.0f, 4, 6, Vector2(0, 0), 1.0f, spread));
        for (int frame = 0; frame < 240; ++frame)
            curtain.update(DT);
    }
    Vector2 saved;
};

TEST_F(ShowerCurtainTest, LeftAloneItHangsStraightDownAtFullBrightness)
{
    ShowerCurtain curtain;
    hang(curtain, 1.0f);
    EXPECT_EQ(5, curtain.getColumns());
    EXPECT_EQ(7, curtain.getRows());
    for (int c = 0; c < 5; ++c) {
        // Four links across a width of 40 put the columns 10 apart, so column 3 should hang near x
        // = 30.
        EXPECT_NEAR(10.0f * c, curtain.getPointPosition(c, 6)->x, 1.0f);
        // With y growing downward, a bottom row beyond 59 means that the cloth hangs at nearly its
        // full height of 60.
        EXPECT_GT(curtain.getPointPosition(c, 6)->y, 59.0f);
    }
    EXPECT_GE(curtain._getLightingForVert(2, 3).r, 245);
}

TEST_F(ShowerCurtainTest, AGatheredRodFoldsTheClothDarker)
{
    ShowerCurtain curtain;
    hang(curtain, 0.3f);
    Tavrin::Color const shade = curtain._getLightingForVert(2, 1);
    // Folds darken the colour but only down to a floor of 153, and alpha stays at 255, so a folded
    // cloth never turns see-through.
    EXPECT_LT(shade.r, 230);
    EXPECT_GE(shade.r, 153);
    EXPECT_EQ(255, shade.a);
}

TEST_F(ShowerCurtainTest, SubstepsFollowTheTuningFileAlsoAfterInit)
{
    Tavrin::ValueTweaker::setTweakableValue("CURTAIN_ACCELERATIONS", "4", Tavrin::ValueTweaker::VALUE_TYPE_INT);
    ShowerCurtain curtain;
    ASSERT_TRUE(curtain.init(40.0f, 60.0f, 4, 6, Vector2(0, 0), 1.0f, 1.0f));
    EXPECT_EQ(4, curtain.getSubsteps());
    Tavrin::ValueTweaker::setTweakableValue("CURTAIN_ACCELERATIONS", "3", Tavrin::ValueTweaker::VALUE_TYPE_INT);
    // No second init happens here: the curtain has to look the value up again instead of keeping
    // the 4 it started with.
    EXPECT_EQ(3, curtain.getSubsteps());
    // The tuning value lives outside the curtain, so the 6 set last is what later tests in the
    // same run will find.
    Tavrin::ValueTweaker::setTweakableValue("CURTAIN_ACCELERATIONS", "6", Tavrin::ValueTweaker::VALUE_TYPE_INT);
}

TEST_F(ShowerCurtainTest, InitWithoutLinksIsRefused)
{
    struct Row {
        int columns;
        int rows;
    };
    for (Row const& row : {Row{0, 3}, Row{3, 0}, Row{-1, -1}}) {
        ShowerCurtain curtain;
        EXPECT_FALSE(curtain.init(10.0f, 10.0f, row.columns, row.rows, Vector2(0, 0), 1.0f, 1.0f));
        // After a refused init every one of these calls must cope with a cloth that has no points.
        curtain.update(DT);
        curtain.setTopLeftPosition(Vector2(1, 1), 1.0f);
        curtain.handleTouchMoved(Vector2(1, 1), Vector2(0, 0));
        curtain.draw(nullptr);
        EXPECT_EQ(nullptr, curtain.getPointPosition(0, 0));
    }
}

class ShowerCurtainDrawTest : public TestSupport::GLTest {};

TEST_F(ShowerCurtainDrawTest, DrawsItsStripsWithoutAGLError)
{
    ShowerCurtain curtain;
    ASSERT_TRUE(curtain.init(40.0f, 60.0f, 4, 6, Vector2(0, 0), 1.0f, 1.0f));
    curtain.setTexture(TestSupport::SolidTexture::make(Tavrin::Color::White));
    curtain.draw(nullptr);
    EXPECT_EQ(0u, Tavrin::GraphicsGL::checkForError());
}

} // namespace
