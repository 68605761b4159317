// What the in-game screen plays: the win jingle by the stars collected, and
// the level music from its own group, seen through the media calls; and the
// bonus level's results, which come after a fixed wait instead of a hero.
#include "GameScreenFixture.h"

#include "engine/graphics/CameraController.h"
#include "engine/sound/SoundManager.h"
#include "game/objects/StarSeed.h"
#include "game/world/GameState.h"
#include "support/ChannelTableScope.h"
#include "support/LogCapture.h"
#include "support/MediaCallLog.h"

#include <gtest/gtest.h>

#include <memory>

namespace GameScreenTests {
namespace {

// The jingles of groups 130, 131 and 132 are 1300, 1310 and 1320 bytes long.
class Screen_GameSoundTest : public GameScreenFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first because the writes below go into its content folder.
        GameScreenFixture::SetUp();
        channels.reset(new TestSupport::ChannelTableScope);
        // Each jingle's length is its group number times ten, which gives every file a length of
        // its own. jingles() depends on that to tell from a PlayBuffer call which group was
        // played.
        for (int group : {130, 131, 132})
            content.write("Varno/Audio/win_" + std::to_string(group) + ".raw", std::string(size_t(group * 10), 'j'));
        for (int track : {0, 1})
            content.write("Varno/Audio/track_" + std::to_string(track) + ".wav", "RIFF");
    }

    void TearDown() override
    {
        // The channel scope ends before the fixture does, the reverse of the order in SetUp. Being
        // held by pointer lets it be released here instead of after TearDown, with the other
        // members.
        channels.reset();
        GameScreenFixture::TearDown();
    }

    std::unique_ptr<TestSupport::ChannelTableScope> channels;

    // The jingles, and music group 2 with the given number of tracks (-1: no such group).
    void readSoundList(int levelTracks)
    {
        std::string list = "<SoundList>";
        for (int group : {130, 131, 132})
            list += "<Group id=\"" + std::to_string(group) + "\"><Sound filename=\"/Varno/Audio/win_" +
                    std::to_string(group) + ".raw\"/></Group>";
        // Music group 0 is written in all cases, so with -1 the list still has music and lacks
        // just the level's group.
        list += "<Music><Group id=\"0\"><Track filename=\"/Varno/Audio/track_0.wav\"/></Group>";
        // Zero tracks still write the group, but empty; a negative count leaves the group out.
        // Both ways of having no track can thus be tested apart.
        if (levelTracks >= 0) {
            list += "<Group id=\"2\">";
            for (int track = 0; track < levelTracks; ++track)
                list += "<Track filename=\"/Varno/Audio/track_" + std::to_string(track) + ".wav\"/>";
            list += "</Group>";
        }
        list += "</Music></SoundList>";
        content.write("Varno/Audio/sounds.xml", list);
        // The list must be on disk before init is called with its path. A later call overwrites
        // the same file and runs init again, so each case can have its own track count.
        Tavrin::SoundManager::getInstancePtr()->init("/Varno/Audio/sounds.xml", 16000);
    }

    // The jingle groups played, by their lengths.
    static std::vector<int> jingles(TestSupport::MediaCallLog const& media)
    {
        std::vector<int> groups;
        // Other buffers may be played too, so calls are picked by length: 1310 gives 131, while
        // 1305 is skipped. Order and repeats are kept, so a jingle played twice shows up twice.
        for (TestSupport::MediaCallLog::Call const& call : media.named("PlayBuffer"))
            if (call.length >= 1300 && call.length <= 1320 && call.length % 10 == 0)
                groups.push_back(int(call.length / 10));
        return groups;
    }

    static void registerStarSeeds()
    {
        Varno::registerObjectType("starseed", [](Varno::World&, Vector2 const& position, float, Vector2 const&) {
            return static_cast<Varno::InteractiveObject*>(new Varno::StarSeed(position, 0.0f, Vector2(1.0f, 1.0f)));
        });
    }

    static std::string seedXml(int index)
    {
        // Seeds 0, 1 and 2 land in columns 10, 25 and 40 of row 10, clear of the portal in column
        // 45.
        return "<Object name=\"seed" + std::to_string(index) + "\"><GridLocation value=\"" +
               std::to_string(10 + 15 * index) + ",10\"/><Properties><Property name=\"Type\" value=\"starseed\"/>"
               "</Properties></Object>";
    }

    // Updates in steps of dt until the screen reports the win; the frames taken, 0 for none.
    static int untilWon(Screen_Game& screen, float dt)
    {
        for (int i = 1; i <= 10; ++i) {
            screen.update(dt, true);
            if (screen.isWon())
                return i;
        }
        return 0;
    }
};

