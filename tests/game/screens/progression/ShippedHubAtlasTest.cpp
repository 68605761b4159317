// The hub's atlas as the build makes it, loaded as the main menu loads it at
// start-up: every hub picture is then a region of the one sheet, and the
// region holds the very pixels of the picture drawn on its own.
#include "engine/core/Callback.h"
#include "engine/graphics/Subtexture.h"
#include "engine/graphics/TextureManager.h"
#include "support/ImageFiles.h"
#include "support/PixelTest.h"
#include "support/ShippedContentScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Shared at file scope because the callback is a plain function with no test object to write to.
// The test clears it before the load, so a true value can only come from that load.
bool gSheetLoaded = false;

void atlasLoaded(void* parameters)
{
    // The cast trusts the sender to pass this record type. A null record or a null texture both
    // leave the flag false.
    auto const* record = static_cast<Tavrin::TextureManager::AtlasLoadedCallbackParameters const*>(parameters);
    gSheetLoaded = record != nullptr && !record->texture.isNull();
}

class ShippedHubAtlasTest : public TestSupport::PixelTest {
protected:
    void SetUp() override
    {
        TestSupport::PixelTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure())
            return;
        mScope.reset(new TestSupport::ShippedContentScope(VARNO_CONTENT_BUILD_DIR));
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the content scope goes before the base it was built on. After
        // an early return in SetUp the pointer is empty and the reset does nothing.
        mScope.reset();
        TestSupport::PixelTest::TearDown();
    }

    std::unique_ptr<TestSupport::ShippedContentScope> mScope;
};

TEST_F(ShippedHubAtlasTest, EveryHubPictureIsARegionOfTheSheetWithItsOwnPixels)
{
    Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
    gSheetLoaded = false;
    textures->loadTextureAtlas("/Varno/Textures/hub_screen_jpg.imagelist",
                               Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&atlasLoaded)));
    // Nothing is stepped or awaited in between, so the callback must have run before
    // loadTextureAtlas returned.
    ASSERT_TRUE(gSheetLoaded);

    namespace fs = std::filesystem;
    std::string const folder = std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Textures/";
    TestSupport::RgbaImage const sheet = TestSupport::ImageFiles::readPngFile(folder + "hub_screen.png");
    ASSERT_GT(sheet.width, 0);
    int pictures = 0;
    for (fs::directory_entry const& entry : fs::directory_iterator(folder)) {
        std::string const file = entry.path().filename().string();
        // rfind with position 0 is a prefix test. The sheet shares the prefix and extension, so it
        // is left out by name.
        if (file.rfind("hub_", 0) != 0 || entry.path().extension() != ".png" || file == "hub_screen.png")
            continue;
        SCOPED_TRACE(file);
        Tavrin::SharedPtr<Tavrin::Texture> texture = textures->getTexture("/Varno/Textures/" + file);
        ASSERT_FALSE(texture.isNull());
        // Must stay ahead of the static_cast below, which is only valid for a subtexture.
        ASSERT_EQ(int(Tavrin::Texture::TT_SUBTEXTURE), texture->mTextureType) << "not on the sheet";
        auto const& region = static_cast<Tavrin::Subtexture const&>(*texture);
        EXPECT_EQ("/Varno/Textures/hub_screen.png", region.parentFileName);

        TestSupport::RgbaImage const own = TestSupport::ImageFiles::readPngFile(entry.path().string());
        ASSERT_GT(own.width, 0);
        ASSERT_EQ(own.width, int(texture->mContentSize.x));
        ASSERT_EQ(own.height, int(texture->mContentSize.y));
        // Where on the sheet: found by the region's own top-left texel row.
        bool matched = false;
        // Tries each offset at which the whole picture fits: a picture 40 high on a sheet 100 high
        // gives tops 0 to 60. One larger than the sheet gives no offsets, and matched stays false.
        for (int top = 0; top + own.height <= sheet.height && !matched; ++top) {
            for (int left = 0; left + own.width <= sheet.width && !matched; ++left) {
                bool same = true;
                for (int y = 0; y < own.height && same; ++y) {
                    // Byte offsets at four bytes a pixel. With a picture 10 wide, a sheet 100
                    // wide, y 2, top 5 and left 3, from is 80 and at is (7 * 100 + 3) * 4 = 2812.
                    size_t const from = (size_t(y) * own.width) * 4;
                    size_t const at = ((size_t(top + y)) * sheet.width + left) * 4;
                    same = std::equal(own.rgba.begin() + from, own.rgba.begin() + from + size_t(own.width) * 4,
                                      sheet.rgba.begin() + at);
                }
                matched = same;
            }
        }
        EXPECT_TRUE(matched) << "the sheet holds other pixels";
        ++pictures;
    }
    // Keeps the loop from passing on an empty folder; adding or removing a hub picture means
    // changing this number.
    EXPECT_EQ(11, pictures);
}

} // namespace
