// Writes a new zip archive and adds whole files to it, deflated.
#pragma once

#include "engine/core/Noncopyable.h"

#include <zip.h>

#include <string>

namespace Tavrin {

class ZipArchiveCreator : private Utilities::noncopyable_::noncopyable {
public:
    // Replaces any file already at the path.
    explicit ZipArchiveCreator(std::string const& path);
    // The archive is complete only once this has run.
    ~ZipArchiveCreator();

    bool addFileToZip(std::string const& sourcePath, std::string const& nameInArchive);

    zipFile mArchive;
};

} // namespace Tavrin
