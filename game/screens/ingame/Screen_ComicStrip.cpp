// The comic strip's panels, its taps and its way out.
#include "game/screens/ingame/Screen_ComicStrip.h"

#include "engine/core/Logger.h"
#include "engine/core/Rect.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/FingerInfo.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/Widget_FingerCatcher.h"
#include "game/app/ScreenSettings.h"

#include <GLES/gl.h>

#include <iterator>

namespace Varno {

namespace {

// Read by _buildUI. Taps need a finger catcher in this layout under the id CW_FINGER_CATCHER,
// because the finger methods look it up by that id.
char const* const kLayout = "/Varno/Data/SN_ComicStrip.xml";

// One panel's keys; a negative number, an empty rectangle: the key is not set.
struct PanelRow {
    int picture;
    float sizeHeights; // the picture's height in screen heights
    float start[4];    // x, y in W and H; width, height in W and H
    float end[4];
    float prePause;
    float duration;
    float postPause;
    int transition;
    float transitionLength;
    int shake;
    float shakeDelay;
};

float const NONE = -1.0f;

// Rows are added to the strip in this order. A missing row would be filled with zeros, and zero is
// not NONE: _addPanels would then set transition 0, shake 0 and pauses of zero seconds. Counting
// from 0, rows 5 to 7 share picture 5 and differ only in framing and duration.
PanelRow const kPanels[Screen_ComicStrip::PANEL_COUNT] = {
    {0, 2.0f, {0.0f, 0.5f, 1.0f, 1.0f}, {0.0f, -0.5f, 1.0f, 1.0f}, 4.0f, 5.0f, 3.0f, 1, 1.5f, -1, NONE},
    {1, NONE, {0.0f, 0.1f, 0.7f, 0.7f}, {0.0f, 0.0f, 1.0f, 1.0f}, NONE, 4.0f, 2.0f, 0, 0.5f, -1, NONE},
    {2, NONE, {0, 0, 0, 0}, {0, 0, 0, 0}, NONE, 3.0f, NONE, -1, NONE, -1, NONE},
    {3, NONE, {0, 0, 0, 0}, {0, 0, 0, 0}, NONE, 2.0f, NONE, -1, NONE, -1, NONE},
    {4, NONE, {0, 0, 0, 0}, {0, 0, 0, 0}, NONE, 3.0f, NONE, 1, 1.5f, 2, 0.0f},
    {5, NONE, {-0.3f, -0.1f, 0.3f, 0.3f}, {-0.3f, -0.1f, 0.3f, 0.3f}, NONE, 2.0f, NONE, -1, NONE, -1, NONE},
    {5, NONE, {-0.2f, 0.3f, 0.3f, 0.3f}, {-0.2f, 0.3f, 0.3f, 0.3f}, NONE, 2.0f, NONE, -1, NONE, -1, NONE},
    {5, NONE, {0.0f, 0.0f, 0.9f, 0.9f}, {0, 0, 0, 0}, NONE, 4.0f, NONE, -1, NONE, -1, NONE},
};

// Zero counts as set. Panel 4 has a shake delay of 0.0, so its key is stored with 0, while NONE
// leaves the key out of the options.
void setSeconds(Tavrin::PropertyList& options, char const* key, float seconds)
{
    if (seconds >= 0.0f)
        options.setValueForKey(key, Tavrin::Property(seconds));
}

// Turns fractions of the screen into screen units. On a 480 by 320 screen panel 0 starts at (0,
// 160, 480, 320) and ends at (0, -160, 480, 320). Only width and height decide whether the key is
// set, since x and y may be negative, as in row 5.
void setFraming(Tavrin::PropertyList& options, char const* key, float const (&framing)[4], Tavrin::Vector2 const& screen)
{
    if (framing[2] <= 0.0f || framing[3] <= 0.0f)
        return;
    options.setValueForKey(key, Tavrin::Property(Tavrin::Rect(framing[0] * screen.x, framing[1] * screen.y,
                                                              framing[2] * screen.x, framing[3] * screen.y)));
}

} // namespace

Screen_ComicStrip::Screen_ComicStrip() : ZephScreen(SCREEN_TYPE)
{
    // The panels have to be in the strip before the touch below, which starts the first of them.
    _addPanels();
    // Starts panel 0.
    mStrip.handleTouch();
}

Screen_ComicStrip::~Screen_ComicStrip() = default;

void Screen_ComicStrip::_addPanels()
{
    // The size is read once, at construction, so it must be known by then; a later change does not
    // reach the rectangles already handed over.
    Tavrin::Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;
    Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
    for (PanelRow const& row : kPanels) {
        Tavrin::PropertyList options;
        // Panel 0 is two screens tall: 480 by 640 on a 480 by 320 screen, which gives its glide
        // room to move.
        if (row.sizeHeights > 0.0f)
            options.setValueForKey("Size", Tavrin::Property(Tavrin::Vector2(screen.x, row.sizeHeights * screen.y)));
        setFraming(options, "StartRect", row.start, screen);
        setFraming(options, "EndRect", row.end, screen);
        setSeconds(options, "PrePause", row.prePause);
        setSeconds(options, "Duration", row.duration);
        setSeconds(options, "PostPause", row.postPause);
        // The length is looked at only when there is a transition number, so a length alone in a
        // row has no effect. The shake delay below follows the same rule.
        if (row.transition >= 0) {
            options.setValueForKey("Transition", Tavrin::Property(row.transition));
            setSeconds(options, "TransitionLength", row.transitionLength);
        }
        if (row.shake >= 0) {
            options.setValueForKey("CameraShake", Tavrin::Property(row.shake));
            setSeconds(options, "CameraShakeDelay", row.shakeDelay);
        }
        std::string const picture = "/Varno/Textures/Cutscene-" + std::to_string(row.picture) + ".png";
        mStrip.addPanel(textures->getTexture(picture), options);
    }
}

void Screen_ComicStrip::loadPropertyList(Tavrin::PropertyList const&) {}

void Screen_ComicStrip::enter()
{
    _buildUI();
}

void Screen_ComicStrip::_buildUI()
{
    // No completion callback is needed: the finger methods fetch the catcher anew at each call and
    // accept a null result.
    Tavrin::WidgetHelper::loadWidgetsXML(kLayout, &widgetManager(), Tavrin::SharedPtr<Tavrin::Callback>());
}

void Screen_ComicStrip::exit() {}

void Screen_ComicStrip::update(float elapsedSeconds, bool)
{
    widgetManager().update(elapsedSeconds);
    // Runs after the widgets' update, so the catcher's list is current and a finger let go in this
    // update can press again when it returns.
    _forgetReleasedFingers();
    // The strip can also end by running out of time, without a tap; endStrip copes with both
    // happening in the same update.
    if (mStrip.update(elapsedSeconds))
        endStrip();
}

void Screen_ComicStrip::draw(int layer)
{
    Tavrin::SpriteBatch& batch = spriteBatch();
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    if (layer == 0) {
        mStrip.draw(batch);
        // Resets the model-view matrix after the strip has drawn, so the flush below and later
        // drawing start from identity.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    } else {
        Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
        // The widgets are laid out in screen units, so they get their own projection and do not
        // depend on what layer 0 used.
        Tavrin::GraphicsGL::loadScreenProjection(screen.x, screen.y);
        widgetManager().drawAll(batch);
    }
    batch.flush();
}

// Back pops this screen and does not go through endStrip, so it does not ask for the level select.
// mExiting makes a second press do nothing.
void Screen_ComicStrip::backKeyPressed()
{
    if (mExiting || Tavrin::ScreenManager::isTransitioning())
        return;
    mExiting = true;
    Tavrin::ScreenManager::popScreen();
    Tavrin::ScreenManager::commitScreenChanges();
}

void Screen_ComicStrip::handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget*)
{
    if (widgetId == CW_RESTART) {
        ScreenSettings::refreshStack(Tavrin::PropertyList(), 0, true);
        return;
    }
    if (widgetId == CW_FINGER_CATCHER && ret.intValue1 > 0)
        _fingersCaught();
}

