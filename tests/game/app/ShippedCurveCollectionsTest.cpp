// The two curve collections the main menu loads at start-up, as the build
// makes them: each reads whole, every curve file the content ships is in one
// of them under its own path, and each gathered curve runs as its file does.
#include "engine/core/Callback.h"
#include "engine/core/Curve.h"
#include "engine/core/CurveManager.h"
#include "support/FileSearchScope.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

// Collection path to whether it loaded, filled by collectionRead. It is global because the
// callback is a plain function that receives nothing but the parameters.
std::map<std::string, bool> gRead;

void collectionRead(void* parameters)
{
    auto const* record = static_cast<Tavrin::CurveManager::CurveCollectionLoadedCallbackParameters const*>(parameters);
    gRead[record->path] = record->loaded;
}

class ShippedCurveCollectionsTest : public ::testing::Test {
protected:
    // The manager is destroyed once the search scope is in place, so the test's first
    // getInstancePtr starts without curves from an earlier test.
    void SetUp() override
    {
        mScope.reset(new TestSupport::FileSearchScope(VARNO_CONTENT_BUILD_DIR));
        Tavrin::CurveManager::destroyInstance();
        gRead.clear();
    }

    void TearDown() override
    {
        Tavrin::CurveManager::destroyInstance();
        mScope.reset();
        gRead.clear();
    }

    std::unique_ptr<TestSupport::FileSearchScope> mScope;
};

TEST_F(ShippedCurveCollectionsTest, EveryShippedCurveComesWholeFromACollectionAndRunsAsItsFile)
{
    Tavrin::CurveManager* curves = Tavrin::CurveManager::getInstancePtr();
    for (char const* path : {"/Varno/Curves/GameCurves.bin", "/Varno/Curves/plumwisp.bin"}) {
        curves->loadCurveCollection(path, Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&collectionRead)));
        // The flag is read straight after the call, so the load has to report before it returns.
        // If it never reports, operator[] adds a false entry and the check fails as well.
        EXPECT_TRUE(gRead[path]) << path;
    }

    namespace fs = std::filesystem;
    std::string const root = VARNO_CONTENT_BUILD_DIR;
    int checked = 0;
    for (fs::directory_entry const& entry : fs::recursive_directory_iterator(root + "/Varno/Curves")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml")
            continue;
        // Cutting the root off leaves a path starting with /Varno/Curves, the form in which the
        // manager keys its curves.
        std::string const name = entry.path().string().substr(root.size());
        SCOPED_TRACE(name);
        auto const held = curves->getCurves().find(name);
        ASSERT_TRUE(held != curves->getCurves().end()) << "in no collection";
        // A curve loaded from its own file would also be found by name, so the collection id is
        // what shows it was gathered.
        EXPECT_NE(Tavrin::CurveManager::OWN_FILE_COLLECTION, held->second.collectionId);
        Tavrin::SharedPtr<Tavrin::Curve> const gathered = held->second.curve;
        std::unique_ptr<Tavrin::Curve> own(Tavrin::Curve::loadFromXml(entry.path().string()));
        ASSERT_NE(nullptr, own.get());
        ASSERT_FALSE(gathered.isNull());
        Tavrin::Vector2 const span = own->getMinMaxKeyPosition();
        // Samples run past both ends of the keys. For keys from 0 to 1 the width is 2, so the 17
        // samples go from -1 to 3. The added 1 keeps them apart even when all keys share one
        // position.
        for (float step = -0.5f; step <= 1.5f; step += 0.125f) {
            float const at = span.x + step * (span.y - span.x + 1.0f);
            EXPECT_FLOAT_EQ(own->evaluate(at), gathered->evaluate(at)) << "at " << at;
        }
        ++checked;
    }
    // Without this, a folder with no curve files would pass.
    EXPECT_GT(checked, 100);
}

} // namespace
