// The graphics-context restore page on the content the build assembles: one
// lost texture reloaded per update behind its bar, the final step that
// re-attaches, rebuilds every screen and pops, the page without its font,
// and a real loss (the GL textures deleted) drawn back as it was.
#include "game/screens/ingame/Screen_GraphicsContextRestore.h"

#include "engine/graphics/BitmapFont.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/Widget_ProgressBar.h"
#include "game/app/PlatformCallbacks.h"
#include "game/app/ScreenTypes.h"
#include "game/screens/ingame/Screen_Tutorial.h"
#include "support/ProbeScreen.h"
#include "tests/game/screens/ingame/OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using Tavrin::ScreenManager;
using Varno::Screen_GraphicsContextRestore;

// Builds the screen the manager asks for and hands it back through the record. Names other than
// the two real screens get a probe carrying the requested name, so a test can push ST_MAIN_MENU as
// a plain neighbour and still recognise it by getName.
void loadScreen(void* data)
{
    auto* record = static_cast<ScreenManager::ScreenLoaderCallbackParameters*>(data);
    if (record->name == Screen_GraphicsContextRestore::SCREEN_TYPE)
        record->screen = new Screen_GraphicsContextRestore();
    else if (record->name == Varno::Screen_Tutorial::SCREEN_TYPE)
        record->screen = new Varno::Screen_Tutorial();
    else
        record->screen = new TestSupport::ProbeScreen(record->name, "probe", Tavrin::Color(0, 0, 0));
}

// The tests share the texture manager's cache, and the page's step count depends on how many
// textures in it are lost. Each test therefore starts from an emptied cache, loses a known number
// and then steps the page one update at a time.
class Screen_GraphicsContextRestoreTest : public OverlayTest::OverlayFixture {
protected:
    void SetUp() override
    {
        OverlayTest::OverlayFixture::SetUp();
        // Stops here if the base SetUp failed fatally, since its assertion returns from that
        // function alone.
        if (HasFatalFailure())
            return;
        mLayers = ScreenManager::mLayerCount;
        ScreenManager::mLayerCount = 2;
        ScreenManager::deleteAllScreens();
        ScreenManager::addScreenLoader(50, mLoader);
        // Comes last, once the earlier screens are deleted, so that the test begins with nothing
        // of theirs in the cache.
        freshCache();
    }

    void TearDown() override
    {
        ScreenManager::deleteAllScreens();
        ScreenManager::removeScreenLoader(mLoader);
        ScreenManager::update(0.0f);
        // Empties the cache again after the screens are gone, so textures loaded or marked lost
        // here do not reach the next test's counts.
        Tavrin::TextureManager::getInstancePtr()->reset();
        ScreenManager::mLayerCount = mLayers;
        OverlayTest::OverlayFixture::TearDown();
    }

    // An empty cache with the shipped settings (the pattern is asked for as
    // .pvr); the fonts keep their pages outside it, so only what a test loads counts.
    static void freshCache()
    {
        Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
        textures->reset();
        textures->loadTextureSettings("Varno/Data/textureSettings.xml");
    }

    // The fonts' pages in the cache too, as the game's holds them.
    static void fontsInCache()
    {
        // The fonts have to go first so that reloadGameFonts loads their pages anew, this time
        // into the cache.
        Tavrin::FontManager::getInstancePtr()->removeAllFonts();
        Varno::GameSettings::reloadGameFonts();
    }

    // `count` textures loaded into the cache, then every one marked lost.
    static void loseTextures(int count)
    {
        // Four names, so count may be at most 4; the loop below does not check it.
        char const* const names[] = {"/Varno/Textures/tutorial_dig.png", "/Varno/Textures/tutorial_flow.png",
                                     "/Varno/Textures/tutorial_goal.png", "/Varno/Textures/tutorial_panel.png"};
        // Holds a reference to each texture until after the invalidation, so all of them still
        // have an owner when they are marked.
        std::vector<Tavrin::SharedPtr<Tavrin::Texture>> kept;
        for (int i = 0; i < count; ++i)
            kept.push_back(Tavrin::TextureManager::getInstancePtr()->getTexture(names[i]));
        Tavrin::TextureManager::getInstancePtr()->invalidateTextures();
    }

    // Pushed, entered and updated once.
    static Screen_GraphicsContextRestore* pushRestore()
    {
        // Unlike a push that clears the stack, this one leaves earlier screens below, and the
        // commit also covers a push the test made just before.
        ScreenManager::pushScreen(Screen_GraphicsContextRestore::SCREEN_TYPE);
        ScreenManager::commitScreenChanges();
        // Does the page's first piece of work: with three textures lost, one is back and the bar
        // stands at a quarter when the caller gets the page.
        ScreenManager::update(0.0f);
        return dynamic_cast<Screen_GraphicsContextRestore*>(ScreenManager::peekTop());
    }

