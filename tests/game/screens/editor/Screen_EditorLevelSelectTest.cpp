// The editor's level browser on the built content: the listing it asks for,
// the rows and icons a reply makes, a later reply that replaces them, the two
// views, the folder steps, and the level it opens in the editor or plays.
#include "game/screens/editor/Screen_EditorLevelSelect.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/Message.h"
#include "engine/graphics/TextureManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_IconList.h"
#include "engine/widgets/Widget_PushButton.h"
#include "engine/widgets/Widget_ScrollableGroup.h"
#include "engine/widgets/Widget_Toggle.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"
#include "support/ProbeScreen.h"
#include "support/GameMessageLog.h"
#include "support/MediaCallLog.h"
#include "support/SettingsScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Tavrin::PropertyList;
using Tavrin::ScreenManager;
using Tavrin::Vector2;
using Varno::GameSettings;
using Varno::Screen_EditorLevelSelect;
typedef Screen_EditorLevelSelect Browser;

class Screen_EditorLevelSelectTest : public TestSupport::SettingsScreenFixture {
protected:
    void SetUp() override
    {
        SettingsScreenFixture::SetUp();
        build(Varno::ST_EDITOR_LEVEL_SELECT, [] { return new Screen_EditorLevelSelect(); });
        // The chosen index and the level list are globals that outlive a screen, so they are reset
        // on both sides of a test. -1 means that no level is chosen.
        GameSettings::currentLevelIndex = -1;
        GameSettings::mLevelList.clear();
    }
    void TearDown() override
    {
        // The base goes first, so that the globals are reset after its teardown and nothing it
        // does can leave a value in them.
        SettingsScreenFixture::TearDown();
        GameSettings::currentLevelIndex = -1;
        GameSettings::mLevelList.clear();
    }

    // The browser on a folder path, its request answered with nothing yet.
    Browser* open(std::vector<std::string> const& folders, bool editMode = false)
    {
        // The path is spread over numbered keys: {"pack1", "bonus"} becomes Folder0 = pack1,
        // Folder1 = bonus and FolderSize = 2. At the top folder none of these keys is set.
        PropertyList parameters;
        for (size_t i = 0; i < folders.size(); ++i)
            parameters.setValueForKey("Folder" + std::to_string(i), Tavrin::Property(folders[i]));
        if (!folders.empty())
            parameters.setValueForKey("FolderSize", Tavrin::Property(int(folders.size())));
        // Without this key the browser opens with its play toggle on.
        if (editMode)
            parameters.setValueForKey("EditMode", Tavrin::Property(1));
        Varno::ScreenSettings::goEditorLevelSelect(parameters);
        settle();
        // This is null when the top screen is not a browser, so the tests assert on it before
        // using it.
        return top<Browser>();
    }

    static void reply(std::vector<std::string> const& entries)
    {
        // The listing has a count and then the entries under the keys "0", "1" and so on. The
        // tests look at the screen straight after this call, so the browser has to take the
        // message in before messageTx returns.
        Tavrin::Message listing(16, Browser::BM_FOLDER_LISTING);
        listing.mProperties.setValueForKey("count", Tavrin::Property(int(entries.size())));
        for (size_t i = 0; i < entries.size(); ++i)
            listing.mProperties.setValueForKey(std::to_string(i), Tavrin::Property(entries[i]));
        Tavrin::BroadcastManager::getInstancePtr()->messageTx(listing);
    }

    // The captions of rows 401 on, as far as they go.
    static std::vector<std::string> rowTexts(Browser* screen)
    {
        std::vector<std::string> texts;
        // Row ids run without a gap, subfolders first and then levels, so the row of level i is
        // BW_FIRST_ROW + number of subfolders + i. The loop ends at the first id that has no push
        // button.
        for (int id = Browser::BW_FIRST_ROW;; ++id) {
            auto* row = dynamic_cast<Tavrin::Widget_PushButton*>(widget(screen, id));
            if (row == nullptr)
                return texts;
            texts.push_back(row->getText());
        }
    }

    static Tavrin::Widget_IconList* icons(Browser* screen)
    {
        return dynamic_cast<Tavrin::Widget_IconList*>(widget(screen, Browser::BW_ICONS));
    }

    static void setPlay(Browser* screen, bool on)
    {
        // The state is set outright, whatever it was, where a press would flip it.
        dynamic_cast<Tavrin::Widget_Toggle*>(widget(screen, Browser::BW_PLAY_TOGGLE))->setOn(on);
    }

