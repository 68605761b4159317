// The notification overlay: the notice queue and its templates, the busy
// indicator, the subtitle line and the voice-over download bar.
#include "game/screens/ingame/NotificationSingleton.h"

#include "engine/animation/CharacterManager.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/core/AchievementManager.h"
#include "engine/core/BroadcastManager.h"
#include "engine/core/Callback.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/Message.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/StringHelper.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/BitmapFont.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/GameScreen.h"
#include "engine/screens/ScreenManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_ProgressBar.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/app/VoiceController.h"
#include "game/screens/ingame/Notification.h"

#include <GLES/gl.h>

#include <algorithm>

namespace Varno {

namespace {

float const kPi = 3.1415927f;
float const kTwoPi = 6.2831855f;
// Turns the indicator's 360 degrees per second into radians, the unit in which _stepBusyIndicator
// keeps and wraps mBusyAngle.
float const kDegreesToRadians = 0.017453292f;
// The busy and idle timers never advance by more than this in one frame.
float const kLongestTimerStep = 0.05f;
// Compared with mBusyTimer, which adds up the capped steps. At 10 frames a second each frame adds
// 0.05 instead of 0.1, so the 60 seconds then last 120 on the clock.
float const kBusySwitchOffTime = 60.0f;
// After the switch-off the indicator stands still until the timer passes this value, then glides
// out until kBusyDrawnUntil, which leaves 1.5 seconds for the slide.
float const kBusySlideOutTime = 0.5f;
float const kBusyDrawnUntil = 2.0f;
// The share of the way to its target the indicator covers each frame.
float const kBusyGlide = 0.2f;
int const kBusyLayer = 99;

float const kSubtitleTextScale = 0.2f;
float const kMinimumSubtitleTime = 2.0f;
// Applied to the length of the sound before the minimum is enforced: 4 seconds of speech show for
// 3.8, while 1 second gives 0.95 and is raised to 2.
float const kSubtitleTimeFactor = 0.95f;
// Shorter than kFadeTime on purpose of the arithmetic: the countdown lands inside the fade, so the
// line dims out instead of vanishing in one frame.
float const kHideSubtitleTime = 0.1f;
float const kFadeTime = 0.25f;
float const kBackgroundAlphaTarget = 0.4f;
// Label height without the font "outlined", which the measurement needs.
float const kUnmeasuredTextHeight = 42.0f;

int const kHeroCharacterId = 1000;

Tavrin::Vector2 screenSize()
{
    return Tavrin::ScreenCoord::sScreenSize;
}

// A puppet show has nothing over it but its subtitles, the header bar of the
// finds' and trophies' lists spans the top edge the panel stands on, and the
// results board bobs up to that edge: while any of them is up the notices
// wait, the one on screen held undrawn where it is.
bool noticesWait()
{
    // update, draw, touchFirstResponder and showSubtitle all rely on this one answer. A held
    // notice therefore does not advance, is not drawn, takes no touches and does not keep a
    // subtitle away. A new reason to wait belongs here, not in one of the callers.
    return Varno::GameSettings::inPuppetShow ||
           Tavrin::ScreenManager::getScreenWithName(Varno::ST_SCROLL_GROUP) != nullptr ||
           Tavrin::ScreenManager::getScreenWithName(Varno::ST_POPUP) != nullptr;
}

uint8_t alphaByte(float alpha)
{
    // The clamp comes before the cast because 256 would wrap to 0 in a byte. The fraction is cut
    // off, so 0.5 gives 127 and 0.4 gives 102. Negative input is normal: the last step of a
    // subtitle's fade can bring its targets just below 0.
    return static_cast<uint8_t>(std::min(255, std::max(0, static_cast<int>(alpha * 255.0f))));
}

// A value at or below 0 becomes 0, otherwise it is at most its target.
float limited(float value, float target)
{
    return value <= 0.0f ? 0.0f : std::min(value, target);
}

// "Trophy earned: Odd Pipe" as the heading over the trophy's name, so the
// panel's wrap never breaks the name across its two lines.
std::string headingOnItsOwnLine(std::string const& text)
{
    // With the prefix "Trophy earned:" the heading is 15 characters long, including the added
    // space. The first 14 are kept, the space becomes the line break and "Odd Pipe" follows. An
    // empty prefix, a text without the prefix and a text with nothing after it come back
    // unchanged.
    std::string const heading = Tavrin::TextManager::getString("ACHIEVEMENT_UNLOCKED_PREFIX") + " ";
    if (heading.size() < 2 || text.size() <= heading.size() || text.compare(0, heading.size(), heading) != 0)
        return text;
    return text.substr(0, heading.size() - 1) + "\n" + text.substr(heading.size());
}

// Decides for _serveReloadRequest whether the top screen may be replaced; with another type on top
// the request stays pending.
bool isMenuScreen(unsigned int type)
{
    return type == 500 || type == 517 || type == 518 || type == 525 || type == 531;
}

} // namespace

std::unique_ptr<NotificationSingleton>& NotificationSingleton::_instanceSlot()
{
    // Made on first use, so it goes at exit before the widget and texture
    // managers its widgets report to, which were made earlier.
    static std::unique_ptr<NotificationSingleton> slot;
    return slot;
}

// Creates the overlay whenever the slot is empty, so a call after destroyInstance makes a fresh
// one with no templates registered by earlier callers.
NotificationSingleton* NotificationSingleton::getInstancePtr()
{
    std::unique_ptr<NotificationSingleton>& slot = _instanceSlot();
    if (!slot)
        slot.reset(new NotificationSingleton());
    return slot.get();
}

void NotificationSingleton::destroyInstance()
{
    _instanceSlot().reset();
}

// The callback is a static function that looks the overlay up when it runs, so it is not tied to
// one instance as the hooks of installHooks are.
void NotificationSingleton::installFontsReloadedCallback()
{
    GameSettings::setFontsReloadedCallback(
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&NotificationSingleton::_fontsReloaded)));
}

