// The shipped results pop-ups keep their pieces apart: no widget stands over
// another, and the subtitle band at the bottom, however many lines the
// longest voice line of any language wraps to, ends below the buttons. The
// captions and counters read as tall in every language as in English.
#include "engine/core/Callback.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/BitmapFont.h"
#include "engine/graphics/FontManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/Widget_Label.h"
#include "game/app/GameSettings.h"
#include "game/screens/ingame/Screen_Popup.h"
#include "game/screens/ingame/NotificationSingleton.h"
#include "support/FileText.h"
#include "support/GLTest.h"
#include "game/screens/ShippedLayoutFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ScreenTests::Box;
using ScreenTests::describe;
using Tavrin::Vector2;

std::string const kContent = VARNO_CONTENT_BUILD_DIR;
float const kScreenWidth = 1280.0f;
float const kScreenHeight = 720.0f;

char const* const kPopUps[] = {"/Varno/Data/SN_Popup.xml", "/Varno/Data/SN_Popup_Bonus.xml",
                               "/Varno/Data/SN_Popup_Secret.xml"};

int const kBoard = 100;
int const kFirstButton = 300;
int const kLastButton = 305;
int const kCollectiblesButton = 303;
int const kCollectibleIcon = 310;
int const kFirstStarSlot = 121;
int const kFirstStar = 130;


Box boxOf(Tavrin::Widget& widget)
{
    Vector2 const scale = widget.getLocalScale();
    Vector2 const size(widget.getBaseSize().x * scale.x, widget.getBaseSize().y * scale.y);
    Vector2 const centre = widget.getWorldPosition();
    return {centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, centre.x + size.x * 0.5f, centre.y + size.y * 0.5f};
}

// The row of buttons under the board; the collectibles button stands on it.
bool isButton(int id)
{
    return id >= kFirstButton && id <= kLastButton && id != kCollectiblesButton;
}

// The pieces a player reads or presses: the board, what stands on it and the
// buttons. The tube behind (10 to 30, the perch bobbing in it) and the
// villain's frame over the tube are the scene, not pieces; the like pair is
// hidden as the pop-up fills the layout.
bool isPiece(int id)
{
    return (id >= kBoard && id < 180) || isButton(id) || id == kCollectiblesButton || id == kCollectibleIcon;
}

class ShippedResultsLayoutTest : public ScreenTests::ShippedLayoutFixture {
protected:
    void SetUp() override
    {
        ScreenTests::ShippedLayoutFixture::SetUp();
        if (HasFatalFailure())
            return;
        Tavrin::TextManager::clearSubtitles();
        Tavrin::TextManager::loadSubtitlesFromTSV("/Varno/Script/VO.txt", mEvery);
        Varno::GameSettings::subtitlesOn = true;
        Varno::NotificationSingleton::destroyInstance();
    }

    void TearDown() override
    {
        Varno::NotificationSingleton::destroyInstance();
        mManager.reset();
        Tavrin::TextManager::clearSubtitles();
        ScreenTests::ShippedLayoutFixture::TearDown();
    }

    // The shown widgets of the built layout whose ids pass the test, by id.
    template <class Pass>
    std::vector<std::pair<int, Box>> shown(Pass const& pass) const
    {
        std::vector<std::pair<int, Box>> found;
        for (int id = 0; id <= mManager->getHighestWidgetId(); ++id) {
            Tavrin::Widget* widget = mManager->getWidget(id);
            if (widget != nullptr && widget->isVisible() && pass(id))
                found.emplace_back(id, boxOf(*widget));
        }
        return found;
    }

    // The ids of the subtitle table, its first column below the heading.
    static std::vector<std::string> subtitleIds()
    {
        std::vector<std::string> ids;
        std::istringstream table(TestSupport::readWholeFile(kContent + "/Varno/Script/VO.txt"));
        std::string line;
        std::getline(table, line);
        while (std::getline(table, line)) {
            std::string const id = line.substr(0, line.find('\t'));
            if (!id.empty())
                ids.push_back(id);
        }
        return ids;
    }

};

TEST_F(ShippedResultsLayoutTest, NoPieceOfAResultsPopUpStandsOverAnother)
{
    for (char const* layout : kPopUps) {
        SCOPED_TRACE(layout);
        ASSERT_TRUE(build(layout));
        std::vector<std::pair<int, Box>> const pieces = shown(isPiece);
        ASSERT_GE(pieces.size(), 10u);
        Box board{};
        for (auto const& piece : pieces)
            if (piece.first == kBoard)
                board = piece.second;
        std::string found;
        for (size_t i = 0; i < pieces.size(); ++i) {
            int const a = pieces[i].first;
            // What stands on the board lies within it; the buttons stand off it.
            if (a != kBoard && !isButton(a) && !board.holds(pieces[i].second))
                found += std::to_string(a) + " at " + describe(pieces[i].second) + " is off the board\n";
            for (size_t j = i + 1; j < pieces.size(); ++j) {
                int const b = pieces[j].first;
                bool const onBoard = (a == kBoard && !isButton(b)) || (b == kBoard && !isButton(a));
                bool const iconOnItsButton = a == kCollectiblesButton && b == kCollectibleIcon;
                bool const starOnItsSlot = a >= kFirstStarSlot && a < kFirstStarSlot + 3 && b == a - kFirstStarSlot + kFirstStar;
                if (!onBoard && !iconOnItsButton && !starOnItsSlot && pieces[i].second.overlaps(pieces[j].second))
                    found += std::to_string(a) + " at " + describe(pieces[i].second) + " and " + std::to_string(b) +
                             " at " + describe(pieces[j].second) + "\n";
            }
        }
        EXPECT_EQ("", found);
    }
}

