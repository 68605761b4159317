// What the level editor draws, read back from the pixels: the level once it
// is loaded, nothing while it is covered unless the shape editor lays a
// path over it, the selection's link lines in their colours, and the tool
// panel only while the editor is on top; and a warm frame allocates nothing.
#include "EditorScreenFixture.h"

#include "engine/graphics/GraphicsGL.h"
#include "game/objects/Spout.h"
#include "game/objects/WaterBalloon.h"
#include "support/AllocationCount.h"
#include "support/GLContext.h"

#include <gtest/gtest.h>

#include <GLES/gl.h>

using namespace EditorTests;

namespace {

using Pixel = TestSupport::GLContext::Pixel;

// One world unit is 7.5 pixels in the editor's first view (96 units over 720
// pixels), the world's origin at the screen's centre.
Vector2 pixelOf(Vector2 const& world)
{
    return Vector2(640.0f + 7.5f * world.x, 360.0f - 7.5f * world.y);
}

class Screen_EditorDrawingTest : public EditorScreenFixture {
protected:
    void SetUp() override
    {
        EditorScreenFixture::SetUp();
        if (HasFatalFailure())
            return;
        Tavrin::GraphicsGL::setViewport(0, 0, TestSupport::GLContext::WIDTH, TestSupport::GLContext::HEIGHT);
    }

    // Both layers drawn over a black screen, as the screen manager draws them.
    void drawFrame(Screen_Editor* editor)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        editor->draw(0);
        editor->draw(1);
    }

    Pixel at(Vector2 const& screen)
    {
        return gl().readPixel(int(screen.x), TestSupport::GLContext::HEIGHT - 1 - int(screen.y));
    }

    static bool black(Pixel const& p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }
    static bool near(Pixel const& p, Tavrin::Color const& c)
    {
        return std::abs(int(p[0]) - c.r) < 40 && std::abs(int(p[1]) - c.g) < 40 && std::abs(int(p[2]) - c.b) < 40;
    }
    // The menu buttons' green face.
    static bool buttonGreen(Pixel const& p) { return int(p[1]) > int(p[0]) + 50 && int(p[1]) > int(p[2]) + 30; }
    static std::string describe(Pixel const& p)
    {
        return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
    }

    // A source spout on the left, a drain it feeds on the right, a balloon
    // below, 40 units apart, with dirt in the bottom rows.
    Screen_Editor* openLinked(bool balloonOnSpout)
    {
        std::vector<std::string> rows(60, std::string(90, '.'));
        for (int r = 55; r < 60; ++r)
            rows[size_t(r)] = std::string(90, 'd');
        TestSupport::writeLevelImage(mStore, "Varno/Levels/linked", rows);
        std::string objects = levelObject("src", Vector2(-20.0f, 10.0f), {{"Type", "spout"}, {"Filename", "/Varno/Objects/spout.hs"}});
        objects += levelObject("drain", Vector2(20.0f, 10.0f), {{"Type", "spout"}, {"Filename", "/Varno/Objects/basic_drain.hs"},
                                                               {"ConnectedSpout0", "src"}});
        // Its path opens in the shape editor's path mode.
        std::vector<std::pair<std::string, std::string>> balloon = {{"Type", "waterballoon"},
                                                                    {"Filename", "/Varno/Objects/waterballoon.hs"},
                                                                    {"PathEditorDefault", "1"}};
        if (balloonOnSpout)
            balloon.push_back({"ConnectedSpout", "src"});
        objects += levelObject("balloon", Vector2(-20.0f, -10.0f), balloon);
        mStore.write("Varno/Levels/linked.xml", "<Objects>" + objects + "</Objects>");
        return openEditor("/Varno/Levels/linked.png");
    }
};

TEST_F(Screen_EditorDrawingTest, NothingIsDrawnBeforeTheLevelIsLoaded)
{
    Screen_Editor unloaded;
    drawFrame(&unloaded);
    for (Vector2 p : {Vector2(640, 360), Vector2(100, 40), Vector2(1170, 120)})
        EXPECT_TRUE(black(at(p))) << describe(at(p));
}

TEST_F(Screen_EditorDrawingTest, TheLoadedLevelShowsItsBackdropTerrainObjectsAndPanel)
{
    Screen_Editor* editor = openLinked(false);
    ASSERT_NE(nullptr, editor);
    ASSERT_TRUE(editor->isLevelLoaded());
    drawFrame(editor);
    // Empty ground shows a backdrop, not the black screen.
    Pixel const ground = at(pixelOf(Vector2(0.0f, 0.0f)));
    EXPECT_FALSE(black(ground)) << describe(ground);
    // The dirt rows at the bottom differ from the empty ground.
    Pixel const dirt = at(pixelOf(Vector2(0.0f, -22.5f)));
    EXPECT_NE(describe(ground), describe(dirt));
    // The Back button and the first page's top button are on screen, in the buttons' green.
    EXPECT_TRUE(buttonGreen(at(Vector2(40, 40)))) << describe(at(Vector2(40, 40)));
    EXPECT_TRUE(buttonGreen(at(Vector2(1078, 120)))) << describe(at(Vector2(1078, 120)));
}