void NotificationSingleton::_fontsReloaded(void*)
{
    // The subtitle label is left out here because showSubtitle reloads its font for each line. The
    // download widgets are built anew rather than only given new fonts, since their text is
    // fetched again as well.
    NotificationSingleton* overlay = getInstancePtr();
    overlay->reloadFont();
    overlay->rebuildVODownloadUI();
}

// Connects the overlay to the screen manager's frame and touch callbacks and to the achievement
// manager. The hooks are bound to the instance of this moment, so one created later receives these
// calls only after this has run again.
void NotificationSingleton::installHooks()
{
    NotificationSingleton* overlay = getInstancePtr();
    using Hook = Tavrin::MemberCallback<NotificationSingleton>;
    Tavrin::ScreenManager::mPostUpdateCallback =
        Tavrin::SharedPtr<Tavrin::Callback>(new Hook(overlay, &NotificationSingleton::update));
    Tavrin::ScreenManager::mPostDrawCallback =
        Tavrin::SharedPtr<Tavrin::Callback>(new Hook(overlay, &NotificationSingleton::draw));
    Tavrin::ScreenManager::mTouchFirstResponderCallback =
        Tavrin::SharedPtr<Tavrin::Callback>(new Hook(overlay, &NotificationSingleton::touchFirstResponder));
    Tavrin::AchievementManager::getInstancePtr()->setNotificationCallback(
        Tavrin::SharedPtr<Tavrin::Callback>(new Hook(overlay, &NotificationSingleton::notifyAchievement)));
}

