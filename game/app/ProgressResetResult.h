// Whether the last progress reset replaced the save file, so the screen that
// asked for it can tell the player what happened.
#pragma once

namespace Varno {

class ProgressResetResult {
public:
    // Before asking: a request nobody answers counts as failed.
    static void forget() { sSucceeded = false; }
    static void record(bool succeeded) { sSucceeded = succeeded; }
    static bool lastSucceeded() { return sSucceeded; }

private:
    static bool sSucceeded;
};

} // namespace Varno
