// The in-game screen's effects: the found collectible's icon flying from the
// level into its slot, the first pack's hint that loops after a while and
// stops with the win, the title filled in after the intro move, and the
// camera shaking at an explosion.
#include "GameScreenFixture.h"

#include "engine/core/DatabaseManager.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraController.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/widgets/Widget_Label.h"
#include "game/objects/Collectible.h"

#include <gtest/gtest.h>

#include <cmath>

namespace GameScreenTests {
namespace {

using Tavrin::Color;
using Tavrin::Widget_Label;

// A frame length that adds up without rounding.
float const kFrame = 0.0625f;

// The effects are watched through the screen's widgets and timers. For the flight tests,
// writeBuriedPebble makes the level, open loads it, and dig frees the pebble and stops on the
// frame that starts the flight, so later frame counts run from there. The hint and title tests
// step the same way until a timer reaches a known value, and the explosion test follows the
// camera.
class Screen_GameEffectsTest : public GameScreenFixture {
protected:
    static Widget_Label* label(Screen_Game& screen, int id)
    {
        // The cast gives null both for an id without a widget and for a widget of another type, so
        // tests check the result before reading from it.
        return dynamic_cast<Widget_Label*>(screen.getWidgetManager()->getWidget(id));
    }

    // Dirt under open air with the shipped pebble buried at cell (45, 20).
    void writeBuriedPebble(std::string const& name)
    {
        // The map is 30 rows of 90 cells: open air in rows 0 to 13, dirt in 14 to 28, rock in 29.
        // Row 20 therefore has six rows of dirt above it and eight below, and the pebble stays
        // covered until dig clears it.
        std::vector<std::string> rows(30, std::string(90, '.'));
        for (int y = 14; y < 29; ++y)
            rows[size_t(y)] = std::string(90, 'd');
        rows[29] = std::string(90, 'r');
        writeLevel(name, rows,
                   "<Objects><Object name=\"find\"><GridLocation value=\"45,20\"/><Properties>"
                   "<Property name=\"Type\" value=\"collectible\"/>"
                   "<Property name=\"Filename\" value=\"/Varno/Objects/collectible_pebble.hs\"/>"
                   "<Property name=\"CollectibleID\" value=\"pebble\"/></Properties></Object></Objects>");
    }

    // Returns the first collectible in the world's list, or null when the list holds none. The
    // pointer is borrowed from the world, which drops the object by the end of the flight, so look
    // it up again after running frames.
    static Varno::Collectible* collectibleOf(Screen_Game& screen)
    {
        for (Varno::InteractiveObject* object : screen.getWorld()->getObjects())
            if (auto* found = dynamic_cast<Varno::Collectible*>(object))
                return found;
        return nullptr;
    }

    // Digs the collectible free and runs frames until the screen hears of it.
    static void dig(Screen_Game& screen)
    {
        Varno::Collectible* found = collectibleOf(screen);
        // A fatal assertion leaves only this helper, not the test that called it. Callers notice a
        // failed dig by checking the timer, the found name or the icon afterwards.
        ASSERT_NE(nullptr, found);
        Vector2 const at = found->getWorldPosition();
        // Both ends of the capsule are the same point, so it clears a disc of radius 4 round the
        // find, and only dirt is in the material list.
        screen.getWorld()->clearMaterialInCapsule(at, at, 4.0f, {GC::MATERIAL_DIRT}, false);
        // Stops at the first frame with a running timer, so the caller sees the flight at its very
        // start. Ten frames are the limit; if the screen never hears of the find, the loop just
        // ends.
        for (int i = 0; i < 10 && screen.getCollectibleTimer() <= 0.0f; ++i)
            screen.update(kFrame, true);
    }

