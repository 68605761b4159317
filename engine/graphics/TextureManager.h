// The one place textures come from: one shared texture per file name, the
// per-base-name settings, atlases and their pictures, clean-ups on memory
// warnings and the texture-by-texture reload after a lost GL context.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/FileManager.h"
#include "engine/core/Noncopyable.h"
#include "engine/core/SharedPtr.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureData.h"
#include "engine/graphics/TextureSettings.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace Tavrin {

class TextureManager : private Utilities::noncopyable_::noncopyable {
public:
    // One picture parsed from an atlas description.
    struct SubTexInfo {
        std::string name;
        TextureData data;
    };

    // What an atlas callback receives; valid only during the call. The
    // texture may still be unloaded. It is empty when the description could
    // not be read or used: nothing was registered.
    struct AtlasLoadedCallbackParameters {
        std::string atlasName;
        SharedPtr<Texture> texture;
    };

    static TextureManager* getInstancePtr()
    {
        if (inst_ == nullptr)
            inst_ = new TextureManager();
        return inst_;
    }

    // Never empty. The callback receives a std::string* with the cached file
    // name, at once on a hit or when the load has ended (the placeholder
    // stands in for a missing file). The name may carry a platform tag: the
    // cache keeps the plain name.
    SharedPtr<Texture> getTexture(std::string const& name, SharedPtr<Callback> callback = SharedPtr<Callback>(),
                                  FileManager::PlatformPolicy policy = FileManager::PLATFORM_TAGGED_FIRST,
                                  bool deferLoad = false);
    // A small copy of a picture, neither side above maxSide pixels, cached
    // apart from the full-size texture of the same file (a level's grid is
    // read from that one). maxSide 0 or below gives getTexture's texture.
    SharedPtr<Texture> getThumbnail(std::string const& name, int maxSide);
    void clearTexture(std::string name);
    std::string getTextureFileName(unsigned int glName);
    void dumpTextures();
    bool _isTextureSupported(std::string const& extension);

    void invalidateTextures();
    int countInvalidateTextures() const;
    bool reloadNextInvalidTexture();
    void reloadSubTextures();
    void reloadTextures();
    void reloadTextureFromDisk(std::string const& name, SharedPtr<Callback> callback);

    // Frees what only the cache holds; a forced one also what is kept in memory.
    // Waits for GL to finish, so the storage of every deleted texture goes.
    void memoryWarning(bool force);
    void _clearSubtextureParents();
    void _removeUnusedTextures(bool force);
    void clearCache();
    // Empties every table and restores the state of construction: for the
    // game's shut-down and between tests.
    void reset();

    void loadTextureSettings(std::string const& path);
    void _loadedTextureSettings(void* parameters);
    void setTextureSettings(std::string const& name, TextureSettings settings);
    TextureSettings getTextureSettings(std::string const& name);

    // The callback receives an AtlasLoadedCallbackParameters*, also when the
    // description cannot be used (then with an empty texture).
    void loadTextureAtlas(std::string const& name, SharedPtr<Callback> callback);
    void reloadTextureAtlas(std::string const& name, SharedPtr<Callback> callback);
    bool unloadTextureAtlas(std::string const& name);
    void _unloadTextureAndSubTextures(std::string const& fileName);
    void _loadedTextureAtlas(void* parameters);
    // False when the description is unusable; nothing is registered then.
    bool _loadImageList(_xmlDoc* document, _xmlNode* root, std::string const& atlasName);
    void _loadAtlasGotTexture(void* fileName);

    static std::string mSupportedExtensions[2];
    static const int mSupportedExtensionsCount = 2;
    static TextureManager* inst_;

    std::map<std::string, SharedPtr<Texture>> textures;
    int32_t reloadCursor;
    std::map<std::string, TextureSettings> textureSettings;
    bool memoryWarningsLocked;
    std::map<std::string, std::vector<SubTexInfo>> pendingImageLists;
    std::map<std::string, std::string> loadedAtlases;
    std::map<std::string, std::string> atlasOfTexture;
    std::multimap<std::string, SharedPtr<Callback>> atlasCallbacks;

private:
    TextureManager();
    ~TextureManager();

    // The cache key of a requested name, and its base name (the settings key).
    std::string _resolveFileName(std::string const& name, std::string& baseName) const;
    // Re-attaches every cached subtexture of that parent.
    void _reloadSiblings(std::string const& parentFileName);
    // Tells whoever waits for the atlas, then forgets them.
    void _answerAtlasCallbacks(std::string const& atlasName, SharedPtr<Texture> texture);
    SharedPtr<Callback> _bind(void (TextureManager::*method)(void*));
};

} // namespace Tavrin
