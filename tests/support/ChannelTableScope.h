// Sound state as a fresh program has it for one test: no sound manager, every
// media channel free with nothing registered, no music track. Made, it resets
// that state; gone, it tears the sound manager down again (its sounds stop),
// resets the table and puts back the music track the table held before.
#pragma once

#include "engine/core/Noncopyable.h"

#include <string>

namespace TestSupport {

class ChannelTableScope : private Tavrin::Utilities::noncopyable_::noncopyable {
public:
    ChannelTableScope();
    ~ChannelTableScope();

    // No sound manager and every channel free, in the middle of a test (for
    // one row of a table); the music track stays.
    static void reset();

private:
    std::string mMusicTrack;
};

} // namespace TestSupport
