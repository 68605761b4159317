// Carries out the description file that comes with an unpacked content pack.
#include "engine/content/ZipUtilities.h"

#include "engine/core/DatabaseManager.h"
#include "engine/core/FileHelper.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/StringHelper.h"
#include "engine/core/XML.h"
#include "engine/graphics/TextureManager.h"
#include "engine/sound/SoundManager.h"

namespace Tavrin {

// Carries out the instructions in a content pack's description: refreshing sounds, textures,
// atlases and streamed tracks, running SQL scripts and deleting files. The work starts with a read
// request and goes on in static callbacks, which share the three folder paths below. Those paths
// describe one pack at a time and must stay unchanged until its callbacks have run. Deletions
// asked for by the description, and those of scripts that have run, pass through one check that
// keeps them inside the user store or the pack's folder.
std::string ZipUtilities::mUserStoreBasePath;
std::string ZipUtilities::mPackFolder;
// The pack's folder as found on disk, while mPackFolder is the folder as the request named it. It
// is known only after the description has been read.
std::string ZipUtilities::mPackDiskFolder;

namespace {

// The caller picks the meaning of a missing attribute, which is how textures and atlases come to
// have opposite defaults.
bool nonZeroAttribute(XMLDocument::Iterator const& it, char const* name, bool whenAbsent)
{
    Property value;
    if (!it.getAttribute(name, value))
        return whenAbsent;
    return value.asInt() != 0;
}

// Leaves path untouched when the attribute is missing, so callers must test the result before
// using it.
bool pathAttribute(XMLDocument::Iterator const& it, std::string& path)
{
    Property value;
    if (!it.getAttribute("path", value))
        return false;
    path = value.asString();
    return true;
}

} // namespace

void ZipUtilities::LoadArchiveDescription(std::string const& descriptionPath, std::string const& userStoreBasePath,
                                          bool deleteDescription)
{
    // Both paths are set before the read is requested, because the callback and the handlers it
    // calls depend on them.
    mUserStoreBasePath = userStoreBasePath;
    mPackFolder = StringHelper::getPath(descriptionPath);
    PropertyList userData;
    // Travels with the request, so that the callback knows whether to remove the description at
    // the end.
    userData.setValueForKey("delete_file", Property(deleteDescription ? 1 : 0));
    FileManager::getInstancePtr()->readFile(descriptionPath,
                                            SharedPtr<Callback>(new Callback(&ZipUtilities::_xmlFileRead)), userData,
                                            FileManager::PLATFORM_TAGGED_FIRST);
}

// Handles the listed files first and the deletions second, then frees the buffer and removes the
// description if that was asked for. A missing description ends the work at once with a notice.
void ZipUtilities::_xmlFileRead(void* record)
{
    auto* read = static_cast<FileManager::ReadFileCallbackParameters*>(record);
    if (read->buffer == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "Archive description %s not found", read->path.c_str());
        return;
    }
    mPackDiskFolder = StringHelper::getPath(read->fullPath);
    {
        // Scoped so that the document is gone before its buffer is deleted below.
        XMLDocument document(read->buffer, read->length, "ArchiveDescription");
        if (document.mRootNode == nullptr) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Archive description %s is not usable; nothing done", read->path.c_str());
        } else {
            _xmlNode* files = XML::getNode(document.mRootNode, "Files");
            if (files != nullptr) {
                // The groups are handled in the order the file lists them, and element names not
                // known here are passed over.
                for (XMLDocument::Iterator child = XMLDocument::Iterator(files).getChildIterator();
                     child.mCurrent != nullptr; ++child) {
                    std::string const name = child.getNodeName();
                    if (name == "Sounds")
                        _handleSounds(child.getChildNamedIterator("Sound"));
                    else if (name == "Textures")
                        _handleTextures(child.getChildNamedIterator("Texture"));
                    else if (name == "Atlases")
                        _handleAtlases(child.getChildNamedIterator("Atlas"));
                    else if (name == "StreamedTracks")
                        _handleStreamedTracks(child.getChildNamedIterator("Track"));
                    else if (name == "SQLScripts")
                        _handleSQLFile(child.getChildNamedIterator("Script"));
                }
            }
            _xmlNode* deletions = XML::getNode(document.mRootNode, "DeleteFiles");
            if (deletions != nullptr) {
                for (XMLDocument::NamedIterator it = XMLDocument::Iterator(deletions).getChildNamedIterator("DeleteFile");
                     it.mCurrent != nullptr; ++it) {
                    std::string path;
                    if (!pathAttribute(it, path))
                        continue;
                    Property relative;
                    // The presence of the attribute is enough and its value is not looked at.
                    // Without it the path is used as written.
                    if (it.getAttribute("relative", relative))
                        path = mUserStoreBasePath + path;
                    Property version;
                    // Without a version the file is deleted right away. With one, the decision
                    // waits until the version file beside it has been read: for "a/b.png" that is
                    // "a/b.ver".
                    if (!it.getAttribute("version", version)) {
                        _deleteConfined(path);
                        continue;
                    }
                    PropertyList userData;
                    userData.setValueForKey("file_path", Property(path));
                    userData.setValueForKey("version", Property(version.asString()));
                    userData.setValueForKey("delete_file", Property(1));
                    FileManager::getInstancePtr()->readFile(
                        StringHelper::changeExtension(path, ".ver"),
                        SharedPtr<Callback>(new Callback(&ZipUtilities::_fileReadCallback)), userData,
                        FileManager::PLATFORM_PLAIN_ONLY);
                }
            }
        }
    }
    delete[] read->buffer;
    read->buffer = nullptr;
    Property const* deleteDescription = read->userData ? read->userData->getValueForKey("delete_file") : nullptr;
    // Done last, when the rest of the description has been worked through. Reads and scripts
    // started above may still be under way, but they carry their own data and do not need this
    // file.
    if (deleteDescription != nullptr && deleteDescription->asInt() != 0)
        FileHelper::deleteFile(read->fullPath);
}