NotificationSingleton::NotificationSingleton() : Tavrin::MessageReceiver(MESSAGE_CATEGORY)
{
    Tavrin::Vector2 const screen = screenSize();
    // Everything scales with the screen width. At a width of 1000, t is 50 and u is 30, so the
    // indicator is shown at (970, 30) and hidden at (1070, 30), beyond the right edge.
    float const t = screen.x * 0.05f;
    float const u = 5.0f + t * 0.5f;
    mBusyShownPosition = Tavrin::Vector2(screen.x - u, u);
    mBusyHiddenPosition = Tavrin::Vector2(screen.x - u + 2.0f * t, u);
    // Starting at the hidden place makes the first activation slide in.
    mBusyPosition = mBusyHiddenPosition;
    mBusySize = Tavrin::Vector2(t, t);
    mBusyTexture = Tavrin::TextureManager::getInstancePtr()->getTexture("/Varno/Textures/BUSY_INDICATOR.png");

    // Each manager has to exist before its build method runs, because that method adds the new
    // widgets to it.
    mSubtitleWidgetManager.reset(new Tavrin::WidgetManager(this, screen));
    _buildSubtitleLabel();
    mVOWidgetManager.reset(new Tavrin::WidgetManager(this, screen));
    _buildVODownloadWidgets();

    // subtitleCallback looks these up by the exact character name of the subtitle entry; a speaker
    // without an entry here gets white.
    mSpeakerColors["Vilmarck"] = Tavrin::Color(116, 34, 179, 255);
    mSpeakerColors["Major Halvers"] = Tavrin::Color(6, 125, 84, 255);
    mSpeakerColors["Osric"] = Tavrin::Color(40, 98, 119, 255);
}

NotificationSingleton::~NotificationSingleton()
{
    // The templates are owned by the overlay and deleted here. The subtitle label, the download
    // label and the bar are plain pointers to widgets that are destroyed through their managers,
    // so they must not be deleted separately.
    clearTemplates();
    mSubtitleWidgetManager->clearAndDestroyAllWidgets();
    mVOWidgetManager->clearAndDestroyAllWidgets();
}

void NotificationSingleton::_buildSubtitleLabel()
{
    Tavrin::Vector2 const screen = screenSize();
    // The text, size and position given here are only placeholders: the label stays invisible
    // until showSubtitle has set all three for a real line.
    mSubtitleLabel = new Tavrin::Widget_Label(
        SW_LABEL, Tavrin::Vector2(screen.x * 0.5f, screen.y * 0.9f), Tavrin::Vector2(screen.x, screen.y * 0.2f),
        Tavrin::SharedPtr<Tavrin::Texture>(), "TEST TEXT", "outlined", 0.05f, 0.05f, 0.05f, 0.05f,
        Tavrin::Widget_Label::VA_CENTER, Tavrin::Widget_Label::HA_CENTER);
    // Holds only until _stepSubtitle runs, which writes its own background alpha of at most 102.
    mSubtitleLabel->setBGColor(Tavrin::Color(0, 0, 0, 191));
    mSubtitleLabel->setVisible(false);
    mSubtitleWidgetManager->addWidget(mSubtitleLabel, 0);
}

void NotificationSingleton::_buildVODownloadWidgets()
{
    Tavrin::Vector2 const screen = screenSize();
    mVOLabel = new Tavrin::Widget_Label(VOW_LABEL, Tavrin::Vector2(screen.x * 0.5f, screen.y * 0.9f),
                                        Tavrin::Vector2(screen.x, screen.y * 0.2f));
    mVOLabel->setFont("normal");
    mVOLabel->setTextColor(Tavrin::Color::White);
    // Label and bar start hidden and are switched on by _stepVODownload, or at once by
    // rebuildVODownloadUI, while a download is active.
    mVOLabel->setVisible(false);
    Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
    mVOBar = new Tavrin::Widget_ProgressBar(VOW_BAR, Tavrin::Vector2(screen.x * 0.5f, screen.y * 0.95f),
                                            Tavrin::Vector2(screen.x * 0.3f, screen.y * 0.01f),
                                            textures->getTexture("/Varno/Textures/vo_download_bar.png"),
                                            textures->getTexture("/Varno/Textures/vo_download_bar_full.png"), 0.0f,
                                            Tavrin::Widget_ProgressBar::FM_CROP);
    mVOBar->setVisible(false);
    mVOWidgetManager->addWidget(mVOLabel, 0);
    mVOWidgetManager->addWidget(mVOBar, 0);
}

// --- notices -------------------------------------------------------------