TEST_F(ShippedResultsLayoutTest, TheSubtitleBandEndsBelowTheResultsButtonsInEveryLanguage)
{
    float lowestButton = 0.0f;
    for (char const* layout : kPopUps) {
        ASSERT_TRUE(build(layout));
        for (auto const& button : shown(isButton))
            lowestButton = std::max(lowestButton, button.second.bottom);
    }
    ASSERT_GT(lowestButton, kScreenHeight * 0.5f);
    std::vector<std::string> const ids = subtitleIds();
    ASSERT_GE(ids.size(), 10u);
    ASSERT_GE(mLanguages.size(), 2u);
    for (Tavrin::Language language : mLanguages) {
        useLanguage(language);
        std::string found;
        for (std::string const& id : ids) {
            Varno::NotificationSingleton::destroyInstance();
            Varno::NotificationSingleton* overlay = Varno::NotificationSingleton::getInstancePtr();
            overlay->showSubtitle(Tavrin::TextManager::getSubtitle(id).text, 3.0f, Tavrin::Color::White);
            Tavrin::Widget_Label* band = overlay->getSubtitleLabel();
            ASSERT_NE(nullptr, band);
            ASSERT_TRUE(band->isVisible());
            Box const box = boxOf(*band);
            if (box.top < lowestButton)
                found += id + ": the band starts at " + std::to_string(box.top) + "\n";
        }
        EXPECT_EQ("", found) << Tavrin::TextManager::languageToString(language) << ", the buttons end at "
                             << lowestButton;
    }
}

// The height of a label's letters as drawn, from the top of the tallest
// glyph of its text to the bottom of the lowest, in screen pixels.
float drawnLetterHeight(Tavrin::Widget_Label& label)
{
    Tavrin::BitmapFont const* font = label.getFont();
    std::string const& text = label.getText();
    if (font == nullptr || text.empty())
        return 0.0f;
    float top = 1e9f;
    float bottom = -1e9f;
    for (unsigned int i = 0; i < text.size(); ++i) {
        auto const glyph = font->mGlyphs.find(font->_getGlyphKey(i, text));
        if (glyph == font->mGlyphs.end() || glyph->second.size.y <= 0.0f)
            continue;
        top = std::min(top, glyph->second.offset.y);
        bottom = std::max(bottom, glyph->second.offset.y + glyph->second.size.y);
    }
    Vector2 const scale = label.getLocalScale();
    return bottom > top ? (bottom - top) * std::min(scale.x, scale.y) * label.getTextScale() : 0.0f;
}

// The score captions (140 to 143) and counters (150 to 153) of every pop-up,
// lowered for the scripts with tall glyphs as the pop-up lowers them, draw
// their letters at least 0.9 of the English ones' height, unless the text
// fills its box's width and can be no taller there.
TEST_F(ShippedResultsLayoutTest, TheCaptionsAndCountersOfEveryLanguageReadAsTallAsTheEnglishOnes)
{
    float const share = 0.9f;
    std::vector<int> ids;
    for (int id = Varno::Screen_Popup::PW_CAPTION_FIRST; id < Varno::Screen_Popup::PW_CAPTION_FIRST + 4; ++id)
        ids.push_back(id);
    for (int id = Varno::Screen_Popup::PW_SCORE_TIME; id <= Varno::Screen_Popup::PW_SCORE_TOTAL; ++id)
        ids.push_back(id);
    auto measure = [&](char const* layout) {
        std::map<int, std::pair<float, bool>> heights; // letters' height, width filled
        if (!build(layout))
            return heights;
        Varno::Screen_Popup::fitCaptionBoxes(*mManager);
        for (int id : ids) {
            auto* label = dynamic_cast<Tavrin::Widget_Label*>(mManager->getWidget(id));
            if (label == nullptr)
                continue;
            // The counters as the count leaves them, a total of four figures.
            if (id >= Varno::Screen_Popup::PW_SCORE_TIME)
                label->setText("2740");
            Vector2 const scale = label->getLocalScale();
            float const room = label->getBaseSize().x * scale.x - label->getPaddingLeft() - label->getPaddingRight();
            float const width = label->getTextSize().x * std::min(scale.x, scale.y) * label->getTextScale();
            heights[id] = {drawnLetterHeight(*label), width >= room - 1.0f};
        }
        return heights;
    };
    ASSERT_GE(mLanguages.size(), 5u);
    for (char const* layout : kPopUps) {
        SCOPED_TRACE(layout);
        useLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
        std::map<int, std::pair<float, bool>> const english = measure(layout);
        ASSERT_EQ(ids.size(), english.size());
        for (Tavrin::Language language : mLanguages) {
            useLanguage(language);
            std::map<int, std::pair<float, bool>> const heights = measure(layout);
            ASSERT_EQ(ids.size(), heights.size()) << Tavrin::TextManager::languageToString(language);
            std::string found;
            for (auto const& entry : heights) {
                float const wanted = share * english.at(entry.first).first;
                if (entry.second.first < wanted && !entry.second.second)
                    found += std::to_string(entry.first) + ": " + std::to_string(entry.second.first) +
                             " pixels, below " + std::to_string(wanted) + "\n";
            }
            EXPECT_EQ("", found) << Tavrin::TextManager::languageToString(language);
        }
    }
}

} // namespace
