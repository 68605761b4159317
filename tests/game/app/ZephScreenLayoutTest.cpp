// The sample layout built into a game screen on the screen stack, headless:
// a press through the screen manager, the button sounds, the highlight drawn
// while the finger is held, and a long label text kept inside its box.
#include "support/LayoutFixture.h"

#include "engine/core/Callback.h"
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "game/app/GameSettings.h"
#include "game/app/ZephScreen.h"
#include "support/ButtonSounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tavrin::ScreenManager;
using Tavrin::Vector2;

unsigned int const kSampleScreen = 731;

// A game screen made of the sample layout; it keeps the presses it is told of.
class SampleScreen : public Varno::ZephScreen {
public:
    SampleScreen() : Varno::ZephScreen(kSampleScreen) { _buildUI(); }
    void enter() override {}
    void exit() override {}
    void update(float dt, bool) override { widgetManager().update(dt); }
    void draw(int layer) override
    {
        if (layer != 0)
            return;
        Tavrin::SpriteBatch::setDefaultProjectionMatrix();
        Tavrin::SpriteBatch& batch = spriteBatch();
        batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
        widgetManager().drawAll(batch);
        batch.flush();
    }
    void _buildUI() override
    {
        Tavrin::WidgetHelper::loadWidgetsXML(
            "/Sample/Sample.xml", &widgetManager(),
            Tavrin::static_pointer_cast<Tavrin::Callback>(Tavrin::SharedPtr<Tavrin::MemberCallback<SampleScreen>>(
                new Tavrin::MemberCallback<SampleScreen>(this, &SampleScreen::onBuilt))));
    }
    void handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget*) override
    {
        pressed.push_back(widgetId == 11 && ret.boolValue);
    }
    Tavrin::Widget* widget(int id) { return widgetManager().getWidget(id); }

    std::vector<bool> built;
    // One entry per report; true for a press of button 11.
    std::vector<bool> pressed;
    int pressesOfButton() const { return int(std::count(pressed.begin(), pressed.end(), true)); }

private:
    void onBuilt(void* parameters) { built.push_back(*static_cast<bool*>(parameters)); }
};

SampleScreen* gMadeScreen = nullptr;

void loadSampleScreen(void* parameters)
{
    auto* record = static_cast<ScreenManager::ScreenLoaderCallbackParameters*>(parameters);
    if (record->name == kSampleScreen) {
        gMadeScreen = new SampleScreen();
        record->screen = gMadeScreen;
    }
}

class ZephScreenLayoutTest : public TestSupport::LayoutFixture {
protected:
    void SetUp() override
    {
        TestSupport::LayoutFixture::SetUp();
        if (HasFatalFailure())
            return;
        mSounds.reset(new TestSupport::ButtonSounds());
        // The shipped fonts, so labels and buttons draw real glyphs.
        files->getDefaultHandler()->addSearchPrefix(2, VARNO_CONTENT_BUILD_DIR);
        Tavrin::TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
        Varno::GameSettings::reloadGameFonts();
        ASSERT_NE(nullptr, Tavrin::FontManager::getInstancePtr()->getFont("normal"));

        gMadeScreen = nullptr;
        ScreenManager::addScreenLoader(50, mLoader);
        ScreenManager::pushScreen(kSampleScreen);
        ScreenManager::commitScreenChanges();
        ScreenManager::update(1.0f / 60.0f);
        ASSERT_NE(nullptr, gMadeScreen);
        ASSERT_EQ(gMadeScreen, ScreenManager::peekTop());
        ASSERT_EQ(std::vector<bool>{true}, gMadeScreen->built);
    }
    void TearDown() override
    {
        ScreenManager::popAllScreens();
        ScreenManager::commitScreenChanges();
        ScreenManager::update(1.0f / 60.0f);
        ScreenManager::removeScreenLoader(mLoader);
        gMadeScreen = nullptr;
        Tavrin::FontManager::getInstancePtr()->removeAllFonts();
        mSounds.reset();
        TestSupport::LayoutFixture::TearDown();
    }

    // The screen manager takes touches as fractions of the screen.
    static Vector2 fraction(Vector2 const& pixel) { return pixel / Tavrin::ScreenCoord::sScreenSize; }

    void frame() { ScreenManager::update(1.0f / 60.0f); }

    // A drawn frame of the whole stack on a black canvas.
    void drawFrame()
    {
        Tavrin::GraphicsGL::setViewport(0, 0, TestSupport::GLContext::WIDTH, TestSupport::GLContext::HEIGHT);
        // The blending the game's frame draws with.
        Tavrin::GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ScreenManager::draw(ScreenManager::DRAW_ALL);
    }

