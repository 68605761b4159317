// Carries out the description file that comes with an unpacked content pack:
// reloads sounds, textures, atlases and tracks, runs scripts, deletes old files.
#pragma once

#include "engine/core/XMLDocument.h"

#include <string>

namespace Tavrin {

class ZipUtilities {
public:
    static void LoadArchiveDescription(std::string const& descriptionPath, std::string const& userStoreBasePath,
                                       bool deleteDescription);

    static void _xmlFileRead(void* record);
    static void _handleSounds(XMLDocument::NamedIterator it);
    static void _handleTextures(XMLDocument::NamedIterator it);
    static void _handleAtlases(XMLDocument::NamedIterator it);
    static void _handleStreamedTracks(XMLDocument::NamedIterator it);
    static void _handleSQLFile(XMLDocument::NamedIterator it);
    static void _fileReadCallback(void* record);
    static void _sqlScriptRead(void* record);
    // Reports each failed statement of a script; the script is then kept.
    static void _sqlScriptError(void* record);

    // True when path lies below folder: folder is not empty, path begins with
    // it at a component boundary, and no component of path is "..".
    static bool _isConfined(std::string const& path, std::string const& folder);
    // Deletes only inside the user store or the pack's own folder.
    static void _deleteConfined(std::string const& path);

    static std::string mUserStoreBasePath;
    // The folder of the description being carried out, as the file manager
    // names it and as it lies on disk.
    static std::string mPackFolder;
    static std::string mPackDiskFolder;
};

} // namespace Tavrin