    static std::vector<std::string> levels(int count)
    {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            char name[32];
            // Three digits keep the names the same length and in number order: level_000.png,
            // level_001.png and on.
            std::snprintf(name, sizeof(name), "level_%03d.png", i);
            names.push_back(name);
        }
        return names;
    }

    static TestSupport::ProbeScreen* standIn(unsigned int type)
    {
        TestSupport::ProbeScreen* shown = top<TestSupport::ProbeScreen>();
        return shown != nullptr && shown->getName() == type ? shown : nullptr;
    }
};

TEST_F(Screen_EditorLevelSelectTest, AsksForItsFolderAfterThePageView)
{
    struct Case {
        std::vector<std::string> folders;
        std::string dir;
        std::string label;
    };
    std::vector<Case> const cases = {
        {{}, "/Content/Varno/Levels", "Levels/"},
        {{"LP_ONE"}, "/Content/Varno/Levels/LP_ONE", "LP_ONE/"},
        {{"pack1", "bonus"}, "/Content/Varno/Levels/pack1/bonus", "pack1/bonus/"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.dir);
        // The log is made before the screen opens, since both messages go out while it opens, and
        // it is new for each case so that the counts start at zero.
        TestSupport::GameMessageLog messages;
        Browser* screen = open(c.folders);
        ASSERT_NE(nullptr, screen);
        EXPECT_EQ(c.folders, screen->folderPath());
        ASSERT_EQ(1u, messages.count(Browser::BM_LIST_FOLDER));
        ASSERT_EQ(1u, messages.count(Browser::BM_ANALYTICS));
        EXPECT_EQ(Browser::BM_ANALYTICS, messages.ids[0]);
        EXPECT_EQ("screen_editor_level_select", messages.last(Browser::BM_ANALYTICS)->getValueForKey("location")->asString());
        // The request uses the path with /Content in front; the level paths kept from a reply do
        // not have it.
        EXPECT_EQ(c.dir, messages.last(Browser::BM_LIST_FOLDER)->getValueForKey("dir")->asString());
        EXPECT_EQ("png", messages.last(Browser::BM_LIST_FOLDER)->getValueForKey("extension")->asString());
        EXPECT_EQ(c.label, dynamic_cast<Tavrin::Widget_Label*>(widget(screen, Browser::BW_FOLDER_PATH))->getText());
        // The screen is removed before the next case, so one browser at a time is there to send
        // messages.
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
    }
}

TEST_F(Screen_EditorLevelSelectTest, ReplyGivesSubfoldersThenLevelImagesInListingOrder)
{
    Browser* screen = open({"pack1"});
    ASSERT_NE(nullptr, screen);
    // Only the last part of an entry counts: "sub/x.png" is the level x.png, and "a.b/c" is the
    // folder c despite the dot before the slash. "Levels" and the open folder's own name are
    // dropped, while ".hidden" stays as a folder because its name does not end in .png.
    reply({"sub/x.png", "a.b/c", "Levels", "pack1", ".hidden", "/Content/Varno/Levels/pack1/l1.png", "notes"});
    EXPECT_EQ((std::vector<std::string>{"c", ".hidden", "notes"}), screen->subfolders());
    EXPECT_EQ((std::vector<std::string>{"/Varno/Levels/pack1/x.png", "/Varno/Levels/pack1/l1.png"}), GameSettings::mLevelList);
    EXPECT_EQ((std::vector<std::string>{"c", ".hidden", "notes", "x", "l1"}), rowTexts(screen));
    ASSERT_EQ(2u, icons(screen)->getIcons().size());
    EXPECT_EQ("/Varno/Levels/pack1/l1.png", icons(screen)->getIcons()[1].textureName);
    // An icon's id is its index in the level list, not its row: l1 is icon 1 but the fifth row, as
    // three subfolders stand before the levels.
    EXPECT_EQ(1, icons(screen)->getIcons()[1].id);
    EXPECT_TRUE(screen->isTextViewShown());
    EXPECT_TRUE(widget(screen, Browser::BW_FIRST_ROW + 4)->isVisible());
    EXPECT_FALSE(icons(screen)->isVisible());
    // The button names the view it would switch to, not the one shown.
    EXPECT_EQ("ICONS", dynamic_cast<Tavrin::Widget_PushButton*>(widget(screen, Browser::BW_VIEW_SWITCH))->getText());
}

