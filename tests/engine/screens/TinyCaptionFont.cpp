// Builds the page picture and the font file in memory, so the caption tests
// need no shipped font.
#include "TinyCaptionFont.h"

#include "engine/core/FileManager.h"
#include "engine/core/PropertyList.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/TextureSettings.h"
#include "platform/PngWriter.h"
#include "support/FontFeed.h"
#include "support/FontXml.h"

#include <GLES/gl.h>

#include <cstring>
#include <string>
#include <vector>

namespace ScreenTestKit {

// The order matters: the picture has to be in content before the texture is loaded by name. The
// font is filled only once the page has loaded, so a false return leaves it untouched.
bool TinyCaptionFont::load(TestSupport::TempDir& content)
{
    // All zeros, so texels outside the block stay fully transparent.
    std::vector<uint8_t> rgba(16 * 16 * 4, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 4; ++x) {
            // Four bytes per texel, row by row: x 3, y 4 starts at byte (4 * 16 + 3) * 4 = 268.
            uint8_t* texel = &rgba[(size_t(y) * 16 + x) * 4];
            texel[0] = 255, texel[3] = 255;
        }
    std::vector<uint8_t> png = Ovtv::PngWriter::encode(16, 16, rgba.data());
    content.write("/tiny_0.png", std::string(png.begin(), png.end()));
    Tavrin::TextureSettings nearest;
    nearest.minFilter = GL_NEAREST;
    nearest.magFilter = GL_NEAREST;
    Tavrin::SharedPtr<Tavrin::Texture2D> page = Tavrin::createTexture2D("/tiny_0.png", nearest);
    page->loadFromFile(Tavrin::SharedPtr<Tavrin::Callback>(), Tavrin::FileManager::PLATFORM_PLAIN_ONLY);
    if (page->mGLName < 0)
        return false;

    TestSupport::FontXml xml;
    // Character 65 is A; its 4 by 5 size matches the block drawn above.
    xml.glyphs = {{65, 0, 0, 4, 5, 0, 0, 6, 0}};
    TestSupport::feedFont(mFont, xml.text(), "/tiny.fnt");
    mFont.mPageTextures.push_back(Tavrin::static_pointer_cast<Tavrin::Texture>(page));
    return true;
}

} // namespace ScreenTestKit
