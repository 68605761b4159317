// Wrapping text to a width and fitting it into a box: at words, or between
// characters where the line-breaking rules allow, with care that the last
// line is not left with one word alone.
#include "engine/graphics/BitmapFont.h"

#include "engine/core/StringHelper.h"
#include "engine/graphics/LineBreaking.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace Tavrin {

namespace {

// Unlike StringHelper::split, keeps an empty last piece, so a text that ends
// with the separator keeps it when the pieces are joined again.
std::vector<std::string> splitKeepingEnd(std::string const& text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t const end = text.find(separator, start);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// One word onto the current line, or onto a new one when it does not fit.
void appendWord(std::string& out, float& room, int& lines, std::string const& word, float wordWidth, float space,
                float width)
{
    if (wordWidth <= room) {
        room -= wordWidth + space;
    } else {
        ++lines;
        out += '\n';
        room = width - (wordWidth + space);
    }
    out += word;
    out += ' ';
}

// A space after every hyphen lets the word wrapper break there.
std::string spaceAfterHyphens(std::string const& text)
{
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '-')
            out += ' ';
    }
    return out;
}

// Takes the space after each hyphen out again and drops carriage returns.
std::string closeHyphens(std::string const& text)
{
    std::vector<std::string> const lines = splitKeepingEnd(text, '\n');
    std::string out;
    for (size_t l = 0; l < lines.size(); ++l) {
        if (l > 0)
            out += '\n';
        for (std::string const& part : splitKeepingEnd(lines[l], '\r')) {
            std::vector<std::string> const pieces = splitKeepingEnd(part, '-');
            out += pieces[0];
            for (size_t i = 1; i < pieces.size(); ++i) {
                out += '-';
                out += !pieces[i].empty() && pieces[i][0] == ' ' ? pieces[i].substr(1) : pieces[i];
            }
        }
    }
    return out;
}

} // namespace

std::string BitmapFont::wrapString(int& lines, std::string const& text, float scale, float width) const
{
    int found = lines;
    int forced = 0;
    std::string const wrapped = _wrapOnce(found, text, scale, width, forced);
    if (found == lines || !_lastLineAlone(wrapped, text)) {
        lines = found;
        return wrapped;
    }
    // Narrower lines, as many of them and breaking no word the first
    // wrapping kept whole, until the last one is not alone.
    float const step = std::max(1.0f, width / 64.0f);
    for (float narrower = width - step; narrower >= width * 0.6f; narrower -= step) {
        int count = lines;
        int forcedHere = 0;
        std::string const balanced = _wrapOnce(count, text, scale, narrower, forcedHere);
        if (count != found || forcedHere > forced)
            break;
        if (!_lastLineAlone(balanced, text)) {
            lines = count;
            return balanced;
        }
    }
    lines = found;
    return wrapped;
}

std::string BitmapFont::_wrapOnce(int& lines, std::string const& text, float scale, float width, int& forced) const
{
    forced = 0;
    if (mWrapMode == 1)
        return _wrapStringAtWord(lines, text, scale, width);
    return _wrapBetweenCharacters(lines, text, scale, width, forced);
}

// One word, or one character of a script without spaces, on a last line
// that the wrapping made (not one the text itself starts).
bool BitmapFont::_lastLineAlone(std::string const& wrapped, std::string const& text) const
{
    size_t const start = wrapped.find_last_of('\n');
    if (start == std::string::npos)
        return false;
    std::string last = wrapped.substr(start + 1);
    while (!last.empty() && last.back() == ' ')
        last.pop_back();
    size_t const ownStart = text.find_last_of('\n');
    std::string const own = ownStart == std::string::npos ? text : text.substr(ownStart + 1);
    if (last.empty() || own.size() <= last.size() + 1)
        return false;
    if (last.find(' ') != std::string::npos)
        return false;
    if (mWrapMode == 1)
        return true;
    int letters = 0;
    bool hangul = false;
    for (unsigned int i = 0; i < last.size(); ++i) {
        unsigned int const code = _getGlyphKey(i, last);
        hangul = hangul || LineBreaking::isHangul(code);
        if (!LineBreaking::isClosing(code) && !LineBreaking::isOpening(code))
            ++letters;
    }
    return hangul || letters <= 1;
}

