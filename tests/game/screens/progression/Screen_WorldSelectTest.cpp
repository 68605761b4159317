// The world select: its tiles per pack row, the unlock of packs by stars and
// its timing, presses on open, locked and other tiles, the prompt's text, the
// back key, and what bad content and a bad database leave of it.
#include "game/screens/progression/Screen_WorldSelect.h"

#include "engine/animation/Skeleton.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/core/Message.h"
#include "engine/core/MessageReceiver.h"
#include "engine/widgets/Widget_Group.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_ScrollableSet.h"
#include "support/LogCapture.h"
#include "tests/game/screens/progression/WorldSelectFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace WorldSelectTests;
using Tavrin::Vector2;

// Listens for the message sent when a pack is opened and keeps the album names in order of
// arrival. It has to be made before the press that should be heard, and a test compares the whole
// list, so an extra message fails as surely as a missing one.
class AlbumLog : public Tavrin::MessageReceiver {
public:
    AlbumLog() : Tavrin::MessageReceiver(Tavrin::MessageCategory(16)) {}
    bool messageRx(Tavrin::Message const& message) override
    {
        if (message.mId == Screen_WorldSelect::WM_PACK_OPENED) {
            // A message without the property is recorded as "(none)", which keeps it apart from no
            // message at all, an empty list.
            Tavrin::Property const* album = message.mProperties.getValueForKey("LevelPackID");
            albums.push_back(album != nullptr ? album->asString() : std::string("(none)"));
        }
        return false;
    }
    std::vector<std::string> albums;
};

// Adds lookups that accept missing widgets. Tests address widgets by a block number plus the
// pack's ID: 1000 for the picture button, 5000 for the stars still needed, 10000 for the locked
// button, 11000 for the part that jiggles, 12000 for the locked overlay and 13000 for the
// new-unlock group.
class Screen_WorldSelectTest : public WorldSelectFixture {
protected:
    // A widget that does not exist counts as not visible. Where existence matters, a test has to
    // ask for the widget itself as well.
    static bool visible(Screen_WorldSelect* screen, int id)
    {
        Tavrin::Widget* widget = screen->widget(id);
        return widget != nullptr && widget->isVisible();
    }

    // A missing widget, or one that is no label, gives "(no label)". The tables use that text to
    // demand that a label is absent, which an empty string could not express.
    static std::string text(Screen_WorldSelect* screen, int id)
    {
        auto* label = dynamic_cast<Tavrin::Widget_Label*>(screen->widget(id));
        return label != nullptr ? label->getText() : std::string("(no label)");
    }

    // A fresh world select over that many open packs.
    Screen_WorldSelect* openWithOpenPacks(int count)
    {
        // The old screen goes before the table is rewritten, so that open() builds a new one from
        // the new rows.
        ScreenManager::deleteAllScreens();
        std::vector<Pack> packs;
        // IDs start at 1, the lowest that gets a tile. The third value stores the pack as unlocked
        // and the fourth asks for no stars, so opening the screen starts no unlock.
        for (int id = 1; id <= count; ++id)
            packs.push_back({id, "PACK_" + std::to_string(id), 1, 0});
        setPacks(packs);
        return open();
    }
};

// Checks the fixture's own rows, on which several later tests lean: 1 is open, 2 waits for 4
// stars, 3 is not a level pack and 4 waits for 18. An open pack has a picture button and no
// overlay, a locked one the reverse.
TEST_F(Screen_WorldSelectTest, TheSeedShowsFourTilesWithTheSecondAndThirdPacksLocked)
{
    Screen_WorldSelect* screen = open();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(4u, screen->tileCount());
    ASSERT_NE(nullptr, screen->buttonInfo(1));
    ASSERT_NE(nullptr, screen->buttonInfo(2));
    ASSERT_NE(nullptr, screen->buttonInfo(3));
    EXPECT_EQ(nullptr, screen->buttonInfo(-1));
    EXPECT_TRUE(screen->buttonInfo(1)->unlocked);
    EXPECT_FALSE(screen->buttonInfo(2)->unlocked);
    EXPECT_FALSE(screen->buttonInfo(3)->isLevelPack);
    EXPECT_EQ("LP_TWO", screen->buttonInfo(2)->packName);
    // The tile index counts rows from 0 while IDs start at 1, so pack 2 is tile 1. The two must
    // not be mixed up: widgets go by ID, the current pack by index.
    EXPECT_EQ(1, screen->buttonInfo(2)->tileIndex);
    EXPECT_NE(nullptr, screen->widget(1001));
    EXPECT_EQ(nullptr, screen->widget(12001));
    EXPECT_NE(nullptr, screen->widget(10002));
    EXPECT_EQ(nullptr, screen->widget(1002));
    EXPECT_EQ("4", text(screen, 5002));
    ASSERT_NE(nullptr, screen->lockKeeper(2));
    EXPECT_EQ("Idle", screen->lockKeeper(2)->getCurrentAnimationName());
    // The third pack waits for its stars as the second does, after the bonus tile.
    ASSERT_NE(nullptr, screen->buttonInfo(4));
    EXPECT_FALSE(screen->buttonInfo(4)->unlocked);
    EXPECT_EQ("LP_THREE", screen->buttonInfo(4)->packName);
    EXPECT_EQ(3, screen->buttonInfo(4)->tileIndex);
    EXPECT_EQ("18", text(screen, 5004));
    ASSERT_NE(nullptr, screen->lockKeeper(4));
    EXPECT_EQ(2u, screen->lockKeeperCount());
    // Takes the total from the settings and not from a fixed number, so the test holds when the
    // number of levels changes.
    std::string const total =
        "0/" + std::to_string(GameSettings::getTotalStarCount(GameSettings::currentStoryline));
    EXPECT_EQ(total, text(screen, Screen_WorldSelect::WW_STAR_TOTAL));
    // The bare block number, without a pack's ID added, is the template from which the tiles are
    // made, and it must stay hidden.
    EXPECT_FALSE(visible(screen, Screen_WorldSelect::WW_DEBUG_MENU));
    EXPECT_FALSE(visible(screen, Screen_WorldSelect::WW_MAIN_BUTTON));
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(nullptr, screen->widget(13002));
}

