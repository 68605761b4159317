// Texture cache, settings by base name, atlases, memory warnings and the
// reload after a lost context.
#include "engine/graphics/TextureManager.h"

#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/PlatformManager.h"
#include "engine/core/PropertyList.h"
#include "engine/core/StringHelper.h"
#include "engine/core/XML.h"
#include "engine/core/XMLDocument.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/Subtexture.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/TextureSettingsFile.h"

#include <libxml/tree.h>

#include <cmath>
#include <cstdio>
#include <iterator>

namespace Tavrin {

// Both entries carry the dot, because setTextureSettings appends them straight to a base name;
// uncompressedExt is kept without one and joined with "." in _resolveFileName. The order counts
// there too: a cached ".png" is found before a ".jpg" of the same base name, and the search stops
// at it.
std::string TextureManager::mSupportedExtensions[2] = {".png", ".jpg"};
TextureManager* TextureManager::inst_ = nullptr;

namespace {

// The callback gets a pointer to a local copy, so it may change the string without touching the
// cache key, but must copy the name if it needs it after the call.
void answer(SharedPtr<Callback> const& callback, std::string const& fileName)
{
    if (callback.isNull())
        return;
    std::string name = fileName;
    callback->invoke(&name);
}

// Reads exactly count blank-separated numbers, all finite.
bool numbers(std::string const& text, int count, float* out)
{
    // Any count other than 1 or 2 is read as four numbers, so out must have room for four then. A
    // failed read may already have overwritten part of out, which is why the callers put their own
    // fallback values back.
    int read = 0;
    if (count == 1)
        read = std::sscanf(text.c_str(), "%f", &out[0]);
    else if (count == 2)
        read = std::sscanf(text.c_str(), "%f %f", &out[0], &out[1]);
    else
        read = std::sscanf(text.c_str(), "%f %f %f %f", &out[0], &out[1], &out[2], &out[3]);
    if (read != count)
        return false;
    // sscanf accepts words such as "nan" and "inf" as floats; refusing them here keeps them out of
    // the sizes and the UV divisions.
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(out[i]))
            return false;
    }
    return true;
}

// Truncates toward zero; a negative size is no size rather than a huge one.
uint32_t pixels(float value)
{
    // Written as a negated comparison so that NaN, for which every ordering test is false, also
    // ends up as 0.
    if (!(value > 0.0f))
        return 0;
    // 4294967040 is 2^32 - 256, the largest float below 2^32. Converting a larger float, or an
    // infinity from an overflowing product, to uint32_t would be undefined, so such values stop
    // here.
    if (value >= 4294967040.0f)
        return 4294967040u;
    return uint32_t(value);
}

// This tag is what justifies the static_casts to Subtexture in this class; test it before casting
// a cached texture.
bool isSubtexture(Texture const& texture) { return texture.mTextureType == Texture::TT_SUBTEXTURE; }

} // namespace

TextureManager::TextureManager() : reloadCursor(0), memoryWarningsLocked(false) {}

TextureManager::~TextureManager() { reset(); }

void TextureManager::reset()
{
    // Callbacks still waiting for an atlas are dropped without being invoked. Clearing the
    // textures only gives up the cache's own references: a texture held elsewhere lives on, but is
    // no longer shared with later requests.
    atlasCallbacks.clear();
    atlasOfTexture.clear();
    loadedAtlases.clear();
    pendingImageLists.clear();
    textureSettings.clear();
    textures.clear();
    reloadCursor = 0;
    memoryWarningsLocked = false;
}

SharedPtr<Callback> TextureManager::_bind(void (TextureManager::*method)(void*))
{
    // The void* the bound method receives depends on who invokes it: a ReadFileCallbackParameters*
    // from the file reader, a std::string* with the file name from getTexture. A method must be
    // bound only where its cast matches.
    return static_pointer_cast<Callback>(
        SharedPtr<MemberCallback<TextureManager>>(new MemberCallback<TextureManager>(this, method)));
}

