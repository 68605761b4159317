// The results pop-up over a won level: which layout it builds and how it
// fills it, its timed sequence and hand-over to the in-game screen below it,
// its buttons and back key, and its talk with the social network.
#include "GameScreenFixture.h"

#include "engine/core/AchievementManager.h"
#include "engine/core/Message.h"
#include "engine/core/MessageReceiver.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "game/app/ScreenSettings.h"
#include "game/screens/ingame/Notification.h"
#include "game/screens/ingame/Screen_Dialogue.h"
#include "game/screens/ingame/Screen_Popup.h"
#include "support/ImageFiles.h"
#include "support/LogCapture.h"
#include "support/ScreenClearing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace GameScreenTests {
namespace {

using Tavrin::Property;
using Tavrin::PropertyList;
using TestSupport::GLContext;
using Varno::Screen_Popup;

// Keeps every category-16 message broadcast while it lives.
class MessageLog : public Tavrin::MessageReceiver {
public:
    // The base class is given the category, so the log receives messages from construction on. A
    // test that wants what the pop-up sends while it enters must make the log first.
    MessageLog() : MessageReceiver(16) {}
    // Stores a copy, so the properties can still be read after the broadcast, and answers false,
    // as the pop-up does for a message it does not take.
    bool messageRx(Tavrin::Message const& message) override
    {
        mMessages.push_back(message);
        return false;
    }
    // The ids in the order they were sent, so that a whole exchange can be compared as one
    // sequence.
    std::vector<int> ids() const
    {
        std::vector<int> out;
        for (Tavrin::Message const& m : mMessages)
            out.push_back(m.mId);
        return out;
    }
    int count(int id) const
    {
        int n = 0;
        for (Tavrin::Message const& m : mMessages)
            n += m.mId == id ? 1 : 0;
        return n;
    }
    // Lets one test check an exchange in stages without making a second log.
    void clear() { mMessages.clear(); }
    std::vector<Tavrin::Message> mMessages;
};

// Lets a test write the pop-up's parameters in place as pairs. A key that is left out stays
// absent, which is how a missing value is tested.
PropertyList list(std::vector<std::pair<char const*, Property>> const& keys)
{
    PropertyList out;
    for (auto const& key : keys)
        out.setValueForKey(key.first, key.second);
    return out;
}

// The real dialogue, so the tests can read what it was asked.
void makeDialogue(void* data)
{
    // Screen loaders get an untyped record and answer by filling in its screen. The record is left
    // as it was for other names, so this loader speaks for the dialogue alone.
    auto* record = static_cast<ScreenManager::ScreenLoaderCallbackParameters*>(data);
    if (record->name == Varno::ST_DIALOGUE)
        record->screen = new Varno::Screen_Dialogue();
}

// Expected texts come from the same text manager that the pop-up uses, so the tests compare which
// key was chosen and not the wording.
std::string text(char const* id)
{
    return Tavrin::TextManager::getString(id);
}

// Sets up the settings of a won first level and offers two ways to get a pop-up. open() makes one
// off the stack that the test drives by hand with run(), and push() brings one in through the
// screen manager with its transition.
class Screen_PopupTest : public GameScreenFixture {
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The callback is kept in a member because TearDown must hand the same one back to remove
        // it.
        mDialogueLoader = Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&makeDialogue));
        ScreenManager::addScreenLoader(30, mDialogueLoader);
        // Remembered because a test below switches the language, which outlives the test.
        mSavedLanguage = Tavrin::TextManager::getCurrentLanguage();
        // The first level of LP_ONE, as the in-game screen would have left it. The title and the
        // album of the posts further down come from these values.
        GameSettings::currentLevelPackName = "LP_ONE";
        GameSettings::currentLevelPackIndex = 0;
        GameSettings::currentLevelIndex = 0;
        GameSettings::currentLevelName = "LEVEL_FIRST_DROPS";
        GameSettings::currentLevelPackFacebookName = "Drain Depths";
    }

    void TearDown() override
    {
        Tavrin::TextManager::setCurrentLanguage(mSavedLanguage);
        // The achievement manager is shared between tests, so achievements still waiting to be
        // posted would turn up as extra posts in the next pop-up.
        Tavrin::AchievementManager::getInstancePtr()->clearCompletedAchievementsToPublishToFacebook();
        // Screens go before the loader and the base fixture, while what they were made with still
        // exists.
        TestSupport::clearScreens();
        ScreenManager::removeScreenLoader(mDialogueLoader);
        GameScreenFixture::TearDown();
    }

    // A pop-up made, given its list and entered as the screen manager does, off the stack.
    std::unique_ptr<Screen_Popup> open(PropertyList const& parameters)
    {
        // The parameters must be loaded before enter(), which builds and fills the layout from
        // them. The caller owns the pop-up, and the screen manager knows nothing of it.
        std::unique_ptr<Screen_Popup> popup(new Screen_Popup());
        popup->loadPropertyList(parameters);
        popup->enter();
        return popup;
    }

    // Pushed over the stack as the in-game screen's win does.
    Screen_Popup* push(PropertyList const& parameters)
    {
        // Goes through the same call as a win and waits until the transition has ended, since
        // buttons and back key depend on that. The stack owns the result, which is null if no
        // pop-up came up.
        Varno::ScreenSettings::goLevelResults(parameters);
        settle();
        return dynamic_cast<Screen_Popup*>(ScreenManager::getScreenWithName(Varno::ST_POPUP));
    }

    // Steps the pop-up in equal frames. The small tolerance keeps the rounding of t from adding a
    // frame: ten steps of 0.01 may sum to just under 0.1. A time that is no multiple of dt is
    // rounded up, so 1.52 s at 60 frames a second takes 92 steps.
    static void run(Screen_Popup& popup, float seconds, float dt = 0.01f)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt)
            popup.update(dt, true);
    }

    // Null when the layout has no such widget, which some tests check for.
    static Tavrin::Widget* widget(Screen_Popup& popup, int id) { return popup.getWidgetManager()->getWidget(id); }

    // A missing or different widget gives a text that no test expects, so the comparison fails and
    // nothing is read through null.
    static std::string labelText(Screen_Popup& popup, int id)
    {
        auto* label = dynamic_cast<Tavrin::Widget_Label*>(widget(popup, id));
        return label != nullptr ? label->getText() : std::string("no label");
    }

    // The like label's text with its wrap undone.
    static std::string likeText(Screen_Popup& popup)
    {
        // Reading by words drops line breaks as well as spaces, and the words are joined again
        // with single spaces to match the unwrapped text.
        std::istringstream words(labelText(popup, 181));
        std::string shown;
        for (std::string word; words >> word;)
            shown += (shown.empty() ? "" : " ") + word;
        return shown;
    }

    // Counts the three earned stars, 130 to 132; one that the layout lacks counts as not shown.
    static int visibleStars(Screen_Popup& popup)
    {
        int n = 0;
        for (int id = 130; id <= 132; ++id)
            n += widget(popup, id) != nullptr && widget(popup, id)->isVisible() ? 1 : 0;
        return n;
    }

    // Puts a file into the test's content folder, where it is found in place of the shipped one.
    // It has to be written before the pop-up is opened, as the layout is read on entry.
    void writeContent(std::string const& name, std::string const& body) { content.write(name, body); }

    // Has a valid value from the start, because TearDown restores it even when SetUp returned
    // early.
    Tavrin::Language mSavedLanguage = Tavrin::LANGUAGE_ENGLISH_NTSC;
    Tavrin::SharedPtr<Tavrin::Callback> mDialogueLoader;
};

// --- Filling --------------------------------------------------------------

TEST_F(Screen_PopupTest, StarsPickTheTitleAndHowManyStarsShow)
{
    struct Row {
        int stars;
        char const* title;
        int shown;
    };
    // The last row asks for five stars: the title and the row of stars both stop at three.
    for (Row const& row : {Row{0, "ZERO_STAR_WIN", 0}, Row{1, "ONE_STAR_WIN", 1}, Row{2, "TWO_STAR_WIN", 2},
                           Row{3, "THREE_STAR_WIN", 3}, Row{5, "THREE_STAR_WIN", 3}}) {
        SCOPED_TRACE(row.stars);
        std::unique_ptr<Screen_Popup> popup = open(list({{"Stars", Property(row.stars)}}));
        EXPECT_EQ(text(row.title), labelText(*popup, 110));
        EXPECT_EQ(row.shown, visibleStars(*popup));
    }
}