// Each sound with a path is refreshed, and the reload attribute is only passed on, not used to
// choose which entries count.
void ZipUtilities::_handleSounds(XMLDocument::NamedIterator it)
{
    for (; it.mCurrent != nullptr; ++it) {
        std::string path;
        bool const reload = nonZeroAttribute(it, "reload", false);
        if (pathAttribute(it, path))
            SoundManager::getInstancePtr()->refreshSound(path, reload, -1);
    }
}

void ZipUtilities::_handleTextures(XMLDocument::NamedIterator it)
{
    for (; it.mCurrent != nullptr; ++it) {
        std::string path;
        // A texture is reloaded only if its entry asks for it, so a missing reload attribute means
        // no.
        if (nonZeroAttribute(it, "reload", false) && pathAttribute(it, path))
            TextureManager::getInstancePtr()->reloadTextureFromDisk(path, SharedPtr<Callback>());
    }
}

void ZipUtilities::_handleAtlases(XMLDocument::NamedIterator it)
{
    for (; it.mCurrent != nullptr; ++it) {
        std::string path;
        // For atlases a missing reload attribute means yes, so an entry has to say 0 to be left
        // alone.
        if (nonZeroAttribute(it, "reload", true) && pathAttribute(it, path))
            TextureManager::getInstancePtr()->reloadTextureAtlas(path, SharedPtr<Callback>());
    }
}

void ZipUtilities::_handleStreamedTracks(XMLDocument::NamedIterator it)
{
    for (; it.mCurrent != nullptr; ++it) {
        std::string path;
        // Track paths are relative to the user store and are completed here, unlike the sound and
        // texture paths, which are handed on as written.
        if (pathAttribute(it, path))
            SoundManager::getInstancePtr()->refreshStreamedTrack(mUserStoreBasePath + path, -1);
    }
}

