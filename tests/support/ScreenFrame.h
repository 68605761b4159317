// A frame of the whole screen stack as a player sees it, for tests that look
// at what the screens draw or save it as a picture.
#pragma once

#include <cstdint>
#include <vector>

namespace TestSupport {

// Clears the shared context to black, draws both layers of every screen and
// reads the frame back as RGBA, top row first (as picture files and screen
// pixels go).
std::vector<uint8_t> drawScreenFrame();

} // namespace TestSupport
