// The in-game screen as the game drives it: parameters, camera, touches,
// fixed steps, the display, the reload behind its own fade.
#include "GameScreenFixture.h"

#include "engine/core/TextManager.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraController.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/Widget_Label.h"
#include "game/app/ScreenSettings.h"
#include "game/app/VoiceController.h"
#include "game/objects/StarSeed.h"
#include "game/screens/ingame/Screen_GameInternal.h"
#include "game/world/GameState.h"
#include "support/LogCapture.h"
#include "support/TextTables.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace GameScreenTests {
namespace {

// Adds nothing to the fixture; it gives the tests below a suite name of their own.
class Screen_GameTest : public GameScreenFixture {};

TEST_F(Screen_GameTest, CameraSizeKeepsItsHeightAndTakesTheScreensAspect)
{
    struct Case {
        bool withKey;
        float height;
        Vector2 expected;
    };
    // The width in the key, 64, is dropped and worked out again from the height at 16:9: 96 * 16 /
    // 9 is 170.667 and 60 * 16 / 9 is 106.667. Without the key the size stays 64 by 96, untouched
    // by the aspect. The 0 in the last row is just its trace label.
    for (Case const& c : {Case{true, 96.0f, Vector2(170.667f, 96.0f)}, Case{true, 60.0f, Vector2(106.667f, 60.0f)},
                          Case{false, 0.0f, Vector2(64.0f, 96.0f)}}) {
        SCOPED_TRACE(c.height);
        std::unique_ptr<Screen_Game> screen(new Screen_Game());
        Tavrin::PropertyList parameters;
        if (c.withKey)
            parameters.setValueForKey("CameraSize", Tavrin::Property(Vector2(64.0f, c.height)));
        // The level need not exist: this test looks at what loadPropertyList does with the
        // parameters.
        parameters.setValueForKey("Level", Tavrin::Property(std::string("/missing/level.png")));
        screen->loadPropertyList(parameters);
        EXPECT_NEAR(c.expected.x, screen->getCamera()->mSize.x, 0.01f);
        EXPECT_NEAR(c.expected.y, screen->getCamera()->mSize.y, 0.01f);
    }
}

TEST_F(Screen_GameTest, WatchAndPerformanceKeysTakeOnlyTheValueOne)
{
    struct Case {
        char const* key;
        int value;
        int playMode;
        bool performance;
    };
    // Play mode 1 is what remains when no key applies. JustWatching with 1 turns it to 0,
    // PerformanceTest with 1 sets its own flag and leaves the mode alone, and a 2 in either key
    // changes nothing, so the keys are not read as "non-zero means on".
    for (Case const& c : {Case{"JustWatching", 1, 0, false}, Case{"JustWatching", 2, 1, false},
                          Case{"PerformanceTest", 1, 1, true}, Case{"PerformanceTest", 2, 1, false}}) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
        Tavrin::PropertyList parameters;
        parameters.setValueForKey(c.key, Tavrin::Property(c.value));
        parameters.setValueForKey("Level", Tavrin::Property(std::string("/missing/level.png")));
        Screen_Game screen;
        screen.loadPropertyList(parameters);
        EXPECT_EQ(c.playMode, screen.getPlayMode());
        EXPECT_EQ(c.performance, screen.isPerformanceTest());
    }
}

TEST_F(Screen_GameTest, GridWidthFollowsTheScreenWithinEightyToNinety)
{
    struct Case {
        Vector2 screen;
        int width;
    };
    // The two landscape screens reach the upper limit of 90 and the two portrait ones stop at the
    // lower limit of 80. 1024 by 768 shows that a 4:3 screen already gets the full width.
    for (Case const& c : {Case{Vector2(1280, 720), 90}, Case{Vector2(1024, 768), 90}, Case{Vector2(640, 960), 80},
                          Case{Vector2(400, 720), 80}}) {
        SCOPED_TRACE(c.screen.x);
        EXPECT_EQ(c.width, Screen_Game::gridWidthForScreen(c.screen));
    }
    writeOpenLevel("grid", 90, 30);
    std::unique_ptr<Screen_Game> screen = open("/grid.png");
    ASSERT_NE(nullptr, screen->getWorld());
    // The width must also arrive in the world the screen creates, not just come out of the static
    // function.
    EXPECT_EQ(90, screen->getWorld()->getStats().minGridWidth);
}