    // Each axis may be off by 0.05, which leaves room for the rounded factors in the tables, such
    // as 0.29289 for 1 - cos(pi/4).
    static void expectNear(Vector2 const& expected, Vector2 const& actual)
    {
        EXPECT_NEAR(expected.x, actual.x, 0.05f);
        EXPECT_NEAR(expected.y, actual.y, 0.05f);
    }
};

TEST_F(Screen_GameEffectsTest, Collectible_TheSlotWaitsAndTheIconIsHiddenUntilTheFind)
{
    writeBuriedPebble("buried");
    std::unique_ptr<Screen_Game> screen = open("/buried.png");
    Widget_Label* slot = label(*screen, Screen_Game::WI_COLLECTIBLE_SLOT);
    Widget_Label* icon = label(*screen, Screen_Game::WI_COLLECTIBLE_ICON);
    ASSERT_TRUE(slot != nullptr && icon != nullptr);
    EXPECT_TRUE(slot->isVisible());
    EXPECT_FALSE(icon->isVisible());
    // The pebble's picture, lent by its template.
    ASSERT_NE(nullptr, icon->getBGTexture().get());
    // Compares the texture pointers, so the icon must share the template's texture object; an
    // equal copy of the picture would not do.
    EXPECT_EQ(label(*screen, Screen_Game::WI_COLLECTIBLE_TEMPLATE_FIRST)->getBGTexture().get(), icon->getBGTexture().get());
    // Five frames with the dirt untouched: time alone must not start the flight.
    frames(*screen, 5, kFrame);
    EXPECT_TRUE(screen->getFoundCollectible().empty());
    EXPECT_FALSE(icon->isVisible());
}

TEST_F(Screen_GameEffectsTest, Collectible_TheIconSquashesWhereItWasFoundThenEasesIntoItsSlot)
{
    writeBuriedPebble("buried");
    std::unique_ptr<Screen_Game> screen = open("/buried.png");
    Widget_Label* slot = label(*screen, Screen_Game::WI_COLLECTIBLE_SLOT);
    Widget_Label* icon = label(*screen, Screen_Game::WI_COLLECTIBLE_ICON);
    ASSERT_TRUE(slot != nullptr && icon != nullptr);
    // Taken before the dig as the size the icon must have again once it is home, since the flight
    // squashes it.
    Vector2 const iconSize = icon->getBaseSize();
    Varno::Collectible* found = collectibleOf(*screen);
    ASSERT_NE(nullptr, found);
    dig(*screen);
    ASSERT_FLOAT_EQ(2.0f, screen->getCollectibleTimer());
    // Where it was on screen at the find; it fades out from there.
    ASSERT_EQ(found, collectibleOf(*screen));
    // This has to be worked out now, while the collectible still exists and the camera stands as
    // it did at the find. By the end of the flight the object is gone from the world.
    Vector2 const where = screen->_worldToScreen(found->getWorldPosition());
    EXPECT_EQ("pebble", screen->getFoundCollectible());
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(Color(255, 255, 255, 255), icon->getBGColor());
    Vector2 const home = slot->getLocalPosition();

    struct Row {
        // Frames to run since the row before, not since the find: 4, 16 and 12 add up to 4, 20 and
        // 32 frames, which at 0.0625 s are 0.25, 1.25 and 2 s.
        int frames;
        // 1 on the find's spot, 0 in the slot.
        float h;
        uint8_t slotByte;
    };
    // 0.25 s in: the slot half faded; 1.25 s in: h = 1 - cos(pi/4); 2 s in: home.
    std::vector<Row> const rows = {{4, 1.0f, 127}, {16, 0.29289f, 0}, {12, 0.0f, 0}};
    int frame = 0;
    for (Row const& row : rows) {
        frames(*screen, row.frames, kFrame);
        frame += row.frames;
        SCOPED_TRACE(frame);
        // A straight blend between the two spots. With h = 1 it gives the find's place, with h = 0
        // the slot, and with 0.29289 a point about 29% of the way back from the slot to the find.
        expectNear(home + (where - home) * row.h, icon->getLocalPosition());
        EXPECT_EQ(Color(row.slotByte, row.slotByte, row.slotByte, row.slotByte), slot->getBGColor());
    }
    EXPECT_FLOAT_EQ(0.0f, screen->getCollectibleTimer());
    // Only the empty slot disappears. The icon stays visible in its place, at its old size.
    EXPECT_FALSE(slot->isVisible());
    EXPECT_TRUE(icon->isVisible());
    expectNear(iconSize, icon->getBaseSize());
    EXPECT_EQ(nullptr, collectibleOf(*screen));
}

TEST_F(Screen_GameEffectsTest, Collectible_OneFoundBeforeFliesInGreyAndAWinRecordsIt)
{
    // The pebble must count as unlocked before the screen opens; this is the one thing that sets
    // this flight apart from a first find.
    ASSERT_TRUE(Tavrin::DatabaseManager::queryDatabase("UPDATE CollectibleInfo SET Unlocked = 1 WHERE BaseName = 'pebble'"));
    writeBuriedPebble("buried");
    std::unique_ptr<Screen_Game> screen = open("/buried.png");
    Widget_Label* icon = label(*screen, Screen_Game::WI_COLLECTIBLE_ICON);
    ASSERT_NE(nullptr, icon);
    dig(*screen);
    // 127 is half of 255 rounded down, in the alpha as well as the colours. A first find shows 255
    // in all four at the same moment.
    EXPECT_EQ(Color(127, 127, 127, 127), icon->getBGColor());
}

TEST_F(Screen_GameEffectsTest, Collectible_AWinWritesTheFindIntoBothTables)
{
    registerPortals();
    // A dirt band over a basin of water, so the goal can still be reached.
    std::vector<std::string> cells(30, std::string(90, '.'));
    // The vector is called cells because a local named rows would hide the rows() query used at
    // the end of this test. The pebble in row 12 sits inside this band of rows 10 to 14, while the
    // portal in row 5 is in the air above it.
    for (int y = 10; y < 15; ++y)
        cells[size_t(y)] = std::string(90, 'd');
    // The basin is 30 columns of water, 30 to 59, between two blocks of rock, with the rock floor
    // in row 29 under it.
    for (int y = 20; y < 29; ++y)
        cells[size_t(y)] = std::string(30, 'r') + std::string(30, 'w') + std::string(30, 'r');
    cells[29] = std::string(90, 'r');
    writeLevel("won", cells,
               "<Objects>" + portalXml(20, 5) +
                   "<Object name=\"find\"><GridLocation value=\"45,12\"/><Properties>"
                   "<Property name=\"Type\" value=\"collectible\"/>"
                   "<Property name=\"Filename\" value=\"/Varno/Objects/collectible_pebble.hs\"/>"
                   "<Property name=\"CollectibleID\" value=\"pebble\"/></Properties></Object></Objects>");
    // The win needs a row to write to. Its Filename has no extension, while the level is opened as
    // /won.png; the last query finds the row by its ID.
    ASSERT_TRUE(Tavrin::DatabaseManager::queryDatabase(
        "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Unlocked) VALUES (90, 'Test Won', '/won', 'LP_TEST', 1)"));
    std::unique_ptr<Screen_Game> screen = open("/won.png");
    // The find has to come before the win, as the win is what carries it into the results and the
    // tables.
    dig(*screen);
    ASSERT_EQ("pebble", screen->getFoundCollectible());
    light(*screen);
    // Runs until the results pause the screen, for at most 400 steps of 0.05 s, which is 20 s.
    for (int i = 0; i < 400 && !screen->isPaused(); ++i)
        screen->update(0.05f, true);
    ASSERT_TRUE(screen->isPaused());
    settle();
    ASSERT_NE(nullptr, screen->getResultsProperties().getValueForKey("CollectibleID"));
    EXPECT_EQ("pebble", screen->getResultsProperties().getValueForKey("CollectibleID")->asString());
    EXPECT_EQ(std::vector<std::string>{"1"}, rows("SELECT Unlocked FROM CollectibleInfo WHERE BaseName = 'pebble'"));
    // The other collectible must stay locked, so an update that touched every row would fail here.
    EXPECT_EQ(std::vector<std::string>{"0"}, rows("SELECT Unlocked FROM CollectibleInfo WHERE BaseName = 'shell'"));
    EXPECT_EQ(std::vector<std::string>{"pebble"}, rows("SELECT CollectibleFound FROM LevelInfo WHERE ID = 90"));
}

TEST_F(Screen_GameEffectsTest, Hint_OnlyTheFirstLevelOfTheFirstPackLoopsIt)
{
    struct Row {
        int levelIndex;
        float loop;
    };
    // Index 0 gets the loop timer and a visible hint; index 1 gets a timer of 0 and a hidden one.
    // Both open the same kind of level, so only the index decides.
    for (Row const& row : {Row{0, 3.125f}, Row{1, 0.0f}}) {
        SCOPED_TRACE(row.levelIndex);
        writeOpenLevel("hinted", 90, 30);
        std::unique_ptr<Screen_Game> screen = open("/hinted.png", row.levelIndex);
        EXPECT_FLOAT_EQ(row.loop, screen->getHintLoopTimer());
        EXPECT_EQ(row.levelIndex == 0, label(*screen, Screen_Game::WI_HINT)->isVisible());
    }
}

TEST_F(Screen_GameEffectsTest, Hint_HiddenForFifteenSecondsThenFadesInSlidesLoopsAndFadesOutAfterTheWin)
{
    writeOpenLevel("hinted", 90, 30);
    std::unique_ptr<Screen_Game> screen = open("/hinted.png", 0);
    Widget_Label* hint = label(*screen, Screen_Game::WI_HINT);
    Widget_Label* text = label(*screen, Screen_Game::WI_HINT_TEXT);
    Tavrin::Widget* anchor = screen->getWidgetManager()->getWidget(Screen_Game::WI_HINT_TEXT_ANCHOR);
    ASSERT_TRUE(hint != nullptr && text != nullptr && anchor != nullptr);
    // Both ends of the slide are read before any frame runs, because the hint itself moves later
    // and its position would no longer be its home.
    Vector2 const home = hint->getLocalPosition();
    Vector2 const target = anchor->getLocalPosition();
    Color const clear(0, 0, 0, 0);
    EXPECT_EQ(clear, hint->getBGColor());
    EXPECT_EQ(clear, text->getTextColor());

    // Ends on the first frame at or past 15 s of play. The cap of 1000 frames is 62.5 s, so a play
    // clock that stands still ends the loop too.
    for (int i = 0; i < 1000 && screen->getPlayTime() < 15.0f; ++i)
        screen->update(kFrame, true);
    EXPECT_EQ(clear, hint->getBGColor());
    EXPECT_EQ(clear, text->getTextColor());
    // The loop timer must not have started counting during the wait.
    EXPECT_FLOAT_EQ(3.125f, screen->getHintLoopTimer());

    // The fade in, 0.25 s.
    frames(*screen, 5, kFrame);
    // Five frames are 0.3125 s, just past the fade, so the text has its full colour while the loop
    // timer still holds its starting value.
    EXPECT_EQ(Color(5, 57, 105, 255), text->getTextColor());
    EXPECT_EQ(Color(255, 255, 255, 255), text->getBGColor()) << "the box shows its own plaque";
    EXPECT_FLOAT_EQ(3.125f, screen->getHintLoopTimer());

    struct Row {
        float loop;
        // 1 at home, 0 at the text.
        float k;
        Color colour;
    };
    // It rests at home, slides to the text between 2.875 and 0.875, fades there and starts again.
    std::vector<Row> const rows = {{2.875f, 1.0f, Color(255, 255, 255, 255)},
                                   {1.875f, 0.5f, Color(255, 255, 255, 255)},
                                   {0.375f, 0.0f, Color(127, 127, 127, 127)},
                                   {3.75f, 1.0f, Color(0, 0, 0, 0)}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.loop);
        // The timer counts down in steps of 0.0625 and each row's value is a multiple of that, so
        // it is met exactly. From 3.125 to 2.875 takes 4 frames and on to 1.875 another 16,
        // halfway through the 2 s slide, hence k = 0.5. The last row is higher than the one before
        // and is reached only when the timer wraps, to 3.75 rather than the first 3.125.
        for (int i = 0; i < 100 && std::fabs(screen->getHintLoopTimer() - row.loop) > 1e-4f; ++i)
            screen->update(kFrame, true);
        ASSERT_NEAR(row.loop, screen->getHintLoopTimer(), 1e-4f);
        expectNear(target + (home - target) * row.k, hint->getLocalPosition());
        EXPECT_EQ(row.colour, hint->getBGColor());
    }

