// The privacy and terms pages: wheel steps of 72 pixels within each page's
// range (on columns longer than the range, from a test folder in front of the
// built content), no further than a column's foot needs to reach its text
// area, none for the shipped texts, which fit; the column laid edge to edge,
// the arrows and their shared pulse, the messages they take and the way back
// to the credits.
#include "game/screens/frontend/ScrollingTextPage.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/Message.h"
#include "engine/widgets/Widget_Label.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/screens/frontend/Screen_Privacy.h"
#include "game/screens/frontend/Screen_TermsOfService.h"
#include "support/FileSearchFront.h"
#include "support/GameMessageLog.h"
#include "support/SettingsScreenFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tavrin::ScreenManager;
using Varno::ScrollingTextPage;

// What sets the two pages apart for the tests: the screen type that opens one, the id of its last
// text label, and the furthest its column may travel up from the top, in pixels. Text ids run
// without a gap from PW_FIRST_TEXT to lastText, and the loops below rely on that.
struct Page {
    unsigned int type;
    int lastText;
    float range;
};
std::vector<Page> const kPages = {{Varno::ST_PRIVACY, 6, 4096.0f}, {Varno::ST_TERMS_OF_SERVICE, 8, 8192.0f}};

class ScrollingTextPageTest : public TestSupport::SettingsScreenFixture {
protected:
    // As a member, the front would otherwise live on until the fixture is destroyed, after the
    // base TearDown. Dropping it first undoes the set-up in reverse order.
    void TearDown() override
    {
        mFront.reset();
        TestSupport::SettingsScreenFixture::TearDown();
    }

    // Both pages' layouts with their text area's bottom edge at y 650 and
    // columns of labels `height` pixels tall from y `top` down, in front of the
    // built content.
    void useColumns(float top, float height)
    {
        // Call this before open(), since a page reads its layout when it is built. Both files are
        // written before the front is put in place, so one call serves either page.
        for (Page const& p : kPages) {
            std::string xml = "<Widgets texturePath=\"/Varno/Textures/\">"
                              "<Widget id=\"10\" type=\"WT_LABEL\" layer=\"2\" pos=\"0 0 640 390\" size=\"0 0 1040 520\" textNT=\"\"/>";
            // A widget's position is its centre, so label n (from 0) is centred n + 0.5 heights
            // below `top` and neighbours touch. With top 150 and height 160 the centres are 230,
            // 390, 550 and so on, and the first label spans 150 to 310.
            for (int id = ScrollingTextPage::PW_FIRST_TEXT; id <= p.lastText; ++id)
                xml += "<Widget id=\"" + std::to_string(id) + "\" type=\"WT_LABEL\" layer=\"3\" pos=\"0 0 640 " +
                       std::to_string(top + height * (float(id - ScrollingTextPage::PW_FIRST_TEXT) + 0.5f)) +
                       "\" size=\"0 0 900 " + std::to_string(height) + "\" textNT=\"\"/>";
            xml += "<Widget id=\"800\" type=\"WT_LABEL\" layer=\"3\" pos=\"0 0 1200 140\" size=\"0 0 64 48\" textNT=\"\"/>"
                   "<Widget id=\"850\" type=\"WT_LABEL\" layer=\"3\" pos=\"0 0 1200 640\" size=\"0 0 64 48\" textNT=\"\"/>"
                   "<Widget id=\"1\" type=\"WT_PUSH_BUTTON\" layer=\"3\" pos=\"0 0 130 670\" size=\"0 0 200 60\"/></Widgets>";
            mLayouts.write(p.type == Varno::ST_PRIVACY ? "Varno/Data/SN_Privacy.xml" : "Varno/Data/SN_TermsOfService.xml", xml);
        }
        mFront.reset(new TestSupport::FileSearchFront(mLayouts.path()));
    }
    // Columns that run further below their area than either page's range.
    void useLongColumns() { useColumns(150.0f, 1400.0f); }

    // Goes in through the same ScreenSettings calls for either layout source, then lets the
    // transition settle. The result is null when some other kind of screen ends up on top, so
    // callers assert it before use.
    ScrollingTextPage* open(unsigned int type)
    {
        build(Varno::ST_PRIVACY, [] { return new Varno::Screen_Privacy(); });
        build(Varno::ST_TERMS_OF_SERVICE, [] { return new Varno::Screen_TermsOfService(); });
        if (type == Varno::ST_PRIVACY)
            Varno::ScreenSettings::goPrivacy(true);
        else
            Varno::ScreenSettings::goTOS(true);
        settle();
        return top<ScrollingTextPage>();
    }

