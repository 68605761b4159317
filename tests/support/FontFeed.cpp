/*
 * Fills in the record of a finished file read and calls the font's load handler directly, with no
 * request made. The record and its property list live on the stack, so they are valid only during
 * that call.
 */
#include "support/FontFeed.h"

#include "engine/core/FileManager.h"
#include "engine/core/PropertyList.h"
#include "engine/graphics/BitmapFont.h"

#include <cstdint>
#include <cstring>

namespace TestSupport {

void feedFont(Tavrin::BitmapFont& font, std::string const& text, std::string const& path)
{
    Tavrin::PropertyList userData;
    Tavrin::FileManager::ReadFileCallbackParameters record;
    record.path = path;
    // The font takes the buffer over, as from a file read.
    record.buffer = new char[text.size()];
    // No terminating zero is added; length alone bounds the text.
    std::memcpy(record.buffer, text.data(), text.size());
    record.length = static_cast<uint32_t>(text.size());
    record.fullPath = path;
    record.result = "FILE_SYSTEM";
    record.userData = &userData;
    font._xmlFileLoaded(&record);
}

} // namespace TestSupport
