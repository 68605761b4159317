/*
 * Registers itself as the logger's observer while it lives, and answers its queries from the lines
 * that logLine() has stored.
 */
#include "support/LogCapture.h"

#include "game/app/PlatformLogBridge.h"

namespace TestSupport {

// The platform's lines too, as the program routes them.
LogCapture::LogCapture()
{
    Varno::PlatformLogBridge::install();
    Tavrin::Logger::setObserver(this);
}

// Sets no observer at all rather than the previous one, so captures cannot be nested.
LogCapture::~LogCapture() { Tavrin::Logger::setObserver(nullptr); }

void LogCapture::logLine(char const* tag, Tavrin::Logger::Severity severity, char const* text)
{
    // Line holds strings, so tag and text are copied and stay valid after the call.
    mLines.push_back(Line{tag, severity, text});
}

bool LogCapture::contains(std::string const& fragment) const
{
    for (Line const& line : mLines)
        if (line.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

size_t LogCapture::countAtLeast(int severity) const
{
    size_t count = 0;
    for (Line const& line : mLines)
        if (line.severity >= severity)
            ++count;
    return count;
}

std::string LogCapture::text() const
{
    std::string all;
    for (Line const& line : mLines)
        all += line.text + "\n";
    return all;
}

} // namespace TestSupport