bool TextureManager::_isTextureSupported(std::string const& extension)
{
    // The comparison is exact: the dot is required and case counts, so ".PNG" is not accepted.
    for (int i = 0; i < mSupportedExtensionsCount; ++i) {
        if (extension == mSupportedExtensions[i])
            return true;
    }
    return false;
}

std::string TextureManager::_resolveFileName(std::string const& name, std::string& baseName) const
{
    // One entry per picture whatever variant was asked for; the file read
    // tries the tagged variants again.
    std::string const plain = PlatformManager::getInstancePtr()->stripPlatformSpecificFilename(name);
    baseName = StringHelper::removeExtension(plain);
    std::string const extension = StringHelper::getExtension(plain);
    // A .png or .jpg name is its own cache key. Any other extension is replaced when the settings
    // name an uncompressed one: with uncompressedExt "png", a request for "ui/hero.pvr" is cached
    // as "ui/hero.png". Without such a setting the plain name stays the key.
    if (extension == mSupportedExtensions[0] || extension == mSupportedExtensions[1])
        return plain;
    auto settings = textureSettings.find(baseName);
    if (settings == textureSettings.end() || settings->second.uncompressedExt.empty())
        return plain;
    return baseName + "." + settings->second.uncompressedExt;
}

// Resolves the name to a cache key, then takes one of three ways: create on a miss, re-attach or
// update through the parent for an atlas picture, or update a whole texture in place. Each path
// hands the callback to exactly one taker, either the load or reload it starts or answer(), so a
// new branch must do the same or the caller is told twice or not at all.
SharedPtr<Texture> TextureManager::getTexture(std::string const& name, SharedPtr<Callback> callback,
                                              FileManager::PlatformPolicy policy, bool deferLoad)
{
    std::string base;
    std::string const fileName = _resolveFileName(name, base);
    auto settings = textureSettings.find(base);
    auto cached = textures.find(fileName);

    if (cached == textures.end()) {
        SharedPtr<Texture2D> created;
        if (settings == textureSettings.end()) {
            // The default record is made even though the texture is created without it: the
            // deferred branch below needs a place to note that the load is still owed.
            settings = textureSettings.emplace(base, TextureSettings()).first;
            created = createTexture2D(fileName);
        } else {
            // The load about to start already uses these settings, so both requests are settled.
            // They are cleared before the record is passed on, or the next request would reload
            // the picture for nothing.
            settings->second.needsReload = false;
            settings->second.needsApply = false;
            created = createTexture2D(fileName, settings->second);
        }
        SharedPtr<Texture> texture = static_pointer_cast<Texture>(created);
        // Stored before loading starts, so a callback that asks for the same name finds this
        // texture instead of creating a second one.
        textures[fileName] = texture;
        if (!deferLoad) {
            created->loadFromFile(callback, policy);
        } else {
            // The debt is kept in the settings of the base name: the next request without
            // deferLoad finds needsReload set and does the actual read.
            settings->second.needsReload = true;
            answer(callback, fileName);
        }
        return texture;
    }

    SharedPtr<Texture> texture = cached->second;
    if (isSubtexture(*texture)) {
        Subtexture* sub = static_cast<Subtexture*>(texture.get());
        std::string const parentName = sub->parentFileName;
        // A picture has no pixels of its own. It is unusable when it was detached (after the atlas
        // was registered or by a memory warning) or when its parent lost its GL texture;
        // re-attaching is what brings the atlas image in.
        if (sub->parent.isNull() || sub->parent.getCount() == 0 || sub->parent->mGLName == -1) {
            sub->reloadParent(callback);
            // Every picture of the atlas keeps its own parent handle and GL name, so the others
            // are brought up to date as well. The callback went to the call above; this pass uses
            // empty ones.
            _reloadSiblings(parentName);
            return texture;
        }
        if (settings == textureSettings.end()) {
            answer(callback, fileName);
            return texture;
        }
        // A picture's settings go to the whole atlas texture.
        if (settings->second.needsReload) {
            settings->second.needsReload = false;
            // Copied after the flag is cleared, so the parent does not inherit the reload request,
            // and copied by value because the calls below work on the same settings table.
            TextureSettings const copy = settings->second;
            SharedPtr<Texture> parent = getTexture(parentName, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED_FIRST, false);
            parent->mSettings = copy;
            parent->_applySettings();
            parent->reload(SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED_FIRST);
            // The picture and its siblings are attached again after the parent's reload, so that
            // they follow its new state; the caller's callback travels with this step, not with
            // the parent's reload.
            sub->reloadParent(callback);
            _reloadSiblings(parentName);
            return texture;
        }
        // New sampling or similar settings without a reload: the parent is updated in place, its
        // GL texture stays, and the pictures need no re-attaching.
        if (settings->second.needsApply) {
            settings->second.needsApply = false;
            TextureSettings const copy = settings->second;
            SharedPtr<Texture> parent = getTexture(parentName, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED_FIRST, false);
            parent->mSettings = copy;
            parent->_applySettings();
        }
        answer(callback, fileName);
        return texture;
    }

    settings = textureSettings.find(base);
    if (settings == textureSettings.end()) {
        answer(callback, fileName);
        return texture;
    }
    // With deferLoad the flag stays set, so the read remains owed to a later request; only
    // settings that need no reload are applied below.
    if (settings->second.needsReload && !deferLoad) {
        settings->second.needsReload = false;
        texture->mSettings = settings->second;
        texture->_applySettings();
        texture->reload(callback, policy);
        return texture;
    }
    if (settings->second.needsApply) {
        settings->second.needsApply = false;
        texture->mSettings = settings->second;
        texture->_applySettings();
    }
    answer(callback, fileName);
    return texture;
}

