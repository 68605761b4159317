// Tells whether the GL the game draws with is a software rasteriser, where a
// multisampled surface costs several times the frame it improves.
#pragma once

#include <string>

namespace Ovtv {

class RendererProbe {
public:
    // True for the GL_RENDERER texts of Mesa's software rasterisers
    // (llvmpipe, softpipe, the classic swrast); false for an empty text.
    static bool isSoftware(std::string const& renderer);

    // The GL_RENDERER text of a throwaway 1 x 1 context on EGL's default
    // display; empty when EGL cannot make one. Whatever context was current
    // before is current again afterwards, and the display stays initialised.
    static std::string defaultRenderer();
};

} // namespace Ovtv