void NotificationSingleton::notify(std::string const& text, std::string const& type, float duration, int priority)
{
    // A smaller number is more urgent: priority 0 cuts short a notice of priority 3, while an
    // equal one waits. The new notice is not started here; it joins the queue, and update starts
    // it once the old panel reports NS_HIDDEN.
    if (priority < mCurrentPriority && mCurrentNotification != nullptr
        && mCurrentNotification->getState() != Notification::NS_HIDDEN) {
        // Out at once, also while it is still entering.
        if (mCurrentNotification->getState() == Notification::NS_ENTER)
            mCurrentNotification->goToNextState();
        // Not an else branch, because the state is read again: a panel that the first call took
        // from entering to showing is pushed on within the same notify.
        if (mCurrentNotification->getState() == Notification::NS_SHOW)
            mCurrentNotification->goToNextState();
    }
    mQueue.push(NotificationData{text, duration, priority, type});
}

void NotificationSingleton::notifyAchievement(void* record)
{
    if (record == nullptr)
        return;
    auto const* achievement = static_cast<Tavrin::AchievementManager::NotificationCallbackParameters*>(record);
    // Priority 0 interrupts a notice with a higher number, but one achievement does not cut off
    // another; they show in turn.
    notify(headingOnItsOwnLine(achievement->text), STANDARD_TEMPLATE, achievement->duration, 0);
}

// Takes ownership of the notification, which is deleted when its type is registered again or the
// templates are cleared. If the old panel is on screen, the current notice is ended before the
// delete so that mCurrentNotification is not left pointing at it.
void NotificationSingleton::addTemplate(std::string const& type, Notification* notification)
{
    auto found = mTemplates.find(type);
    if (found != mTemplates.end()) {
        if (found->second == mCurrentNotification)
            _endCurrentNotice();
        delete found->second;
    }
    mTemplates[type] = notification;
}

Notification* NotificationSingleton::getTemplate(std::string const& type) const
{
    auto found = mTemplates.find(type);
    // The pointer stays owned by the map. Null means an unknown type, which _startNextNotice uses
    // to drop the notice.
    return found != mTemplates.end() ? found->second : nullptr;
}

void NotificationSingleton::clearTemplates()
{
    // The notice on screen goes with its template.
    if (mCurrentNotification != nullptr)
        _endCurrentNotice();
    // Queued notices stay in the queue. When their turn comes, those whose type has not been
    // registered again are dropped with a warning.
    for (auto& entry : mTemplates)
        delete entry.second;
    mTemplates.clear();
}

void NotificationSingleton::clearQueue()
{
    // Removes only what is waiting; the notice on screen runs on to its end.
    while (!mQueue.empty())
        mQueue.pop();
}

// Only forgets which notice is current; the panel itself remains in mTemplates for the next notice
// of its type.
void NotificationSingleton::_endCurrentNotice()
{
    mCurrentNotification = nullptr;
    mCurrentPriority = NO_PRIORITY;
    mCurrentType.clear();
}

void NotificationSingleton::_startNextNotice()
{
    // Loops so that a notice without a template does not cost a frame: it is dropped and the next
    // is tried at once. The loop ends when a panel has been started or the queue is empty.
    while (mCurrentNotification == nullptr && !mQueue.empty()) {
        // Copied, not referenced, because pop removes the queue's own element while text, type and
        // duration are still needed.
        NotificationData const next = mQueue.top();
        mQueue.pop();
        Notification* notification = getTemplate(next.type);
        if (notification == nullptr) {
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                                   "NotificationSingleton: no template \"%s\"; the notice \"%s\" is dropped",
                                   next.type.c_str(), next.text.c_str());
            continue;
        }
        mCurrentNotification = notification;
        mCurrentType = next.type;
        mCurrentPriority = next.priority;
        notification->goNotify(next.text, next.duration);
    }
}

// --- the frame -----------------------------------------------------------