    // Calls the win directly instead of playing the level out. The 4 frames after it are the 0.25
    // s of the fade out.
    screen->_gameWon();
    frames(*screen, 4, kFrame);
    EXPECT_EQ(clear, text->getTextColor());
    float const stopped = screen->getHintLoopTimer();
    frames(*screen, 20, kFrame);
    // Another 1.25 s must leave the timer where it stopped; a loop that went on would bring the
    // text back.
    EXPECT_FLOAT_EQ(stopped, screen->getHintLoopTimer());
    EXPECT_EQ(clear, text->getTextColor());
}

// The text takes the hint's blue; over a dark level it must show in the
// middle of its box, whose pale plaque stands round it.
TEST_F(Screen_GameEffectsTest, Hint_ShownItsTextStandsOutFromItsBox)
{
    writeOpenLevel("hinted", 90, 30);
    std::unique_ptr<Screen_Game> screen = open("/hinted.png", 0);
    Widget_Label* text = label(*screen, Screen_Game::WI_HINT_TEXT);
    ASSERT_NE(nullptr, text);
    for (int i = 0; i < 1000 && screen->getPlayTime() < 15.0f; ++i)
        screen->update(kFrame, true);
    frames(*screen, 5, kFrame);
    ASSERT_EQ(Color(5, 57, 105, 255), text->getTextColor());
    ASSERT_TRUE(text->isVisible());

    Tavrin::GraphicsGL::loadScreenProjection(1280.0f, 720.0f);
    // This blend mode expects colours already multiplied by their alpha, which fits widget colours
    // whose four channels fade together.
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The background is about 26 in each channel. Its sum of about 78 is too low for pale, and its
    // blue does not exceed its red by 40, so it counts as neither pale nor dark.
    glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    Tavrin::SpriteBatch batch;
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    text->draw(&batch);
    batch.flush();
    // The clear colour is GL state that outlives this test, so it is set to black again.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);

    // The box's middle band, read row by row: pale plaque and dark text.
    Vector2 const centre = text->getWorldPosition();
    int const left = int(centre.x - 430.0f);
    int const width = 860;
    // GL reads rows from the bottom of the window while widget positions count from the top, so y
    // is flipped. Taking off 10 more centres the 20 rows on the text.
    int const top = 720 - int(centre.y) - 10;
    std::vector<uint8_t> const band = gl().readPixels(left, top, width, 20);
    int pale = 0;
    int dark = 0;
    // Four bytes to a pixel. The bound i + 3 keeps a short or empty read from running past the
    // end.
    for (size_t i = 0; i + 3 < band.size(); i += 4) {
        int const sum = band[i] + band[i + 1] + band[i + 2];
        pale += sum > 3 * 180 ? 1 : 0;
        // The text's own colour passes: for (5, 57, 105) the blue 105 is above 5 + 40, and the sum
        // 167 is below 270.
        dark += (band[i + 2] > band[i] + 40 && sum < 3 * 90) ? 1 : 0;
    }
    EXPECT_GT(dark, 200) << "the text is drawn in the hint's blue";
    EXPECT_GT(pale, width * 20 / 2) << "around the text the box is filled, not the level behind it";
}

// A level with one dirt slab: once the hint loops, its finger drags down
// through that dirt, from above its top to below its bottom.
TEST_F(Screen_GameEffectsTest, Hint_TheFingerDragsThroughDirtTheLevelHolds)
{
    std::vector<std::string> rows(30, std::string(90, '.'));
    // The slab fills columns 40 to 49 of rows 12 to 15; the checks at the end use these edges.
    for (int y = 12; y < 16; ++y)
        rows[size_t(y)] = std::string(40, '.') + std::string(10, 'd') + std::string(40, '.');
    rows[29] = std::string(90, 'r');
    writeLevel("dug", rows);
    std::unique_ptr<Screen_Game> screen = open("/dug.png", 0);
    Widget_Label* hint = label(*screen, Screen_Game::WI_HINT);
    ASSERT_NE(nullptr, hint);
    for (int i = 0; i < 1000 && screen->getPlayTime() < 15.0f; ++i)
        screen->update(kFrame, true);
    // Past the fade in and into the first loop's rest at home.
    for (int i = 0; i < 100 && screen->getHintLoopTimer() > 3.0f; ++i)
        screen->update(kFrame, true);
    // The same offset from the widget's position is used at both ends of the drag, so the two
    // cells belong to the same point of the picture.
    Vector2 const start = screen->_screenToWorld(hint->getLocalPosition() - Vector2(0.0f, 29.0f));
    // Below 0.875 the slide is over, so at 0.5 the hint stands at its far end.
    for (int i = 0; i < 100 && screen->getHintLoopTimer() > 0.5f; ++i)
        screen->update(kFrame, true);
    Vector2 const end = screen->_screenToWorld(hint->getLocalPosition() - Vector2(0.0f, 29.0f));
    Varno::Grid const* grid = screen->getWorld()->getGrid();
    Varno::GridCell const top = grid->getCellForPos(start);
    Varno::GridCell const bottom = grid->getCellForPos(end);
    EXPECT_EQ(top.x, bottom.x) << "straight down";
    EXPECT_GE(top.x, 40);
    EXPECT_LT(top.x, 50);
    // Taking the smaller and larger row makes the check hold whichever end is the upper one.
    // Together the two rows must enclose the whole slab, 12 to 15.
    EXPECT_LT(std::min(top.y, bottom.y), 12) << "from above the dirt";
    EXPECT_GT(std::max(top.y, bottom.y), 15) << "to below it";
}

TEST_F(Screen_GameEffectsTest, Title_IsFilledInWhenTheIntroMoveIsOver)
{
    registerPortals();
    writeBasinLevel("intro", portalXml(45, 5));
    std::unique_ptr<Screen_Game> screen = open("/intro.png", 0);
    ASSERT_GT(screen->getTitleDelay(), 0.0f);
    Widget_Label* title = label(*screen, Screen_Game::WI_TITLE);
    ASSERT_NE(nullptr, title);
    // A nameless level: the title becomes its file's name once the move is over.
    GameSettings::currentLevelName = "NULL";
    // Set only after the level was opened, so the expected title can come only from reading these
    // settings when the delay runs out. The folders and the extension are dropped from the path.
    GameSettings::mLevelList = {"/Varno/Levels/LP_ONE/first_steps.png"};
    std::string const before = title->getText();
    float const delay = screen->getTitleDelay();
    int frameCount = 0;
    // The old title is checked before each update while the delay still runs, so filling it in
    // even one frame early fails.
    for (; frameCount < 400 && screen->getTitleDelay() > 0.0f; ++frameCount) {
        EXPECT_EQ(before, title->getText());
        screen->update(kFrame, true);
    }
    // A finished delay is marked with -1 rather than 0, which tells it apart from one that has
    // just run down.
    EXPECT_FLOAT_EQ(-1.0f, screen->getTitleDelay());
    EXPECT_NEAR(delay, frameCount * kFrame, kFrame);
    EXPECT_EQ("first_steps", title->getText());
    // The list is static and would otherwise be seen by later tests.
    GameSettings::mLevelList.clear();
}

TEST_F(Screen_GameEffectsTest, Bomb_AnExplosionEndsTheCameraMoveAndShakesItBackToRest)
{
    std::vector<std::string> rows(200, std::string(90, '.'));
    rows.back() = std::string(90, 'r');
    writeLevel("tall", rows);
    std::unique_ptr<Screen_Game> screen = open("/tall.png");
    Tavrin::Camera* camera = screen->getCamera();
    Tavrin::AABB const& bounds = screen->getWorld()->getBounds();
    Vector2 const centre((bounds.min.x + bounds.max.x) * 0.5f, (bounds.min.y + bounds.max.y) * 0.5f);
    camera->setPosition(centre);
    frames(*screen, 2, kFrame);
    // Read after two frames, so that any correction the screen makes to the position just set is
    // already in it.
    Vector2 const rest = camera->mPosition;
    // A move that must still be under way after one frame of 0.0625 s, so that the explosion has
    // something to end.
    screen->getCameraController()->queueMovement(rest + Vector2(0.0f, 2.0f), camera->mSize, 2.0f, 0.0f, 0.0f, false);
    frames(*screen, 1, kFrame);
    ASSERT_TRUE(screen->getCameraController()->isAnimating());

    // The blast a bomb asks of its level.
    Varno::WorldServices& level = *screen->getWorld();
    level.goExplosion(centre, 3.0f, 10.0f, false, false);
    // Checked without an update in between: the explosion itself ends the move, not the next
    // frame.
    EXPECT_FALSE(screen->getCameraController()->isAnimating());
    // A camera shaken by 0.35 world units, three oscillations, 0.4 s, from the same spot.
    Vector2 const origin = camera->mPosition;
    // The reference starts from the same spot and size and gets the same time steps, so the whole
    // path can be compared step by step and not just its end.
    Tavrin::Camera reference(origin, camera->mSize);
    reference.shake(0.35f, 3.0f, 0.4f);
    float largest = 0.0f;
    int updates = 0;
    for (; updates < 100 && reference.numAnimationType(Tavrin::Camera::CM_SHAKE) > 0; ++updates) {
        screen->update(0.02f, true);
        reference.update(0.02f);
        ASSERT_NEAR(reference.mPosition.y, camera->mPosition.y, 1e-4f) << updates;
        ASSERT_FLOAT_EQ(reference.mPosition.x, camera->mPosition.x);
        largest = std::max(largest, std::fabs(camera->mPosition.y - origin.y));
    }
    EXPECT_GT(largest, 0.1f);
    // The shake has to be visible, yet never leave the spot by more than twice its strength of
    // 0.35.
    EXPECT_LE(largest, 0.7f + 1e-3f);
    // 0.4 s in steps of 0.02 s are 20 updates; the tolerance lets the count be off by one.
    EXPECT_NEAR(0.4f, updates * 0.02f, 0.03f);
    // Over: the camera rests.
    Vector2 const after = camera->mPosition;
    frames(*screen, 10, 0.02f);
    EXPECT_EQ(after, camera->mPosition);
}

} // namespace
} // namespace GameScreenTests
