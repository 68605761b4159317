// The screen navigation over a stack of probe screens: the stack before and
// after the flush, the transitions committed with their durations and
// options, the lists pushed and the menu background's slides.
#include "game/app/ScreenSettings.h"

#include "engine/core/DatabaseManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/screens/GameScreen.h"
#include "engine/screens/ScreenManager.h"
#include "engine/screens/Transition.h"
#include "engine/screens/TransitionLoader.h"
#include "game/app/AnimatedBackground.h"
#include "game/app/GameSettings.h"
#include "support/FileSearchFront.h"
#include "support/FileText.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "support/TextTables.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::ScreenManager;
using Tavrin::Vector2;
using Varno::GameSettings;
using Varno::ScreenSettings;

// Runs the ScreenSettings navigation calls against the static ScreenManager, with a loader that
// builds probe screens and a factory that builds recording transitions. A test calls start() to
// build a known stack, makes one navigation call, then calls settle() so that queued changes take
// effect. It then compares the stack, the transitions in gCommitted, the slides in gSlides and the
// property lists kept by the probes. The two logs and the engine's settings are shared by the
// tests, so start() empties the logs and the fixture saves and restores the settings.
struct Slide {
    Vector2 direction;
    float duration;
    bool flag;
};

// Slides asked of every menu background since the test began.
std::vector<Slide> gSlides;

// An inert screen that keeps the property list it was given. listAt() casts to this type to read
// the list back.
class ProbeScreen : public Tavrin::GameScreen {
public:
    explicit ProbeScreen(unsigned int type) : Tavrin::GameScreen(type) {}
    void enter() override {}
    void exit() override {}
    void update(float, bool) override {}
    void draw(int) override {}
    // Assignment replaces the whole list, so received holds the keys of the last load only and
    // nothing merged from earlier ones.
    void loadPropertyList(PropertyList const& parameters) override { received = parameters; }
    PropertyList received;
};

// Adds the animate() interface to a probe and logs the request without moving anything. The log is
// shared by all instances, so it shows how many slides were asked for and in what order, but not
// which instance received them.
class ProbeBackground : public ProbeScreen, public Varno::AnimatedBackground {
public:
    ProbeBackground() : ProbeScreen(Varno::ST_MENU_BACKGROUND) {}
    void animate(Vector2 const& direction, float duration, bool flag) override
    {
        gSlides.push_back(Slide{direction, duration, flag});
    }
};

// Loader callback: reads the requested type from the record and hands the new screen back through
// record->screen. The type goes to the constructor so that getName() returns it later in stack().
void loadProbe(void* data)
{
    auto* record = static_cast<ScreenManager::ScreenLoaderCallbackParameters*>(data);
    // Other types, the settings background 526 among them, become plain probes that cannot log a
    // slide. Rows that start without the menu background therefore expect an empty slide list.
    if (record->name == Varno::ST_MENU_BACKGROUND)
        record->screen = new ProbeBackground();
    else
        record->screen = new ProbeScreen(record->name);
}

// One setup() call on a transition. The options stay empty when the overload without a list was
// used.
struct Committed {
    unsigned int id;
    float duration;
    PropertyList options;
};

// Filled in the order of the setup() calls, which is the order Case::transitions is compared with.
std::vector<Committed> gCommitted;

// Covers at its first update and is done at its second.
class RecordingTransition : public Tavrin::Transition {
public:
    explicit RecordingTransition(unsigned int id) : mId(id) {}
    // Storing an empty list makes a row that expects option keys fail if the transition was set up
    // without options.
    void setup(float duration) override { gCommitted.push_back(Committed{mId, duration, PropertyList()}); }
    void setup(float duration, PropertyList const& options) override
    {
        gCommitted.push_back(Committed{mId, duration, options});
    }
    // Elapsed time is ignored: the first call returns 2 and later ones return 4. A transition set
    // up for 1.0 second therefore ends after as many updates as one set up for 0.5.
    unsigned int update(float) override { return ++mUpdates == 1 ? 2 : 4; }
    void draw() override {}

private:
    unsigned int mId;
    int mUpdates = 0;
};

// Answers for whatever id the record asks for, so the id that ScreenSettings chose ends up in the
// log.
void makeRecordingTransition(void* data)
{
    auto* record = static_cast<Tavrin::TransitionLoader::TransitionCallbackParameters*>(data);
    record->transition = new RecordingTransition(record->name);
}