void NotificationSingleton::update(void* record)
{
    // The record points to the frame time as a float; without one the frame counts as 0 seconds.
    float const dt = record != nullptr ? *static_cast<float*>(record) : 0.0f;

    // While notices wait, the current panel gets no update, so its remaining display time is kept
    // and continues afterwards.
    bool const waiting = noticesWait();
    if (!waiting && mCurrentNotification != nullptr && mCurrentNotification->update(dt) == Notification::NS_HIDDEN)
        _endCurrentNotice();
    // Runs after the finished notice has been cleared, so the next can start in the same frame. A
    // notice also waits for the subtitle to end, just as showSubtitle refuses a line while a panel
    // is on screen; the two do not share the screen.
    if (!waiting && mCurrentNotification == nullptr && mSubtitleFinished)
        _startNextNotice();

    // After a stall of 0.2 seconds the timers advance by 0.05 only, so one long frame cannot use
    // up a timeout. A negative dt counts as 0. The subtitle and the notices still receive the full
    // dt.
    float const step = dt > 0.0f ? std::min(dt, kLongestTimerStep) : 0.0f;
    mBusyTimer += step;
    mVOIdleTimer += step;
    _stepBusyIndicator(dt, step);
    _stepVODownload();
    VoiceController::getInstancePtr()->update(dt);
    if (!mSubtitleFinished)
        _stepSubtitle(dt);
    mSubtitleWidgetManager->update(dt);
    mVOWidgetManager->update(dt);
}

void NotificationSingleton::_stepBusyIndicator(float dt, float)
{
    if (mBusyActive) {
        // The glide goes by frames, not by dt: after 10 frames about 11 percent of the way is
        // left, so a higher frame rate moves the indicator faster.
        mBusyPosition += (mBusyShownPosition - mBusyPosition) * kBusyGlide;
        // One full turn per second, whatever the frame rate.
        mBusyAngle += dt * 360.0f * kDegreesToRadians;
        // Keeps the angle above -pi and at most pi, so it does not grow and lose precision: 3.3
        // becomes about -2.98.
        while (mBusyAngle > kPi)
            mBusyAngle -= kTwoPi;
        while (mBusyAngle <= -kPi)
            mBusyAngle += kTwoPi;
        if (mBusyTimer > kBusySwitchOffTime) {
            mBusyActive = false;
            // The restart from 0 is what times the pause and the slide-out that follow, and draw
            // uses the same timer to stop drawing.
            mBusyTimer = 0.0f;
        }
    } else if (mBusyTimer > kBusySlideOutTime) {
        mBusyPosition += (mBusyHiddenPosition - mBusyPosition) * kBusyGlide;
    }
}

void NotificationSingleton::draw(void*)
{
    Tavrin::Vector2 const screen = screenSize();
    Tavrin::GraphicsGL::loadScreenProjection(screen.x, screen.y);
    // This blend function expects colours already multiplied by their alpha.
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    mSpriteBatch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    if (mCurrentNotification != nullptr && !noticesWait())
        mCurrentNotification->draw(mSpriteBatch);
    if (mBusyActive || mBusyTimer < kBusyDrawnUntil)
        mSpriteBatch.drawQuad(kBusyLayer, mBusyTexture, mBusyPosition, mBusyAngle, mBusySize, Tavrin::Color::White,
                              Tavrin::VCBM_MODULATE);
    // The batch is flushed before the subtitle pass begins, so subtitles are submitted after the
    // panel and the indicator, even though the latter has a high layer number. The download bar
    // follows in the same way.
    mSpriteBatch.flush();

    if (!mSubtitleFinished) {
        mSpriteBatch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
        mSubtitleWidgetManager->drawAll(mSpriteBatch);
        mSpriteBatch.flush();
    }
    if (mVODownloadActive) {
        mSpriteBatch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
        mVOWidgetManager->drawAll(mSpriteBatch);
        mSpriteBatch.flush();
    }
    // Comes last, when this frame's drawing is done, because serving the request may replace the
    // screens.
    if (mReloadRequest)
        _serveReloadRequest();
}