std::string BitmapFont::wrapString(std::string const& text, float scale, float width) const
{
    int lines = 1;
    return wrapString(lines, text, scale, width);
}

std::string BitmapFont::_wrapStringAtWord(int& lines, std::string const& text, float scale, float width) const
{
    if (measureString(text, scale).x <= width) {
        lines += static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        return text;
    }
    float const space = measureString(" ", scale).x;
    std::string out;
    float room = width;
    for (std::string const& word : StringHelper::split(text, ' ')) {
        if (word.find('\n') == std::string::npos) {
            appendWord(out, room, lines, word, measureString(word, scale).x, space, width);
            continue;
        }
        // Each piece up to a line feed ends its line; the tail starts the next.
        size_t start = 0;
        size_t end = 0;
        bool first = true;
        while ((end = word.find('\n', start)) != std::string::npos) {
            float const pieceWidth = measureString(word.substr(start, end - start), scale).x;
            if (pieceWidth > (first ? room : width)) {
                ++lines;
                out += '\n';
            }
            out.append(word, start, end + 1 - start);
            ++lines;
            first = false;
            start = end + 1;
        }
        std::string const tail = word.substr(start);
        if (tail.empty()) {
            room = width;
        } else {
            out += tail;
            out += ' ';
            room = width - measureString(tail, scale).x;
        }
    }
    return out;
}

std::string BitmapFont::_wrapStringAtChar(int& lines, std::string const& text, float scale, float width) const
{
    int forced = 0;
    return _wrapBetweenCharacters(lines, text, scale, width, forced);
}

std::string BitmapFont::_wrapBetweenCharacters(int& lines, std::string const& text, float scale, float width,
                                               int& forced) const
{
    if (measureString(text, scale).x <= width)
        return text;
    struct Character {
        unsigned int code;
        unsigned int start; // its first byte
        unsigned int end;   // one past its last byte
        float advance;
    };
    std::vector<Character> line; // the characters of the line being filled
    std::string out;
    float used = 0.0f;
    auto emit = [&out, &text](std::vector<Character>::const_iterator from, std::vector<Character>::const_iterator to) {
        for (; from != to; ++from)
            out.append(text, from->start, from->end - from->start);
    };
    for (unsigned int i = 0;; ++i) {
        unsigned int const start = i;
        unsigned int const code = _getGlyphKey(i, text);
        if (code == 0)
            break;
        if (code == 10 || code == 13) {
            emit(line.begin(), line.end());
            line.clear();
            used = 0.0f;
            ++lines;
            out += '\n';
            continue;
        }
        Character const here = {code, start, i + 1, measureCharacter(code, scale).x};
        // A space at the end of a line takes no room there.
        if (used + here.advance > width && !LineBreaking::isSpace(code)) {
            if (line.empty()) {
                // Wider than the line: it starts one of its own.
                ++lines;
                out += '\n';
            } else {
                // The best break the rules allow in the last half of the
                // line: a cheaper place is worth a few characters moved on.
                size_t best = line.size();
                int bestScore = 4 * LineBreaking::breakCost(line.back().code, code);
                size_t const reach = std::max<size_t>(3, line.size() / 2);
                size_t const earliest = line.size() > reach ? line.size() - reach : 1;
                for (size_t b = line.size() - 1; b >= earliest; --b) {
                    int const cost = LineBreaking::breakCost(line[b - 1].code, line[b].code);
                    if (cost >= LineBreaking::FORBIDDEN)
                        continue;
                    int const score = 4 * cost + static_cast<int>(line.size() - b);
                    if (score < bestScore) {
                        best = b;
                        bestScore = score;
                    }
                }
                if (bestScore >= 4 * LineBreaking::FORBIDDEN) {
                    // A word longer than the line: the latest break allowed
                    // anywhere in it, else right here.
                    for (size_t b = line.size() - 1; b >= 1 && best == line.size(); --b)
                        if (LineBreaking::breakCost(line[b - 1].code, line[b].code) < LineBreaking::FORBIDDEN)
                            best = b;
                    if (best == line.size())
                        ++forced;
                }
                emit(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(best));
                ++lines;
                out += '\n';
                line.erase(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(best));
                used = 0.0f;
                for (Character const& kept : line)
                    used += kept.advance;
            }
        }
        line.push_back(here);
        used += here.advance;
    }
    emit(line.begin(), line.end());
    return out;
}