// With 5 stars, pack 3 needs 5 and is reached, while pack 4 still lacks 8 - 5 = 3. Pack 1 asks for
// no stars and yet stays locked, because the 0 at the end of its row keeps it out of the unlocking
// by stars. Pack 5 was stored as open and stays so, though it asks for 9.
TEST_F(Screen_WorldSelectTest, EachKindOfRowGetsItsTileAndOnlyAReachedPackIsWritten)
{
    // The stars count in the levels of the packs there are.
    setPacks({{1, "OTHER_LOCKED", 0, 0, 0}, {2, "LP_ONE", 1, 0}, {3, "REACHED", 0, 5}, {4, "FAR", 0, 8},
              {5, "OTHER_OPEN", 1, 9, 0}});
    setStars(5);
    Screen_WorldSelect* screen = open();
    ASSERT_NE(nullptr, screen);
    struct Case {
        int id;
        bool unlocked;
        bool overlay;
        bool mainButton;
        bool newUnlockGroup;
        bool keeper;
        std::string starsNeeded;
        std::string stored;
    };
    // Row 3 is the one in between: the table already says 1, yet the tile is not unlocked, and it
    // has both the overlay and the picture button, since the reveal fades from the one to the
    // other.
    std::vector<Case> const cases = {
        {1, false, true, false, false, true, "0", "0"},  {2, true, false, true, false, false, "(no label)", "1"},
        {3, false, true, true, true, true, "(no label)", "1"}, {4, false, true, false, false, true, "3", "0"},
        {5, true, false, true, false, false, "(no label)", "1"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(nullptr, screen->buttonInfo(c.id));
        EXPECT_EQ(c.unlocked, screen->buttonInfo(c.id)->unlocked);
        EXPECT_EQ(c.overlay, screen->widget(12000 + c.id) != nullptr);
        EXPECT_EQ(c.overlay, screen->widget(10000 + c.id) != nullptr);
        EXPECT_EQ(c.mainButton, screen->widget(1000 + c.id) != nullptr);
        EXPECT_EQ(c.newUnlockGroup, screen->widget(13000 + c.id) != nullptr);
        EXPECT_EQ(c.keeper, screen->lockKeeper(c.id) != nullptr);
        EXPECT_EQ(c.starsNeeded, text(screen, 5000 + c.id));
        EXPECT_EQ(c.stored, packColumn(c.id, "Unlocked"));
        EXPECT_EQ(c.id - 1, screen->buttonInfo(c.id)->tileIndex);
    }
    // Each pair holds the tile's index and then the pack's ID. Pack 3 is the third row, hence {2,
    // 3}.
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{2, 3}}), screen->unlockList());
    // The reached pack claims neither its lock nor a number of stars still needed.
    EXPECT_EQ(Tavrin::TextManager::getString("LP_ONE_LOCKED"), text(screen, 4004));
    EXPECT_EQ(Tavrin::TextManager::getString(Screen_WorldSelect::UNLOCKING_TEXT), text(screen, 4003));
    EXPECT_NE(text(screen, 4004), text(screen, 4003));
}