TEST_F(Screen_EditorDrawingTest, CoveredTheLevelIsDrawnOnlyUnderAPathBeingLaid)
{
    Screen_Editor* editor = openLinked(false);
    ASSERT_NE(nullptr, editor);
    Vector2 const ground = pixelOf(Vector2(0.0f, 0.0f));
    // Covered by the palette (or the game): nothing.
    editor->beingStacked();
    drawFrame(editor);
    EXPECT_TRUE(black(at(ground))) << describe(at(ground));
    // A path being laid in the shape editor shows the level under it, without the panel.
    ASSERT_FALSE(editor->_objectEditorParameters(objectNamed(*editor, "balloon")).keyExists("Object"));
    ASSERT_FALSE(editor->getHideWhenCovered());
    drawFrame(editor);
    EXPECT_FALSE(black(at(ground))) << describe(at(ground));
    EXPECT_FALSE(buttonGreen(at(Vector2(40, 40)))) << describe(at(Vector2(40, 40)));
    // On top again: the panel is back.
    editor->regainedTop();
    drawFrame(editor);
    EXPECT_TRUE(buttonGreen(at(Vector2(40, 40)))) << describe(at(Vector2(40, 40)));
}

TEST_F(Screen_EditorDrawingTest, ASelectedDrainShowsItsSourceInRed)
{
    Screen_Editor* editor = openLinked(false);
    ASSERT_NE(nullptr, editor);
    Vector2 const midpoint = pixelOf(Vector2(0.0f, 10.0f));
    drawFrame(editor);
    Pixel const before = at(midpoint);
    EXPECT_FALSE(near(before, Tavrin::Color::Red)) << describe(before);

    editor->selectObject(objectNamed(*editor, "drain"), true);
    drawFrame(editor);
    Pixel const link = at(midpoint);
    EXPECT_TRUE(near(link, Tavrin::Color::Red)) << describe(link);
    // The arrowhead at the source: a stroke 2 units along, turned 25 degrees from the line.
    Pixel const arrow = at(pixelOf(Vector2(-20.0f + 2.0f * 0.9063078f, 10.0f + 2.0f * 0.4226183f)));
    EXPECT_TRUE(near(arrow, Tavrin::Color::Red)) << describe(arrow);
}

TEST_F(Screen_EditorDrawingTest, ASelectedBalloonShowsItsSpoutInCyanOnlyWhenItHangsOnOne)
{
    struct Case {
        bool onSpout;
        bool line;
    };
    for (Case const c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.onSpout ? "on a spout" : "on no spout");
        Screen_Editor* editor = openLinked(c.onSpout);
        ASSERT_NE(nullptr, editor);
        auto* balloon = dynamic_cast<Varno::WaterBalloon*>(objectNamed(*editor, "balloon"));
        ASSERT_NE(nullptr, balloon);
        ASSERT_EQ(c.onSpout, balloon->getAttachedSpout() != nullptr);
        editor->selectObject(balloon, true);
        drawFrame(editor);
        // Halfway between the balloon and the spout above it.
        Pixel const between = at(pixelOf(Vector2(-20.0f, 0.0f)));
        EXPECT_EQ(c.line, near(between, Tavrin::Color::Cyan)) << describe(between);
        Tavrin::ScreenManager::deleteAllScreens();
        Tavrin::ScreenManager::update(0.0f);
    }
}

TEST_F(Screen_EditorDrawingTest, AWarmFrameWithItsSelectionAndLinksAllocatesNothing)
{
    Screen_Editor* editor = openLinked(true);
    ASSERT_NE(nullptr, editor);
    event(editor, Screen_Editor::WIDGET_SELECT_ALL);
    ASSERT_EQ(3u, editor->getSelection().size());
    for (int i = 0; i < 3; ++i) {
        editor->update(0.04f, true);
        drawFrame(editor);
    }
    TestSupport::countAllocations(true);
    for (int i = 0; i < 3; ++i) {
        editor->update(0.04f, true);
        drawFrame(editor);
    }
    TestSupport::countAllocations(false);
    EXPECT_EQ(0, TestSupport::allocationCount());
}

} // namespace
