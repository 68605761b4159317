// The notification overlay: its queue by priority, templates, touches, the
// busy indicator, and its share of a font reload.
#include "game/screens/ingame/NotificationSingleton.h"

#include "engine/core/AchievementManager.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/FontManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_ProgressBar.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenTypes.h"
#include "support/ProbeScreen.h"
#include "support/LogCapture.h"
#include "tests/game/screens/ingame/OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Builds a plain screen of any type, counting how many it made.
int gScreensMade = 0;
// The screen manager passes an untyped record that names the wanted screen, and the loader answers
// by storing a new one in it. Any name is accepted, so tests can push whatever screen type they
// need.
void loadPlainScreen(void* record)
{
    auto* load = static_cast<Tavrin::ScreenManager::ScreenLoaderCallbackParameters*>(record);
    load->screen = new TestSupport::ProbeScreen(load->name, "plain", Tavrin::Color(0, 0, 0));
    ++gScreensMade;
}

using Tavrin::FontManager;
using Tavrin::TextManager;
using Varno::GameSettings;
using Varno::Notification;
using Varno::NotificationSingleton;

// Drives the overlay frame by frame through step() and reads back its current notice. Language,
// puppet show flag and font callback are global, so a test that changes one would leak it into the
// next without the teardown here.
class NotificationSingletonTest : public OverlayTest::OverlayFixture {
protected:
    // Resets the globals first, while the base fixture's set-up still stands, then lets the base
    // tear down.
    void TearDown() override
    {
        GameSettings::inPuppetShow = false;
        GameSettings::setFontsReloadedCallback(Tavrin::SharedPtr<Tavrin::Callback>());
        TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
        OverlayTest::OverlayFixture::TearDown();
    }

    // The priorities of the notices as they come on screen, frame by frame.
    std::vector<int> shownPriorities(int frames, float dt)
    {
        // Records a priority each time a new notice appears, not once per frame. A notice that
        // stays up for five frames gives one entry.
        std::vector<int> shown;
        Notification* last = nullptr;
        std::string lastText;
        for (int frame = 0; frame < frames; ++frame) {
            step(dt);
            Notification* current = overlay()->getCurrentNotification();
            // The pointer alone can't tell two notices apart, since notices of one template can
            // come in the same object; the label text settles it. Two equal texts in a row with no
            // empty frame between would count as one.
            if (current != nullptr && (current != last || current->getLabel()->getText() != lastText))
                shown.push_back(overlay()->getCurrentPriority());
            last = current;
            // An empty frame clears the remembered text, so the same words shown again later count
            // as a new notice.
            lastText = current != nullptr ? current->getLabel()->getText() : std::string();
        }
        return shown;
    }

    // Makes a touch record that starts unconsumed, so a true flag after the call was set by the
    // overlay.
    static Tavrin::ScreenManager::FirstResponderCallbackParameters touch(Tavrin::ScreenManager::TouchType type,
                                                                         Tavrin::Vector2 at)
    {
        return Tavrin::ScreenManager::FirstResponderCallbackParameters{type, at, Tavrin::Vector2(0.0f, 0.0f), 1,
                                                                       false};
    }
};

TEST_F(NotificationSingletonTest, IsOneInstance)
{
    EXPECT_EQ(NotificationSingleton::getInstancePtr(), NotificationSingleton::getInstancePtr());
}

TEST_F(NotificationSingletonTest, QueuedPrioritiesShowLargestValueFirst)
{
    // Notices name their template, so it has to be in place before the first step takes one from
    // the queue.
    overlay()->addTemplate("standard", OverlayTest::plainTemplate());
    for (int priority : {5, 1, 3})
        overlay()->notify("notice " + std::to_string(priority), "standard", 0.5f, priority);
    // A hundred frames of 0.1 make 10.0, far more than three notices of 0.5 need, so the queue has
    // run dry when the final state is checked.
    EXPECT_EQ(std::vector<int>({5, 3, 1}), shownPriorities(100, 0.1f));
    EXPECT_EQ(nullptr, overlay()->getCurrentNotification());
    EXPECT_EQ(NotificationSingleton::NO_PRIORITY, overlay()->getCurrentPriority());
}

