// The platform's answer to a folder-listing request (category 16, id 3): the
// subfolders and the files of one extension in a folder below "/Content",
// read from the content folder on disk and sent back as message 4.
#pragma once

#include "engine/core/MessageReceiver.h"

#include <string>
#include <vector>

class FolderListing : public Tavrin::MessageReceiver {
public:
    enum ListingMessage : int { LM_LIST_FOLDER = 3, LM_FOLDER_LISTING = 4 };
    static char const* const CONTENT_PREFIX;

    // contentFolder is the folder "/Content" stands for.
    explicit FolderListing(std::string contentFolder);

    // Answers id 3 with message 4 ("count", then "0", "1", ...): the
    // subfolders' names, then the files with that extension, each by name
    // in byte order. A folder that is missing, unreadable or leads out of the
    // content folder gets count 0 and a logged line.
    bool messageRx(Tavrin::Message const& message) override;

    // The disk folder of a "/Content/..." path; empty when the path is not
    // below "/Content" or a ".." in it leaves the content folder.
    std::string diskFolder(std::string const& dir) const;
    // Subfolder names, then names of files ending in "." + extension (any
    // file when the extension is empty); false when the folder cannot be read.
    static bool list(std::string const& folder, std::string const& extension, std::vector<std::string>& entries);

private:
    std::string mContentFolder;
};
