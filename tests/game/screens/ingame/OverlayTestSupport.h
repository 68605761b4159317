// What the overlay's tests share: the assembled content folder on the search
// path, a fresh overlay, and notice templates with simple behaviours.
#pragma once

#include "engine/core/Curve.h"
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/FontManager.h"
#include "game/app/GameSettings.h"
#include "game/screens/ingame/Notification.h"
#include "game/screens/ingame/NotificationSingleton.h"
#include "support/CurveFromXml.h"
#include "support/PixelTest.h"

#include <string>
#include <vector>

namespace OverlayTest {

char const* const kStandardLayout = "/Varno/Data/Notifications/Standard_Notification.xml";
char const* const kHDLayout = "/Varno/Data/Notifications/HD_Assets_notification.xml";

// A linear curve from (0, from) to (length, to).
inline Tavrin::SharedPtr<Tavrin::Curve> line(float from, float to, float length)
{
    std::string const xml = "<Curve type=\"linear\"><Keys><Key position=\"0\" value=\"" + std::to_string(from)
                            + "\"/><Key position=\"" + std::to_string(length) + "\" value=\"" + std::to_string(to)
                            + "\"/></Keys></Curve>";
    return Tavrin::SharedPtr<Tavrin::Curve>(TestSupport::curveFromXml(xml).release());
}

// The game's standard panel: scale and colour curves over d seconds, no exit curves, time scale 2.
inline Varno::Notification* standardTemplate(float d)
{
    auto* notification = new Varno::Notification();
    notification->buildUI(kStandardLayout);
    Varno::Notification::NotificationTransitionBehavior enter;
    using Slot = Varno::Notification::NotificationTransitionBehavior;
    enter.curves[Slot::CS_SCALE_X] = line(0.0f, 1.0f, d);
    enter.curves[Slot::CS_SCALE_Y] = line(0.0f, 1.0f, d);
    enter.curves[Slot::CS_COLOR] = line(0.0f, 1.0f, d);
    enter.baseScale = Tavrin::Vector2(1.0f, 1.0f);
    enter.backgroundColor = Tavrin::Color::White;
    enter.textColor = Tavrin::Color(5, 57, 105, 255);
    enter.duration = d;
    notification->setEnterBehavior(enter);
    notification->setTimeScale(2.0f);
    return notification;
}

// A panel that appears and leaves at once and stays for its display duration.
inline Varno::Notification* plainTemplate()
{
    auto* notification = new Varno::Notification();
    notification->buildUI(kStandardLayout);
    Varno::Notification::NotificationTransitionBehavior enter;
    enter.baseScale = Tavrin::Vector2(1.0f, 1.0f);
    notification->setEnterBehavior(enter);
    return notification;
}

// The content folder the build assembles, the game's fonts, a fresh overlay.
class OverlayFixture : public TestSupport::PixelTest {
protected:
    void SetUp() override
    {
        TestSupport::PixelTest::SetUp();
        if (HasFatalFailure())
            return;
        Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->addSearchPrefix(1, mPrefix);
        Tavrin::FontManager::getInstancePtr()->removeAllFonts();
        Varno::GameSettings::reloadGameFonts();
        std::vector<Tavrin::Language> const languages = {Tavrin::LANGUAGE_ENGLISH_NTSC, Tavrin::LANGUAGE_RUSSIAN};
        Tavrin::TextManager::clearAll();
        Tavrin::TextManager::loadScriptFromTSV("/Varno/Script/Zeph.txt", languages);
        Tavrin::TextManager::clearSubtitles();
        Tavrin::TextManager::loadSubtitlesFromTSV("/Varno/Script/VO.txt", languages);
        Varno::GameSettings::subtitlesOn = true;
        Varno::NotificationSingleton::destroyInstance();
    }

    void TearDown() override
    {
        Varno::NotificationSingleton::destroyInstance();
        Varno::GameSettings::subtitlesOn = true;
        Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->removeSearchPrefix(mPrefix);
        TestSupport::PixelTest::TearDown();
    }

    static Varno::NotificationSingleton* overlay() { return Varno::NotificationSingleton::getInstancePtr(); }

    static void step(float dt)
    {
        float time = dt;
        overlay()->update(&time);
    }

    std::string mPrefix = VARNO_CONTENT_BUILD_DIR;
};

} // namespace OverlayTest
