// Keeps the logger's lines off standard error while it lives (observers still
// see them), so a test can show that nothing else printed there.
#pragma once

#include "engine/core/Logger.h"
#include "engine/core/Noncopyable.h"

namespace TestSupport {

class ConsoleSilence : private Tavrin::Utilities::noncopyable_::noncopyable {
public:
    ConsoleSilence() : mLevel(Tavrin::Logger::getConsoleSeverity())
    {
        Tavrin::Logger::setConsoleSeverity(Tavrin::Logger::LOG_SILENT);
    }
    ~ConsoleSilence() { Tavrin::Logger::setConsoleSeverity(mLevel); }

private:
    Tavrin::Logger::Severity mLevel;
};

} // namespace TestSupport