// Two stars of three read as two: every star's place keeps an empty slot
// under it, shown whether the star was earned or not, and as large as an
// earned star, in every kind of pop-up.
TEST_F(Screen_PopupTest, AMissedStarLeavesItsEmptySlotInTheRow)
{
    // Kind 0 is the normal pop-up, 1 the bonus and 2 the secret one, as the keys below translate
    // it.
    for (int kind = 0; kind < 3; ++kind) {
        for (int stars = 0; stars <= 3; ++stars) {
            SCOPED_TRACE("kind " + std::to_string(kind) + ", stars " + std::to_string(stars));
            std::unique_ptr<Screen_Popup> popup = open(list(
                {{"Stars", Property(stars)}, {"IsBonus", Property(kind == 1 ? 1 : 0)}, {"IsSecret", Property(kind == 2 ? 1 : 0)}}));
            // Long enough for the stars to finish growing and the panel to have dropped in, so the
            // places compared are those of rest.
            run(*popup, 4.0f);
            for (int i = 0; i < 3; ++i) {
                // Slots are 121 to 123 and earned stars 130 to 132, paired by position from the
                // left index on.
                Tavrin::Widget* slot = widget(*popup, 121 + i);
                Tavrin::Widget* star = widget(*popup, 130 + i);
                ASSERT_NE(nullptr, slot);
                ASSERT_NE(nullptr, star);
                EXPECT_TRUE(slot->isVisible());
                // The first stars in the row are the earned ones: with two stars, indexes 0 and 1
                // show and index 2 leaves its slot bare.
                EXPECT_EQ(i < stars, star->isVisible());
                // The slot needs the lower layer, or it would cover the star that was earned.
                EXPECT_LT(slot->getLayer(), star->getLayer());
                EXPECT_NEAR(star->getWorldPosition().x, slot->getWorldPosition().x, 0.5f);
                EXPECT_NEAR(star->getWorldPosition().y, slot->getWorldPosition().y, 0.5f);
                // Widget 120 gives the size of a star. The slot may have another base size as long
                // as its scale brings it to the same width.
                EXPECT_EQ(widget(*popup, 120)->getBaseSize().x, slot->getBaseSize().x * slot->getLocalScale().x);
            }
        }
    }
}

TEST_F(Screen_PopupTest, EarnedStarsTakeTheTemplatesSizeAndGrowFromNothing)
{
    std::unique_ptr<Screen_Popup> popup = open(list({{"Stars", Property(2)}}));
    // Widget 120 is the template: its size is taken before anything moves and compared in width
    // with one star and in height with the other.
    Vector2 const size = widget(*popup, 120)->getBaseSize();
    EXPECT_EQ(size.x, widget(*popup, 130)->getBaseSize().x);
    EXPECT_EQ(size.y, widget(*popup, 131)->getBaseSize().y);
    // At 1.2 s the stars have not started yet, so the first is still as good as invisible.
    run(*popup, 1.2f);
    EXPECT_LT(widget(*popup, 130)->getLocalScale().x, 0.01f);
    // The second star starts 0.025 s after the first and both grow over 1.25 s.
    run(*popup, 0.65f);
    // At 1.85 s the first star has been growing for about 0.6 s and the second for 0.575 s, so the
    // second must be a little smaller.
    float const first = widget(*popup, 130)->getLocalScale().x;
    float const second = widget(*popup, 131)->getLocalScale().x;
    EXPECT_GT(first, 0.3f);
    EXPECT_LT(second, first);
    // This brings the time to 2.85 s, past 1.25 + 0.025 + 1.25 = 2.525 s, when the second star is
    // done.
    run(*popup, 1.0f);
    EXPECT_NEAR(1.0f, widget(*popup, 131)->getLocalScale().x, 1e-4f);
}

TEST_F(Screen_PopupTest, BonusTimeIsShownAsMinutesAndTwoDigitSeconds)
{
    struct Row {
        int seconds; // -2: no key
        char const* shown; // empty: no line
    };
    // Seconds below ten get a leading zero, so 65 reads 1:05, and minutes may run to two digits,
    // as 600 reads 10:00. Zero, a negative value and a missing key each give no line at all.
    for (Row const& row : {Row{75, "1:15"}, Row{65, "1:05"}, Row{5, "0:05"}, Row{600, "10:00"}, Row{0, ""},
                           Row{-7, ""}, Row{-2, ""}}) {
        SCOPED_TRACE(row.seconds);
        PropertyList parameters;
        // The row with -2 leaves the key out, which tests its absence and not a negative number.
        if (row.seconds != -2)
            parameters.setValueForKey("BonusTime", Property(row.seconds));
        std::unique_ptr<Screen_Popup> popup = open(parameters);
        if (row.shown[0] == '\0') {
            EXPECT_TRUE(popup->getNotifications().empty());
            continue;
        }
        ASSERT_EQ(1u, popup->getNotifications().size());
        EXPECT_EQ(text("BONUS_TIME") + " " + row.shown, popup->getNotifications()[0]);
        // The first notice is in its label as soon as the pop-up has entered, although it fades in
        // later.
        EXPECT_EQ(popup->getNotifications()[0], labelText(*popup, 170));
    }
}

TEST_F(Screen_PopupTest, AHighScoreIsAnnouncedAndHeldExceptOnABonusLevel)
{
    // The order matters: the bonus time comes first and the high score last, because it is the
    // last notice that can be held.
    std::unique_ptr<Screen_Popup> normal = open(list({{"IsHighScore", Property(1)}, {"BonusTime", Property(9)}}));
    EXPECT_EQ((std::vector<std::string>{text("BONUS_TIME") + " 0:09", text("HI_SCORE")}), normal->getNotifications());
    EXPECT_TRUE(normal->isHoldingLastNotification());
    // A bonus level announces no high score even when the key says there was one, so nothing is
    // left to hold.
    std::unique_ptr<Screen_Popup> bonus = open(list({{"IsHighScore", Property(1)}, {"IsBonus", Property(1)}}));
    EXPECT_TRUE(bonus->getNotifications().empty());
    EXPECT_FALSE(bonus->isHoldingLastNotification());
}

TEST_F(Screen_PopupTest, WithoutACollectibleTheCollectiblesButtonHidesAndBackIsCentred)
{
    std::unique_ptr<Screen_Popup> popup = open(PropertyList());
    EXPECT_FALSE(widget(*popup, 303)->isVisible());
    EXPECT_FALSE(widget(*popup, 310)->isVisible());
    // Half of the 1280 pixel width. The button is moved on entry, before its slide starts, so the
    // slide must end at this place and not at the one in the layout.
    EXPECT_FLOAT_EQ(640.0f, widget(*popup, 302)->getLocalPosition().x);
    // The slide-in brings it to its new place.
    run(*popup, 3.0f);
    EXPECT_NEAR(640.0f, widget(*popup, 302)->getLocalPosition().x, 0.01f);
}

// The bonus look's chest points at the finds that opened a bonus level; a
// pack's balloon level borrows the look but has no find to point at.
TEST_F(Screen_PopupTest, OnlyABonusLevelShowsTheChestWithoutAFind)
{
    for (bool const bonusLevel : {true, false}) {
        SCOPED_TRACE(bonusLevel ? "bonus level" : "balloon level of a pack");
        // Both passes open the same bonus layout; this setting is what tells a real bonus level
        // from a balloon level.
        GameSettings::currentLevelIsBonus = bonusLevel;
        std::unique_ptr<Screen_Popup> popup = open(list({{"IsBonus", Property(1)}}));
        EXPECT_EQ(bonusLevel, widget(*popup, 303)->isVisible());
        // The find's icon stays hidden in either case, since no CollectibleID is given.
        EXPECT_FALSE(widget(*popup, 310)->isVisible());
    }
    GameSettings::currentLevelIsBonus = false;
}