// The key is the file name plus the limit: "levels/one.png" with 128 gives "levels/one.png #128",
// so each size is a separate entry. clearTexture and setTextureSettings look up plain names and
// therefore do not reach thumbnails; later settings changes do not alter one that is already
// cached.
SharedPtr<Texture> TextureManager::getThumbnail(std::string const& name, int maxSide)
{
    if (maxSide <= 0)
        return getTexture(name);
    std::string base;
    std::string const fileName = _resolveFileName(name, base);
    // No file name holds a blank before a '#': the key never meets a full-size entry.
    std::string const key = fileName + " #" + std::to_string(maxSide);
    auto cached = textures.find(key);
    if (cached != textures.end())
        return cached->second;
    TextureSettings settings;
    auto named = textureSettings.find(base);
    if (named != textureSettings.end())
        settings = named->second;
    // These changes are made on a local copy; the shared record of the base name keeps its flags
    // for the full-size texture. With alwaysInMemory off, even an unforced memory warning can drop
    // a thumbnail nobody holds.
    settings.needsReload = false;
    settings.needsApply = false;
    settings.alwaysInMemory = false;
    settings.maxSide = maxSide;
    SharedPtr<Texture2D> created = createTexture2D(fileName, settings);
    SharedPtr<Texture> texture = static_pointer_cast<Texture>(created);
    textures[key] = texture;
    created->loadFromFile(SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED_FIRST);
    return texture;
}

void TextureManager::_reloadSiblings(std::string const& parentFileName)
{
    // Taken first: re-attaching may add the parent to the cache.
    std::vector<SharedPtr<Texture>> siblings;
    for (auto const& entry : textures) {
        if (isSubtexture(*entry.second)
            && static_cast<Subtexture*>(entry.second.get())->parentFileName == parentFileName)
            siblings.push_back(entry.second);
    }
    for (SharedPtr<Texture> const& sibling : siblings)
        static_cast<Subtexture*>(sibling.get())->reloadParent(SharedPtr<Callback>());
}

void TextureManager::clearTexture(std::string name)
{
    std::string base;
    auto cached = textures.find(_resolveFileName(name, base));
    // Only the cache's reference goes. Whoever still holds the texture keeps it, while the next
    // request for the name creates a separate one.
    if (cached != textures.end())
        textures.erase(cached);
}