// Interrupting goes the other way round from queueing: a smaller value cuts the current notice
// short, while among waiting notices the larger value goes first.
TEST_F(NotificationSingletonTest, OnlyASmallerPriorityValueSendsThePanelOut)
{
    struct Case {
        int priority;
        int state;
    };
    // The notice on screen has priority 5. A newcomer of 2 sends it out, an equal 5 leaves it up,
    // and so does 9, although 9 would win in the queue.
    std::vector<Case> const cases = {
        {2, Notification::NS_EXIT}, {5, Notification::NS_SHOW}, {9, Notification::NS_SHOW}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.priority);
        // Each case starts from a new overlay, so no notice or queue entry is left from the one
        // before. The template goes with the old instance and is added again.
        NotificationSingleton::destroyInstance();
        overlay()->addTemplate("standard", OverlayTest::plainTemplate());
        overlay()->notify("first", "standard", 100.0f, 5);
        // Two frames bring the first notice from the queue to its shown state; the assertion below
        // makes sure the case starts from there.
        step(0.1f);
        step(0.1f);
        ASSERT_EQ(Notification::NS_SHOW, overlay()->getCurrentNotification()->getState());
        // No step follows, so the state read next was changed by notify() itself and not by a
        // later frame.
        overlay()->notify("second", "standard", 1.0f, c.priority);
        EXPECT_EQ(c.state, overlay()->getCurrentNotification()->getState());
    }
}

TEST_F(NotificationSingletonTest, ASmallerPriorityAlsoCutsAnEntryShort)
{
    // With this template one frame of 0.1 leaves the panel still entering, which is the state the
    // interruption has to meet.
    overlay()->addTemplate("standard", OverlayTest::standardTemplate(1.0f));
    overlay()->notify("first", "standard", 6.0f, 5);
    step(0.1f);
    ASSERT_EQ(Notification::NS_ENTER, overlay()->getCurrentNotification()->getState());
    overlay()->notify("urgent", "standard", 6.0f, 1);
    EXPECT_EQ(Notification::NS_EXIT, overlay()->getCurrentNotification()->getState());
}

TEST_F(NotificationSingletonTest, TwoAchievementsInOneFrameShowInTurnWithoutAGap)
{
    overlay()->addTemplate("standard", OverlayTest::plainTemplate());
    NotificationSingleton::installHooks();
    // Calls the installed hook directly, twice with no frame between, as two achievements earned
    // at once would.
    Tavrin::AchievementManager::NotificationCallbackParameters first{"first", 0.3f};
    Tavrin::AchievementManager::NotificationCallbackParameters second{"second", 0.3f};
    Tavrin::AchievementManager::getInstancePtr()->mNotificationCallback->invoke(&first);
    Tavrin::AchievementManager::getInstancePtr()->mNotificationCallback->invoke(&second);
    // These callbacks belong to global managers and would outlast the test. The notices already
    // queued don't depend on them, as the queue size of 2 shows.
    Tavrin::AchievementManager::getInstancePtr()->mNotificationCallback = Tavrin::SharedPtr<Tavrin::Callback>();
    Tavrin::ScreenManager::mPostUpdateCallback = Tavrin::SharedPtr<Tavrin::Callback>();
    Tavrin::ScreenManager::mPostDrawCallback = Tavrin::SharedPtr<Tavrin::Callback>();
    Tavrin::ScreenManager::mTouchFirstResponderCallback = Tavrin::SharedPtr<Tavrin::Callback>();
    EXPECT_EQ(2u, overlay()->getQueueSize());

    std::vector<std::string> texts;
    // Twenty frames of 0.1 cover 2.0, enough for both notices of 0.3. An empty string stands for a
    // frame without a notice, so a gap would be visible in the list.
    for (int frame = 0; frame < 20; ++frame) {
        step(0.1f);
        Notification* current = overlay()->getCurrentNotification();
        texts.push_back(current != nullptr ? current->getLabel()->getText() : "");
        if (current != nullptr) {
            EXPECT_EQ(NotificationSingleton::STANDARD_TEMPLATE, overlay()->getCurrentType());
            // Equal priorities are what make them take turns: the second doesn't push the first
            // out.
            EXPECT_EQ(0, overlay()->getCurrentPriority());
        }
    }
    // Both of priority 0, each shown for its own time; the second in the frame the first hides.
    auto firstEnd = std::find(texts.begin(), texts.end(), "second");
    // Stops here if the second notice never came, because the next check reads the entry just
    // before it.
    ASSERT_NE(texts.end(), firstEnd);
    EXPECT_EQ("first", *(firstEnd - 1)) << "no empty frame between the two";
    // Both have the same duration, so they must fill the same number of frames; a timer carried
    // over from the first would shorten the second.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "first"), std::count(texts.begin(), texts.end(), "second"));
}

