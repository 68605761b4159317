// Atlas regions: sizes and corners from the region, GL name from the parent.
#include "engine/graphics/Subtexture.h"

#include "engine/core/Logger.h"
#include "engine/graphics/TextureManager.h"

namespace Tavrin {

// Fills a texture's fields from an atlas region and copies the GL name of the parent, so the
// region can be drawn without pixels of its own. That name is a copy: when the parent gets another
// one, it has to be taken over again, which reloadParent does after looking the parent up by its
// stored file name.
Subtexture::Subtexture(std::string const& name, SharedPtr<Texture> parentTexture, TextureData const& data)
    : Texture(name, TT_SUBTEXTURE), parent(parentTexture)
{
    if (!parent.isNull()) {
        parentFileName = parent->getFileName();
        mGLName = parent->mGLName;
    }
    mWidth = int32_t(data.width);
    mHeight = int32_t(data.height);
    mContentSize = Vector2(float(data.width), float(data.height));
    mMaxUV = data.maxUV;
    mMinUV = data.minUV;
    mOffset = data.offset;
    mFlags = data.flags;
}

Subtexture::~Subtexture() {}

// Does nothing, because the pixels belong to the parent and writing them here would change its
// other regions.
void Subtexture::setData(ColorBuffer) {}

void Subtexture::writeToFile(std::string) {}

void Subtexture::reloadParent(SharedPtr<Callback> callback)
{
    if (parentFileName.empty()) {
        // Asking for "" would load a texture of that name; answer instead.
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Subtexture '%s' has no parent to attach to", mFileName.c_str());
        if (!callback.isNull()) {
            // The receiver gets a pointer to this local string, so it is valid during the call and
            // no longer.
            std::string none;
            callback->invoke(&none);
        }
        return;
    }
    SharedPtr<Texture> found =
        TextureManager::getInstancePtr()->getTexture(parentFileName, callback, FileManager::PLATFORM_TAGGED_FIRST, false);
    if (found.get() != parent.get())
        parent = found;
    mGLName = parent->mGLName;
}

SharedPtr<Subtexture> createSubtexture(std::string name, SharedPtr<Texture> parent, TextureData const& data)
{
    if (parent.isNull())
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Subtexture '%s' made without a parent: it stays empty", name.c_str());
    return SharedPtr<Subtexture>(new Subtexture(name, parent, data));
}

} // namespace Tavrin
