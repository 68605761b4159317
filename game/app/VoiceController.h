// Picks and plays the characters' spoken lines. Until the voice lines are
// built it holds none, so stopping them has nothing to stop.
#pragma once

namespace Varno {

class VoiceController {
public:
    static VoiceController* getInstancePtr();

    // Stops the line that plays and forgets a queued follow-up line.
    void stopVoices();

private:
    VoiceController() = default;
};

} // namespace Varno
