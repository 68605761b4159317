// Checking a delivered content pack, moving it into place and carrying out
// its archive description.
#include "game/main/ContentPack.h"

#include "engine/content/ZipUtilities.h"
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Property.h"
#include "engine/core/XMLDocument.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace Varno {

using Tavrin::Logger;

// Brings a downloaded content pack into use and tells whether an installed one is usable. install
// checks the pack while it still lies among the downloads, moves it into place, makes the user
// store searchable and then loads the archive description. isInstalled repeats the same check on
// the installed folder, so a pack damaged later counts as absent. Failures are logged and returned
// as false.
char const* const ContentPack::DESCRIPTION_FILE = "ArchiveDescription.xml";
char const* const ContentPack::PACKS_FOLDER = "Packs";
char const* const ContentPack::DOWNLOADS_FOLDER = "Downloads";
unsigned int const ContentPack::SEARCH_PRIORITY = 2;

namespace {

// Every "path" attribute below the element, in document order.
bool pathsConfined(Tavrin::XMLDocument::Iterator element, std::string const& packPath, std::string& reason)
{
    // Goes through the siblings and into each one's children before the next, so the first stray
    // path in document order is the one reported. Elements without a path attribute pass.
    for (; element.mCurrent != nullptr; ++element) {
        Tavrin::Property path;
        if (element.getAttribute("path", path) && !Tavrin::ZipUtilities::_isConfined(path.asString(), packPath)) {
            reason = element.getNodeName() + " " + path.asString() + " lies outside " + packPath;
            return false;
        }
        if (!pathsConfined(element.getChildIterator(), packPath, reason))
            return false;
    }
    return true;
}

// Walks the folder and all its subfolders, stopping at the first entry that is neither a regular
// file nor a directory.
bool plainFilesOnly(std::string const& folder, std::string& reason)
{
    std::error_code error;
    fs::recursive_directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        // symlink_status looks at the entry itself, so a symbolic link is refused even when it
        // points to a plain file.
        fs::file_status const status = it->symlink_status(error);
        if (error)
            break;
        if (!fs::is_regular_file(status) && !fs::is_directory(status)) {
            reason = it->path().string() + " is not a plain file";
            return false;
        }
    }
    // An error when opening the folder or halfway through fails the check, so a partly listed
    // folder does not pass.
    if (error) {
        reason = "cannot list " + folder + ": " + error.message();
        return false;
    }
    return true;
}

} // namespace

std::string ContentPack::downloadFolder(std::string const& userStore, std::string const& name)
{
    return userStore + "/" + DOWNLOADS_FOLDER + "/" + name;
}

std::string ContentPack::installedFolder(std::string const& userStore, std::string const& name)
{
    return userStore + "/" + PACKS_FOLDER + "/" + name;
}

// Leaves out the user store, which addSearchPrefix supplies: "/Packs/Reef" is then found at <user
// store>/Packs/Reef.
std::string ContentPack::packPath(std::string const& name) { return std::string("/") + PACKS_FOLDER + "/" + name; }

bool ContentPack::check(std::string const& diskFolder, std::string const& packPath, std::string& reason)
{
    std::string const descriptionPath = diskFolder + "/" + DESCRIPTION_FILE;
    std::ifstream file(descriptionPath, std::ios::binary);
    if (!file) {
        reason = "it has no " + std::string(DESCRIPTION_FILE);
        return false;
    }
    // Reads the whole file as raw bytes, because the parser is given a buffer and its size.
    std::vector<char> text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (text.empty()) {
        reason = "its description is empty";
        return false;
    }
    Tavrin::XMLDocument description(text.data(), static_cast<unsigned int>(text.size()), "ArchiveDescription");
    if (description.mRootNode == nullptr) {
        reason = "its description does not load as an archive description";
        return false;
    }
    if (!pathsConfined(Tavrin::XMLDocument::Iterator(description.mRootNode).getChildIterator(), packPath, reason))
        return false;
    return plainFilesOnly(diskFolder, reason);
}

bool ContentPack::isInstalled(std::string const& userStore, std::string const& name)
{
    std::string const folder = installedFolder(userStore, name);
    std::error_code error;
    // The error_code form returns false instead of throwing. A pack that was never installed ends
    // here without a log line.
    if (!fs::is_directory(folder, error))
        return false;
    std::string reason;
    if (check(folder, packPath(name), reason))
        return true;
    Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "ContentPack: the installed pack %s is not used: %s", name.c_str(),
                   reason.c_str());
    return false;
}

bool ContentPack::install(std::string const& userStore, std::string const& name)
{
    std::string const downloaded = downloadFolder(userStore, name);
    std::string const installed = installedFolder(userStore, name);
    std::string reason;
    std::error_code error;
    // Comes before anything touches the installed folder, so a refused download leaves the earlier
    // pack in place.
    if (!check(downloaded, packPath(name), reason)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR, "ContentPack: the pack %s is refused: %s; the game keeps its content",
                       name.c_str(), reason.c_str());
        fs::remove_all(downloaded, error);
        return false;
    }
    // A rename cannot replace a folder that still has files in it, and it needs the parent to
    // exist. Each call overwrites error, so the test below sees the rename's result; a failed
    // clean-up shows there as a failed rename.
    fs::remove_all(installed, error);
    fs::create_directories(fs::path(installed).parent_path(), error);
    fs::rename(downloaded, installed, error);
    if (error) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR, "ContentPack: the pack %s cannot be moved into place: %s",
                       name.c_str(), error.message().c_str());
        // Must follow the log line, since this call overwrites the error whose message is printed.
        fs::remove_all(downloaded, error);
        return false;
    }
    // The description is loaded by its /Packs path, so the user store has to be searchable first.
    addSearchPrefix(userStore);
    Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "ContentPack: the pack %s is installed", name.c_str());
    Tavrin::ZipUtilities::LoadArchiveDescription(packPath(name) + "/" + DESCRIPTION_FILE, userStore, false);
    return true;
}

void ContentPack::addSearchPrefix(std::string const& userStore)
{
    Tavrin::FileManager::FH_StandardFileSystem* files = Tavrin::FileManager::getInstancePtr()->getDefaultHandler();
    // Compares the folder alone, whatever its priority, so repeated calls do not add the store
    // twice.
    for (auto const& prefix : files->getSearchPrefixes())
        if (prefix.second == userStore)
            return;
    files->addSearchPrefix(SEARCH_PRIORITY, userStore);
}

} // namespace Varno
