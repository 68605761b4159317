// Raw texture and PVR headers, on bytes read through the file manager.
#include "FuzzFileSource.h"

#include "engine/core/Callback.h"
#include "engine/core/PropertyList.h"
#include "engine/graphics/TextureFileHeaders.h"

namespace {

// Tries both header parsers in turn on one buffer. The target serves the input and asks the file
// manager for it, and this callback receives the bytes, touches the last byte each parser claims,
// and then frees them.
void headersRead(void* parameters)
{
    auto* record = static_cast<Tavrin::FileManager::ReadFileCallbackParameters*>(parameters);
    if (record->buffer == nullptr)
        return;
    auto* bytes = reinterpret_cast<unsigned char*>(record->buffer);
    int width = 0;
    int height = 0;
    Tavrin::TextureInMemoryColorspace colorspace = Tavrin::TIMC_RGBA_8888;
    if (unsigned char* texels = Tavrin::loadTAVT(bytes, record->length, width, height, colorspace)) {
        // Touch the last texel the header promised.
        size_t const texel = colorspace == Tavrin::TIMC_RGBA_8888 ? 4 : 2;
        // The texels fill power-of-two sides, so a 5 by 3 picture of four-byte texels counts as 8
        // by 4 and is read at byte 127. The volatile target keeps the otherwise unused read from
        // being optimised away.
        volatile unsigned char last = texels[size_t(Tavrin::nextPowerOfTwo(unsigned(width))) *
                                                 Tavrin::nextPowerOfTwo(unsigned(height)) * texel - 1];
        (void)last;
    }
    unsigned int glFormat = 0;
    unsigned int dataSize = 0;
    if (unsigned char* top = Tavrin::loadPVR(bytes, record->length, width, height, glFormat, dataSize)) {
        // With a size of zero the unsigned subtraction would wrap to a huge index.
        if (dataSize > 0) {
            volatile unsigned char last = top[dataSize - 1];
            (void)last;
        }
    }
    // The callback owns the buffer, which came from new[]; it is freed only now because both
    // parsers read it.
    delete[] record->buffer;
    record->buffer = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    Fuzz::FuzzFileSource::instance().serve("/Textures/fuzz.tavtex", data, size);
    Tavrin::FileManager::getInstancePtr()->readFile("/Textures/fuzz.tavtex",
                                                    Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&headersRead)),
                                                    Tavrin::PropertyList(), Tavrin::FileManager::PLATFORM_PLAIN_ONLY);
    return 0;
}