std::string TextureManager::getTextureFileName(unsigned int glName)
{
    for (auto const& entry : textures) {
        // The -1 test comes first because -1 cast to unsigned is 4294967295 and would match a
        // caller passing that value. When several entries share a GL name, the first in key order
        // is reported.
        if (entry.second->mGLName != -1 && unsigned(entry.second->mGLName) == glName)
            return entry.second->getFileName();
    }
    return std::string();
}

void TextureManager::dumpTextures()
{
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_DETAIL, "---- %u cached textures ----", unsigned(textures.size()));
    // A texture that is not loaded has the name -1 and shows up in the list as 4294967295.
    for (auto const& entry : textures)
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_DETAIL, "%10u   %s", unsigned(entry.second->mGLName), entry.second->getFileName().c_str());
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_DETAIL, "---- end of cached textures ----");
}

// Start of the recovery after a lost context: call this first, then reloadNextInvalidTexture until
// it returns false, then reloadSubTextures, since the stepwise reload leaves atlas pictures out.
// Resetting the cursor makes the pass begin at the first entry again.
void TextureManager::invalidateTextures()
{
    for (auto const& entry : textures)
        entry.second->invalidate();
    reloadCursor = 0;
}

int TextureManager::countInvalidateTextures() const
{
    int count = 0;
    for (auto const& entry : textures) {
        // Atlas pictures are left out just as in reloadNextInvalidTexture, so the count matches
        // the work that method has to do.
        if (entry.second->mGLName == -1 && !isSubtexture(*entry.second))
            ++count;
    }
    return count;
}

bool TextureManager::reloadNextInvalidTexture()
{
    if (reloadCursor < 0 || size_t(reloadCursor) >= textures.size())
        return false;
    auto it = textures.begin();
    std::advance(it, reloadCursor);
    // The cursor moves one place per call, wherever the texture is found, so at most
    // textures.size() calls return true even if a reload leaves a texture at -1. With entries 2
    // and 4 of five invalid, the first call starts at 0 and reloads 2, the second starts at 1 and
    // reloads 4, and the third starts at 2 and returns false, provided both reloads gave a GL
    // name.
    ++reloadCursor;
    for (; it != textures.end(); ++it) {
        if (it->second->mGLName != -1 || isSubtexture(*it->second))
            continue;
        // This handle keeps the texture alive for the length of the reload, even if its cache
        // entry is removed meanwhile.
        SharedPtr<Texture> texture = it->second;
        texture->reload(SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED_FIRST);
        return true;
    }
    return false;
}

void TextureManager::reloadSubTextures()
{
    std::vector<SharedPtr<Texture>> subtextures;
    for (auto const& entry : textures) {
        if (isSubtexture(*entry.second))
            subtextures.push_back(entry.second);
    }
    for (SharedPtr<Texture> const& sub : subtextures)
        static_cast<Subtexture*>(sub.get())->reloadParent(SharedPtr<Callback>());
}

void TextureManager::reloadTextures()
{
    // The handles are collected first, so a reload that changes the cache cannot disturb the
    // iteration.
    std::vector<SharedPtr<Texture>> all;
    for (auto const& entry : textures)
        all.push_back(entry.second);
    for (SharedPtr<Texture> const& texture : all)
        texture->reload(SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED_FIRST);
    // Last, because a picture takes its GL texture from its parent, which must have been reloaded
    // by then.
    reloadSubTextures();
}

