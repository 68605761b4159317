// The water-demo offer: layout and localised banner, the widgets' fly-in and
// fly-out, the network test, the download's messages and the restart.
#include "game/screens/editor/Screen_WaterDemo.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/Message.h"
#include "engine/core/MessageCategory.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/screens/Transition.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_ProgressBar.h"
#include "engine/widgets/Widget_PushButton.h"
#include "game/app/GameConstants.h"
#include "game/app/PageTextSizes.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"
#include "platform/ovtv.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>

namespace Varno {

using Tavrin::Logger;

// Runs the offer to download extra content: it moves the widgets in, tests the network, asks the
// platform for the download and follows it through messages. A press on the download button only
// sends the test; the answer reaches messageRx, which starts the download, and progress messages
// then fill the bar until a value of 1 replaces all screens. A stop message brings the offer back.
// mDownloadStarted holds off a second request, and mClosing lets only one of the two ways out run.
// Each widget has a TransitionInfo, which update plays inwards and backKeyPressed rewinds to play
// outwards.
bool downloading = false;
float const GEAR_ROTATION_SPEED = 0.0349066f;

char const* const Screen_WaterDemo::LAYOUT_FILE = "/Varno/Data/SN_WaterDemo.xml";
char const* const Screen_WaterDemo::ASSET_NAME = "Water-Demo-Content";
float const Screen_WaterDemo::TRANSITION_DURATION = 0.5f;

namespace {

float const PI = 3.14159265f;

// Sends in the same category this screen receives, so requests and answers differ only by their
// id.
void broadcast(int id, Tavrin::PropertyList const& properties = Tavrin::PropertyList())
{
    Tavrin::Message message(GC::PLATFORM_MESSAGE_CATEGORY, id);
    message.mProperties = properties;
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(message);
}

// The shared pointer owns the callback but not the screen, which is handed over as a plain pointer
// and so has to be alive when the callback runs.
template <class T>
Tavrin::SharedPtr<Tavrin::Callback> memberCallback(T* object, void (T::*function)(void*))
{
    return Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<T>(object, function));
}

unsigned char faded(unsigned char channel, float f)
{
    int const c = channel;
    // Here f is the share taken away: 0 keeps the channel, 1 clears it, and 200 with 0.25 becomes
    // 150.
    int const value = c - static_cast<int>(std::trunc(c * f));
    return static_cast<unsigned char>(std::min(255, std::max(0, value)));
}

Tavrin::Color fadedColour(Tavrin::Color const& colour, float f)
{
    // Alpha sinks together with the colours, which suits the premultiplied blending that draw sets
    // up.
    return Tavrin::Color(faded(colour.r, f), faded(colour.g, f), faded(colour.b, f), faded(colour.a, f));
}

} // namespace

Screen_WaterDemo::Screen_WaterDemo() : ZephScreen(SCREEN_TYPE), Tavrin::MessageReceiver(GC::PLATFORM_MESSAGE_CATEGORY)
{
    mExiting = false;
}

Screen_WaterDemo::~Screen_WaterDemo() = default;

void Screen_WaterDemo::enter()
{
    mEntered = true;
    _buildUI();
    OVTV_LOG_DBGPrint("[Screen_WaterDemo] enter\n");
}

void Screen_WaterDemo::_buildUI()
{
    // The map is keyed by widget pointers, so entries from an earlier layout must go before a new
    // one is loaded.
    mWidgetTransitions.clear();
    Tavrin::WidgetHelper::loadWidgetsXML(LAYOUT_FILE, &widgetManager(),
                                         memberCallback(this, &Screen_WaterDemo::_finishedLoadingWidgets));
}

// Puts the language before the extension: "/a/banner.png" with "es-sp" becomes "/a/banner-es.png".
// An empty result means that the layout's own banner is right for the language and nothing has to
// be looked up.
std::string Screen_WaterDemo::localisedBannerName(std::string const& textureName, std::string const& languageCode)
{
    if (languageCode == "en" || languageCode == "nl")
        return std::string();
    std::string const suffix = languageCode == "es-sp" ? "es" : languageCode;
    size_t const slash = textureName.rfind('/');
    size_t dot = textureName.rfind('.');
    // A dot before the last slash belongs to a folder, so "/a.b/banner" counts as having no
    // extension and gets its suffix at the end.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        dot = textureName.size();
    return textureName.substr(0, dot) + "-" + suffix + textureName.substr(dot);
}