void NotificationSingleton::_serveReloadRequest()
{
    Tavrin::GameScreen* top = Tavrin::ScreenManager::peekTop();
    // Leaves mReloadRequest set, so the request is tried again after each draw until a suitable
    // screen is on top.
    if (top == nullptr || !isMenuScreen(top->getName()))
        return;
    Tavrin::CharacterManager* characters = Tavrin::CharacterManager::getInstancePtr();
    // The character is rebuilt only if it is currently loaded; otherwise nothing is created for
    // it.
    if (characters->getSkeletonActorWithID(kHeroCharacterId) != nullptr) {
        characters->destroySkeletonActorWithID(kHeroCharacterId);
        Tavrin::SkeletonActor* hero = characters->createSkeletonActorWithID(kHeroCharacterId);
        if (hero != nullptr) {
            hero->loadSkeletonWithAnimationDescriptions("BODRICK", "/Skeletons/Armature_51.skeleton",
                                                        "/Animations/Bodrick.xml");
            hero->update(0.0f);
        }
    }
    // Taken by value before the stack is emptied, since the push afterwards needs the type again.
    unsigned int const type = top->getName();
    // For type 525 the screen stays as it is and only the character is rebuilt. The other accepted
    // types are popped and pushed again with empty properties, as one group of changes due at the
    // next update.
    if (type != 525) {
        Tavrin::ScreenManager::beginScreenChanges(Tavrin::ScreenManager::SCREEN_CHANGES_AT_NEXT_UPDATE);
        Tavrin::ScreenManager::popAllScreens();
        Tavrin::ScreenManager::pushScreen(type, Tavrin::PropertyList());
        Tavrin::ScreenManager::commitScreenChanges();
    }
    mReloadRequest = false;
}

void NotificationSingleton::touchFirstResponder(void* record)
{
    if (record == nullptr || mCurrentNotification == nullptr || noticesWait())
        return;
    auto* touch = static_cast<Tavrin::ScreenManager::FirstResponderCallbackParameters*>(record);
    switch (touch->touchType) {
    // Only a touch that lands inside the panel's area is passed on and marked as consumed.
    case Tavrin::ScreenManager::TOUCH_DOWN: {
        Tavrin::WidgetManager& widgets = mCurrentNotification->getWidgetManager();
        // Without widgets the panel has no area.
        if (widgets.mRoot->mFirstChild != nullptr && widgets.getBoundingArea().contains(touch->position)) {
            mCurrentNotification->touchDown(touch->finger, touch->position);
            touch->consumed = true;
        }
        break;
    }
    // Moves and releases go to the panel wherever they happen, so a finger that leaves its area is
    // still followed to the end. They are not marked as consumed, and the panel must cope with
    // fingers whose touch down it never received.
    case Tavrin::ScreenManager::TOUCH_MOVED:
        mCurrentNotification->touchMoved(touch->finger, touch->position, touch->previousPosition);
        break;
    case Tavrin::ScreenManager::TOUCH_UP:
        mCurrentNotification->touchUp(touch->finger, touch->position);
        break;
    default:
        break;
    }
}

void NotificationSingleton::reloadFont()
{
    for (auto& entry : mTemplates)
        if (entry.second != nullptr)
            entry.second->reloadFonts();
    mVOWidgetManager->reloadFonts();
}

void NotificationSingleton::reloadWidgets()
{
    for (auto& entry : mTemplates)
        if (entry.second != nullptr)
            entry.second->reloadWidgets();
}

// --- subtitles -----------------------------------------------------------

float NotificationSingleton::_subtitleHeight(float textHeight) const
{
    // The text height comes in measured at scale 1. At a screen width of 640, s is 2 and a height
    // of 42 gives 20 + 2 * 0.2 * 42 = 36.8; the 20 is a fixed allowance that does not scale.
    float const s = screenSize().x / 320.0f;
    return 20.0f + s * kSubtitleTextScale * textHeight;
}

void NotificationSingleton::_broadcastSubtitleShowing()
{
    Tavrin::Message showing(MESSAGE_CATEGORY, OM_SUBTITLE_SHOWING);
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(showing);
}

