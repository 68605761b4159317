// Ground for the layout loader's tests: a temporary content folder with the
// sample layouts and their one-colour textures, a widget manager to build
// into, and a load call that keeps what the completion callback received.
#pragma once

#include "support/GestureFixture.h"

#include "engine/core/Callback.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/FontManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "support/FileText.h"
#include "support/TextureFixture.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace TestSupport {

// Files written in SetUp() and by loadText() are read back through load(), whose callback ends in
// onLoaded() and fills flags. Each load clears flags but not the manager, so a second load builds
// into the same widget tree.
class LayoutFixture : public TextureFixture {
protected:
    void SetUp() override
    {
        TextureFixture::SetUp();
        // A fatal assertion only leaves the function it is in, so a failed base set-up has to be
        // noticed here before its folder and textures are used.
        if (HasFatalFailure())
            return;
        manager.setMultiTouch(true);
        // The screen size is a static shared with other tests, so it is kept here for TearDown()
        // to put back.
        savedScreenSize = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Tavrin::Vector2(1280, 720);
        Tavrin::FontManager::getInstancePtr()->removeAllFonts();
        for (char const* name : {"Sample.xml", "SampleBase1.xml", "SampleBase2.xml"})
            writeText(std::string("/Sample/") + name,
                      readWholeFile(std::string(VARNO_WIDGET_LAYOUTS_DIR) + "/" + name));
        std::ifstream list(std::string(VARNO_WIDGET_LAYOUTS_DIR) + "/textures.txt");
        std::string line;
        while (std::getline(list, line)) {
            // Blank lines and lines starting with # are skipped. Any other line is a file name and
            // three channel values, so "a.png 255 0 0" gives a red a.png.
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream fields(line);
            std::string name;
            int r = 0, g = 0, b = 0;
            fields >> name >> r >> g >> b;
            // The 16 colours fill the 4 by 4 picture. The casts keep the low eight bits, so
            // channel values belong in 0 to 255.
            writePng("/Sample/" + name, 4, 4, Colors(16, Tavrin::Color(uint8_t(r), uint8_t(g), uint8_t(b))));
        }
    }

    void TearDown() override
    {
        Tavrin::ScreenCoord::sScreenSize = savedScreenSize;
        TextureFixture::TearDown();
    }

    // The flags the callback received, in order.
    std::vector<bool> load(std::string const& path)
    {
        flags.clear();
        Tavrin::WidgetHelper::loadWidgetsXML(path, &manager, callback());
        return flags;
    }
    Tavrin::SharedPtr<Tavrin::Callback> callback()
    {
        return Tavrin::static_pointer_cast<Tavrin::Callback>(Tavrin::SharedPtr<Tavrin::MemberCallback<LayoutFixture>>(
            new Tavrin::MemberCallback<LayoutFixture>(this, &LayoutFixture::onLoaded)));
    }
    void onLoaded(void* parameters)
    {
        // The flag is stored before the hook runs, so duringCallback already finds it in flags.
        flags.push_back(*static_cast<bool*>(parameters));
        if (duringCallback)
            duringCallback();
    }
    // A layout of one file, its elements as given.
    std::vector<bool> loadText(std::string const& name, std::string const& elements, std::string const& root = "")
    {
        // root lands inside the opening tag, so it takes attributes, while elements become the
        // children.
        writeText(name, "<?xml version=\"1.0\"?>\n<Widgets " + root + ">\n" + elements + "\n</Widgets>\n");
        return load(name);
    }
    template <class T>
    T* widget(int id)
    {
        // Null also when the widget exists but is not a T.
        return dynamic_cast<T*>(manager.getWidget(id));
    }
    void frame(float dt = 1.0f / 60.0f)
    {
        log.events.clear();
        manager.update(dt);
    }
    // Top-level widgets named after the id.
    int countOf(int id)
    {
        int count = 0;
        std::string const name = Tavrin::Widget::_generateWidgetName(id);
        // Only direct children of the root are visited, so a nested widget does not count, and two
        // siblings of the same name give 2.
        for (Tavrin::PCSNode* node = manager.mRoot->mFirstChild; node; node = node->mNextSibling)
            count += name == node->getName() ? 1 : 0;
        return count;
    }

    Tavrin::Vector2 savedScreenSize;
    // Declared before manager, which takes its address; members are destroyed in reverse order, so
    // the log outlives the manager.
    ReportLog log;
    Tavrin::WidgetManager manager{&log, Tavrin::Vector2(1280, 720)};
    std::vector<bool> flags;
    std::function<void()> duringCallback;
};

} // namespace TestSupport
