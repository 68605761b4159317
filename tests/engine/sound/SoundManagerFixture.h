// A fresh sound manager and channel table for each test, a temp folder in
// front of the file manager's search prefixes, and the current language put
// back afterwards; media calls and log lines are recorded.
#pragma once

#include "engine/core/TextManager.h"
#include "engine/sound/SoundManager.h"
#include "support/ChannelTableScope.h"
#include "support/FileSearchFront.h"
#include "support/LogCapture.h"
#include "support/MediaCallLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class SoundManagerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSound.reset(new TestSupport::ChannelTableScope());
        mManager = Tavrin::SoundManager::getInstancePtr();
        mDir.reset(new TestSupport::TempDir());
        mPrefix.reset(new TestSupport::FileSearchFront(mDir->path()));
        mLanguage = Tavrin::TextManager::getCurrentLanguage();
    }
    void TearDown() override
    {
        mSound.reset();
        mPrefix.reset();
        Tavrin::TextManager::setCurrentLanguage(mLanguage);
        mDir.reset();
    }

    // Writes body as the sound list and reads it, as the game does at start
    // (raw PCM at 16000 Hz).
    void readSoundList(std::string const& body)
    {
        mDir->write("/Varno/Audio/sounds.xml", body);
        mManager->init("/Varno/Audio/sounds.xml", 16000);
    }
    // A sound list that maps only French to the folder "fr".
    void mapFrenchToFr()
    {
        readSoundList("<SoundList><FolderMappings><Mapping language=\"FRENCH_NTSC\" folder=\"fr\"/></FolderMappings>"
                      "</SoundList>");
    }

    TestSupport::MediaCallLog mMedia;
    TestSupport::LogCapture mLog;
    std::unique_ptr<TestSupport::TempDir> mDir;
    std::unique_ptr<TestSupport::FileSearchFront> mPrefix;
    Tavrin::Language mLanguage = Tavrin::LANGUAGE_ENGLISH_NTSC;
    Tavrin::SoundManager* mManager = nullptr;
    std::unique_ptr<TestSupport::ChannelTableScope> mSound;
};
