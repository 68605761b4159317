// Default texture settings: straight alpha, RGBA 8888, linear, clamped.
#include "engine/graphics/TextureSettings.h"

#include <GLES/gl.h>

namespace Tavrin {

TextureSettings::TextureSettings()
    : needsReload(false),
      needsApply(false),
      alwaysInMemory(false),
      premultiplyAlpha(false),
      greyscale(false),
      alphaScale(1.0f),
      maxSide(0),
      colorspace(TIMC_RGBA_8888),
      minFilter(GL_LINEAR),
      magFilter(GL_LINEAR),
      wrapU(GL_CLAMP_TO_EDGE),
      wrapV(GL_CLAMP_TO_EDGE)
{
}

} // namespace Tavrin