TEST_F(NotificationSingletonTest, ANoticeWithoutTemplateIsDroppedAndTheQueueGoesOn)
{
    // Listens from before the first frame, as the missing template is reported when the notice is
    // taken from the queue.
    TestSupport::LogCapture log;
    overlay()->addTemplate("standard", OverlayTest::plainTemplate());
    // Priority 9 puts the faulty notice at the head of the queue, so the good one can appear only
    // if the overlay goes on past it.
    overlay()->notify("lost", "nowhere", 1.0f, 9);
    overlay()->notify("kept", "standard", 1.0f, 1);
    step(0.1f);
    ASSERT_NE(nullptr, overlay()->getCurrentNotification());
    EXPECT_EQ("kept", overlay()->getCurrentNotification()->getLabel()->getText()) << "in the same frame";
    EXPECT_EQ(0u, overlay()->getQueueSize());
    EXPECT_EQ(nullptr, overlay()->getTemplate("nowhere")) << "no empty entry is made";
    EXPECT_TRUE(log.contains("nowhere"));
}

TEST_F(NotificationSingletonTest, EmptyingTheTemplatesEndsTheNoticeOnScreen)
{
    overlay()->addTemplate("standard", OverlayTest::plainTemplate());
    overlay()->notify("shown", "standard", 10.0f, 1);
    // Both are queued before any frame has run, so the larger value 1 goes up and 0 is left
    // waiting. That gives clearTemplates() a notice on screen and clearQueue() one in the queue to
    // remove.
    overlay()->notify("queued", "standard", 10.0f, 0);
    step(0.1f);
    ASSERT_NE(nullptr, overlay()->getCurrentNotification());
    overlay()->clearTemplates();
    overlay()->clearQueue();
    // Checked without a step: the notice, its type and its priority are reset by the clearing
    // itself, so no caller can reach a deleted panel in between.
    EXPECT_EQ(nullptr, overlay()->getCurrentNotification());
    EXPECT_EQ("", overlay()->getCurrentType());
    EXPECT_EQ(NotificationSingleton::NO_PRIORITY, overlay()->getCurrentPriority());
    EXPECT_EQ(0u, overlay()->getQueueSize());
    // The frame and its drawing run on without the deleted template.
    step(0.1f);
    overlay()->draw(nullptr);
    // The same name can be used again after clearing, and the overlay shows notices as before.
    overlay()->addTemplate("standard", OverlayTest::plainTemplate());
    overlay()->notify("after", "standard", 10.0f, 1);
    step(0.1f);
    EXPECT_EQ("after", overlay()->getCurrentNotification()->getLabel()->getText());
}