// Chooses the place off the screen from which a widget enters and to which it leaves, a full
// widget size beyond the edge. On a screen 320 wide, x below 144 goes left and x above 176 goes
// right; the band between goes up or down, whichever half the widget is in.
Tavrin::Vector2 Screen_WaterDemo::slideTarget(Tavrin::Vector2 const& position, Tavrin::Vector2 const& size,
                                              Tavrin::Vector2 const& screen)
{
    if (position.x < 0.45f * screen.x)
        return Tavrin::Vector2(-size.x, position.y);
    if (position.x > 0.55f * screen.x)
        return Tavrin::Vector2(screen.x + size.x, position.y);
    return position.y < 0.5f * screen.y ? Tavrin::Vector2(position.x, -size.y)
                                        : Tavrin::Vector2(position.x, screen.y + size.y);
}

// Runs when the layout has been loaded, with a pointer to a flag for success. After adjusting the
// banner, the text and the visibility it records one transition for each widget, so the recorded
// positions and sizes are those the widgets have after these changes.
void Screen_WaterDemo::_finishedLoadingWidgets(void* built)
{
    if (built == nullptr || !*static_cast<bool*>(built)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_WaterDemo: layout %s not built", LAYOUT_FILE);
        return;
    }
    Tavrin::WidgetManager& widgets = widgetManager();
    auto* banner = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(WW_BANNER));
    if (banner != nullptr && !banner->getBGTexture().isNull()) {
        std::string const name = localisedBannerName(banner->getBGTexture()->getFileName(),
                                                     Tavrin::TextManager::getISOCodeForCurrentLanguage());
        // The localised picture is looked for first and set only in the callback, so a language
        // without one keeps the layout's banner. The loc_texture entry is the mark by which
        // _fileExistsCallback knows its own request.
        if (!name.empty()) {
            Tavrin::PropertyList userData;
            userData.setValueForKey("loc_texture", Tavrin::Property(1));
            Tavrin::FileManager::getInstancePtr()->fileExists(
                name, memberCallback(this, &Screen_WaterDemo::_fileExistsCallback), userData,
                Tavrin::FileManager::PLATFORM_TAGGED_FIRST);
        }
    }
    if (auto* description = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(WW_DESCRIPTION)))
        ScreenSettings::wrapTextInLabel(description, 1.0f);
    PageTextSizes::apply(LAYOUT_FILE, &widgets);
    _setVisible(WW_PROGRESS, false);
    _setVisible(WW_GEAR, false);

    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    // The ids may have gaps, for which getWidget gives null.
    for (int id = 0; id <= widgets.getHighestWidgetId(); ++id) {
        Tavrin::Widget* widget = widgets.getWidget(id);
        if (widget == nullptr)
            continue;
        TransitionInfo info;
        info.duration = TRANSITION_DURATION;
        // A full timer on the way in means fully away, so the first update starts from the faded
        // or off-screen state.
        info.timeLeft = info.duration;
        info.in = true;
        info.start = widget->getLocalPosition();
        if (id == WW_LAYOUT || id == WW_DESCRIPTION || id == WW_TITLE) {
            info.types.push_back(TT_FADE);
            if (id == WW_TITLE)
                info.types.push_back(TT_SCALE);
            // Only the colours the label really uses are recorded, the background in colourA and
            // the text in colourB.
            if (auto* label = dynamic_cast<Tavrin::Widget_Label*>(widget)) {
                if (!label->getBGTexture().isNull())
                    info.colourA = label->getBGColor();
                if (!label->getText().empty())
                    info.colourB = label->getTextColor();
            }
        } else {
            info.types.push_back(TT_SLIDE);
            Tavrin::Vector2 const scale = widget->getLocalScale();
            // The base size leaves out the widget's scale; without the product a scaled-up widget
            // could stop partly on the screen.
            Tavrin::Vector2 const size(widget->getBaseSize().x * scale.x, widget->getBaseSize().y * scale.y);
            info.target = slideTarget(info.start, size, screen);
        }
        mWidgetTransitions[widget] = info;
    }
}

void Screen_WaterDemo::_fileExistsCallback(void* parameters)
{
    auto* record = static_cast<Tavrin::FileManager::FileExistsCallbackParameters*>(parameters);
    if (record == nullptr || !record->exists || record->userData == nullptr ||
        !record->userData->keyExists("loc_texture"))
        return;
    // The banner is fetched again by its id rather than kept from the request, and the texture
    // comes from the path the answer reports, not from the name that was asked for.
    if (auto* banner = dynamic_cast<Tavrin::Widget_Label*>(widgetManager().getWidget(WW_BANNER)))
        banner->setBGTexture(Tavrin::TextureManager::getInstancePtr()->getTexture(record->path));
}