TEST_F(Screen_GameTest, ALevelThatDoesNotLoadIsLoggedNeverReadyAndLeadsBackToTheLevelSelect)
{
    // A sound level is written first so that the broken ones can be cut from it: their first half
    // is genuine PNG data, and the failure comes in the middle of decoding rather than at the
    // signature.
    writeOpenLevel("whole", 40, 30);
    std::string const whole = TestSupport::readWholeFile(content.file("whole.png"));
    ASSERT_GT(whole.size(), 100u);
    content.write("cut.png", whole.substr(0, whole.size() / 2));
    // Here the data does not end early but goes on with 64 bytes that do not belong, a different
    // failure from the plain cut.
    content.write("cut_garbage.png", whole.substr(0, whole.size() / 2) + std::string(64, '\x5a'));
    content.write("not_png.png", "level, but not a picture");
    for (char const* level : {"/Varno/Levels/nowhere.png", "/cut.png", "/cut_garbage.png", "/not_png.png"}) {
        SCOPED_TRACE(level);
        TestSupport::LogCapture log;
        std::unique_ptr<Screen_Game> screen = open(level);
        // The world object exists even when loading failed, so a non-null getWorld() does not mean
        // there is a level; hasLevel() tells.
        ASSERT_NE(nullptr, screen->getWorld());
        EXPECT_FALSE(screen->getWorld()->hasLevel());
        EXPECT_TRUE(log.contains(std::string("Screen_Game: level '") + level + "' did not load; back to the level select"));
        // Updating and drawing must be harmless on a world without a level, and must not let the
        // screen become ready afterwards.
        frames(*screen, 3, 1.0f / 30.0f);
        screen->draw(0);
        screen->draw(1);
        EXPECT_FALSE(screen->isLevelReady());
        EXPECT_FALSE(screen->finishedLoading());
        EXPECT_EQ(0, screen->getFinalLoadSteps());
        settle();
        EXPECT_NE(nullptr, ScreenManager::getScreenWithName(Varno::ST_LEVEL_SELECT));
        // Removes the level select this row led to; left in place, it would satisfy the next row's
        // check by itself.
        TestSupport::clearScreens();
    }
}

TEST_F(Screen_GameTest, AWideLevelWidensTheViewAndAllowsHeadroom)
{
    // 250 cells of 0.8: 200 units wide, 40 units tall.
    writeOpenLevel("wide", 250, 50);
    std::unique_ptr<Screen_Game> screen = open("/wide.png");
    EXPECT_NEAR(200.0f, screen->getCameraSize().x, 0.01f);
    // The width of 200 sets the height at 16:9: 200 * 9 / 16 is 112.5. The clip margin of 16.5 on
    // the next line equals 112.5 less the usual view height of 96.
    EXPECT_NEAR(112.5f, screen->getCameraSize().y, 0.01f);
    EXPECT_NEAR(16.5f, screen->getCameraClipMargin().y, 0.01f);
    EXPECT_NEAR(200.0f, screen->getCamera()->mSize.x, 0.01f);
}

TEST_F(Screen_GameTest, AViewBelowTheWorldReturnsByHalvesThenSnaps)
{
    // 72 by 160 units: taller than the view, so it scrolls.
    writeOpenLevel("tall", 90, 200);
    std::unique_ptr<Screen_Game> screen = open("/tall.png");
    Tavrin::Camera* camera = screen->getCamera();
    // A running camera animation would move the view as well and spoil the gaps measured below.
    ASSERT_FALSE(screen->getCameraController()->isAnimating());
    float const bottom = screen->getWorld()->getBounds().min.y;
    // The lowest resting place of the camera's centre: half a view above the world's bottom, so
    // that the lower edges meet.
    float const settled = bottom + camera->mSize.y * 0.5f;
    ASSERT_TRUE(camera->setPosition(Vector2(camera->mPosition.x, settled - 10.0f)));
    std::vector<float> gaps;
    for (int i = 0; i < 7; ++i) {
        screen->update(1.0f / 30.0f, true);
        gaps.push_back(settled - camera->mPosition.y);
    }
    // From 10 units too low, each frame halves the gap: 5, 2.5, 1.25, 0.625, 0.3125. The next half
    // would be 0.156, and there the view snaps to 0 and stays. Without the snap the gap would keep
    // shrinking without quite closing.
    std::vector<float> const expected = {5.0f, 2.5f, 1.25f, 0.625f, 0.3125f, 0.0f, 0.0f};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], gaps[i], 0.001f) << i;
}

