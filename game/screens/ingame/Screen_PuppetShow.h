// The cut-scene screen (type 523): plays one puppet show full screen with its
// soundtrack and an optional fading title, holds the incoming transition until
// the show has loaded, skips on a second tap and leaves for the chapter select
// when the show ends.
#pragma once

#include "engine/core/SharedPtr.h"
#include "game/app/ZephScreen.h"
#include "game/screens/ingame/ParallaxPuppetShow.h"

#include <string>

namespace Tavrin {
class SoundEffectInstance;
}

namespace Varno {

class Screen_PuppetShow : public ZephScreen {
public:
    static constexpr unsigned int SCREEN_TYPE = 523;
    static char const* const LAYOUT_FILE;
    // The show the intro widget restarts the stack with.
    static char const* const INTRO_SHOW_FILE;
    // Seconds the skip hint shows after the first tap; a second tap within them skips.
    static constexpr float SKIP_HINT_TIME = 2.0f;
    // Seconds a title shows when its parameters give no duration.
    static constexpr float DEFAULT_TITLE_DURATION = 3.0f;

    enum PuppetShowWidget : int { PW_CANVAS = 0, PW_INTRO = 1, PW_TITLE = 2, PW_SKIP_HINT = 3 };

    Screen_PuppetShow();
    ~Screen_PuppetShow() override;

    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    void enter() override;
    void exit() override;
    void beingStacked() override;
    void regainedTop() override;
    void recreateGraphicsContext() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void backButtonOnRemotePressed() override;
    void handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;

    void _buildUI() override;
    void _fileExists(void* record);
    void _gotSoundtrack(void* record);

    ParallaxPuppetShow const& getShow() const { return mShow; }
    std::string const& getShowFile() const { return mShowFile; }
    float getSkipHintTimer() const { return mSkipHintTimer; }
    float getTitleDuration() const { return mTitleDuration; }
    bool isFinished() const { return mFinished; }

private:
    void _leaveForChapterSelect();
    void _updateTitle();

    ParallaxPuppetShow mShow;
    float mSkipHintTimer = -1.0f; // seconds; negative while the hint is not armed
    bool mFinished = false;
    int mSoundtrackGroup = -1;
    Tavrin::SharedPtr<Tavrin::SoundEffectInstance> mSoundtrack;
    std::string mTitleText;
    float mTitleDuration = 0.0f; // seconds
    std::string mShowFile;
    bool mBackKeyTaken = false;
};

} // namespace Varno