TEST_F(Screen_EditorLevelSelectTest, LaterReplyReplacesTheWholeList)
{
    Browser* screen = open({});
    ASSERT_NE(nullptr, screen);
    reply({"LP_ONE", "LP_TWO", "a.png", "b.png"});
    reply({"LP_BONUS", "z.png"});
    EXPECT_EQ(std::vector<std::string>{"LP_BONUS"}, screen->subfolders());
    EXPECT_EQ(std::vector<std::string>{"/Varno/Levels/z.png"}, GameSettings::mLevelList);
    // The first reply made four rows. A leftover third or fourth one would follow on from these
    // two ids and show up in the texts.
    EXPECT_EQ((std::vector<std::string>{"LP_BONUS", "z"}), rowTexts(screen));
    EXPECT_EQ(1u, icons(screen)->getIcons().size());
    ASSERT_NE(nullptr, widget(screen, Browser::BW_SCROLLER));
    // The second row is a level now: it opens z, not the first reply's LP_TWO.
    press(screen, Browser::BW_FIRST_ROW + 1);
    // Row 1 less the one subfolder before the levels gives level index 0.
    EXPECT_EQ(0, GameSettings::currentLevelIndex);
    EXPECT_TRUE(screen->isLevelChosen());
    // An empty listing is a valid reply: it takes the rows away and leaves the text view on.
    reply({});
    EXPECT_TRUE(rowTexts(screen).empty());
    EXPECT_TRUE(screen->isTextViewShown());
}

TEST_F(Screen_EditorLevelSelectTest, ChosenLevelOpensOnTheNextUpdateInTheEditorOrInPlay)
{
    struct Case {
        bool play;
        unsigned int type;
    };
    for (Case const& c : {Case{false, Varno::ST_EDITOR}, Case{true, Varno::ST_GAME}}) {
        SCOPED_TRACE(c.type);
        Browser* screen = open({"LP_ONE"});
        ASSERT_NE(nullptr, screen);
        reply({"first_drops.png", "two_spouts.png"});
        // open() was called without EditMode, so the toggle starts on and the editor case has to
        // switch it off.
        setPlay(screen, c.play);
        // Both globals get values other than the expected ones, so the checks below prove that
        // choosing a level resets them.
        GameSettings::currentLevelIsBonus = true;
        GameSettings::currentLevelName = "first_drops";
        // ScreenManager takes touches as a fraction of the screen, so the row's pixel position is
        // divided by the screen size.
        Tavrin::Vector2 const at = widget(screen, Browser::BW_FIRST_ROW + 1)->getWorldPosition() / Tavrin::ScreenCoord::sScreenSize;
        ScreenManager::touchDown(0, at);
        // The touch is made by hand with an update after each half, because the test has to look
        // at the screen between the update that chooses and the one that opens.
        ScreenManager::update(0.01f);
        ScreenManager::touchUp(0, at);
        ScreenManager::update(0.01f);
        // Chosen in this update, opened in the next one.
        EXPECT_EQ(screen, top<Browser>());
        EXPECT_EQ(1, GameSettings::currentLevelIndex);
        ScreenManager::update(0.01f);
        EXPECT_TRUE(ScreenManager::isTransitioning());
        settle();
        TestSupport::ProbeScreen* opened = standIn(c.type);
        ASSERT_NE(nullptr, opened) << ::testing::PrintToString(stackTypes());
        // The stack holds nothing but the new screen, so the browser was replaced and not left
        // underneath.
        EXPECT_EQ(std::vector<unsigned int>{c.type}, stackTypes());
        PropertyList const& p = opened->properties();
        EXPECT_EQ("/Varno/Levels/LP_ONE/two_spouts.png", p.getValueForKey("Level")->asString());
        EXPECT_EQ(Vector2(64, 96), p.getValueForKey("CameraSize")->asVector2());
        EXPECT_EQ(Vector2(0, 0), p.getValueForKey("CameraPos")->asVector2());
        // The folder path travels with the level, but EditMode does not.
        EXPECT_EQ("LP_ONE", p.getValueForKey("Folder0")->asString());
        EXPECT_EQ(1, p.getValueForKey("FolderSize")->asInt());
        EXPECT_FALSE(p.keyExists("EditMode"));
        EXPECT_FALSE(GameSettings::currentLevelIsBonus);
        EXPECT_EQ("NULL", GameSettings::currentLevelName);
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
    }
}