// The shipped layouts, once everything has slid in: the tube's wall covers the
// whole screen (the level below stops drawing), and no button lies on another
// or on the board, with or without the collectibles button.
TEST_F(Screen_PopupTest, TheShippedLayoutsCoverTheScreenAndKeepTheirButtonsApart)
{
    struct Box {
        float left, top, right, bottom;
    };
    // A widget's position is its centre, so the box reaches half the scaled size to each side: a
    // width of 200 at 640 covers 540 to 740.
    auto box = [](Tavrin::Widget* w) {
        Vector2 const at = w->getLocalPosition();
        Vector2 const size(w->getLocalScale().x * w->getBaseSize().x, w->getLocalScale().y * w->getBaseSize().y);
        return Box{at.x - size.x * 0.5f, at.y - size.y * 0.5f, at.x + size.x * 0.5f, at.y + size.y * 0.5f};
    };
    // The comparisons are strict, so two boxes that merely touch at an edge do not count as
    // overlapping.
    auto overlap = [](Box const& a, Box const& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    struct Row {
        char const* what;
        int isBonus;
        int isSecret;
        char const* collectible;
    };
    // The second row differs from the first in the collectible, which brings in the collectibles
    // button and moves the back button from the centre.
    for (Row const& row : {Row{"normal", 0, 0, ""}, Row{"normal, a collectible", 0, 0, "shell"},
                           Row{"secret", 0, 1, ""}, Row{"bonus", 1, 0, ""}}) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<Screen_Popup> popup = open(list({{"IsBonus", Property(row.isBonus)},
                                                         {"IsSecret", Property(row.isSecret)},
                                                         {"CollectibleID", Property(std::string(row.collectible))}}));
        // By 3 s the slides are over and the boxes are those the player sees at rest.
        run(*popup, 3.0f);
        Tavrin::Widget* wall = widget(*popup, 10);
        ASSERT_NE(nullptr, wall);
        Box const covered = box(wall);
        EXPECT_LE(covered.left, 0.0f);
        EXPECT_LE(covered.top, 0.0f);
        EXPECT_GE(covered.right, 1280.0f);
        EXPECT_GE(covered.bottom, 720.0f);
        ASSERT_NE(nullptr, widget(*popup, 100));
        Box const board = box(widget(*popup, 100));
        std::vector<std::pair<int, Box>> buttons;
        for (int id = 300; id <= 304; ++id) {
            Tavrin::Widget* button = widget(*popup, id);
            // Hidden buttons cannot collide, so they are left out.
            if (button != nullptr && button->isVisible())
                buttons.push_back({id, box(button)});
        }
        // Guards the loops below, which would pass without checking anything if the buttons were
        // missing.
        EXPECT_GE(buttons.size(), 4u);
        for (size_t i = 0; i < buttons.size(); ++i) {
            SCOPED_TRACE(buttons[i].first);
            Box const& b = buttons[i].second;
            EXPECT_TRUE(b.left >= 0.0f && b.right <= 1280.0f && b.top >= 0.0f && b.bottom <= 720.0f);
            // The collectibles button sits on the board beside the stars by design.
            if (buttons[i].first != 303) {
                EXPECT_FALSE(overlap(b, board)) << "on the board";
            }
            // Starting after i compares each pair of buttons once and no button with itself.
            for (size_t j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(overlap(b, buttons[j].second)) << "on button " << buttons[j].first;
        }
        // What the board shows stays apart: the title, the stars at their earned size, the
        // notice line and the collectibles button (shown or not, it is where the find shows).
        std::vector<std::pair<int, Box>> shown;
        for (int id : {110, 120, 170, 303})
            if (Tavrin::Widget* w = widget(*popup, id))
                shown.push_back({id, box(w)});
        // Makes sure that none of the four was missing, and that the title is the first entry,
        // which the notice check below relies on.
        ASSERT_EQ(4u, shown.size());
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(overlap(shown[i].second, shown[j].second))
                    << shown[i].first << " meets " << shown[j].first;
        // An achievement unlocked with the level is announced over this screen: its panel
        // keeps above the title.
        Varno::Notification notice;
        // The notice is built from its own layout and is not part of the pop-up, so its box is
        // compared with the title's by hand.
        notice.buildUI("/Varno/Data/Notifications/Standard_Notification.xml");
        ASSERT_NE(nullptr, notice.getLabel());
        EXPECT_FALSE(overlap(box(notice.getLabel()), shown[0].second)) << "the notice covers the title";
    }
}

// The hero as drawn on the tube: the mean screen row of his red hat and of his green coat.
struct HeroRows {
    // The rows are summed first and divided at the end. The pixel counts tell whether a mean
    // exists, as it stays 0 when no pixel matched.
    float hat = 0.0f, coat = 0.0f;
    int hatPixels = 0, coatPixels = 0;
};

// Finds the hero by colour in the picture that was drawn, which tests his real orientation and not
// a value stored in the pop-up.
HeroRows heroRows(std::vector<uint8_t> const& frame)
{
    HeroRows rows;
    // The whole height is searched, but just the columns 170 to 429, so that like colours
    // elsewhere on the screen do not shift the means.
    for (int y = 0; y < GLContext::HEIGHT; ++y)
        for (int x = 170; x < 430; ++x) {
            // Four bytes for each pixel, row after row.
            uint8_t const* p = &frame[(size_t(y) * GLContext::WIDTH + x) * 4];
            // GL rows come bottom first.
            float const row = float(GLContext::HEIGHT - 1 - y);
            // Red counts as hat when it is strong and the other two are weak. Green counts as coat
            // when it is above 90 and leads both others by more than 40: (60, 130, 50) is coat,
            // (110, 130, 50) is not.
            if (p[0] > 150 && p[1] < 80 && p[2] < 80) {
                rows.hat += row;
                ++rows.hatPixels;
            } else if (p[1] > 90 && p[1] > p[0] + 40 && p[1] > p[2] + 40) {
                rows.coat += row;
                ++rows.coatPixels;
            }
        }
    // Divides only when something was counted, which avoids 0 / 0.
    if (rows.hatPixels > 0)
        rows.hat /= float(rows.hatPixels);
    if (rows.coatPixels > 0)
        rows.coat /= float(rows.coatPixels);
    return rows;
}

TEST_F(Screen_PopupTest, TheHeroFallsHeadUpUprightAndHeadDownHatFirst)
{
    // The level's last tube ride hands its way up on; head down is a dive, hat first.
    for (int headUp : {1, 0}) {
        SCOPED_TRACE(headUp);
        std::unique_ptr<Screen_Popup> popup = open(list({{"Stars", Property(3)}, {"VarnoHeadUp", Property(headUp)}}));
        // Time for the hero to come into view and settle before the picture is taken.
        run(*popup, 3.0f);
        // The whole frame is cleared to black, so the second pass cannot count the hero of the
        // first, and black itself matches neither colour.
        Tavrin::GraphicsGL::setViewport(0, 0, GLContext::WIDTH, GLContext::HEIGHT);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        popup->draw(1);
        HeroRows const rows = heroRows(gl().readPixels(0, 0, GLContext::WIDTH, GLContext::HEIGHT));
        // A mean of a few stray pixels would say nothing, so both parts must be seen clearly
        // first.
        ASSERT_GT(rows.hatPixels, 20);
        ASSERT_GT(rows.coatPixels, 20);
        // Rows count from the top here, so the smaller mean is the higher one on the screen.
        if (headUp == 1)
            EXPECT_LT(rows.hat, rows.coat) << "the hat is under the coat";
        else
            EXPECT_GT(rows.hat, rows.coat) << "the hat is over the coat";
    }
}

TEST_F(Screen_PopupTest, AFoundCollectibleShowsItsIconAndAnnouncesItself)
{
    std::unique_ptr<Screen_Popup> popup = open(list({{"CollectibleID", Property(std::string("shell"))}}));
    // Widget 310 is the icon that is shown, and 312 belongs to the shell; its picture is what the
    // icon must borrow.
    auto* icon = dynamic_cast<Tavrin::Widget_Label*>(widget(*popup, 310));
    auto* shell = dynamic_cast<Tavrin::Widget_Label*>(widget(*popup, 312));
    ASSERT_NE(nullptr, icon);
    ASSERT_NE(nullptr, shell);
    EXPECT_TRUE(widget(*popup, 303)->isVisible());
    EXPECT_FALSE(icon->getBGTexture().isNull());
    // The same texture object is expected, not one that merely looks alike.
    EXPECT_EQ(shell->getBGTexture().get(), icon->getBGTexture().get());
    EXPECT_EQ(std::vector<std::string>{text("FIRST_COLLECTIBLE")}, popup->getNotifications());
    // The notice of a find is held like that of a high score.
    EXPECT_TRUE(popup->isHoldingLastNotification());
}

TEST_F(Screen_PopupTest, AnUnknownCollectibleLeavesTheIconWithoutATexture)
{
    TestSupport::LogCapture log;
    std::unique_ptr<Screen_Popup> popup = open(list({{"CollectibleID", Property(std::string("nothing"))}}));
    auto* icon = dynamic_cast<Tavrin::Widget_Label*>(widget(*popup, 310));
    ASSERT_NE(nullptr, icon);
    // An id without an icon leaves the texture empty and is logged; the pop-up still opens.
    EXPECT_TRUE(icon->getBGTexture().isNull());
    EXPECT_TRUE(log.contains("no icon for collectible \"nothing\""));
}

TEST_F(Screen_PopupTest, TheLevelKindChoosesTheLayout)
{
    // Each layout is told apart by a widget only it has.
    writeContent("Varno/Data/SN_Popup.xml", "<Widgets><Widget id=\"901\" type=\"WT_LABEL\" size=\"0 0 9 9\"/></Widgets>");
    writeContent("Varno/Data/SN_Popup_Secret.xml",
                 "<Widgets><Widget id=\"902\" type=\"WT_LABEL\" size=\"0 0 9 9\"/></Widgets>");
    writeContent("Varno/Data/SN_Popup_Bonus.xml",
                 "<Widgets><Widget id=\"903\" type=\"WT_LABEL\" size=\"0 0 9 9\"/></Widgets>");
    TestSupport::LogCapture log;
    struct Row {
        int isBonus;
        int isSecret;
        int widgetId;
    };
    // The value 1 alone selects a special layout, so 2 in either key gives the normal one. When
    // both keys are 1, the bonus layout wins.
    for (Row const& row : {Row{0, 0, 901}, Row{2, 0, 901}, Row{0, 1, 902}, Row{0, 2, 901}, Row{1, 0, 903},
                           Row{1, 1, 903}}) {
        SCOPED_TRACE(std::to_string(row.isBonus) + "/" + std::to_string(row.isSecret));
        std::unique_ptr<Screen_Popup> popup =
            open(list({{"IsBonus", Property(row.isBonus)}, {"IsSecret", Property(row.isSecret)}}));
        EXPECT_NE(nullptr, widget(*popup, row.widgetId));
        // The layouts lack every widget the filling needs: each step is skipped and said so.
        run(*popup, 0.1f);
    }
    // Widget 110 is the title, one of those that the small test layouts leave out.
    EXPECT_TRUE(log.contains("the layout has no widget 110"));
}

TEST_F(Screen_PopupTest, LongScriptsShrinkTheCaptionsAndRearrangeTheLikePair)
{
    struct Row {
        Tavrin::Language language;
        bool shrunk;
        bool rearranged;
    };
    // The two changes are independent: Japanese has both, German the wider like pair, Korean the
    // lower captions, and English neither.
    for (Row const& row : {Row{Tavrin::LANGUAGE_JAPANESE, true, true}, Row{Tavrin::LANGUAGE_GERMAN, false, true},
                           Row{Tavrin::LANGUAGE_KOREAN, true, false}, Row{Tavrin::LANGUAGE_ENGLISH_NTSC, false, false}}) {
        SCOPED_TRACE(int(row.language));
        // Set before the pop-up is opened, because the captions and the pair are arranged while it
        // enters.
        Tavrin::TextManager::setCurrentLanguage(row.language);
        std::unique_ptr<Screen_Popup> popup = open(list({{"IsBonus", Property(1)}}));
        // Lowered, but no lower than the font's 42-pixel line, so the text keeps its size.
        EXPECT_FLOAT_EQ(row.shrunk ? 42.0f : 44.0f, widget(*popup, 140)->getBaseSize().y);
        EXPECT_FLOAT_EQ(row.shrunk ? 42.0f : 44.0f, widget(*popup, 153)->getBaseSize().y);
        // Just the height of a caption changes; its width is the same in each language.
        EXPECT_FLOAT_EQ(260.0f, widget(*popup, 140)->getBaseSize().x);
        EXPECT_FLOAT_EQ(row.rearranged ? 1.8f : 1.0f, widget(*popup, 180)->getLocalScale().x);
        EXPECT_FLOAT_EQ(row.rearranged ? 1.8f : 1.0f, widget(*popup, 181)->getLocalScale().x);
    }
}

TEST_F(Screen_PopupTest, AMissingLayoutFillsNothingAndAsksNothing)
{
    // The file breaks off inside a tag, so it is found but cannot be parsed.
    writeContent("Varno/Data/SN_Popup.xml", "<Widgets><Widget");
    MessageLog messages;
    TestSupport::LogCapture log;
    std::unique_ptr<Screen_Popup> popup = open(PropertyList());
    // Runs past the intro to show that the sequence copes without a single widget.
    run(*popup, 2.0f);
    // No label exists to show the number, so the network is not asked for it.
    EXPECT_EQ(0, messages.count(Screen_Popup::PM_LIKE_COUNT));
    EXPECT_EQ(nullptr, widget(*popup, 110));
    EXPECT_TRUE(log.contains("the layout could not be built"));
}

TEST_F(Screen_PopupTest, WithoutTheMusicSettingNoMusicStarts)
{
    // Removes the row itself, which is a different case from a setting that says off.
    ASSERT_TRUE(Tavrin::DatabaseManager::queryDatabase("DELETE FROM Settings WHERE Name = 'MusicOn'"));
    TestSupport::LogCapture log;
    std::unique_ptr<Screen_Popup> popup = open(PropertyList());
    EXPECT_TRUE(log.contains("no MusicOn setting; no music"));
}

// --- Sequence -------------------------------------------------------------

TEST_F(Screen_PopupTest, CountersRunUpInFloatingPointAfterTheirSlide)
{
    std::unique_ptr<Screen_Popup> popup = open(
        list({{"ScoreTime", Property(500)}, {"ScoreStars", Property(7)}, {"ScoreOverflow", Property(0)}}));
    // The panel has to arrive first: counting starts once these 1.25 s are over, and the times in
    // the rows are measured from there.
    run(*popup, 1.25f, 0.0125f);
    struct Row {
        float after;
        char const* time;
        char const* stars;
        char const* overflow;
        char const* total;
    };
    // A target below the rate (7 at 1000/s) counts too; a target of 0 shows 0.
    float done = 0.0f;
    // The parts count at 1000 a second and the total at 1750, so after 0.1 s they read 100 and
    // 175. After 0.25 s the total is 437.5 and shows 437, as the fraction is cut off. 500 + 7 + 0
    // = 507 is reached after about 0.29 s.
    for (Row const& row : {Row{0.1f, "100", "7", "0", "175"}, Row{0.25f, "250", "7", "0", "437"},
                           Row{1.0f, "500", "7", "0", "507"}}) {
        SCOPED_TRACE(row.after);
        // The times in the rows count from the same start, so just the difference to the previous
        // row is run.
        run(*popup, row.after - done, 0.0125f);
        done = row.after;
        EXPECT_EQ(row.time, labelText(*popup, 150));
        EXPECT_EQ(row.stars, labelText(*popup, 151));
        EXPECT_EQ(row.overflow, labelText(*popup, 152));
        EXPECT_EQ(row.total, labelText(*popup, 153));
    }
}

// The total counts the sum at 1750 a second, so it finishes after its three
// parts: floodgate's 880 + 1500 + 360 is still some 2660 after 1.52 s, every part
// done, and 2740 once its 1.57 s are over, where it stays.
TEST_F(Screen_PopupTest, TheTotalFinishesAfterItsPartsAndThenShowsTheirSum)
{
    std::unique_ptr<Screen_Popup> popup = open(
        list({{"ScoreTime", Property(880)}, {"ScoreStars", Property(1500)}, {"ScoreOverflow", Property(360)}}));
    // Real frame times do not divide the counting rates evenly, which shows whether the counters
    // land exactly on their targets.
    float const frame = 1.0f / 60.0f;
    run(*popup, 1.25f, frame);
    // The longest part, 1500 at 1000 a second, ends at 1.5 s, while the total needs 2740 / 1750,
    // or about 1.57 s.
    run(*popup, 1.52f, frame);
    EXPECT_EQ("880", labelText(*popup, 150));
    EXPECT_EQ("1500", labelText(*popup, 151));
    EXPECT_EQ("360", labelText(*popup, 152));
    // Read as a number, since the exact value depends on how the frames fall; it must be near the
    // end but not there yet.
    int const counting = std::atoi(labelText(*popup, 153).c_str());
    EXPECT_GT(counting, 2600);
    EXPECT_LT(counting, 2740);
    // The first step takes the total over its end, and the second shows that it neither overshoots
    // nor starts again.
    for (float more : {0.1f, 5.0f}) {
        SCOPED_TRACE(more);
        run(*popup, more, frame);
        EXPECT_EQ("2740", labelText(*popup, 153));
    }
}

// The buttons wait for the stars, then rise a little into their row as they
// fade in: none crosses the screen's edge or the subtitle band below the row
// on its way, and they fade out again on their short way back.
TEST_F(Screen_PopupTest, ButtonsRiseIntoTheirRowFadingInAfterTheStars)
{
    std::unique_ptr<Screen_Popup> popup = open(list({{"Stars", Property(2)}, {"CollectibleID", Property(std::string("shell"))}}));
    Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;
    // The button 303 is left out, as it sits on the board and not in this row.
    std::vector<int> const ids = {300, 301, 302, 304};
    std::vector<Vector2> homes;
    // Taken before the first update, while the buttons still stand where the layout put them.
    for (int id : ids)
        homes.push_back(widget(*popup, id)->getLocalPosition());
    // The alpha of the text stands for the fade of the whole button; -1 marks a widget that is no
    // push button and fits none of the checks.
    auto textAlpha = [&](int id) {
        auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(widget(*popup, id));
        return button != nullptr ? int(button->getTextColor().a) : -1;
    };
    // Until 1.25 + 0.025 x 2 s they wait, unseen, just below their places.
    run(*popup, 1.29f);
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        Vector2 const p = widget(*popup, ids[i])->getLocalPosition();
        EXPECT_NEAR(homes[i].x, p.x, 0.01f);
        // Screen y grows downwards, so the waiting place below the row has the larger value.
        EXPECT_NEAR(homes[i].y + 0.5f * Screen_Popup::BUTTON_RISE * screen.y, p.y, 1.0f);
        EXPECT_EQ(0, textAlpha(ids[i]));
    }
    float lowest = 0.0f;
    // Follows the next 0.8 s frame by frame, because a button could leave the screen on its way
    // and still end in the right place.
    for (int frame = 0; frame < 80; ++frame) {
        run(*popup, 0.01f);
        for (size_t i = 0; i < ids.size(); ++i) {
            Tavrin::Widget* button = widget(*popup, ids[i]);
            Vector2 const half = button->getDrawnSize() * 0.5f;
            Vector2 const p = button->getLocalPosition();
            EXPECT_GE(p.x - half.x, 0.0f) << ids[i];
            EXPECT_LE(p.x + half.x, screen.x) << ids[i];
            // Keeps the furthest that a button's lower edge has been below its place at rest.
            lowest = std::max(lowest, p.y + half.y - (homes[i].y + half.y));
        }
    }
    // The starting place is the lowest point of the way, with half a pixel for rounding; a swing
    // beyond it would reach the subtitle band.
    EXPECT_LE(lowest, 0.5f * Screen_Popup::BUTTON_RISE * screen.y + 0.5f);
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        EXPECT_NEAR(homes[i].x, widget(*popup, ids[i])->getLocalPosition().x, 0.01f);
        EXPECT_NEAR(homes[i].y, widget(*popup, ids[i])->getLocalPosition().y, 0.01f);
        EXPECT_EQ(255, textAlpha(ids[i]));
    }
}