// The balloon follow: a bonus level taller than the view climbs with its
// balloon; one that fits the view keeps showing the whole level, with no
// band beyond its top, however high the balloon floats.
TEST_F(Screen_GameTest, ABonusLevelsCameraFollowsTheBalloonOnlyWhereTheLevelScrolls)
{
    Varno::registerObjectType("balloon", [](Varno::World&, Vector2 const& position, float, Vector2 const&) {
        return static_cast<Varno::InteractiveObject*>(
            new SwitchedObject(Varno::InteractiveObject::OT_WATER_BALLOON, position));
    });
    struct Row {
        char const* name;
        int rows;
        bool follows;
    };
    // 213 cells of 0.8 make the view's width; 120 rows its height.
    std::vector<Row> const levels = {{"fits", 120, false}, {"tall", 240, true}};
    for (Row const& row : levels) {
        SCOPED_TRACE(row.name);
        // Column 106 is the middle of 213 columns, so following the balloon is a matter of height,
        // not of sideways movement.
        std::string const balloon = "<Object name=\"balloon\"><GridLocation value=\"106,6\"/><Properties>"
                                    "<Property name=\"Type\" value=\"balloon\"/></Properties></Object>";
        writeOpenLevel(row.name, 213, row.rows,
                       "<Objects><Properties><Property name=\"BonusLevel\" value=\"1\"/></Properties>" + balloon +
                           "</Objects>");
        std::unique_ptr<Screen_Game> screen = open(std::string("/") + row.name + ".png");
        ASSERT_TRUE(screen->getWorld()->isBonusLevel());
        ASSERT_NE(nullptr, screen->getWorld()->getObjectLists().bonusBalloon());
        Tavrin::Camera* camera = screen->getCamera();
        float const worldTop = screen->getWorld()->getBounds().max.y;
        // Starts far below any real view, so the first frame's top edge replaces it.
        float highestTop = -1e9f;
        for (int i = 0; i < 60; ++i) {
            screen->update(1.0f / 30.0f, true);
            // The highest top edge of all 60 frames is kept, because a view that overshoots the
            // level and drops back would look right at the end.
            highestTop = std::max(highestTop, camera->mPosition.y + camera->mSize.y * 0.5f);
        }
        if (row.follows) {
            // At the bottom the camera's centre sits half a view above the world's lower edge.
            // Asking for more than a whole view means it has risen by over half a view.
            EXPECT_GT(camera->mPosition.y, screen->getWorld()->getBounds().min.y + camera->mSize.y) << "it climbed";
        } else {
            EXPECT_LE(highestTop, worldTop + 0.01f) << "nothing beyond the top";
            EXPECT_NEAR(worldTop - camera->mSize.y * 0.5f, camera->mPosition.y, 0.01f) << "the whole level in view";
        }
    }
}

TEST_F(Screen_GameTest, FixedStepsCarryTheRemainderAndRunOneToFourAFrame)
{
    writeOpenLevel("steps", 90, 30);
    struct Case {
        float dt;
        int frames;
        int total;
    };
    // The totals follow from 90 steps a second: 12 frames of 1/25 s are 0.48 s or 43.2 steps, 12
    // of 1/30 s are 36, and 12 of 1/50 s are 21.6. Dropping the remainder each frame would give 3
    // * 12 = 36 instead of 43 in the first row, and 12 instead of 21 in the last.
    for (Case const& c : {Case{1.0f / 25.0f, 12, 43}, Case{1.0f / 30.0f, 12, 36}, Case{1.0f / 50.0f, 12, 21}}) {
        SCOPED_TRACE(c.dt);
        std::unique_ptr<Screen_Game> screen = open("/steps.png");
        int total = 0;
        for (int i = 0; i < c.frames; ++i) {
            screen->update(c.dt, true);
            EXPECT_GE(screen->getStepsLastUpdate(), 1) << i;
            EXPECT_LE(screen->getStepsLastUpdate(), 4) << i;
            // This is the one rate where a frame holds a whole number of steps, 90 / 30 = 3, so
            // the count must not waver. The exact float comparison works because the table uses
            // the same expression.
            if (c.dt == 1.0f / 30.0f) {
                EXPECT_EQ(3, screen->getStepsLastUpdate()) << i;
            }
            total += screen->getStepsLastUpdate();
        }
        // Sums of floats sit on the ties; one step either way is the rounding.
        EXPECT_NEAR(c.total, total, 1);
    }
}

TEST_F(Screen_GameTest, ReplayFadesCoversReloadsAndIsReadyOnlyAfterTheNewFinalStep)
{
    writeOpenLevel("again", 90, 30);
    std::unique_ptr<Screen_Game> screen = open("/again.png");
    Varno::World const* first = screen->getWorld();
    // From this call on the screen counts as not loaded, although the old world goes on running
    // beneath the fade until it is covered.
    screen->replayLevel(true);
    EXPECT_FALSE(screen->finishedLoading());
    int coveredFrame = -1;
    for (int i = 0; i < 40 && coveredFrame < 0; ++i) {
        float const before = screen->getPlayTime();
        screen->update(1.0f / 30.0f, true);
        // Until the fade covers, the old attempt still runs; the covered frame runs nothing.
        if (screen->getStepsLastUpdate() == 0 && screen->getPlayTime() == before)
            coveredFrame = i;
    }
    ASSERT_GE(coveredFrame, 0);
    // On the covered frame the old world is still in place; the reload belongs to the update after
    // it. That gives the covering picture a frame to be shown before the load holds things up.
    EXPECT_EQ(first, screen->getWorld());
    EXPECT_FALSE(screen->finishedLoading());
    screen->update(1.0f / 30.0f, true);
    // The new world is not compared with the old pointer, as a new object may be given the address
    // of a deleted one. The count of final load steps below shows the reload: one for the opening,
    // one for the replay.
    EXPECT_NE(nullptr, screen->getWorld());
    EXPECT_TRUE(screen->finishedLoading());
    EXPECT_EQ(2, screen->getFinalLoadSteps());
    // One second of frames is enough for the fade to uncover the level and be dropped.
    frames(*screen, 30, 1.0f / 30.0f);
    EXPECT_FALSE(screen->hasOwnTransition());
}