// Follows one unlock through its stages: the wait, the keeper's animation and the reveal. The wait
// is 3 seconds, or next to nothing when the reached pack is the current one. Input is held until
// the keeper is done, while the tile counts as unlocked only after the reveal.
TEST_F(Screen_WorldSelectTest, AReachedPackWaitsPlaysItsUnlockAndIsRevealed)
{
    struct Case {
        char const* name;
        int currentPackIndex;
        float delay;
    };
    std::vector<Case> const cases = {{"another pack was current", -1, 3.0f}, {"this pack was current", 1, 0.0015f}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenManager::deleteAllScreens();
        setPacks({{1, "LP_ONE", 1, 0}, {2, "LP_TWO", 0, 4}});
        setStars(4);
        // Set before open(), which picks the wait from it. Pack 2 is tile 1, so 1 means that this
        // pack was current and -1 that no pack was.
        GameSettings::currentLevelPackIndex = c.currentPackIndex;
        // The count of sounds runs on over both cases, so each case looks only at what it added.
        int const soundsBefore = unlockSounds();
        Screen_WorldSelect* screen = open();
        ASSERT_NE(nullptr, screen);
        EXPECT_TRUE(screen->isBusy());
        EXPECT_NEAR(c.delay, screen->delayTimeLeft(), 1e-5f);
        EXPECT_FALSE(screen->widget(Screen_WorldSelect::WW_STRIP)->isEnabled());
        // The unlock is stored on opening, before anything is played. Leaving during the animation
        // therefore does not lose it.
        EXPECT_EQ("1", packColumn(2, "Unlocked"));
        Tavrin::SkeletonActor* keeper = screen->lockKeeper(2);
        ASSERT_NE(nullptr, keeper);
        // Stops 0.05 short of the wait, and the next run of 0.1 passes its end. For the wait of
        // 0.0015 the difference is negative and is raised to 0.
        run(c.delay - 0.05f > 0.0f ? c.delay - 0.05f : 0.0f);
        EXPECT_EQ("Idle", keeper->getCurrentAnimationName());
        run(0.1f);
        EXPECT_EQ("PlainUnlock", keeper->getCurrentAnimationName());
        EXPECT_TRUE(screen->isBusy());
        // The unlock ends, then the reveal runs its 1.5 seconds.
        run(1.2f);
        EXPECT_FALSE(screen->isBusy());
        EXPECT_GT(screen->revealTimeLeft(), 0.0f);
        EXPECT_EQ(1, unlockSounds() - soundsBefore);
        // The reveal is still running, so the tile is not open yet even though isBusy() is false.
        // Code that asks whether a pack can be entered has to look at unlocked and not at
        // isBusy().
        EXPECT_FALSE(screen->buttonInfo(2)->unlocked);
        EXPECT_EQ(Vector2(0.0f, 0.0f), keeper->getSkeleton()->getLocalScale());
        run(1.6f);
        EXPECT_TRUE(screen->buttonInfo(2)->unlocked);
        EXPECT_FALSE(visible(screen, 12002));
        EXPECT_TRUE(visible(screen, 1002));
        EXPECT_TRUE(screen->widget(Screen_WorldSelect::WW_STRIP)->isEnabled());
        EXPECT_EQ(1, unlockSounds() - soundsBefore);
    }
}

// While a reached pack unlocks, a press on any tile is not taken but jiggles
// that tile at once, the unlocking one too (its keeper keeps the unlock's
// scale), through the reveal; then the pack opens like any other.
TEST_F(Screen_WorldSelectTest, APressWhileAPackUnlocksIsRefusedWithAJiggle)
{
    setPacks({{1, "LP_ONE", 1, 0}, {2, "LP_TWO", 0, 4}});
    setStars(4);
    GameSettings::currentLevelPackIndex = -1;
    Screen_WorldSelect* screen = open();
    ASSERT_NE(nullptr, screen);
    ASSERT_TRUE(screen->isBusy());
    Tavrin::SkeletonActor* keeper = screen->lockKeeper(2);
    ASSERT_NE(nullptr, keeper);
    // Taken before the presses: the keeper's scale belongs to the unlock, which ends by setting it
    // to zero, and a jiggle must not write over it.
    Vector2 const keeperScale = keeper->getSkeleton()->getLocalScale();

    // Two widgets of the open pack and two of the unlocking one, so that each way to press a tile
    // is refused.
    for (int id : {1001, 6001, 10002, 6002}) {
        SCOPED_TRACE(id);
        press(screen, id);
    }
    screen->update(0.1f, false);
    EXPECT_TRUE(pushes().empty());
    EXPECT_FALSE(screen->isOpeningDoor());
    EXPECT_TRUE(screen->isBusy());
    EXPECT_NE(1.0f, screen->widget(11001)->getLocalScale().x) << "the open pack jiggles";
    EXPECT_NE(1.0f, screen->widget(11002)->getLocalScale().x) << "the unlocking pack jiggles";
    EXPECT_EQ(keeperScale, keeper->getSkeleton()->getLocalScale());

    // The keeper is done and the reveal runs: the tile still only jiggles, and
    // its keeper stays gone.
    run(3.0f + 1.2f);
    ASSERT_FALSE(screen->isBusy());
    ASSERT_GT(screen->revealTimeLeft(), 0.0f);
    press(screen, 1002);
    press(screen, 10002);
    run(0.1f);
    EXPECT_TRUE(pushes().empty()) << "no locked-pack prompt for a pack that has its stars";
    EXPECT_FALSE(screen->isOpeningDoor());
    EXPECT_NE(1.0f, screen->widget(11002)->getLocalScale().x);
    // Zero is the scale the finished unlock leaves behind. A jiggle that scaled the keeper too
    // would bring it back into view.
    EXPECT_EQ(Vector2(0.0f, 0.0f), keeper->getSkeleton()->getLocalScale());
    run(1.6f);
    ASSERT_TRUE(screen->buttonInfo(2)->unlocked);
    press(screen, 1002);
    EXPECT_TRUE(screen->isOpeningDoor());
    EXPECT_EQ("LP_TWO", GameSettings::currentLevelPackName);
}

