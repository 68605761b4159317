// Every shipped page, in every language, as its screen lays it out: the
// texts the screen puts in, then the page's text groups evened out. No text
// a player reads is drawn under the television floor, the buttons of one row
// share one size, every text stays inside its box and the screen, a lone
// Back reads the same on every page, a dialogue's title is not smaller than
// its body, and every text whose background the layout knows stands out
// from it.
#include "engine/core/TextManager.h"
#include "engine/graphics/BitmapFont.h"
#include "engine/graphics/ImageDecoder.h"
#include "engine/graphics/Texture.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "engine/widgets/Widget_Toggle.h"
#include "game/app/PageTextSizes.h"
#include "game/app/ScreenSettings.h"
#include "game/screens/ShippedLayoutFixture.h"
#include "game/screens/ingame/AudioToggles.h"
#include "support/FileText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ScreenTests::Box;
using ScreenTests::describe;
using ScreenTests::shippedLayouts;
using Tavrin::Vector2;

std::string const kContent = VARNO_CONTENT_BUILD_DIR;
float const kScreenWidth = 1280.0f;
float const kScreenHeight = 720.0f;
// The least line height a player reads across a room on a 720-line screen.
float const kFloorLineHeight = 18.0f;
// The least contrast ratio of a text against what lies behind it.
float const kLeastContrast = 4.5f;
float const kTolerance = 0.5f;
// Buttons whose centres lie this close in height stand in one row.
float const kRowSlack = 2.0f;
// The least gap between a switch and its On or Off word, so the word reads as
// its own and not as part of the switch.
float const kSwitchWordGap = 20.0f;

// The text ids of the shipped table, in its order.
std::vector<std::string> textIds()
{
    std::vector<std::string> ids;
    std::istringstream table(TestSupport::readWholeFile(kContent + "/Varno/Script/Zeph.txt"));
    std::string line;
    while (std::getline(table, line))
        ids.push_back(line.substr(0, line.find('\t')));
    return ids;
}

