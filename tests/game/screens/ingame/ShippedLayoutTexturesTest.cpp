// Every picture the shipped screen layouts name is one the build draws: a
// file in the layout's texture folder or a picture of a shipped atlas, so no
// widget falls back to the placeholder in the real game.
#include "support/FileText.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The folder on disk where the build assembles the content, given by a macro from the build. Game
// paths begin with a slash and are appended to it.
std::string const kContent = VARNO_CONTENT_BUILD_DIR;
// Both the default folder for layouts and atlases that name none and the place where the atlases
// are looked for.
std::string const kTextures = "/Varno/Textures/";

// The values of every attribute whose name starts with `prefix` and ends with `suffix`.
std::vector<std::string> attributeValues(std::string const& xml, std::string const& prefix, std::string const& suffix)
{
    // A plain text scan, not an XML parser. With prefix tex and suffix Name it takes the value of
    // an attribute texUpName and passes over texturePath, which starts alike but ends differently.
    // An empty suffix accepts any attribute that starts with the prefix.
    std::vector<std::string> values;
    std::string const opening = "=\"";
    for (size_t at = xml.find(prefix); at != std::string::npos; at = xml.find(prefix, at + 1)) {
        // The match must follow white space, so that name is not found inside a longer word such
        // as filename.
        if (at > 0 && xml[at - 1] != ' ' && xml[at - 1] != '\t' && xml[at - 1] != '\n')
            continue;
        size_t const equals = xml.find(opening, at);
        // With no equals sign and quote left, no later match could have a value either, so the
        // scan ends.
        if (equals == std::string::npos)
            break;
        std::string const name = xml.substr(at, equals - at);
        // White space or a bracket before the equals sign means the match was not an attribute
        // name. The length test comes before the compare because size() - suffix.size() would wrap
        // round for a shorter name; it also keeps prefix and suffix from overlapping.
        if (name.find_first_of(" \t\n<>") != std::string::npos || name.size() < prefix.size() + suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        size_t const start = equals + opening.size();
        size_t const end = xml.find('"', start);
        if (end == std::string::npos)
            break;
        values.push_back(xml.substr(start, end - start));
    }
    return values;
}

bool fileExists(std::string const& path)
{
    // Only a regular file counts, so a folder of the same name does not pass for a picture.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The pictures the shipped atlases hold, by the full name the game asks for.
std::set<std::string> atlasPictures()
{
    std::set<std::string> pictures;
    std::string const folder = kContent + kTextures;
    DIR* dir = opendir(folder.c_str());
    // Without the folder the set stays empty and only loose files can satisfy a layout.
    if (dir == nullptr)
        return pictures;
    while (dirent* entry = readdir(dir)) {
        std::string const file = entry->d_name;
        std::string const extension = ".imagelist";
        // The name must be longer than the extension, which also keeps the subtraction in the
        // compare from wrapping.
        if (file.size() <= extension.size() || file.compare(file.size() - extension.size(), extension.size(), extension) != 0)
            continue;
        std::string const xml = TestSupport::readWholeFile(folder + file);
        std::vector<std::string> const bases = attributeValues(xml, "textureBasePath", "");
        std::string const base = bases.empty() ? kTextures : bases.front();
        for (std::string const& name : attributeValues(xml, "name", "")) {
            // Each picture is entered under its atlas's base path and under the default folder:
            // base /A/ and name b give /A/b and /Varno/Textures/b. Where the two are equal the set
            // keeps one.
            pictures.insert(base + name);
            pictures.insert(kTextures + name);
        }
    }
    closedir(dir);
    return pictures;
}

// The parameter is a layout's file name, so every layout is a test case of its own and fails by
// itself.
class ShippedLayoutTexturesTest : public ::testing::TestWithParam<char const*> {};

TEST_P(ShippedLayoutTexturesTest, EveryNamedTextureIsDrawn)
{
    std::string const xml = TestSupport::readWholeFile(kContent + "/Varno/Data/" + GetParam());
    ASSERT_FALSE(xml.empty()) << "the build ships no " << GetParam();
    std::vector<std::string> const paths = attributeValues(xml, "texturePath", "");
    // The first texturePath in the file applies to all its names.
    std::string const folder = paths.empty() ? kTextures : paths.front();
    std::set<std::string> const atlas = atlasPictures();

    std::vector<std::string> const names = attributeValues(xml, "tex", "Name");
    // Without this a layout whose attributes the scan no longer recognises would pass with nothing
    // checked.
    EXPECT_FALSE(names.empty());
    for (std::string const& name : names) {
        // An empty attribute names no picture; joined to the folder it would give the folder
        // itself, which is not a regular file.
        if (name.empty())
            continue;
        SCOPED_TRACE(name);
        std::string const path = folder + name;
        EXPECT_TRUE(fileExists(kContent + path) || atlas.count(path) > 0) << "nothing draws " << path;
    }
}

INSTANTIATE_TEST_SUITE_P(ScreenLayouts, ShippedLayoutTexturesTest,
                         ::testing::Values("SN_Popup.xml", "SN_Popup_Secret.xml", "SN_Popup_Bonus.xml", "SN_Settings.xml",
                                           "SN_MenuOverlay.xml", "SN_MenuOverlay_Secret.xml", "SN_MenuOverlay_Bonus.xml",
                                           "SN_Tutorial.xml", "SN_WorldSelect.xml", "SN_LevelSelect.xml",
                                           "SN_Achievements.xml", "SN_Collectibles.xml", "SN_Credits.xml",
                                           "SN_TermsOfService.xml", "SN_Privacy.xml", "SN_Dialogue_Image.xml"),
                         [](::testing::TestParamInfo<char const*> const& info) {
                             // googletest allows no dots in a test name and advises against
                             // underscores, so the extension is cut off and the underscores
                             // dropped: SN_Popup_Secret.xml becomes SNPopupSecret. Names must stay
                             // unique after this, so two layouts may not differ only in
                             // underscores.
                             std::string name = info.param;
                             std::string clean;
                             for (char c : name.substr(0, name.find('.')))
                                 if (c != '_')
                                     clean += c;
                             return clean;
                         });

} // namespace
