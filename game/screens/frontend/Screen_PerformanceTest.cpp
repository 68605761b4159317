// The frame-rate test: start delay, measurements, the steps down in quality,
// the stored result and the fallback when even the lowest level is too slow.
#include "game/screens/frontend/Screen_PerformanceTest.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/Message.h"
#include "engine/core/MessageCategory.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_ProgressBar.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/GraphicsLevel.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/screens/frontend/ShadedLayerDrawing.h"
#include "game/screens/ingame/NotificationSingleton.h"
#include "game/screens/ingame/Screen_Game.h"
#include "platform/ovtv.h"

#include <chrono>
#include <cstdio>

namespace Varno {

using Tavrin::Logger;

// Times real frames and lowers the graphics level until the average rate is high enough or no
// level is left. Once the layout is loaded and the screen is on top, update measures each frame by
// the clock and hands it to _countFrame, which waits out the start delay and then fills a
// measuring period. At its end _evaluate passes the level, steps down and measures again, or falls
// back. Passing and falling back both write to the Settings, leave through _leave and set
// mFinished, which stops the counting.
char const* const Screen_PerformanceTest::LAYOUT_FILE = "/Varno/Data/SN_PerformanceTest.xml";
float const Screen_PerformanceTest::START_DELAY = 1.0f;
float const Screen_PerformanceTest::TEST_LENGTH = 4.0f;
float const Screen_PerformanceTest::UPDATE_THRESHOLD = 25.0f;
float const Screen_PerformanceTest::DISPLAY_HIGH_RATE = 45.0f;
float const Screen_PerformanceTest::PASS_HIGH_RATE = 35.0f;
float const Screen_PerformanceTest::FALLBACK_PERCENT = 0.75f;

double Screen_PerformanceTest::steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Screen_PerformanceTest::Screen_PerformanceTest(Clock clock) : ZephScreen(SCREEN_TYPE), mClock(clock) {}

Screen_PerformanceTest::~Screen_PerformanceTest() = default;

void Screen_PerformanceTest::enter()
{
    OVTV_LOG_DBGPrint("[Screen_PerformanceTest] enter\n");
    // The flag and mGraphicsLevel have to describe the same level. The member starts at 4, which
    // goes with GF_HIGH; without framebuffer objects both are set to low, so the higher levels are
    // not tried.
    unsigned int flag = GraphicsLevel::GF_HIGH;
    if (!Tavrin::GraphicsGL::getExtensions().framebufferObject) {
        mGraphicsLevel = GraphicsLevel::GL_LOW;
        flag = GraphicsLevel::GF_LOW;
    }
    _applyLevelFlag(flag);
    _buildUI();
}

void Screen_PerformanceTest::_applyLevelFlag(unsigned int flag)
{
    // The flag is set first so that the targets and textures rebuilt below are made under the new
    // level. The game screen may be absent, in which case only the textures are reloaded.
    GraphicsLevel::setFlag(flag);
    if (auto* game = dynamic_cast<Screen_Game*>(Tavrin::ScreenManager::getScreenWithName(ST_GAME)))
        game->recreateFluidRTTs();
    GameSettings::reloadFluidTextures();
}

void Screen_PerformanceTest::_buildUI()
{
    Tavrin::WidgetHelper::loadWidgetsXML(
        LAYOUT_FILE, &widgetManager(),
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Screen_PerformanceTest>(
            this, &Screen_PerformanceTest::_finishedLoadingWidgets)));
}

void Screen_PerformanceTest::_finishedLoadingWidgets(void* built)
{
    mWidgetsLoaded = built != nullptr && *static_cast<bool*>(built);
    if (!mWidgetsLoaded)
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_PerformanceTest: layout %s not built; nothing is measured",
                       LAYOUT_FILE);
}

float Screen_PerformanceTest::averageRate(float elapsed, int frameCount, float longest, float secondLongest)
{
    // Two frames are left out; without a third there is nothing to average.
    if (frameCount - 2 <= 0)
        return 0.0f;
    // Leaving out the two longest frames keeps single hitches from failing a level. With 4.0
    // seconds, 122 frames and hitches of 0.3 and 0.1, 3.6 seconds remain for 120 frames, about
    // 33.3 a second.
    float const rest = elapsed - longest - secondLongest;
    // Written as a negation so that a NaN also gives 0, which fails the level.
    if (!(rest > 0.0f))
        return 0.0f;
    return 1.0f / (rest / float(frameCount - 2));
}

void Screen_PerformanceTest::update(float elapsedSeconds, bool isTopScreen)
{
    if (!mWidgetsLoaded || !isTopScreen) {
        // Forgets the clock, so that the time spent covered or loading is not counted as one huge
        // frame. The first frame afterwards uses elapsedSeconds instead.
        mLastClock = -1.0;
        return;
    }
    widgetManager().update(elapsedSeconds);
    if (mFinished)
        return;
    double const now = mClock();
    float const frame = mLastClock >= 0.0 ? float(now - mLastClock) : elapsedSeconds;
    mLastClock = now;
    _countFrame(frame);
}

