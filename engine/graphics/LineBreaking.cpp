#include "engine/graphics/LineBreaking.h"

namespace Tavrin {
namespace LineBreaking {

namespace {

enum Kind { SPACE, OPENING, PUNCTUATION, HIRAGANA, KATAKANA, IDEOGRAPH, WORD };

bool inRange(unsigned int code, unsigned int first, unsigned int last) { return code >= first && code <= last; }

bool isSmallKana(unsigned int code)
{
    switch (code) {
    case 0x3041: case 0x3043: case 0x3045: case 0x3047: case 0x3049: case 0x3063: case 0x3083: case 0x3085:
    case 0x3087: case 0x308E: case 0x3095: case 0x3096: case 0x30A1: case 0x30A3: case 0x30A5: case 0x30A7:
    case 0x30A9: case 0x30C3: case 0x30E3: case 0x30E5: case 0x30E7: case 0x30EE: case 0x30F5: case 0x30F6:
        return true;
    default:
        return inRange(code, 0x31F0, 0x31FF) || inRange(code, 0xFF67, 0xFF70);
    }
}

// Small kana, the long-vowel mark and the iteration marks belong to the
// word they end: they may not start a line, and a break after them is one
// inside or after that word, not after punctuation.
Kind kindOf(unsigned int code)
{
    if (isSpace(code))
        return SPACE;
    if (isOpening(code))
        return OPENING;
    if (inRange(code, 0x3041, 0x309F))
        return HIRAGANA;
    if (inRange(code, 0x30A1, 0x30FA) || inRange(code, 0x30FC, 0x30FF) || inRange(code, 0x31F0, 0x31FF)
        || inRange(code, 0xFF66, 0xFF9F))
        return KATAKANA;
    if (inRange(code, 0x4E00, 0x9FFF) || inRange(code, 0x3400, 0x4DBF) || inRange(code, 0xF900, 0xFAFF)
        || inRange(code, 0x3005, 0x3007))
        return IDEOGRAPH;
    if (isClosing(code))
        return PUNCTUATION;
    if (inRange(code, 0xFF01, 0xFF5E))
        return IDEOGRAPH; // full-width letters and digits
    return WORD;
}

bool isDigit(unsigned int code) { return inRange(code, '0', '9') || inRange(code, 0xFF10, 0xFF19); }

bool isKanaOrIdeograph(Kind kind) { return kind == HIRAGANA || kind == KATAKANA || kind == IDEOGRAPH; }

} // namespace

bool isSpace(unsigned int code) { return code == ' ' || code == 0x3000 || code == '\t'; }

bool isOpening(unsigned int code)
{
    switch (code) {
    case '(': case '[': case '{': case 0xAB: case 0xBF: case 0xA1: case 0x2018: case 0x201C: case 0x3008:
    case 0x300A: case 0x300C: case 0x300E: case 0x3010: case 0x3014: case 0x3016: case 0xFF08: case 0xFF3B:
    case 0xFF5B: case 0xFF62:
        return true;
    default:
        return false;
    }
}

bool isClosing(unsigned int code)
{
    switch (code) {
    case ')': case ']': case '}': case '.': case ',': case '!': case '?': case ':': case ';': case '%':
    case 0xBB: case 0x2019: case 0x201D: case 0x2026: case 0x2025: case 0x3001: case 0x3002: case 0x3009:
    case 0x300B: case 0x300D: case 0x300F: case 0x3011: case 0x3015: case 0x3017: case 0x301C: case 0x30FB:
    case 0x30FC: case 0x309D: case 0x309E: case 0x30FD: case 0x30FE: case 0x3005: case 0xFF01: case 0xFF09:
    case 0xFF0C: case 0xFF0E: case 0xFF1A: case 0xFF1B: case 0xFF1F: case 0xFF3D: case 0xFF5D: case 0xFF5E:
    case 0xFF61: case 0xFF63: case 0xFF64: case 0xFF65: case 0xFF05:
        return true;
    default:
        return isSmallKana(code);
    }
}

bool isHangul(unsigned int code)
{
    return inRange(code, 0xAC00, 0xD7AF) || inRange(code, 0x1100, 0x11FF) || inRange(code, 0x3130, 0x318F);
}

int breakCost(unsigned int before, unsigned int after)
{
    if (isClosing(after) || isOpening(before) || isSpace(after))
        return FORBIDDEN;
    Kind const a = kindOf(before);
    Kind const b = kindOf(after);
    if (a == SPACE || a == PUNCTUATION || b == OPENING)
        return 0;
    // A number stays with the counter after it (13個, 3章) and with the 第
    // before it; a break there is the last resort short of a forced one.
    if (isDigit(before) && isDigit(after))
        return FORBIDDEN;
    if ((isDigit(before) && isKanaOrIdeograph(b)) || (before == 0x7B2C && isDigit(after)))
        return NUMBER_AND_COUNTER;
    if (a == WORD && b == WORD)
        return FORBIDDEN; // inside a word of a script written with spaces
    if (a == WORD || b == WORD)
        return 1; // a Latin word or a number beside kana or ideographs
    if (a == HIRAGANA && b == HIRAGANA)
        return 3;
    if (a == IDEOGRAPH && b == HIRAGANA)
        return 4; // a kanji and its kana ending
    if (a == IDEOGRAPH && b == IDEOGRAPH)
        return 2;
    if (a == KATAKANA && b == KATAKANA)
        return 4; // one loanword
    return 1; // kana to kanji, or into or out of katakana: a word likely starts
}

} // namespace LineBreaking
} // namespace Tavrin