// Swaps in the probe loader, the recording factory, a fixed screen size and a caption text, and
// puts the engine's static state back afterwards.
class ScreenSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSavedSize = Tavrin::ScreenCoord::sScreenSize;
        // The caption options in the table expect fontScale 1.0, which depends on this width. At a
        // width of 544 the scale would be 0.75.
        Tavrin::ScreenCoord::sScreenSize = Vector2(1280, 720);
        mSavedFactories = Tavrin::TransitionLoader::mTransitionFunctions;
        // Inserted at the front, ahead of the factories already registered. The list was copied
        // just before, so the copy lacks this entry and can be put back whole.
        Tavrin::TransitionLoader::mTransitionFunctions.insert(
            Tavrin::TransitionLoader::mTransitionFunctions.begin(),
            Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&makeRecordingTransition)));
        // Kept in a member because removeScreenLoader() needs the same callback again in
        // TearDown().
        mLoader = Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&loadProbe));
        ScreenManager::addScreenLoader(50, mLoader);
        // The caption rows compare fontText with this exact string, so the entry has to exist in
        // the current language before a transition is prepared.
        TestSupport::addTexts(Tavrin::TextManager::getCurrentLanguage(), {{"LOADING", "Loading..."}});
        // Some tests overwrite these two globals to steer the navigation, so both are saved here.
        mSavedPackIndex = GameSettings::currentLevelPackIndex;
        mSavedLevelName = GameSettings::currentLevelName;
    }
    void TearDown() override
    {
        // Empties the stack first, while the probe loader and the recording factory are still
        // registered for the updates this runs.
        start({});
        ScreenManager::removeScreenLoader(mLoader);
        Tavrin::TransitionLoader::mTransitionFunctions = mSavedFactories;
        Tavrin::ScreenCoord::sScreenSize = mSavedSize;
        Tavrin::TextManager::clearAll();
        // Closing here rather than in the test that opens the database also covers a test body
        // left early by a failed ASSERT.
        Tavrin::DatabaseManager::closeDatabase();
        GameSettings::currentLevelPackIndex = mSavedPackIndex;
        GameSettings::currentLevelName = mSavedLevelName;
        gSlides.clear();
        gCommitted.clear();
    }

    // The stack as given, with nothing committed or asked of any background yet.
    void start(std::vector<unsigned int> const& stack)
    {
        // Leftovers from the previous case go first, so the stack ends up as exactly the given
        // types. They are pushed bottom first: {519, 531} leaves 531 on top.
        ScreenManager::popAllScreens();
        for (unsigned int type : stack)
            ScreenManager::pushScreen(type);
        ScreenManager::commitScreenChanges();
        settle();
        // The logs are cleared after settling, not before, since building the stack may itself set
        // up transitions or ask for slides.
        gSlides.clear();
        gCommitted.clear();
    }

    // Ten updates of 0.1, about one second in all. The recording transitions count updates and not
    // time, so this leaves room for the two transitions that some rows commit.
    void settle()
    {
        for (int i = 0; i < 10; ++i)
            ScreenManager::update(0.1f);
    }

    // Reads the types from index 0, the bottom, up to the first index without a screen. The result
    // can be compared directly with the before and after lists of a Case.
    static std::vector<unsigned int> stack()
    {
        std::vector<unsigned int> types;
        for (int i = 0; ScreenManager::getScreenAt(i) != nullptr; ++i)
            types.push_back(ScreenManager::getScreenAt(i)->getName());
        return types;
    }

    // The cast holds because loadProbe() builds a ProbeScreen or a class derived from it for each
    // type. The index must lie within the stack, and the reference is good only while that screen
    // lives.
    static PropertyList const& listAt(int index)
    {
        return static_cast<ProbeScreen*>(ScreenManager::getScreenAt(index))->received;
    }

    // Each expected key is there with the same kind and text.
    static void expectHas(PropertyList const& actual, PropertyList const& expected)
    {
        // Only expected keys are looked up: extra keys in the actual list pass, and an empty
        // expected list passes too. Keys that must be missing are therefore checked separately
        // with keyExists().
        for (auto const& entry : expected) {
            SCOPED_TRACE(entry.first);
            Property const* found = actual.getValueForKey(entry.first);
            // A failed ASSERT leaves this helper only. The remaining keys are skipped, but the
            // calling test goes on.
            ASSERT_NE(nullptr, found);
            // The kind is compared as well as the text, because values of different kinds can have
            // the same text.
            EXPECT_EQ(entry.second.getType(), found->getType());
            EXPECT_EQ(entry.second.asString(), found->asString());
        }
    }

    Tavrin::SharedPtr<Tavrin::Callback> mLoader;
    std::vector<Tavrin::SharedPtr<Tavrin::Callback>> mSavedFactories;
    Vector2 mSavedSize;
    int mSavedPackIndex = -1;
    std::string mSavedLevelName;
};