void TextureManager::reloadTextureFromDisk(std::string const& name, SharedPtr<Callback> callback)
{
    std::string base;
    std::string const fileName = _resolveFileName(name, base);
    auto cached = textures.find(fileName);
    if (cached != textures.end() && isSubtexture(*cached->second)) {
        SharedPtr<Texture> sub = cached->second;
        // An atlas picture has no file of its own to read, so it is only attached to its parent
        // again.
        static_cast<Subtexture*>(sub.get())->reloadParent(callback);
        return;
    }
    // The new file keeps the settings of its base name: a fresh record would
    // drop its colour space, premultiplication and sampling.
    SharedPtr<Texture2D> created;
    auto settings = textureSettings.find(base);
    if (settings == textureSettings.end()) {
        created = createTexture2D(fileName);
    } else {
        TextureSettings copy = settings->second;
        // Only the copy is changed. The stored record keeps its flags, and the next getTexture
        // still acts on them.
        copy.needsReload = false;
        copy.needsApply = false;
        created = createTexture2D(fileName, copy);
    }
    // The entry is replaced by a new object, not reloaded in place: code holding the old texture
    // goes on showing the old one until it requests the name again.
    textures[fileName] = static_pointer_cast<Texture>(created);
    created->loadFromFile(callback, FileManager::PLATFORM_TAGGED_FIRST);
}

void TextureManager::memoryWarning(bool force)
{
    if (memoryWarningsLocked)
        return;
    // The order matters. Detaching unused pictures first gives up their references to the atlas,
    // so an atlas held by nothing else falls to a count of 1 and can be removed in the same pass.
    // The lock above stops forced warnings as well.
    _clearSubtextureParents();
    _removeUnusedTextures(force);
    // The unit goes back to 0 through the cache so its record and GL agree;
    // forgetting the bindings makes the next bind reach GL.
    GraphicsGL::setActiveTextureUnit(0);
    GraphicsGL::State& state = GraphicsGL::getState();
    state.textureUnits[0].boundTexture = 0;
    state.textureUnits[1].boundTexture = 0;
    // A driver that still has drawing to do keeps the storage of the textures
    // it reads, deleted or not, and Mesa's software one keeps it for good:
    // finishing lets go of every texture deleted so far (the screen's own and
    // those of the screens just gone), so each screen change starts level.
    glFinish();
}

void TextureManager::_clearSubtextureParents()
{
    for (auto const& entry : textures) {
        // A count of 1 means that only the cache holds the picture. It is detached, not erased,
        // and the next getTexture attaches it again.
        if (!isSubtexture(*entry.second) || entry.second.getCount() != 1)
            continue;
        Subtexture* sub = static_cast<Subtexture*>(entry.second.get());
        sub->parent = SharedPtr<Texture>();
        sub->mGLName = -1;
    }
}

void TextureManager::_removeUnusedTextures(bool force)
{
    for (auto it = textures.begin(); it != textures.end();) {
        Texture const& texture = *it->second;
        // Atlas pictures stay because their rectangle comes from the atlas description: once
        // erased, a request for the name would try to read a file of that name. Forcing overrides
        // alwaysInMemory only, not a texture in use elsewhere.
        bool const keep = it->second.getCount() != 1 || isSubtexture(texture)
                          || (!force && texture.mSettings.alwaysInMemory);
        if (keep)
            ++it;
        else
            it = textures.erase(it);
    }
}

// The settings and atlas tables are left as they are; reset() is the call that empties those too.
void TextureManager::clearCache() { textures.clear(); }

void TextureManager::loadTextureSettings(std::string const& path)
{
    FileManager::getInstancePtr()->readFile(path, _bind(&TextureManager::_loadedTextureSettings), PropertyList(),
                                            FileManager::PLATFORM_TAGGED_FIRST);
}

void TextureManager::_loadedTextureSettings(void* parameters)
{
    auto* record = static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    if (record->buffer == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Texture settings '%s' not found, every texture keeps default settings",
                       record->path.c_str());
        return;
    }
    std::vector<TextureSettingsFile::Entry> entries;
    TextureSettingsFile::parse(record->buffer, record->length, entries);
    // The receiver of the read owns the buffer. It is freed with delete[] once parsed, and the
    // record's pointer is nulled so that nothing else uses or frees it.
    delete[] record->buffer;
    record->buffer = nullptr;
    for (TextureSettingsFile::Entry& entry : entries) {
        // Nothing loaded under that name: nothing to update.
        std::string const plain = PlatformManager::getInstancePtr()->stripPlatformSpecificFilename(entry.name);
        if (textures.find(plain) == textures.end()) {
            entry.settings.needsReload = false;
            entry.settings.needsApply = false;
        }
        setTextureSettings(entry.name, entry.settings);
    }
}