    static float bar(Screen_GraphicsContextRestore* page)
    {
        auto* widget = dynamic_cast<Tavrin::Widget_ProgressBar*>(
            page->getWidgetManager()->getWidget(Screen_GraphicsContextRestore::RW_BAR));
        // A missing bar reads as -1, which cannot be mistaken for progress. The page itself must
        // not be null.
        return widget != nullptr ? widget->getValue() : -1.0f;
    }

    // Sample points over the whole frame, drawn now.
    std::vector<TestSupport::GLContext::Pixel> frame()
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ScreenManager::draw(ScreenManager::DRAW_ALL);
        std::vector<TestSupport::GLContext::Pixel> samples;
        // A fixed grid, starting at 8 and stepping 24 pixels both ways, so equal indices in two
        // frames mean the same point on screen.
        for (int y = 8; y < TestSupport::GLContext::HEIGHT; y += 24)
            for (int x = 8; x < TestSupport::GLContext::WIDTH; x += 24)
                samples.push_back(gl().readPixel(x, y));
        return samples;
    }

    // Of two frames' samples, how many differ by more than `tolerance` in a channel.
    static size_t differing(std::vector<TestSupport::GLContext::Pixel> const& a,
                            std::vector<TestSupport::GLContext::Pixel> const& b, int tolerance)
    {
        // Counts points, not channels. With a tolerance of 8, (10,10,10) against (19,10,30) adds
        // one, because the break leaves the channel loop at the first difference of 9; a
        // difference of exactly 8 adds nothing.
        size_t count = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(a[i][c]) - int(b[i][c])) > tolerance) {
                    ++count;
                    break;
                }
        return count;
    }

    // Kept as a member because TearDown must pass the same callback to removeScreenLoader that
    // SetUp registered.
    Tavrin::SharedPtr<Tavrin::Callback> mLoader = Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&loadScreen));
    unsigned int mLayers = 1;
};

TEST_F(Screen_GraphicsContextRestoreTest, ThreeLostTexturesFillTheBarByQuartersAndTheFourthUpdateFinishes)
{
    ScreenManager::pushScreen(Varno::ST_MAIN_MENU);
    loseTextures(3);
    Screen_GraphicsContextRestore* page = pushRestore();
    ASSERT_NE(nullptr, page);
    // Three lost textures plus one for the finishing step. Each reload therefore moves the bar by
    // 1/4, and it stops at 3/4.
    EXPECT_EQ(4u, page->getTexturesToLoad()) << "its own three came back at once";
    EXPECT_NE(nullptr, page->getWidgetManager()->getWidget(Screen_GraphicsContextRestore::RW_LABEL));

    // Neither the back key nor a touch moves it.
    ScreenManager::backButtonOnRemotePressed();
    ScreenManager::touchDown(0, Tavrin::Vector2(0.5f, 0.5f));
    for (float expected : {0.25f, 0.5f, 0.75f}) {
        SCOPED_TRACE(expected);
        // The push has already brought the bar to 0.25, so the first turn must not update; 0.5 and
        // 0.75 take one update each.
        if (expected > 0.3f)
            ScreenManager::update(0.04f);
        EXPECT_FLOAT_EQ(expected, bar(page));
        EXPECT_EQ(page, ScreenManager::peekTop());
    }
    ScreenManager::touchUp(0, Tavrin::Vector2(0.5f, 0.5f));
    // All textures are back after the third update, yet the page is still on top, as its finishing
    // step takes an update of its own.
    EXPECT_EQ(0, Tavrin::TextureManager::getInstancePtr()->countInvalidateTextures());
    ScreenManager::update(0.04f);
    EXPECT_EQ(page, ScreenManager::peekTop()) << "the pop is committed, not yet done";
    EXPECT_FLOAT_EQ(0.75f, bar(page)) << "the rebuilt page keeps its progress";
    // The fifth update carries out the pop and uncovers the screen pushed at the start.
    ScreenManager::update(0.04f);
    ASSERT_NE(nullptr, ScreenManager::peekTop());
    EXPECT_EQ(unsigned(Varno::ST_MAIN_MENU), ScreenManager::peekTop()->getName());
}

TEST_F(Screen_GraphicsContextRestoreTest, WithNothingLostTheFirstUpdateFinishesAndTheBarNeverMoves)
{
    Screen_GraphicsContextRestore* page = pushRestore();
    ASSERT_NE(nullptr, page);
    // No textures, so just the finishing step remains, and the update inside pushRestore has
    // already done it.
    EXPECT_EQ(1u, page->getTexturesToLoad());
    EXPECT_FLOAT_EQ(0.0f, bar(page));
    ScreenManager::update(0.04f);
    // Nothing was pushed below the page, so its pop leaves the stack empty.
    EXPECT_EQ(nullptr, ScreenManager::peekTop());
}