// The header's buttons lead away during the unlock as the back key does; the
// pack is stored as unlocked already.
TEST_F(Screen_WorldSelectTest, TheHeadersButtonsLeadAwayDuringAnUnlock)
{
    struct Case {
        int button;
        unsigned int screen;
    };
    std::vector<Case> const cases = {{Screen_WorldSelect::WW_BACK, Varno::ST_MAIN_MENU},
                                     {Screen_WorldSelect::WW_COLLECTIBLES, Varno::ST_SCROLL_GROUP},
                                     {Screen_WorldSelect::WW_ACHIEVEMENTS, Varno::ST_SCROLL_GROUP}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.button);
        ScreenManager::deleteAllScreens();
        pushes().clear();
        // Each case works on a database file of its own, named after the button's number, so the
        // unlock stored by one case cannot stand in for that of the next.
        freshDatabase("header" + std::to_string(c.button) + ".db");
        setPacks({{1, "LP_ONE", 1, 0}, {2, "LP_TWO", 0, 4}});
        setStars(4);
        Screen_WorldSelect* screen = open();
        ASSERT_NE(nullptr, screen);
        ASSERT_TRUE(screen->isBusy());
        press(screen, c.button);
        // Two seconds are less than the wait of three, so the screen leaves while the unlock is
        // still pending and not after it.
        run(2.0f);
        EXPECT_EQ(1, countPushed(c.screen));
        EXPECT_EQ("1", packColumn(2, "Unlocked"));
    }
}

// While a reached pack waits, its locked look lies over its picture and its
// titles are clear; the reveal fades the look out and the titles in.
TEST_F(Screen_WorldSelectTest, AWaitingPackShowsItsLockedLookThenFadesToItsTitles)
{
    setPacks({{1, "LP_ONE", 1, 0}, {2, "LP_TWO", 0, 4}});
    setStars(4);
    Screen_WorldSelect* screen = open();
    ASSERT_NE(nullptr, screen);
    Tavrin::Widget* locked = screen->widget(Screen_WorldSelect::WW_LOCKED_BUTTON + 2);
    Tavrin::Widget* picture = screen->widget(Screen_WorldSelect::WW_MAIN_BUTTON + 2);
    auto* title = dynamic_cast<Tavrin::Widget_Label*>(screen->widget(Screen_WorldSelect::WW_TITLE + 2));
    auto* lockedText = dynamic_cast<Tavrin::Widget_Label*>(screen->widget(Screen_WorldSelect::WW_LOCKED_TEXT + 2));
    ASSERT_TRUE(locked != nullptr && picture != nullptr && title != nullptr && lockedText != nullptr);
    // The locked look has to lie on a higher layer. Both widgets exist while the pack waits, and
    // the picture would otherwise cover it.
    EXPECT_GT(locked->getLayer(), picture->getLayer());
    EXPECT_EQ(0, title->getTextColor().a);
    EXPECT_EQ(255, lockedText->getTextColor().a);

    // Past the wait and the keeper's turn of the key, halfway through the reveal.
    run(3.0f + 1.2f + 0.75f - 0.05f);
    ASSERT_GT(screen->revealTimeLeft(), 0.0f);
    // About 0.7 of the reveal's 1.5 seconds have passed, so the title is near half its alpha. The
    // wide bounds leave room for the exact length of the keeper's animation.
    EXPECT_GT(title->getTextColor().a, 60);
    EXPECT_LT(title->getTextColor().a, 200);
    EXPECT_LT(lockedText->getTextColor().a, 200);
    // Brings the total to 5.9 seconds, past 3 + 1.2 + 1.5 = 5.7, so the fade must have reached its
    // full 255.
    run(1.0f);
    EXPECT_EQ(255, title->getTextColor().a);
}

// Six stars reach both packs at once. They share one wait and one sound, and both are stored. The
// rows are given as 1, 7, 3 to show that the order of the tiles does not come from the order of
// insertion.
TEST_F(Screen_WorldSelectTest, TwoPacksReachedTogetherUnlockTogetherWithOneSound)
{
    setPacks({{1, "LP_ONE", 1, 0}, {7, "SEVEN", 0, 6}, {3, "THREE", 0, 2}});
    setStars(6);
    Screen_WorldSelect* screen = open();
    ASSERT_NE(nullptr, screen);
    // Rows come in table order, by ID.
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{1, 3}, {2, 7}}), screen->unlockList());
    EXPECT_EQ("1", packColumn(7, "Unlocked"));
    EXPECT_EQ("1", packColumn(3, "Unlocked"));
    run(3.05f);
    EXPECT_EQ("PlainUnlock", screen->lockKeeper(7)->getCurrentAnimationName());
    EXPECT_EQ("PlainUnlock", screen->lockKeeper(3)->getCurrentAnimationName());
    // After the 0.05 already spent in the animation, three seconds cover the rest of it and the
    // reveal, about 2.7 together.
    run(3.0f);
    EXPECT_EQ(1, unlockSounds());
    EXPECT_TRUE(screen->buttonInfo(7)->unlocked);
    EXPECT_TRUE(screen->buttonInfo(3)->unlocked);
}

