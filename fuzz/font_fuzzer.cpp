// Bitmap font files, read and then measured.
#include "FuzzFileSource.h"

#include "engine/graphics/BitmapFont.h"

// Measures one string after the load, holding plain letters, a space, a two-byte UTF-8 character
// (C3 A9) and a line break.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    Fuzz::FuzzFileSource::instance().serve("/Fonts/fuzz.fnt", data, size);
    Tavrin::BitmapFont font;
    font.load("/Fonts/fuzz.fnt", Tavrin::SharedPtr<Tavrin::Callback>());
    font.measureString("AV \xc3\xa9\n!", 1.0f);
    return 0;
}
