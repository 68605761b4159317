// Tests for the texture and atlas entries of a content pack's description:
// each kind has its own rule for an absent "reload".
#include "engine/content/ZipUtilities.h"

#include "support/TextureFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tavrin::ZipUtilities;

namespace {

// The class adds nothing to the fixture; it gives these tests their own suite name.
class ZipUtilitiesTextureTest : public TestSupport::TextureFixture {};

} // namespace

TEST_F(ZipUtilitiesTextureTest, TexturesNeedReloadSetAtlasesOnlySkipOnZero)
{
    struct Row {
        char const* name;
        char const* entry;
        // How many times the file called name is expected to be read while the description loads.
        int reads;
    };
    // Without a reload attribute a texture is left unread (0) but an atlas is read (1). A zero
    // skips both kinds, and the atlas with reload 2 shows that the value need not be exactly 1.
    std::vector<Row> cases = {
        {"/tex/on.png", "<Texture path='/tex/on.png' reload='1'/>", 1},
        {"/tex/absent.png", "<Texture path='/tex/absent.png'/>", 0},
        {"/tex/zero.png", "<Texture path='/tex/zero.png' reload='0'/>", 0},
        {"/atl/on.xml", "<Atlas path='/atl/on.xml' reload='2'/>", 1},
        {"/atl/absent.xml", "<Atlas path='/atl/absent.xml'/>", 1},
        {"/atl/zero.xml", "<Atlas path='/atl/zero.xml' reload='0'/>", 0},
    };
    std::string textures;
    std::string atlases;
    for (Row const& row : cases) {
        std::string const name = row.name;
        if (name.compare(0, 5, "/tex/") == 0) {
            writePng(name, 1, 1, {Tavrin::Color(255, 0, 0, 255)});
            textures += row.entry;
        } else {
            writeText(name, "<TextureAtlas imagePath='/img/sheet.png'/>");
            atlases += row.entry;
        }
    }
    // One entry of each kind has no path. The pathless texture comes before the atlas list, so the
    // atlas counts also show that it does not end the load early.
    writeText("/pack/desc.xml", "<ArchiveDescription><Files><Textures>" + textures + "<Texture reload='1'/></Textures>" +
                                    "<Atlases>" + atlases + "<Atlas/></Atlases></Files></ArchiveDescription>");
    ZipUtilities::LoadArchiveDescription("/pack/desc.xml", content.path(), false);
    for (Row const& row : cases)
        EXPECT_EQ(row.reads, reads(row.name)) << row.name;
}