    // Null when the id is missing or belongs to a widget that is not a label; firstY() relies on
    // the first text being there.
    static Tavrin::Widget_Label* label(ScrollingTextPage* page, int id)
    {
        return dynamic_cast<Tavrin::Widget_Label*>(widget(page, id));
    }

    static float firstY(ScrollingTextPage* page) { return label(page, ScrollingTextPage::PW_FIRST_TEXT)->getLocalPosition().y; }

    // Runs one update before reading, so the answer reflects the latest wheel step. That update
    // also moves the shared pulse on, so this is no neutral query in a test that counts updates.
    static bool arrowShown(ScrollingTextPage* page, int id)
    {
        page->update(0.01f, true);
        return widget(page, id)->isVisible();
    }

    // Declared before mFront, so the folder is destroyed after the front that searches it.
    TestSupport::TempDir mLayouts;
    // Empty until useColumns() is called; a test that never calls it gets the shipped layouts.
    std::unique_ptr<TestSupport::FileSearchFront> mFront;
};

TEST_F(ScrollingTextPageTest, WheelStepsMoveTheColumnBy72PixelsAndStopAtTheTop)
{
    useLongColumns();
    for (Page const& p : kPages) {
        SCOPED_TRACE(p.type);
        ScrollingTextPage* page = open(p.type);
        ASSERT_NE(nullptr, page);
        EXPECT_EQ(504u, page->getName());
        float const top = page->topPosition();
        // The slide in may leave the column a hair off its place; a step up puts it on the top.
        EXPECT_NEAR(top, firstY(page), 0.01f);
        page->scrollWheelUp();
        // Exact equality holds here because the step is cut off at the top, which replaces the
        // slightly inexact resting place by topPosition() itself.
        EXPECT_EQ(top, firstY(page));
        EXPECT_FALSE(arrowShown(page, ScrollingTextPage::PW_UP_ARROW));
        EXPECT_TRUE(arrowShown(page, ScrollingTextPage::PW_DOWN_ARROW));
        for (int step = 1; step <= 5; ++step) {
            page->scrollWheelDown();
            EXPECT_FLOAT_EQ(top - 72.0f * step, firstY(page));
        }
        EXPECT_TRUE(arrowShown(page, ScrollingTextPage::PW_UP_ARROW));
        // Five steps up undo the five down and land on the top without being cut off, so the up
        // arrow stays. Only the sixth, which would overshoot by 72, is held back and hides it.
        for (int step = 0; step < 5; ++step)
            page->scrollWheelUp();
        EXPECT_FLOAT_EQ(top, firstY(page));
        EXPECT_TRUE(arrowShown(page, ScrollingTextPage::PW_UP_ARROW)) << "exactly at the top does not set the flag";
        page->scrollWheelUp();
        EXPECT_FLOAT_EQ(top, firstY(page));
        EXPECT_FALSE(arrowShown(page, ScrollingTextPage::PW_UP_ARROW));
        // The stack is emptied so that the next page of the loop opens from the same start as the
        // first.
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
    }
}

TEST_F(ScrollingTextPageTest, TheColumnStopsAtItsPagesRangeBelowTheTopAndHidesTheDownArrow)
{
    useLongColumns();
    for (Page const& p : kPages) {
        SCOPED_TRACE(p.type);
        ScrollingTextPage* page = open(p.type);
        ASSERT_NE(nullptr, page);
        page->scrollWheelUp();
        float const top = page->topPosition();
        // Neither range is a multiple of 72, so the last step is always a cut one. For 4096 that
        // gives 57 steps: 56 reach 4032 with the down arrow still showing, and the 57th would
        // reach 4104 but stops at 4096. For 8192 it is 114 steps, from 8136 to 8192 instead of
        // 8208.
        int const steps = int(std::ceil(p.range / 72.0f));
        for (int step = 0; step < steps - 1; ++step)
            page->scrollWheelDown();
        EXPECT_TRUE(arrowShown(page, ScrollingTextPage::PW_DOWN_ARROW));
        page->scrollWheelDown();
        EXPECT_FLOAT_EQ(top - p.range, firstY(page));
        EXPECT_FALSE(arrowShown(page, ScrollingTextPage::PW_DOWN_ARROW));
        page->scrollWheelDown();
        EXPECT_FLOAT_EQ(top - p.range, firstY(page));
        // The way back is counted from the stop and not from the earlier 72-pixel marks: 4096
        // becomes 4024, not 4032.
        page->scrollWheelUp();
        EXPECT_FLOAT_EQ(top - p.range + 72.0f, firstY(page));
        EXPECT_TRUE(arrowShown(page, ScrollingTextPage::PW_DOWN_ARROW));
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
    }
}