TEST_F(NotificationSingletonTest, ReplacingTheCurrentTemplateEndsItsNotice)
{
    overlay()->addTemplate("standard", OverlayTest::plainTemplate());
    overlay()->notify("shown", "standard", 10.0f, 1);
    step(0.1f);
    // Adding under a name in use replaces the template whose panel is on screen, so the notice
    // must end at once and not at the next frame.
    overlay()->addTemplate("standard", OverlayTest::plainTemplate());
    EXPECT_EQ(nullptr, overlay()->getCurrentNotification());
}

TEST_F(NotificationSingletonTest, ATouchDownInThePanelIsConsumedAndOthersPass)
{
    overlay()->addTemplate("standard", OverlayTest::plainTemplate());
    overlay()->notify("shown", "standard", 10.0f, 1);
    step(0.1f);
    // The standard panel spans (320, 35) to (960, 145).
    struct Case {
        Tavrin::ScreenManager::TouchType type;
        Tavrin::Vector2 at;
        bool consumed;
    };
    // The first two cases differ only in place: y 90 lies between 35 and 145, y 500 below the
    // panel. The last three repeat the point inside the panel and differ only in type.
    std::vector<Case> const cases = {
        {Tavrin::ScreenManager::TOUCH_DOWN, Tavrin::Vector2(640.0f, 90.0f), true},
        {Tavrin::ScreenManager::TOUCH_DOWN, Tavrin::Vector2(640.0f, 500.0f), false},
        {Tavrin::ScreenManager::TOUCH_MOVED, Tavrin::Vector2(640.0f, 90.0f), false},
        {Tavrin::ScreenManager::TOUCH_UP, Tavrin::Vector2(640.0f, 90.0f), false},
        {Tavrin::ScreenManager::TOUCH_WHEEL_UP, Tavrin::Vector2(640.0f, 90.0f), false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.type);
        // A new record for each case, since a consumed flag left from the first would spoil the
        // rest.
        auto record = touch(c.type, c.at);
        overlay()->touchFirstResponder(&record);
        EXPECT_EQ(c.consumed, record.consumed);
    }
    // The same touch that was consumed in the first case must now pass, as there is no panel under
    // it.
    overlay()->clearTemplates();
    auto record = touch(Tavrin::ScreenManager::TOUCH_DOWN, Tavrin::Vector2(640.0f, 90.0f));
    overlay()->touchFirstResponder(&record);
    EXPECT_FALSE(record.consumed) << "no notice, nothing consumed";
}

TEST_F(NotificationSingletonTest, TheBusyIndicatorSitsInTheTopRightCorner)
{
    // Positions are centres. With a size of 64 the half is 32, so y 37 puts the top edge at 5, and
    // on a screen 1280 wide x 1243 puts the right edge at 1275. Hidden is 128 further right: its
    // left edge, 1339, is off screen.
    EXPECT_EQ(Tavrin::Vector2(1243.0f, 37.0f), overlay()->getBusyIndicatorShownPosition());
    EXPECT_EQ(Tavrin::Vector2(1371.0f, 37.0f), overlay()->getBusyIndicatorHiddenPosition());
    EXPECT_EQ(Tavrin::Vector2(1371.0f, 37.0f), overlay()->getBusyIndicatorPosition());
    EXPECT_EQ(Tavrin::Vector2(64.0f, 64.0f), overlay()->getBusyIndicatorSize());
    overlay()->setBusyIndicatorActive(true);
    // Sixty frames of 0.016 come to 0.96, time enough for the slide to end within a hundredth of a
    // pixel.
    for (int frame = 0; frame < 60; ++frame)
        step(0.016f);
    EXPECT_NEAR(1243.0f, overlay()->getBusyIndicatorPosition().x, 0.01f);
}