TEST_F(Screen_PopupTest, ThePanelDropsInThenBobsWithASettlingAmplitude)
{
    std::unique_ptr<Screen_Popup> popup = open(PropertyList());
    Tavrin::Widget* panel = widget(*popup, 30);
    // Read before the first update moves the panel, so this is the place around which it bobs.
    float const home = panel->getLocalPosition().y;
    // The swing at rest as a share of the screen's height: 0.0575 x 720 is 41.4 pixels.
    float const amplitude = 0.0575f * Tavrin::ScreenCoord::sScreenSize.y;
    // A tiny step puts the panel at the start of its drop, nearly one screen height above its
    // place.
    popup->update(0.001f, true);
    EXPECT_LT(panel->getLocalPosition().y, home - 0.99f * 720.0f);
    // The drop is over after this, so what is measured next is the bobbing alone.
    run(*popup, 1.25f);
    float early = 0.0f;
    // Over the next 4 s the widest swing must be more than 1.5 and at most 3 times the amplitude
    // at rest, about 62 to 124 pixels.
    for (int i = 0; i < 400; ++i) {
        popup->update(0.01f, true);
        early = std::max(early, std::fabs(panel->getLocalPosition().y - home));
    }
    EXPECT_GT(early, 1.5f * amplitude);
    EXPECT_LE(early, 3.0f * amplitude + 0.01f);
    run(*popup, 5.0f);
    float late = 0.0f;
    // Watches 13 s after the settling time, to catch the swing near its widest point and compare
    // it with the amplitude to 2 percent.
    for (int i = 0; i < 1300; ++i) {
        popup->update(0.01f, true);
        late = std::max(late, std::fabs(panel->getLocalPosition().y - home));
    }
    EXPECT_NEAR(amplitude, late, 0.02f * amplitude);
}

