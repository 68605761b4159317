#include "game/app/PlatformCallbacks.h"

#include "engine/core/Callback.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/SharedPtr.h"
#include "engine/screens/GameScreen.h"
#include "engine/screens/ScreenManager.h"
#include "engine/screens/Transition.h"
#include "game/app/CustomCursor.h"
#include "game/app/FrameLoopFlags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using Tavrin::ScreenManager;
using Tavrin::Vector2;

namespace {

std::vector<std::string> sCalls;

std::string at(Vector2 const& p)
{
    return std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y));
}

// Writes down every input call the screen manager hands it, in pixels.
class InputRecordingScreen : public Tavrin::GameScreen {
public:
    static constexpr unsigned int NAME = 500;
    InputRecordingScreen() : Tavrin::GameScreen(NAME) {}
    void enter() override {}
    void exit() override {}
    void update(float, bool) override {}
    void draw(int) override {}
    void touchDown(int finger, Vector2 p) override { sCalls.push_back("down " + std::to_string(finger) + " " + at(p)); }
    void touchMoved(int finger, Vector2 p, Vector2 previous) override
    {
        sCalls.push_back("moved " + std::to_string(finger) + " " + at(p) + " from " + at(previous));
    }
    void touchUp(int finger, Vector2 p) override { sCalls.push_back("up " + std::to_string(finger) + " " + at(p)); }
    void scrollWheelUp() override { sCalls.push_back("wheel up"); }
    void scrollWheelDown() override { sCalls.push_back("wheel down"); }
    void backKeyPressed() override { sCalls.push_back("back"); }

    static void load(void* parameters)
    {
        auto* record = static_cast<ScreenManager::ScreenLoaderCallbackParameters*>(parameters);
        if (record->name == NAME)
            record->screen = new InputRecordingScreen();
    }
};

void clearScreenManager()
{
    for (Tavrin::GameScreen* screen : ScreenManager::mScreenStack)
        delete screen;
    ScreenManager::mScreenStack.clear();
    for (Tavrin::Transition* transition : ScreenManager::mTransitions)
        delete transition;
    ScreenManager::mTransitions.clear();
    ScreenManager::mPrepList.clear();
    ScreenManager::mFlushMethod = 0;
    ScreenManager::mBackKeyPressed = false;
    ScreenManager::mLoaderFunctions.clear();
    ScreenManager::mCurrentTransitionPhase = 5;
}

class PlatformCallbacksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearScreenManager();
        mSavedScreenSize = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Vector2(1280.0f, 720.0f);
        for (Touch& touch : g_Touches)
            touch = Touch{0, 0, false, 0};
        ScreenManager::addScreenLoader(
            50, Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&InputRecordingScreen::load)));
        ScreenManager::pushScreen(InputRecordingScreen::NAME);
        ScreenManager::update(0.02f);
        sCalls.clear();
    }

    void TearDown() override
    {
        clearScreenManager();
        Tavrin::ScreenCoord::sScreenSize = mSavedScreenSize;
        for (Touch& touch : g_Touches)
            touch = Touch{0, 0, false, 0};
    }

    Vector2 mSavedScreenSize;
};

// One pointer event as the platform delivers it.
struct PointerEvent {
    int x;
    int y;
    int keyCode;
    int condition;
    int eventType;
    int amount;
};

PointerEvent press(int x, int y, int key = 272) { return {x, y, key, 0, 0, 0}; }
PointerEvent release(int x, int y, int key = 272) { return {x, y, key, 1, 0, 0}; }
PointerEvent move(int x, int y, int condition = 2) { return {x, y, 272, condition, 0, 0}; }
PointerEvent wheel(int amount, int condition = 5) { return {640, 360, 0, condition, 0x80002, amount}; }

void deliver(PointerEvent const& event)
{
    OVTV_SYSTEM_EVENT_INFO info = {0, 0, event.eventType, event.amount};
    EXPECT_EQ(1, MouseEventCallback(event.x, event.y, event.keyCode, event.condition, &info));
}