void NotificationSingleton::showSubtitle(std::string text, float duration, Tavrin::Color colour)
{
    // A panel held undrawn is not on screen, so the line shows.
    if (!GameSettings::subtitlesOn || (mCurrentNotification != nullptr && !noticesWait()))
        return;
    // Holds back the next notice until _stepSubtitle has faded this line out. The alphas are not
    // reset, so a line that replaces a visible one carries on at the current brightness.
    mSubtitleFinished = false;
    mSubtitleColor = colour;

    Tavrin::Vector2 const screen = screenSize();
    float const s = screen.x / 320.0f;
    Tavrin::BitmapFont* font = Tavrin::FontManager::getInstancePtr()->getFont("outlined");
    float textHeight = kUnmeasuredTextHeight;
    if (font != nullptr) {
        // Wrapping comes before measuring, so that the height covers all the lines the wrap
        // produces.
        text = font->wrapString(text, s * kSubtitleTextScale, screen.x * 0.99f);
        textHeight = font->measureString(text, 1.0f).y;
    }
    mSubtitleWidgetManager->setScreenSize(screen);
    // Sent before the layout so that a receiver answering at once with OM_RAISE_SUBTITLE has its
    // height used in the position below.
    _broadcastSubtitleShowing();

    float const h = _subtitleHeight(textHeight);
    mSubtitleLabel->setBaseSize(Tavrin::Vector2(screen.x, h));
    // With a screen height of 480 and h at 36.8 the centre lies at 461.6; an offset of 30 raises
    // it to 431.6.
    mSubtitleLabel->setLocalPosition(
        Tavrin::Vector2(screen.x * 0.5f, screen.y - h * 0.5f - static_cast<float>(mSubtitleHeightOffset)));
    mSubtitleLabel->_setTextTopLeft();
    mSubtitleLabel->reloadFont();
    mSubtitleLabel->setText(text);
    mSubtitleRemaining = std::max(duration, kMinimumSubtitleTime);
    mSubtitleLabel->setVisible(true);
}

void NotificationSingleton::hideSubtitle()
{
    // Harmless without a line on screen: the countdown only runs while a subtitle is unfinished,
    // and showSubtitle sets it afresh.
    mSubtitleRemaining = kHideSubtitleTime;
}

void NotificationSingleton::subtitleCallback(void* record)
{
    if (record == nullptr)
        return;
    auto const* played = static_cast<Tavrin::SoundManager::SubtitleCallbackParameters*>(record);
    Tavrin::Logger::printf("HVQ", Tavrin::Logger::LOG_TRACE, "SUBTITLE! Text[%s] Duration[%f]\n",
                           played->subtitleId.c_str(), played->duration);
    Tavrin::TextManager::SubtitleInfo const entry = Tavrin::TextManager::getSubtitle(played->subtitleId);
    Tavrin::Color colour = Tavrin::Color::White;
    auto found = mSpeakerColors.find(entry.characterName);
    if (found != mSpeakerColors.end())
        colour = found->second;
    mLastSubtitleText = entry.text;
    showSubtitle(entry.text, played->duration * kSubtitleTimeFactor, colour);
}

void NotificationSingleton::registerForSubtitles()
{
    // Replaces the callback the sound manager held before, so only the latest registration
    // receives subtitles.
    Tavrin::SoundManager::getInstancePtr()->mSubtitleCallback = Tavrin::SharedPtr<Tavrin::Callback>(
        new Tavrin::MemberCallback<NotificationSingleton>(this, &NotificationSingleton::subtitleCallback));
}

bool NotificationSingleton::messageRx(Tavrin::Message const& message)
{
    if (message.mId == OM_RAISE_SUBTITLE) {
        // A message without "height" leaves the offset as it was. The value also outlasts the
        // current line, as showSubtitle does not reset it.
        Tavrin::Property const* height = message.mProperties.getValueForKey("height");
        if (height != nullptr)
            mSubtitleHeightOffset = height->asInt();
    }
    return false;
}

