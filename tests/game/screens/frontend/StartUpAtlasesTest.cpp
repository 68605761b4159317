// The atlases the main menu's loading reads for the credits, the finds, the
// trophies, the particles and the secret level's pop-up and pause menu ship,
// and each of their pictures is the loose picture the screens name, texel for
// texel: whichever of the two the texture cache holds first, the screen shows
// the same thing.
#include "support/FileText.h"
#include "support/ImageFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string const kContent = VARNO_CONTENT_BUILD_DIR;

std::string attribute(std::string const& element, std::string const& name)
{
    std::string const opening = " " + name + "=\"";
    size_t const start = element.find(opening);
    if (start == std::string::npos)
        return std::string();
    size_t const from = start + opening.size();
    size_t const end = element.find('"', from);
    return end == std::string::npos ? std::string() : element.substr(from, end - from);
}

std::vector<int> numbers(std::string const& text)
{
    std::vector<int> values;
    std::istringstream in(text);
    for (int value; in >> value;)
        values.push_back(value);
    return values;
}

class StartUpAtlasesTest : public ::testing::TestWithParam<char const*> {};

TEST_P(StartUpAtlasesTest, ShipsAndHoldsTheLoosePicturesOfTheSameNames)
{
    std::string const xml = TestSupport::readWholeFile(kContent + "/Varno/Textures/" + GetParam() + ".imagelist");
    ASSERT_FALSE(xml.empty()) << "the build ships no " << GetParam() << ".imagelist";
    std::string const root = xml.substr(0, xml.find('>'));
    // Under the folder the screens' layouts and the lists name their pictures by.
    EXPECT_EQ("/Varno/Textures/", attribute(root, "textureBasePath"));
    std::vector<int> const size = numbers(attribute(root, "imgSize"));
    ASSERT_EQ(2u, size.size());
    TestSupport::RgbaImage const sheet = TestSupport::ImageFiles::readPngFile(kContent + attribute(root, "file"));
    ASSERT_EQ(size[0], sheet.width);
    ASSERT_EQ(size[1], sheet.height);

    std::string const settings = TestSupport::readWholeFile(kContent + "/Varno/Data/textureSettings.xml");
    ASSERT_FALSE(settings.empty());
    int pictures = 0;
    for (size_t at = xml.find("<Image "); at != std::string::npos; at = xml.find("<Image ", at + 1)) {
        std::string const element = xml.substr(at, xml.find('>', at) - at);
        std::string const name = attribute(element, "name");
        SCOPED_TRACE(name);
        // A region of a sheet cannot repeat: a picture that tiles stays loose.
        size_t const setting = settings.find("name=\"/Varno/Textures/" + name + "\"");
        if (setting != std::string::npos) {
            std::string const entry = settings.substr(setting, settings.find('>', setting) - setting);
            EXPECT_NE("repeat", attribute(entry, "wrapU"));
            EXPECT_NE("repeat", attribute(entry, "wrapV"));
        }
        std::vector<int> const rect = numbers(attribute(element, "rect"));
        ASSERT_EQ(4u, rect.size());
        ASSERT_GE(rect[0], 0);
        ASSERT_GE(rect[1], 0);
        ASSERT_LE(rect[0] + rect[2], sheet.width);
        ASSERT_LE(rect[1] + rect[3], sheet.height);
        TestSupport::RgbaImage const loose = TestSupport::ImageFiles::readPngFile(kContent + "/Varno/Textures/" + name);
        ASSERT_EQ(rect[2], loose.width);
        ASSERT_EQ(rect[3], loose.height);
        int differing = 0;
        for (int y = 0; y < loose.height; ++y)
            for (int x = 0; x < loose.width; ++x)
                for (int c = 0; c < 4; ++c)
                    differing += sheet.rgba[(size_t(rect[1] + y) * sheet.width + rect[0] + x) * 4 + c] !=
                                 loose.rgba[(size_t(y) * loose.width + x) * 4 + c];
        EXPECT_EQ(0, differing);
        ++pictures;
    }
    EXPECT_GT(pictures, 0);
}

std::string paramName(::testing::TestParamInfo<char const*> const& info)
{
    std::string clean;
    for (char c : std::string(info.param))
        if (c != '_')
            clean += c;
    return clean;
}

INSTANTIATE_TEST_SUITE_P(CreditsFindsAndTrophies, StartUpAtlasesTest,
                         ::testing::Values("credits", "collectible_screen", "achievements"), paramName);
INSTANTIATE_TEST_SUITE_P(ParticlesAndSecretLevel, StartUpAtlasesTest,
                         ::testing::Values("new_particle_atlas", "ui_mystery_atlas"), paramName);

} // namespace
