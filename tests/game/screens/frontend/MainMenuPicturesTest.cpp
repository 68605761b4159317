// The main menu's scene and link buttons show drawn things, not swatches: the
// faucet, the tree and the two link badges are shapes on a clear ground with
// shading, and the links carry a picture of their own instead of a letter on
// the menu's button frame.
#include "engine/core/Callback.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/ScreenCoord.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/Widget_PushButton.h"
#include "support/GLTest.h"
#include "support/ImageFiles.h"
#include "support/ShippedContentScope.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

using Tavrin::Vector2;

std::string const kContent = VARNO_CONTENT_BUILD_DIR;

struct Look {
    double clearShare = 0.0;  // texels with no cover at all
    double opaqueShare = 0.0; // texels fully covered
    size_t colours = 0;       // distinct colours among the covered texels
};

Look lookAt(TestSupport::RgbaImage const& image)
{
    Look look;
    size_t const count = size_t(image.width) * size_t(image.height);
    if (count == 0)
        return look;
    std::set<uint32_t> colours;
    size_t clear = 0;
    size_t opaque = 0;
    for (size_t i = 0; i < count; ++i) {
        uint8_t const* t = &image.rgba[i * 4];
        if (t[3] == 0)
            ++clear;
        if (t[3] == 255)
            ++opaque;
        if (t[3] != 0)
            colours.insert(uint32_t(t[0]) << 16 | uint32_t(t[1]) << 8 | t[2]);
    }
    look.clearShare = double(clear) / double(count);
    look.opaqueShare = double(opaque) / double(count);
    look.colours = colours.size();
    return look;
}

class MainMenuPicturesTest : public TestSupport::GLTest {
protected:
    void SetUp() override
    {
        TestSupport::GLTest::SetUp();
        if (HasFatalFailure())
            return;
        mSavedSize = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Vector2(1280, 720);
        mContent.reset(new TestSupport::ShippedContentScope(kContent));
        mManager.reset(new Tavrin::WidgetManager(nullptr, Vector2(1280, 720)));
        Tavrin::WidgetHelper::loadWidgetsXML(
            "/Varno/Data/SN_MainMenu.xml", mManager.get(),
            Tavrin::SharedPtr<Tavrin::Callback>(
                new Tavrin::MemberCallback<MainMenuPicturesTest>(this, &MainMenuPicturesTest::onBuilt)));
        ASSERT_TRUE(mBuilt);
    }

    void TearDown() override
    {
        mManager.reset();
        mContent.reset();
        Tavrin::ScreenCoord::sScreenSize = mSavedSize;
    }

    void onBuilt(void* built) { mBuilt = built != nullptr && *static_cast<bool*>(built); }

    Tavrin::Widget_PushButton* button(int id)
    {
        return dynamic_cast<Tavrin::Widget_PushButton*>(mManager->getWidget(id));
    }

    std::unique_ptr<Tavrin::WidgetManager> mManager;

private:
    bool mBuilt = false;
    Vector2 mSavedSize;
    std::unique_ptr<TestSupport::ShippedContentScope> mContent;
};

TEST_F(MainMenuPicturesTest, TheFaucetTheTreeAndTheLinksAreShadedShapes)
{
    struct Row {
        int id;
        char const* what;
    };
    for (Row const row : {Row{310, "faucet"}, Row{320, "tree"}, Row{210, "page link"}, Row{211, "message link"}}) {
        SCOPED_TRACE(row.what);
        Tavrin::Widget_PushButton* widget = button(row.id);
        ASSERT_NE(nullptr, widget);
        for (Tavrin::SharedPtr<Tavrin::Texture> const& texture : {widget->getNormalTexture(), widget->getHilightTexture()}) {
            ASSERT_FALSE(texture.isNull());
            SCOPED_TRACE(texture->getFileName());
            TestSupport::RgbaImage const image = TestSupport::ImageFiles::readPngFile(kContent + texture->getFileName());
            ASSERT_GT(image.width, 0);
            Look const look = lookAt(image);
            // A thing with an outline leaves some of its square clear and covers some of it.
            EXPECT_GT(look.clearShare, 0.15);
            EXPECT_GT(look.opaqueShare, 0.15);
            // Light and shade, not one flat colour.
            EXPECT_GE(look.colours, 12u);
        }
    }
}

TEST_F(MainMenuPicturesTest, TheLinksShowTheirOwnPictureAndNoLetter)
{
    Tavrin::Widget_PushButton* play = button(200);
    ASSERT_NE(nullptr, play);
    ASSERT_FALSE(play->getNormalTexture().isNull());
    for (int id : {210, 211}) {
        SCOPED_TRACE(id);
        Tavrin::Widget_PushButton* link = button(id);
        ASSERT_NE(nullptr, link);
        ASSERT_FALSE(link->getNormalTexture().isNull());
        EXPECT_NE(play->getNormalTexture()->getFileName(), link->getNormalTexture()->getFileName());
        EXPECT_EQ("", link->getText());
    }
    EXPECT_NE(button(210)->getNormalTexture()->getFileName(), button(211)->getNormalTexture()->getFileName());
}

} // namespace
