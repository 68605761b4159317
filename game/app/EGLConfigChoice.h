// Picks the EGL configuration the game draws with: exactly the colour sizes
// asked for, 24-bit depth, OpenGL ES 1, multisampled when the display has it.
#pragma once

#include <EGL/egl.h>

#include <vector>

namespace Varno {

class EGLConfigChoice {
public:
    struct ColourSizes {
        EGLint red;
        EGLint green;
        EGLint blue;
        EGLint alpha;
    };

    // The shape of eglChooseConfig; tests hand in one that withholds configurations.
    typedef EGLBoolean (*ChooseFunction)(EGLDisplay display, EGLint const* attributes, EGLConfig* configs,
                                         EGLint capacity, EGLint* count);

    // 24 and 32 bits: 8 bits a channel, alpha only for 32; anything else 5-6-5.
    static ColourSizes colourSizes(int bitsPerPixel);
    // The attribute list, terminator included; multisampling asks for 4 samples.
    static std::vector<EGLint> attributes(ColourSizes const& sizes, EGLint surfaceType, bool multisampling);
    // The first configuration, in the order given, whose colour sizes are
    // exactly those asked for (EGL also offers deeper ones); false when none is.
    static bool pickExact(EGLDisplay display, std::vector<EGLConfig> const& configs, ColourSizes const& sizes,
                          EGLConfig& chosen);
    // Chooses among at most capacity configurations. When no multisampled
    // configuration fits, one without multisampling is taken (with a
    // diagnostic) rather than drawing nothing. multisampled tells which.
    static bool choose(EGLDisplay display, EGLint capacity, ColourSizes const& sizes, EGLint surfaceType,
                       bool multisampling, EGLConfig& chosen, bool& multisampled,
                       ChooseFunction chooseConfig = eglChooseConfig);

private:
    static bool _chooseOnce(EGLDisplay display, EGLint capacity, ColourSizes const& sizes, EGLint surfaceType,
                            bool multisampling, EGLConfig& chosen, ChooseFunction chooseConfig);
};

} // namespace Varno
