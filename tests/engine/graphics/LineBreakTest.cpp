// Where wrapped text breaks, per script: the character wrapping of the
// Japanese, Chinese and Korean fonts keeps the usual rules, and no wrapping
// leaves one word or one character alone on its last line when a narrower
// line gives as many lines without.
#include "engine/graphics/BitmapFont.h"
#include "engine/graphics/LineBreaking.h"

#include "support/FontFeed.h"
#include "support/FontXml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tavrin::BitmapFont;

namespace {

// Every character below 10 wide, a space 5 (the Latin letters and digits 5, a full stop 2).
void loadFont(BitmapFont& font, std::string const& characters)
{
    TestSupport::FontXml xml;
    xml.advance(' ', 5).advance('.', 2);
    for (char c = 'a'; c <= 'z'; ++c)
        xml.advance(c, 5).advance(c - 'a' + 'A', 5);
    for (char c = '0'; c <= '9'; ++c)
        xml.advance(c, 5);
    for (size_t i = 0; i < characters.size(); ++i) {
        // _getGlyphKey moves index on to the last byte of a multi-byte character, so i = index and
        // the loop's ++i land on the next character.
        unsigned int index = static_cast<unsigned int>(i);
        unsigned int const code = font._getGlyphKey(index, characters);
        if (code >= 0x80)
            xml.advance(static_cast<int>(code), 10);
        i = index;
    }
    TestSupport::feedFont(font, xml.text(), "/breaks.fnt");
}

struct Row {
    char const* script;
    char const* why;
    std::string text;
    // In the units of the advances above; a line exactly this wide still fits, as 見つけて does in 40.
    float width;
    std::string expected;
};

void expectRows(uint32_t wrapMode, std::vector<Row> const& rows)
{
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.script) + ": " + row.why);
        // Each row gets a new font, since loadFont registers only the characters of that row's
        // text beyond the ASCII ones.
        BitmapFont font;
        loadFont(font, row.text);
        font.mWrapMode = wrapMode;
        EXPECT_EQ(row.expected, font.wrapString(row.text, 1.0f, row.width));
    }
}

} // namespace

TEST(LineBreakTest, JapaneseAndChineseBreakBetweenCharactersWhereTheRulesAllow)
{
    // Seven characters of 10 in a width of 40 would first fill up as ギアを見|つけて; the break moves
    // back to after を, because 見 and its kana belong together. あと13個 is 20 + 10 + 10 = 40 wide in
    // 35: あと13 would fit, but the count would lose its counter, so the digits go down with it.
    expectRows(0, {
        {"Japanese", "a kanji keeps its kana ending (not 見|つけて)", "ギアを見つけて", 40, "ギアを\n見つけて"},
        {"Japanese", "not 落|とした", "鍵を落とした", 40, "鍵を\n落とした"},
        {"Japanese", "not 集|めよう", "星を集めよう", 40, "星を\n集めよう"},
        {"Japanese", "no line starts with a full stop", "水が来た。", 40, "水が\n来た。"},
        {"Japanese", "no line starts with a small kana", "みんなでちょっと", 50, "みんなで\nちょっと"},
        {"Japanese", "no line starts with the long-vowel mark", "このボール", 40, "この\nボール"},
        {"Japanese", "no line ends with an opening bracket", "鍵「ギア」", 40, "鍵\n「ギア」"},
        {"Japanese", "after a comma rather than inside a word", "まだ、へんなギア", 60, "まだ、\nへんなギア"},
        {"Chinese", "after the comma", "小心压力，不然阀门会爆。", 70, "小心压力，\n不然阀门会爆。"},
        {"Chinese", "no line starts with a full stop, no character stays alone", "我找到了齿轮。", 60,
         "我找到了\n齿轮。"},
        {"Chinese", "a Latin word stays whole", "打开Varno吧", 50, "打开\nVarno吧"},
        {"Chinese", "text that fits is left alone", "锁住了", 40, "锁住了"},
        {"Japanese", "a count keeps its counter (not 13|個)", "あと13個", 35, "あと\n13個"},
        {"Japanese", "a chapter's number keeps its 第 and its 章 (not 第3|章)", "この第3章", 35, "この\n第3章"},
        {"Chinese", "a count keeps its counter (not 13|颗)", "还要13颗星", 35, "还要\n13颗星"},
    });
}