TEST_F(Screen_PopupTest, NoticesFadeInAfterTheIntroAndTheLastIsHeldOnlyWhenAnnounced)
{
    struct Row {
        bool highScore;
        int endAlpha; // of the last notice, 10 s in
    };
    // With a high score, that notice is the last one and stays; with the bonus time alone, the
    // last notice fades out like the others.
    for (Row const& row : {Row{true, 255}, Row{false, 0}}) {
        SCOPED_TRACE(row.highScore);
        std::unique_ptr<Screen_Popup> popup =
            open(list({{"BonusTime", Property(30)}, {"IsHighScore", Property(row.highScore ? 1 : 0)}}));
        auto* notice = dynamic_cast<Tavrin::Widget_Label*>(widget(*popup, 170));
        ASSERT_NE(nullptr, notice);
        // The intro is still running at 1.45 s, so the text is set but not to be seen.
        run(*popup, 1.45f);
        EXPECT_EQ(0, notice->getTextColor().a);
        // At 1.8 s the fade-in has begun, and one second later it is as good as complete.
        run(*popup, 0.35f);
        EXPECT_GT(notice->getTextColor().a, 0);
        run(*popup, 1.0f);
        // The fade-in's last step leaves it within a frame of full.
        EXPECT_GE(notice->getTextColor().a, 245);
        EXPECT_EQ(text("BONUS_TIME") + " 0:30", notice->getText());
        // This is 10.3 s in, when both notices of the first row have had their turn.
        run(*popup, 7.5f);
        EXPECT_NEAR(row.endAlpha, notice->getTextColor().a, 10);
        // The text stays in the label after it has faded, so the second row still reads the bonus
        // time at alpha 0.
        EXPECT_EQ(row.highScore ? text("HI_SCORE") : text("BONUS_TIME") + " 0:30", notice->getText());
    }
}

// The wind's picture as the ribbon strips lay it (u across the strip, v along
// it) and blend it (premultiplied): soft at both long edges and both ends, so
// the ribbons rise as wisps, not as hard white streaks.
TEST_F(Screen_PopupTest, TheWindPictureIsASoftPremultipliedBandAcrossTheStrip)
{
    // Read from the built content and not through the engine, so the bytes are those that the game
    // will load.
    TestSupport::RgbaImage const picture = TestSupport::ImageFiles::readPngFile(
        std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Textures/particle_wind_ribbon_4.png");
    // With fewer than three pixels, the middle and the edges would be the same pixels and the
    // comparisons below would mean nothing.
    ASSERT_GT(picture.width, 2);
    ASSERT_GT(picture.height, 2);
    // The alpha is the fourth byte of a pixel.
    auto alpha = [&](int x, int y) { return int(picture.rgba[(size_t(y) * picture.width + x) * 4 + 3]); };
    int peak = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            unsigned char const* p = picture.rgba.data() + (size_t(y) * picture.width + x) * 4;
            // In a premultiplied picture a colour has already been scaled by its alpha and so
            // cannot exceed it.
            EXPECT_TRUE(p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3]) << x << "," << y << ": not premultiplied";
            peak = std::max(peak, int(p[3]));
        }
    int const midX = picture.width / 2;
    int const midY = picture.height / 2;
    // The lower bound keeps the ribbon visible; without it an empty picture would pass the check
    // on the highest alpha.
    EXPECT_GT(peak, 60);
    EXPECT_LT(peak, 200) << "a wisp lets the board show through";
    // The four checks are taken at the middle of each side, against a quarter of the highest
    // alpha.
    EXPECT_LT(alpha(0, midY), peak / 4) << "soft at the strip's edge";
    EXPECT_LT(alpha(picture.width - 1, midY), peak / 4);
    EXPECT_LT(alpha(midX, 0), peak / 4) << "soft at the strip's ends";
    EXPECT_LT(alpha(midX, picture.height - 1), peak / 4);
}

TEST_F(Screen_PopupTest, TheWindNeverHoldsMoreThanFiftyRibbons)
{
    std::unique_ptr<Screen_Popup> popup = open(PropertyList());
    int most = 0;
    // Long lives (a small step, then a large one) keep the pool full.
    popup->update(0.001f, true);
    // The highest count over the whole run is kept, since a moment above the limit could be gone
    // again at the end.
    for (int i = 0; i < 3000; ++i) {
        popup->update(0.5f, true);
        most = std::max(most, popup->getLiveWindRibbons());
    }
    // Without a ribbon in the air the upper limit would hold for no reason.
    EXPECT_GT(most, 0);
    EXPECT_LE(most, Screen_Popup::MAX_FAN_PARTICLES);
}

// The in-game screen below, on first_drops, loaded and playing.
class Screen_PopupHandOverTest : public Screen_PopupTest {
protected:
    // Opens the level and steps up to 100 times until it has loaded, so a level that does not
    // finish cannot hang the test. Null means that play() opened nothing.
    Screen_Game* game()
    {
        Screen_Game* screen = play("/Varno/Levels/LP_ONE/first_drops");
        for (int i = 0; screen != nullptr && i < 100 && !screen->finishedLoading(); ++i)
            ScreenManager::update(0.05f);
        return screen;
    }

    // Frames of the whole stack, the in-game screen updating below the pop-up.
    static void frames(float seconds, float dt = 0.02f)
    {
        // The same tolerance as in run(), but time passes through the screen manager, so the
        // pop-up, the level below and transitions move together.
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt)
            ScreenManager::update(dt);
    }
};

TEST_F(Screen_PopupHandOverTest, TheLevelBelowStopsDrawingHalfASecondIn)
{
    Screen_Game* screen = game();
    ASSERT_NE(nullptr, screen);
    ASSERT_TRUE(screen->finishedLoading());
    EXPECT_FALSE(screen->isDrawPaused());
    // Off the stack, it still finds the in-game screen on it.
    Screen_Popup fresh;
    // Made by hand and not pushed, so that its time can be stepped exactly without a transition in
    // between.
    fresh.loadPropertyList(PropertyList());
    fresh.enter();
    // The two runs end at 0.45 s and 0.55 s, on either side of the half second.
    run(fresh, 0.45f);
    EXPECT_FALSE(screen->isDrawPaused());
    run(fresh, 0.1f);
    EXPECT_TRUE(screen->isDrawPaused());
}

