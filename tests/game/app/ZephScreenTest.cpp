// The game screens' base: its widget manager, the touches it hands on, the
// button sounds, held fingers dropped when covered, and the rebuild after a
// context loss.
#include "game/app/ZephScreen.h"

#include "engine/core/ScreenCoord.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/Widget_PushButton.h"
#include "support/ButtonSounds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Tavrin::FingerInfo;
using Tavrin::Vector2;
using Tavrin::Widget;

// Widgets tell this what happened to them.
struct WidgetLog {
    std::vector<std::string> events;
    // The widget's destructor raises this through a raw pointer, so a test has to declare its log
    // before the screen that owns the widget; otherwise the count would be written to a log
    // already gone.
    int destroyed = 0;
};

// A widget that takes a finger pressed on it.
class Taker : public Widget {
public:
    Taker(int id, unsigned type, Vector2 position, WidgetLog* log)
        : Widget(id, type, position, Vector2(100, 60), Tavrin::WO_PORTRAIT_UP, 0), mLog(log)
    {
    }
    ~Taker() override { ++mLog->destroyed; }
    bool acceptNewFingerDown(int, FingerInfo*) override { return true; }
    // Held until lifted or slid off, as a button is.
    bool releaseFingerMoved(int, FingerInfo*) override { return false; }
    bool releaseFingerStayed(int, FingerInfo*) override { return false; }
    // The one event recorded here: the stacking test expects a single "lost", and the touchLost
    // test expects none.
    void notifyFingerLost(int, FingerInfo*) override { mLog->events.push_back("lost"); }

private:
    WidgetLog* mLog;
};

// A screen with one widget at (200, 200), of the kind and state the test asks for.
class ButtonScreen : public Varno::ZephScreen {
public:
    ButtonScreen(unsigned type, bool enabled, WidgetLog* log)
        : Varno::ZephScreen(518), mType(type), mEnabled(enabled), mLog(log)
    {
        // Runs in the body because _buildUI() reads mType, mEnabled and mLog and raises builds,
        // which must be set by then. Called from a constructor, the virtual call reaches this
        // class's own version.
        _buildUI();
    }
    void enter() override {}
    void exit() override {}
    void update(float dt, bool) override { widgetManager().update(dt); }
    void draw(int) override {}
    void _buildUI() override
    {
        ++builds;
        // The screen's widget manager owns the widget once it is added, so nothing here deletes
        // it; the tests see it go through log.destroyed.
        Taker* widget = new Taker(7, mType, Vector2(200, 200), mLog);
        widget->setEnabled(mEnabled);
        widgetManager().addWidget(widget, 0);
    }
    Tavrin::WidgetManager* manager() { return &widgetManager(); }

    // Counts the constructor's build as well, so a screen rebuilt once after a context loss shows
    // 2.
    int builds = 0;

private:
    unsigned mType;
    bool mEnabled;
    WidgetLog* mLog;
};

class ZephScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // sScreenSize is static and shared by the whole test program, so the old value is kept
        // here and put back in TearDown(). A test that changes it midway, as the rebuild test
        // does, needs no clean-up of its own.
        mSavedSize = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Vector2(1280, 720);
        mSounds.reset(new TestSupport::ButtonSounds());
    }
    void TearDown() override
    {
        mSounds.reset();
        Tavrin::ScreenCoord::sScreenSize = mSavedSize;
    }

    // The sound groups played so far, in order.
    std::vector<int> played() const { return mSounds->played(); }

    std::unique_ptr<TestSupport::ButtonSounds> mSounds;
    Vector2 mSavedSize;
};

TEST_F(ZephScreenTest, OwnsAWidgetManagerOfTheScreenSizeWhereTheWidgetSlideFindsIt)
{
    // Declared outside the inner block so that it still exists when the screen's end destroys the
    // widget, which is what the last check counts.
    WidgetLog log;
    {
        ButtonScreen screen(Tavrin::WT_PUSH_BUTTON, true, &log);
        EXPECT_EQ(518u, screen.getName());
        ASSERT_NE(nullptr, screen.getWidgetManager());
        EXPECT_EQ(screen.manager(), screen.getWidgetManager());
        EXPECT_NE(nullptr, screen.getWidgetManager()->getWidget(7));
        EXPECT_TRUE(screen.getUpdateScreensBelow());
        EXPECT_FALSE(screen.getHoldTransition());
    }
    // Its widgets go with it.
    EXPECT_EQ(1, log.destroyed);
}