TEST_F(Screen_GameSoundTest, TheWinJinglePicksItsGroupByTheStarsCollected)
{
    readSoundList(1);
    registerPortals();
    registerStarSeeds();
    std::string objects = portalXml(45, 5);
    for (int i = 0; i < 3; ++i)
        objects += seedXml(i);
    writeBasinLevel("stars", objects);
    struct Case {
        int stars;
        std::vector<int> played;
    };
    // None or one star shares group 130; from there each further star moves one group up, to 132
    // for all three.
    for (Case const& c : {Case{0, {130}}, Case{1, {130}}, Case{2, {131}}, Case{3, {132}}}) {
        SCOPED_TRACE(c.stars);
        std::unique_ptr<Screen_Game> screen = open("/stars.png");
        Varno::World* world = screen->getWorld();
        ASSERT_EQ(3u, world->getObjectLists().starSeeds().size());
        // The goal callback is called directly, once per collected star, so no seed has to be hit
        // in the simulation. Seeds beyond c.stars stay unreported.
        for (int i = 0; i < c.stars; ++i) {
            Varno::GameState::StarChangeRecord record;
            record.star = dynamic_cast<Varno::StarSeed*>(world->getObjectLists().starSeeds()[size_t(i)]);
            record.success = true;
            static_cast<Varno::WorldServices&>(*world).getReports()->_starSeedGoalCallback(record);
        }
        frames(*screen, 2, 0.1f);
        // The log starts after the two settling frames and before the level is lit, so it covers
        // the win and not the opening.
        TestSupport::MediaCallLog media;
        light(*screen);
        ASSERT_GT(untilWon(*screen, 0.1f), 0);
        // Three more frames leave 0.3 s for the jingle to start after the win; comparing whole
        // lists also catches a second jingle.
        frames(*screen, 3, 0.1f);
        EXPECT_EQ(c.played, jingles(media));
    }
}

TEST_F(Screen_GameSoundTest, ABonusLevelShowsItsResultsAfterTheWinDurationWithoutMovingTheCamera)
{
    readSoundList(1);
    registerPortals();
    writeBasinLevel("bonus", "<Properties><Property name=\"BonusLevel\" value=\"1\"/></Properties>" + portalXml(45, 5));
    std::unique_ptr<Screen_Game> screen = open("/bonus.png");
    ASSERT_TRUE(screen->getWorld()->isBonusLevel());
    EXPECT_EQ(nullptr, screen->getWorld()->getHero());
    frames(*screen, 3, 0.1f);
    light(*screen);
    ASSERT_GT(untilWon(*screen, 0.1f), 0);
    // The win's frame counts 0.1 s: 2.7 s after 27 frames, 2.8 s after 28.
    int frame = 1;
    // The count starts at 1 for the winning frame that untilWon has already run. The limit of 60
    // ends the loop if the results stay away, and the check for 28 then fails.
    for (; frame < 60 && !screen->isPaused(); ++frame) {
        EXPECT_FALSE(screen->getCameraController()->isAnimating()) << frame;
        screen->update(0.1f, true);
    }
    EXPECT_EQ(28, frame);
    EXPECT_EQ(1, screen->getResultsProperties().getValueForKey("IsBonus")->asInt());
}

TEST_F(Screen_GameSoundTest, LevelMusicPlaysTheTrackOfTheLevelsIndexAndNoneWithoutTracks)
{
    writeOpenLevel("tune", 90, 30);
    struct Case {
        char const* label;
        int tracks;
        int levelIndex;
        char const* track;
    };
    // The expected track is the level index modulo the track count: 3 % 2 is 1 and 2 % 2 is 0.
    // With no tracks there is nothing to divide by, and the screen is expected to log it and stay
    // silent.
    for (Case const& c : {Case{"two tracks, the fourth level", 2, 3, "track_1.wav"},
                          Case{"two tracks, the third level", 2, 2, "track_0.wav"},
                          Case{"an empty level group", 0, 3, nullptr}, Case{"no level group", -1, 3, nullptr}}) {
        SCOPED_TRACE(c.label);
        // Clears the channels between rows, so that music started by one row cannot answer
        // isMusicPlaying() for the next.
        TestSupport::ChannelTableScope::reset();
        readSoundList(c.tracks);
        TestSupport::MediaCallLog media;
        TestSupport::LogCapture log;
        std::unique_ptr<Screen_Game> screen = open("/tune.png", c.levelIndex);
        frames(*screen, 2, 0.1f);
        std::vector<TestSupport::MediaCallLog::Call> const plays = media.named("PlayFile");
        Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
        if (c.track == nullptr) {
            EXPECT_TRUE(plays.empty());
            EXPECT_FALSE(sounds->isMusicPlaying());
            EXPECT_TRUE(log.contains("music group 2 has no track"));
            continue;
        }
        ASSERT_EQ(1u, plays.size());
        EXPECT_NE(std::string::npos, plays[0].path.find(c.track)) << plays[0].path;
        EXPECT_TRUE(sounds->isMusicPlaying());
        // The path alone does not settle the group, since track_0.wav is listed in music group 0
        // as well.
        EXPECT_EQ(Screen_Game::LEVEL_MUSIC_GROUP, sounds->getCurrentMusicGroup());
    }
}

} // namespace
} // namespace GameScreenTests
