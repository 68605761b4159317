// The hero on the in-game screen: which tube he takes out of a won level or
// into a pack's first level, how long a ride lasts, and that a ride draws him
// smaller and behind the objects until he is out again.
#include "GameScreenFixture.h"

#include "engine/animation/Skeleton.h"
#include "engine/animation/SkeletonActor.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace GameScreenTests {
namespace {

// Each test builds a small level from XML snippets, opens it and then starts the hero's way out or
// in, or a win, a loss or an explosion. The helpers give the points to compare with: object finds
// a tube or rock by name, end turns a pipe parameter into a world point, and heroScale reads his
// size. Most checks come straight after the start and again as the frames run.
class Screen_GameHeroTest : public GameScreenFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the types are registered before a test opens a
        // level that uses them.
        GameScreenFixture::SetUp();
        registerPortals();
        // "tube_bottom" and "tube_top" are plain objects.
        Varno::registerObjectType("rock", [](Varno::World&, Vector2 const& position, float, Vector2 const&) {
            // The cast makes the lambda return a pointer to the base type. Only the position is
            // used; the other arguments are ignored.
            return static_cast<Varno::InteractiveObject*>(new SwitchedObject(Varno::InteractiveObject::OT_PLAIN, position));
        });
    }

    // A pipe at the goal portal's cell; its points are in cells from there.
    static std::string pipeXml(std::string const& name, std::string const& points)
    {
        // Points count upwards while grid rows count downwards, so "0 -6" lies six cells below the
        // portal and "0 4" four above it. The first point is parameter 0 and the last is parameter
        // 1.
        return "<Object name=\"" + name + "\"><GridLocation value=\"45,5\"/><Properties>"
               "<Property name=\"Type\" value=\"pipe\"/>"
               "<Property name=\"Filename\" value=\"/Varno/Objects/pipe_segmented.hs\"/>"
               "<Property name=\"PathPoints\" value=\"" + points + "\"/>"
               "<Property name=\"GenerateCollision\" value=\"0\"/></Properties></Object>";
    }

    static std::string rockXml(std::string const& name, int column, int row)
    {
        return "<Object name=\"" + name + "\"><GridLocation value=\"" + std::to_string(column) + "," +
               std::to_string(row) + "\"/><Properties><Property name=\"Type\" value=\"rock\"/></Properties></Object>";
    }

    static Varno::InteractiveObject* object(Screen_Game& screen, std::string const& name)
    {
        // The first object with the name wins, and null means there is none. Names are matched
        // exactly, so "tube" does not find "tube_near".
        for (Varno::InteractiveObject* candidate : screen.getWorld()->getObjects())
            if (name == candidate->getName())
                return candidate;
        return nullptr;
    }

    // The world point of a pipe at parameter t.
    static Vector2 end(Varno::InteractiveObject* pipe, float t) { return pipe->transformPoint(pipe->_interpPosition(t)); }

    // Reads the x scale only. A missing skeleton gives -1, which no real size can be mistaken for,
    // but the hero himself must exist.
    static float heroScale(Screen_Game& screen)
    {
        Tavrin::Skeleton* skeleton = screen.getWorld()->getHero()->getSkeleton();
        return skeleton != nullptr ? skeleton->getLocalScale().x : -1.0f;
    }

    static void expectAt(Vector2 const& expected, Vector2 const& actual)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-4f);
        EXPECT_NEAR(expected.y, actual.y, 1e-4f);
    }
};