TEST(LineBreakTest, KoreanBreaksAtSpacesAndInsideAWordOnlyWhenItIsWiderThanTheLine)
{
    // 물건을 and its space take 35, so four more syllables would fit in 80, yet the whole next word
    // of 60 moves down. The space stays at the end of the first line. 잃어버렸어요 alone is 60 wide in
    // 40 and has to split after four syllables.
    expectRows(0, {
        {"Korean", "at the space (not 잃어버렸|어요)", "물건을 잃어버렸어요", 80, "물건을 \n잃어버렸어요"},
        {"Korean", "a full stop stays with its word", "찾았어요 정말.", 45, "찾았어요 \n정말."},
        {"Korean", "a word wider than the line breaks where it must", "잃어버렸어요", 40, "잃어버렸\n어요"},
    });
}

TEST(LineBreakTest, NoWordOrCharacterIsLeftAloneOnTheLastLineWhenANarrowerLineAvoidsIt)
{
    // "dig a way for the" is exactly 85 wide, which would leave "water" alone, so "the" goes down
    // with it and there are still two lines. In this mode the wrapped rows end with a space after
    // their last word.
    expectRows(1, {
        {"English", "two words on the last line", "dig a way for the water", 85, "dig a way for \nthe water "},
        {"English", "two words cannot share out otherwise", "aa aa", 15, "aa \naa "},
        {"English", "a last line the text starts itself stays", "dig a way\nwater", 100, "dig a way\nwater"},
    });
    // The first text is 80 wide in 70, so a full line would leave ね alone; the break after を gives
    // 30 and 50.
    expectRows(0, {
        {"Japanese", "not one character alone", "ギアを見つけたね", 70, "ギアを\n見つけたね"},
        {"Korean", "not one word alone", "강물을 보내 줘", 65, "강물을 \n보내 줘"},
    });
}

TEST(LineBreakTest, TheRulesByCharacter)
{
    using namespace Tavrin::LineBreaking;
    struct Case {
        unsigned int before;
        unsigned int after;
        bool allowed;
    };
    // '3'|個 is allowed here although the rows above avoid it: it only costs more. 한|글 is
    // forbidden, yet a word wider than its line is still split between syllables for want of a
    // better place.
    for (Case const& c : std::vector<Case>{{0x6C34, 0x3002, false}, // 水|。
                                           {0x3092, 0x3063, false}, // を|っ
                                           {0x30DC, 0x30FC, false}, // ボ|ー
                                           {0x300C, 0x30AE, false}, // 「|ギ
                                           {0xD55C, 0xAE00, false}, // 한|글
                                           {'a', 'b', false},
                                           {' ', 0xD55C, true},
                                           {0x3002, 0x6C34, true},
                                           {0x6C34, 0x6C34, true},
                                           {0x3092, 0x898B, true},
                                           {'1', '3', false},
                                           {0xFF11, 0xFF13, false}, // １|３
                                           {'3', 0x500B, true}}) { // 3|個, though at a cost
        SCOPED_TRACE(std::to_string(c.before) + " " + std::to_string(c.after));
        // FORBIDDEN is a threshold: a cost below it means a possible break.
        EXPECT_EQ(c.allowed, breakCost(c.before, c.after) < FORBIDDEN);
    }
    // The order of the costs decides between allowed breaks, in line with the row that breaks
    // ギアを見つけて after を.
    EXPECT_LT(breakCost(0x3092, 0x898B), breakCost(0x898B, 0x3064)) << "を|見 reads better than 見|つ";
    EXPECT_LT(breakCost(0x898B, 0x3064), breakCost('3', 0x500B)) << "見|つ reads better than 3|個";
}