void ZipUtilities::_handleSQLFile(XMLDocument::NamedIterator it)
{
    for (; it.mCurrent != nullptr; ++it) {
        std::string path;
        if (!pathAttribute(it, path))
            continue;
        // A pack may only change the save through scripts it brought along.
        if (!_isConfined(path, mPackFolder)) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Archive script %s lies outside its pack; not run", path.c_str());
            continue;
        }
        // The first callback reports on the whole run and removes the script after a clean one.
        // The second logs a statement that failed.
        DatabaseManager::runSQL(path, SharedPtr<Callback>(new Callback(&ZipUtilities::_sqlScriptRead)),
                                SharedPtr<Callback>(new Callback(&ZipUtilities::_sqlScriptError)));
    }
}

// Decides on a deletion that named a version. The file stays if its version file holds the wanted
// number or a higher one. With 3 wanted, 3 and 4 keep the file and 2 deletes it. A version file
// that is missing or has no number counts as out of date, so the file is deleted.
void ZipUtilities::_fileReadCallback(void* record)
{
    auto* read = static_cast<FileManager::ReadFileCallbackParameters*>(record);
    PropertyList const* userData = read->userData;
    bool current = false;
    if (read->buffer != nullptr) {
        XMLDocument document(read->buffer, read->length, "Version");
        Property number;
        if (document.mRootNode != nullptr && userData != nullptr &&
            XMLDocument::Iterator(document.mRootNode).getAttribute("number", number)) {
            Property const* wanted = userData->getValueForKey("version");
            current = wanted != nullptr && number.asInt() >= wanted->asInt();
        }
    }
    // The buffer may be null here, which delete[] accepts.
    delete[] read->buffer;
    read->buffer = nullptr;
    if (current || userData == nullptr || userData->getValueForKey("delete_file") == nullptr)
        return;
    Property const* filePath = userData->getValueForKey("file_path");
    if (filePath != nullptr)
        _deleteConfined(filePath->asString());
}

void ZipUtilities::_sqlScriptRead(void* record)
{
    auto* completed = static_cast<DatabaseManager::RunSqlScriptCompletedCallbackParameters*>(record);
    // A single failed statement is enough to keep the script on disk.
    if (completed->errorCount != 0) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Archive script %s had %d failed statements; kept", completed->scriptPath.c_str(),
                       completed->errorCount);
        return;
    }
    // The run names the script as the file manager does; the file to delete
    // is the one on disk in the pack's folder.
    if (!_isConfined(completed->readPath, mPackFolder))
        return;
    // Swaps the requested folder for the one on disk. With "packs/a/" and "/data/packs/a/", the
    // script "packs/a/x.sql" becomes "/data/packs/a/x.sql". The test above ensures that the path
    // begins with mPackFolder, so cutting off that many characters leaves just the part inside the
    // pack.
    _deleteConfined(mPackDiskFolder + completed->readPath.substr(mPackFolder.size()));
}

void ZipUtilities::_sqlScriptError(void* record)
{
    auto* failure = static_cast<DatabaseManager::RunSqlScriptErrorCallbackParameters*>(record);
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Archive script statement failed (%d): %s: %s", failure->resultCode,
                   failure->statement.c_str(), failure->errorMessage.c_str());
}

// Compares text only and does not look at the disk. The path must begin with the folder and go on
// beyond it, and an empty folder contains nothing.
bool ZipUtilities::_isConfined(std::string const& path, std::string const& folder)
{
    if (folder.empty() || path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0)
        return false;
    // The match has to end at a folder boundary. Without this, "packs/ab/x" would count as lying
    // inside "packs/a".
    if (folder.back() != '/' && path[folder.size()] != '/')
        return false;
    // A ".." part could lead out again after a matching start, as in "packs/a/../b". Whole parts
    // are compared, so a file name such as "a..b" is still accepted.
    for (std::string const& part : StringHelper::split(path, '/'))
        if (part == "..")
            return false;
    return true;
}

// Lying inside either of the two folders is enough. A refused path is logged and the file stays.
void ZipUtilities::_deleteConfined(std::string const& path)
{
    if (!_isConfined(path, mUserStoreBasePath) && !_isConfined(path, mPackDiskFolder)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Archive deletion %s lies outside the user store and the pack; refused",
                       path.c_str());
        return;
    }
    FileHelper::deleteFile(path);
}

} // namespace Tavrin