// Tries both sides of the limit. Six tiles must leave the slider hidden, so a slider that showed
// for any number of tiles would fail as well.
TEST_F(Screen_WorldSelectTest, TheSliderShowsFromSevenTiles)
{
    for (int tiles : {6, 7}) {
        SCOPED_TRACE(tiles);
        Screen_WorldSelect* screen = openWithOpenPacks(tiles);
        ASSERT_NE(nullptr, screen);
        EXPECT_EQ(size_t(tiles), screen->tileCount());
        EXPECT_EQ(tiles >= 7, visible(screen, Screen_WorldSelect::WW_SLIDER));
    }
}

// On every page the strip settles on, a tile's frame is wholly on the screen or
// wholly off it, and each tile is wholly on it on some page.
TEST_F(Screen_WorldSelectTest, EveryTileStandsWholeOnTheScreenOnSomePageAndNoneIsCut)
{
    for (int tiles : {4, 5, 9}) {
        SCOPED_TRACE(tiles);
        Screen_WorldSelect* screen = openWithOpenPacks(tiles);
        ASSERT_NE(nullptr, screen);
        auto* strip = dynamic_cast<Tavrin::Widget_ScrollableSet*>(screen->widget(Screen_WorldSelect::WW_STRIP));
        ASSERT_NE(nullptr, strip);
        // One place more than there are tiles, because IDs start at 1; place 0 stays unused.
        std::vector<bool> seen(size_t(tiles) + 1, false);
        for (int page = 0; page < tiles; ++page) {
            // Goes through as many indices as there are tiles, which reaches the end of the strip
            // however many tiles a page holds.
            strip->setIndex(page);
            run(0.1f);
            for (int id = 1; id <= tiles; ++id) {
                Tavrin::Widget* frame = screen->widget(Screen_WorldSelect::WW_FRAME + id);
                ASSERT_NE(nullptr, frame);
                // Brings the bounds up to date with the strip's new position before they are read.
                // Without it the test could measure where the frame stood on the page before.
                frame->_updateAABB();
                Tavrin::AABB const& box = frame->getBounds();
                bool const whole = box.min.x >= 0.0f && box.max.x <= 1280.0f && box.min.y >= 0.0f && box.max.y <= 720.0f;
                // The strip moves sideways, so off the screen means past the left or the right
                // edge. A frame that only touches an edge counts as off.
                bool const off = box.max.x <= 0.0f || box.min.x >= 1280.0f;
                EXPECT_TRUE(whole || off) << "page " << page << ", tile " << id << " from " << box.min.x << " to "
                                          << box.max.x;
                seen[size_t(id)] = seen[size_t(id)] || whole;
            }
        }
        for (int id = 1; id <= tiles; ++id)
            EXPECT_TRUE(seen[size_t(id)]) << "tile " << id;
    }
}

// A widget's pack is its ID less its block number: 6005 - 6000 = 5 and 10005 - 10000 = 5. IDs
// outside the blocks from 6001 to 6999 and from 10001 up lose 1000, so 6000 becomes 5000 and 7005
// becomes 6005. No pack has such an ID, and a press on such a widget does nothing.
TEST_F(Screen_WorldSelectTest, WidgetIdsNameTheirPack)
{
    std::vector<std::pair<int, int>> const cases = {{1005, 5}, {6005, 5}, {10005, 5}, {7005, 6005}, {6999, 999},
                                                    {10001, 1}, {6000, 5000}};
    for (auto const& c : cases)
        EXPECT_EQ(c.second, Screen_WorldSelect::packIdForWidget(c.first)) << c.first;

    setPacks({{5, "FIVE", 0, 9}});
    Screen_WorldSelect* screen = open();
    ASSERT_NE(nullptr, screen);
    press(screen, 7005);
    ScreenManager::update(0.0f);
    EXPECT_TRUE(pushes().empty());
    EXPECT_FALSE(screen->isOpeningDoor());
    press(screen, 6005);
    EXPECT_EQ((std::vector<unsigned int>{Varno::ST_DIALOGUE}), pushedTypes());
}

// Pack 2 needs 4 stars and has 1, so the text must say 3: the stars still missing, not the price.
// The prompt and the jiggle both come from the one press.
TEST_F(Screen_WorldSelectTest, ALockedPackAsksWithTheStarsStillNeededAndJiggles)
{
    setStars(1);
    Screen_WorldSelect* screen = open();
    ASSERT_NE(nullptr, screen);
    press(screen, 10002);
    ASSERT_EQ(1u, pushes().size());
    Pushed const& prompt = pushes()[0];
    EXPECT_EQ(unsigned(Varno::ST_DIALOGUE), prompt.type);
    EXPECT_EQ(Tavrin::TextManager::getString("PACK_LOCKED_HEADER"), prompt.parameters.getValueForKey("Header")->asString());
    EXPECT_EQ("Collect 3 more stars to open this chapter.", prompt.parameters.getValueForKey("Body")->asString());
    EXPECT_FALSE(prompt.parameters.keyExists("DialogueType"));
    EXPECT_EQ("LP_TWO", GameSettings::selectedLevelPackName);
    // Even a refused press makes the pack the current one, as index 1 for the second tile. That
    // matters on the next visit, where the wait before an unlock depends on it.
    EXPECT_EQ(1, GameSettings::currentLevelPackIndex);
    EXPECT_FALSE(screen->isOpeningDoor());
    // The neighbour's tile is watched too, to show that the jiggle stays with the pressed tile.
    Tavrin::Widget* tile = screen->widget(11002);
    Tavrin::Widget* still = screen->widget(11001);
    screen->update(0.1f, false);
    EXPECT_NE(1.0f, tile->getLocalScale().x);
    EXPECT_EQ(1.0f, still->getLocalScale().x);
    // At the end the tile is at (1 + C, 1 - C) for the curve's value at 1, its own size.
    screen->update(0.5f, false);
    EXPECT_NEAR(1.0f, tile->getLocalScale().x, 1e-4f);
    EXPECT_NEAR(1.0f, tile->getLocalScale().y, 1e-4f);
}

