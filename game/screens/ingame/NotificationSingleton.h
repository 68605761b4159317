// The notification overlay drawn over every screen: queued notice panels
// shown one at a time by priority, achievement unlocks, the voice-over
// subtitle line, the voice-over download bar and the busy indicator. It also
// steps the voice controller once per frame.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/MessageReceiver.h"
#include "engine/core/Noncopyable.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/Texture.h"
#include "engine/widgets/WidgetManagerEventHandler.h"

#include <deque>
#include <map>
#include <memory>
#include <queue>
#include <string>

namespace Tavrin {
class WidgetManager;
class Widget_Label;
class Widget_ProgressBar;
} // namespace Tavrin

namespace Varno {

class Notification;

class NotificationSingleton : public Tavrin::WidgetManagerEventHandler,
                              public Tavrin::MessageReceiver,
                              private Tavrin::Utilities::noncopyable_::noncopyable {
public:
    // One queued notice.
    struct NotificationData {
        std::string text;
        float duration;
        int priority;
        std::string type;

        // The queue hands out the largest priority value first.
        struct NotificationCompare {
            bool operator()(NotificationData const& a, NotificationData const& b) const
            {
                return a.priority < b.priority;
            }
        };
    };

    static constexpr Tavrin::MessageCategory MESSAGE_CATEGORY = 16;
    // The current priority while no notice shows.
    static constexpr int NO_PRIORITY = 100000000;
    // Achievement unlocks always use this template.
    static constexpr char const* STANDARD_TEMPLATE = "standard";

    enum OverlayMessage : int { OM_SUBTITLE_SHOWING = 106, OM_RAISE_SUBTITLE = 107 };
    // Widget ids in the overlay's own widget managers.
    enum SubtitleWidget : int { SW_LABEL = 0 };
    enum VODownloadWidget : int { VOW_LABEL = 0, VOW_BAR = 1 };

    // Created on first use, destroyed at program exit.
    static NotificationSingleton* getInstancePtr();
    // A fresh start: the instance goes, the next getInstancePtr makes a new one.
    static void destroyInstance();
    // Lets GameSettings::reloadGameFonts tell the overlay, from the library below.
    static void installFontsReloadedCallback();
    // The screen manager's post-update, post-draw and first-touch hooks and the
    // achievement manager's notification callback, each replacing the one before.
    static void installHooks();

    // Queues a notice; never shows anything itself. A smaller priority value
    // than the notice on screen sends that one out at once.
    void notify(std::string const& text, std::string const& type, float duration, int priority);
    // Hook targets: an AchievementManager::NotificationCallbackParameters, a
    // float time step, nothing, a ScreenManager::FirstResponderCallbackParameters.
    void notifyAchievement(void* record);
    void update(void* record);
    void draw(void* record);
    void touchFirstResponder(void* record);

    void reloadFont();
    void reloadWidgets();

    // The templates by type name; the overlay owns them. Adding under a name in
    // use deletes the one it replaces.
    void addTemplate(std::string const& type, Notification* notification);
    Notification* getTemplate(std::string const& type) const;
    // Deletes every template; a notice on screen ends with them.
    void clearTemplates();
    void clearQueue();
    size_t getQueueSize() const { return mQueue.size(); }
    Notification* getCurrentNotification() const { return mCurrentNotification; }
    std::string const& getCurrentType() const { return mCurrentType; }
    int getCurrentPriority() const { return mCurrentPriority; }

    // Nothing here switches it on; a caller that waits on something does.
    void setBusyIndicatorActive(bool active) { mBusyActive = active; }
    bool isBusyIndicatorActive() const { return mBusyActive; }
    Tavrin::Vector2 const& getBusyIndicatorPosition() const { return mBusyPosition; }
    Tavrin::Vector2 const& getBusyIndicatorShownPosition() const { return mBusyShownPosition; }
    Tavrin::Vector2 const& getBusyIndicatorHiddenPosition() const { return mBusyHiddenPosition; }
    Tavrin::Vector2 const& getBusyIndicatorSize() const { return mBusySize; }
    float getBusyIndicatorAngle() const { return mBusyAngle; }
    float getBusyTimer() const { return mBusyTimer; }
    // Asks for the hero and the menu screen to be built again at the next
    // draw over a menu screen.
    void setReloadRequest(bool on) { mReloadRequest = on; }
    bool isReloadRequested() const { return mReloadRequest; }

    // Subtitles.
    void showSubtitle(std::string text, float duration, Tavrin::Color colour);
    // The line fades out within 0.1 s.
    void hideSubtitle();
    void subtitleCallback(void* record);
    void registerForSubtitles();
    bool messageRx(Tavrin::Message const& message) override;
    // The in-game screen clears it when it resumes its sounds.
    void setSubtitleFinished(bool finished) { mSubtitleFinished = finished; }
    bool isSubtitleFinished() const { return mSubtitleFinished; }
    float getSubtitleRemainingTime() const { return mSubtitleRemaining; }
    int getSubtitleHeightOffset() const { return mSubtitleHeightOffset; }
    std::string const& getLastSubtitleText() const { return mLastSubtitleText; }
    Tavrin::Color const& getSubtitleColor() const { return mSubtitleColor; }
    Tavrin::Widget_Label* getSubtitleLabel() const { return mSubtitleLabel; }

    // The voice-over download bar. Whoever drives a download sets both and
    // calls rebuildVODownloadUI to refresh the label's text.
    void rebuildVODownloadUI();
    void setVODownloadActive(bool active) { mVODownloadActive = active; }
    bool isVODownloadActive() const { return mVODownloadActive; }
    void setVODownloadProgress(float progress) { mVOProgress = progress; }
    Tavrin::Widget_Label* getVOLabel() const { return mVOLabel; }
    Tavrin::Widget_ProgressBar* getVOBar() const { return mVOBar; }

private:
    NotificationSingleton();
    ~NotificationSingleton() override;
    friend struct std::default_delete<NotificationSingleton>;

    static void _fontsReloaded(void* parameters);
    void _startNextNotice();
    void _endCurrentNotice();
    void _stepBusyIndicator(float dt, float step);
    void _stepVODownload();
    void _stepSubtitle(float dt);
    void _buildVODownloadWidgets();
    void _buildSubtitleLabel();
    void _serveReloadRequest();
    void _broadcastSubtitleShowing();
    // The label's height for a measured text height, and where its centre goes.
    float _subtitleHeight(float textHeight) const;

    static std::unique_ptr<NotificationSingleton>& _instanceSlot();

    std::priority_queue<NotificationData, std::deque<NotificationData>, NotificationData::NotificationCompare> mQueue;
    std::map<std::string, Notification*> mTemplates;
    Notification* mCurrentNotification = nullptr;
    std::string mCurrentType;
    int mCurrentPriority = NO_PRIORITY;
    bool mReloadRequest = false;
    Tavrin::SpriteBatch mSpriteBatch;

    Tavrin::SharedPtr<Tavrin::Texture> mBusyTexture;
    Tavrin::Vector2 mBusyShownPosition;
    Tavrin::Vector2 mBusyHiddenPosition;
    Tavrin::Vector2 mBusyPosition;
    Tavrin::Vector2 mBusySize;
    float mBusyAngle = 0.0f;
    bool mBusyActive = false;
    float mBusyTimer = 1.0f;

    std::unique_ptr<Tavrin::WidgetManager> mSubtitleWidgetManager;
    Tavrin::Widget_Label* mSubtitleLabel = nullptr;
    float mSubtitleRemaining = 0.0f;
    Tavrin::Color mSubtitleColor = Tavrin::Color(0, 0, 0, 255);
    float mBackgroundAlpha = 0.0f;
    float mTextAlpha = 0.0f;
    // Set from the start, so notices do not wait for a first subtitle that may never come.
    bool mSubtitleFinished = true;
    int mSubtitleHeightOffset = 0;
    std::string mLastSubtitleText;
    std::map<std::string, Tavrin::Color> mSpeakerColors;

    bool mVODownloadActive = false;
    float mVOProgress = 0.0f;
    float mVOIdleTimer = 1.0f;
    std::unique_ptr<Tavrin::WidgetManager> mVOWidgetManager;
    Tavrin::Widget_Label* mVOLabel = nullptr;
    Tavrin::Widget_ProgressBar* mVOBar = nullptr;
};

} // namespace Varno