void Screen_PerformanceTest::_countFrame(float frameSeconds)
{
    mElapsed += frameSeconds;
    mFrameCount += 1;
    // Keeps the two longest frames in order. With 0.05 and 0.03 held, a frame of 0.04 replaces the
    // second; one of 0.06 becomes the longest and moves 0.05 to second place.
    if (frameSeconds > mSecondLongestFrame) {
        if (frameSeconds > mLongestFrame) {
            mSecondLongestFrame = mLongestFrame;
            mLongestFrame = frameSeconds;
        } else {
            mSecondLongestFrame = frameSeconds;
        }
    }
    if (!mMeasuring) {
        if (mElapsed < START_DELAY)
            return;
        // The frame that ends the delay is dropped with the rest of the warm-up. The code then
        // runs on with both counts at 0, which is why the rate below guards its divisions.
        // mMeasuring stays set, so later levels start without a new delay.
        mElapsed = 0.0f;
        mFrameCount = 0;
        mMeasuring = true;
    }

    Tavrin::WidgetManager& widgets = widgetManager();
    if (auto* bar = dynamic_cast<Tavrin::Widget_ProgressBar*>(widgets.getWidget(TW_PROGRESS)))
        bar->updateValue(mElapsed / TEST_LENGTH);
    float const rate = mFrameCount > 0 && mElapsed > 0.0f ? 1.0f / (mElapsed / float(mFrameCount)) : 0.0f;
    auto* label = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(TW_RATE));
    // The text is laid out again only when the whole number changes.
    if (label != nullptr && int(rate) != mShownRate) {
        mShownRate = int(rate);
        char text[16];
        std::snprintf(text, sizeof(text), "%i", mShownRate);
        label->setText(text);
    }
    // Provisional, decided anew on each measured frame from the plain average. _pass decides again
    // with its own, lower limit: a steady 40 counts as 0 here but is stored as 1.
    GameSettings::TargetFramerate = rate > DISPLAY_HIGH_RATE ? 1 : 0;
    if (mElapsed < TEST_LENGTH)
        return;
    _evaluate();
}

void Screen_PerformanceTest::_evaluate()
{
    float const average = averageRate(mElapsed, mFrameCount, mLongestFrame, mSecondLongestFrame);
    Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "Screen_PerformanceTest: level %d averages %.1f frames a second",
                   mGraphicsLevel, average);
    // The limit itself does not pass: an average of exactly 25 steps down.
    if (average > UPDATE_THRESHOLD) {
        _pass(average);
        return;
    }
    // From level 1 there is nothing lower to try.
    if (mGraphicsLevel - 1 <= 0) {
        _fallback();
        return;
    }
    mGraphicsLevel -= 1;
    // There is no level 3.
    if (mGraphicsLevel == 3)
        mGraphicsLevel = GraphicsLevel::GL_MEDIUM;
    // The new level is applied before the counts are cleared, and the next period starts from
    // zero.
    _applyLevelFlag(mGraphicsLevel == GraphicsLevel::GL_MEDIUM ? GraphicsLevel::GF_MEDIUM : GraphicsLevel::GF_LOW);
    mElapsed = 0.0f;
    mFrameCount = 0;
    if (auto* message = dynamic_cast<Tavrin::Widget_Label*>(widgetManager().getWidget(TW_MESSAGE)))
        message->setText(Tavrin::TextManager::getString(mGraphicsLevel == GraphicsLevel::GL_MEDIUM ? "FRAMERATE_CHECK_1"
                                                                                                   : "FRAMERATE_CHECK_2"));
}

void Screen_PerformanceTest::_writeSetting(char const* name, int value)
{
    char assignment[32];
    // 32 characters are ample for the sign and digits of an int. A value of 4 gives "=4", which is
    // joined to the name of the column to set; the other column selects the row by its quoted
    // name.
    std::snprintf(assignment, sizeof(assignment), "=%i", value);
    Tavrin::DatabaseManager::updateEntry("Settings", GC::SettingsFieldNames[1] + assignment,
                                         GC::SettingsFieldNames[0] + "=" + Tavrin::DatabaseManager::quote(name));
}

void Screen_PerformanceTest::_pass(float average)
{
    // Set before the writes, because the second one stores this value.
    GameSettings::TargetFramerate = average > PASS_HIGH_RATE ? 1 : 0;
    _writeSetting("Graphics", mGraphicsLevel);
    _writeSetting("TargetFramerate", GameSettings::TargetFramerate);
    OVTV_LOG_DBGPrint("[Screen_PerformanceTest] stored level %d\n", mGraphicsLevel);
    _leave();
    mFinished = true;
}

void Screen_PerformanceTest::_fallback()
{
    // Stores GL_FALLBACK rather than the level just measured, and leaves the TargetFramerate row
    // as it was.
    _writeSetting("Graphics", GraphicsLevel::GL_FALLBACK);
    Tavrin::Message notice(Tavrin::MessageCategory(FM_CATEGORY), FM_FALLBACK);
    // The percentage has to be in the message before messageTx sends it.
    notice.mProperties.setValueForKey("percent", Tavrin::Property(FALLBACK_PERCENT));
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(notice);
    NotificationSingleton::getInstancePtr()->reloadWidgets();
    OVTV_LOG_DBGPrint("[Screen_PerformanceTest] stored level %d\n", int(GraphicsLevel::GL_FALLBACK));
    _leave();
    mFinished = true;
}

void Screen_PerformanceTest::_leave()
{
    // Lets the change of screen be requested only once, however often this is called.
    if (mLeftTest)
        return;
    mLeftTest = true;
    ScreenSettings::goChapterSelect(true, Tavrin::PropertyList());
}

void Screen_PerformanceTest::draw(int layer)
{
    if (layer == 0)
        return;
    ShadedLayerDrawing::draw(spriteBatch(), widgetManager());
}

} // namespace Varno