TEST_F(Screen_GraphicsContextRestoreTest, WithoutTheOutlinedFontThePageHasNoWordButStillReloads)
{
    // Has to happen before the push, because the page decides on its label while it is being
    // built.
    Tavrin::FontManager::getInstancePtr()->removeAllFonts();
    loseTextures(2);
    Screen_GraphicsContextRestore* page = pushRestore();
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(nullptr, page->getWidgetManager()->getWidget(Screen_GraphicsContextRestore::RW_LABEL));
    EXPECT_NE(nullptr, page->getWidgetManager()->getWidget(Screen_GraphicsContextRestore::RW_BAR));
    EXPECT_NE(nullptr, page->getWidgetManager()->getWidget(Screen_GraphicsContextRestore::RW_BACKGROUND));
    // Two lost textures and the finishing step make three parts. Thirds have no exact float value,
    // hence the small tolerance.
    EXPECT_NEAR(1.0f / 3.0f, bar(page), 1e-6f);
    ScreenManager::update(0.04f);
    EXPECT_NEAR(2.0f / 3.0f, bar(page), 1e-6f);
    // The first of these two updates is the finishing step, the second carries out the pop.
    ScreenManager::update(0.04f);
    ScreenManager::update(0.04f);
    EXPECT_EQ(nullptr, ScreenManager::peekTop());
    EXPECT_EQ(0, Tavrin::TextureManager::getInstancePtr()->countInvalidateTextures());
}

TEST_F(Screen_GraphicsContextRestoreTest, AfterARealLossTheScreenBelowDrawsAsItDidBefore)
{
    fontsInCache();
    ScreenManager::pushScreen(Varno::Screen_Tutorial::SCREEN_TYPE);
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.0f);
    ScreenManager::update(0.0f);
    std::vector<TestSupport::GLContext::Pixel> const before = frame();

    // What a lost context leaves: every texture object gone, then the platform's message.
    std::vector<GLuint> names;
    for (auto const& entry : Tavrin::TextureManager::getInstancePtr()->textures)
        if (entry.second->mGLName > 0)
            names.push_back(GLuint(entry.second->mGLName));
    // A font page that is also in the cache ends up in the list twice, which does no harm:
    // glDeleteTextures ignores names that no longer exist.
    for (Tavrin::BitmapFont* font : {Tavrin::FontManager::getInstancePtr()->getFont("normal"),
                                     Tavrin::FontManager::getInstancePtr()->getFont("outlined")})
        if (font != nullptr)
            for (auto const& page : font->mPageTextures)
                if (!page.isNull() && page->mGLName > 0)
                    names.push_back(GLuint(page->mGLName));
    ASSERT_FALSE(names.empty());
    glDeleteTextures(GLsizei(names.size()), names.data());
    MsgEventHandler(OVTV_SYSTEM_MSG_CONTEXT_LOST);
    // Drawn before any update, so the restore has not begun. More than a tenth of the points must
    // change, otherwise the comparison at the end would pass without a visible loss.
    EXPECT_GT(differing(before, frame(), 8), before.size() / 10) << "the loss shows";

    // The restore runs one texture per update (at no game time, so nothing
    // below moves) and leaves.
    int updates = 0;
    // Updates before it looks, giving the page requested by the message a chance to enter. The
    // limit turns a page that never leaves into a failed test instead of an endless loop.
    do {
        ScreenManager::update(0.0f);
        ++updates;
    } while (ScreenManager::getScreenWithName(Screen_GraphicsContextRestore::SCREEN_TYPE) != nullptr && updates < 1000);
    ASSERT_LT(updates, 1000);
    ASSERT_NE(nullptr, ScreenManager::peekTop());
    // The tutorial reports RECORDED_NAME from getName, although it was pushed and loaded by
    // SCREEN_TYPE.
    EXPECT_EQ(unsigned(Varno::Screen_Tutorial::RECORDED_NAME), ScreenManager::peekTop()->getName());
    std::vector<TestSupport::GLContext::Pixel> const after = frame();
    // Allows one point in a hundred to differ by more than 8 in a channel.
    EXPECT_LE(differing(before, after, 8), before.size() / 100);
}

TEST_F(Screen_GraphicsContextRestoreTest, ASecondLossWhileItRunsPushesNoSecondPage)
{
    loseTextures(3);
    MsgEventHandler(OVTV_SYSTEM_MSG_CONTEXT_LOST);
    ScreenManager::update(0.0f);
    ASSERT_NE(nullptr, dynamic_cast<Screen_GraphicsContextRestore*>(ScreenManager::peekTop()));
    // Sent while the first page is on top and still has textures to reload.
    MsgEventHandler(OVTV_SYSTEM_MSG_CONTEXT_LOST);
    int updates = 0;
    // No other screen was pushed, so an empty stack means that no restore page is left; the limit
    // of 50 keeps a stuck page from hanging the test.
    while (ScreenManager::peekTop() != nullptr && updates < 50) {
        ScreenManager::update(0.0f);
        ++updates;
    }
    EXPECT_EQ(nullptr, ScreenManager::peekTop()) << "one page, gone once everything is back";
    EXPECT_EQ(0, Tavrin::TextureManager::getInstancePtr()->countInvalidateTextures());
}

} // namespace
