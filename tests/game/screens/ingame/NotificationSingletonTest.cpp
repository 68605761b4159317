// The notification overlay's share of a font reload: its voice-over download
// widgets are rebuilt with the new fonts and texts.
#include "game/screens/ingame/NotificationSingleton.h"

#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/FontManager.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/Widget_Label.h"
#include "game/app/GameSettings.h"
#include "support/GLTest.h"

#include <gtest/gtest.h>

namespace {

using Tavrin::FontManager;
using Tavrin::TextManager;
using Varno::GameSettings;
using Varno::NotificationSingleton;

class NotificationSingletonTest : public TestSupport::GLTest {
protected:
    void SetUp() override
    {
        TestSupport::GLTest::SetUp();
        mPrefix = VARNO_CONTENT_BUILD_DIR;
        Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->addSearchPrefix(1, mPrefix);
        FontManager::getInstancePtr()->removeAllFonts();
        NotificationSingleton::installFontsReloadedCallback();
    }

    void TearDown() override
    {
        GameSettings::setFontsReloadedCallback(Tavrin::SharedPtr<Tavrin::Callback>());
        TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
        Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->removeSearchPrefix(mPrefix);
    }

    static Tavrin::Widget_Label* label(int id)
    {
        return dynamic_cast<Tavrin::Widget_Label*>(
            NotificationSingleton::getInstancePtr()->getWidgetManager()->getWidget(id));
    }

    std::string mPrefix;
};

TEST_F(NotificationSingletonTest, IsOneInstance)
{
    EXPECT_EQ(NotificationSingleton::getInstancePtr(), NotificationSingleton::getInstancePtr());
}

TEST_F(NotificationSingletonTest, AFontReloadRebuildsTheDownloadWidgetsWithTheNewFont)
{
    for (Tavrin::Language language : {Tavrin::LANGUAGE_ENGLISH_NTSC, Tavrin::LANGUAGE_RUSSIAN}) {
        SCOPED_TRACE(static_cast<int>(language));
        TextManager::setCurrentLanguage(language);
        GameSettings::reloadGameFonts();
        for (int id : {NotificationSingleton::VOW_LANGUAGE, NotificationSingleton::VOW_DOWNLOADING}) {
            Tavrin::Widget_Label* widget = label(id);
            ASSERT_NE(nullptr, widget) << id;
            EXPECT_EQ(FontManager::getInstancePtr()->getFont("normal"), widget->getFont()) << id;
            EXPECT_FALSE(widget->isVisible()) << "shown only while a download runs";
        }
        EXPECT_EQ(TextManager::getString("LANGUAGE_NAME"), label(NotificationSingleton::VOW_LANGUAGE)->getText());
    }
}

} // namespace
