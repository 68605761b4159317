// Text fitting of labels and buttons with the game's font "normal", the
// common smallest scale over a range of widgets, and positioned copies.
#include "game/app/ScreenSettings.h"

#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/FontManager.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "support/GLTest.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Tavrin::FontManager;
using Tavrin::Vector2;
using Tavrin::Widget_Label;
using Tavrin::Widget_PushButton;
using Varno::ScreenSettings;

// Fits text into labels with a bitmap font loaded from the built content, then measures the result
// with that same font. SetUp() fixes the screen width, adds the content directory to the file
// search and registers the font as "normal"; TearDown() undoes this shared state. The tests build
// widgets, run one ScreenSettings helper on them and read back text, scale or position. Widgets
// added to mManager are left to it, while the others are freed by the test that made them.
class TextFittingTest : public TestSupport::GLTest {
protected:
    void SetUp() override
    {
        TestSupport::GLTest::SetUp();
        mSavedSize = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Vector2(1280, 720);
        mPrefix = VARNO_CONTENT_BUILD_DIR;
        // Has to come before addFont() below, whose path is looked up through the file search. The
        // prefix is kept in a member so that TearDown() can remove the same one.
        Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->addSearchPrefix(1, mPrefix);
        FontManager* fonts = FontManager::getInstancePtr();
        // Clears fonts left from elsewhere, so that "normal" can only mean the one added below.
        fonts->removeAllFonts();
        fonts->mFontFolder = "/Varno/Fonts/";
        fonts->addFont("normal", "/Varno/Fonts/LasVegas-42.fnt");
    }

    void TearDown() override
    {
        FontManager::getInstancePtr()->removeAllFonts();
        Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->removeSearchPrefix(mPrefix);
        Tavrin::ScreenCoord::sScreenSize = mSavedSize;
    }

    // Builds a centred label without a texture, using the font "normal". The caller owns the
    // result and must hold it in a smart pointer, delete it or hand it to mManager.
    static Widget_Label* label(int id, Vector2 size, std::string const& text)
    {
        return new Widget_Label(id, Vector2(640, 360), size, Tavrin::SharedPtr<Tavrin::Texture>(), text, "normal",
                                0.0f, Widget_Label::VA_CENTER, Widget_Label::HA_CENTER);
    }

    // Each test gets a fresh fixture and with it an empty manager, so widget ids may repeat
    // between tests.
    Tavrin::WidgetManager mManager{nullptr, Vector2(1280, 720)};
    std::string mPrefix;
    Vector2 mSavedSize;
};

TEST_F(TextFittingTest, StartScaleGrowsWithTheScreenWidth)
{
    struct Row {
        float width;
        float scale;
    };
    for (Row const& row : {Row{1280, 1.0f}, Row{768, 1.0f}, Row{320, 0.5f}, Row{200, 0.5f}, Row{544, 0.75f}}) {
        SCOPED_TRACE(row.width);
        Tavrin::ScreenCoord::sScreenSize = Vector2(row.width, 720);
        // The box is far larger than the two letters need, so it does not limit the scale. What
        // comes back is the starting scale for the screen width, for example 0.75 at 544.
        std::unique_ptr<Widget_Label> wide(label(1, Vector2(1200, 400), "GO"));
        ScreenSettings::wrapTextInLabel(wide.get(), 1.0f);
        EXPECT_FLOAT_EQ(row.scale, wide->getTextScale());
        EXPECT_FLOAT_EQ(row.scale, wide->getBaseTextScale());
        EXPECT_EQ("GO", wide->getText());
    }
}