// Lets a property list be written inline in the table, as pairs of key and value.
PropertyList list(std::vector<std::pair<std::string, Property>> const& entries)
{
    PropertyList out;
    for (auto const& entry : entries)
        out.setValueForKey(entry.first, entry.second);
    return out;
}

// One row of the navigation table: a starting stack, a call, and what must be seen once the call
// has settled.
struct Case {
    char const* name;
    std::vector<unsigned int> before;
    // Runs after start(), so a row can also set a global here just before it navigates.
    std::function<void()> go;
    std::vector<unsigned int> after;
    std::vector<unsigned int> transitions; // ids, in commit order
    // Must match each transition of the row. Rows without transitions carry 0.0f, which is then
    // not compared.
    float duration;
    PropertyList options;                  // keys every committed transition has
    // Looked up in the transitions' options, not in the list pushed to the top screen.
    std::vector<std::string> absentOptions;
    PropertyList topList;                  // keys the top screen was pushed with
    // The count must match as well, so an empty list means that no slide was asked for.
    std::vector<Slide> slides;
};

TEST_F(ScreenSettingsTest, EveryOperationLeavesItsStackTransitionsListsAndSlides)
{
    Property const up(Vector2(0.0f, -1.0f));
    Property const down(Vector2(0.0f, 1.0f));
    // The options shared by the transitions that show the loading text. Rows add their own keys
    // with the helper below.
    PropertyList const caption = list({{"fontName", Property("outlined")},
                                       {"fontText", Property("Loading...")},
                                       {"fontScale", Property(1.0f)},
                                       {"fontPosition", Property(Vector2(0.5f, 0.8f))},
                                       {"fontColor", Property(Tavrin::Color(84, 129, 128, 255))},
                                       {"pauseLength", Property(0)}});
    // The base is taken by value, so adding keys for one row leaves caption unchanged for the
    // others.
    auto with = [](PropertyList base, std::vector<std::pair<std::string, Property>> const& more) {
        for (auto const& entry : more)
            base.setValueForKey(entry.first, entry.second);
        return base;
    };
    // Read the first row like this: over [519, 531], goLevelSelect(true) swaps 531 for 517 and
    // keeps 519. It commits one transition, id 5, lasting 1.0 with slideDirection (0, -1). The new
    // top screen gets AnimateDirection (0, 1) for 0.5, and the background that stayed is asked for
    // one slide along (0, 1) lasting 1.0.
    std::vector<Case> const cases = {
        {"goLevelSelect(true) over [519, 531]", {519, 531}, [] { ScreenSettings::goLevelSelect(true); }, {519, 517},
         {5}, 1.0f, with(caption, {{"slideDirection", up}, {"numScreensInStack", Property(1)}}),
         {"widgetSlideIn"}, list({{"AnimateDirection", down}, {"AnimateDuration", Property(0.5f)}}),
         {{Vector2(0, 1), 1.0f, false}}},
        {"goChapterSelect(true, l) from [518]", {518},
         [] { ScreenSettings::goChapterSelect(true, list({{"Chapter", Property(7)}})); }, {519, 531}, {1, 5}, 1.0f,
         with(caption, {{"slideDirection", up}, {"widgetSlideIn", Property(0)}}), {},
         list({{"Chapter", Property(7)}, {"AnimateDirection", down}}), {}},
        {"a menu type already stacked", {519, 531, 517},
         [] { ScreenSettings::goChapterSelect(false, PropertyList()); }, {519, 531}, {1}, 0.5f, caption,
         {"slideDirection"}, list({{"AnimateDirection", up}}), {}},
        {"a puppet show below the chapter select", {519, 523},
         [] {
             // The pushed list is expected to hold the index plus one: 2 here gives
             // DollyToPackIndex 3. The value stays set for the rows that follow, until TearDown()
             // restores it.
             GameSettings::currentLevelPackIndex = 2;
             ScreenSettings::goChapterSelect(false, PropertyList());
         },
         {519, 531}, {5}, 1.0f, caption, {}, list({{"DollyToPackIndex", Property(3)}}),
         {{Vector2(0, -1), 1.0f, false}}},
        {"goGame from [522]", {522}, [] { ScreenSettings::goGame(list({{"Level", Property("a.png")}})); }, {513},
         {4}, 0.5f, with(caption, {{"irisTextureName", Property("/Varno/Textures/ui_iris.png")}}), {},
         list({{"Level", Property("a.png")}}), {}},
        {"goGame over [519, 517]", {519, 517}, [] { ScreenSettings::goGame(PropertyList()); }, {513}, {1, 5}, 1.0f,
         with(caption, {{"slideDirection", up}, {"widgetSlideOut", Property(0)}}), {}, PropertyList(),
         {{Vector2(0, 1), 1.0f, false}}},
        {"goGame with a game screen below", {513, 520}, [] { ScreenSettings::goGame(PropertyList()); }, {513}, {1},
         0.5f, caption, {}, PropertyList(), {}},
        {"goMainMenu(true)", {519, 531}, [] { ScreenSettings::goMainMenu(true); }, {518}, {}, 0.0f, PropertyList(),
         {}, list({{"FirstLoad", Property(1)}}), {}},
        {"goMainMenu(false) over the menu background", {519, 531}, [] { ScreenSettings::goMainMenu(false); }, {518},
         {1, 5}, 1.0f, with(caption, {{"widgetSlideOut", Property(0)}}), {"slideDirection", "FirstLoad"},
         PropertyList(), {{Vector2(0, -1), 1.0f, false}}},
        {"goMainMenu(false) from the settings", {526, 525}, [] { ScreenSettings::goMainMenu(false); }, {518},
         {1, 5}, 1.0f, with(caption, {{"widgetSlideOut", Property(0)}}), {}, list({{"PlayIntro", Property(0)}}),
         {}},
        {"goMainMenu(false) from the game", {513}, [] { ScreenSettings::goMainMenu(false); }, {518}, {1}, 0.5f,
         caption, {}, PropertyList(), {}},
        {"goSettings from [518]", {518}, [] { ScreenSettings::goSettings(true, PropertyList()); }, {526, 525},
         {1, 5}, 1.0f, with(caption, {{"slideDirection", up}, {"widgetSlideIn", Property(0)}}), {}, PropertyList(),
         {}},
        {"goCredits over the settings background", {526, 525}, [] { ScreenSettings::goCredits(false); }, {526, 504},
         {5}, 1.0f, with(caption, {{"slideDirection", down}}), {"widgetSlideIn"}, PropertyList(), {}},
        {"goTutorial(true)", {519, 531}, [] { ScreenSettings::goTutorial(true); }, {519, 536}, {5}, 1.0f,
         with(caption, {{"slideDirection", up}}), {}, list({{"FromMainMenu", Property(1)}}),
         {{Vector2(0, 1), 1.0f, false}}},
        {"goLevelResults", {513}, [] { ScreenSettings::goLevelResults(PropertyList()); }, {513, 522}, {4}, 0.5f,
         caption, {}, PropertyList(), {}},
        {"goGameMenu", {513}, [] { ScreenSettings::goGameMenu(list({{"Paused", Property(1)}})); }, {513, 520}, {},
         0.0f, PropertyList(), {}, list({{"Paused", Property(1)}}), {}},
        {"goEditorLevelSelect from [518]", {518}, [] { ScreenSettings::goEditorLevelSelect(PropertyList()); },
         {509}, {1}, 0.5f, caption, {}, PropertyList(), {}},
        {"goEditorLevelSelect over itself", {509, 508}, [] { ScreenSettings::goEditorLevelSelect(PropertyList()); },
         {509}, {}, 0.0f, PropertyList(), {}, PropertyList(), {}},
        {"goCollectibles", {517}, [] { ScreenSettings::goCollectibles(12); }, {517, 524}, {}, 0.0f, PropertyList(),
         {}, list({{"NextScreen", Property(503)}, {"WidgetPressed", Property(12)}, {"CurrentScreen", Property(517)},
                   {"BackgroundColor", Property(Tavrin::Color(0, 95, 99, 255))}}),
         {}},
        {"goAchievements", {518}, [] { ScreenSettings::goAchievements(3); }, {518, 524}, {}, 0.0f, PropertyList(),
         {}, list({{"NextScreen", Property(500)}, {"OrbIcon", Property("ui_orb_icon_ach.png")},
                   {"BackgroundColor", Property(Tavrin::Color(21, 90, 129, 255))}, {"CurrentScreen", Property(518)}}),
         {}},
        {"refreshStack(l, 0, true) on [519, 531, 523]", {519, 531, 523},
         [] { ScreenSettings::refreshStack(list({{"ReloadFonts", Property(1)}}), 0, true); }, {519, 531, 523}, {1},
         0.5f, caption, {}, list({{"ReloadFonts", Property(1)}}), {}},
        {"refreshStack(l, 1, false) drops the top", {519, 531, 505},
         [] { ScreenSettings::refreshStack(PropertyList(), 1, false); }, {519, 531}, {1}, 0.5f,
         list({{"pauseLength", Property(0)}}), {"fontText"}, PropertyList(), {}},
    };
    // The rows share one test body, so each calls start() again, and the trace puts the row's name
    // into failure messages.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.before);
        c.go();
        // Nothing changes before the flush.
        EXPECT_EQ(c.before, stack());
        // No explicit commit follows the navigation call: these updates alone must bring the new
        // stack into place.
        settle();
        EXPECT_EQ(c.after, stack());
        std::vector<unsigned int> ids;
        for (Committed const& t : gCommitted)
            ids.push_back(t.id);
        EXPECT_EQ(c.transitions, ids);
        // Duration and options apply to each transition of the row. With ids {1, 5}, both must
        // last 1.0 and both must carry the expected keys.
        for (Committed const& t : gCommitted) {
            EXPECT_FLOAT_EQ(c.duration, t.duration);
            expectHas(t.options, c.options);
            for (std::string const& key : c.absentOptions)
                EXPECT_FALSE(t.options.keyExists(key)) << key;
        }
        // The top screen sits at the last index, size minus one. An empty expected stack has no
        // top to look at.
        if (!c.after.empty())
            expectHas(listAt(static_cast<int>(c.after.size()) - 1), c.topList);
        // Fatal because the loop below indexes c.slides by the length of gSlides. A mismatch ends
        // the whole test, later rows included.
        ASSERT_EQ(c.slides.size(), gSlides.size());
        for (size_t i = 0; i < gSlides.size(); ++i) {
            EXPECT_EQ(c.slides[i].direction, gSlides[i].direction);
            EXPECT_FLOAT_EQ(c.slides[i].duration, gSlides[i].duration);
            EXPECT_EQ(c.slides[i].flag, gSlides[i].flag);
        }
    }
}