// The settings come by value because the flags are changed on the way. A cached picture is updated
// at once; otherwise the record is only stored and takes effect when getTexture creates the
// texture.
void TextureManager::setTextureSettings(std::string const& name, TextureSettings settings)
{
    std::string const base =
        StringHelper::removeExtension(PlatformManager::getInstancePtr()->stripPlatformSpecificFilename(name));
    bool reloaded = false;
    for (int i = 0; i < mSupportedExtensionsCount; ++i) {
        auto cached = textures.find(base + mSupportedExtensions[i]);
        if (cached == textures.end())
            continue;
        SharedPtr<Texture> texture = cached->second;
        if (settings.needsReload) {
            // Cleared before the copies are made, so neither the texture nor the stored record
            // asks for the same reload again.
            settings.needsReload = false;
            texture->mSettings = settings;
            texture->_applySettings();
            texture->reload(SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED_FIRST);
            reloaded = true;
        }
        texture->mSettings = settings;
        texture->_applySettings();
        break;
    }
    // A load still owed (a texture created without loading) is not cancelled
    // by new settings, or the texture would never be read.
    auto stored = textureSettings.find(base);
    if (stored != textureSettings.end()) {
        // The debt is carried over only if no reload happened above. After a deferred getTexture,
        // storing settings with needsReload false therefore still leaves it true.
        if (!reloaded && stored->second.needsReload)
            settings.needsReload = true;
        stored->second = settings;
    } else {
        textureSettings.emplace(base, settings);
    }
}

TextureSettings TextureManager::getTextureSettings(std::string const& name)
{
    std::string const base =
        StringHelper::removeExtension(PlatformManager::getInstancePtr()->stripPlatformSpecificFilename(name));
    // Asking for an unknown name stores a default record for it. The result is a copy, so changes
    // must go back through setTextureSettings.
    return textureSettings.emplace(base, TextureSettings()).first->second;
}

void TextureManager::loadTextureAtlas(std::string const& name, SharedPtr<Callback> callback)
{
    // Waiting callbacks and the registration meet under the untagged name.
    std::string const atlasName = PlatformManager::getInstancePtr()->stripPlatformSpecificFilename(name);
    auto loaded = loadedAtlases.find(atlasName);
    if (loaded != loadedAtlases.end()) {
        // Without a callback there is nobody to hand the texture to, so the atlas image is not
        // read either; with one, the request is not deferred and a load still owed is started.
        if (!callback.isNull()) {
            AtlasLoadedCallbackParameters parameters{
                atlasName,
                getTexture(loaded->second, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED_FIRST, false)};
            callback->invoke(&parameters);
        }
        return;
    }
    // Checked before the insertion, which would make it true. Empty callbacks are stored as well:
    // an entry under the atlas name is the only sign that a read is under way, and it keeps a
    // second request from reading the file again.
    bool const readUnderWay = atlasCallbacks.count(atlasName) > 0;
    atlasCallbacks.emplace(atlasName, callback);
    if (readUnderWay)
        return;
    FileManager::getInstancePtr()->readFile(atlasName, _bind(&TextureManager::_loadedTextureAtlas), PropertyList(),
                                            FileManager::PLATFORM_TAGGED_FIRST);
}

void TextureManager::reloadTextureAtlas(std::string const& name, SharedPtr<Callback> callback)
{
    std::string const atlasName = PlatformManager::getInstancePtr()->stripPlatformSpecificFilename(name);
    // Must come before the load, which would otherwise find the atlas registered and answer from
    // the cache.
    unloadTextureAtlas(atlasName);
    loadTextureAtlas(atlasName, callback);
}