TEST_F(NotificationSingletonTest, ALongFrameAdvancesTheTimersByAtMostAFiftiethButTurnsInFull)
{
    overlay()->setBusyIndicatorActive(true);
    float const before = overlay()->getBusyTimer();
    step(0.2f);
    // The frame lasts 0.2, but the timer takes 0.05 of it, so one slow frame can't use up the
    // indicator's time.
    EXPECT_FLOAT_EQ(before + 0.05f, overlay()->getBusyTimer());
    // The turn uses the whole 0.2: at 360 degrees per 1.0 that is 72 degrees, here converted to
    // radians.
    EXPECT_NEAR(72.0f * 0.017453292f, overlay()->getBusyIndicatorAngle(), 1e-5f);
    for (int frame = 0; frame < 3; ++frame)
        step(0.2f);
    // Four such frames add up to 288 degrees, which wraps to -72; hence the full circle of
    // 6.2831855 taken off.
    EXPECT_NEAR(288.0f * 0.017453292f - 6.2831855f, overlay()->getBusyIndicatorAngle(), 1e-4f)
        << "kept within (-pi, pi]";
}

TEST_F(NotificationSingletonTest, TheIndicatorSwitchesOffPastSixtyThenSlidesOutAndStopsDrawing)
{
    overlay()->setBusyIndicatorActive(true);
    // The timer counts from construction (1.0): 59 more seconds at 0.05 per frame.
    int frame = 0;
    // The frame limit ends the loop even if the indicator never switches off; the count check then
    // fails instead of the test hanging.
    while (overlay()->isBusyIndicatorActive() && frame < 2000) {
        step(0.05f);
        ++frame;
    }
    // 59 / 0.05 is 1180 frames. The tolerance of two takes up the rounding of so many small float
    // additions.
    EXPECT_NEAR(59.0f / 0.05f, frame, 2.0f);
    EXPECT_EQ(0.0f, overlay()->getBusyTimer());
    Tavrin::Vector2 const shown = overlay()->getBusyIndicatorPosition();
    // The timer was set back to 0, so nine frames bring it to about 0.45, still short of 0.5. The
    // tenth lands about on the limit and the eleventh is clearly past it, which is why two more
    // follow.
    for (int i = 0; i < 9; ++i)
        step(0.05f);
    EXPECT_EQ(shown, overlay()->getBusyIndicatorPosition()) << "stays until the timer passes 0.5";
    step(0.05f);
    step(0.05f);
    EXPECT_GT(overlay()->getBusyIndicatorPosition().x, shown.x);
}

TEST_F(NotificationSingletonTest, TheIndicatorIsDrawnWhiteAtItsShownPlace)
{
    // On the ring's right-hand side, 24 px right of the shown centre (1243, 37).
    Tavrin::Vector2 const onRing(1243.0f + 24.0f, 37.0f);
    // Drawing goes on top of what the frame buffer holds, so it is cleared before each sample; a
    // lit pixel can then come only from this draw.
    glClear(GL_COLOR_BUFFER_BIT);
    overlay()->draw(nullptr);
    EXPECT_TRUE(isColour(screenPixel(onRing), Tavrin::Color::Black)) << "still off screen";

    overlay()->setBusyIndicatorActive(true);
    // Such short frames turn the ring by little: 60 times 0.36 degrees, 21.6 in all.
    for (int frame = 0; frame < 60; ++frame)
        step(0.001f);
    glClear(GL_COLOR_BUFFER_BIT);
    overlay()->draw(nullptr);
    TestSupport::GLContext::Pixel const lit = screenPixel(onRing);
    // The lower bound asks only for a visible pixel, as its brightness isn't fixed here. Equal red
    // and blue then show that it has no tint.
    EXPECT_GT(lit[0], 40) << describe(lit);
    EXPECT_EQ(lit[0], lit[2]) << "white, " << describe(lit);
}

