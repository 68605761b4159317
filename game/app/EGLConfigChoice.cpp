// The EGL configuration choice with its exact colour match and the fallback
// from multisampling.
#include "game/app/EGLConfigChoice.h"

#include "engine/core/Logger.h"

#include <cstddef>

namespace Varno {

EGLConfigChoice::ColourSizes EGLConfigChoice::colourSizes(int bitsPerPixel)
{
    if (bitsPerPixel == 24 || bitsPerPixel == 32)
        return ColourSizes{8, 8, 8, bitsPerPixel == 32 ? 8 : 0};
    return ColourSizes{5, 6, 5, 0};
}

std::vector<EGLint> EGLConfigChoice::attributes(ColourSizes const& sizes, EGLint surfaceType, bool multisampling)
{
    // EGL reads this as name and value pairs up to EGL_NONE, so the sample pairs have to go in
    // before the terminator. It treats the colour and depth sizes as minimums, which is why
    // pickExact filters the result afterwards.
    std::vector<EGLint> list = {
        EGL_RED_SIZE, sizes.red,
        EGL_GREEN_SIZE, sizes.green,
        EGL_BLUE_SIZE, sizes.blue,
        EGL_ALPHA_SIZE, sizes.alpha,
        EGL_DEPTH_SIZE, 24,
        EGL_SURFACE_TYPE, surfaceType,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT,
    };
    if (multisampling)
        list.insert(list.end(), {EGL_SAMPLE_BUFFERS, 1, EGL_SAMPLES, 4});
    list.push_back(EGL_NONE);
    return list;
}

bool EGLConfigChoice::pickExact(EGLDisplay display, std::vector<EGLConfig> const& configs, ColourSizes const& sizes,
                                EGLConfig& chosen)
{
    for (EGLConfig config : configs) {
        // No size from colourSizes is negative, so a query that fails and leaves its -1 in place
        // cannot pass for a match. Starting from 0 would let a failed alpha query match a request
        // for no alpha.
        ColourSizes found{-1, -1, -1, -1};
        EGLint depth = 0;
        eglGetConfigAttrib(display, config, EGL_RED_SIZE, &found.red);
        eglGetConfigAttrib(display, config, EGL_GREEN_SIZE, &found.green);
        eglGetConfigAttrib(display, config, EGL_BLUE_SIZE, &found.blue);
        eglGetConfigAttrib(display, config, EGL_ALPHA_SIZE, &found.alpha);
        // Read for the diagnostics' sake; any depth the display gives will do.
        eglGetConfigAttrib(display, config, EGL_DEPTH_SIZE, &depth);
        // Equality matters because EGL sorts deeper colours first: a request for 5-6-5-0 may be
        // offered 8-8-8-8 ahead of the configuration that is wanted.
        if (found.red == sizes.red && found.green == sizes.green && found.blue == sizes.blue
            && found.alpha == sizes.alpha) {
            chosen = config;
            return true;
        }
    }
    return false;
}

// One attempt with or without multisampling: EGL narrows the list, then pickExact takes the first
// exact colour match. chosen is written only on success.
bool EGLConfigChoice::_chooseOnce(EGLDisplay display, EGLint capacity, ColourSizes const& sizes,
                                  EGLint surfaceType, bool multisampling, EGLConfig& chosen,
                                  ChooseFunction chooseConfig)
{
    if (capacity <= 0)
        return false;
    std::vector<EGLint> const list = attributes(sizes, surfaceType, multisampling);
    std::vector<EGLConfig> configs(static_cast<size_t>(capacity));
    EGLint count = 0;
    // A call that succeeds but finds nothing counts as a failure too, so choose can go on to its
    // fallback.
    if (!chooseConfig(display, list.data(), configs.data(), capacity, &count) || count <= 0)
        return false;
    // Drops the entries the call did not fill: with a capacity of 64 and a count of 10, the 54
    // empty handles go. The clamp stops a count above capacity from adding empty ones.
    configs.resize(static_cast<size_t>(count < capacity ? count : capacity));
    return pickExact(display, configs, sizes, chosen);
}

bool EGLConfigChoice::choose(EGLDisplay display, EGLint capacity, ColourSizes const& sizes, EGLint surfaceType,
                             bool multisampling, EGLConfig& chosen, bool& multisampled,
                             ChooseFunction chooseConfig)
{
    if (chooseConfig == nullptr)
        chooseConfig = eglChooseConfig;
    // Cleared before either attempt, so it is true only when the multisampled attempt succeeded.
    multisampled = false;
    if (multisampling) {
        if (_chooseOnce(display, capacity, sizes, surfaceType, true, chosen, chooseConfig)) {
            multisampled = true;
            return true;
        }
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "no 4-sample EGL configuration with colour %d-%d-%d-%d; drawing without multisampling",
                       sizes.red, sizes.green, sizes.blue, sizes.alpha);
    }
    // The fallback gives up the samples but keeps the exact colour sizes.
    if (_chooseOnce(display, capacity, sizes, surfaceType, false, chosen, chooseConfig))
        return true;
    Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_ERROR, "no EGL configuration with colour %d-%d-%d-%d", sizes.red, sizes.green, sizes.blue,
                   sizes.alpha);
    return false;
}

} // namespace Varno