TEST_F(Screen_PopupHandOverTest, ReplaySlidesOutThenReplaysBelowAndLeavesOnceLoaded)
{
    Screen_Game* screen = game();
    ASSERT_NE(nullptr, screen);
    Screen_Popup* popup = push(list({{"Stars", Property(1)}}));
    ASSERT_NE(nullptr, popup);
    frames(1.0f);
    // Remembered to tell a level that was loaded again from one that was merely uncovered.
    int const loadsBefore = screen->getFinalLoadSteps();
    // The id alone decides what happens, so no widget is passed.
    popup->handleEvent(Screen_Popup::PW_REPLAY, Tavrin::Widget::WidgetActionRet(), nullptr);
    EXPECT_TRUE(popup->isLeaving());
    // Buttons are dead while it leaves.
    popup->handleEvent(Screen_Popup::PW_NEXT, Tavrin::Widget::WidgetActionRet(), nullptr);
    // The pop-up is still sliding out at this point, and the level must not be reloaded while it
    // is partly in view.
    frames(1.4f);
    EXPECT_TRUE(screen->finishedLoading());
    EXPECT_NE(nullptr, ScreenManager::getScreenWithName(Varno::ST_POPUP));
    EXPECT_EQ(loadsBefore, screen->getFinalLoadSteps());
    frames(3.0f);
    settle();
    EXPECT_EQ(nullptr, ScreenManager::getScreenWithName(Varno::ST_POPUP));
    // The same screen object is reused for the replay; it is not replaced by a new one.
    EXPECT_EQ(screen, ScreenManager::getScreenWithName(Varno::ST_GAME));
    EXPECT_GT(screen->getFinalLoadSteps(), loadsBefore);
    // The pop-up stopped the level's drawing when it covered it, so drawing has to be switched on
    // again before the level is uncovered.
    EXPECT_FALSE(screen->isDrawPaused());
    // Shows too that the second press was ignored, as PW_NEXT would have led to another level.
    EXPECT_EQ("/Varno/Levels/LP_ONE/first_drops.png", screen->getLevelPath());
}

TEST_F(Screen_PopupHandOverTest, NextGoesOnToThePacksNextLevelBelow)
{
    Screen_Game* screen = game();
    ASSERT_NE(nullptr, screen);
    // The win would have unlocked the next level; here it is done by hand, so that there is one to
    // go on to.
    GameSettings::unlockNextLevel();
    Screen_Popup* popup = push(list({{"Stars", Property(1)}}));
    ASSERT_NE(nullptr, popup);
    popup->handleEvent(Screen_Popup::PW_NEXT, Tavrin::Widget::WidgetActionRet(), nullptr);
    ASSERT_TRUE(popup->isLeaving());
    frames(6.0f);
    settle();
    EXPECT_EQ(nullptr, ScreenManager::getScreenWithName(Varno::ST_POPUP));
    // Read from the screen that was there before, which has changed its level and not been
    // replaced.
    EXPECT_EQ("/Varno/Levels/LP_ONE/down_the_chute.png", screen->getLevelPath());
    EXPECT_EQ(1, GameSettings::currentLevelIndex);
}

TEST_F(Screen_PopupHandOverTest, WithoutAnInGameScreenReplayLeavesAsTheBackKeyDoes)
{
    // No level is opened first, so nothing is below that could replay.
    Screen_Popup* popup = push(list({{"Stars", Property(1)}}));
    ASSERT_NE(nullptr, popup);
    TestSupport::LogCapture log;
    popup->handleEvent(Screen_Popup::PW_REPLAY, Tavrin::Widget::WidgetActionRet(), nullptr);
    // The search for the in-game screen comes after the slide-out, so the log is read when that is
    // over.
    frames(1.6f);
    settle();
    EXPECT_TRUE(log.contains("no in-game screen to replay"));
    EXPECT_EQ(nullptr, ScreenManager::getScreenWithName(Varno::ST_POPUP));
    EXPECT_NE(nullptr, ScreenManager::getScreenWithName(Varno::ST_LEVEL_SELECT));
}

// --- Actions --------------------------------------------------------------

// A bonus level, and the secret level (before its pack's first position, with
// nothing after it by progress), over the level they were won in.
TEST_F(Screen_PopupHandOverTest, NextWithoutAnUnlockableLevelGoesToTheChapterSelectAtOnce)
{
    for (bool const bonus : {true, false}) {
        SCOPED_TRACE(bonus ? "bonus" : "secret");
        // The first pass leaves the world select on the stack.
        TestSupport::clearScreens();
        ASSERT_NE(nullptr, game());
        // Set after game() has opened the level and before the pop-up comes, so the decision is
        // made on these values.
        GameSettings::currentLevelIsBonus = bonus;
        GameSettings::currentLevelIsSecret = !bonus;
        GameSettings::currentLevelPackName = bonus ? "LP_ONE" : "LP_SECRET";
        GameSettings::currentLevelIndex = bonus ? 0 : -1;
        Screen_Popup* popup = push(list({{bonus ? "IsBonus" : "IsSecret", Property(1)}}));
        ASSERT_NE(nullptr, popup);
        popup->handleEvent(Screen_Popup::PW_NEXT, Tavrin::Widget::WidgetActionRet(), nullptr);
        // There is no level to hand over to, so the pop-up does not slide out; the screens are
        // changed at once.
        EXPECT_FALSE(popup->isLeaving());
        frames(3.0f);
        settle();
        ASSERT_NE(nullptr, ScreenManager::peekTop());
        EXPECT_EQ(unsigned(Varno::ST_WORLD_SELECT), ScreenManager::peekTop()->getName());
        EXPECT_EQ(nullptr, ScreenManager::getScreenWithName(Varno::ST_POPUP));
        // The level goes as well as the pop-up, since the player leaves it for good here.
        EXPECT_EQ(nullptr, ScreenManager::getScreenWithName(Varno::ST_GAME));
    }
}

TEST_F(Screen_PopupHandOverTest, BackLeadsByLevelKindOnceAndNotDuringATransition)
{
    struct Row {
        bool bonus;
        bool secret;
        unsigned target;
    };
    // A bonus level leads back to the world select, the secret level to the main menu, and a
    // normal one to the level select.
    for (Row const& row : {Row{true, false, Varno::ST_WORLD_SELECT}, Row{false, true, Varno::ST_MAIN_MENU},
                           Row{false, false, Varno::ST_LEVEL_SELECT}}) {
        SCOPED_TRACE(row.target);
        TestSupport::clearScreens();
        GameSettings::currentLevelIsBonus = row.bonus;
        GameSettings::currentLevelIsSecret = row.secret;
        // While the iris that brings it runs, the back key does nothing.
        Varno::ScreenSettings::goLevelResults(PropertyList());
        Screen_Popup* popup = nullptr;
        // Small steps catch the pop-up as soon as it is on the stack, with the transition still
        // running; after 100 steps the search gives up.
        for (int i = 0; i < 100 && popup == nullptr; ++i) {
            ScreenManager::update(0.01f);
            popup = dynamic_cast<Screen_Popup*>(ScreenManager::getScreenWithName(Varno::ST_POPUP));
        }
        ASSERT_NE(nullptr, popup);
        ASSERT_TRUE(ScreenManager::isTransitioning());
        popup->backKeyPressed();
        settle();
        // Still on top after the transition, so the early key was dropped and not kept for later.
        ASSERT_EQ(popup, ScreenManager::peekTop());
        popup->backKeyPressed();
        // The second key in the same moment must not ask for the target screen again.
        popup->backKeyPressed();
        settle();
        ASSERT_NE(nullptr, ScreenManager::peekTop());
        EXPECT_EQ(row.target, ScreenManager::peekTop()->getName());
        int targets = 0;
        // Counts over the whole stack, as a second copy could lie hidden under the first.
        for (int i = 0; ScreenManager::getScreenAt(i) != nullptr; ++i)
            targets += ScreenManager::getScreenAt(i)->getName() == row.target ? 1 : 0;
        EXPECT_EQ(1, targets);
    }
}

TEST_F(Screen_PopupTest, LikeCountsReadAsPeopleDo)
{
    struct Row {
        int count;
        char const* shown;
    };
    // Up to 9999 the number is written out, and from 10000 it is given in K. A whole quotient has
    // no decimals, so 12000 is 12K, while 12500 gives 12.5 and is written with eight of them. A
    // million changes to M.
    for (Row const& row : {Row{0, "0"}, Row{523, "523"}, Row{9999, "9999"}, Row{10000, "10K"}, Row{12000, "12K"},
                           Row{12500, "12.50000000K"}, Row{1000000, "1M"}}) {
        SCOPED_TRACE(row.count);
        EXPECT_EQ(row.shown, Screen_Popup::likeCountText(row.count));
    }
}

