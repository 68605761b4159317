// Pure text helpers: no state, no failure report.
#include "engine/core/StringHelper.h"

#include "engine/core/PropertyList.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace Tavrin {

// Drops a final '\r', but only when it is the first one in the text: "ab\r" becomes "ab", while
// "a\rb\r" comes back unchanged because the search stops at the inner one. A '\n' is never
// removed.
std::string StringHelper::cleanLineEnding(std::string const& s)
{
    size_t cr = s.find('\r');
    if (cr != std::string::npos && cr + 1 == s.size())
        return s.substr(0, cr);
    return s;
}

// The result keeps its dot, so "a.txt" gives ".txt". A text without any dot is returned whole, not
// as an empty extension.
std::string StringHelper::getExtension(std::string const& s)
{
    size_t dot = s.rfind('.');
    return dot == std::string::npos ? s : s.substr(dot);
}

std::string StringHelper::removeExtension(std::string const& s)
{
    size_t dot = s.rfind('.');
    return dot == std::string::npos ? s : s.substr(0, dot);
}

// The new extension must bring its own dot: "a.txt" with ".bin" gives "a.bin", with "bin" it gives
// "abin".
std::string StringHelper::changeExtension(std::string const& s, std::string const& ext)
{
    return removeExtension(s) + ext;
}

// Keeps the final slash, so getPath(s) followed by removePath(s) spells s again, with or without a
// slash in it.
std::string StringHelper::getPath(std::string const& s)
{
    size_t slash = s.rfind('/');
    return slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
}

std::string StringHelper::removePath(std::string const& s)
{
    size_t slash = s.rfind('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

// "a/b/" loses its trailing slash, then "a/b" is cut to "a/". A text without a slash is returned
// as it is, and "/" ends up empty. Each round shortens the text, so the loop ends.
std::string StringHelper::removeLastPathComponent(std::string const& s)
{
    std::string rest = s;
    for (;;) {
        size_t slash = rest.rfind('/');
        if (slash == std::string::npos)
            return rest;
        if (slash + 1 != rest.size())
            return rest.substr(0, slash + 1);
        // A trailing slash names the folder itself: drop it and look again.
        rest.erase(slash);
    }
}

// At most one slash is taken from each side of the joint. An empty first part still gets the
// slash, so "" and "b" give "/b".
std::string StringHelper::appendPath(std::string const& a, std::string const& b)
{
    std::string head = (!a.empty() && a.back() == '/') ? a.substr(0, a.size() - 1) : a;
    std::string tail = (!b.empty() && b.front() == '/') ? b.substr(1) : b;
    return head + "/" + tail;
}

bool StringHelper::stringContains(std::string const& s, std::string const& part)
{
    return s.find(part) != std::string::npos;
}

std::string StringHelper::toLower(std::string const& s)
{
    std::string lower;
    lower.reserve(s.size());
    for (char c : s) {
        // A zero byte ends the result, so whatever follows it is dropped.
        if (c == '\0')
            break;
        unsigned char u = static_cast<unsigned char>(c);
        // Only ASCII letters: bytes of UTF-8 sequences pass unchanged.
        lower.push_back((u >= 'A' && u <= 'Z') ? static_cast<char>(u - 'A' + 'a') : c);
    }
    return lower;
}

// Appends to the caller's list without emptying it. Neighbouring separators give empty pieces:
// "a,,b," adds "a", "" and "b".
std::vector<std::string>& StringHelper::split(std::string const& s, char separator,
                                              std::vector<std::string>& pieces)
{
    // Behaves like reading lines ended by the separator: no empty last piece.
    size_t start = 0;
    while (start < s.size()) {
        size_t end = s.find(separator, start);
        if (end == std::string::npos) {
            pieces.push_back(s.substr(start));
            break;
        }
        pieces.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::vector<std::string> StringHelper::split(std::string const& s, char separator)
{
    std::vector<std::string> pieces;
    split(s, separator, pieces);
    return pieces;
}

// "Hi %n!" is cut into "Hi " and "n!"; a key such as "name" turns the second piece into its value
// plus "!". The first matching entry in the list's order wins. A piece that matches no key is
// added without its '%'.
std::string StringHelper::formatString(std::string const& templateText, PropertyList const& values)
{
    // A placeholder is '%' and one byte, matched against the first byte of a key.
    std::vector<std::string> pieces = split(templateText, '%');
    std::string result;
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::string const& piece = pieces[i];
        if (piece.empty())
            continue;
        if (i == 0) {
            result += piece;
            continue;
        }
        bool replaced = false;
        for (auto const& entry : values) {
            if (!entry.first.empty() && entry.first[0] == piece[0]) {
                result += entry.second.asString();
                result += piece.substr(1);
                replaced = true;
                break;
            }
        }
        if (!replaced)
            result += piece;
    }
    return result;
}

// Leading blanks are skipped and reading stops at the first byte that cannot belong to the number,
// so "1.5x" gives 1.5.
float StringHelper::strToFloat(std::string const& s)
{
    float value = 0.0f;
    if (std::sscanf(s.c_str(), "%f", &value) != 1)
        return 0.0f;
    return value;
}

std::string StringHelper::floatToStr(float value, int precision)
{
    // printf treats a negative precision as if none were given and would print six decimals.
    if (precision < 0)
        precision = 0;
    // A float needs at most a sign, 39 digits and the point, which leaves room for 470 decimals
    // before the text is cut.
    char text[512];
    std::snprintf(text, sizeof(text), "%.*f", precision, static_cast<double>(value));
    return text;
}

} // namespace Tavrin