// The hero stands at (-0.18, -3.15) from the portal, 3.9 cells below it: every
// end below him is at least 5 cells down.
TEST_F(Screen_GameHeroTest, TheWayOutIsTheNearestTubeEndBelowTheHero)
{
    struct Case {
        char const* label;
        std::string objects;
        // The chosen tube and end, or none.
        char const* tube;
        float endParameter;
    };
    // Heights compare with the hero's 3.9 cells below the portal. In the first case the upper ends
    // are about 8.1 and 2.1 cells under him, so tube_near wins although it is listed second. In
    // the third, the end at -2 is only about 1.9 cells away but above him, so the one at -9, about
    // 5.1 below, is taken.
    std::vector<Case> const cases = {
        {"the nearer of two tubes, whichever comes first", pipeXml("tube_far", "0 -12,0 -20") + pipeXml("tube_near", "0 -6,0 -20"),
         "tube_near", 0.0f},
        {"the nearer end of a tube laid bottom up", pipeXml("tube", "0 -20,0 -6"), "tube", 1.0f},
        {"an end above the hero does not count, however near",
         pipeXml("tube_up", "0 -2,0 -20") + pipeXml("tube_down", "0 -9,0 -20"), "tube_down", 0.0f},
        {"a pipe not named as a tube is no way out", pipeXml("drainpipe", "0 -6,0 -20") + pipeXml("tube", "0 -10,0 -20"),
         "tube", 0.0f},
        // Both start at the same point: equal distances, the first tube is taken.
        {"a tie goes to the first tube", pipeXml("tube_straight", "0 -6,0 -20") + pipeXml("tube_slanted", "0 -6,8 -20"),
         "tube_straight", 0.0f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        writeBasinLevel("out", portalXml(45, 5) + c.objects);
        std::unique_ptr<Screen_Game> screen = open("/out.png");
        ASSERT_NE(nullptr, screen->getWorld()->getHero());
        Varno::InteractiveObject* tube = object(*screen, c.tube);
        ASSERT_NE(nullptr, tube);
        // Starts the way out directly, without a win first. He must be at the chosen end at once,
        // before any frame runs.
        screen->_animateVarno(false, Screen_Game::AVHP_HEAD_UP);
        Vector2 const start = end(tube, c.endParameter);
        expectAt(start, screen->getWorld()->getHero()->getPosition());
        // One step on: the hero slides along the chosen tube, away from that end.
        screen->update(0.02f, true);
        // A point a little way into the tube from the chosen end: parameter 0.02 from the first
        // end, 0.98 from the last.
        Vector2 const along = end(tube, c.endParameter == 0.0f ? 0.02f : 0.98f);
        Vector2 const now = screen->getWorld()->getHero()->getPosition();
        Vector2 const ahead = along - start;
        Vector2 const moved = now - start;
        // A positive dot product means he moved into the tube and not back out of it.
        EXPECT_GT(moved.x * ahead.x + moved.y * ahead.y, 0.0f);
        // A cross product near zero means he moved along the tube's own line. This settles the
        // tie: in the slanted tube he would also drift sideways and fail here.
        EXPECT_NEAR(0.0f, moved.x * ahead.y - moved.y * ahead.x, 1e-3f);
        EXPECT_FALSE(screen->isPaused());
    }
}

TEST_F(Screen_GameHeroTest, OfOneTubesTwoEndsAtTheSamePointTheFirstIsTaken)
{
    // A loop: from its first point it runs off to the right, into its last point from below.
    writeBasinLevel("loop", portalXml(45, 5) + pipeXml("tube", "0 -6,6 -12,0 -18,0 -6"));
    std::unique_ptr<Screen_Game> screen = open("/loop.png");
    Varno::InteractiveObject* tube = object(*screen, "tube");
    ASSERT_NE(nullptr, tube);
    screen->_animateVarno(false, Screen_Game::AVHP_HEAD_UP);
    // Read after the ride has begun, so it is the shared end point and not the place where he
    // stood.
    Vector2 const start = screen->getWorld()->getHero()->getPosition();
    screen->update(0.02f, true);
    // Only the way from the first point leads off to the right. Entered at the last point, the
    // loop would take him down towards "0 -18".
    EXPECT_GT(screen->getWorld()->getHero()->getPosition().x, start.x + 0.1f);
}

TEST_F(Screen_GameHeroTest, WithoutATubeBelowARockExitOrTheResultsAtOnce)
{
    struct Case {
        char const* label;
        std::string objects;
        bool rockExit;
    };
    // The pipes here run from 2 to 10 cells above the portal, so both their ends are above the
    // hero and neither can be a way out.
    std::vector<Case> const cases = {
        {"only a tube above", pipeXml("tube", "0 2,0 10"), false},
        {"nothing at all", "", false},
        {"a tube above and a rock exit", pipeXml("tube", "0 2,0 10") + rockXml("tube_bottom", 30, 15), true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        writeBasinLevel("rock", portalXml(45, 5) + c.objects);
        std::unique_ptr<Screen_Game> screen = open("/rock.png");
        ASSERT_NE(nullptr, screen->getWorld()->getHero());
        screen->_animateVarno(false, Screen_Game::AVHP_HEAD_DOWN);
        // Checked without running a frame: with no tube and no rock exit the results pause the
        // screen inside the call, while a rock exit leaves it running.
        EXPECT_EQ(!c.rockExit, screen->isPaused());
        if (!c.rockExit)
            continue;
        Varno::InteractiveObject* exit = object(*screen, "tube_bottom");
        ASSERT_NE(nullptr, exit);
        expectAt(exit->getWorldPosition() + GC::TUBE_EXIT_OFFSET, screen->getWorld()->getHero()->getPosition());
        // The animation follows the head-down pose passed in above, and the results must report
        // the same pose as 0. The exit ride below passes head up and gets 1.
        EXPECT_EQ("TubeExitRockHeadDown", screen->getWorld()->getHero()->getCurrentAnimationName());
        // The results follow the end of the rock-exit animation.
        for (int i = 0; i < 200 && !screen->isPaused(); ++i)
            screen->update(0.05f, true);
        EXPECT_TRUE(screen->isPaused());
        EXPECT_EQ(0, screen->getResultsProperties().getValueForKey("VarnoHeadUp")->asInt());
    }
}

// A skeleton whose animation file was garbage lacks every armature animation:
// the fail and win animations never end, so they count as finished at once.
TEST_F(Screen_GameHeroTest, AnOutcomeAnimationTheSkeletonLacksCountsAsFinished)
{
    for (bool won : {false, true}) {
        SCOPED_TRACE(won ? "won" : "lost");
        writeBasinLevel("rock", portalXml(45, 5));
        std::unique_ptr<Screen_Game> screen = open("/rock.png");
        Tavrin::SkeletonActor* hero = screen->getWorld()->getHero();
        ASSERT_NE(nullptr, hero);
        ASSERT_NE(nullptr, hero->getSkeleton());
        // The skeleton stays, but no animation can be found under the renamed armatures. The hero
        // is therefore present and yet can play nothing.
        for (std::string& armature : hero->mArmatureNames)
            armature = "gone_" + armature;
        // Opened after the level has loaded, so only messages from the outcome are captured and
        // not those from loading.
        TestSupport::LogCapture log;
        if (won)
            screen->_gameWon();
        else
            screen->_gameLost();
        // Lost: the level replays; won: no tube below, so the results come.
        for (int i = 0; i < 400 && (won ? !screen->isPaused() : screen->isLost()); ++i)
            screen->update(0.05f, true);
        // The two outcomes end differently: a win stops in the results with the screen paused,
        // while a loss clears itself when the level starts again.
        if (won)
            EXPECT_TRUE(screen->isPaused());
        else
            EXPECT_FALSE(screen->isLost());
        EXPECT_TRUE(log.contains("the hero cannot play")) << "the wait that ended at once is logged";
    }
}

TEST_F(Screen_GameHeroTest, AnExitRideEndsInTheResultsHalfATubeBeyondItsEnd)
{
    // 15 cells of 0.8: L = 12, so 1.5 x 12 / 65 = 0.277 s.
    writeBasinLevel("ride", portalXml(45, 5) + pipeXml("tube", "0 -5,0 -20"));
    std::unique_ptr<Screen_Game> screen = open("/ride.png");
    ASSERT_NE(nullptr, screen->getWorld()->getHero());
    // The normal size, read before the ride shrinks him, since the check below compares against
    // three quarters of it.
    float const size = heroScale(*screen);
    ASSERT_GT(size, 0.0f);
    EXPECT_EQ(Screen_Game::HL_FRONT_OF_OBJECTS, screen->getWorld()->getStats().heroLayer);
    screen->_animateVarno(false, Screen_Game::AVHP_HEAD_UP);
    EXPECT_NEAR(size * 0.75f, heroScale(*screen), 1e-6f);
    EXPECT_EQ(Screen_Game::HL_BEHIND_OBJECTS, screen->getWorld()->getStats().heroLayer);
    int frame = 0;
    // The fine step of 0.01 s lets the frame count measure the length of the ride.
    for (; frame < 100 && !screen->isPaused(); ++frame) {
        screen->update(0.01f, true);
        // The frame that ends the ride also puts him back in front, so the layer is checked only
        // while the screen still runs.
        if (!screen->isPaused()) {
            EXPECT_EQ(Screen_Game::HL_BEHIND_OBJECTS, screen->getWorld()->getStats().heroLayer) << frame;
        }
    }
    // After 27 frames 0.27 s have passed, just short of 0.277 s; the 28th goes over it and brings
    // the results.
    EXPECT_EQ(28, frame);
    EXPECT_EQ(Screen_Game::HL_FRONT_OF_OBJECTS, screen->getWorld()->getStats().heroLayer);
    EXPECT_EQ(1, screen->getResultsProperties().getValueForKey("VarnoHeadUp")->asInt());
}

TEST_F(Screen_GameHeroTest, APacksFirstLevelBringsTheHeroInSmallerAndBehindTheObjects)
{
    struct Case {
        char const* label;
        std::string objects;
        // The layer he keeps once he has landed.
        int landedLayer;
        bool smallerOnTheWay;
    };
    // A tube shrinks him on the way and lets him out in front of the objects. The way through the
    // rock keeps his full size and leaves him behind them even after he has landed.
    std::vector<Case> const cases = {
        {"down a tube", pipeXml("tube", "0 4,0 1"), Screen_Game::HL_FRONT_OF_OBJECTS, true},
        {"through the rock", rockXml("tube_top", 45, 1), Screen_Game::HL_BEHIND_OBJECTS, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        writeBasinLevel("entry", portalXml(45, 5) + c.objects);
        // Index 0 makes this the pack's first level, and the entry has already begun when open
        // returns.
        std::unique_ptr<Screen_Game> screen = open("/entry.png", 0);
        Tavrin::SkeletonActor* hero = screen->getWorld()->getHero();
        ASSERT_NE(nullptr, hero);
        // The level's own size for him, which the load gives him.
        float const size = 0.075f;
        // The expected size is a constant because he may already be shrunk by now; reading it from
        // him here would hide a wrong scale.
        EXPECT_EQ(Screen_Game::HL_BEHIND_OBJECTS, screen->getWorld()->getStats().heroLayer);
        EXPECT_NEAR(c.smallerOnTheWay ? size * 0.75f : size, heroScale(*screen), 1e-6f);
        Vector2 const home = object(*screen, "goal")->getWorldPosition() + GC::BODRICK_OFFSET;
        // Runs until he stands at his place by the goal, for at most 200 steps of 0.05 s, which is
        // 10 s. The check after it fails if he never arrives.
        for (int i = 0; i < 200 && (hero->getPosition() - home).length() > 1e-4f; ++i)
            screen->update(0.05f, true);
        expectAt(home, hero->getPosition());
        EXPECT_EQ(c.landedLayer, screen->getWorld()->getStats().heroLayer);
        EXPECT_NEAR(size, heroScale(*screen), 1e-6f);
        // Either landing will do, as the test does not fix which way up he arrives.
        EXPECT_TRUE(hero->isCurrentAnimationMemberOfGroup("TubeLandHeadUp") ||
                    hero->isCurrentAnimationMemberOfGroup("TubeLandHeadDown"));
    }
}

TEST_F(Screen_GameHeroTest, AWinPutsTheHeroBehindTheObjectsAndAReplayInFrontAgain)
{
    writeBasinLevel("won", portalXml(45, 5));
    std::unique_ptr<Screen_Game> screen = open("/won.png");
    // A few frames of ordinary play first, to show that he starts out in front and that the win is
    // what moves him back.
    frames(*screen, 3, 0.1f);
    EXPECT_EQ(Screen_Game::HL_FRONT_OF_OBJECTS, screen->getWorld()->getStats().heroLayer);
    light(*screen);
    for (int i = 0; i < 5 && !screen->isWon(); ++i)
        screen->update(0.1f, true);
    ASSERT_TRUE(screen->isWon());
    EXPECT_EQ(Screen_Game::HL_BEHIND_OBJECTS, screen->getWorld()->getStats().heroLayer);
    screen->replayLevel(false);
    // Gives the replay frames to load. The layer counts only once loading has finished, as it then
    // belongs to the restarted level.
    frames(*screen, 5, 0.1f);
    ASSERT_TRUE(screen->finishedLoading());
    EXPECT_EQ(Screen_Game::HL_FRONT_OF_OBJECTS, screen->getWorld()->getStats().heroLayer);
}

TEST_F(Screen_GameHeroTest, AnExplosionStartsAReactionUnlessHeStillReactsToOne)
{
    writeBasinLevel("boom", portalXml(45, 5));
    std::unique_ptr<Screen_Game> screen = open("/boom.png");
    Tavrin::SkeletonActor* hero = screen->getWorld()->getHero();
    ASSERT_NE(nullptr, hero);
    frames(*screen, 2, 0.1f);
    // A looping animation outside the Explosion group, so nothing stands in the way of the first
    // reaction.
    hero->playAnimation("TubeFallHeadUp", 0.0f, Tavrin::APM_LOOP, 0, false);
    // The flag is shared static state: the next update reads it, starts the reaction and clears
    // it.
    GameSettings::didExplode = true;
    screen->update(0.02f, true);
    // Asks for the group and not for a name, because any reaction in the group may be the one
    // chosen.
    EXPECT_TRUE(hero->isCurrentAnimationMemberOfGroup("Explosion")) << hero->getCurrentAnimationName();
    EXPECT_FALSE(GameSettings::didExplode);
    // The group holds a second reaction, which would replace this one.
    hero->playAnimation("ExplosionOccurred", 0.0f, Tavrin::APM_ONCE, -1, false);
    // The flag is raised again before each of ten frames, 0.2 s in all, so a screen that restarted
    // the reaction would have ten chances to switch to the other one.
    for (int i = 0; i < 10; ++i) {
        GameSettings::didExplode = true;
        screen->update(0.02f, true);
        EXPECT_EQ("ExplosionOccurred", hero->getCurrentAnimationName()) << i;
    }
}

} // namespace
} // namespace GameScreenTests
