// The one headless GL ES 1.1 context of a test executable: a 1280x720
// pbuffer on Mesa's software renderer, made current on first use.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

class GLContext {
public:
    typedef std::array<uint8_t, 4> Pixel; // red, green, blue, alpha

    static int const WIDTH = 1280;
    static int const HEIGHT = 720;

    // Creates the context on the first call, makes it current and fetches
    // the framebuffer-object entry points.
    static GLContext& shared();

    bool isCurrent() const { return mCurrent; }
    // Why the context could not be made, empty when it was.
    std::string const& failure() const { return mFailure; }

    // Rows bottom up, as GL gives them, four bytes per pixel.
    std::vector<uint8_t> readPixels(int x, int y, int width, int height) const;
    Pixel readPixel(int x, int y) const;

    // Puts back, straight through GL, the state a new context starts with
    // in everything the engine and the tests change, so no test inherits
    // another's left-overs. Leaves the state cache's record alone.
    void resetState() const;

private:
    GLContext();

    bool mCurrent = false;
    std::string mFailure;
};

} // namespace TestSupport