bool TextureManager::unloadTextureAtlas(std::string const& name)
{
    // The name is looked up as given, without stripping a platform tag, so callers pass the plain
    // name. An atlas whose description is still being read is not registered yet and gives false.
    auto loaded = loadedAtlases.find(name);
    if (loaded == loadedAtlases.end())
        return false;
    std::string const fileName = loaded->second;
    loadedAtlases.erase(loaded);
    _unloadTextureAndSubTextures(fileName);
    return true;
}

void TextureManager::_unloadTextureAndSubTextures(std::string const& fileName)
{
    for (auto it = textures.begin(); it != textures.end();) {
        Texture const& texture = *it->second;
        // A picture is matched by its parent's file name, the atlas image by its own cache key.
        // Only cache entries go; handles held elsewhere stay valid.
        bool const remove = isSubtexture(texture) ? static_cast<Subtexture const&>(texture).parentFileName == fileName
                                                  : it->first == fileName;
        if (remove)
            it = textures.erase(it);
        else
            ++it;
    }
}

void TextureManager::_loadedTextureAtlas(void* parameters)
{
    auto* record = static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    // The path may name a tagged variant; stripping it gives the name under which loadTextureAtlas
    // stored the callbacks.
    std::string const atlasName = PlatformManager::getInstancePtr()->stripPlatformSpecificFilename(record->path);
    if (record->buffer == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Atlas '%s' not found, nothing registered", atlasName.c_str());
        _answerAtlasCallbacks(atlasName, SharedPtr<Texture>());
        return;
    }
    bool registered = false;
    {
        XMLDocument document(record->buffer, record->length, "ImageList");
        delete[] record->buffer;
        record->buffer = nullptr;
        if (document.mRootNode == nullptr)
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Atlas '%s' is not an \"ImageList\" document, nothing registered",
                           atlasName.c_str());
        else
            registered = _loadImageList(document.mDoc, document.mRootNode, atlasName);
    }
    // Nobody is left waiting for a description that cannot be used; the next
    // request reads it again.
    if (!registered)
        _answerAtlasCallbacks(atlasName, SharedPtr<Texture>());
}

bool TextureManager::_loadImageList(_xmlDoc*, _xmlNode* root, std::string const& atlasName)
{
    std::string sizeText;
    std::string file;
    std::string basePath;
    float size[2] = {0.0f, 0.0f};
    // Both sizes are divisors for the UVs below, so zero and negative values are refused. The
    // three attribute checks come before any table is touched, which is why a false return leaves
    // nothing registered.
    if (!XML::readAttribute(root, "imgSize", sizeText) || !numbers(sizeText, 2, size) || !(size[0] > 0.0f)
        || !(size[1] > 0.0f)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Atlas '%s': \"imgSize\" missing or not two positive numbers, nothing registered",
                       atlasName.c_str());
        return false;
    }
    if (!XML::readAttribute(root, "file", file) || file.empty()) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Atlas '%s': no \"file\", nothing registered", atlasName.c_str());
        return false;
    }
    if (!XML::readAttribute(root, "textureBasePath", basePath)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Atlas '%s': no \"textureBasePath\", nothing registered", atlasName.c_str());
        return false;
    }
    std::string base;
    std::string const fileName = _resolveFileName(file, base);

    float drawScale = 1.0f;
    std::string scaleText;
    if (XML::readAttribute(root, "drawScale", scaleText) && !numbers(scaleText, 1, &drawScale))
        drawScale = 0.0f;

    atlasOfTexture[fileName] = atlasName;
    std::vector<SubTexInfo> pictures;
    for (_xmlNode* child = root->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || xmlStrcmp(child->name, reinterpret_cast<xmlChar const*>("Image")) != 0)
            continue;
        SubTexInfo info;
        std::string rectText;
        float rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (!XML::readAttribute(child, "name", info.name) || !XML::readAttribute(child, "rect", rectText)
            || !numbers(rectText, 4, rect)) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Atlas '%s': a picture without a name or a four-number rect is skipped",
                           atlasName.c_str());
            continue;
        }
        // The two parts are joined as they are, so the base path must bring its own trailing
        // slash: "ui/" and "ok.png" give "ui/ok.png".
        info.name = basePath + info.name;
        float offset[2] = {0.0f, 0.0f};
        std::string offsetText;
        if (XML::readAttribute(child, "offset", offsetText) && !numbers(offsetText, 2, offset)) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Atlas '%s': offset of '%s' not understood, (0, 0) used", atlasName.c_str(),
                           info.name.c_str());
            offset[0] = offset[1] = 0.0f;
        }
        // The scale changes the drawn size only; the UVs use the unscaled rectangle. With imgSize
        // "512 256", drawScale 0.5 and rect "64 32 128 64", the picture is 64 x 32 pixels, minUV
        // is (64/512, 32/256) = (0.125, 0.125) and maxUV is (192/512, 96/256) = (0.375, 0.375).
        info.data.width = pixels(drawScale * rect[2]);
        info.data.height = pixels(drawScale * rect[3]);
        info.data.maxUV = Vector2((rect[0] + rect[2]) / size[0], (rect[1] + rect[3]) / size[1]);
        info.data.minUV = Vector2(rect[0] / size[0], rect[1] / size[1]);
        info.data.offset = Vector2(offset[0], offset[1]);
        info.data.flags = 2;
        pictures.push_back(info);
    }
    // Must be stored before the request below: a deferred getTexture answers at once, and
    // _loadAtlasGotTexture looks for this list under the same resolved name.
    pendingImageLists[fileName] = pictures;
    getTexture(fileName, _bind(&TextureManager::_loadAtlasGotTexture), FileManager::PLATFORM_TAGGED_FIRST, true);
    return true;
}

