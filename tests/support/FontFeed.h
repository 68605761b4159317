// Hands a font file's text to a bitmap font as the file manager's read would,
// so font tests need no files on disk.
#pragma once

#include <string>

namespace Tavrin {
class BitmapFont;
}

namespace TestSupport {

void feedFont(Tavrin::BitmapFont& font, std::string const& text, std::string const& path = "/Fonts/tiny.fnt");

} // namespace TestSupport
