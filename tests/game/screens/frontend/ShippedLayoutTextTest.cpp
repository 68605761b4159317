// Every text of every shipped layout, in every language of the shipped text
// table, is drawn whole: each character has a glyph in the widget's font, the
// fitted text stays inside its box (buttons keep a margin inside their frame),
// the box stays on the screen, and a text shrunk to fit stays readable. Texts
// the screens put in at run time (the switches' words, the language's name,
// the locked tile's word, the star totals) are checked in the boxes they go
// to. The dialogues keep the back buttons of the screens below them in sight.
#include "engine/core/Callback.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/BitmapFont.h"
#include "engine/graphics/FontManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "game/app/GameSettings.h"
#include "support/FileText.h"
#include "support/GLTest.h"
#include "game/screens/ShippedLayoutFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ScreenTests::Box;
using ScreenTests::describe;
using ScreenTests::shippedLayouts;
using Tavrin::Vector2;

float const kScreenWidth = 1280.0f;
float const kScreenHeight = 720.0f;

// The smallest drawn line height a player reads from the sofa: 0.6 of the
// game's 42-pixel fonts, letters some 17 pixels tall on the 720-line screen.
float const kReadableLineHeight = 25.0f;
// Room a button keeps between its text and each side of its frame.
float const kButtonMargin = 16.0f;
// Room a text's box keeps from the edges of the screen, the least a
// television's overscan leaves in sight.
float const kScreenMargin = 8.0f;
// Measuring and scaling round; a text this much over its room still fits.
float const kTolerance = 0.5f;

