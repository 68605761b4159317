// The headless platform started with the given arguments (after --headless)
// and no callbacks, for tests of what the game reads from it: its clocks, its
// seed, its date. Finalised when the scope goes.
#pragma once

#include "engine/core/Noncopyable.h"

#include <string>
#include <vector>

namespace TestSupport {

class HeadlessPlatformScope : private Tavrin::Utilities::noncopyable_::noncopyable {
public:
    explicit HeadlessPlatformScope(std::vector<std::string> arguments);
    ~HeadlessPlatformScope();

    bool started() const { return mStarted; }
    // Dispatches that many frames.
    void frames(unsigned count) const;

private:
    bool mStarted = false;
};

} // namespace TestSupport
