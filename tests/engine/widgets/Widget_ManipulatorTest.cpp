/*
 * Drags a handle widget with scripted fingers and checks that it reports where it should be while
 * its own position stays as it was. Calls to down, move and up change a finger, then step() runs
 * one manager update and returns the reported position. That position is the finger's less the
 * offset from the widget's centre at which it was pressed, so a press alone reports the place the
 * widget already has. The later tests call the widget directly, for stray finger calls and for
 * drawing.
 */
#include "engine/widgets/Widget_Manipulator.h"

#include "engine/graphics/SpriteBatch.h"
#include "support/GestureFixture.h"
#include "support/SpriteFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Tavrin::SpriteBatch;
using Tavrin::Vector2;
using Tavrin::Widget;
using Tavrin::Widget_Manipulator;

namespace {

class ManipulatorTest : public TestSupport::GestureFixture {
protected:
    Widget_Manipulator* add(bool passThrough)
    {
        // The box spans x 180 to 220 and y 190 to 210, which the presses in the tests have to hit.
        auto* widget = new Widget_Manipulator(3, Vector2(200, 200), Vector2(40, 20),
                                              TestSupport::standInTexture("/handle.png", 5), passThrough);
        manager.addWidget(widget, 1);
        return widget;
    }

    // The reported position, or (-1, -1) for an update without a report.
    Vector2 step()
    {
        std::vector<TestSupport::ReportLog::Event> events = frame();
        // (-1, -1) cannot be mistaken for a report here, because none of the scripted drags leads
        // to a negative position.
        return events.empty() ? Vector2(-1, -1) : Vector2(events[0].ret.floatValue1, events[0].ret.floatValue2);
    }
};

TEST_F(ManipulatorTest, DragReportsWhereTheWidgetShouldBeWithoutMovingIt)
{
    Widget_Manipulator* handle = add(false);
    // The press is (10, -5) from the centre, and each later report takes that off: (260, 195)
    // gives (250, 200) and (600, 500) gives (590, 505).
    down(1, 210, 195);
    EXPECT_EQ(step(), Vector2(200, 200));
    EXPECT_TRUE(handle->isHeldLook());
    EXPECT_EQ(step(), Vector2(-1, -1)); // still: nothing new
    move(1, 260, 195);
    EXPECT_EQ(step(), Vector2(250, 200));
    move(1, 600, 500); // far outside its box: still dragged
    EXPECT_EQ(step(), Vector2(590, 505));
    EXPECT_EQ(manager.getFinger(1)->focusWidget, handle);
    EXPECT_EQ(handle->getWorldPosition(), Vector2(200, 200));
    up(1);
    // Letting go takes effect at once, with no update in between.
    EXPECT_FALSE(handle->isHeldLook());
    EXPECT_EQ(handle->getGrabOffset(), Vector2(0, 0));
}

TEST_F(ManipulatorTest, PassThroughGivesTheFingerUpAtTheFirstMove)
{
    Widget_Manipulator* handle = add(true);
    down(1, 210, 195);
    EXPECT_EQ(step(), Vector2(200, 200));
    EXPECT_FALSE(handle->isHeldLook());
    move(1, 215, 195);
    // Cleared after the move and before the update, so the first entry is the release that the
    // update causes.
    log.focus.clear();
    EXPECT_EQ(step(), Vector2(-1, -1));
    ASSERT_FALSE(log.focus.empty());
    EXPECT_EQ(log.focus[0].second, Tavrin::FE_RELEASED_MOVED);
    EXPECT_EQ(manager.getFinger(1)->focusWidget, nullptr);
}

TEST_F(ManipulatorTest, SecondFingerTakesOverWithoutMakingItJump)
{
    Widget_Manipulator* handle = add(false);
    down(1, 190, 200);
    step();
    down(2, 215, 205);
    // The second finger brings its own offset of (15, 5). With the first finger's (-10, 0) the
    // report would jump to (225, 205).
    EXPECT_EQ(step(), Vector2(200, 200));
    move(1, 100, 100); // the first finger no longer drags it
    move(2, 225, 205);
    EXPECT_EQ(step(), Vector2(210, 200));
    EXPECT_EQ(manager.getFinger(1)->focusWidget, nullptr);
    up(1);
    EXPECT_TRUE(handle->isHeldLook());
    move(2, 235, 205);
    EXPECT_EQ(step(), Vector2(220, 200));
    up(2);
    EXPECT_FALSE(handle->isHeldLook());
}

TEST_F(ManipulatorTest, OddFingerCallsAreHarmless)
{
    Widget_Manipulator* handle = add(false);
    Tavrin::FingerInfo finger;
    // This finger never pressed the handle, so none of these calls may leave a report behind for
    // update() to deliver.
    handle->releaseFingerUp(4, &finger); // release without a press
    EXPECT_TRUE(handle->releaseFingerMoved(4, &finger));
    EXPECT_FALSE(handle->acceptNewFingerDown(4, nullptr));
    Widget::WidgetActionRet ret;
    EXPECT_FALSE(handle->update(0.0f, ret));
    EXPECT_FALSE(handle->acceptNewFingerEntered(4, &finger));
}

TEST_F(ManipulatorTest, DrawsOneQuadDarkWhileHeld)
{
    struct Row {
        bool held;
        unsigned char shade;
        Tavrin::Color colour;
    };
    // While not held, the shade fills all four channels. While held, the colour is black and the
    // shade sets only the alpha.
    std::vector<Row> const rows = {
        {false, 255, Tavrin::Color(255, 255, 255, 255)},
        {false, 128, Tavrin::Color(128, 128, 128, 128)},
        {true, 200, Tavrin::Color(0, 0, 0, 200)},
    };
    Widget_Manipulator* handle = add(false);
    handle->getTexture()->mMinUV = Vector2(0.25f, 0.5f);
    handle->getTexture()->mMaxUV = Vector2(0.75f, 1.0f);
    // The first handle only supplies the texture. This one is not given to the manager, so the
    // test has to delete it.
    handle = new Widget_Manipulator(8, Vector2(300, 100), Vector2(40, 20), handle->getTexture(), false);
    handle->setLayer(6);
    handle->setLocalScale(Vector2(2, 1));
    for (Row const& row : rows) {
        handle->setHeldLook(row.held);
        handle->setShade(row.shade);
        SpriteBatch batch;
        batch.start();
        handle->draw(&batch);
        ASSERT_EQ(batch.getLayers().count(6), 1u);
        std::vector<Tavrin::PositionTextureColorVert> const& verts = batch.getLayers().at(6)[0]->verts;
        ASSERT_FALSE(verts.empty());
        float minX = 1e9f, maxX = -1e9f;
        for (auto const& v : verts) {
            minX = std::fmin(minX, v.x);
            maxX = std::fmax(maxX, v.x);
            EXPECT_TRUE(v.u == 0.25f || v.u == 0.75f) << v.u;
            EXPECT_EQ((std::vector<int>{v.r, v.g, v.b, v.a}),
                      (std::vector<int>{row.colour.r, row.colour.g, row.colour.b, row.colour.a}));
        }
        // A width of 40 at scale 2 is 80, which reaches 40 to either side of x 300.
        EXPECT_FLOAT_EQ(minX, 260.0f);
        EXPECT_FLOAT_EQ(maxX, 340.0f);
        EXPECT_EQ(batch.getLayers().at(6)[0]->textureName, 5u);
    }
    delete handle;
}

TEST_F(ManipulatorTest, WithoutATextureItDrawsNothing)
{
    Widget_Manipulator handle(1, Vector2(10, 10), Vector2(4, 4), Tavrin::SharedPtr<Tavrin::Texture>(), false);
    SpriteBatch batch;
    batch.start();
    handle.draw(&batch);
    // This call has to return without using the null batch.
    handle.draw(nullptr);
    EXPECT_TRUE(batch.getLayers().empty());
}

} // namespace
