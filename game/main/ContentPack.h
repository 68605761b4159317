// A content pack the store delivered into the user store: checked before it
// takes the place of the installed one, then its archive description carried
// out, so its scripts add its levels to the save. Installed packs live in
// <user store>/Packs/<name>, which the file manager names /Packs/<name>.
#pragma once

#include <string>

namespace Varno {

class ContentPack {
public:
    static char const* const DESCRIPTION_FILE;
    static char const* const PACKS_FOLDER;
    static char const* const DOWNLOADS_FOLDER;
    // The file manager's order for the user store: after the shipped content.
    static unsigned int const SEARCH_PRIORITY;

    // Where the store writes the asset, and where it lies once installed.
    static std::string downloadFolder(std::string const& userStore, std::string const& name);
    static std::string installedFolder(std::string const& userStore, std::string const& name);
    // The installed pack's folder as the file manager names it.
    static std::string packPath(std::string const& name);

    // True when the folder's description loads as an archive description,
    // every path it names lies inside packPath, and everything on disk in the
    // folder is a plain file or folder. Otherwise false, with why in reason.
    static bool check(std::string const& diskFolder, std::string const& packPath, std::string& reason);

    // True when the pack lies installed and still passes the check; a pack
    // that does not is logged and counts as absent.
    static bool isInstalled(std::string const& userStore, std::string const& name);

    // Checks the downloaded pack; a sound one replaces the installed one and
    // its description is carried out. A refused one is logged and removed,
    // and whatever was installed before stays. True when installed.
    static bool install(std::string const& userStore, std::string const& name);

    // Lets the file manager find the installed packs' files; once per store.
    static void addSearchPrefix(std::string const& userStore);
};

} // namespace Varno
