/*
 * Turns a text script into a list of events that can be played front to back. load reads the file
 * and hands its text to parse, which checks each line through _parseLine, or _parseWait for a
 * wait, and drops those that fail with a warning. The stretches between waits are then sorted by
 * frame. Nothing is played here; the reader of events() must keep the order and treat each wait as
 * a new start for the frame numbers.
 */
#include "platform/EventScript.h"

#include "platform/PlatformLog.h"
#include "platform/ovtv.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace Ovtv {

namespace {

// A carriage return separates words too, so files with Windows line ends parse alike. No returned
// word is ever empty.
std::vector<std::string> splitWords(std::string const& line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Whole word as a decimal integer within [minimum, maximum]. Read as long
// long: a 32-bit long would saturate a larger number at the limit it is
// checked against.
bool parseInt(std::string const& word, long long minimum, long long maximum, int& out)
{
    // The longest int, -2147483648, has 11 characters; anything longer is refused, even if
    // zero-padded.
    if (word.empty() || word.size() > 11)
        return false;
    char* end = nullptr;
    errno = 0;
    long long const value = std::strtoll(word.c_str(), &end, 10);
    // Text left after the digits, as in "12x", refuses the word. out is written only on success,
    // which lets a caller set a default first.
    if (*end != '\0' || errno == ERANGE || value < minimum || value > maximum)
        return false;
    out = static_cast<int>(value);
    return true;
}

} // namespace

int EventScript::parse(std::string const& text)
{
    mEvents.clear();
    int skipped = 0;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::vector<std::string> words = splitWords(line);
        if (words.empty() || words[0][0] == '#')
            continue;
        // Zeroed, so fields a line does not set are 0, among them the frame of a wait.
        Event event{};
        event.line = number;
        if (!_parseLine(line, event)) {
            PlatformLog::print(PlatformLog::LOG_WARNING, "script line %d skipped: %s", number, line.c_str());
            ++skipped;
            continue;
        }
        mEvents.push_back(event);
    }
    // A wait keeps its place: only the lines between two waits are ordered by frame.
    auto from = mEvents.begin();
    // Each pass sorts one stretch and steps over the wait that ends it. Lines at frames 30, 10, a
    // wait, then 5 become 10, 30, the wait, 5. The sort is stable, which keeps lines of one frame
    // in file order.
    while (from != mEvents.end()) {
        auto to = std::find_if(from, mEvents.end(), [](Event const& e) { return e.kind == WAIT; });
        std::stable_sort(from, to, [](Event const& a, Event const& b) { return a.frame < b.frame; });
        from = to == mEvents.end() ? to : to + 1;
    }
    return skipped;
}

bool EventScript::load(std::string const& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        PlatformLog::print(PlatformLog::LOG_ERROR, "cannot read the input script %s", path.c_str());
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // Skipped lines do not make loading fail; only an unreadable file does.
    parse(text.str());
    return true;
}

bool EventScript::_parseWait(std::string const& line, Event& event) const
{
    size_t const open = line.find('"');
    size_t const close = open == std::string::npos ? open : line.find('"', open + 1);
    // Refuses a missing quote, an empty text, and any extra word before the first quote.
    if (close == std::string::npos || close == open + 1 || splitWords(line.substr(0, open)).size() != 1)
        return false;
    event.kind = WAIT;
    // In wait "ready" 200 the quotes stand at 5 and 11, so the text is the 11 - 5 - 1 = 5
    // characters between them.
    event.text = line.substr(open + 1, close - open - 1);
    std::vector<std::string> const bound = splitWords(line.substr(close + 1));
    // The default stands unless a valid bound follows; a malformed bound or a second word rejects
    // the line.
    event.value = static_cast<int>(kWaitFrames);
    return bound.empty() || (bound.size() == 1 && parseInt(bound[0], 1, INT_MAX, event.value));
}

bool EventScript::_parseLine(std::string const& line, Event& event) const
{
    std::vector<std::string> words = splitWords(line);
    if (!words.empty() && words[0] == "wait")
        return _parseWait(line, event);
    int frame = 0;
    if (words.size() < 2 || !parseInt(words[0], 1, INT_MAX, frame))
        return false;
    event.frame = static_cast<unsigned>(frame);
    std::string const& verb = words[1];
    if (verb == "press" || verb == "release" || verb == "move") {
        // The event may be half filled when a later check fails; parse discards it then.
        event.kind = verb == "press" ? PRESS : verb == "release" ? RELEASE : MOVE;
        return words.size() == 4 && parseInt(words[2], INT_MIN, INT_MAX, event.x) &&
               parseInt(words[3], INT_MIN, INT_MAX, event.y);
    }
    if (verb == "wheel") {
        event.kind = WHEEL;
        return words.size() == 3 && parseInt(words[2], INT_MIN, INT_MAX, event.value) && event.value != 0;
    }
    if (verb == "capture") {
        event.kind = CAPTURE;
        if (words.size() != 3)
            return false;
        event.text = words[2];
        // The name becomes part of a file path, so a slash or dot is refused and the picture stays
        // in the capture folder. The cast is needed because isalnum is undefined for negative char
        // values.
        return std::all_of(event.text.begin(), event.text.end(),
                           [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; });
    }
    if (verb == "quit") {
        event.kind = QUIT;
        return words.size() == 2;
    }
    if (verb == "losecontext") {
        event.kind = LOSE_CONTEXT;
        return words.size() == 2;
    }
    if (verb == "key") {
        event.kind = KEY;
        if (words.size() != 4 || !parseInt(words[2], 0, INT_MAX, event.value))
            return false;
        if (words[3] == "press")
            event.condition = OVTV_CONDITION_PRESS;
        else if (words[3] == "release")
            event.condition = OVTV_CONDITION_RELEASE;
        else
            return false;
        return true;
    }
    return false;
}

} // namespace Ovtv