void Screen_WaterDemo::update(float elapsedSeconds, bool isTopScreen)
{
    // While another screen lies on top, such as the network dialogue, the gear and the transitions
    // stand still and go on afterwards.
    if (!isTopScreen)
        return;
    widgetManager().update(elapsedSeconds);
    // The gear turns by a fixed step for each update, not by elapsed time.
    if (downloading)
        if (Tavrin::Widget* gear = widgetManager().getWidget(WW_GEAR))
            gear->applyAngleOffset(GEAR_ROTATION_SPEED);
    for (auto& entry : mWidgetTransitions)
        if (entry.second.timeLeft > 0.0f)
            _applyTransition(entry.first, entry.second, elapsedSeconds);
}

// Moves one widget a step along its transition. r falls from 1 to 0 as time runs out, and f says
// how far away the widget is, 0 at rest and 1 fully gone; reversing r for the way out lets both
// directions share the formulas below.
void Screen_WaterDemo::_applyTransition(Tavrin::Widget* widget, TransitionInfo& info, float elapsedSeconds)
{
    info.timeLeft -= elapsedSeconds;
    float const r = std::min(1.0f, std::max(0.0f, info.timeLeft / info.duration));
    float const f = info.in ? r : 1.0f - r;
    for (TransitionType type : info.types) {
        switch (type) {
        case TT_SCALE: {
            // Runs from full size at f = 0 to half size at f = 1 along a cosine, with 0.75
            // halfway, so it starts and ends gently.
            float const scale = 1.0f - 0.5f * (0.5f - 0.5f * std::cos(PI * f));
            widget->setLocalScale(Tavrin::Vector2(scale, scale));
            break;
        }
        case TT_SLIDE: {
            // start is the resting place in both directions and target the place outside. The
            // curve is flat near f = 0, so a widget slows down as it arrives: at f = 0.5 only
            // about 0.29 of the distance is left.
            float const k = 1.0f - std::cos(PI * f / 2.0f);
            widget->setLocalPosition(Tavrin::Vector2(info.start.x + k * (info.target.x - info.start.x),
                                                     info.start.y + k * (info.target.y - info.start.y)));
            break;
        }
        case TT_FADE: {
            Tavrin::Color const a = fadedColour(info.colourA, f);
            Tavrin::Color const b = fadedColour(info.colourB, f);
            if (auto* label = dynamic_cast<Tavrin::Widget_Label*>(widget)) {
                label->setTextColor(b);
                if (!label->getBGTexture().isNull())
                    label->setBGColor(a);
            } else if (auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(widget)) {
                button->setTextColor(a);
                button->setNormalColor(b);
            }
            break;
        }
        }
    }
}

void Screen_WaterDemo::draw(int layer)
{
    // The screen has nothing of its own on layer 0 and leaves the graphics state alone there.
    if (layer == 0)
        return;
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    Tavrin::GraphicsGL::loadScreenProjection(screen.x, screen.y);
    if (!mEntered)
        return;
    // Layer 4 belongs to both batches, as the layout was drawn for.
    Tavrin::SpriteBatch& batch = spriteBatch();
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    widgetManager().drawLayerRange(batch, -1, 4);
    batch.flush();
    // The first batch has been flushed by now, so the upper layers are sure to be drawn over the
    // lower ones.
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    widgetManager().drawLayerRange(batch, 4, -1);
    batch.flush();
}

void Screen_WaterDemo::handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget*)
{
    switch (widgetId) {
    case WW_DOWNLOAD:
        _checkNetworkConnection();
        break;
    case WW_CLOSE:
        backKeyPressed();
        break;
    default:
        break;
    }
}

// Returns without a result; the answer comes later to messageRx as WM_NETWORK_ANSWER.
void Screen_WaterDemo::_checkNetworkConnection() { broadcast(WM_NETWORK_TEST); }

void Screen_WaterDemo::_downloadButtonPressed()
{
    // Several taps can each bring an answer from the network test; only the first gets past this
    // flag, until _downloadStopped clears it.
    if (mDownloadStarted)
        return;
    mDownloadStarted = true;
    Tavrin::PropertyList event;
    event.setValueForKey("Event", Tavrin::Property(std::string("game_action")));
    event.setValueForKey("context", Tavrin::Property(std::string("water_demo")));
    event.setValueForKey("action", Tavrin::Property(std::string("download_assets")));
    broadcast(WM_ANALYTICS, event);
    _setVisible(WW_DOWNLOAD, false);
    _setVisible(WW_PROGRESS, true);
    _setVisible(WW_GEAR, true);
    downloading = true;
    Tavrin::PropertyList request;
    request.setValueForKey("AssetName", Tavrin::Property(std::string(ASSET_NAME)));
    // Sent last, so that a reply arriving during the call already finds the flags set and the bar
    // and gear showing.
    broadcast(WM_DOWNLOAD, request);
}