TEST_F(ScreenSettingsTest, ChapterSelectPushesTheBackgroundWithItsSlide)
{
    // With 518 alone there is no menu background to slide, so one is pushed and its direction
    // arrives in its property list instead of through animate(). The table checks only the top
    // screen's list, so the bottom one is checked here.
    start({518});
    ScreenSettings::goChapterSelect(true, PropertyList());
    settle();
    ASSERT_EQ((std::vector<unsigned int>{519, 531}), stack());
    expectHas(listAt(0), list({{"AnimateDirection", Property(Vector2(0, 1))}, {"AnimateDuration", Property(0.5f)}}));
}

TEST_F(ScreenSettingsTest, RefreshStackPushesNewScreens)
{
    start({519, 531, 523});
    // A mark planted by hand in the middle screen. It would survive if the same probe stayed and
    // got no new list. The type numbers cannot show this, as the stack reads [519, 531, 523]
    // before and after.
    static_cast<ProbeScreen*>(ScreenManager::getScreenAt(1))->received.setValueForKey("Old", Property(1));
    ScreenSettings::refreshStack(PropertyList(), 0, true);
    settle();
    EXPECT_FALSE(listAt(1).keyExists("Old"));
}

TEST_F(ScreenSettingsTest, CaptionScaleFollowsTheScreenWidth)
{
    struct Row {
        float width;
        float scale;
    };
    // The scale stays at 1.0 from 768 upwards and at 0.5 from 320 downwards. 544 is halfway
    // between those widths and gives 0.75, halfway between the scales.
    for (Row const row : {Row{1280, 1.0f}, Row{768, 1.0f}, Row{544, 0.75f}, Row{320, 0.5f}, Row{200, 0.5f}}) {
        SCOPED_TRACE(row.width);
        Tavrin::ScreenCoord::sScreenSize = Vector2(row.width, 720);
        PropertyList options;
        // Fills a local list directly, so no screen or transition is involved.
        ScreenSettings::_setDefaultTransitionProperties(options, true);
        EXPECT_FLOAT_EQ(row.scale, options["fontScale"].asFloat());
    }
}