bool endsWith(std::string const& text, std::string const& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

Box boxAround(Vector2 const& centre, Vector2 const& size)
{
    return {centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, centre.x + size.x * 0.5f, centre.y + size.y * 0.5f};
}

Box boxOf(Tavrin::Widget& widget)
{
    Vector2 const scale = widget.getLocalScale();
    return boxAround(widget.getWorldPosition(),
                     Vector2(widget.getBaseSize().x * scale.x, widget.getBaseSize().y * scale.y));
}

// One drawn text of a page: where it is drawn, in which room, how tall a line.
struct DrawnText {
    int id = 0;
    std::string text;
    bool button = false;
    Box box{}, room{}, drawn{};
    float lineHeight = 0.0f;
    int layer = 0;
    Tavrin::Color colour;
    bool outlined = false;
};

bool drawnText(Tavrin::Widget& widget, int id, DrawnText& out)
{
    auto* label = dynamic_cast<Tavrin::Widget_Label*>(&widget);
    auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(&widget);
    Tavrin::BitmapFont const* font = widget.getFont();
    if ((label == nullptr && button == nullptr) || font == nullptr || !widget.isVisible())
        return false;
    out.id = id;
    out.text = label != nullptr ? label->getText() : button->getText();
    if (out.text.empty())
        return false;
    out.button = button != nullptr;
    out.box = boxOf(widget);
    out.layer = widget.getLayer() + 1;
    out.outlined = widget.getFontName() == "outlined";
    Vector2 const scale = widget.getLocalScale();
    if (label != nullptr) {
        out.room = {out.box.left + label->getPaddingLeft(), out.box.top + label->getPaddingTop(),
                    out.box.right - label->getPaddingRight(), out.box.bottom - label->getPaddingBottom()};
        float const drawnScale = std::min(scale.x, scale.y) * label->getTextScale();
        Vector2 const size = label->getTextSize() * drawnScale;
        Vector2 const at = label->getWorldPosition() - label->getTextAnchor();
        float left = at.x - size.x * 0.5f;
        if (label->getHAlign() == Tavrin::Widget_Label::HA_LEFT)
            left = at.x;
        else if (label->getHAlign() == Tavrin::Widget_Label::HA_RIGHT)
            left = at.x - size.x;
        out.drawn = {left, at.y, left + size.x, at.y + size.y};
        out.lineHeight = font->mLineHeight * drawnScale;
        out.colour = label->getTextColor();
    } else {
        out.room = out.box;
        float const drawnScale = button->getTextScale();
        out.drawn = boxAround(button->getWorldPosition() + button->getTextOffset(),
                              font->measureString(out.text, drawnScale));
        out.lineHeight = font->mLineHeight * drawnScale;
        out.colour = button->getTextColor();
    }
    return true;
}

// WCAG relative luminance of an sRGB colour.
float luminance(float r, float g, float b)
{
    auto linear = [](float c) {
        c /= 255.0f;
        return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(r) + 0.7152f * linear(g) + 0.0722f * linear(b);
}

float contrast(float a, float b)
{
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

// The pictures behind the texts, read from the built content once.
class Pictures {
public:
    // False when the file cannot be read.
    bool colourAt(std::string const& file, float u, float v, float rgba[4])
    {
        auto found = mPictures.find(file);
        if (found == mPictures.end()) {
            Picture picture;
            std::string const bytes = TestSupport::readWholeFile(kContent + file);
            Tavrin::ImageDecoder decoder(4096);
            if (!bytes.empty() &&
                decoder.decode(reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size())) {
                picture.width = decoder.getWidth();
                picture.height = decoder.getHeight();
                picture.pixels.assign(decoder.getPixels(),
                                      decoder.getPixels() + size_t(picture.width) * size_t(picture.height) * 4);
            }
            found = mPictures.emplace(file, picture).first;
        }
        Picture const& picture = found->second;
        if (picture.width == 0)
            return false;
        int const x = std::min(picture.width - 1, std::max(0, int(u * float(picture.width))));
        int const y = std::min(picture.height - 1, std::max(0, int(v * float(picture.height))));
        unsigned char const* p = &picture.pixels[(size_t(y) * size_t(picture.width) + size_t(x)) * 4];
        for (int c = 0; c < 4; ++c)
            rgba[c] = float(p[c]);
        return true;
    }

private:
    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<unsigned char> pixels;
    };
    std::map<std::string, Picture> mPictures;
};

float wrapped(float value)
{
    return value - std::floor(value);
}

// What one widget draws under a screen point: false when it draws nothing
// known there. A texture's picture is tiled as its UV rectangle says.
bool underneath(Tavrin::Widget& widget, Vector2 const& point, Pictures& pictures, float rgba[4])
{
    if (!widget.isVisible())
        return false;
    Box const box = boxOf(widget);
    if (point.x < box.left || point.x >= box.right || point.y < box.top || point.y >= box.bottom)
        return false;
    Tavrin::SharedPtr<Tavrin::Texture> texture;
    Tavrin::Rect uv;
    Tavrin::Color tint(255, 255, 255, 255);
    if (auto* label = dynamic_cast<Tavrin::Widget_Label*>(&widget)) {
        texture = label->getBGTexture();
        uv = label->getUVRect();
        tint = label->getBGColor();
        if (texture.isNull()) {
            if (tint == Tavrin::Color(255, 255, 255, 255))
                return false;
            rgba[0] = tint.r, rgba[1] = tint.g, rgba[2] = tint.b, rgba[3] = tint.a;
            return true;
        }
    } else if (auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(&widget)) {
        texture = button->getNormalTexture();
        uv = button->getNormalUVRect();
        tint = button->getNormalColor();
    } else {
        return false;
    }
    if (texture.isNull() || texture->getFileName().empty())
        return false;
    Vector2 const region = texture->getMaxUV() - texture->getMinUV();
    if (!(region.x > 0.0f) || !(region.y > 0.0f))
        return false;
    float const fx = (point.x - box.left) / (box.right - box.left);
    float const fy = (point.y - box.top) / (box.bottom - box.top);
    float const u = wrapped((uv.origin.x - texture->getMinUV().x + fx * uv.size.x) / region.x);
    float const v = wrapped((uv.origin.y - texture->getMinUV().y + fy * uv.size.y) / region.y);
    if (!pictures.colourAt(texture->getFileName(), u, v, rgba))
        return false;
    rgba[0] *= float(tint.r) / 255.0f;
    rgba[1] *= float(tint.g) / 255.0f;
    rgba[2] *= float(tint.b) / 255.0f;
    rgba[3] *= float(tint.a) / 255.0f;
    return true;
}

// The contrast of a text against the mean of the known pictures and colours
// the page draws below it, over a grid of points across the text; 0 when the
// page draws nothing known under most of them (the level, the screen below).
float backgroundContrast(Tavrin::WidgetManager& manager, DrawnText const& text, Pictures& pictures,
                         float& backgroundLuminance)
{
    std::vector<Tavrin::Widget*> below;
    for (int id = 0; id <= manager.getHighestWidgetId(); ++id) {
        Tavrin::Widget* widget = manager.getWidget(id);
        if (widget != nullptr && (widget->getLayer() < text.layer || id == text.id))
            below.push_back(widget);
    }
    // Drawn from the highest layer down; within a layer the later id is on top.
    std::stable_sort(below.begin(), below.end(),
                     [](Tavrin::Widget* a, Tavrin::Widget* b) { return a->getLayer() > b->getLayer(); });
    float mean[3] = {0.0f, 0.0f, 0.0f};
    int known = 0;
    int points = 0;
    for (int gy = 0; gy < 3; ++gy)
        for (int gx = 0; gx < 7; ++gx) {
            ++points;
            Vector2 const point(text.drawn.left + (text.drawn.right - text.drawn.left) * (float(gx) + 0.5f) / 7.0f,
                                text.drawn.top + (text.drawn.bottom - text.drawn.top) * (float(gy) + 0.5f) / 3.0f);
            float colour[3] = {0.0f, 0.0f, 0.0f};
            float cover = 0.0f;
            for (Tavrin::Widget* widget : below) {
                float rgba[4];
                if (!underneath(*widget, point, pictures, rgba))
                    continue;
                float const alpha = rgba[3] / 255.0f * (1.0f - cover);
                for (int c = 0; c < 3; ++c)
                    colour[c] += rgba[c] * alpha;
                cover += alpha;
                if (cover > 0.99f)
                    break;
            }
            if (cover < 0.9f)
                continue;
            for (int c = 0; c < 3; ++c)
                mean[c] += colour[c] / cover;
            ++known;
        }
    if (known * 2 < points)
        return 0.0f;
    backgroundLuminance = luminance(mean[0] / float(known), mean[1] / float(known), mean[2] / float(known));
    return contrast(luminance(text.colour.r, text.colour.g, text.colour.b), backgroundLuminance);
}

// Texts whose background the layout does not hold where the player reads
// them: the pack tile's subtitle template lies on each pack's own picture,
// and the profile's cloud and share lines stand in groups the screen moves.
struct Elsewhere {
    char const* layout;
    int id;
};
std::vector<Elsewhere> const kReadElsewhere = {
    {"SN_WorldSelect.xml", 3000}, {"SN_SettingsProfile.xml", 133}, {"SN_SettingsProfile.xml", 143}};

bool readElsewhere(std::string const& layout, int id)
{
    for (Elsewhere const& text : kReadElsewhere)
        if (endsWith(layout, text.layout) && text.id == id)
            return true;
    return false;
}

// The developer's screens (the editor, the tests, the debug menu) are not a player's.
bool forPlayers(std::string const& layout)
{
    return layout.find("Editor") == std::string::npos && layout.find("Test") == std::string::npos &&
           layout.find("Debug") == std::string::npos;
}

class ShippedPageTextTest : public ScreenTests::ShippedLayoutFixture {
protected:
    void setLabel(int id, std::string const& text)
    {
        if (auto* label = dynamic_cast<Tavrin::Widget_Label*>(mManager->getWidget(id)))
            label->setText(text);
    }
    void setButton(int id, std::string const& text)
    {
        if (auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(mManager->getWidget(id))) {
            button->setText(text);
            button->_resizeFont();
        }
    }
    static std::string word(char const* id) { return Tavrin::TextManager::getString(id); }

    // The longer of the switch's two words, as the screens fit both alike.
    static std::string switchWord()
    {
        std::string const on = word("ON");
        std::string const off = word("OFF");
        Tavrin::BitmapFont const* font = Tavrin::FontManager::getInstancePtr()->getFont("normal");
        if (font == nullptr)
            return on;
        return font->measureString(on, 1.0f).x >= font->measureString(off, 1.0f).x ? on : off;
    }

    // The texts a screen puts into its layout before it evens the page out.
    void fillAsTheScreen(std::string const& layout)
    {
        if (endsWith(layout, "SN_Settings.xml") || layout.find("SN_MenuOverlay") != std::string::npos) {
            for (int id = 310; id <= 313; ++id)
                setLabel(id, switchWord());
        }
        if (endsWith(layout, "SN_Settings.xml"))
            setButton(120, "\xE2\x9C\x88 " + word("LANGUAGE_NAME"));
        if (endsWith(layout, "SN_WorldSelect.xml") || endsWith(layout, "SN_LevelSelect.xml"))
            setLabel(endsWith(layout, "SN_WorldSelect.xml") ? 300 : 100, "999/999");
    }

    void layOut(std::string const& layout)
    {
        ASSERT_TRUE(build(layout));
        fillAsTheScreen(layout);
        Varno::PageTextSizes::apply(layout, mManager.get());
    }

    std::vector<DrawnText> texts()
    {
        std::vector<DrawnText> all;
        for (int id = 0; id <= mManager->getHighestWidgetId(); ++id) {
            DrawnText text;
            if (Tavrin::Widget* widget = mManager->getWidget(id))
                if (drawnText(*widget, id, text))
                    all.push_back(text);
        }
        return all;
    }

    // Floor, room and screen faults of one text, one line each.
    static std::string sizeFaults(DrawnText const& text)
    {
        std::ostringstream out;
        std::string const name = "widget " + std::to_string(text.id) + " \"" + text.text + "\": ";
        if (text.lineHeight < kFloorLineHeight - 0.01f)
            out << name << text.lineHeight << " pixels a line, below " << kFloorLineHeight << "\n";
        Box const& room = text.room;
        Box const& drawn = text.drawn;
        if (drawn.left < room.left - kTolerance || drawn.right > room.right + kTolerance ||
            drawn.top < room.top - kTolerance || drawn.bottom > room.bottom + kTolerance)
            out << name << "drawn " << describe(drawn) << " outside its box " << describe(room) << "\n";
        if (drawn.left < -kTolerance || drawn.top < -kTolerance || drawn.right > kScreenWidth + kTolerance ||
            drawn.bottom > kScreenHeight + kTolerance)
            out << name << "drawn " << describe(drawn) << " off the screen\n";
        return out.str();
    }
};

TEST_F(ShippedPageTextTest, EveryPageReadsAtOneSizeARowInsideItsBoxesInEveryLanguage)
{
    std::vector<std::string> const layouts = shippedLayouts();
    ASSERT_FALSE(layouts.empty());
    for (Tavrin::Language language : mLanguages) {
        useLanguage(language);
        for (std::string const& layout : layouts) {
            if (!forPlayers(layout))
                continue;
            SCOPED_TRACE(Tavrin::TextManager::languageToString(language) + " " + layout);
            layOut(layout);
            std::vector<DrawnText> const all = texts();
            std::string found;
            for (DrawnText const& text : all)
                found += sizeFaults(text);
            // A row is buttons of one height side by side; Back, at the
            // screen's corner, keeps the size it has on every page instead.
            std::string const back = word("BACK");
            for (DrawnText const& a : all)
                for (DrawnText const& b : all) {
                    if (!a.button || !b.button || a.id >= b.id || a.text == back || b.text == back)
                        continue;
                    float const ay = (a.box.top + a.box.bottom) * 0.5f;
                    float const by = (b.box.top + b.box.bottom) * 0.5f;
                    float const ah = a.box.bottom - a.box.top;
                    float const bh = b.box.bottom - b.box.top;
                    if (std::fabs(ay - by) <= kRowSlack && std::fabs(ah - bh) <= kRowSlack &&
                        std::fabs(a.lineHeight - b.lineHeight) > 0.01f)
                        found += "buttons " + std::to_string(a.id) + " \"" + a.text + "\" (" +
                                 std::to_string(a.lineHeight) + ") and " + std::to_string(b.id) + " \"" + b.text +
                                 "\" (" + std::to_string(b.lineHeight) + ") share a row at two sizes\n";
                }
            EXPECT_EQ("", found);
        }
    }
}

TEST_F(ShippedPageTextTest, EveryTextStandsOutFromTheBackgroundItsPageDrawsBelowIt)
{
    std::vector<std::string> const layouts = shippedLayouts();
    Pictures pictures;
    useLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
    int measured = 0;
    for (std::string const& layout : layouts) {
        if (!forPlayers(layout))
            continue;
        SCOPED_TRACE(layout);
        layOut(layout);
        std::string found;
        for (DrawnText const& text : texts()) {
            if (text.outlined || readElsewhere(layout, text.id))
                continue;
            float behind = 0.0f;
            float const ratio = backgroundContrast(*mManager, text, pictures, behind);
            if (ratio == 0.0f)
                continue;
            ++measured;
            if (ratio < kLeastContrast)
                found += "widget " + std::to_string(text.id) + " \"" + text.text + "\": contrast " +
                         std::to_string(ratio) + " over a background of luminance " + std::to_string(behind) + "\n";
        }
        EXPECT_EQ("", found);
    }
    // The check reads the pictures; a broken reading would pass everything.
    EXPECT_GT(measured, 50);
}

// A Back button that stands alone is the same size wherever the player meets it.
TEST_F(ShippedPageTextTest, BackReadsAtOneSizeOnEveryPageInEveryLanguage)
{
    std::vector<std::string> const layouts = shippedLayouts();
    for (Tavrin::Language language : mLanguages) {
        useLanguage(language);
        std::string const back = word("BACK");
        std::map<float, std::string> sizes;
        for (std::string const& layout : layouts) {
            if (!forPlayers(layout))
                continue;
            layOut(layout);
            for (DrawnText const& text : texts())
                if (text.button && text.text == back)
                    sizes[std::round(text.lineHeight * 10.0f) / 10.0f] += " " + layout + ":" + std::to_string(text.id);
        }
        std::string listed;
        for (auto const& size : sizes)
            listed += std::to_string(size.first) + " px:" + size.second + "\n";
        EXPECT_EQ(1u, sizes.size()) << Tavrin::TextManager::languageToString(language) << "\n" << listed;
    }
}

// The texts the screens bring at run time into their templates: the pack
// tiles' names and locked word, the results' notices, the trophies'
// dialogues (title over body).
TEST_F(ShippedPageTextTest, TheTextsScreensPutInReadAboveTheFloorInEveryLanguage)
{
    std::vector<std::string> const ids = textIds();
    std::vector<std::string> packTitles, packSubtitles, trophyTitles, trophyBodies;
    for (std::string const& id : ids) {
        if (id.compare(0, 3, "LP_") == 0 && endsWith(id, "_TITLE"))
            packTitles.push_back(id);
        if (id.compare(0, 3, "LP_") == 0 && endsWith(id, "_SUBTITLE"))
            packSubtitles.push_back(id);
        if (id.compare(0, 4, "ACH_") == 0) {
            if (endsWith(id, "_PRE") || endsWith(id, "_EARNED"))
                trophyBodies.push_back(id);
            else if (!endsWith(id, "_FB"))
                trophyTitles.push_back(id);
        }
    }
    ASSERT_GE(packTitles.size(), 4u);
    ASSERT_GE(trophyTitles.size(), 10u);
    struct Slot {
        char const* layout;
        int widget;
        std::vector<std::string> texts;
        char const* suffix;
    };
    std::vector<Slot> const slots = {
        {"SN_WorldSelect.xml", 2000, packTitles, ""},
        {"SN_WorldSelect.xml", 3000, packSubtitles, ""},
        {"SN_WorldSelect.xml", 4000, {"LP_ONE_LOCKED", "LP_SECRET_LOCKED"}, ""},
        {"SN_Popup.xml", 170, {"HI_SCORE", "FIRST_COLLECTIBLE"}, ""},
        {"SN_Popup_Bonus.xml", 170, {"BONUS_TIME", "HI_SCORE", "FIRST_COLLECTIBLE"}, " 1:59"},
        {"SN_Popup_Secret.xml", 170, {"HI_SCORE", "FIRST_COLLECTIBLE"}, ""},
    };
    for (Tavrin::Language language : mLanguages) {
        useLanguage(language);
        for (Slot const& slot : slots)
            for (std::string const& id : slot.texts) {
                std::string const text = word(id.c_str()) + (id == "BONUS_TIME" ? slot.suffix : "");
                SCOPED_TRACE(Tavrin::TextManager::languageToString(language) + " " + slot.layout + " " + text);
                ASSERT_TRUE(build(std::string("/Varno/Data/") + slot.layout));
                Tavrin::Widget* widget = mManager->getWidget(slot.widget);
                ASSERT_NE(nullptr, widget);
                widget->setVisible(true);
                setLabel(slot.widget, text);
                DrawnText drawn;
                ASSERT_TRUE(drawnText(*widget, slot.widget, drawn));
                EXPECT_EQ("", sizeFaults(drawn));
            }
        for (char const* layout : {"SN_Dialogue.xml", "SN_Dialogue_Image.xml"})
            for (size_t t = 0; t < trophyTitles.size(); ++t) {
                SCOPED_TRACE(Tavrin::TextManager::languageToString(language) + " " + layout + " " + trophyTitles[t]);
                ASSERT_TRUE(build(std::string("/Varno/Data/") + layout));
                auto* header = dynamic_cast<Tavrin::Widget_Label*>(mManager->getWidget(100));
                auto* body = dynamic_cast<Tavrin::Widget_Label*>(mManager->getWidget(110));
                ASSERT_NE(nullptr, header);
                ASSERT_NE(nullptr, body);
                header->setVisible(true);
                body->setVisible(true);
                header->setText(word(trophyTitles[t].c_str()));
                body->setText(word((trophyTitles[t] + "_PRE").c_str()));
                bool const smaller =
                    std::string(layout) == "SN_Dialogue_Image.xml" && language == Tavrin::LANGUAGE_RUSSIAN;
                Varno::ScreenSettings::wrapTextInLabel(header, smaller ? 1.0f : 2.0f);
                Varno::ScreenSettings::wrapTextInLabel(body, std::min(1.0f, header->getTextScale()));
                DrawnText title, text;
                ASSERT_TRUE(drawnText(*header, 100, title));
                ASSERT_TRUE(drawnText(*body, 110, text));
                EXPECT_EQ("", sizeFaults(title) + sizeFaults(text));
                EXPECT_GE(title.lineHeight + 0.01f, text.lineHeight);
            }
    }
}

// Each switch's On and Off, placed as the screens place them (On to the right
// of its label's box, Off to the left), stand clear of the switch.
TEST_F(ShippedPageTextTest, SwitchWordsStandClearOfTheirSwitchesInEveryLanguage)
{
    std::vector<std::string> const layouts = {"/Varno/Data/SN_Settings.xml", "/Varno/Data/SN_MenuOverlay.xml",
                                              "/Varno/Data/SN_MenuOverlay_Bonus.xml",
                                              "/Varno/Data/SN_MenuOverlay_Secret.xml"};
    for (Tavrin::Language language : mLanguages) {
        useLanguage(language);
        for (std::string const& layout : layouts) {
            SCOPED_TRACE(Tavrin::TextManager::languageToString(language) + " " + layout);
            layOut(layout);
            std::string found;
            for (int id = Varno::AudioToggles::TI_SOUND; id <= Varno::AudioToggles::TI_SUBTITLES; ++id) {
                auto* toggle = dynamic_cast<Tavrin::Widget_Toggle*>(mManager->getWidget(id));
                Tavrin::Widget* label = mManager->getWidget(id + Varno::AudioToggles::LABEL_OFFSET);
                ASSERT_NE(nullptr, toggle);
                ASSERT_NE(nullptr, label);
                for (bool on : {true, false}) {
                    toggle->setOn(on);
                    Varno::AudioToggles::updateToggleLabel(mManager.get(), toggle,
                                                           id + Varno::AudioToggles::LABEL_OFFSET);
                    DrawnText word;
                    ASSERT_TRUE(drawnText(*label, id + Varno::AudioToggles::LABEL_OFFSET, word));
                    float const gap = word.drawn.left - boxOf(*toggle).right;
                    if (gap < kSwitchWordGap)
                        found += "\"" + word.text + "\" " + std::to_string(gap) + " pixels right of switch " +
                                 std::to_string(id) + "\n";
                }
            }
            EXPECT_EQ("", found);
        }
    }
}

} // namespace