TEST_F(Screen_PopupTest, TheLikeTextIsContentSoOnlyItsOnePlaceholderIsFilled)
{
    struct Row {
        std::string format;
        std::string shown;
    };
    // The first placeholder takes the number whatever its letter, and later ones vanish, so
    // "%s%n%x" gives "7K". A doubled percent sign becomes one, and a single one at the end is
    // filled too. The result stops at 511 characters, so the placeholder after 900 letters is not
    // reached.
    for (Row const& row : {Row{"%d players", "7K players"}, Row{"You and %i others", "You and 7K others"},
                           Row{"%s%n%x", "7K"}, Row{"100%% %d", "100% 7K"}, Row{"no number", "no number"},
                           Row{"ends in %", "ends in 7K"}, Row{std::string(900, 'a') + "%d", std::string(511, 'a')}}) {
        // Shortens the trace, as one of the formats is 902 characters long.
        SCOPED_TRACE(row.format.substr(0, 20));
        EXPECT_EQ(row.shown, Screen_Popup::fillNumberPlaceholder(row.format, "7K"));
    }
}

TEST_F(Screen_PopupTest, TheLikeCountReplyFillsTheLabelAndAMissingKeyCountsAsZero)
{
    std::unique_ptr<Screen_Popup> popup = open(list({{"IsBonus", Property(1)}}));
    // Handed straight to the pop-up and not broadcast, so its answer, true for a message it took,
    // can be checked.
    Tavrin::Message reply(16, Screen_Popup::PM_LIKE_COUNT_REPLY);
    reply.mProperties.setValueForKey("NumberLikes", Property(523));
    EXPECT_TRUE(popup->messageRx(reply));
    EXPECT_EQ(523, popup->getLikeCount());
    EXPECT_EQ(Screen_Popup::fillNumberPlaceholder(text("FB_PRE_LIKE"), "523"), likeText(*popup));
    Tavrin::Message empty(16, Screen_Popup::PM_LIKE_COUNT_REPLY);
    EXPECT_TRUE(popup->messageRx(empty));
    // The reply without the key replaces the 523 from before; the old number is not kept.
    EXPECT_EQ(0, popup->getLikeCount());
    EXPECT_EQ(Screen_Popup::fillNumberPlaceholder(text("FB_PRE_LIKE"), "0"), likeText(*popup));
}

TEST_F(Screen_PopupTest, AUserWhoLikesWithNoLikesKeepsTheTextButTheButtonGoesAndTheLabelWidens)
{
    std::unique_ptr<Screen_Popup> popup = open(list({{"IsBonus", Property(1)}}));
    Tavrin::Message count(16, Screen_Popup::PM_LIKE_COUNT_REPLY);
    count.mProperties.setValueForKey("NumberLikes", Property(524));
    // The user does not like it yet, so the button stays and the first text is used.
    count.mProperties.setValueForKey("UserLikes", Property(0));
    popup->messageRx(count);
    Vector2 const before = widget(*popup, 181)->getBaseSize();
    Tavrin::Message likes(16, Screen_Popup::PM_LIKE_COUNT_REPLY);
    // No likes at all contradicts a user who likes, so the number is not believed and 524 is kept,
    // while the user's own state is.
    likes.mProperties.setValueForKey("NumberLikes", Property(0));
    likes.mProperties.setValueForKey("UserLikes", Property(1));
    popup->messageRx(likes);
    EXPECT_EQ(524, popup->getLikeCount());
    EXPECT_FALSE(widget(*popup, 180)->isVisible());
    // The label takes up the room that the button leaves; the check is on its height.
    EXPECT_GT(widget(*popup, 181)->getBaseSize().y, before.y);
    EXPECT_EQ(Screen_Popup::fillNumberPlaceholder(text("FB_POST_LIKE"), "524"), likeText(*popup));
}

TEST_F(Screen_PopupTest, ResultsQueueOnePostEachInOrderWhenPublishingIsAllowed)
{
    GameSettings::setAllowFacebookPublishing(1);
    Tavrin::AchievementManager* achievements = Tavrin::AchievementManager::getInstancePtr();
    achievements->loadAchievements("Achievements");
    // Reported before the pop-up opens, since it collects the finished achievements on entry. The
    // posts keep the order of these two lines.
    achievements->reportAchievement("ACH_TRIGNOME_LP_ONE", 100.0f, false);
    achievements->reportAchievement("ACH_LP_ONE", 100.0f, false);
    // Made before the pop-up, to catch what it sends while it enters.
    MessageLog messages;
    std::unique_ptr<Screen_Popup> popup =
        open(list({{"Stars", Property(3)}, {"CollectibleID", Property(std::string("shell"))}}));
    std::vector<PropertyList> const& posts = popup->getPublishActions();
    ASSERT_EQ(4u, posts.size());
    struct Row {
        char const* action;
        char const* object;
        std::string title;
        char const* album;
        int caption;
    };
    // The find comes first, then the three stars, then the achievements. A find is filed under its
    // own album, the level under its pack's name.
    std::vector<Row> const rows = {{"find", "collectible", text("NAME_shell"), "Secret Files", 2},
                                   {"tri_gnome", "level", text("LEVEL_FIRST_DROPS"), "Drain Depths", 1},
                                   {"succeed_in", "achievement", text("ACH_TRIGNOME_LP_ONE_FB"), "Varno Achievements", 2},
                                   {"succeed_in", "achievement", text("ACH_LP_ONE_FB"), "Varno Achievements", 1}};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // A copy, because the list from the pop-up is constant and is read here with the index
        // operator.
        PropertyList post = posts[i];
        EXPECT_EQ(rows[i].action, post["ActionType"].asString());
        EXPECT_EQ(rows[i].object, post["ObjectType"].asString());
        EXPECT_EQ(rows[i].title, post["ObjectTitle"].asString());
        EXPECT_EQ(rows[i].album, post["AlbumName"].asString());
        EXPECT_EQ(rows[i].caption, post["PhotoCaption"].asInt());
        EXPECT_NE(nullptr, post.getValueForKey("Locale"));
    }
    // The waiting achievements have moved into the posts, so a later pop-up does not post them
    // again.
    EXPECT_TRUE(achievements->getCompletedAchievementsToPublishToFacebook().empty());
    // Having something to post makes the pop-up check the network by itself, after its question
    // about the likes.
    EXPECT_EQ((std::vector<int>{Screen_Popup::PM_LIKE_COUNT, Screen_Popup::PM_NETWORK_CHECK}), messages.ids());

    // Connected and logged in: the posts go out one per answer, then the queue empties.
    messages.clear();
    Tavrin::Message connected(16, Screen_Popup::PM_NETWORK_REPLY);
    connected.mProperties.setValueForKey("IsConnected", Property(1));
    popup->messageRx(connected);
    Tavrin::Message loggedIn(16, Screen_Popup::PM_LOGIN_REPLY);
    loggedIn.mProperties.setValueForKey("isLoggedIn", Property(1));
    popup->messageRx(loggedIn);
    // The login reply sends the first post and the first three answers send the rest. The fourth
    // answer finds nothing more to send.
    for (int i = 0; i < 4; ++i)
        popup->messageRx(Tavrin::Message(16, Screen_Popup::PM_POST_REPLY));
    // One message 64 follows the network reply, and a 95 goes out for each of the four posts.
    EXPECT_EQ((std::vector<int>{64, 95, 95, 95, 95}), messages.ids());
    // Entry 0 is the login question, so the first post is at index 1.
    EXPECT_EQ("find", messages.mMessages[1].mProperties["ActionType"].asString());
    EXPECT_TRUE(popup->getPublishActions().empty());
}

TEST_F(Screen_PopupTest, ACollectibleNameReachesTheDatabaseAsAValueOnly)
{
    GameSettings::setAllowFacebookPublishing(1);
    std::unique_ptr<Screen_Popup> popup =
        open(list({{"CollectibleID", Property(std::string("x' OR '1'='1"))}}));
    ASSERT_EQ(1u, popup->getPublishActions().size());
    PropertyList post = popup->getPublishActions()[0];
    // No collectible has this name, and -1 is the caption number when no row was found.
    EXPECT_EQ(-1, post["PhotoCaption"].asInt());
}

TEST_F(Screen_PopupTest, NothingIsPostedUnlessPublishingWasAllowed)
{
    // 0 is a refusal and -1 means not asked yet; neither counts as permission.
    for (int setting : {0, -1}) {
        SCOPED_TRACE(setting);
        GameSettings::setAllowFacebookPublishing(setting);
        MessageLog messages;
        std::unique_ptr<Screen_Popup> popup =
            open(list({{"Stars", Property(3)}, {"CollectibleID", Property(std::string("shell"))}}));
        EXPECT_TRUE(popup->getPublishActions().empty());
        // With nothing to post, the network is not checked either.
        EXPECT_EQ(0, messages.count(Screen_Popup::PM_NETWORK_CHECK));
    }
}