TEST_F(Screen_GameTest, WhileAScreenIsStackedOnItOnlyTheWidgetsRun)
{
    writeOpenLevel("paused", 90, 30);
    std::unique_ptr<Screen_Game> screen = open("/paused.png");
    frames(*screen, 2, 1.0f / 30.0f);
    screen->beingStacked();
    float const played = screen->getPlayTime();
    frames(*screen, 5, 1.0f / 30.0f);
    EXPECT_EQ(0, screen->getStepsLastUpdate());
    // Compared exactly, since play time must stand still while covered, not merely move a little.
    EXPECT_EQ(played, screen->getPlayTime());
    screen->regainedTop();
    screen->update(1.0f / 30.0f, true);
    // An ordinary frame's three steps: the five covered frames, worth 15 steps, are not caught up
    // on return.
    EXPECT_EQ(3, screen->getStepsLastUpdate());
}

TEST_F(Screen_GameTest, TitleFadesInFromItsFirstStillFrame)
{
    writeOpenLevel("titled", 90, 30);
    std::unique_ptr<Screen_Game> screen = open("/titled.png");
    auto* title = dynamic_cast<Tavrin::Widget_Label*>(screen->getWidgetManager()->getWidget(110));
    ASSERT_NE(nullptr, title);
    // The title stays hidden until the first update, so nothing flashes up at full strength before
    // the fade has begun.
    EXPECT_FALSE(title->isVisible());
    screen->update(1.0f / 30.0f, true);
    EXPECT_TRUE(title->isVisible());
    // a = (3 - 2.9667) / 0.15, about 0.22.
    Tavrin::Color const first = title->getTextColor();
    EXPECT_NEAR(0.222f * 255.0f, first.a, 1.5f);
    // The fade works through alpha alone; the text colour already has its final red, green and
    // blue in the faintest frame.
    EXPECT_EQ(1, first.r);
    EXPECT_EQ(12, first.g);
    EXPECT_EQ(23, first.b);
    // Five frames in all make 0.167 s, just past the 0.15 s fade, so alpha has reached 255. The
    // 100 frames after that bring the time to 3.5 s, beyond the title's 3 s.
    frames(*screen, 4, 1.0f / 30.0f);
    EXPECT_EQ(255, title->getTextColor().a);
    frames(*screen, 100, 1.0f / 30.0f);
    EXPECT_FALSE(title->isVisible());
}