    // The read-back pixel under a screen point (top-left origin, y down).
    TestSupport::GLContext::Pixel at(int x, int y) { return gl().readPixel(x, TestSupport::GLContext::HEIGHT - 1 - y); }

    static std::string describe(TestSupport::GLContext::Pixel const& pixel)
    {
        return std::to_string(pixel[0]) + " " + std::to_string(pixel[1]) + " " + std::to_string(pixel[2]);
    }

    static bool isColour(TestSupport::GLContext::Pixel const& pixel, int r, int g, int b)
    {
        return pixel[0] == r && pixel[1] == g && pixel[2] == b;
    }

    // A one-colour texture drawn under a vertex tint, give or take GL's rounding.
    static bool isTinted(TestSupport::GLContext::Pixel const& pixel, int r, int g, int b, Tavrin::Color const& tint)
    {
        int const want[3] = {r * tint.r / 255, g * tint.g / 255, b * tint.b / 255};
        for (int i = 0; i < 3; ++i) {
            if (std::abs(int(pixel[i]) - want[i]) > 2)
                return false;
        }
        return true;
    }

    // The label's text is near white; nothing else the sample draws is.
    static bool isGlyph(TestSupport::GLContext::Pixel const& pixel)
    {
        return pixel[0] > 150 && pixel[1] > 150 && pixel[2] > 150;
    }

    std::unique_ptr<TestSupport::ButtonSounds> mSounds;
    Tavrin::SharedPtr<Tavrin::Callback> mLoader{new Tavrin::Callback(&loadSampleScreen)};
};

TEST_F(ZephScreenLayoutTest, APressAndReleaseThroughTheScreenManagerPressesOnceWithBothSounds)
{
    auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(gMadeScreen->widget(11));
    ASSERT_NE(nullptr, button);
    ScreenManager::touchDown(1, fraction(Vector2(300, 200)));
    frame();
    EXPECT_TRUE(button->isDown());
    EXPECT_EQ(0, gMadeScreen->pressesOfButton());
    EXPECT_EQ(std::vector<int>{140}, mSounds->played());

    ScreenManager::touchUp(1, fraction(Vector2(300, 200)));
    frame();
    frame();
    EXPECT_EQ(1, gMadeScreen->pressesOfButton());
    EXPECT_EQ((std::vector<int>{140, 141}), mSounds->played());
    EXPECT_FALSE(button->isDown());
}

TEST_F(ZephScreenLayoutTest, AHeldButtonDrawsItsHighlightTextureAndLiftedItsNormalOne)
{
    // Inside the button's 200 by 60 box at (300, 200), clear of its caption.
    std::vector<std::pair<int, int>> const points = {{205, 175}, {395, 175}, {205, 225}, {395, 225}};
    drawFrame();
    for (auto const& p : points)
        EXPECT_TRUE(isColour(at(p.first, p.second), 200, 40, 40)) << p.first << "," << p.second << " " << describe(at(p.first, p.second));

    // Held, the highlight texture under the button's highlight tint.
    auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(gMadeScreen->widget(11));
    ASSERT_NE(nullptr, button);
    ScreenManager::touchDown(1, fraction(Vector2(300, 200)));
    frame();
    drawFrame();
    for (auto const& p : points) {
        EXPECT_TRUE(isTinted(at(p.first, p.second), 40, 200, 40, button->getHilightColor()))
            << p.first << "," << p.second << " " << describe(at(p.first, p.second));
    }

    ScreenManager::touchUp(1, fraction(Vector2(300, 200)));
    frame();
    drawFrame();
    for (auto const& p : points)
        EXPECT_TRUE(isColour(at(p.first, p.second), 200, 40, 40)) << p.first << "," << p.second;
}

TEST_F(ZephScreenLayoutTest, ALongLabelTextInTheNormalFontStaysInsideItsBox)
{
    auto* label = dynamic_cast<Tavrin::Widget_Label*>(gMadeScreen->widget(21));
    ASSERT_NE(nullptr, label);
    label->setText("A much longer text than the sample's label was ever meant to hold, on one line");
    frame();
    drawFrame();
    Tavrin::AABB const box = label->getBounds();
    int const left = int(box.min.x), top = int(box.min.y), right = int(box.max.x), bottom = int(box.max.y);
    ASSERT_LT(left, right);
    ASSERT_LT(top, bottom);
    int inside = 0, outside = 0;
    // The box and a band around it that no other bright widget reaches.
    int const band = 25;
    for (int y = top - band; y < bottom + band; ++y) {
        for (int x = left - band; x < right + band; ++x) {
            if (!isGlyph(at(x, y)))
                continue;
            bool const within = x >= left && x < right && y >= top && y < bottom;
            (within ? inside : outside) += 1;
        }
    }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(0, outside);
}

} // namespace