TEST_F(TextFittingTest, ALabelWrappedWithNormalFitsItsBox)
{
    struct Row {
        Vector2 size;
        float paddingX; // each side
        char const* text;
    };
    // The rows cover a short word, text that must wrap, side padding, letters of several bytes,
    // and a single word in a narrow box that offers no space to break at.
    for (Row const& row : {Row{{600, 80}, 0, "Varno"}, Row{{200, 60}, 0, "A longer title that must wrap"},
                           Row{{360, 100}, 10, "Les tuyaux sont encore à sec. Remettons l'eau en route."},
                           Row{{120, 200}, 5, "Трубы снова сухие. Пустим воду."}, Row{{50, 30}, 0, "Unbreakable"}}) {
        SCOPED_TRACE(row.text);
        std::unique_ptr<Widget_Label> box(label(1, row.size, row.text));
        box->setPadding(row.paddingX, row.paddingX, 0, 0);
        ScreenSettings::wrapTextInLabel(box.get(), 1.0f);
        float const scale = box->getTextScale();
        // A scale of zero would pass the size checks below with invisible text, so it is ruled out
        // first.
        EXPECT_GT(scale, 0.0f);
        EXPECT_LE(scale, 1.0f);
        // Measures the text as it stands after wrapping, line breaks included, at the scale the
        // label ended up with.
        Vector2 const drawn = FontManager::getInstancePtr()->getFont("normal")->measureString(box->getText(), scale);
        // Padding counts on both sides: a box 360 wide with 10 on each side leaves 340 for the
        // text. The 0.01 allows for float rounding.
        EXPECT_LE(drawn.x, row.size.x - 2 * row.paddingX + 0.01f) << box->getText();
        EXPECT_LE(drawn.y, row.size.y + Tavrin::BitmapFont::SCALING_EPSILON) << box->getText();
    }
}

// A title that fits one line at full size is not broken into two smaller
// lines because the wrapping began larger than the box could hold.
TEST_F(TextFittingTest, ATextThatFitsOneLineLargerThanWrappedStaysOnOneLine)
{
    std::string const title = "Alle Sterne der Abflusse";
    Vector2 const whole = FontManager::getInstancePtr()->getFont("normal")->measureString(title, 1.0f);
    // The box is only 4 wider than the title at scale 1.0, so one line fits at that scale but not
    // at the starting scale of 2.0 used below.
    std::unique_ptr<Widget_Label> header(label(1, Vector2(whole.x + 4.0f, 70.0f), title));
    ScreenSettings::wrapTextInLabel(header.get(), 2.0f);
    // Unchanged text means that no line break was put in. The scale must also stay at 1.0 or more,
    // so shrinking further than needed fails as well.
    EXPECT_EQ(title, header->getText());
    EXPECT_GE(header->getTextScale(), 1.0f);
    EXPECT_LE(whole.x * header->getTextScale(), whole.x + 4.0f + 0.01f);
    EXPECT_LE(whole.y * header->getTextScale(), 70.0f + 0.01f);
}

TEST_F(TextFittingTest, WithoutANormalFontTheTextStaysAndItIsLogged)
{
    // SetUp() has already registered the font, so it is taken away again before the label is
    // wrapped.
    FontManager::getInstancePtr()->removeAllFonts();
    TestSupport::LogCapture capture;
    std::unique_ptr<Widget_Label> box(label(1, Vector2(100, 40), "Some text to wrap"));
    float const before = box->getTextScale();
    ScreenSettings::wrapTextInLabel(box.get(), 1.0f);
    EXPECT_EQ("Some text to wrap", box->getText());
    // Compared exactly, because the scale must be left untouched and not merely come out close.
    EXPECT_EQ(before, box->getTextScale());
    EXPECT_TRUE(capture.contains("no font \"normal\""));
}

TEST_F(TextFittingTest, SmallestScaleGoesToEveryTreatedWidgetOfTheRange)
{
    // The smallest value, 0.6, sits at index 3, so neither the first nor the last label decides
    // the result. Index 4 gets an empty text and must still end at 0.6.
    float const scales[] = {0.8f, 0.9f, 0.7f, 0.6f, 1.0f, 0.95f};
    for (int i = 0; i < 6; ++i) {
        Widget_Label* w = label(100 + i, Vector2(200, 60), i == 4 ? "" : "Text");
        w->setTextScale(scales[i]);
        mManager.addWidget(w, 0);
    }
    // Its id, 202, lies outside the range 100 to 105. Its scale of 0.3 is below the others, so the
    // labels would end at 0.3 if the range were ignored.
    auto* button = new Widget_PushButton(102 + 100, Vector2(100, 100), Vector2(100, 40));
    mManager.addWidget(button, 0);
    button->setTextScale(0.3f);
    ScreenSettings::setTextToSmallestScale(&mManager, 100, 105, 10);
    for (int id = 100; id <= 105; ++id)
        EXPECT_FLOAT_EQ(0.6f, static_cast<Widget_Label*>(mManager.getWidget(id))->getTextScale()) << id;
    EXPECT_FLOAT_EQ(0.3f, button->getTextScale()) << "outside the range";

    // Buttons only, or another type: the labels are left alone.
    ScreenSettings::setTextToSmallestScale(&mManager, 100, 105, 1);
    ScreenSettings::setTextToSmallestScale(&mManager, 100, 105, 7);
    EXPECT_FLOAT_EQ(0.6f, static_cast<Widget_Label*>(mManager.getWidget(100))->getTextScale());
}