TEST_F(Screen_EditorLevelSelectTest, FolderStepsCarryThePathAndTheToggleAsEditMode)
{
    struct Case {
        char const* name;
        std::vector<std::string> folders;
        bool play;
        bool back; // else the first row, a subfolder, is pressed
        unsigned int type;
        std::vector<std::string> nextFolders;
    };
    std::vector<Case> const cases = {
        {"into, editing", {"LP_ONE"}, false, false, Varno::ST_EDITOR_LEVEL_SELECT, {"LP_ONE", "deeper"}},
        {"into, playing", {}, true, false, Varno::ST_EDITOR_LEVEL_SELECT, {"deeper"}},
        {"back to the parent, editing", {"LP_ONE", "deeper"}, false, true, Varno::ST_EDITOR_LEVEL_SELECT, {"LP_ONE"}},
        {"back to the parent, playing", {"LP_ONE"}, true, true, Varno::ST_EDITOR_LEVEL_SELECT, {}},
        {"back from the top", {}, false, true, Varno::ST_WORLD_SELECT, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A level index other than -1 is set first, so the check after the step shows that moving
        // between folders forgets the chosen level.
        GameSettings::currentLevelIndex = 3;
        Browser* screen = open(c.folders, !c.play);
        ASSERT_NE(nullptr, screen);
        EXPECT_EQ(c.play, dynamic_cast<Tavrin::Widget_Toggle*>(widget(screen, Browser::BW_PLAY_TOGGLE))->isOn());
        // The subfolder comes before the level, so the first row is "deeper" in the cases that
        // press it.
        reply({"deeper", "a.png"});
        if (c.back)
            screen->backKeyPressed();
        else
            press(screen, Browser::BW_FIRST_ROW);
        settle();
        EXPECT_EQ(-1, GameSettings::currentLevelIndex);
        ASSERT_FALSE(stackTypes().empty());
        EXPECT_EQ(c.type, stackTypes().back());
        if (c.type == Varno::ST_EDITOR_LEVEL_SELECT) {
            // A folder step swaps one browser for another. If steps piled up, the stack would hold
            // two here.
            EXPECT_EQ(1u, stackTypes().size());
            Browser* next = top<Browser>();
            ASSERT_NE(nullptr, next);
            EXPECT_EQ(c.nextFolders, next->folderPath());
            // The toggle's state crosses over as EditMode, so someone who is editing goes on
            // editing in the next folder.
            EXPECT_EQ(!c.play, next->isEditMode());
        }
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
    }
}

TEST_F(Screen_EditorLevelSelectTest, WithoutAReplyTheLayoutStaysAndBackStillWorks)
{
    Browser* screen = open({"LP_ONE"});
    ASSERT_NE(nullptr, screen);
    EXPECT_TRUE(rowTexts(screen).empty());
    // The scroller is made by a reply, and until one comes there is no second view to show, so the
    // switch is disabled.
    EXPECT_EQ(nullptr, widget(screen, Browser::BW_SCROLLER));
    EXPECT_FALSE(widget(screen, Browser::BW_VIEW_SWITCH)->isEnabled());
    press(screen, Browser::BW_BACK);
    settle();
    Browser* parent = top<Browser>();
    ASSERT_NE(nullptr, parent);
    // The parent of LP_ONE is the top folder, whose path is empty.
    EXPECT_TRUE(parent->folderPath().empty());
}

TEST_F(Screen_EditorLevelSelectTest, LastChosenLevelIsTintedAndScrolledIntoView)
{
    // The index must be set before the reply, as that is when the rows are made. It stands for a
    // level chosen on an earlier visit.
    GameSettings::currentLevelIndex = 30;
    Browser* screen = open({"LP_ONE"});
    ASSERT_NE(nullptr, screen);
    reply([] {
        std::vector<std::string> entries = {"sub"};
        std::vector<std::string> more = levels(40);
        entries.insert(entries.end(), more.begin(), more.end());
        return entries;
    }());
    // The 1 skips the row of "sub", so level 30 is the 32nd row.
    auto* chosen = dynamic_cast<Tavrin::Widget_PushButton*>(widget(screen, Browser::BW_FIRST_ROW + 1 + 30));
    auto* other = dynamic_cast<Tavrin::Widget_PushButton*>(widget(screen, Browser::BW_FIRST_ROW + 1 + 29));
    ASSERT_NE(nullptr, chosen);
    EXPECT_EQ("level_030", chosen->getText());
    EXPECT_EQ(Tavrin::Color(243, 219, 173, 255), chosen->getNormalColor());
    ASSERT_NE(nullptr, other);
    // The neighbour's colour must differ, or the tint would prove nothing about the chosen row.
    EXPECT_NE(chosen->getNormalColor(), other->getNormalColor());
    auto* folder = dynamic_cast<Tavrin::Widget_PushButton*>(widget(screen, Browser::BW_FIRST_ROW));
    EXPECT_EQ(Tavrin::Color(173, 212, 243, 255), folder->getNormalColor());
    auto* scroller = dynamic_cast<Tavrin::Widget_ScrollableGroup*>(widget(screen, Browser::BW_SCROLLER));
    ASSERT_NE(nullptr, scroller);
    // The scroll position is checked after one update. Nine levels follow the chosen one, so the
    // list goes on below it and it can stand at mid-screen.
    ScreenManager::update(0.01f);
    float const y = chosen->getWorldPosition().y;
    EXPECT_NEAR(Tavrin::ScreenCoord::sScreenSize.y * 0.5f, y, 1.0f);
}

TEST_F(Screen_EditorLevelSelectTest, ViewSwitchShowsIconsOrRows)
{
    Browser* screen = open({"LP_ONE"});
    ASSERT_NE(nullptr, screen);
    reply({"first_drops.png"});
    press(screen, Browser::BW_VIEW_SWITCH);
    EXPECT_FALSE(screen->isTextViewShown());
    EXPECT_TRUE(icons(screen)->isVisible());
    EXPECT_FALSE(widget(screen, Browser::BW_FIRST_ROW)->isVisible());
    // The scroller is hidden along with its rows, so it does not stay over the icons.
    EXPECT_FALSE(widget(screen, Browser::BW_SCROLLER)->isVisible());
    EXPECT_EQ("TEXT", dynamic_cast<Tavrin::Widget_PushButton*>(widget(screen, Browser::BW_VIEW_SWITCH))->getText());
    press(screen, Browser::BW_VIEW_SWITCH);
    EXPECT_TRUE(screen->isTextViewShown());
    EXPECT_FALSE(icons(screen)->isVisible());
    EXPECT_TRUE(widget(screen, Browser::BW_FIRST_ROW)->isVisible());
    EXPECT_EQ("ICONS", dynamic_cast<Tavrin::Widget_PushButton*>(widget(screen, Browser::BW_VIEW_SWITCH))->getText());
}

TEST_F(Screen_EditorLevelSelectTest, IconsAreSmallCopiesLoadedOnlyWhenSeen)
{
    Browser* screen = open({"LP_ONE"});
    ASSERT_NE(nullptr, screen);
    std::vector<std::string> entries;
    // Two real pictures are listed in turn 30 times each. Repeated names are kept, so 60 entries
    // give 60 icons.
    for (int i = 0; i < 60; ++i)
        entries.push_back(i % 2 == 0 ? "first_drops.png" : "two_spouts.png");
    reply(entries);
    // The text view draws no icon.
    screen->draw(1);
    // Making the icons must not load their pictures; that waits until the icon view is drawn.
    for (auto const& icon : icons(screen)->getIcons())
        EXPECT_TRUE(icon.texture.isNull());
    press(screen, Browser::BW_VIEW_SWITCH);
    screen->draw(1);
    auto const& all = icons(screen)->getIcons();
    ASSERT_EQ(60u, all.size());
    size_t loaded = 0;
    for (auto const& icon : all) {
        if (icon.texture.isNull())
            continue;
        ++loaded;
        EXPECT_LE(icon.texture->mContentSize.x, float(Browser::ICON_MAX_SIDE));
        EXPECT_LE(icon.texture->mContentSize.y, float(Browser::ICON_MAX_SIDE));
    }
    EXPECT_GT(loaded, 0u);
    // One draw loads the icons in sight and no more: at least one, fewer than half, and not the
    // last of the list.
    EXPECT_LT(loaded, 30u);
    EXPECT_TRUE(all.back().texture.isNull());
    // The full-size picture stays out of the cache: a level's grid loads it whole.
    Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
    // This has to come before the getTexture call below, which puts the full picture into the
    // cache itself.
    EXPECT_EQ(0u, textures->textures.count("/Varno/Levels/LP_ONE/first_drops.png"));
    Tavrin::SharedPtr<Tavrin::Texture> full = textures->getTexture("/Varno/Levels/LP_ONE/first_drops.png");
    // The picture's longer side is above the icon limit, so the size checks in the loop could pass
    // only because the copies were made smaller.
    EXPECT_GT(std::max(full->mContentSize.x, full->mContentSize.y), float(Browser::ICON_MAX_SIDE));
}

TEST_F(Screen_EditorLevelSelectTest, ChoosingALevelStopsTheMusic)
{
    Browser* screen = open({"LP_ONE"});
    ASSERT_NE(nullptr, screen);
    reply({"first_drops.png"});
    TestSupport::MediaCallLog media;
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    ASSERT_TRUE(sounds->playMusicFromGroup(2, true));
    // The music must be known to play before the press, or the last check would pass without
    // anything having stopped it.
    ASSERT_TRUE(sounds->isMusicPlaying());
    press(screen, Browser::BW_FIRST_ROW);
    EXPECT_FALSE(sounds->isMusicPlaying());
}

} // namespace
