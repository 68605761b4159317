// The developer screens' fixture: the settings screens' one (built content,
// a fresh seed save, texts, fonts, sounds, a 1280 x 720 screen, stand-ins for
// every screen a test does not build) plus the achievements of the save,
// loaded as the game loads them, and a way to read the save's rows.
#pragma once

#include "engine/core/AchievementManager.h"
#include "engine/core/DatabaseManager.h"
#include "engine/screens/ScreenManager.h"
#include "support/SettingsScreenFixture.h"
#include "support/TestDatabase.h"

#include <string>
#include <vector>

namespace TestSupport {

class DeveloperScreenFixture : public SettingsScreenFixture {
protected:
    void SetUp() override
    {
        SettingsScreenFixture::SetUp();
        if (HasFatalFailure())
            return;
        Tavrin::AchievementManager* achievements = Tavrin::AchievementManager::getInstancePtr();
        mSavedDuration = achievements->mNotificationDuration;
        achievements->mImagePathPrefix = "Varno/Textures/Achievements/";
        achievements->loadAchievements("Achievements");
    }

    void TearDown() override
    {
        SettingsScreenFixture::TearDown();
        Tavrin::AchievementManager* achievements = Tavrin::AchievementManager::getInstancePtr();
        achievements->mNotificationDuration = mSavedDuration;
        achievements->setNotificationCallback(Tavrin::SharedPtr<Tavrin::Callback>());
        achievements->mAchievements.clear();
        achievements->mAchievementMap.clear();
        achievements->mCompletedAchievementsToPublishToFacebook.clear();
    }

    // Runs statements on the open save with the game's own connection.
    static void sql(std::vector<std::string> const& statements)
    {
        for (std::string const& statement : statements)
            ASSERT_TRUE(Tavrin::DatabaseManager::queryDatabase(statement)) << statement;
    }

    std::vector<std::string> rows(std::string const& select) const { return TestDatabase::rows(mDatabase, select); }

    // Updates with a frame's time until the screen manager settles.
    static void frames(int count, float dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < count; ++i)
            Tavrin::ScreenManager::update(dt);
    }

    // The stack as it stands, bottom first, after a few bare pushes of stand-ins.
    static void stack(std::vector<unsigned int> const& types)
    {
        for (unsigned int type : types)
            Tavrin::ScreenManager::pushScreen(type);
        Tavrin::ScreenManager::commitScreenChanges();
        settle();
    }

private:
    float mSavedDuration = 6.0f;
};

} // namespace TestSupport
