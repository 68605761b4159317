// The frame-rate test (type 521), pushed over a running level: it measures
// how fast the level's frames come and lowers the fluids' quality until they
// come fast enough, stores the chosen level and frame-rate class in the
// Settings and moves on to the world select.
#pragma once

#include "game/app/ZephScreen.h"

namespace Varno {

class Screen_PerformanceTest : public ZephScreen {
public:
    static constexpr unsigned int SCREEN_TYPE = 521;
    static char const* const LAYOUT_FILE;
    // Seconds.
    static float const START_DELAY;
    static float const TEST_LENGTH;
    // Frames per second an average must beat to pass.
    static float const UPDATE_THRESHOLD;
    // Above these the high frame-rate class is chosen: while measuring, and for a pass.
    static float const DISPLAY_HIGH_RATE;
    static float const PASS_HIGH_RATE;
    enum TestWidget : int { TW_PROGRESS = 0, TW_MESSAGE = 1, TW_RATE = 2 };
    enum { FM_FALLBACK = 68, FM_CATEGORY = 16 };
    static float const FALLBACK_PERCENT;

    // Seconds of a steady clock. The frames are timed by it, not by the
    // game's step, which a level holds between fixed limits and a headless
    // run fixes: the test must see how long this machine takes for a frame.
    using Clock = double (*)();
    static double steadySeconds();

    explicit Screen_PerformanceTest(Clock clock = &steadySeconds);
    ~Screen_PerformanceTest() override;

    void loadPropertyList(Tavrin::PropertyList const&) override {}
    void enter() override;
    void exit() override {}
    void beingStacked() override {}
    void regainedTop() override {}
    void backKeyPressed() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void handleEvent(int, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget*) override {}

    void _buildUI() override;
    void _finishedLoadingWidgets(void* built);

    // The mean frame rate without the two longest frames; 0 when fewer than
    // three frames were counted, which fails.
    static float averageRate(float elapsed, int frameCount, float longest, float secondLongest);

    int graphicsLevel() const { return mGraphicsLevel; }
    bool isMeasuring() const { return mMeasuring; }
    bool isFinished() const { return mFinished; }
    int frameCount() const { return mFrameCount; }
    float elapsed() const { return mElapsed; }

private:
    // One counted frame of the given length.
    void _countFrame(float frameSeconds);
    void _evaluate();
    void _pass(float average);
    void _fallback();
    void _applyLevelFlag(unsigned int flag);
    void _leave();
    void _writeSetting(char const* name, int value);

    Clock mClock;
    // The clock at the last counted frame; below 0 when the frame before was not counted.
    double mLastClock = -1.0;
    float mElapsed = 0.0f;
    int mFrameCount = 0;
    int mGraphicsLevel = 4;
    bool mMeasuring = false;
    bool mFinished = false;
    bool mWidgetsLoaded = false;
    bool mLeftTest = false;
    // Over the whole test, never reset.
    float mLongestFrame = 0.0f;
    float mSecondLongestFrame = 0.0f;
    // The rate the label shows; -1 before the first.
    int mShownRate = -1;
};

} // namespace Varno