TEST_F(ScreenSettingsTest, PayoffShowsTheShowWhenItsFileExistsElseTheChapterSelect)
{
    TestSupport::TempDir content;
    // Declared after the directory whose path it uses. Locals are destroyed in reverse order, so
    // it goes first even when a failed ASSERT leaves the test early.
    std::unique_ptr<TestSupport::FileSearchFront> prefix(new TestSupport::FileSearchFront(content.path()));

    // In the first round the temporary directory is still empty, so the chapter select is
    // expected. Pack 3 becomes DollyToPackIndex 4, one more than the argument.
    start({513});
    ScreenSettings::goPayoff(3);
    settle();
    EXPECT_EQ((std::vector<unsigned int>{519, 531}), stack());
    expectHas(listAt(1), list({{"DollyToPackIndex", Property(4)}}));

    // The same call is repeated with the same argument, so the new file is what changes the
    // outcome. Its name carries the number passed to goPayoff().
    content.write("/Varno/Payoffs/payoff_3.puppetshow", "<PuppetShow/>");
    start({513});
    ScreenSettings::goPayoff(3);
    settle();
    EXPECT_EQ(std::vector<unsigned int>{523}, stack());
    expectHas(listAt(0), list({{"PuppetShowFile", Property("/Varno/Payoffs/payoff_3.puppetshow")}}));
    // start() cleared the log between the rounds, so this counts the second payoff alone. It is
    // fatal because the next line reads the first entry.
    ASSERT_EQ(1u, gCommitted.size());
    EXPECT_EQ(4u, gCommitted[0].id);

    prefix.reset();
}

