// The engine's one kind of drawable image, always held through a SharedPtr:
// the GL texture, its storage size, where the picture sits in it and the
// settings it was prepared with. File, render and atlas-region textures
// derive from it.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/Color.h"
#include "engine/core/FileManager.h"
#include "engine/core/Noncopyable.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/TextureSettings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tavrin {

class Texture : private Utilities::noncopyable_::noncopyable {
public:
    typedef SharedPtr<std::vector<Color>> ColorBuffer;

    // Fixed at creation; the texture manager tells subtextures apart by it.
    enum TextureType : int32_t {
        TT_TEXTURE2D = 0,
        TT_SUBTEXTURE = 1,
        TT_RENDER_TEXTURE = 2,
    };

    // What a data callback receives; valid only during the call.
    struct GetDataCallbackParameters {
        Texture* texture;
        // Width times height colours, the first row first; empty when the
        // texture has no pixels to give.
        ColorBuffer data;
    };

    virtual ~Texture();
    virtual void setData(ColorBuffer data);
    virtual void setData(ColorBuffer data, int srcX, int srcY, int dstX, int dstY, int copyWidth, int rows,
                         int srcRowLength);
    virtual void writeToFile(std::string fileName);
    virtual void reload(SharedPtr<Callback> loaded, FileManager::PlatformPolicy policy);
    // Forgets the GL name without deleting the object: after a lost context
    // the name no longer means anything.
    virtual void invalidate();
    // Answers at once with the kept pixels (possibly none).
    virtual void _getData(SharedPtr<Callback> callback);
    virtual void _applySettings();

    std::string const& getFileName() const { return mFileName; }
    // -1 when there is no GL texture.
    int32_t getGLName() const { return mGLName; }
    // The picture's part of the texture, in texture coordinates.
    Vector2 getMinUV() const { return mMinUV; }
    Vector2 getMaxUV() const { return mMaxUV; }
    // The picture's own size in pixels, and the storage width its kept rows run.
    Vector2 getContentSize() const { return mContentSize; }
    int32_t getStorageWidth() const { return mWidth; }

    std::string mFileName;
    TextureSettings mSettings;
    // -1 when there is no GL texture.
    int32_t mGLName;
    // Storage size in texels.
    int32_t mWidth;
    int32_t mHeight;
    Vector2 mMaxUV;
    Vector2 mMinUV;
    // The picture's size in pixels, before padding.
    Vector2 mContentSize;
    Vector2 mOffset;
    // 1: stored a quarter turn rotated; 2: the offset applies.
    uint32_t mFlags;
    // Kept pixels, padding included, or empty.
    ColorBuffer mData;
    int32_t mTextureType;

protected:
    Texture(std::string const& fileName, TextureType type);
    Texture(std::string const& fileName, TextureType type, TextureSettings const& settings);

    // Deletes the GL texture and sets the name to -1. The state cache's record
    // of units bound to it goes back to 0, as GL's binding does, so a new
    // texture given the same name is really bound.
    void _deleteGLTexture();
    // Binds the GL texture and gives it the filters and wraps of mSettings;
    // nothing without a GL texture.
    void _applySettingsToGLTexture();
};

} // namespace Tavrin