// The code points of a UTF-8 text; a broken sequence reads as U+FFFD.
std::vector<uint32_t> codePoints(std::string const& text)
{
    std::vector<uint32_t> codes;
    for (size_t i = 0; i < text.size();) {
        unsigned char const lead = static_cast<unsigned char>(text[i]);
        int const count = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (count == 0 || i + size_t(count) > text.size()) {
            codes.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t code = count == 1 ? lead : lead & (0xFF >> (count + 1));
        for (int k = 1; k < count; ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3F);
        codes.push_back(code);
        i += size_t(count);
    }
    return codes;
}

std::string missingGlyphs(Tavrin::BitmapFont const& font, std::string const& text)
{
    std::ostringstream missing;
    for (uint32_t code : codePoints(text))
        if (code != '\n' && code != '\r' && font.mGlyphs.count(code) == 0)
            missing << " U+" << std::hex << std::uppercase << code;
    return missing.str();
}


Box boxAround(Vector2 const& centre, Vector2 const& size)
{
    return {centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, centre.x + size.x * 0.5f, centre.y + size.y * 0.5f};
}


// Where a label draws its text, from its anchor and its alignment.
Box labelTextBox(Tavrin::Widget_Label& label)
{
    Vector2 const scale = label.getLocalScale();
    float const drawn = std::min(scale.x, scale.y) * label.getTextScale();
    Vector2 const size = label.getTextSize() * drawn;
    Vector2 const at = label.getWorldPosition() - label.getTextAnchor();
    float left = at.x - size.x * 0.5f;
    if (label.getHAlign() == Tavrin::Widget_Label::HA_LEFT)
        left = at.x;
    else if (label.getHAlign() == Tavrin::Widget_Label::HA_RIGHT)
        left = at.x - size.x;
    return {left, at.y, left + size.x, at.y + size.y};
}

class ShippedLayoutTextTest : public ScreenTests::ShippedLayoutFixture {
protected:
    // Every fault of one widget's text, one line each; empty when it is drawn whole.
    static std::string faults(Tavrin::Widget& widget)
    {
        auto* label = dynamic_cast<Tavrin::Widget_Label*>(&widget);
        auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(&widget);
        std::string const text = label != nullptr ? label->getText() : button != nullptr ? button->getText() : "";
        if (text.empty())
            return std::string();
        std::ostringstream out;
        Tavrin::BitmapFont const* font = widget.getFont();
        if (font == nullptr)
            return "\"" + text + "\": no font \"" + widget.getFontName() + "\"\n";
        std::string const missing = missingGlyphs(*font, text);
        if (!missing.empty())
            out << "\"" << text << "\": font \"" << widget.getFontName() << "\" lacks" << missing << "\n";

        Vector2 const scale = widget.getLocalScale();
        Vector2 const size(widget.getBaseSize().x * scale.x, widget.getBaseSize().y * scale.y);
        Box const box = boxAround(widget.getWorldPosition(), size);
        if (box.left < kScreenMargin || box.top < kScreenMargin || box.right > kScreenWidth - kScreenMargin ||
            box.bottom > kScreenHeight - kScreenMargin)
            out << "\"" << text << "\": box " << describe(box) << " leaves the screen\n";

        Box room = box;
        float drawnScale = 1.0f;
        Box drawn = box;
        if (label != nullptr) {
            room = {box.left + label->getPaddingLeft(), box.top + label->getPaddingTop(),
                    box.right - label->getPaddingRight(), box.bottom - label->getPaddingBottom()};
            drawnScale = std::min(scale.x, scale.y) * label->getTextScale();
            drawn = labelTextBox(*label);
        } else {
            room = {box.left + kButtonMargin, box.top, box.right - kButtonMargin, box.bottom};
            drawnScale = button->getTextScale();
            Vector2 const measured = font->measureString(text, drawnScale);
            drawn = boxAround(widget.getWorldPosition() + button->getTextOffset(), measured);
        }
        if (drawn.left < room.left - kTolerance || drawn.right > room.right + kTolerance ||
            drawn.top < room.top - kTolerance || drawn.bottom > room.bottom + kTolerance)
            out << "\"" << text << "\": drawn " << describe(drawn) << " outside its room " << describe(room) << "\n";
        float const lineHeight = font->mLineHeight * drawnScale;
        if (lineHeight < kReadableLineHeight)
            out << "\"" << text << "\": drawn " << lineHeight << " pixels a line, below " << kReadableLineHeight << "\n";
        return out.str();
    }
};

// Widgets a screen keeps below the screen until it slides them in, checked
// where they then stand: the level editor's tool-panel pages after the first,
// each one page distance (widget 10's y minus widget 20's) further on.
struct SlidingPage {
    char const* layout;
    int firstId;
    int lastId;
    float pagesAway;
};
std::vector<SlidingPage> const kSlidingPages = {
    {"/Varno/Data/SN_Editor.xml", 20, 29, 1.0f},
    {"/Varno/Data/SN_Editor.xml", 30, 33, 2.0f},
};

// The sliding pages of the layout moved to where the screen shows them.
void slidePagesIn(std::string const& layout, Tavrin::WidgetManager& manager)
{
    Tavrin::Widget* first = manager.getWidget(10);
    Tavrin::Widget* second = manager.getWidget(20);
    if (first == nullptr || second == nullptr)
        return;
    float const distance = first->getWorldPosition().y - second->getWorldPosition().y;
    for (SlidingPage const& page : kSlidingPages) {
        if (layout != page.layout)
            continue;
        for (int id = page.firstId; id <= page.lastId; ++id) {
            if (Tavrin::Widget* widget = manager.getWidget(id))
                widget->applyPositionOffset(Vector2(0.0f, distance * page.pagesAway));
        }
    }
}

TEST_F(ShippedLayoutTextTest, EveryLayoutTextFitsItsBoxWithEveryGlyphInEveryLanguage)
{
    std::vector<std::string> const layouts = shippedLayouts();
    ASSERT_FALSE(layouts.empty());
    ASSERT_GE(mLanguages.size(), 2u);
    for (Tavrin::Language language : mLanguages) {
        useLanguage(language);
        for (std::string const& layout : layouts) {
            SCOPED_TRACE(Tavrin::TextManager::languageToString(language) + " " + layout);
            ASSERT_TRUE(build(layout));
            slidePagesIn(layout, *mManager);
            std::string found;
            for (int id = 0; id <= mManager->getHighestWidgetId(); ++id) {
                Tavrin::Widget* widget = mManager->getWidget(id);
                std::string const fault = widget != nullptr ? faults(*widget) : std::string();
                if (!fault.empty())
                    found += "widget " + std::to_string(id) + ": " + fault;
            }
            EXPECT_EQ("", found);
        }
    }
}

// A text a screen puts into a widget of its layout at run time.
struct RunTimeText {
    char const* layout;
    int widget;
    char const* prefix; // written before the looked-up text
    char const* textId;
};

TEST_F(ShippedLayoutTextTest, TextsTheScreensPutInFitTheirBoxesInEveryLanguage)
{
    std::vector<RunTimeText> const rows = {
        {"SN_Settings.xml", 310, "", "ON"},
        {"SN_Settings.xml", 310, "", "OFF"},
        {"SN_MenuOverlay.xml", 310, "", "ON"},
        {"SN_MenuOverlay.xml", 310, "", "OFF"},
        {"SN_MenuOverlay_Bonus.xml", 310, "", "OFF"},
        {"SN_MenuOverlay_Secret.xml", 310, "", "OFF"},
        {"SN_Settings.xml", 120, "\xE2\x9C\x88 ", "LANGUAGE_NAME"},
        {"SN_WorldSelect.xml", 4000, "", "LP_ONE_LOCKED"},
        {"SN_WorldSelect.xml", 4000, "", "LP_SECRET_LOCKED"},
        {"SN_WorldSelect.xml", 300, "999/999", ""},
        {"SN_LevelSelect.xml", 100, "999/999", ""},
    };
    for (Tavrin::Language language : mLanguages) {
        useLanguage(language);
        for (RunTimeText const& row : rows) {
            std::string const text =
                std::string(row.prefix) + (*row.textId != '\0' ? Tavrin::TextManager::getString(row.textId) : "");
            SCOPED_TRACE(Tavrin::TextManager::languageToString(language) + " " + row.layout + " " +
                         std::to_string(row.widget) + " \"" + text + "\"");
            ASSERT_TRUE(build(std::string("/Varno/Data/") + row.layout));
            Tavrin::Widget* widget = mManager->getWidget(row.widget);
            ASSERT_NE(nullptr, widget);
            if (auto* label = dynamic_cast<Tavrin::Widget_Label*>(widget)) {
                label->setText(text);
            } else if (auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(widget)) {
                button->setText(text);
                button->_resizeFont();
            }
            EXPECT_EQ("", faults(*widget));
        }
    }
}

// The switch's two words sit in one label by turns; a player sees them at one size.
TEST_F(ShippedLayoutTextTest, TheSwitchWordsAreDrawnAtOneSizeInEveryLanguage)
{
    for (Tavrin::Language language : mLanguages) {
        useLanguage(language);
        for (char const* layout : {"SN_Settings.xml", "SN_MenuOverlay.xml"}) {
            SCOPED_TRACE(Tavrin::TextManager::languageToString(language) + " " + layout);
            ASSERT_TRUE(build(std::string("/Varno/Data/") + layout));
            auto* label = dynamic_cast<Tavrin::Widget_Label*>(mManager->getWidget(310));
            ASSERT_NE(nullptr, label);
            label->setText(Tavrin::TextManager::getString("ON"));
            float const on = label->getTextScale();
            label->setText(Tavrin::TextManager::getString("OFF"));
            EXPECT_FLOAT_EQ(on, label->getTextScale());
        }
    }
}

// A dialogue lies over the screen that opened it; the back button of that
// screen stays in sight beside the panel, with or without a picture.
TEST_F(ShippedLayoutTextTest, TheDialoguesLeaveTheBackButtonsOfTheScreensThatOpenThemInSight)
{
    struct Back {
        char const* layout;
        int id;
    };
    std::vector<Back> const backs = {
        {"SN_WorldSelect.xml", 200}, {"SN_LevelSelect.xml", 200}, {"SN_Collectibles.xml", 150},
        {"SN_Achievements.xml", 150}};
    for (char const* dialogue : {"SN_Dialogue.xml", "SN_Dialogue_Image.xml"}) {
        ASSERT_TRUE(build(std::string("/Varno/Data/") + dialogue));
        Tavrin::Widget* panel = mManager->getWidget(20);
        ASSERT_NE(nullptr, panel);
        Box const covers = boxAround(panel->getWorldPosition(), panel->getBaseSize());
        for (Back const& back : backs) {
            SCOPED_TRACE(std::string(dialogue) + " over " + back.layout);
            ASSERT_TRUE(build(std::string("/Varno/Data/") + back.layout));
            Tavrin::Widget* button = mManager->getWidget(back.id);
            ASSERT_NE(nullptr, button);
            Box const sits = boxAround(button->getWorldPosition(), button->getBaseSize());
            bool const apart = sits.right <= covers.left || sits.left >= covers.right || sits.bottom <= covers.top ||
                               sits.top >= covers.bottom;
            EXPECT_TRUE(apart) << "back " << describe(sits) << ", panel " << describe(covers);
        }
    }
}

TEST_F(ShippedLayoutTextTest, TheNoticePanelStandsAboveEveryResultsBoard)
{
    // Most unlocks are announced over the results, so the panel must leave
    // the board whole, its frame included.
    ASSERT_TRUE(build("/Varno/Data/Notifications/Standard_Notification.xml"));
    Tavrin::Widget* panel = mManager->getWidget(1);
    ASSERT_NE(nullptr, panel);
    Box const notice = boxAround(panel->getWorldPosition(), panel->getBaseSize());
    for (char const* results : {"SN_Popup.xml", "SN_Popup_Bonus.xml", "SN_Popup_Secret.xml"}) {
        SCOPED_TRACE(results);
        ASSERT_TRUE(build(std::string("/Varno/Data/") + results));
        Tavrin::Widget* board = mManager->getWidget(100);
        ASSERT_NE(nullptr, board);
        Box const below = boxAround(board->getWorldPosition(), board->getBaseSize());
        EXPECT_LE(notice.bottom, below.top) << "notice " << describe(notice) << ", board " << describe(below);
    }
}

} // namespace