// Tile 3 is not a level pack. It has a picture button like an open pack, but a press on it brings
// neither a prompt nor the door.
TEST_F(Screen_WorldSelectTest, AnOtherTileOnlyJiggles)
{
    Screen_WorldSelect* screen = open();
    ASSERT_NE(nullptr, screen);
    press(screen, 1003);
    screen->update(0.1f, false);
    EXPECT_TRUE(pushes().empty());
    EXPECT_FALSE(screen->isOpeningDoor());
    EXPECT_NE(1.0f, screen->widget(11003)->getLocalScale().x);
}

// A press on an open pack sets the current pack at once and starts the door; the level select is
// pushed only when the door has opened. The album message goes out only if the row names an album.
TEST_F(Screen_WorldSelectTest, AnOpenPackOpensTheDoorIntoItsLevelSelect)
{
    struct Case {
        char const* album;
        std::vector<std::string> sent;
    };
    // The album is written as an SQL literal, hence the quotes inside the string. NULL has none
    // and stands for a row without an album.
    std::vector<Case> const cases = {{"'Drain Depths'", {"Drain Depths"}}, {"NULL", {}}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.album);
        ScreenManager::deleteAllScreens();
        pushes().clear();
        GameSettings::currentLevelPackFacebookName = "";
        Pack one{5, "LP_ONE", 1, 0};
        one.album = c.album;
        // Pack 5 comes second, so its index is 1. With ID and index this far apart, a mix-up of
        // the two would show.
        setPacks({{4, "LP_FOUR", 1, 0}, one});
        AlbumLog albums;
        Screen_WorldSelect* screen = open();
        ASSERT_NE(nullptr, screen);
        press(screen, 1005);
        EXPECT_TRUE(screen->isOpeningDoor());
        EXPECT_EQ("LP_ONE", GameSettings::currentLevelPackName);
        EXPECT_EQ(1, GameSettings::currentLevelPackIndex);
        EXPECT_EQ(c.sent, albums.albums);
        // Another pack cannot be chosen while the door opens.
        press(screen, 1004);
        EXPECT_EQ("LP_ONE", GameSettings::currentLevelPackName);
        run(1.0f);
        EXPECT_EQ(1, countPushed(Varno::ST_LEVEL_SELECT));
    }
}

// The doubled quote is SQL's way to write one, so the stored name is O'BRIEN. The press must find
// the row again by that name; if the quote were not escaped there too, the query would fail and no
// album would be announced.
TEST_F(Screen_WorldSelectTest, APackNameWithAQuoteStillFindsItsRow)
{
    Pack odd{1, "O''BRIEN", 1, 0};
    odd.album = "'Album'";
    setPacks({odd});
    AlbumLog albums;
    Screen_WorldSelect* screen = open();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ("O'BRIEN", screen->buttonInfo(1)->packName);
    press(screen, 1001);
    EXPECT_EQ((std::vector<std::string>{"Album"}), albums.albums);
    EXPECT_EQ("O'BRIEN", GameSettings::currentLevelPackName);
}

// Three requests to leave, by the key twice and by the button once, must end in a single push. The
// first one marks the screen as leaving, and the others are then ignored.
TEST_F(Screen_WorldSelectTest, BackLeadsToTheMainMenuOnce)
{
    Screen_WorldSelect* screen = open();
    ASSERT_NE(nullptr, screen);
    screen->backKeyPressed();
    EXPECT_TRUE(screen->isLeaving());
    screen->backKeyPressed();
    press(screen, Screen_WorldSelect::WW_BACK);
    run(2.0f);
    EXPECT_EQ(1, countPushed(Varno::ST_MAIN_MENU));
}