TEST_F(ScrollingTextPageTest, AColumnGoesNoFurtherThanItsFootNeedsToReachItsArea)
{
    // From y 150, five labels of 160 end at 950 and seven at 1270: 300 and 620
    // pixels below the area's bottom edge at 650.
    useColumns(150.0f, 160.0f);
    for (Page const& p : kPages) {
        SCOPED_TRACE(p.type);
        ScrollingTextPage* page = open(p.type);
        ASSERT_NE(nullptr, page);
        float const overflow = p.type == Varno::ST_PRIVACY ? 300.0f : 620.0f;
        // Both overflows are smaller than the pages' ranges, so here the column's own length sets
        // the limit.
        EXPECT_FLOAT_EQ(overflow, page->reach());
        page->scrollWheelUp();
        float const top = page->topPosition();
        // For 300 this gives 5 steps: four reach 288, and the fifth is cut from 360 to 300. For
        // 620 it gives 9: eight reach 576, and the ninth is cut from 648 to 620.
        int const steps = int(std::ceil(overflow / 72.0f));
        for (int step = 0; step < steps - 1; ++step)
            page->scrollWheelDown();
        EXPECT_TRUE(arrowShown(page, ScrollingTextPage::PW_DOWN_ARROW));
        page->scrollWheelDown();
        EXPECT_FLOAT_EQ(top - overflow, firstY(page));
        EXPECT_FALSE(arrowShown(page, ScrollingTextPage::PW_DOWN_ARROW));
        page->scrollWheelDown();
        EXPECT_FLOAT_EQ(top - overflow, firstY(page));
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
    }
}

// No useColumns() here, so the pages load the built content.
TEST_F(ScrollingTextPageTest, TheShippedTextsFitSoTheWheelLeavesThemAndNoArrowShows)
{
    for (Page const& p : kPages) {
        SCOPED_TRACE(p.type);
        ScrollingTextPage* page = open(p.type);
        ASSERT_NE(nullptr, page);
        EXPECT_EQ(0.0f, page->reach());
        float const y = firstY(page);
        EXPECT_FALSE(arrowShown(page, ScrollingTextPage::PW_DOWN_ARROW));
        for (int step = 0; step < 3; ++step)
            page->scrollWheelDown();
        // Compared with the place the column came to rest, not with topPosition(): with nothing to
        // scroll, a step must not even pull the column onto its exact top.
        EXPECT_EQ(y, firstY(page));
        EXPECT_FALSE(arrowShown(page, ScrollingTextPage::PW_UP_ARROW));
        EXPECT_FALSE(arrowShown(page, ScrollingTextPage::PW_DOWN_ARROW));
        page->scrollWheelUp();
        EXPECT_EQ(y, firstY(page));
        EXPECT_FALSE(arrowShown(page, ScrollingTextPage::PW_UP_ARROW));
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
    }
}

TEST_F(ScrollingTextPageTest, TheFirstStepLaysTheLabelsEdgeToEdge)
{
    useLongColumns();
    for (Page const& p : kPages) {
        SCOPED_TRACE(p.type);
        ScrollingTextPage* page = open(p.type);
        ASSERT_NE(nullptr, page);
        // Open a gap the layout does not have.
        Tavrin::Widget_Label* third = label(page, 4);
        third->setLocalPosition(third->getLocalPosition() + Tavrin::Vector2(30.0f, 200.0f));
        page->scrollWheelDown();
        for (int id = ScrollingTextPage::PW_FIRST_TEXT + 1; id <= p.lastText; ++id) {
            SCOPED_TRACE(id);
            Tavrin::Widget_Label* above = label(page, id - 1);
            Tavrin::Widget_Label* below = label(page, id);
            ASSERT_NE(nullptr, below);
            // Positions are centres, so the foot of the upper label is its y plus half its drawn
            // height, and the head of the lower one is its y minus half.
            EXPECT_FLOAT_EQ(above->getLocalPosition().y + 0.5f * above->getDrawnSize().y, below->getLocalPosition().y - 0.5f * below->getDrawnSize().y);
            EXPECT_FLOAT_EQ(label(page, ScrollingTextPage::PW_FIRST_TEXT)->getLocalPosition().x, below->getLocalPosition().x);
        }
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
    }
}

