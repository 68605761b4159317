// Shipped layouts built from the built content on a 1280x720 screen, with the
// shipped text table loaded for every language and that language's fonts.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/FontManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/WidgetManager.h"
#include "game/app/GameSettings.h"
#include "support/FileText.h"
#include "support/GLTest.h"
#include "support/ShippedContentScope.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>

namespace ScreenTests {

// A widget's or a text's place on the screen.
struct Box {
    // Screen coordinates with y growing downwards: both tests below expect left <= right and top
    // <= bottom.
    float left, top, right, bottom;

    bool overlaps(Box const& other) const
    {
        // The comparisons are strict, so boxes that merely share an edge do not overlap: spans 0
        // to 10 and 10 to 20 fail on 10 < 10.
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    bool holds(Box const& other) const
    {
        // Edges may coincide here, so a box holds itself.
        return other.left >= left && other.right <= right && other.top >= top && other.bottom <= bottom;
    }
};

inline std::string describe(Box const& box)
{
    std::ostringstream text;
    text << "(" << box.left << ", " << box.top << ") to (" << box.right << ", " << box.bottom << ")";
    return text.str();
}

// The shipped layouts (content paths), found where the build put them.
inline std::vector<std::string> shippedLayouts()
{
    std::string const content = VARNO_CONTENT_BUILD_DIR;
    std::vector<std::string> layouts;
    // Each folder starts and ends with a slash, so it joins directly to the build folder and to
    // the file name, and folder + name is already the content path.
    for (std::string const folder : {"/Varno/Data/", "/Varno/Data/Notifications/"}) {
        DIR* dir = opendir((content + folder).c_str());
        if (dir == nullptr)
            continue;
        while (dirent* entry = readdir(dir)) {
            std::string const name = entry->d_name;
            // The length test comes first because size() - 4 would wrap round for a shorter name
            // and make compare throw. The file is read only once the suffix matches.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0 &&
                TestSupport::readWholeFile(content + folder + name).find("<Widgets") != std::string::npos)
                layouts.push_back(folder + name);
        }
        closedir(dir);
    }
    // readdir promises no order; sorting keeps the list the same from run to run.
    std::sort(layouts.begin(), layouts.end());
    return layouts;
}

class ShippedLayoutFixture : public TestSupport::GLTest {
protected:
    void SetUp() override
    {
        TestSupport::GLTest::SetUp();
        // A fatal failure in the base only returns from the base's own SetUp, so it has to be
        // checked here.
        if (HasFatalFailure())
            return;
        mSavedSize = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Tavrin::Vector2(1280.0f, 720.0f);
        mContent.reset(new TestSupport::ShippedContentScope(VARNO_CONTENT_BUILD_DIR));
        mEvery.clear();
        // Casting each index relies on the languages being numbered from 0 with LANGUAGE_UNKNOWN
        // after the last of them.
        for (int l = 0; l < Tavrin::LANGUAGE_UNKNOWN; ++l)
            mEvery.push_back(Tavrin::Language(l));
        Tavrin::TextManager::clearAll();
        Tavrin::TextManager::loadScriptFromTSV("/Varno/Script/Zeph.txt", mEvery);
        Tavrin::TextManager::getAvailableLanguages(mLanguages);
    }

    void TearDown() override
    {
        // The widgets go first, before the fonts and texts they were built with are dropped.
        mManager.reset();
        Tavrin::FontManager::getInstancePtr()->removeAllFonts();
        Tavrin::TextManager::clearAll();
        Tavrin::TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
        mContent.reset();
        Tavrin::ScreenCoord::sScreenSize = mSavedSize;
    }

    void useLanguage(Tavrin::Language language)
    {
        // The language is set before the fonts are reloaded for it. A layout already built is not
        // rebuilt here, so call build() afterwards.
        Tavrin::TextManager::setCurrentLanguage(language);
        Varno::GameSettings::reloadGameFonts();
    }

    // The layout built afresh in the current language; false when it did not build.
    bool build(std::string const& layout)
    {
        // This destroys the previous manager, so widget pointers taken from an earlier build must
        // not be used after it.
        mManager.reset(new Tavrin::WidgetManager(nullptr, Tavrin::Vector2(1280.0f, 720.0f)));
        // Cleared before loading, so a callback that has not run by the return counts as a failure
        // instead of repeating the last result.
        mBuilt = false;
        Tavrin::WidgetHelper::loadWidgetsXML(
            layout, mManager.get(),
            Tavrin::SharedPtr<Tavrin::Callback>(
                new Tavrin::MemberCallback<ShippedLayoutFixture>(this, &ShippedLayoutFixture::onBuilt)));
        return mBuilt;
    }

    std::unique_ptr<Tavrin::WidgetManager> mManager;
    std::vector<Tavrin::Language> mLanguages;
    // Every language the game knows, as the text tables are loaded for.
    std::vector<Tavrin::Language> mEvery;

private:
    // The argument is read as a pointer to a bool; null counts as not built.
    void onBuilt(void* built) { mBuilt = built != nullptr && *static_cast<bool*>(built); }

    bool mBuilt = false;
    Tavrin::Vector2 mSavedSize;
    std::unique_ptr<TestSupport::ShippedContentScope> mContent;
};

} // namespace ScreenTests