// The dolly goes from pack index 0 to 1. Presses are dropped meanwhile and not kept for later: the
// one at the start brings no prompt afterwards, so the list at the end holds just the prompt of
// the last press.
TEST_F(Screen_WorldSelectTest, ADollyToAnotherPackHoldsInputForThreeSeconds)
{
    GameSettings::currentLevelPackIndex = 0;
    Tavrin::PropertyList dolly;
    dolly.setValueForKey("DollyToPackIndex", Tavrin::Property(1));
    Screen_WorldSelect* screen = open(dolly);
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(1, screen->dollyIndex());
    EXPECT_TRUE(screen->isBusy());
    press(screen, 10002);
    EXPECT_TRUE(pushes().empty());
    // Checks just before the end, at 2.9 seconds, and just after it, at 3.05, so a dolly that is
    // too short fails as well as one that is too long.
    run(2.9f);
    EXPECT_TRUE(screen->isBusy());
    run(0.15f);
    EXPECT_FALSE(screen->isBusy());
    EXPECT_TRUE(screen->widget(Screen_WorldSelect::WW_STRIP)->isEnabled());
    press(screen, 10002);
    EXPECT_EQ((std::vector<unsigned int>{Varno::ST_DIALOGUE}), pushedTypes());
}

// Four stars reach pack 2, so a wait is running that could be shortened. The transition takes a
// full second, and half a second of updates within it must leave the wait exactly as it was.
TEST_F(Screen_WorldSelectTest, NothingMovesDuringAScreenTransition)
{
    setStars(4);
    Screen_WorldSelect* screen = open();
    ASSERT_NE(nullptr, screen);
    float const delay = screen->delayTimeLeft();
    ScreenManager::pushScreen(Varno::ST_DIALOGUE);
    ScreenManager::commitScreenChanges(0, 1.0f);
    ASSERT_TRUE(ScreenManager::isTransitioning());
    screen->update(0.5f, true);
    EXPECT_EQ(delay, screen->delayTimeLeft());
}