TEST_F(PlatformCallbacksTest, PointerEvents_BecomeTouchesOfFingerZeroAndWheelSteps)
{
    struct Row {
        char const* what;
        std::vector<PointerEvent> events;
        std::vector<std::string> expected;
    };
    std::vector<Row> const rows = {
        {"pointer key press", {press(200, 150)}, {"down 0 200,150"}},
        {"OK key press", {press(200, 150, 28)}, {"down 0 200,150"}},
        {"press and release", {press(200, 150), release(210, 160)}, {"down 0 200,150", "up 0 210,160"}},
        {"move while up does nothing", {move(600, 400)}, {}},
        {"move while held", {press(200, 150), move(600, 400)}, {"down 0 200,150", "moved 0 600,400 from 200,150"}},
        {"second kind of move", {press(200, 150), move(600, 400, 6)},
         {"down 0 200,150", "moved 0 600,400 from 200,150"}},
        {"moves chain their previous point", {press(10, 20), move(30, 40), move(50, 60)},
         {"down 0 10,20", "moved 0 30,40 from 10,20", "moved 0 50,60 from 30,40"}},
        {"move after release does nothing", {press(10, 20), release(10, 20), move(30, 40)},
         {"down 0 10,20", "up 0 10,20"}},
        {"other keys do not touch", {press(200, 150, 13), move(600, 400), release(200, 150, 13)}, {}},
        {"wheel away", {wheel(2)}, {"wheel up"}},
        {"wheel toward", {wheel(-1)}, {"wheel down"}},
        {"wheel of nothing", {wheel(0)}, {}},
        {"wheel-typed move while held is a move", {press(100, 100), wheel(3, 2)},
         {"down 0 100,100", "moved 0 640,360 from 100,100"}},
        {"wheel-typed move while up is a wheel step", {wheel(3, 2)}, {"wheel up"}},
    };
    for (Row const& row : rows) {
        SetUp();
        for (PointerEvent const& event : row.events)
            deliver(event);
        EXPECT_EQ(row.expected, sCalls) << row.what;
        TearDown();
    }
}

TEST_F(PlatformCallbacksTest, PointerState_KeepsTheLastPointAndTheKey)
{
    deliver(press(200, 150));
    deliver(move(600, 400));
    EXPECT_TRUE(g_Touches[0].down);
    EXPECT_EQ(600, g_Touches[0].x);
    EXPECT_EQ(400, g_Touches[0].y);
    deliver(release(610, 410));
    EXPECT_FALSE(g_Touches[0].down);
    EXPECT_EQ(610, g_Touches[0].x);
    EXPECT_EQ(410, g_Touches[0].y);
}

TEST_F(PlatformCallbacksTest, PointerWithoutExtraInformation_IsStillHandled)
{
    EXPECT_EQ(1, MouseEventCallback(200, 150, 272, 0, nullptr));
    EXPECT_EQ(1, MouseEventCallback(300, 150, 0, 5, nullptr));
    EXPECT_EQ(std::vector<std::string>({"down 0 200,150"}), sCalls);
}

TEST_F(PlatformCallbacksTest, BackKey_FromEitherCallbackReachesTheTopScreenAtTheNextUpdate)
{
    struct Row {
        char const* what;
        void (*send)();
        bool reaches;
    };
    std::vector<Row> const rows = {
        {"key press", [] { EXPECT_EQ(1, KeyEventCallback(412, 0, nullptr)); }, true},
        {"pointer press", [] { deliver(press(5, 5, 412)); }, true},
        {"key release", [] { EXPECT_EQ(1, KeyEventCallback(412, 1, nullptr)); }, false},
        {"pointer release", [] { deliver(release(5, 5, 412)); }, false},
        {"another key", [] { EXPECT_EQ(1, KeyEventCallback(28, 0, nullptr)); }, false},
    };
    for (Row const& row : rows) {
        SetUp();
        row.send();
        EXPECT_TRUE(sCalls.empty()) << row.what << ": nothing before the update";
        ScreenManager::update(0.02f);
        EXPECT_EQ(row.reaches ? std::vector<std::string>({"back"}) : std::vector<std::string>(), sCalls)
            << row.what;
        ScreenManager::update(0.02f);
        EXPECT_EQ(row.reaches ? 1u : 0u, sCalls.size()) << row.what << ": once only";
        TearDown();
    }
}

TEST_F(PlatformCallbacksTest, QuitMessage_StopsTheLoopAndIsRemembered)
{
    _gIsRunning = 1;
    iDeviceExit = 0;
    EXPECT_EQ(0, MsgEventHandler(1));
    EXPECT_EQ(0, MsgEventHandler(2));
    EXPECT_EQ(0, MsgEventHandler(77));
    EXPECT_EQ(1, _gIsRunning);
    EXPECT_EQ(0, iDeviceExit);

    EXPECT_EQ(0, MsgEventHandler(3));
    EXPECT_EQ(0, _gIsRunning);
    EXPECT_EQ(1, iDeviceExit);
    iDeviceExit = 0;
}

} // namespace
