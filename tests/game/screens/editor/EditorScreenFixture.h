// The level editor as a screen: the settings screens' fixture (built content,
// fonts, sounds, a 1280 x 720 screen, stand-ins for the screens it pushes)
// with a temp folder in front of the content that is also the user store, and
// the editor pushed on a level written there, as the level browser opens it.
#pragma once

#include "EditorFixture.h"

#include "engine/graphics/TextureManager.h"
#include "engine/screens/ScreenManager.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/screens/editor/Screen_Editor.h"
#include "support/FileSearchFront.h"
#include "support/SettingsScreenFixture.h"
#include "support/ShippedContentScope.h"
#include "support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace EditorTests {

class EditorScreenFixture : public TestSupport::SettingsScreenFixture {
protected:
    void SetUp() override
    {
        SettingsScreenFixture::SetUp();
        if (HasFatalFailure())
            return;
        mShipped.reset(new TestSupport::ShippedContentScope(VARNO_CONTENT_BUILD_DIR));
        mFront.reset(new TestSupport::FileSearchFront(mStore.path()));
        // As the game starts: the level's material pictures are found by their settings.
        Tavrin::TextureManager::getInstancePtr()->loadTextureSettings("/Varno/Data/textureSettings.xml");
        mOldStore = Varno::GameSettings::UserStoreBasePath;
        mOldStoryline = Varno::GameSettings::currentStoryline;
        Varno::GameSettings::UserStoreBasePath = mStore.path();
        build(Varno::ST_EDITOR, [] { return new Screen_Editor(); });
    }
    void TearDown() override
    {
        SettingsScreenFixture::TearDown();
        Varno::GameSettings::UserStoreBasePath = mOldStore;
        Varno::GameSettings::currentStoryline = mOldStoryline;
        mFront.reset();
        mShipped.reset();
    }

    // The editor pushed on the level with the browser's parameters, entered.
    Screen_Editor* openEditor(std::string const& level, std::vector<std::string> const& folders = {})
    {
        Tavrin::PropertyList parameters;
        parameters.setValueForKey("Level", Tavrin::Property(level));
        parameters.setValueForKey("CameraSize", Tavrin::Property(Vector2(64.0f, 96.0f)));
        parameters.setValueForKey("CameraPos", Tavrin::Property(Vector2(0.0f, 0.0f)));
        parameters.setValueForKey("FolderSize", Tavrin::Property(int(folders.size())));
        for (size_t i = 0; i < folders.size(); ++i)
            parameters.setValueForKey("Folder" + std::to_string(i), Tavrin::Property(folders[i]));
        Tavrin::ScreenManager::pushScreen(Varno::ST_EDITOR, parameters);
        Tavrin::ScreenManager::commitScreenChanges();
        settle();
        return top<Screen_Editor>();
    }

    // An empty level of 90 by 60 cells in the store with these objects.
    std::string writeLevel(std::string const& name, std::string const& objects)
    {
        return writeEmptyLevel(mStore, name, objects);
    }

    // A segmented pipe's definition that names its type, as the palette offers it.
    std::string writePipeDefinition()
    {
        mStore.write("Varno/Objects/test_pipe.hs",
                     "<InteractiveObject><Shapes><Shape><Point pos=\"0 -1.8\"/><Point pos=\"0 1.8\"/>"
                     "<Point pos=\"0.2 0\"/></Shape></Shapes><DefaultProperties>"
                     "<Property name=\"Type\" value=\"pipe\"/><Property name=\"PipeType\" value=\"segmented\"/>"
                     "<Property name=\"PipeWidth\" value=\"3.6\"/></DefaultProperties></InteractiveObject>");
        return "/Varno/Objects/test_pipe.hs";
    }

    // A widget's event, as the widget manager reports it.
    static void event(Screen_Editor* editor, int widgetId)
    {
        editor->handleEvent(widgetId, Tavrin::Widget::WidgetActionRet(), widget(editor, widgetId));
    }

    // The properties a stand-in was pushed with.
    static Tavrin::PropertyList const* pushedWith(unsigned int type)
    {
        auto* shown = dynamic_cast<TestSupport::ProbeScreen*>(Tavrin::ScreenManager::getScreenWithName(type));
        return shown != nullptr ? &shown->properties() : nullptr;
    }

    TestSupport::TempDir mStore;

private:
    std::unique_ptr<TestSupport::ShippedContentScope> mShipped;
    std::unique_ptr<TestSupport::FileSearchFront> mFront;
    std::string mOldStore;
    GC::StorylineType mOldStoryline = GC::STORYLINE_VARNO;
};

} // namespace EditorTests