// A press gives 140 and its end 141, whether the finger is lifted on the button or slides off
// first. Both depend on the widget's type and enabled flag: a disabled button, a toggle and a
// label stay silent, though Taker accepts the finger just the same.
TEST_F(ZephScreenTest, ButtonSoundsFollowTheFingerOnEnabledPushButtonsOnly)
{
    struct Case {
        char const* name;
        unsigned type;
        bool enabled;
        Vector2 liftAt;
        std::vector<int> sounds;
    };
    std::vector<Case> const cases = {
        {"lifted on the button", Tavrin::WT_PUSH_BUTTON, true, Vector2(200, 200), {140, 141}},
        {"slid off the button", Tavrin::WT_PUSH_BUTTON, true, Vector2(900, 600), {140, 141}},
        {"disabled button", Tavrin::WT_PUSH_BUTTON, false, Vector2(200, 200), {}},
        {"toggle", Tavrin::WT_TOGGLE, true, Vector2(200, 200), {}},
        {"label", Tavrin::WT_LABEL, true, Vector2(200, 200), {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetLog log;
        ButtonScreen screen(c.type, c.enabled, &log);
        // The recorder is shared by the cases and not cleared between them, so each case compares
        // only what it added: the second starts with before = 2 and looks at entries 2 and 3.
        size_t const before = played().size();
        screen.touchDown(0, Vector2(200, 200));
        screen.update(0.016f, true);
        // Only the slid-off case, with its lift at (900, 600), moves the finger first; the others
        // lift where they pressed.
        if (c.liftAt.x != 200.0f) {
            screen.touchMoved(0, c.liftAt, Vector2(200, 200));
            screen.update(0.016f, true);
        }
        screen.touchUp(0, c.liftAt);
        screen.update(0.016f, true);
        std::vector<int> const all = played();
        EXPECT_EQ(c.sounds, std::vector<int>(all.begin() + before, all.end()));
    }
}

// A screen with one real push button at (200, 200).
class PushButtonScreen : public Varno::ZephScreen {
public:
    explicit PushButtonScreen(bool reactOnDown) : Varno::ZephScreen(518), mReactOnDown(reactOnDown) { _buildUI(); }
    void enter() override {}
    void exit() override {}
    void update(float dt, bool) override { widgetManager().update(dt); }
    void draw(int) override {}
    void _buildUI() override
    {
        widgetManager().addWidget(new Tavrin::Widget_PushButton(7, Vector2(200, 200), Vector2(100, 60),
                                                                Tavrin::SharedPtr<Tavrin::Texture>(), mReactOnDown),
                                  0);
    }

private:
    bool mReactOnDown;
};

TEST_F(ZephScreenTest, ButtonsThatReactOnDownPlayNoFocusSound)
{
    for (bool reactOnDown : {false, true}) {
        SCOPED_TRACE(reactOnDown);
        PushButtonScreen screen(reactOnDown);
        size_t const before = played().size();
        screen.touchDown(0, Vector2(200, 200));
        screen.update(0.016f, true);
        screen.touchUp(0, Vector2(200, 200));
        screen.update(0.016f, true);
        std::vector<int> const all = played();
        // The false round is the control: the same touches give 140 and 141 there, so the silence
        // in the true round comes from the flag and not from a press that missed.
        std::vector<int> const expected = reactOnDown ? std::vector<int>() : std::vector<int>{140, 141};
        EXPECT_EQ(expected, std::vector<int>(all.begin() + before, all.end()));
    }
}

TEST_F(ZephScreenTest, BeingStackedDropsAHeldFingerSoNoReleaseFollows)
{
    WidgetLog log;
    ButtonScreen screen(Tavrin::WT_PUSH_BUTTON, true, &log);
    screen.touchDown(0, Vector2(200, 200));
    screen.update(0.016f, true);
    EXPECT_EQ(std::vector<int>{140}, played());

    screen.beingStacked();
    // The loss is reported within beingStacked() itself; no update runs in between.
    EXPECT_EQ(std::vector<std::string>{"lost"}, log.events);
    screen.touchUp(0, Vector2(200, 200));
    screen.update(0.016f, true);
    // Still one sound: had the finger stayed held, lifting it would have added 141.
    EXPECT_EQ(std::vector<int>{140}, played());
}

TEST_F(ZephScreenTest, TouchLostDoesNotReachTheWidgets)
{
    WidgetLog log;
    ButtonScreen screen(Tavrin::WT_PUSH_BUTTON, true, &log);
    screen.touchDown(0, Vector2(200, 200));
    screen.update(0.016f, true);
    screen.touchLost(0);
    screen.update(0.016f, true);
    EXPECT_TRUE(log.events.empty());
    // The finger is still held, so lifting it releases the button.
    screen.touchUp(0, Vector2(200, 200));
    screen.update(0.016f, true);
    EXPECT_EQ((std::vector<int>{140, 141}), played());
}

TEST_F(ZephScreenTest, RecreatedContextRebuildsTheSameWidgetsAndNoOldOneRemains)
{
    WidgetLog log;
    ButtonScreen screen(Tavrin::WT_PUSH_BUTTON, true, &log);
    // The size changes before the rebuild, as it may with a new context. The widget is placed at a
    // fixed (200, 200), so the touch below still finds it.
    Tavrin::ScreenCoord::sScreenSize = Vector2(1920, 1080);
    screen.recreateGraphicsContext();
    EXPECT_EQ(2, screen.builds);
    // The old set is gone before the new one is built.
    EXPECT_EQ(1, log.destroyed);
    Widget* second = screen.getWidgetManager()->getWidget(7);
    ASSERT_NE(nullptr, second);
    // The rebuilt button takes fingers as the first did.
    screen.touchDown(0, Vector2(200, 200));
    screen.update(0.016f, true);
    EXPECT_EQ(std::vector<int>{140}, played());
}

} // namespace