TEST_F(ScrollingTextPageTest, ThePulseCountsUpdatesInA62UpdateTriangleOnBothArrows)
{
    ScrollingTextPage* page = open(Varno::ST_PRIVACY);
    ASSERT_NE(nullptr, page);
    page->scrollWheelDown();
    int const start = page->pulseValue();
    std::vector<int> seen;
    // 124 updates are two full periods, so the peak is met wherever the pulse starts and the
    // second period can be compared with the first.
    for (int i = 0; i < 124; ++i) {
        // Frame times do not matter.
        page->update(i % 2 == 0 ? 0.001f : 0.3f, true);
        seen.push_back(page->pulseValue());
        EXPECT_EQ(label(page, ScrollingTextPage::PW_UP_ARROW)->getBGColor().r, label(page, ScrollingTextPage::PW_DOWN_ARROW)->getBGColor().r);
        // The pulse value is itself the red channel of the arrows' background.
        EXPECT_EQ(page->pulseValue(), int(label(page, ScrollingTextPage::PW_UP_ARROW)->getBGColor().r));
    }
    (void)start;
    int top = 0;
    for (int value : seen)
        top = std::max(top, value);
    // 31 steps of 8 up make 248, and 31 down again complete the 62 updates.
    EXPECT_EQ(248, top);
    for (size_t i = 62; i < seen.size(); ++i)
        EXPECT_EQ(seen[i - 62], seen[i]) << i;
    // A difference of exactly 8 everywhere also rules out a pause or a repeated value at the
    // turning points.
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_EQ(8, std::abs(seen[i] - seen[i - 1])) << i;
}

TEST_F(ScrollingTextPageTest, TakesMessage18AndTheYesOfDialogue2Only)
{
    ScrollingTextPage* page = open(Varno::ST_TERMS_OF_SERVICE);
    ASSERT_NE(nullptr, page);
    // Registered after the page, so it hears what the page lets pass.
    TestSupport::GameMessageLog after;
    Tavrin::BroadcastManager* broadcast = Tavrin::BroadcastManager::getInstancePtr();
    // Without `withId` the ID property is left out altogether, and the `id` argument is unused.
    auto yes = [](int id, bool withId) {
        Tavrin::Message message(16, 14);
        if (withId)
            message.mProperties.setValueForKey("ID", Tavrin::Property(id));
        return message;
    };
    broadcast->messageTx(Tavrin::Message(16, 18));
    broadcast->messageTx(yes(2, true));
    broadcast->messageTx(yes(3, true));
    broadcast->messageTx(yes(0, false));
    broadcast->messageTx(Tavrin::Message(16, 77));
    // Message 18 and the yes with ID 2 are missing because the page consumed them. The two 14s are
    // the yes with ID 3 and the one without an ID.
    EXPECT_EQ((std::vector<int>{14, 14, 77}), after.ids);
}

TEST_F(ScrollingTextPageTest, BackReturnsToTheCreditsOverTheSettingsBackdropOnce)
{
    for (Page const& p : kPages) {
        SCOPED_TRACE(p.type);
        ScrollingTextPage* page = open(p.type);
        ASSERT_NE(nullptr, page);
        press(page, ScrollingTextPage::PW_BACK);
        EXPECT_TRUE(page->isLeaving());
        // A second request while the page is already leaving must change nothing; the stack below
        // holds the credits just once.
        page->backKeyPressed();
        settle();
        EXPECT_EQ((std::vector<unsigned int>{Varno::ST_SETTINGS_BACKGROUND, Varno::ST_CREDITS}), stackTypes());
        EXPECT_EQ(nullptr, top<ScrollingTextPage>());
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
    }
}

TEST_F(ScrollingTextPageTest, EnteringSendsTheAnalyticsEventAndPrivacyAlsoItsPageNotice)
{
    for (Page const& p : kPages) {
        SCOPED_TRACE(p.type);
        // Created before the page opens, so it hears what entering sends, and anew for each page,
        // so the first page's messages do not count for the second.
        TestSupport::GameMessageLog log;
        ASSERT_NE(nullptr, open(p.type));
        std::vector<int> ids;
        // Other traffic during the transition is left out, while the order of the three ids is
        // kept and checked.
        for (int id : log.ids)
            if (id == 13 || id == 17 || id == 19)
                ids.push_back(id);
        EXPECT_EQ(p.type == Varno::ST_PRIVACY ? (std::vector<int>{13, 17, 19}) : (std::vector<int>{13, 19}), ids);
        Tavrin::PropertyList const* event = log.last(13);
        ASSERT_NE(nullptr, event);
        EXPECT_EQ("ScreenEvent", event->getValueForKey("Event")->asString());
        // The event names the credits screen for both pages, not the page that was entered.
        EXPECT_EQ("Screen_Credits", event->getValueForKey("ScreenEnter")->asString());
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
    }
}

} // namespace