TEST_F(NotificationSingletonTest, ThePanelIsDrawnOverTheScreens)
{
    overlay()->addTemplate("standard", OverlayTest::plainTemplate());
    // The text is empty so that no letters can cover the sampled point.
    overlay()->notify("", "standard", 10.0f, 1);
    step(0.1f);
    glClear(GL_COLOR_BUFFER_BIT);
    overlay()->draw(nullptr);
    // The panel picture is a light cream inside a dark frame, centred at (640, 90).
    TestSupport::GLContext::Pixel const inside = screenPixel(Tavrin::Vector2(500.0f, 60.0f));
    // A red value above 200 fits the cream inside, but neither the dark frame nor the cleared
    // background. The second sample, at y 400, lies well below the panel and must stay black.
    EXPECT_GT(inside[0], 200) << describe(inside);
    EXPECT_TRUE(isColour(screenPixel(Tavrin::Vector2(640.0f, 400.0f)), Tavrin::Color::Black));
}

// While a puppet show plays, the finds' or trophies' list (whose header bar
// spans the top edge) is open or the results (whose board bobs up to that
// edge) are up, the notice on screen is neither drawn, stepped nor touched,
// and queued ones wait; both carry on once it has gone.
TEST_F(NotificationSingletonTest, NoticesWaitWhileAPuppetShowPlaysOrAListOrTheResultsAreUp)
{
    // Plain screens take the place of the list and the results, so the overlay has to recognise
    // them by their screen name and not by their class.
    Tavrin::SharedPtr<Tavrin::Callback> loader(new Tavrin::Callback(&loadPlainScreen));
    Tavrin::ScreenManager::addScreenLoader(50, loader);
    struct Case {
        char const* name;
        // Called with true to begin the hold and false to end it. Each case has to undo its own
        // hold, as all of them share one overlay.
        std::function<void(bool)> hold;
    };
    std::vector<Case> const cases = {
        {"a puppet show", [](bool on) { GameSettings::inPuppetShow = on; }},
        {"a list", [](bool on) {
             if (on)
                 Tavrin::ScreenManager::pushScreen(Varno::ST_SCROLL_GROUP);
             else
                 Tavrin::ScreenManager::popScreen();
             // Pushing and popping are queued; the commit and an update of zero length put them
             // into effect without using up any time.
             Tavrin::ScreenManager::commitScreenChanges();
             Tavrin::ScreenManager::update(0.0f);
         }},
        {"the results", [](bool on) {
             if (on)
                 Tavrin::ScreenManager::pushScreen(Varno::ST_POPUP);
             else
                 Tavrin::ScreenManager::popScreen();
             Tavrin::ScreenManager::commitScreenChanges();
             Tavrin::ScreenManager::update(0.0f);
         }},
    };
    Tavrin::Vector2 const inPanel(500.0f, 60.0f);
    // Uses the same point and threshold as the drawing test above, on a freshly cleared buffer, so
    // each call reports the current draw alone.
    auto panelDrawn = [&] {
        glClear(GL_COLOR_BUFFER_BIT);
        overlay()->draw(nullptr);
        return screenPixel(inPanel)[0] > 200;
    };
    overlay()->addTemplate("standard", OverlayTest::plainTemplate());
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        overlay()->notify("on screen", "standard", 0.5f, 1);
        step(0.1f);
        ASSERT_TRUE(panelDrawn());
        // Equal priority, so this one waits without sending the first out.
        overlay()->notify("queued", "standard", 0.5f, 1);

        c.hold(true);
        Notification* const held = overlay()->getCurrentNotification();
        ASSERT_NE(nullptr, held);
        int const heldState = held->getState();
        // Fifty frames of 0.1 last ten times the notice's 0.5. If its timer ran during the hold,
        // it would be gone and the queued one too.
        for (int frame = 0; frame < 50; ++frame)
            step(0.1f);
        EXPECT_EQ(held, overlay()->getCurrentNotification());
        EXPECT_EQ(heldState, held->getState());
        EXPECT_EQ("on screen", held->getLabel()->getText());
        EXPECT_EQ(1u, overlay()->getQueueSize());
        EXPECT_FALSE(panelDrawn());
        // This point is inside the panel and would be consumed if the notice were showing.
        auto record = touch(Tavrin::ScreenManager::TOUCH_DOWN, Tavrin::Vector2(640.0f, 90.0f));
        overlay()->touchFirstResponder(&record);
        EXPECT_FALSE(record.consumed) << "the screen below takes the touch";

        c.hold(false);
        // The panel is back before any step, as drawing depends on the hold alone.
        EXPECT_TRUE(panelDrawn());
        std::vector<std::string> texts;
        // Keeps a text only when it differs from the last one, so the list gives the order of
        // notices. It must begin with the held one, which proves that it resumed and wasn't
        // skipped.
        for (int frame = 0; frame < 30; ++frame) {
            step(0.1f);
            if (Notification* current = overlay()->getCurrentNotification())
                if (texts.empty() || texts.back() != current->getLabel()->getText())
                    texts.push_back(current->getLabel()->getText());
        }
        EXPECT_EQ(std::vector<std::string>({"on screen", "queued"}), texts);
        // Both have run out, so the next case begins with an empty overlay.
        EXPECT_EQ(nullptr, overlay()->getCurrentNotification());
    }
    Tavrin::ScreenManager::deleteAllScreens();
    Tavrin::ScreenManager::removeScreenLoader(loader);
    Tavrin::ScreenManager::update(0.0f);
}