void Screen_ComicStrip::_forgetReleasedFingers()
{
    if (mFingersMoved.empty())
        return;
    auto* catcher = dynamic_cast<Tavrin::Widget_FingerCatcher*>(widgetManager().getWidget(CW_FINGER_CATCHER));
    // erase returns the iterator after the removed id, which keeps the loop valid. With fingers 1
    // and 2 in the set and only 2 still caught, 1 goes and 2 stays. Without a catcher all ids are
    // dropped.
    for (auto it = mFingersMoved.begin(); it != mFingersMoved.end();)
        it = catcher == nullptr || catcher->getCaughtFingers().count(*it) == 0 ? mFingersMoved.erase(it) : std::next(it);
}

void Screen_ComicStrip::_fingersCaught()
{
    auto* catcher = dynamic_cast<Tavrin::Widget_FingerCatcher*>(widgetManager().getWidget(CW_FINGER_CATCHER));
    if (catcher == nullptr)
        return;
    for (auto const& entry : catcher->getCaughtFingers()) {
        // A held finger is reported every update, and presses at each report
        // for as long as it stays where it was caught. A finger's move shows
        // in the report of the update that handled it; an id caught afresh is
        // a new press, even when its last release was never seen.
        Tavrin::FingerInfo const* finger = entry.second.finger;
        // The erase must come before the insert below: a finger caught and moved within one update
        // is first cleared, then marked again, and so does not press.
        if (entry.second.updateCount == 0)
            mFingersMoved.erase(entry.first);
        if (finger != nullptr && finger->state == Tavrin::FingerInfo::FS_MOVED)
            mFingersMoved.insert(entry.first);
        if (mFingersMoved.count(entry.first) != 0)
            continue;
        // Each resting finger presses separately, so several can call endStrip in one pass; its
        // guard lets only the first through.
        if (!mStrip.handleTouch())
            endStrip();
    }
}

void Screen_ComicStrip::endStrip()
{
    // Both update and _fingersCaught lead here. The flag is set before leaving, so goLevelSelect
    // is requested once.
    if (mEnding)
        return;
    mEnding = true;
    Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_TRACE, "Screen_ComicStrip: the strip is over");
    ScreenSettings::goLevelSelect(false);
}

} // namespace Varno