void NotificationSingleton::_stepSubtitle(float dt)
{
    _broadcastSubtitleShowing();
    Tavrin::Vector2 const screen = screenSize();
    // A raised line is placed again in every step, so a new non-zero height moves it while it is
    // up.
    if (mSubtitleHeightOffset != 0) {
        Tavrin::BitmapFont* font = Tavrin::FontManager::getInstancePtr()->getFont("outlined");
        float const textHeight =
            font != nullptr ? font->measureString(mLastSubtitleText, 1.0f).y : kUnmeasuredTextHeight;
        mSubtitleWidgetManager->setScreenSize(screen);
        float const centreY =
            screen.y - _subtitleHeight(textHeight) * 0.5f - static_cast<float>(mSubtitleHeightOffset);
        mSubtitleLabel->setLocalPosition(Tavrin::Vector2(screen.x * 0.5f, centreY));
        mSubtitleLabel->_setTextTopLeft();
    }
    if (mSubtitleRemaining <= 0.0f)
        return;
    mSubtitleRemaining -= dt;
    float textTarget = 1.0f;
    float backgroundTarget = kBackgroundAlphaTarget;
    // The fade targets start from the steady values, so there is no jump: at 0.25 seconds left
    // they are 1.0 and 0.4, at 0.125 they are 0.5 and 0.2.
    if (mSubtitleRemaining <= kFadeTime) {
        textTarget = mSubtitleRemaining * 4.0f;
        backgroundTarget = mSubtitleRemaining * 4.0f * kBackgroundAlphaTarget;
    }
    float const gap = backgroundTarget - mBackgroundAlpha;
    // The background alone sets the direction for both alphas. That works because both rates cover
    // their range in 0.25 seconds: 0.4 at 1.6 per second and 1.0 at 4 per second. A step of 0.05
    // adds 0.08 and 0.2. Changing one rate or target alone would stop the text early or late.
    float const d = gap > 0.0f ? 1.0f : (gap < 0.0f ? -1.0f : 0.0f);
    mBackgroundAlpha = limited(mBackgroundAlpha + dt * 1.6f * d, backgroundTarget);
    mTextAlpha = limited(mTextAlpha + dt * 4.0f * d, textTarget);
    mSubtitleLabel->setTextColor(
        Tavrin::Color(mSubtitleColor.r, mSubtitleColor.g, mSubtitleColor.b, alphaByte(mTextAlpha)));
    mSubtitleLabel->setBGColor(Tavrin::Color(0, 0, 0, alphaByte(mBackgroundAlpha)));
    if (mSubtitleRemaining <= 0.0f) {
        mSubtitleLabel->setVisible(false);
        // update checks for waiting notices before it steps the subtitle, so the next notice
        // starts one frame later.
        mSubtitleFinished = true;
    }
}

// --- the voice-over download bar -----------------------------------------

void NotificationSingleton::rebuildVODownloadUI()
{
    // The old widgets go while their manager still exists. Until the build below has run, mVOLabel
    // and mVOBar point at destroyed widgets and must not be used.
    mVOWidgetManager->clearAndDestroyAllWidgets();
    mVOWidgetManager.reset(new Tavrin::WidgetManager(this, screenSize()));
    _buildVODownloadWidgets();
    // The new label is empty and hidden, so a running download needs its text and visibility
    // restored. The bar starts at 0 and gets mVOProgress back in the next _stepVODownload.
    if (mVODownloadActive) {
        Tavrin::PropertyList values;
        values.setValueForKey("s", Tavrin::Property(Tavrin::TextManager::getString("LANGUAGE_NAME")));
        mVOLabel->setText(
            Tavrin::StringHelper::formatString(Tavrin::TextManager::getString("DOWNLOADING_VO"), values));
        mVOLabel->setVisible(true);
        mVOBar->setVisible(true);
    }
}

void NotificationSingleton::_stepVODownload()
{
    if (mVODownloadActive) {
        mVOBar->updateValue(mVOProgress);
        mVOLabel->setVisible(true);
        mVOBar->setVisible(true);
    } else if (mVOIdleTimer > 1.0f) {
        // draw already skips these widgets once the download is inactive; this also marks them
        // invisible when the idle timer has passed one second.
        mVOLabel->setVisible(false);
        mVOBar->setVisible(false);
    }
}

} // namespace Varno