// Undoes what _downloadButtonPressed set up, so the offer can be taken again; the bar goes back to
// 0 so that a new try does not begin with the old progress.
void Screen_WaterDemo::_downloadStopped()
{
    _setVisible(WW_DOWNLOAD, true);
    if (auto* bar = dynamic_cast<Tavrin::Widget_ProgressBar*>(widgetManager().getWidget(WW_PROGRESS))) {
        bar->setVisible(false);
        bar->updateValue(0.0f);
    }
    _setVisible(WW_GEAR, false);
    downloading = false;
    mDownloadStarted = false;
}

bool Screen_WaterDemo::messageRx(Tavrin::Message const& message)
{
    switch (message.mId) {
    case WM_NETWORK_ANSWER: {
        Tavrin::Property const* connected = message.mProperties.getValueForKey("IsConnected");
        // An answer without the IsConnected entry counts as no connection and leads to the
        // dialogue.
        if (connected != nullptr && connected->asInt() == 1) {
            _downloadButtonPressed();
        } else {
            Tavrin::PropertyList dialogue;
            dialogue.setValueForKey("DialogueType", Tavrin::Property(0));
            dialogue.setValueForKey("Header", Tavrin::Property(Tavrin::TextManager::getString("WHOOPS")));
            dialogue.setValueForKey("Body", Tavrin::Property(Tavrin::TextManager::getString("ERROR_NETWORK")));
            Tavrin::ScreenManager::pushScreen(ST_DIALOGUE, dialogue);
            Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(WS_NO_NETWORK, 1.0f, 1.0f);
            Tavrin::ScreenManager::commitScreenChanges();
        }
        return true;
    }
    case WM_PROGRESS: {
        Tavrin::Property const* progress = message.mProperties.getValueForKey("downloadProgress");
        float const value = progress != nullptr ? progress->asFloat() : 0.0f;
        if (auto* bar = dynamic_cast<Tavrin::Widget_ProgressBar*>(widgetManager().getWidget(WW_PROGRESS)))
            bar->updateValue(value);
        // A float that ends a hair above or below 1 still means done only at or past it.
        if (value >= 1.0f && !mClosing) {
            // Set before the screens change, so that a further progress message of 1 or a press on
            // back cannot start a second change.
            mClosing = true;
            downloading = false;
            Tavrin::PropertyList handOver;
            handOver.setValueForKey("UnloadCharacters", Tavrin::Property(1));
            Tavrin::ScreenManager::popAllScreens();
            Tavrin::ScreenManager::pushScreen(ST_GAME_TRANSITION, handOver);
            Tavrin::ScreenManager::commitScreenChanges();
        }
        return true;
    }
    case WM_STOPPED:
        _downloadStopped();
        return true;
    default:
        return false;
    }
}

// Leaves for the world selection, unless a way out or a transition is already under way. The
// cancel message goes out whether or not a download is running.
void Screen_WaterDemo::backKeyPressed()
{
    if (mClosing || Tavrin::ScreenManager::isTransitioning())
        return;
    mClosing = true;
    mExiting = true;
    broadcast(WM_CANCEL);
    downloading = false;
    for (auto& entry : mWidgetTransitions) {
        // A full timer with in set to false starts at f = 0, so each widget leaves from its
        // resting place along the path it came in by.
        entry.second.timeLeft = entry.second.duration;
        entry.second.in = false;
    }
    Tavrin::ScreenManager::popAllScreens();
    // The background is pushed first, so the world selection ends up on top of it.
    Tavrin::ScreenManager::pushScreen(ST_MENU_BACKGROUND);
    Tavrin::ScreenManager::pushScreen(ST_WORLD_SELECT);
    Tavrin::PropertyList options;
    options.setValueForKey(Tavrin::Transition::tk_pauseLength, Tavrin::Property(GC::DEFAULT_TRANSITION_FADE_PAUSE_LENGTH));
    Tavrin::ScreenManager::commitScreenChanges(1, GC::DEFAULT_TRANSITION_FADE_LENGTH, options);
}

void Screen_WaterDemo::_setVisible(int id, bool visible)
{
    if (Tavrin::Widget* widget = widgetManager().getWidget(id))
        widget->setVisible(visible);
}

// Gives null for a widget without a transition. The pointer leads into the map and must not be
// kept beyond the next _buildUI, which clears it.
Screen_WaterDemo::TransitionInfo const* Screen_WaterDemo::transitionOf(Tavrin::Widget* widget) const
{
    auto const found = mWidgetTransitions.find(widget);
    return found != mWidgetTransitions.end() ? &found->second : nullptr;
}

} // namespace Varno