// Every button a layout shows, with or without a text, stands wholly on the
// screen, once the sliding pages are where the screen shows them: a tab or a
// button cut by the screen's edge is only half a button.
TEST_F(ShippedLayoutTextTest, EveryShownButtonOfEveryLayoutLiesInsideTheScreen)
{
    std::vector<std::string> const layouts = shippedLayouts();
    ASSERT_FALSE(layouts.empty());
    useLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
    for (std::string const& layout : layouts) {
        SCOPED_TRACE(layout);
        ASSERT_TRUE(build(layout));
        slidePagesIn(layout, *mManager);
        std::string outside;
        for (int id = 0; id <= mManager->getHighestWidgetId(); ++id) {
            auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(mManager->getWidget(id));
            if (button == nullptr || !button->isVisible() || button->getBaseSize().x <= 0.0f)
                continue;
            Vector2 const scale = button->getLocalScale();
            Box const box = boxAround(button->getWorldPosition(),
                                      Vector2(button->getBaseSize().x * scale.x, button->getBaseSize().y * scale.y));
            if (box.left < -kTolerance || box.top < -kTolerance || box.right > kScreenWidth + kTolerance ||
                box.bottom > kScreenHeight + kTolerance)
                outside += "button " + std::to_string(id) + " at " + describe(box) + "\n";
        }
        EXPECT_EQ("", outside);
    }
}

