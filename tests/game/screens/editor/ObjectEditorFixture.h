// The shape editor on the screen manager, over the level editor when a test
// puts one below it: the editor fixture's content and user store, the fonts,
// a 1280 x 720 screen, and canvas events played with fingers of the test's
// own canvas, as the layout's canvas reports them.
#pragma once

#include "EditorFixture.h"

#include "engine/core/Callback.h"
#include "engine/core/ScreenCoord.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/FingerInfo.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/Widget_Canvas.h"
#include "game/app/GameSettings.h"
#include "support/ProbeScreen.h"
#include "game/screens/editor/Screen_EditorObjectEditor.h"
#include "support/ScreenClearing.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace EditorTests {

typedef Varno::Screen_EditorObjectEditor ShapeEditor;

class ObjectEditorFixture : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        if (HasFatalFailure())
            return;
        mSavedScreen = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Vector2(1280.0f, 720.0f);
        Varno::GameSettings::reloadGameFonts();
        mLoader = Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&_load));
        Tavrin::ScreenManager::addScreenLoader(40, mLoader);
    }
    void TearDown() override
    {
        TestSupport::clearScreens();
        Tavrin::ScreenManager::removeScreenLoader(mLoader);
        Tavrin::ScreenCoord::sScreenSize = mSavedScreen;
        EditorFixture::TearDown();
    }

    // The shape editor pushed with the parameters, entered and on top.
    static ShapeEditor* push(Tavrin::PropertyList const& parameters)
    {
        Tavrin::ScreenManager::pushScreen(ShapeEditor::SCREEN_TYPE, parameters);
        Tavrin::ScreenManager::commitScreenChanges();
        Tavrin::ScreenManager::update(0.0f);
        return dynamic_cast<ShapeEditor*>(Tavrin::ScreenManager::peekTop());
    }
    static ShapeEditor* openShape(std::string const& file)
    {
        Tavrin::PropertyList parameters;
        parameters.setValueForKey("Object", Tavrin::Property(file));
        return push(parameters);
    }
    // Path mode on world points, no object, the default view's size.
    static ShapeEditor* openPath(std::vector<Vector2> const& points, bool curve = false)
    {
        Tavrin::PropertyList parameters = pathParameters("", points);
        parameters.setValueForKey("CamPos", Tavrin::Property(Vector2(0.0f, 0.0f)));
        parameters.setValueForKey("CamSize", Tavrin::Property(Vector2(12.0f, 6.75f)));
        if (curve)
            parameters.setValueForKey("PathIsCurve", Tavrin::Property(1));
        return push(parameters);
    }
    static Tavrin::PropertyList pathParameters(std::string const& objectName, std::vector<Vector2> const& points)
    {
        Tavrin::PropertyList parameters;
        if (!objectName.empty())
            parameters.setValueForKey("ObjectName", Tavrin::Property(objectName));
        parameters.setValueForKey("PathMode", Tavrin::Property(1));
        for (size_t i = 0; i < points.size(); ++i)
            parameters.setValueForKey("PathPoint" + std::to_string(i), Tavrin::Property(points[i]));
        return parameters;
    }

    // The level editor on the level, at the bottom of the stack.
    static Screen_Editor* pushEditor(std::string const& level)
    {
        Tavrin::PropertyList parameters;
        parameters.setValueForKey("Level", Tavrin::Property(level));
        Tavrin::ScreenManager::pushScreen(Screen_Editor::SCREEN_TYPE, parameters);
        Tavrin::ScreenManager::commitScreenChanges();
        Tavrin::ScreenManager::update(0.0f);
        return dynamic_cast<Screen_Editor*>(Tavrin::ScreenManager::peekTop());
    }

    // A definition of one shape with these points and no sprites.
    void writeShape(std::string const& file, std::vector<Vector2> const& points)
    {
        std::ostringstream text;
        text << "<InteractiveObject><Shapes><Shape>";
        for (Vector2 const& p : points)
            text << "<Point pos=\"" << p.x << " " << p.y << "\"/>";
        text << "</Shape></Shapes><DefaultProperties/></InteractiveObject>";
        content.write(file.substr(1), text.str());
    }

    // A button's press as its widget reports it.
    static void press(ShapeEditor* screen, int id)
    {
        Tavrin::Widget::WidgetActionRet ret;
        ret.boolValue = true;
        screen->handleEvent(id, ret, screen->getWidgetManager()->getWidget(id));
    }
    static Tavrin::Widget* widget(ShapeEditor* screen, int id) { return screen->getWidgetManager()->getWidget(id); }

    // Where point i shows on the screen.
    static Vector2 pixelOf(ShapeEditor* screen, size_t i)
    {
        Vector2 point = (*screen->getPoints())[i];
        if (screen->getObject() != nullptr)
            point = screen->getObject()->transformPoint(point);
        return screen->_worldToScreen(point);
    }

    // Canvas reports.
    void send(ShapeEditor* screen, int kind, Vector2 const& position = Vector2())
    {
        Tavrin::Widget::WidgetActionRet ret;
        ret.intValue1 = kind;
        ret.floatValue1 = position.x;
        ret.floatValue2 = position.y;
        screen->handleEvent(ShapeEditor::OW_CANVAS, ret, &mCanvas);
    }
    void tap(ShapeEditor* screen, Vector2 const& pixel) { send(screen, Tavrin::Widget_Canvas::EVENT_TAP, pixel); }
    void selectPoints(ShapeEditor* screen, std::vector<int> const& indices)
    {
        for (int i : indices)
            tap(screen, pixelOf(screen, size_t(i)));
    }
    void fingerDown(Vector2 const& at)
    {
        mFirst.curPos = mFirst.lastPos = at;
        ASSERT_TRUE(mCanvas.acceptNewFingerDown(1, &mFirst));
    }
    // The first finger moved by so many pixels, reported as a drag.
    void dragBy(ShapeEditor* screen, Vector2 const& pixels)
    {
        mFirst.lastPos = mFirst.curPos;
        mFirst.curPos = mFirst.curPos + pixels;
        send(screen, Tavrin::Widget_Canvas::EVENT_DRAG, pixels);
    }
    void secondFingerDown(Vector2 const& at)
    {
        mSecond.curPos = mSecond.lastPos = at;
        ASSERT_TRUE(mCanvas.acceptNewFingerDown(2, &mSecond));
    }
    // Both fingers to new places, reported as two fingers moving.
    void twoFingersTo(ShapeEditor* screen, Vector2 const& first, Vector2 const& second)
    {
        mFirst.lastPos = mFirst.curPos;
        mFirst.curPos = first;
        mSecond.lastPos = mSecond.curPos;
        mSecond.curPos = second;
        send(screen, Tavrin::Widget_Canvas::EVENT_PINCH);
    }
    // The second finger at `pixels` from the first, `degrees` counter-clockwise as the player sees it.
    static Vector2 around(Vector2 const& centre, float pixels, float degrees)
    {
        float const radians = degrees * 3.14159265358979f / 180.0f;
        return centre + Vector2(pixels * std::cos(radians), -pixels * std::sin(radians));
    }

    Tavrin::Widget_Canvas mCanvas{ShapeEditor::OW_CANVAS, Vector2(640.0f, 360.0f), Vector2(1280.0f, 720.0f)};
    Tavrin::FingerInfo mFirst;
    Tavrin::FingerInfo mSecond;

private:
    static void _load(void* data)
    {
        auto* record = static_cast<Tavrin::ScreenManager::ScreenLoaderCallbackParameters*>(data);
        if (record->name == Screen_Editor::SCREEN_TYPE)
            record->screen = new Screen_Editor();
        else if (record->name == ShapeEditor::SCREEN_TYPE)
            record->screen = new ShapeEditor();
        else
            record->screen = new TestSupport::ProbeScreen(record->name, "probe", Tavrin::Color(0, 0, 0));
    }

    Tavrin::SharedPtr<Tavrin::Callback> mLoader;
    Vector2 mSavedScreen;
};

} // namespace EditorTests
