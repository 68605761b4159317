// The settings backdrop on the built content: its three blend passes (the
// shading layer multiplied onto the pattern, drawn in pass 1 only), the
// pattern's fixed drift per frame, and a back key that does nothing.
#include "game/screens/frontend/Screen_SettingsBackground.h"

#include "engine/widgets/Widget_Label.h"
#include "game/app/ScreenTypes.h"
#include "support/GLCallLog.h"
#include "support/SettingsScreenFixture.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using Tavrin::ScreenManager;
using Varno::Screen_SettingsBackground;

// Opens the backdrop as the only screen on the stack, so that draw calls, texture offsets and the
// stack itself can be checked without other screens adding to them.
class Screen_SettingsBackgroundTest : public TestSupport::SettingsScreenFixture {
protected:
    Screen_SettingsBackground* open()
    {
        build(Varno::ST_SETTINGS_BACKGROUND, [] { return new Screen_SettingsBackground(); });
        ScreenManager::pushScreen(Varno::ST_SETTINGS_BACKGROUND);
        ScreenManager::commitScreenChanges();
        settle();
        return top<Screen_SettingsBackground>();
    }
};

TEST_F(Screen_SettingsBackgroundTest, PassOneDrawsThreeBatchesWithTheShadeMultipliedAndPassZeroNothing)
{
    Screen_SettingsBackground* screen = open();
    ASSERT_NE(nullptr, screen);
    {
        // The inner block ends this log before the next one starts, which keeps the calls of pass
        // 0 out of the counts for pass 1.
        TestSupport::GLCallLog log;
        screen->draw(0);
        EXPECT_EQ(0u, log.count("glDrawArrays") + log.count("glDrawElements"));
    }
    TestSupport::GLCallLog log;
    screen->draw(1);
    std::vector<std::string> blends;
    // The opening bracket in the prefix keeps out other functions whose names merely begin the
    // same way. The calls stay in order, since the comparison below depends on it.
    for (std::string const& call : log.mCalls)
        if (call.rfind("glBlendFunc(", 0) == 0)
            blends.push_back(call);
    // The first mode multiplies: an opaque shade of 0.5 over a pattern of 0.8 gives 0.5 * 0.8 +
    // 0.8 * 0 = 0.4. The second returns to premultiplied blending, so the frame is not multiplied
    // as well.
    EXPECT_EQ((std::vector<std::string>{TestSupport::GLCallLog::call("glBlendFunc", {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA}),
                                        TestSupport::GLCallLog::call("glBlendFunc", {GL_ONE, GL_ONE_MINUS_SRC_ALPHA})}),
              blends);
    // One batch per widget layer of the layout: pattern, shade, frame.
    EXPECT_EQ(3u, log.count("glDrawArrays") + log.count("glDrawElements"));
}

TEST_F(Screen_SettingsBackgroundTest, ThePatternMovesByTheSameStepEveryFrameWhateverItsLength)
{
    Screen_SettingsBackground* screen = open();
    ASSERT_NE(nullptr, screen);
    auto* pattern = dynamic_cast<Tavrin::Widget_Label*>(widget(screen, Screen_SettingsBackground::BW_PATTERN));
    ASSERT_NE(nullptr, pattern);
    for (float dt : {0.001f, 0.04f, 0.5f}) {
        SCOPED_TRACE(dt);
        // Read again for each length, because the pattern keeps the drift of the earlier rounds.
        Tavrin::Vector2 const before = pattern->getUVRect().origin;
        for (int frame = 0; frame < 10; ++frame)
            screen->update(dt, true);
        Tavrin::Vector2 const after = pattern->getUVRect().origin;
        // Ten frames add up to 0.01 and -0.005, so one frame moves 0.001 and -0.0005. A drift
        // scaled by time would differ 500-fold between the shortest and the longest frame.
        EXPECT_NEAR(0.01f, after.x - before.x, 1e-5f);
        EXPECT_NEAR(-0.005f, after.y - before.y, 1e-5f);
    }
}

TEST_F(Screen_SettingsBackgroundTest, TheBackKeyOnTheBackdropChangesNothing)
{
    Screen_SettingsBackground* screen = open();
    ASSERT_NE(nullptr, screen);
    // The key goes in through the manager, as a real press would, so this also covers how the
    // manager treats a backdrop standing alone on the stack.
    ScreenManager::backButtonOnRemotePressed();
    settle();
    EXPECT_EQ((std::vector<unsigned int>{Varno::ST_SETTINGS_BACKGROUND}), stackTypes());
}

} // namespace