// The number replaces the first %d or %i only: "%d then %d" becomes "3 then %d". A doubled percent
// sign becomes a single one, and other marks such as %s, %n or a lone % at the end stay as they
// are, because there is no value to put there.
TEST_F(Screen_WorldSelectTest, TheLockedBodyTakesTheNumberInItsOnePlaceholder)
{
    struct Case {
        std::string text;
        std::string body;
    };
    std::vector<Case> const cases = {
        {"Collect %d more.", "Collect 3 more."}, {"%i to go", "3 to go"},     {"%s and %d", "%s and 3"},
        {"100%% sure: %d", "100% sure: 3"},     {"%d then %d", "3 then %d"}, {"no number", "no number"},
        {"%n%x%", "%n%x%"},                     {"", ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.body, Screen_WorldSelect::lockedPackBody(c.text, 3)) << c.text;
    std::string const longText = std::string(300, 'a') + "%d";
    // The result is held to 255 bytes. The 300 letters fill it before the placeholder is reached,
    // so the number does not appear at all.
    EXPECT_EQ(std::string(255, 'a'), Screen_WorldSelect::lockedPackBody(longText, 3));
    // A cut never splits a letter.
    std::string const wide = std::string(254, 'a') + "\xD0\x96";
    // The last letter takes two bytes in UTF-8, which makes 256. A plain cut at 255 would keep its
    // first byte alone, so the whole letter is dropped and 254 remain.
    EXPECT_EQ(std::string(254, 'a'), Screen_WorldSelect::lockedPackBody(wide, 3));
}

// Each pack's widgets take one number from blocks of a thousand. ID 0 would land on the templates
// and ID 1000 in the block above, as 5000 + 1000 = 6000 shows. 1 and 999 are the outermost IDs
// that fit.
TEST_F(Screen_WorldSelectTest, APackIdOutsideItsBlocksGetsNoTile)
{
    setPacks({{0, "ZERO", 1, 0}, {1, "ONE", 1, 0}, {1000, "THOUSAND", 1, 0}, {999, "LAST", 1, 0}});
    TestSupport::LogCapture log;
    Screen_WorldSelect* screen = open();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(2u, screen->tileCount());
    EXPECT_NE(nullptr, screen->buttonInfo(1));
    EXPECT_NE(nullptr, screen->buttonInfo(999));
    // A skipped row uses up no index: pack 999 follows pack 1 directly and is tile 1, although the
    // row with ID 0 was read too.
    EXPECT_EQ(1, screen->buttonInfo(999)->tileIndex);
    EXPECT_TRUE(log.contains("pack 'ZERO' has ID 0 outside 1-999"));
    EXPECT_TRUE(log.contains("pack 'THOUSAND' has ID 1000 outside 1-999"));
}

// The unlock normally goes on when the keeper's animation ends. With no animation to play, that
// end cannot come, so the screen has to move on to the reveal by itself, with its sound, once the
// wait is over.
TEST_F(Screen_WorldSelectTest, AKeeperThatCannotUnlockDoesNotHoldTheScreen)
{
    struct Case {
        char const* name;
        std::string description;
    };
    std::string const withoutUnlock = "<AnimationList><Animations><Animation name=\"Idle\" armatureName=\"idle\"/>"
                                      "</Animations></AnimationList>";
    std::vector<Case> const cases = {{"no PlainUnlock", withoutUnlock}, {"no skeleton", ""}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenManager::deleteAllScreens();
        // An empty description marks the case with the broken skeleton. The files of the first
        // case are still there and are written over.
        if (c.description.empty()) {
            mFront.write("Varno/Skeletons/locksmith.skeleton", "<NotASkeleton/>");
            mFront.write("Varno/Animations/locksmith.xml", withoutUnlock);
        } else {
            mFront.write("Varno/Animations/locksmith.xml", c.description);
        }
        setPacks({{1, "LP_ONE", 1, 0}, {2, "LP_TWO", 0, 4}});
        setStars(4);
        TestSupport::LogCapture log;
        Screen_WorldSelect* screen = open();
        ASSERT_NE(nullptr, screen);
        int const soundsBefore = unlockSounds();
        // Just past the wait of 3 seconds. Nothing holds the screen after that, so it is free at
        // once and the 1.6 seconds below need only cover the reveal.
        run(3.05f);
        EXPECT_TRUE(log.contains("pack 2 has no lock keeper to play \"PlainUnlock\""));
        EXPECT_FALSE(screen->isBusy());
        EXPECT_EQ(1, unlockSounds() - soundsBefore);
        run(1.6f);
        EXPECT_TRUE(screen->buttonInfo(2)->unlocked);
    }
}

// For each fault the screen must open, draw and take presses, including presses on widgets that
// were not built. The tile count tells which faults cost the rows: without a layout or a table
// there are no tiles, while missing textures or templates leave all four.
TEST_F(Screen_WorldSelectTest, BadContentAndABadDatabaseLeaveAUsableScreen)
{
    struct Case {
        char const* name;
        std::vector<std::string> statements;
        std::string layout;
        size_t tiles;
        char const* logged;
    };
    std::vector<Case> const cases = {
        {"unreadable layout", {}, "<Widgets", 0, "layout /Varno/Data/SN_WorldSelect.xml did not load"},
        {"no pack table", {"DROP TABLE LevelPackInfo"}, "", 0, "LevelPackInfo"},
        {"missing textures",
         {"UPDATE LevelPackInfo SET MainTexture = 'gone.png', FrameTexture = NULL, LockedTexture = 'gone.png'"},
         "",
         4,
         ""},
        {"layout without templates", {}, "<Widgets><Widget id=\"100\" type=\"WT_SCROLLABLE_SET\"/></Widgets>", 4,
         "lacks tube widget"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenManager::deleteAllScreens();
        // One case drops the table, so each starts from a new database of its own and the
        // statements are then run on that file.
        freshDatabase(std::string(c.name) + ".db");
        if (!c.statements.empty()) {
            ASSERT_TRUE(TestSupport::TestDatabase::make(mDbPath, c.statements));
        }
        if (!c.layout.empty())
            mFront.write("Varno/Data/SN_WorldSelect.xml", c.layout);
        TestSupport::LogCapture log;
        Screen_WorldSelect* screen = open();
        ASSERT_NE(nullptr, screen);
        EXPECT_EQ(c.tiles, screen->tileCount());
        if (c.logged[0] != '\0') {
            EXPECT_TRUE(log.contains(c.logged));
        }
        run(0.5f);
        screen->draw(1);
        press(screen, 10002);
        press(screen, 1001);
        run(1.0f);
        // Takes away the layout this case wrote, so that the next one gets the usual layout again.
        // Nothing is there to remove when the case wrote none.
        std::remove(mFront.file("Varno/Data/SN_WorldSelect.xml").c_str());
    }
}

TEST_F(Screen_WorldSelectTest, WithoutItsJiggleCurveAPressedTileKeepsItsSize)
{
    mFront.write("Varno/Curves/one_to_one_bounce_fade.xml", "<NotACurve/>");
    Screen_WorldSelect* screen = open();
    ASSERT_NE(nullptr, screen);
    press(screen, 10002);
    ASSERT_EQ((std::vector<unsigned int>{Varno::ST_DIALOGUE}), pushedTypes());
    // Looks at each of the 12 updates, 0.6 seconds in all. A working jiggle also ends at its own
    // size, so a single check at the end could not tell the two apart.
    for (int frame = 0; frame < 12; ++frame) {
        screen->update(0.05f, false);
        EXPECT_EQ(Vector2(1.0f, 1.0f), screen->widget(11002)->getLocalScale()) << frame;
    }
}

// The trigger makes each update of the pack table fail while reading still works. The row stays at
// 0, but the unlock on the screen goes by the stars and not by the success of the write.
TEST_F(Screen_WorldSelectTest, AFailedWriteIsLoggedAndThePackStillUnlocksOnThisVisit)
{
    setStars(4);
    ASSERT_TRUE(TestSupport::TestDatabase::make(
        mDbPath, {"CREATE TRIGGER keep_locked BEFORE UPDATE ON LevelPackInfo BEGIN SELECT RAISE(ABORT, 'kept'); END"}));
    TestSupport::LogCapture log;
    Screen_WorldSelect* screen = open();
    ASSERT_NE(nullptr, screen);
    EXPECT_TRUE(log.contains("could not store pack 'LP_TWO' as unlocked"));
    EXPECT_EQ("0", packColumn(2, "Unlocked"));
    // Six seconds cover the wait, the keeper and the reveal, about 5.7 together.
    run(6.0f);
    EXPECT_TRUE(screen->buttonInfo(2)->unlocked);
}

} // namespace