// The title names the level by its name's text, or a level without a name by
// its file's name; a pack's first level writes it again when the pan to the
// hero has ended.
TEST_F(Screen_GameTest, TheTitleIsTheNamesTextOrANamelessLevelsFileName)
{
    registerPortals();
    writeBasinLevel("named", portalXml(45, 5));
    TestSupport::addTexts(Tavrin::TextManager::getCurrentLanguage(), {{"TITLE_TEST_LEVEL", "Titled Level"}});
    std::vector<std::string> const list = {"/Varno/Levels/LP_TEST/first_drops.png",
                                           "/Varno/Levels/LP_TEST/down_the_chute.png"};
    struct Case {
        char const* what;
        std::string name;
        int index;
        size_t listed;
        std::string wanted;
    };
    // A name of "NULL" stands for no name. The file name then comes from the level list at the
    // level's index, not from the path opened, which is the same for all rows. With index 1 and
    // one listed level there is no entry to take, and the title stays empty.
    std::vector<Case> const cases = {
        {"named", "TITLE_TEST_LEVEL", 1, 2, "Titled Level"},
        {"nameless", "NULL", 1, 2, "down_the_chute"},
        {"nameless, outside the list", "NULL", 1, 1, ""},
        {"a pack's first, named", "TITLE_TEST_LEVEL", 0, 2, "Titled Level"},
        {"a pack's first, nameless", "NULL", 0, 2, "first_drops"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        GameSettings::mLevelList.assign(list.begin(), list.begin() + long(c.listed));
        std::unique_ptr<Screen_Game> screen = open("/named.png", c.index, {}, c.name);
        auto* title = dynamic_cast<Tavrin::Widget_Label*>(screen->getWidgetManager()->getWidget(110));
        ASSERT_NE(nullptr, title);
        EXPECT_EQ(c.wanted, title->getText());
        if (c.index != 0)
            continue;
        ASSERT_NE(nullptr, screen->getWorld()->getHero());
        // The title already holds the wanted text, so a second write would go unseen. The dash
        // marks it, and the loop waits up to 400 * 0.05 = 20 s for the screen to replace it.
        title->setText("-");
        for (int i = 0; i < 400 && title->getText() == "-"; ++i)
            screen->update(0.05f, true);
        EXPECT_EQ(c.wanted, title->getText());
    }
    // The level list is static and outlives this test, so it is emptied for the tests that follow.
    GameSettings::mLevelList.clear();
}

// The title and the short name below it start at the same edge on the side
// of the hero's home, whichever side that is, and sit on a plaque of their own
// so they read over any rock.
TEST_F(Screen_GameTest, TheTitlesTwoLinesLineUpOnTheHerosSide)
{
    registerPortals();
    struct Case {
        char const* what;
        int column;
    };
    std::vector<Tavrin::Widget_Label::HAlign> seen;
    // The portal's column decides the hero's home, and so the side on which the title lines are
    // placed.
    for (Case const& c : {Case{"home on the left", 3}, Case{"home on the right", 86}}) {
        SCOPED_TRACE(c.what);
        writeBasinLevel("sided", portalXml(c.column, 5));
        std::unique_ptr<Screen_Game> screen = open("/sided.png");
        auto* title = dynamic_cast<Tavrin::Widget_Label*>(screen->getWidgetManager()->getWidget(110));
        auto* shortName = dynamic_cast<Tavrin::Widget_Label*>(screen->getWidgetManager()->getWidget(120));
        ASSERT_NE(nullptr, title);
        ASSERT_NE(nullptr, shortName);
        // Centred text has no common starting edge, so the comparison below makes sense just for
        // left or right alignment.
        ASSERT_NE(Tavrin::Widget_Label::HA_CENTER, shortName->getHAlign());
        EXPECT_EQ(shortName->getHAlign(), title->getHAlign());
        // Where each line's text is drawn from: the same x for both.
        float const titleEdge = title->getWorldPosition().x - title->getTextAnchor().x;
        float const shortEdge = shortName->getWorldPosition().x - shortName->getTextAnchor().x;
        EXPECT_NEAR(titleEdge, shortEdge, 0.5f);
        for (Tavrin::Widget_Label* line : {title, shortName}) {
            EXPECT_TRUE(line->getBGTexture().isNull());
            Tavrin::Color const plaque = line->getBGColor();
            // Plain white is a label's "no background".
            EXPECT_FALSE(plaque == Tavrin::Color(255, 255, 255, 255));
            // The three channels must add up to more than 540, an average above 180, which keeps
            // the plaque pale without fixing its exact colour.
            EXPECT_GT(int(plaque.r) + plaque.g + plaque.b, 3 * 180) << "a pale plaque behind the dark blue";
            EXPECT_GT(plaque.a, 200);
        }
        seen.push_back(shortName->getHAlign());
    }
    ASSERT_EQ(2u, seen.size());
    // If both homes gave the same alignment, the checks above would have passed while testing a
    // single side.
    EXPECT_NE(seen[0], seen[1]) << "both sides were tried";
}

// The pack's greeting opens only the first attempt at the pack's first level:
// a replay tries its own replay key first, and no later level (the pack's last
// one included) greets the player with first_drops' line again.
TEST_F(Screen_GameTest, OnlyTheFirstAttemptAtAPacksFirstLevelIsGreeted)
{
    using Varno::detail::game_screen::introVoiceEvents;
    using Events = std::vector<std::string>;
    struct Case {
        char const* what;
        int level;
        bool firstAttempt;
        std::string key;
        std::string location;
        Events wanted;
    };
    // The lists are in the order in which the lines are tried: pack greetings, then the level's
    // key, then its location. A replay loses the greetings and has its own key, and an empty
    // location is left out instead of being added as an empty name.
    std::vector<Case> const cases = {
        {"first level, first attempt", 0, true, "varno-0-0", "first_drops",
         {"intro_pack_0", "intro_pack", "varno-0-0", "first_drops"}},
        {"first level, a replay", 0, false, "varno-0-0-r1", "first_drops", {"varno-0-0-r1", "first_drops"}},
        {"a middle level", 1, true, "varno-0-1", "down_the_chute", {"varno-0-1", "down_the_chute"}},
        {"the pack's last level", 2, true, "varno-0-2", "two_spouts", {"varno-0-2", "two_spouts"}},
        {"no location", 2, true, "varno-0-2", "", {"varno-0-2"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.wanted, introVoiceEvents(0, c.level, c.firstAttempt, c.key, c.location));
    }
}

// "Loading..." is the caption of the transitions the navigation runs. Once
// the level shows, one that uncovers it, lays the results over it or takes
// them away again has nothing to wait for and shows no caption; one that leaves
// for another screen keeps it.
TEST_F(Screen_GameTest, LoadingShowsOnlyWhileSomethingLoads)
{
    // A transition shows its caption when it has a font, so looking at mFont is enough. The whole
    // list is searched, which is why settle() is called between the stages: a leftover transition
    // would otherwise count for the next one.
    auto captioned = [] {
        for (Tavrin::Transition* transition : ScreenManager::mTransitions)
            if (transition->mFont != nullptr)
                return true;
        return false;
    };
    writeOpenLevel("shown", 90, 30);
    GameSettings::goPlayLevel("/shown", true, -1);
    ASSERT_TRUE(ScreenManager::isTransitioning());
    ASSERT_TRUE(captioned()) << "the level is still to load";
    Screen_Game* screen = nullptr;
    // The cast gives null until the game screen exists, and the loop then goes on until that
    // screen has finished loading. The limit of 200 updates is 4 s.
    for (int i = 0; i < 200 && (screen == nullptr || !screen->finishedLoading()); ++i) {
        ScreenManager::update(0.02f);
        screen = dynamic_cast<Screen_Game*>(ScreenManager::getScreenWithName(Varno::ST_GAME));
    }
    ASSERT_NE(nullptr, screen);
    ASSERT_TRUE(screen->finishedLoading());
    // The caption goes in an update that finds the level loaded, so one more is run after loading
    // has finished.
    ScreenManager::update(0.02f);
    EXPECT_FALSE(captioned()) << "over the level already playing";
    settle();

    Varno::ScreenSettings::goLevelResults(Tavrin::PropertyList());
    // The caption is there as soon as the change is requested and is taken away by the first
    // update. The results, the way back and the level select all start alike; what differs is
    // whether it survives that update.
    ASSERT_TRUE(captioned());
    ScreenManager::update(0.02f);
    EXPECT_FALSE(captioned()) << "at the win";
    settle();
    ASSERT_NE(nullptr, ScreenManager::getScreenWithName(Varno::ST_POPUP));

    Varno::ScreenSettings::goGame(Tavrin::PropertyList());
    ScreenManager::update(0.02f);
    EXPECT_FALSE(captioned()) << "back from the results";
    settle();

    Varno::ScreenSettings::goLevelSelect(false);
    ASSERT_TRUE(captioned());
    ScreenManager::update(0.02f);
    EXPECT_TRUE(captioned()) << "on the way to the level select";
    settle();
}

// A level with three star seeds in the air: three secondary goals.
TEST_F(Screen_GameTest, GoalIconsFillSuccessesFromTheLeftAndFailuresFromTheRight)
{
    Varno::registerObjectType("starseed", [](Varno::World&, Vector2 const& position, float, Vector2 const&) {
        return static_cast<Varno::InteractiveObject*>(new Varno::StarSeed(position, 0.0f, Vector2(1.0f, 1.0f)));
    });
    registerPortals();
    std::string xml = "<Objects>" + portalXml(45, 25);
    for (int i = 0; i < 3; ++i)
        xml += "<Object name=\"seed" + std::to_string(i) + "\"><GridLocation value=\"" + std::to_string(20 + 20 * i) +
               ",10\"/><Properties><Property name=\"Type\" value=\"starseed\"/></Properties></Object>";
    xml += "</Objects>";
    writeOpenLevel("seeds", 90, 30, xml);
    std::unique_ptr<Screen_Game> screen = open("/seeds.png");
    Varno::World* world = screen->getWorld();
    ASSERT_EQ(3u, world->getObjectLists().starSeeds().size());
    Tavrin::WidgetManager* widgets = screen->getWidgetManager();
    // A missing label or texture gives "none", a text without any of the names looked for, so the
    // check fails instead of following a null pointer.
    auto icon = [&](int id) {
        auto* label = dynamic_cast<Tavrin::Widget_Label*>(widgets->getWidget(id));
        return label != nullptr && label->getBGTexture().get() != nullptr ? label->getBGTexture()->getFileName()
                                                                           : std::string("none");
    };
    for (int id : {100, 101, 102})
        EXPECT_NE(std::string::npos, icon(id).find("gnome_hud_head_empty")) << id;

    auto report = [&](int seed, bool success) {
        Varno::GameState::StarChangeRecord record;
        record.star = dynamic_cast<Varno::StarSeed*>(world->getObjectLists().starSeeds()[size_t(seed)]);
        record.success = success;
        record.failure = !success;
        static_cast<Varno::WorldServices&>(*world).getReports()->_starSeedGoalCallback(record);
        // The report just records the outcome; the icons are checked after an update has had the
        // chance to refresh them.
        screen->update(1.0f / 30.0f, true);
    };
    report(0, true);
    report(1, false);
    // The extension matters: "gnome_hud_head" alone would also be found in "gnome_hud_head_empty".
    EXPECT_NE(std::string::npos, icon(100).find("gnome_hud_head.png"));
    EXPECT_NE(std::string::npos, icon(101).find("gnome_hud_head_empty"));
    // Icons go by counts and not by seed: seed 1 failed, yet the rightmost icon turns. The success
    // of seed 2 then fills the middle one, the next free place from the left.
    EXPECT_NE(std::string::npos, icon(102).find("gnome_hud_skull"));
    report(2, true);
    EXPECT_NE(std::string::npos, icon(101).find("gnome_hud_head.png"));
    EXPECT_NE(std::string::npos, icon(102).find("gnome_hud_skull"));
}

// Two plain seeds and one that teleports: a circle for each from the start,
// whatever the kind.
TEST_F(Screen_GameTest, GoalIconsShowOneEmptyCirclePerSeedOfAnyKind)
{
    Varno::registerObjectType("starseed", [](Varno::World&, Vector2 const& position, float, Vector2 const&) {
        return static_cast<Varno::InteractiveObject*>(new Varno::StarSeed(position, 0.0f, Vector2(1.0f, 1.0f)));
    });
    registerPortals();
    std::string xml = "<Objects>" + portalXml(45, 25);
    for (int i = 0; i < 3; ++i)
        xml += "<Object name=\"seed" + std::to_string(i) + "\"><GridLocation value=\"" + std::to_string(20 + 20 * i) +
               ",10\"/><Properties><Property name=\"Type\" value=\"starseed\"/>" +
               (i == 0 ? "<Property name=\"StarType\" value=\"teleport\"/>" : "") + "</Properties></Object>";
    xml += "</Objects>";
    writeOpenLevel("kinds", 90, 30, xml);
    std::unique_ptr<Screen_Game> screen = open("/kinds.png");
    // Makes sure the StarType property was read; otherwise three plain seeds would pass the icon
    // checks and the mix of kinds would go untested.
    ASSERT_EQ(1, screen->getWorld()->getGameState()->getNumSecondaryGoalsOfType(Varno::StarSeed::ST_TELEPORT));
    Tavrin::WidgetManager* widgets = screen->getWidgetManager();
    for (int id : {100, 101, 102}) {
        auto* label = dynamic_cast<Tavrin::Widget_Label*>(widgets->getWidget(id));
        ASSERT_NE(nullptr, label);
        ASSERT_NE(nullptr, label->getBGTexture().get()) << id;
        EXPECT_NE(std::string::npos, label->getBGTexture()->getFileName().find("gnome_hud_head_empty")) << id;
    }
}

TEST_F(Screen_GameTest, RetryDuringTheOwnFadeStartsNoSecondReplay)
{
    writeOpenLevel("retry", 90, 30);
    std::unique_ptr<Screen_Game> screen = open("/retry.png");
    Tavrin::Widget::WidgetActionRet press;
    press.boolValue = true;
    screen->handleEvent(210, press, screen->getWidgetManager()->getWidget(210));
    // One update puts the screen's own fade under way, so the second button is pressed in the
    // middle of it.
    screen->update(1.0f / 30.0f, true);
    screen->handleEvent(211, press, screen->getWidgetManager()->getWidget(211));
    frames(*screen, 40, 1.0f / 30.0f);
    EXPECT_FALSE(screen->hasOwnTransition());
    // One load for opening and one for the replay. A second replay would have raised the count to
    // 3.
    EXPECT_EQ(2, screen->getFinalLoadSteps());
}

TEST_F(Screen_GameTest, TouchesDuringTheIntroPanReachNothingAndDigAfterIt)
{
    registerPortals();
    Screen_Game* screen = play("/Varno/Levels/LP_ONE/first_drops");
    ASSERT_NE(nullptr, screen);
    ASSERT_TRUE(screen->isLevelReady());
    ASSERT_TRUE(screen->getCameraController()->isAnimating());
    Varno::World* world = screen->getWorld();
    // The touch is aimed at a fixed point in the world, turned into screen coordinates with the
    // camera as it stands now.
    Vector2 const shelf = screen->_worldToScreen(Vector2(0.0f, 2.4f));
    screen->touchDown(1, shelf);
    screen->update(1.0f / 30.0f, true);
    screen->update(1.0f / 30.0f, true);
    EXPECT_EQ(0u, world->getStats().touchQueueLength);
    // The finger is lifted while the pan still runs, so the touch that was held back cannot start
    // digging when the pan ends.
    screen->touchUp(1, shelf);
    screen->update(1.0f / 30.0f, true);
    for (int i = 0; i < 400 && screen->getCameraController()->isAnimating(); ++i)
        screen->update(1.0f / 30.0f, true);
    ASSERT_FALSE(screen->getCameraController()->isAnimating());
    // The pan has moved the camera, so the same world point now lies elsewhere on the screen and
    // has to be converted again.
    Vector2 const shelfNow = screen->_worldToScreen(Vector2(0.0f, 2.4f));
    screen->touchDown(2, shelfNow);
    screen->update(1.0f / 30.0f, true);
    EXPECT_EQ(1u, world->getStats().touchQueueLength);
}

TEST_F(Screen_GameTest, ConversionsRoundTripThroughTheCamera)
{
    writeOpenLevel("convert", 90, 30);
    std::unique_ptr<Screen_Game> screen = open("/convert.png");
    for (Vector2 const& p : {Vector2(0, 0), Vector2(-30, 10), Vector2(12.5f, -7)}) {
        Vector2 const back = screen->_screenToWorld(screen->_worldToScreen(p));
        EXPECT_NEAR(p.x, back.x, 0.001f);
        EXPECT_NEAR(p.y, back.y, 0.001f);
    }
    Tavrin::Camera const* camera = screen->getCamera();
    // Screen y runs downwards and world y upwards, so the screen's origin is the left edge and the
    // top of the view: half the size is subtracted in x but added in y.
    Vector2 const topLeft = screen->_screenToWorld(Vector2(0, 0));
    EXPECT_NEAR(camera->mPosition.x - camera->mSize.x * 0.5f, topLeft.x, 0.001f);
    EXPECT_NEAR(camera->mPosition.y + camera->mSize.y * 0.5f, topLeft.y, 0.001f);
}

TEST_F(Screen_GameTest, MissingHudPicturesShowThePlaceholder)
{
    // Only the test's folder: the layout and a 2 x 2 placeholder, no goal heads.
    Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->clearSearchPrefixes();
    Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->addSearchPrefix(1, content.path());
    // With the usual search prefixes gone the layout would not be found either, so it is copied
    // in; without it there would be no icon widget to look at.
    content.write("Varno/Data/SN_Game.xml",
                  TestSupport::readWholeFile(std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Data/SN_Game.xml"));
    std::vector<uint8_t> const magenta = {255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255};
    content.write("Varno/Textures/NO_TEX.png", "");
    ASSERT_TRUE(Ovtv::PngWriter::save(content.file("Varno/Textures/NO_TEX.png"), 2, 2, magenta.data()));
    registerPortals();
    // One object of the star seed type gives the level a secondary goal, and with it an icon that
    // needs a picture.
    Varno::registerObjectType("starseed", [](Varno::World&, Vector2 const& position, float, Vector2 const&) {
        return static_cast<Varno::InteractiveObject*>(new SwitchedObject(Varno::InteractiveObject::OT_STAR_SEED, position));
    });
    writeOpenLevel("bare", 90, 30,
                   "<Objects>" + portalXml(45, 25) +
                       "<Object name=\"seed\"><GridLocation value=\"20,10\"/><Properties><Property name=\"Type\" "
                       "value=\"starseed\"/></Properties></Object></Objects>");
    std::unique_ptr<Screen_Game> screen = open("/bare.png");
    auto* icon = dynamic_cast<Tavrin::Widget_Label*>(screen->getWidgetManager()->getWidget(100));
    ASSERT_NE(nullptr, icon);
    ASSERT_NE(nullptr, icon->getBGTexture().get());
    // The size identifies the placeholder: it is 2 by 2.
    EXPECT_EQ(2.0f, icon->getBGTexture()->mContentSize.x);
    EXPECT_EQ(2.0f, icon->getBGTexture()->mContentSize.y);
    frames(*screen, 2, 1.0f / 30.0f);
    screen->draw(0);
    screen->draw(1);
}

TEST_F(Screen_GameTest, VoiceLinesWaitForTheTalkInBySpeakerExceptWinLines)
{
    writeOpenLevel("voices", 90, 30);
    std::unique_ptr<Screen_Game> screen = open("/voices.png");
    struct Case {
        GC::VoiceInfo_LocationTypes type;
        char const* speaker;
        float delay;
    };
    // The delay depends on the speaker, 0.75 s for Halvers and Osric and 1.2 s for Vilm. The two
    // win types override that with 0, and a speaker without a talk-in, like the narrator, gets no
    // delay.
    for (Case const& c : {Case{GC::VOICE_LOCATION_LEVEL_INTRO, "Halvers", 0.75f},
                          Case{GC::VOICE_LOCATION_IDLE_BARK, "Osric", 0.75f},
                          Case{GC::VOICE_LOCATION_LEVEL_FAIL, "Vilm", 1.2f},
                          Case{GC::VOICE_LOCATION_LEVEL_WIN, "Vilm", 0.0f},
                          Case{GC::VOICE_LOCATION_LEVEL_WIN_BONUS, "Halvers", 0.0f},
                          Case{GC::VOICE_LOCATION_LEVEL_INTRO, "Narrator", 0.0f}}) {
        SCOPED_TRACE(std::string(c.speaker) + " " + std::to_string(c.type));
        Varno::VoiceController::VoiceWillPlayCallbackParameters record;
        record.locationType = c.type;
        record.character = c.speaker;
        // The callback changes the record in place, so a zero start shows that the delay read back
        // was put there by the screen.
        record.delay = 0.0f;
        screen->_voiceWillPlayCallback(&record);
        EXPECT_FLOAT_EQ(c.delay, record.delay);
    }
    // Covered by another screen, the line keeps its own timing.
    screen->beingStacked();
    Varno::VoiceController::VoiceWillPlayCallbackParameters record;
    record.locationType = GC::VOICE_LOCATION_LEVEL_INTRO;
    // Vilm has the longest delay in the table, 1.2 s, so a zero here comes from being covered and
    // not from the speaker.
    record.character = "Vilm";
    record.delay = 0.0f;
    screen->_voiceWillPlayCallback(&record);
    EXPECT_FLOAT_EQ(0.0f, record.delay);
}

} // namespace
} // namespace GameScreenTests