TEST_F(NotificationSingletonTest, AFontReloadRebuildsTheDownloadWidgetsWithTheNewFont)
{
    // Without this callback a font reload wouldn't reach the overlay, and its label would keep the
    // old font. The teardown removes it again.
    NotificationSingleton::installFontsReloadedCallback();
    FontManager::getInstancePtr()->removeAllFonts();
    overlay()->setVODownloadActive(true);
    for (Tavrin::Language language : {Tavrin::LANGUAGE_ENGLISH_NTSC, Tavrin::LANGUAGE_RUSSIAN}) {
        SCOPED_TRACE(static_cast<int>(language));
        TextManager::setCurrentLanguage(language);
        GameSettings::reloadGameFonts();
        // The label is fetched anew after each reload because the widgets are rebuilt; a pointer
        // from the round before may no longer be valid.
        Tavrin::Widget_Label* label = overlay()->getVOLabel();
        ASSERT_NE(nullptr, label);
        // Compares the font objects themselves, so a label still holding the font from before the
        // reload fails.
        EXPECT_EQ(FontManager::getInstancePtr()->getFont("normal"), label->getFont());
        EXPECT_TRUE(label->isVisible()) << "a download runs";
        EXPECT_NE(std::string::npos, label->getText().find(TextManager::getString("LANGUAGE_NAME")));
    }
}

