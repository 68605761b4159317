// What the tests of a screen opened through the screen manager share: the
// built content behind a folder of the test's own, a save database made from
// the seed, the game's texts and fonts, and a screen loader that builds the
// family's own screens and a stand-in for every other one, which records the
// type and parameters it was pushed with.
#pragma once

#include "engine/core/CurveManager.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/screens/GameScreen.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/Widget.h"
#include "game/app/GameSettings.h"
#include "support/BlankScreen.h"
#include "support/GLTest.h"
#include "support/SeededContent.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <string>
#include <vector>

namespace TestSupport {

class ScreenStackFixture : public GLTest {
public:
    struct Pushed {
        unsigned int type;
        Tavrin::PropertyList parameters;
    };

    // Every screen pushed that the family does not build, in order.
    static std::vector<Pushed>& pushes()
    {
        static std::vector<Pushed> list;
        return list;
    }

    class RecordingScreen : public BlankScreen {
    public:
        explicit RecordingScreen(unsigned int type) : BlankScreen(type) {}
        void loadPropertyList(Tavrin::PropertyList const& parameters) override
        {
            pushes().push_back({mName, parameters});
        }
    };

protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (HasFatalFailure())
            return;
        Tavrin::ScreenCoord::sScreenSize = Tavrin::Vector2(1280.0f, 720.0f);
        searchInFrontOf(mFront.path(), VARNO_CONTENT_BUILD_DIR);
        Tavrin::CurveManager::destroyInstance();
        freshDatabase("save.db");
        if (HasFatalFailure())
            return;
        Tavrin::TextManager::clearAll();
        Tavrin::TextManager::loadScriptFromTSV("/Varno/Script/Zeph.txt", {Tavrin::LANGUAGE_ENGLISH_NTSC});
        Varno::GameSettings::reloadGameFonts();
        resetState();
        addHelpers();
        pushes().clear();
        Tavrin::ScreenManager::deleteAllScreens();
        mLoader = Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<ScreenStackFixture>(this, &ScreenStackFixture::_makeScreen));
        Tavrin::ScreenManager::addScreenLoader(40, mLoader);
        mPrepared = true;
    }

    void TearDown() override
    {
        if (!mPrepared)
            return;
        Tavrin::ScreenManager::deleteAllScreens();
        Tavrin::ScreenManager::removeScreenLoader(mLoader);
        Tavrin::ScreenManager::update(0.0f);
        dropHelpers();
        dropSeededContent();
        Tavrin::CurveManager::destroyInstance();
        Tavrin::ScreenCoord::sScreenSize = mSavedScreen;
        resetState();
        pushes().clear();
    }

    // The family's own screen of this type; null for a recording stand-in.
    virtual Tavrin::GameScreen* makeOwnScreen(unsigned int type) = 0;
    // The game's settings the family's screens read, as a test starts and ends.
    virtual void resetState() {}
    // Made once the save and texts are in; dropped once the screens are gone,
    // before the content.
    virtual void addHelpers() {}
    virtual void dropHelpers() {}

    // A new save database from the seed, open from now on.
    void freshDatabase(std::string const& name)
    {
        Tavrin::DatabaseManager::closeDatabase();
        mDbPath = mDir.file(name);
        ASSERT_TRUE(openSeededSave(mDbPath, VARNO_SEED_SQL));
    }

    void sql(std::vector<std::string> const& statements) { ASSERT_TRUE(TestDatabase::make(mDbPath, statements)); }

    // The first row the select gives, or "none".
    std::string firstRow(std::string const& select) const
    {
        std::vector<std::string> const rows = TestDatabase::rows(mDbPath, select);
        return rows.empty() ? std::string("none") : rows[0];
    }

    static void stepScreens(float seconds, float step)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += step)
            Tavrin::ScreenManager::update(step);
    }

    // As the widget manager reports a press; the screens it queues are made.
    template <typename T>
    static void press(T* screen, int id)
    {
        screen->handleEvent(id, Tavrin::Widget::WidgetActionRet(), screen->widget(id));
        Tavrin::ScreenManager::update(0.0f);
    }

    static std::vector<unsigned int> pushedTypes()
    {
        std::vector<unsigned int> types;
        for (Pushed const& pushed : pushes())
            types.push_back(pushed.type);
        return types;
    }

    TempDir mDir;
    // In front of the built content, for the tests' own versions of content files.
    TempDir mFront;
    std::string mDbPath;

private:
    void _makeScreen(void* data)
    {
        auto* record = static_cast<Tavrin::ScreenManager::ScreenLoaderCallbackParameters*>(data);
        record->screen = makeOwnScreen(record->name);
        if (record->screen == nullptr)
            record->screen = new RecordingScreen(record->name);
    }

    Tavrin::SharedPtr<Tavrin::Callback> mLoader;
    // As it was when the test began.
    Tavrin::Vector2 const mSavedScreen = Tavrin::ScreenCoord::sScreenSize;
    bool mPrepared = false;
};

} // namespace TestSupport
