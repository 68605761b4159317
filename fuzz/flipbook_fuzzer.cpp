// Flipbook files, read from the file system as the flipbook does, then played.
#include "FuzzFileSource.h"

#include "engine/graphics/Flipbook.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string const path = Fuzz::FuzzFileSource::instance().writeFile("fuzz.flipbook", data, size);
    Tavrin::Flipbook flipbook(path);
    for (int i = 0; i < 4; ++i)
        flipbook.update(0.3f);
    return 0;
}
