// Collects the logger's lines, the platform's among them, for the life of a
// test so it can check that a diagnostic was raised.
#pragma once

#include "engine/core/Logger.h"

#include <string>
#include <vector>

namespace TestSupport {

class LogCapture : public Tavrin::Logger::Observer {
public:
    struct Line {
        std::string tag;
        int severity;
        std::string text;
    };

    LogCapture();
    ~LogCapture() override;

    void logLine(char const* tag, Tavrin::Logger::Severity severity, char const* text) override;

    // True when some line's text contains the fragment.
    bool contains(std::string const& fragment) const;
    // Lines with severity at or above the given one.
    size_t countAtLeast(int severity) const;
    // Every line, one to a row, for a failure message.
    std::string text() const;
    void clear() { mLines.clear(); }

    std::vector<Line> mLines;
};

} // namespace TestSupport
