// Where a line of text may break between two characters, by the usual rules
// of the scripts the game is written in: no line starts with closing
// punctuation, a small kana or the long-vowel mark, none ends with opening
// punctuation, and letters written with spaces between words (Latin, Cyrillic,
// Hangul) stay together. Ideographs and kana may part; some places read
// better than others (after punctuation, before a kanji that follows kana).
#pragma once

#include <string>

namespace Tavrin {
namespace LineBreaking {

// The cost of a break between two characters (code points): 0 the best, a
// higher number a worse place; FORBIDDEN where the rules allow none.
int const FORBIDDEN = 1000;
// Between a number and its counter: allowed, but worse than any other place.
int const NUMBER_AND_COUNTER = 6;
int breakCost(unsigned int before, unsigned int after);

bool isSpace(unsigned int code);
// Punctuation that may not start a line, small kana and the long-vowel mark.
bool isClosing(unsigned int code);
bool isOpening(unsigned int code);
bool isHangul(unsigned int code);

} // namespace LineBreaking
} // namespace Tavrin