void TextureManager::_loadAtlasGotTexture(void* fileNameParameter)
{
    std::string const fileName = *static_cast<std::string*>(fileNameParameter);
    auto pending = pendingImageLists.find(fileName);
    if (pending == pendingImageLists.end())
        return;
    std::vector<SubTexInfo> const pictures = pending->second;
    // The texture is in the cache by now. The request is deferred again, so registering an atlas
    // does not read its image.
    SharedPtr<Texture> atlas = getTexture(fileName, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED_FIRST, true);
    for (SubTexInfo const& info : pictures) {
        // The first picture registered under a name wins, so those already holding it and later
        // requests keep sharing one object.
        if (textures.find(info.name) != textures.end()) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "Atlas picture '%s' is already cached, the cached one stays", info.name.c_str());
            continue;
        }
        SharedPtr<Subtexture> sub = createSubtexture(info.name, atlas, info.data);
        // Detached until first requested: only then is the atlas image read.
        sub->parent = SharedPtr<Texture>();
        sub->mGLName = -1;
        textures[info.name] = static_pointer_cast<Texture>(sub);
    }
    pendingImageLists.erase(fileName);
    auto owner = atlasOfTexture.find(fileName);
    std::string const atlasName = owner != atlasOfTexture.end() ? owner->second : std::string();
    // Registered before the callbacks are answered, so one that asks for the same atlas again is
    // served from loadedAtlases instead of starting another read.
    loadedAtlases[atlasName] = atlas->getFileName();
    _answerAtlasCallbacks(atlasName, atlas);
}

void TextureManager::_answerAtlasCallbacks(std::string const& atlasName, SharedPtr<Texture> texture)
{
    // Taken out first: a callback may ask for the atlas again.
    std::vector<SharedPtr<Callback>> waiting;
    auto range = atlasCallbacks.equal_range(atlasName);
    for (auto it = range.first; it != range.second; ++it)
        waiting.push_back(it->second);
    atlasCallbacks.erase(range.first, range.second);
    for (SharedPtr<Callback> const& callback : waiting) {
        if (callback.isNull())
            continue;
        // Built anew for each callback, so a change made by one receiver does not reach the next.
        // Empty entries are skipped above, as they only marked the read as under way.
        AtlasLoadedCallbackParameters parameters{atlasName, texture};
        callback->invoke(&parameters);
    }
}

} // namespace Tavrin