TEST_F(Screen_PopupTest, NetworkAndLoginRepliesWithNothingPendingAreIgnored)
{
    GameSettings::setAllowFacebookPublishing(0);
    std::unique_ptr<Screen_Popup> popup = open(PropertyList());
    MessageLog messages;
    for (int id : {int(Screen_Popup::PM_NETWORK_REPLY), int(Screen_Popup::PM_LOGIN_REPLY)}) {
        for (int value : {0, 1}) {
            Tavrin::Message reply(16, id);
            // Both keys are set in each reply, so whichever one the pop-up reads has the value
            // under test.
            reply.mProperties.setValueForKey("IsConnected", Property(value));
            reply.mProperties.setValueForKey("isLoggedIn", Property(value));
            // Neither a like nor a post is waiting, so the reply belongs to someone else and is
            // left to them, whatever it says.
            EXPECT_FALSE(popup->messageRx(reply));
        }
    }
    EXPECT_TRUE(messages.ids().empty());
    EXPECT_EQ(nullptr, ScreenManager::getScreenWithName(Varno::ST_DIALOGUE));
}

TEST_F(Screen_PopupTest, NoNetworkShowsTheDialogueForALikeAndDropsQueuedPostsSilently)
{
    GameSettings::setAllowFacebookPublishing(1);
    Tavrin::Message offline(16, Screen_Popup::PM_NETWORK_REPLY);
    offline.mProperties.setValueForKey("IsConnected", Property(0));

    std::unique_ptr<Screen_Popup> posting = open(list({{"Stars", Property(3)}}));
    // Three stars give one post, so there is something for the reply to drop.
    ASSERT_EQ(1u, posting->getPublishActions().size());
    EXPECT_TRUE(posting->messageRx(offline));
    EXPECT_TRUE(posting->getPublishActions().empty());
    // Gives a dialogue time to appear, so that its absence means it was not asked for.
    settle();
    EXPECT_EQ(nullptr, ScreenManager::getScreenWithName(Varno::ST_DIALOGUE));

    // With posting off, the like is the single thing that waits for the network in the second
    // half.
    GameSettings::setAllowFacebookPublishing(0);
    std::unique_ptr<Screen_Popup> liking = open(list({{"IsBonus", Property(1)}}));
    MessageLog messages;
    liking->handleEvent(Screen_Popup::PW_LIKE, Tavrin::Widget::WidgetActionRet(), nullptr);
    EXPECT_EQ((std::vector<int>{Screen_Popup::PM_ANALYTICS, Screen_Popup::PM_NETWORK_CHECK}), messages.ids());
    EXPECT_TRUE(liking->isLikePending());
    // The button is switched off while the request is under way, and the pending mark stops events
    // that arrive without it.
    EXPECT_FALSE(widget(*liking, 180)->isEnabled());
    // A second press while it waits does nothing.
    liking->handleEvent(Screen_Popup::PW_LIKE, Tavrin::Widget::WidgetActionRet(), nullptr);
    EXPECT_EQ(2u, messages.ids().size());
    // The answer is false here although the like is dropped, whereas for the waiting post above it
    // was true.
    EXPECT_FALSE(liking->messageRx(offline));
    EXPECT_FALSE(liking->isLikePending());
    settle();
    auto* dialogue = dynamic_cast<Varno::Screen_Dialogue*>(ScreenManager::getScreenWithName(Varno::ST_DIALOGUE));
    ASSERT_NE(nullptr, dialogue);
    EXPECT_EQ(Screen_Popup::PD_NO_NETWORK, dialogue->getDialogueId());
}

TEST_F(Screen_PopupTest, ALikeThatSucceedsAsksOnceToPostWhenNeverAsked)
{
    GameSettings::setAllowFacebookPublishing(-1);
    std::unique_ptr<Screen_Popup> popup = open(list({{"IsBonus", Property(1)}}));
    MessageLog messages;
    // Starts the chain: the network reply, the login reply and the like reply below each let the
    // pop-up take its next step.
    popup->handleEvent(Screen_Popup::PW_LIKE, Tavrin::Widget::WidgetActionRet(), nullptr);
    Tavrin::Message connected(16, Screen_Popup::PM_NETWORK_REPLY);
    connected.mProperties.setValueForKey("IsConnected", Property(1));
    popup->messageRx(connected);
    Tavrin::Message loggedIn(16, Screen_Popup::PM_LOGIN_REPLY);
    loggedIn.mProperties.setValueForKey("isLoggedIn", Property(1));
    popup->messageRx(loggedIn);
    Tavrin::Message liked(16, Screen_Popup::PM_LIKE_REPLY);
    liked.mProperties.setValueForKey("LikeSuccessful", Property(1));
    popup->messageRx(liked);
    // No count was known, so the count is asked for again.
    EXPECT_EQ((std::vector<int>{13, 29, 64, 93, 91}), messages.ids());
    // The setting moves from -1 to 1 together with the question, so the question is not put a
    // second time.
    EXPECT_EQ(1, GameSettings::getAllowFacebookPublishing());
    EXPECT_TRUE(widget(*popup, 180)->isEnabled());
    settle();
    auto* dialogue = dynamic_cast<Varno::Screen_Dialogue*>(ScreenManager::getScreenWithName(Varno::ST_DIALOGUE));
    ASSERT_NE(nullptr, dialogue);
    EXPECT_EQ(Screen_Popup::PD_ASK_TO_POST, dialogue->getDialogueId());
}

TEST_F(Screen_PopupHandOverTest, TheAskToPostAnswersArePostsOrTheProfileScreen)
{
    GameSettings::setAllowFacebookPublishing(1);
    Screen_Popup* popup = push(list({{"Stars", Property(3)}}));
    ASSERT_NE(nullptr, popup);
    // Only the answers of its own question are taken.
    Tavrin::Message other(16, Screen_Popup::PM_YES);
    other.mProperties.setValueForKey("ID", Property(15));
    EXPECT_FALSE(popup->messageRx(other));
    EXPECT_FALSE(popup->messageRx(Tavrin::Message(16, Screen_Popup::PM_NO)));
    Tavrin::Message yes(16, Screen_Popup::PM_YES);
    yes.mProperties.setValueForKey("ID", Property(Screen_Popup::PD_ASK_TO_POST));
    EXPECT_TRUE(popup->messageRx(yes));
    // Entry queued one post for the three stars, and the yes adds a second one.
    EXPECT_EQ(2u, popup->getPublishActions().size());
    Tavrin::Message no(16, Screen_Popup::PM_NO);
    no.mProperties.setValueForKey("ID", Property(Screen_Popup::PD_ASK_TO_POST));
    EXPECT_TRUE(popup->messageRx(no));
    // The profile screen is not opened inside the handler; it needs a few more frames, which
    // follow below.
    EXPECT_EQ(nullptr, ScreenManager::getScreenWithName(Varno::ST_SETTINGS_PROFILE));
    frames(0.2f);
    settle();
    EXPECT_NE(nullptr, ScreenManager::getScreenWithName(Varno::ST_SETTINGS_PROFILE));
}

TEST_F(Screen_PopupTest, ReplayAfterALikeAsksForTheCountAgain)
{
    GameSettings::setAllowFacebookPublishing(0);
    // The pass without a like shows that a plain replay does not ask for the count.
    for (bool liked : {false, true}) {
        SCOPED_TRACE(liked);
        std::unique_ptr<Screen_Popup> popup = open(list({{"IsBonus", Property(1)}}));
        if (liked) {
            Tavrin::Message success(16, Screen_Popup::PM_LIKE_REPLY);
            success.mProperties.setValueForKey("LikeSuccessful", Property(1));
            popup->messageRx(success);
        }
        // Made after the like reply, so a request sent by that reply is not counted with the one
        // from the replay.
        MessageLog messages;
        popup->handleEvent(Screen_Popup::PW_REPLAY, Tavrin::Widget::WidgetActionRet(), nullptr);
        EXPECT_TRUE(popup->isLeaving());
        EXPECT_EQ(liked ? 1 : 0, messages.count(Screen_Popup::PM_LIKE_COUNT));
    }
}

// --- Bonus level ----------------------------------------------------------

TEST_F(Screen_PopupTest, ABonusLevelDrawsTheVillainIntoAPictureAndRunsWithoutItsRigs)
{
    // Rigs that cannot be read: the pop-up runs without the characters and says so.
    writeContent("Varno/Skeletons/vilm_puffwicke.skeleton", "not a skeleton");
    writeContent("Varno/Skeletons/puffwicke.skeleton", "not a skeleton");
    TestSupport::LogCapture log;
    std::unique_ptr<Screen_Popup> popup = open(list({{"IsBonus", Property(1)}}));
    // The picture that the villain is drawn into is made even though his rig could not be read.
    EXPECT_TRUE(popup->hasVillainPicture());
    EXPECT_FALSE(popup->hasRope());
    EXPECT_TRUE(log.contains("no villain rig"));
    EXPECT_TRUE(log.contains("no balloon rig"));
    // Both draw passes run with the updates between them, to show that neither relies on a rig
    // being there.
    for (int i = 0; i < 20; ++i) {
        popup->update(1.0f / 60.0f, true);
        popup->draw(0);
        popup->draw(1);
    }
    // Tapping the panel without a balloon's animations leaves it tappable.
    popup->handleEvent(Screen_Popup::PW_PANEL, Tavrin::Widget::WidgetActionRet(), nullptr);
    EXPECT_TRUE(popup->hasVillainPicture());
}

} // namespace
} // namespace GameScreenTests
