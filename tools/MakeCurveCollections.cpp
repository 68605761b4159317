// Build tool: gathers curve files into one binary curve collection (the
// version-1 form), so the game reads them in one go at start-up. Each curve
// keeps the content path of its file as its name: a later request for that
// path then finds it already loaded. A folder stands for every .xml file in
// it, in name order.
// Usage: make_curve_collections <out.bin> <content folder> <content path>...
//        (a content path starts with "/", e.g. /Varno/Curves/Varno/)
#include "engine/core/Curve.h"
#include "engine/core/LinearCurve.h"
#include "engine/core/TweenedLinearCurve.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

uint32_t const kVersionOneMagic = 0xC081EC54u;
uint32_t const kLinearKind = 2;

void putU32(std::vector<char>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFFu));
}

// The content paths one argument stands for: the file itself, or a folder's
// .xml files (not its subfolders) sorted by name.
bool expand(std::string const& contentRoot, std::string const& path, std::vector<std::string>& paths)
{
    fs::path const onDisk = fs::path(contentRoot + path);
    std::error_code error;
    if (fs::is_regular_file(onDisk, error)) {
        paths.push_back(path);
        return true;
    }
    if (!fs::is_directory(onDisk, error)) {
        std::fprintf(stderr, "make_curve_collections: no curve file or folder %s\n", onDisk.string().c_str());
        return false;
    }
    std::vector<std::string> names;
    for (fs::directory_entry const& entry : fs::directory_iterator(onDisk, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".xml")
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::string folder = path;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    for (std::string const& name : names)
        paths.push_back(folder + name);
    return true;
}

bool appendRecord(std::vector<char>& out, std::string const& contentRoot, std::string const& name)
{
    std::unique_ptr<Tavrin::Curve> curve(Tavrin::Curve::loadFromXml(contentRoot + name));
    if (!curve) {
        std::fprintf(stderr, "make_curve_collections: %s holds no curve\n", name.c_str());
        return false;
    }
    // Every curve of ours is linear; another kind would need its own extras.
    if (dynamic_cast<Tavrin::LinearCurve*>(curve.get()) == nullptr ||
        dynamic_cast<Tavrin::TweenedLinearCurve*>(curve.get()) != nullptr) {
        std::fprintf(stderr, "make_curve_collections: %s is not a plain linear curve\n", name.c_str());
        return false;
    }
    putU32(out, static_cast<uint32_t>(name.size() + 1));
    out.insert(out.end(), name.begin(), name.end());
    out.push_back('\0');
    putU32(out, kLinearKind);
    std::vector<char> form(curve->getWriteSize(0));
    unsigned int const written = curve->writeToBuffer(form.data());
    out.insert(out.end(), form.begin(), form.begin() + written);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_curve_collections <out.bin> <content folder> <content path>...\n");
        return 2;
    }
    std::string const contentRoot = argv[2];
    std::vector<std::string> names;
    for (int i = 3; i < argc; ++i) {
        if (!expand(contentRoot, argv[i], names))
            return 1;
    }
    std::vector<char> records;
    for (std::string const& name : names) {
        if (!appendRecord(records, contentRoot, name))
            return 1;
    }
    std::vector<char> file;
    putU32(file, kVersionOneMagic);
    putU32(file, static_cast<uint32_t>(names.size()));
    file.insert(file.end(), records.begin(), records.end());
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    if (!out) {
        std::fprintf(stderr, "make_curve_collections: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
