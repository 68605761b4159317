/*
 * Turns command-line arguments into the fields of PlatformOptions. parse hands each argument to
 * _parseOption, which splits it at the first "=" and passes the value to a checker for its kind. A
 * malformed value prints a diagnostic and makes the result false, but reading goes on, so one run
 * reports every bad argument. The checkers test length and digits before they convert, because the
 * C conversion functions alone would accept signs, blanks and trailing text.
 */
#include "platform/PlatformOptions.h"

#include "platform/PlatformLog.h"

#include <cstdlib>

namespace Ovtv {

namespace {

// A frame number: decimal digits only, 1 or more, within unsigned range.
bool parseFrame(std::string const& text, unsigned& frame)
{
    // Nine digits reach at most 999999999, which fits a 32-bit unsigned, so the conversion cannot
    // overflow. Leading zeros count towards the nine.
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    unsigned long value = strtoul(text.c_str(), nullptr, 10);
    // 0 is kept out because quitFrame uses it for "never".
    if (value == 0)
        return false;
    frame = static_cast<unsigned>(value);
    return true;
}

// Items enter the set as they are read: "5,9,5" stores 5 and 9, while "5,,9" fails at the empty
// item with 5 already stored. A comma at the end fails in the same way.
bool parseFrameList(std::string const& text, std::set<unsigned>& frames)
{
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        unsigned frame = 0;
        if (!parseFrame(item, frame))
            return false;
        frames.insert(frame);
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

// The length cap is what lets callers convert the text without an overflow check of their own.
bool allDigits(std::string const& text, size_t longest)
{
    if (text.empty() || text.size() > longest)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Milliseconds as a decimal with at most three places ("40", "33.5") or as a
// fraction ("1000/30").
bool parseFrameLength(std::string const& text, FrameClock& clock)
{
    // Only the first slash splits, so "1/2/3" leaves "2/3" below the line and fails the digit
    // test. Seven digits on each side fit 32 bits.
    size_t const slash = text.find('/');
    if (slash != std::string::npos) {
        std::string const top = text.substr(0, slash);
        std::string const bottom = text.substr(slash + 1);
        if (!allDigits(top, 7) || !allDigits(bottom, 7))
            return false;
        return clock.setLength(static_cast<uint32_t>(strtoul(top.c_str(), nullptr, 10)),
                               static_cast<uint32_t>(strtoul(bottom.c_str(), nullptr, 10)));
    }
    // Without a point, substr takes the whole text. "40." and ".5" are both refused, since a point
    // needs digits on each side.
    size_t const point = text.find('.');
    std::string const whole = text.substr(0, point);
    std::string const places = point == std::string::npos ? "" : text.substr(point + 1);
    if (!allDigits(whole, 4) || (point != std::string::npos && !allDigits(places, 3)))
        return false;
    uint32_t numerator = static_cast<uint32_t>(strtoul(whole.c_str(), nullptr, 10));
    uint32_t denominator = 1;
    // Each decimal place scales both parts by ten, which keeps the length exact: "33.5" becomes
    // 335/10. The largest text, "9999.999", gives 9999999/1000, well within 32 bits. The digit
    // tests let "0" and "5000" through, so only setLength's result can refuse a length for its
    // size.
    for (char c : places) {
        numerator = numerator * 10 + static_cast<uint32_t>(c - '0');
        denominator *= 10;
    }
    return clock.setLength(numerator, denominator);
}

bool parseSeed(std::string const& text, uint32_t& seed)
{
    if (!allDigits(text, 10))
        return false;
    // Ten digits can exceed 32 bits, so the value is read as 64-bit and then compared: 4294967295
    // passes and 4294967296 does not.
    unsigned long long const value = strtoull(text.c_str(), nullptr, 10);
    if (value > UINT32_MAX)
        return false;
    seed = static_cast<uint32_t>(value);
    return true;
}

// YYYY-MM-DD, a day that exists, from 1970.
bool parseDay(std::string const& text, PlatformOptions::Day& day)
{
    // The size test must come first, as it makes the fixed positions below valid to index.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !allDigits(text.substr(0, 4), 4)
        || !allDigits(text.substr(5, 2), 2) || !allDigits(text.substr(8, 2), 2))
        return false;
    int const year = atoi(text.substr(0, 4).c_str());
    int const month = atoi(text.substr(5, 2).c_str());
    int const date = atoi(text.substr(8, 2).c_str());
    static int const lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1970 || month < 1 || month > 12 || date < 1)
        return false;
    bool const leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month was checked above, so the index stays within the table. 2024-02-29 passes as 28 +
    // 1; 2100-02-29 fails, because 2100 divides by 100 but not by 400.
    if (date > lengths[month - 1] + (month == 2 && leap ? 1 : 0))
        return false;
    day = PlatformOptions::Day{year, month, date};
    return true;
}

} // namespace

// Only backend is set afresh here; the other fields keep what they held unless an argument changes
// them.
bool PlatformOptions::parse(int argc, char** argv, bool displayAvailable)
{
    backend = displayAvailable ? BACKEND_DESKTOP : BACKEND_HEADLESS;
    // Tells a backend named by an argument from the default above, which either flag may replace
    // without a conflict.
    bool backendChosen = false;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr)
            continue;
        if (!_parseOption(argv[i], backendChosen))
            ok = false;
    }
    return ok;
}

