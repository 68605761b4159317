// Packs an asset folder of the sample store into a zip archive, its files
// under "<asset>/", so the stand-in store can be named as a folder or as an
// archive.
#include "engine/core/ZipArchiveCreator.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s STORE_FOLDER ASSET ARCHIVE\n", argv[0]);
        return 2;
    }
    fs::path const asset = fs::path(argv[1]) / argv[2];
    if (!fs::is_directory(asset)) {
        std::fprintf(stderr, "%s: no asset folder %s\n", argv[0], asset.c_str());
        return 1;
    }
    bool ok = true;
    {
        Tavrin::ZipArchiveCreator archive(argv[3]);
        for (fs::directory_entry const& entry : fs::recursive_directory_iterator(asset)) {
            if (!entry.is_regular_file())
                continue;
            std::string const name = std::string(argv[2]) + "/" + entry.path().lexically_relative(asset).generic_string();
            if (!archive.addFileToZip(entry.path().string(), name)) {
                std::fprintf(stderr, "%s: cannot add %s\n", argv[0], name.c_str());
                ok = false;
            }
        }
    }
    return ok ? 0 : 1;
}
