// A texture loaded from a content file: a PNG or JPEG picture (ImageDecoder)
// or the engine's raw texture file, prepared as its settings ask (greyscale,
// premultiplied alpha, 16-bit formats), padded to powers of two and uploaded
// to GL.
#pragma once

#include "engine/graphics/Texture.h"

namespace Tavrin {

class PropertyList;

class Texture2D : public Texture {
public:
    enum SourceKind : int32_t {
        SK_IMAGE = 0,
        // Compressed PVR data: nothing selects it and it has no loading path.
        SK_COMPRESSED = 1,
        SK_RAW = 2,
    };

    explicit Texture2D(std::string const& fileName);
    Texture2D(std::string const& fileName, TextureSettings const& settings);
    ~Texture2D() override;

    // The load callback gets a std::string* holding this texture's file name
    // once per load, also when the load fails; a failed load leaves mGLName -1.
    void loadFromFile(SharedPtr<Callback> loaded, FileManager::PlatformPolicy policy);
    void initFromFileName();
    void reload(SharedPtr<Callback> loaded, FileManager::PlatformPolicy policy) override;
    // Answered exactly once; with empty pixels when none can be given (a
    // 16-bit or raw texture, a file that is missing or does not decode).
    void _getData(SharedPtr<Callback> callback) override;
    // Both need kept pixels; a size or rectangle that does not fit them is
    // refused with a diagnostic.
    void setData(ColorBuffer data) override;
    void setData(ColorBuffer data, int srcX, int srcY, int dstX, int dstY, int copyWidth, int rows,
                 int srcRowLength) override;
    void _applySettings() override;
    void _fileLoaded(void* parameters);

    static ColorBuffer bufferFromImageData(unsigned char* data, int width, int height);

    SharedPtr<Callback> mDataCallback;
    SharedPtr<Callback> mLoadedCallback;
    FileManager::PlatformPolicy mPlatformPolicy;
    int32_t mSourceKind;

private:
    void _readFile(PropertyList const& userData, std::string const& path, FileManager::PlatformPolicy policy);
    // Ends a load or data request that produced no picture.
    void _loadFailed(bool initTex, bool keepRequested);
    void _answerData(ColorBuffer data);
    void _uploadKeptPixels();
};

SharedPtr<Texture2D> createTexture2D(std::string const& fileName);
SharedPtr<Texture2D> createTexture2D(std::string const& fileName, TextureSettings settings);

} // namespace Tavrin