std::string BitmapFont::_wrapText(int& lines, std::string text, float scale, float width) const
{
    if (measureString(text, scale).x <= width)
        return text;
    float const space = measureString(" ", scale).x;
    std::string out;
    float room = width;
    for (std::string const& word : StringHelper::split(text, ' '))
        appendWord(out, room, lines, word, measureString(word, scale).x, space, width);
    return out;
}

std::string BitmapFont::wrapStringInSize(float& scale, std::string const& text, float initialScale,
                                         Vector2 const& box) const
{
    scale = initialScale;
    std::string const prepared = spaceAfterHyphens(text);
    std::string result = text;
    Vector2 const size = measureString(prepared, initialScale);
    if (size.x > box.x || size.y > box.y) {
        int lines = 1;
        result = wrapString(lines, prepared, initialScale, box.x);
        float const height = static_cast<float>(lines) * mLineHeight * initialScale;
        if (height > box.y)
            result = _recursiveBinaryMeasure(scale, prepared, initialScale, box.y / height * initialScale, box);
    }
    if (result.find('-') != std::string::npos)
        result = closeHyphens(result);
    return result;
}

std::string BitmapFont::wrapStringInSize(int&, float& scale, std::string const& text, float initialScale,
                                         Vector2 const& box) const
{
    return wrapStringInSize(scale, text, initialScale, box);
}

std::string BitmapFont::_recursiveBinaryMeasure(float& scale, std::string const& text, float high, float low,
                                                Vector2 const& box) const
{
    float const mid = (high + low) * 0.5f;
    scale = mid;
    int lines = 1;
    std::string const wrapped = wrapString(lines, text, mid, box.x);
    float const height = static_cast<float>(lines) * (mLineHeight * mid);
    if (std::fabs(std::trunc(height - box.y)) < SCALING_EPSILON || high <= low || !std::isfinite(mid))
        return wrapped;
    float newHigh = high;
    float newLow = low;
    if (height > box.y)
        newHigh = mid - 0.01f;
    else
        newLow = mid + 0.01f;
    // At very large scales the 0.01 step can vanish in rounding; stop rather than repeat.
    if (newHigh == high && newLow == low)
        return wrapped;
    return _recursiveBinaryMeasure(scale, text, newHigh, newLow, box);
}

std::string BitmapFont::_wrapTextScale(float& scale, float initialScale, std::string text, Vector2 const& box) const
{
    scale = initialScale;
    Vector2 const size = measureString(text, initialScale);
    if (size.x <= box.x && size.y <= box.y)
        return text;
    int lines = 1;
    std::string result = _wrapText(lines, text, initialScale, box.x);
    float const height = static_cast<float>(lines) * mLineHeight * initialScale;
    if (height > box.y) {
        // With several lines, start from the scale at which one line is half the box.
        float const high = lines > 1 ? box.y * 0.5f / mLineHeight : initialScale;
        float const low = box.y / height * high;
        result = _recursiveBinaryMeasure(scale, text, high, low, box);
    }
    return result;
}

} // namespace Tavrin
