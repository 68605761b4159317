// Joins the platform's diagnostics and the engine's logger, which know
// nothing of each other: platform lines enter the logger under its tag, and
// the logger's console lines leave through the platform's debug print, where
// a headless script's waits hear them.
#pragma once

namespace Varno {

class PlatformLogBridge {
public:
    // Once, before anything logs; again changes nothing.
    static void install();
};

} // namespace Varno