// The list host brings the pressed header button of the world select down as
// the tab of the list it opens, centred 0.975 of the screen height down: the
// tab is the button's size, so it stays on the screen only as long as the
// button is no taller than twice the rest of the height.
TEST_F(ShippedLayoutTextTest, TheWorldSelectsListButtonsFitAsTheListsTabAtTheFoot)
{
    useLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
    ASSERT_TRUE(build("/Varno/Data/SN_WorldSelect.xml"));
    for (int id : {210, 211}) {
        SCOPED_TRACE(id);
        Tavrin::Widget* button = mManager->getWidget(id);
        ASSERT_NE(nullptr, button);
        Box const tab = boxAround(Vector2(kScreenWidth * 0.5f, kScreenHeight * 0.975f), button->getBaseSize());
        EXPECT_LE(tab.bottom, kScreenHeight + kTolerance) << describe(tab);
    }
}


// Side by side on the results and the pause menu, the way to the levels and
// the way to the menu must not look alike at a glance: two words of one
// length that differ in a single character (選關, 選單) are mixed up.
TEST_F(ShippedLayoutTextTest, TheLevelsAndMenuButtonsReadApartInEveryLanguage)
{
    ASSERT_GE(mLanguages.size(), 5u);
    struct Pair {
        char const* levels;
        char const* menu;
    };
    for (Tavrin::Language language : mLanguages) {
        SCOPED_TRACE(Tavrin::TextManager::languageToString(language));
        Tavrin::TextManager::setCurrentLanguage(language);
        for (Pair const& pair : {Pair{"POPUP_BACK", "POPUP_MAIN_MENU"}, Pair{"PAUSE_LEVEL_SELECT", "PAUSE_MAIN_MENU"}}) {
            std::vector<uint32_t> const a = codePoints(Tavrin::TextManager::getString(pair.levels));
            std::vector<uint32_t> const b = codePoints(Tavrin::TextManager::getString(pair.menu));
            ASSERT_FALSE(a.empty());
            int differing = 0;
            for (size_t i = 0; i < a.size() && i < b.size(); ++i)
                differing += a[i] != b[i] ? 1 : 0;
            bool const alike = a.size() == b.size() && differing <= 1;
            EXPECT_FALSE(alike) << Tavrin::TextManager::getString(pair.levels) << " / "
                                << Tavrin::TextManager::getString(pair.menu);
        }
    }
}

// A notice on the main menu (the link buttons bring one) stands over the top
// edge; the logo keeps below it, whole in sight.
TEST_F(ShippedLayoutTextTest, TheNoticePanelLeavesTheMainMenuLogoInSight)
{
    ASSERT_TRUE(build("/Varno/Data/Notifications/Standard_Notification.xml"));
    Tavrin::Widget* panel = mManager->getWidget(1);
    ASSERT_NE(nullptr, panel);
    Box const notice = boxAround(panel->getWorldPosition(), panel->getBaseSize());
    ASSERT_TRUE(build("/Varno/Data/SN_MainMenu.xml"));
    Tavrin::Widget* logo = mManager->getWidget(100);
    ASSERT_NE(nullptr, logo);
    Box const below = boxAround(logo->getWorldPosition(), logo->getBaseSize());
    EXPECT_LE(notice.bottom, below.top) << "notice " << describe(notice) << ", logo " << describe(below);
}