bool PlatformOptions::_parseOption(std::string const& argument, bool& backendChosen)
{
    if (argument == "--headless" || argument == "--desktop") {
        Backend chosen = argument == "--headless" ? BACKEND_HEADLESS : BACKEND_DESKTOP;
        // Repeating the same flag is accepted. With two different ones the first stays in force
        // and the parse fails.
        if (backendChosen && chosen != backend) {
            PlatformLog::print(PlatformLog::LOG_WARNING, "both --headless and --desktop given");
            return false;
        }
        backend = chosen;
        backendChosen = true;
        return true;
    }
    size_t equals = argument.find('=');
    // A known name without "=", such as a bare "--seed", also ends here: it is traced and does not
    // fail the parse.
    if (argument.compare(0, 2, "--") != 0 || equals == std::string::npos) {
        PlatformLog::print(PlatformLog::LOG_TRACE, "argument ignored: %s", argument.c_str());
        return true;
    }
    // Splitting at the first "=" keeps later ones in the value, so "--store=a=b" names the path
    // "a=b".
    std::string name = argument.substr(0, equals);
    std::string value = argument.substr(equals + 1);
    if (name == "--store") {
        if (value.empty()) {
            PlatformLog::print(PlatformLog::LOG_WARNING, "--store needs a folder or a zip archive");
            return false;
        }
        storePath = value;
        return true;
    }
    if (name == "--script" || name == "--capture-dir" || name == "--wav") {
        if (value.empty()) {
            PlatformLog::print(PlatformLog::LOG_WARNING, "%s needs a path", name.c_str());
            return false;
        }
        (name == "--script" ? scriptPath : name == "--wav" ? wavPath : captureDir) = value;
        return true;
    }
    if (name == "--quit-frame") {
        if (!parseFrame(value, quitFrame)) {
            PlatformLog::print(PlatformLog::LOG_WARNING, "--quit-frame needs a frame number from 1, got \"%s\"", value.c_str());
            return false;
        }
        return true;
    }
    if (name == "--capture") {
        // A second --capture adds its frames to the set and does not replace the first list.
        if (!parseFrameList(value, captureFrames)) {
            PlatformLog::print(PlatformLog::LOG_WARNING, "--capture needs frame numbers from 1 separated by commas, got \"%s\"",
                               value.c_str());
            return false;
        }
        return true;
    }
    if (name == "--frame-ms") {
        if (!parseFrameLength(value, frameClock)) {
            PlatformLog::print(PlatformLog::LOG_WARNING,
                               "--frame-ms needs milliseconds above 0 and at most 1000, as 40, 33.5 or 1000/30, got \"%s\"",
                               value.c_str());
            return false;
        }
        return true;
    }
    if (name == "--seed") {
        if (!parseSeed(value, seed)) {
            PlatformLog::print(PlatformLog::LOG_WARNING, "--seed needs a number from 0 to 4294967295, got \"%s\"",
                               value.c_str());
            return false;
        }
        return true;
    }
    if (name == "--date") {
        if (!parseDay(value, day)) {
            PlatformLog::print(PlatformLog::LOG_WARNING, "--date needs a day from 1970 as YYYY-MM-DD, got \"%s\"",
                               value.c_str());
            return false;
        }
        // Set only after parseDay succeeds; while it is false, day holds nothing to use.
        dayFixed = true;
        return true;
    }
    if (name == "--samples") {
        // The text itself is compared, so "04" is refused. samplesGiven is needed because 0 is a
        // valid request as well as the default.
        if (value != "0" && value != "4") {
            PlatformLog::print(PlatformLog::LOG_WARNING, "--samples needs 0 or 4, got \"%s\"", value.c_str());
            return false;
        }
        samples = value == "4" ? 4 : 0;
        samplesGiven = true;
        return true;
    }
    if (name == "--unavailable")
        return _parseUnavailable(value);
    PlatformLog::print(PlatformLog::LOG_TRACE, "argument ignored: %s", argument.c_str());
    return true;
}

bool PlatformOptions::_parseUnavailable(std::string const& value)
{
    // Each flag is set as its name is read, so names before a bad one have already taken effect.
    // An empty value is refused as an unknown name.
    size_t start = 0;
    while (true) {
        size_t const comma = value.find(',', start);
        std::string const service = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (service == "media") {
            mediaUnavailable = true;
        } else if (service == "display") {
            displayUnavailable = true;
        } else {
            PlatformLog::print(PlatformLog::LOG_WARNING, "--unavailable needs media or display separated by commas, got \"%s\"",
                               value.c_str());
            return false;
        }
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

} // namespace Ovtv