TEST_F(ScreenSettingsTest, CollectiblesWithTypeFindTheCurrentBonusLevelsKind)
{
    TestSupport::TempDir dir;
    std::string const path = dir.file("save.db");
    // In SQL a doubled quote stands for one, so the level is stored as Tom's Pool with a file name
    // ending in tom's. The second collectible, of type 5, belongs to a file ending in tom: a
    // lookup that cut the name at the apostrophe would find 5 instead of 2.
    ASSERT_TRUE(TestSupport::TestDatabase::make(
        path, {TestSupport::readWholeFile(VARNO_SEED_SQL),
               "INSERT INTO LevelInfo (ID, Name, Filename, PackName, IsBonus) VALUES "
               "(920, 'Tom''s Pool', '/Varno/Levels/LP_BONUS/tom''s', 'LP_BONUS', 1)",
               "INSERT INTO CollectibleInfo (ID, Type, BaseName, LevelFile) VALUES "
               "(20, 2, 'toms', '/Varno/Levels/LP_BONUS/tom''s'), (21, 5, 'other', '/Varno/Levels/LP_BONUS/tom')"}));
    ASSERT_TRUE(Tavrin::DatabaseManager::openDatabase(path));
    struct Row {
        std::string level;
        bool ofCurrent;
        int type; // -1: no key
    };
    // A level found in neither insert, such as Nowhere, still expects the key with value 0. The
    // last row repeats the first level with the flag off and expects no key at all.
    std::vector<Row> const rows = {
        // The first pack's row of keepsakes opens the garden.
        {"LEVEL_OOZE_GARDEN", true, 0},
        {"LEVEL_FIRST_DROPS", true, 0},
        {"Nowhere", true, 0},
        {"Tom's Pool", true, 2},
        {"LEVEL_OOZE_GARDEN", false, -1},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.level);
        start({513});
        // goCollectiblesWithType() is not passed the level, so it has to be set here before the
        // call.
        GameSettings::currentLevelName = row.level;
        ScreenSettings::goCollectiblesWithType(4, row.ofCurrent);
        settle();
        // Fatal because listAt(1) below needs a second screen on the stack.
        ASSERT_EQ((std::vector<unsigned int>{513, 524}), stack());
        PropertyList const& pushed = listAt(1);
        expectHas(pushed, list({{"NextScreen", Property(503)}, {"WidgetPressed", Property(4)}}));
        // A missing key and a key with value 0 are different results, so -1 selects a check for
        // absence.
        if (row.type < 0)
            EXPECT_FALSE(pushed.keyExists("BonusLevelType"));
        else
            expectHas(pushed, list({{"BonusLevelType", Property(row.type)}}));
    }
}

} // namespace
