// A page's text groups: the widgets of every range of a group end at the
// smallest fitted scale, widgets outside the group keep theirs, and a
// wrapping group gives a long sentence a second line before a smaller size.
#include "game/app/PageTextSizes.h"

#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/FontManager.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/WidgetType.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "support/GLTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tavrin::FontManager;
using Tavrin::Vector2;
using Tavrin::Widget_Label;
using Tavrin::Widget_PushButton;
using Varno::PageTextSizes;

// Fitted scales depend on the box, the font and the screen, so the fixture fixes a 1280 by 720
// screen and loads one font under the name "normal", which every widget here uses.
class PageTextSizesTest : public TestSupport::GLTest {
protected:
    void SetUp() override
    {
        TestSupport::GLTest::SetUp();
        mSavedSize = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Vector2(1280, 720);
        mPrefix = VARNO_CONTENT_BUILD_DIR;
        // The font path is looked up below this prefix, so the prefix has to be added before
        // addFont. TearDown removes the same string from the same handler.
        Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->addSearchPrefix(1, mPrefix);
        FontManager* fonts = FontManager::getInstancePtr();
        fonts->removeAllFonts();
        fonts->mFontFolder = "/Varno/Fonts/";
        fonts->addFont("normal", "/Varno/Fonts/LasVegas-42.fnt");
    }

    void TearDown() override
    {
        // The widgets go before the fonts they were made with. Left to its destructor, the manager
        // would outlive them, as members are destroyed after TearDown.
        mManager.reset();
        FontManager::getInstancePtr()->removeAllFonts();
        Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->removeSearchPrefix(mPrefix);
        Tavrin::ScreenCoord::sScreenSize = mSavedSize;
    }

    // The id decides which range a label falls into, and the size is the box its text is fitted
    // to. All labels share one position, since the tests compare scales only.
    Widget_Label* addLabel(int id, Vector2 size, std::string const& text)
    {
        auto* label = new Widget_Label(id, Vector2(640, 360), size, Tavrin::SharedPtr<Tavrin::Texture>(), text,
                                       "normal", 0.0f, Widget_Label::VA_CENTER, Widget_Label::HA_CENTER);
        mManager->addWidget(label, 0);
        return label;
    }

    // Made together with the fixture object, so before SetUp has set the screen size; the size is
    // passed in directly.
    std::unique_ptr<Tavrin::WidgetManager> mManager{new Tavrin::WidgetManager(nullptr, Vector2(1280, 720))};
    std::string mPrefix;
    Vector2 mSavedSize;
};

TEST_F(PageTextSizesTest, EveryRangeOfAGroupTakesTheSmallestScaleAndOthersKeepTheirs)
{
    Widget_Label* wide = addLabel(210, Vector2(600, 50), "Sound");
    // An empty text has nothing to measure, so the check below reads this label's base scale.
    Widget_Label* empty = addLabel(310, Vector2(72, 48), "");
    Widget_Label* outside = addLabel(20, Vector2(100, 50), "A long title");
    auto* button = new Widget_PushButton(500, Vector2(900, 300), Vector2(160, 60), Tavrin::SharedPtr<Tavrin::Texture>(),
                                         false, "A rather long caption", "normal");
    mManager->addWidget(button, 0);
    float const buttonFit = button->getTextScale();
    float const outsideFit = outside->getTextScale();
    // The button has to be the tighter fit, or taking the smallest scale would not change the wide
    // label and the test would show nothing.
    ASSERT_LT(buttonFit, wide->getTextScale());

    // Type -1 lets labels and buttons into the same group. Most ids in these ranges have no widget
    // and are passed over, while id 20 lies outside them all.
    PageTextSizes::even(mManager.get(), {{{210, 213}, {310, 313}, {500, 504}}, -1, false});
    EXPECT_FLOAT_EQ(buttonFit, wide->getTextScale());
    EXPECT_FLOAT_EQ(buttonFit, empty->getBaseTextScale()) << "for the word it gets later";
    EXPECT_FLOAT_EQ(buttonFit, button->getTextScale());
    EXPECT_FLOAT_EQ(outsideFit, outside->getTextScale());

    // Buttons only: the labels are left as they are.
    wide->setText("Sound");
    // Read after the text is set again, so the comparison is with the scale the label holds just
    // before the second call.
    float const labelFit = wide->getTextScale();
    // Label 210 is inside the first range, but its type does not match.
    PageTextSizes::even(mManager.get(), {{{210, 213}, {500, 504}}, Tavrin::WT_PUSH_BUTTON, false});
    EXPECT_FLOAT_EQ(labelFit, wide->getTextScale());
}

TEST_F(PageTextSizesTest, AWrappingGroupGivesALongSentenceASecondLineRatherThanASmallerSize)
{
    std::string const sentence = "It asks for no name, no account and no address, not even once.";
    Widget_Label* shrunk = addLabel(2, Vector2(600, 90), sentence);
    float const oneLine = shrunk->getTextScale();
    // Both ends of a range count, so {2, 2} means the single widget 2.
    PageTextSizes::even(mManager.get(), {{{2, 2}}, Tavrin::WT_LABEL, true});
    EXPECT_NE(std::string::npos, shrunk->getText().find('\n'));
    // The gain has to be clear, at least 30 percent over the one-line scale, so a rounding
    // difference cannot pass for a second line.
    EXPECT_GT(shrunk->getTextScale(), oneLine * 1.3f);
    // Measured with the line break in the text and at the final scale, so width and height are
    // both checked against the 600 by 90 box. The 0.01 allows for float rounding.
    Vector2 const drawn =
        FontManager::getInstancePtr()->getFont("normal")->measureString(shrunk->getText(), shrunk->getTextScale());
    EXPECT_LE(drawn.x, 600.0f + 0.01f);
    EXPECT_LE(drawn.y, 90.0f + 0.01f);
}

TEST_F(PageTextSizesTest, AShippedLayoutIsFoundByItsFileNameWithOrWithoutItsFolder)
{
    EXPECT_FALSE(PageTextSizes::groupsOf("/Varno/Data/SN_Settings.xml").empty());
    EXPECT_EQ(PageTextSizes::groupsOf("SN_Settings.xml").size(),
              PageTextSizes::groupsOf("/Varno/Data/SN_Settings.xml").size());
    // An unknown layout gives an empty list, not an error.
    EXPECT_TRUE(PageTextSizes::groupsOf("/Varno/Data/SN_Unknown.xml").empty());
    // Nothing to even, nothing done.
    PageTextSizes::apply("/Varno/Data/SN_Settings.xml", nullptr);
}

} // namespace