TEST_F(TextFittingTest, AllEmptyTextsChangeNothing)
{
    Widget_Label* a = label(10, Vector2(200, 60), "");
    Widget_Label* b = label(11, Vector2(200, 60), "");
    // The two scales differ, so applying any common scale would change at least one of them.
    a->setTextScale(0.8f);
    b->setTextScale(0.4f);
    mManager.addWidget(a, 0);
    mManager.addWidget(b, 0);
    ScreenSettings::setTextToSmallestScale(&mManager, 10, 11, -1);
    EXPECT_FLOAT_EQ(0.8f, a->getTextScale());
    EXPECT_FLOAT_EQ(0.4f, b->getTextScale());
}

TEST_F(TextFittingTest, CopiedLabelIsPlacedByItsIndexAndKeepsTheSourceText)
{
    Widget_Label* source = label(7, Vector2(200, 60), "Source");
    mManager.addWidget(source, 0);
    // Two ways to get no copy: an empty first text with the first flag set, and an empty second
    // text with the second flag set.
    EXPECT_EQ(nullptr, ScreenSettings::copyAndFormatLabel(source, 2003, 3, Vector2(0, 120), "", "", true, false, false));
    EXPECT_EQ(nullptr,
              ScreenSettings::copyAndFormatLabel(source, 2003, 3, Vector2(0, 120), "x", "", false, true, false));
    // The same empty texts with the flags off do give a copy, which falls back to the source's
    // text.
    Widget_Label* copy = ScreenSettings::copyAndFormatLabel(source, 2003, 3, Vector2(0, 120), "", "", false, false, false);
    ASSERT_NE(nullptr, copy);
    mManager.addWidget(copy, 0);
    EXPECT_EQ(copy, mManager.getWidget(2003));
    EXPECT_EQ(source, mManager.getWidget(7));
    // The offset is multiplied by the index: 3 times (0, 120) puts the copy 360 below the source
    // in y.
    EXPECT_EQ(source->getWorldPosition() + Vector2(0, 360), copy->getWorldPosition());
    EXPECT_EQ("Source", copy->getText());
    Widget_Label* titled = ScreenSettings::copyAndFormatLabel(source, 2004, 0, Vector2(0, 120), "Other", "", true, false, false);
    ASSERT_NE(nullptr, titled);
    EXPECT_EQ("Other", titled->getText());
    // This copy was not added to mManager, so the test frees it itself.
    delete titled;
}

TEST_F(TextFittingTest, CopiedButtonStartsWithoutTheSourcesLabels)
{
    auto* source = new Widget_PushButton(8, Vector2(300, 300), Vector2(200, 60));
    source->setText("Play");
    mManager.addWidget(source, 0);
    // Index 1 applies the offset once, so the copy ends up 50 to the right of the source.
    Widget_PushButton* copy = ScreenSettings::copyAndFormatButton(source, 9, 1, Vector2(50, 0), "Again", "", "", true, false);
    ASSERT_NE(nullptr, copy);
    mManager.addWidget(copy, 0);
    EXPECT_EQ("Again", copy->getText());
    // Giving the copy its own text must not write through to the source's label.
    EXPECT_EQ("Play", source->getText());
    EXPECT_EQ(source->getWorldPosition() + Vector2(50, 0), copy->getWorldPosition());
    // As with labels, an empty text with the flag set gives no copy, so there is nothing to free.
    EXPECT_EQ(nullptr, ScreenSettings::copyAndFormatButton(source, 10, 1, Vector2(), "", "", "", true, false));
    // Destroying the copy leaves the source whole.
    mManager.removeAndDestroyWidget(copy);
    EXPECT_EQ("Play", static_cast<Widget_PushButton*>(mManager.getWidget(8))->getText());
}

} // namespace