TEST_F(NotificationSingletonTest, AReloadRequestRebuildsOnlyAMenuScreenOnTop)
{
    struct Case {
        unsigned int top;
        bool served;
        int made; // screens built by the request
    };
    // The request is served and the top screen rebuilt for 518, 500 and 531. For 525 it is served
    // with nothing built, and for 513 it stays pending.
    std::vector<Case> const cases = {{518, true, 1}, {500, true, 1}, {531, true, 1}, {525, true, 0}, {513, false, 0}};
    Tavrin::SharedPtr<Tavrin::Callback> loader(new Tavrin::Callback(&loadPlainScreen));
    Tavrin::ScreenManager::addScreenLoader(50, loader);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.top);
        Tavrin::ScreenManager::deleteAllScreens();
        Tavrin::ScreenManager::pushScreen(c.top);
        Tavrin::ScreenManager::commitScreenChanges();
        Tavrin::ScreenManager::update(0.0f);
        Tavrin::GameScreen* before = Tavrin::ScreenManager::peekTop();
        ASSERT_NE(nullptr, before);
        // Pushing the screen above already went through the loader once, so the count starts over
        // here to take in the rebuild alone.
        gScreensMade = 0;
        overlay()->setReloadRequest(true);
        // The request is acted on while drawing; the update after it lets the screen change take
        // effect.
        overlay()->draw(nullptr);
        Tavrin::ScreenManager::update(0.0f);
        EXPECT_EQ(!c.served, overlay()->isReloadRequested());
        EXPECT_EQ(c.made, gScreensMade);
        ASSERT_NE(nullptr, Tavrin::ScreenManager::peekTop());
        EXPECT_EQ(c.top, Tavrin::ScreenManager::peekTop()->getName());
        // A rebuild replaces the screen: the stack must not grow, and the name on top stays the
        // same.
        EXPECT_EQ(1u, Tavrin::ScreenManager::mScreenStack.size());
        // Clears a request that wasn't served, as with 513, so that it can't act on a later
        // screen.
        overlay()->setReloadRequest(false);
    }
    Tavrin::ScreenManager::deleteAllScreens();
    Tavrin::ScreenManager::removeScreenLoader(loader);
    Tavrin::ScreenManager::update(0.0f);

    overlay()->setReloadRequest(true);
    overlay()->draw(nullptr);
    EXPECT_TRUE(overlay()->isReloadRequested()) << "no screen: the request waits";
}

} // namespace

namespace {

// A trophy's notice is its heading over its name: the panel's wrap may not
// break the name across the lines ("Tuyau / ouvert"), in any language.
TEST_F(NotificationSingletonTest, ATrophysNameStaysWholeOnTheLineUnderItsHeading)
{
    // Asks for every language below LANGUAGE_UNKNOWN; which of them the script really holds is
    // found out after loading.
    std::vector<Tavrin::Language> every;
    for (int l = 0; l < Tavrin::LANGUAGE_UNKNOWN; ++l)
        every.push_back(Tavrin::Language(l));
    // Empties the strings first, so the languages and texts tested come from this script alone.
    TextManager::clearAll();
    TextManager::loadScriptFromTSV("/Varno/Script/Zeph.txt", every);
    std::vector<Tavrin::Language> languages;
    TextManager::getAvailableLanguages(languages);
    // With an empty list the loop below would check nothing and still pass.
    ASSERT_GE(languages.size(), 5u);
    for (Tavrin::Language language : languages) {
        SCOPED_TRACE(TextManager::languageToString(language));
        TextManager::setCurrentLanguage(language);
        GameSettings::reloadGameFonts();
        for (char const* id : {"ACH_ONE_BONUS", "ACH_ALL_BONUSES", "ACH_ALL_FILES", "ACH_FIRST_FILE"}) {
            SCOPED_TRACE(id);
            // The notice before lasts 2.0 and only one frame is run, so on the same overlay it
            // would still be up and the new one would wait behind it.
            NotificationSingleton::destroyInstance();
            overlay()->addTemplate("standard", OverlayTest::plainTemplate());
            std::string const heading = TextManager::getString("ACHIEVEMENT_UNLOCKED_PREFIX");
            std::string const name = TextManager::getString(id);
            Tavrin::AchievementManager::NotificationCallbackParameters record;
            // Heading and name arrive joined by a space, with nothing to mark where the name
            // begins; the overlay has to find that place itself.
            record.text = heading + " " + name;
            record.duration = 2.0f;
            overlay()->notifyAchievement(&record);
            step(0.1f);
            Notification* shown = overlay()->getCurrentNotification();
            ASSERT_NE(nullptr, shown);
            // The one line break must stand in for that space. A further break inside the name, as
            // between "Tuyau" and "ouvert", makes the texts differ.
            EXPECT_EQ(heading + "\n" + name, shown->getLabel()->getText());
        }
    }
    // Drops the overlay with the last trophy still on it, so the next test starts without a
    // notice.
    NotificationSingleton::destroyInstance();
}

} // namespace
