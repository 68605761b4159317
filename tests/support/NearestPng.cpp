/*
 * Encodes the pixels as PNG, writes them into the content folder, then loads that file by the same
 * name through the engine's own texture path.
 */
#include "support/NearestPng.h"

#include "engine/core/FileManager.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/TextureSettings.h"
#include "platform/PngWriter.h"
#include "support/TempDir.h"

#include <GLES/gl.h>

#include <cstdint>

namespace TestSupport {

Tavrin::SharedPtr<Tavrin::Texture> loadNearestPng(TempDir const& content, std::string const& name, int w, int h,
                                                  std::vector<Tavrin::Color> const& pixels)
{
    std::vector<uint8_t> rgba;
    for (Tavrin::Color const& c : pixels)
        rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
    // The encoder gets a bare pointer without a length, so pixels must hold at least w * h
    // colours.
    std::vector<uint8_t> png = Ovtv::PngWriter::encode(w, h, rgba.data());
    content.write(name, std::string(png.begin(), png.end()));
    Tavrin::TextureSettings settings;
    // Both filters are set before the texture is created, because the settings are passed to
    // createTexture2D().
    settings.minFilter = GL_NEAREST;
    settings.magFilter = GL_NEAREST;
    Tavrin::SharedPtr<Tavrin::Texture2D> texture = Tavrin::createTexture2D(name, settings);
    texture->loadFromFile(Tavrin::SharedPtr<Tavrin::Callback>(), Tavrin::FileManager::PLATFORM_PLAIN_ONLY);
    return Tavrin::static_pointer_cast<Tavrin::Texture>(texture);
}

} // namespace TestSupport
