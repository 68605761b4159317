// The cut-scene screen: its parameters, the show's pacing against the
// incoming transition, the title fade, the two-tap skip and the ways out.
#include "game/screens/ingame/Screen_PuppetShow.h"

#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/screens/ScreenManager.h"
#include "engine/sound/SoundEffectInstance.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/Widget_Canvas.h"
#include "engine/widgets/Widget_Label.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"
#include "game/app/VoiceController.h"
#include "platform/ovtv.h"

#include <GLES/gl.h>

#include <algorithm>

namespace Varno {

using Tavrin::Logger;

char const* const Screen_PuppetShow::LAYOUT_FILE = "/Varno/Data/SN_PuppetShow.xml";
// Compared with mShowFile letter by letter to tell whether the intro is playing, and also the file
// the intro button starts.
char const* const Screen_PuppetShow::INTRO_SHOW_FILE = "/PuppetShows/intro_01.ps";

namespace {

// Takes a share from 0 to 1, not a value up to 255: 0.5 gives 127, and anything outside the range
// is limited.
uint8_t channel(float f)
{
    int const v = static_cast<int>(255.0f * f);
    return static_cast<uint8_t>(std::min(255, std::max(0, v)));
}

float clamp01(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}

} // namespace

Screen_PuppetShow::Screen_PuppetShow() : ZephScreen(SCREEN_TYPE) {}

Screen_PuppetShow::~Screen_PuppetShow() = default;

// Takes the show's file, soundtrack and title from the parameters, where a key left out keeps the
// member's present value. The soundtrack and the file check both answer through callbacks to this
// object, and neither callback relies on the other having come first.
void Screen_PuppetShow::loadPropertyList(Tavrin::PropertyList const& parameters)
{
    if (Tavrin::Property const* file = parameters.getValueForKey("PuppetShowFile"))
        mShowFile = file->asString();
    if (Tavrin::Property const* soundtrack = parameters.getValueForKey("SoundtrackID")) {
        mSoundtrackGroup = soundtrack->asInt();
        Tavrin::SoundManager::getInstancePtr()->newSoundFromGroup(
            mSoundtrackGroup,
            Tavrin::SharedPtr<Tavrin::Callback>(
                new Tavrin::MemberCallback<Screen_PuppetShow>(this, &Screen_PuppetShow::_gotSoundtrack)),
            Tavrin::PropertyList());
    }
    if (Tavrin::Property const* title = parameters.getValueForKey("TitleText")) {
        mTitleText = title->asString();
        // The default stands unless a duration is given. A duration without a title text is not
        // read, and a value of 0 or less means no title to the rest of the class.
        mTitleDuration = DEFAULT_TITLE_DURATION;
        if (Tavrin::Property const* duration = parameters.getValueForKey("TitleDuration"))
            mTitleDuration = duration->asFloat();
    }
    // Set before asking: a missing file clears it again in the answer.
    mHoldTransition = true;
    Tavrin::FileManager::getInstancePtr()->fileExists(
        mShowFile,
        Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<Screen_PuppetShow>(this, &Screen_PuppetShow::_fileExists)),
        parameters, Tavrin::FileManager::PLATFORM_TAGGED_FIRST);
}

void Screen_PuppetShow::_fileExists(void* record)
{
    auto const* answer = static_cast<Tavrin::FileManager::FileExistsCallbackParameters const*>(record);
    if (answer != nullptr && answer->exists) {
        // The answer's path is used and not mShowFile, because the lookup tries platform-tagged
        // names first and may have found the file under another name.
        mShow.init(answer->path);
        return;
    }
    Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_PuppetShow: no show file '%s'; to the chapter select",
                   mShowFile.c_str());
    // The hold is released because no show will load to end it. Setting mFinished keeps update and
    // a second tap from leaving again after this.
    mHoldTransition = false;
    mFinished = true;
    ScreenSettings::goChapterSelect(false, Tavrin::PropertyList());
}

void Screen_PuppetShow::_gotSoundtrack(void* record)
{
    auto const* loaded = static_cast<Tavrin::SoundManager::SoundEffectInstanceLoadedParameters const*>(record);
    if (loaded == nullptr)
        return;
    // Kept here as well as given to the show, so exit can stop it and free its group. If loading
    // failed, the show simply gets no soundtrack.
    mSoundtrack = loaded->instance;
    mShow.setSoundtrack(mSoundtrack);
}

// Builds the widgets, starts the show, and then silences the music and voices of the screen
// before. The flag set here is cleared in exit, so the two must stay paired.
void Screen_PuppetShow::enter()
{
    OVTV_LOG_DBGPrint("[Screen_PuppetShow] enter %s\n", mShowFile.c_str());
    GameSettings::inPuppetShow = true;
    _buildUI();
    mShow.start();
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    sounds->stopMusic();
    VoiceController::getInstancePtr()->stopVoices();
    if (GameSettings::musicOn)
        sounds->setMusicVolume(GC::MUSIC_VOL);
}

void Screen_PuppetShow::_buildUI()
{
    // No callback is given, and the lines below look widgets up straight away, so this relies on
    // the layout being built when the call returns.
    Tavrin::WidgetHelper::loadWidgetsXML(LAYOUT_FILE, &widgetManager(), Tavrin::SharedPtr<Tavrin::Callback>());
    // During the intro itself the button would only start it over.
    if (mShowFile == INTRO_SHOW_FILE) {
        if (Tavrin::Widget* intro = widgetManager().getWidget(PW_INTRO))
            intro->setVisible(false);
    }
    if (mTitleDuration <= 0.0f)
        return;
    auto* title = dynamic_cast<Tavrin::Widget_Label*>(widgetManager().getWidget(PW_TITLE));
    if (title == nullptr) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_PuppetShow: the layout has no title label %d",
                       PW_TITLE);
        return;
    }
    title->setText(mTitleText);
    title->setVisible(true);
}

void Screen_PuppetShow::exit()
{
    // The sound is stopped, and both this screen's pointer and the show's are emptied, before its
    // group is freed; freeing first would leave them holding a sound of a freed group.
    if (!mSoundtrack.isNull()) {
        mSoundtrack->stop();
        mSoundtrack = Tavrin::SharedPtr<Tavrin::SoundEffectInstance>();
        mShow.setSoundtrack(mSoundtrack);
        Tavrin::SoundManager::getInstancePtr()->freeGroup(mSoundtrackGroup, true);
    }
    GameSettings::inPuppetShow = false;
}

// Another screen on top pauses the show, and regainedTop resumes it from there. The title follows
// along, as it reads the show's clock.
void Screen_PuppetShow::beingStacked()
{
    ZephScreen::beingStacked();
    mShow.pause();
}

void Screen_PuppetShow::regainedTop()
{
    mShow.resume();
}

void Screen_PuppetShow::recreateGraphicsContext()
{
    ZephScreen::recreateGraphicsContext();
    mShow.recreateGraphicsContext();
}

void Screen_PuppetShow::update(float elapsedSeconds, bool)
{
    widgetManager().update(elapsedSeconds);
    if (Tavrin::ScreenManager::isTransitioning()) {
        // Loading goes on a node per update; playback crawls until the picture shows.
        mShow.update(0.01f * elapsedSeconds);
        // The screen reports itself ready once loading is complete. At a hundredth of the speed, a
        // second of transition costs the show just 0.01 seconds.
        if (mShow.isLoaded() && !mReadyForTransition)
            mReadyForTransition = true;
        return;
    }
    // The show's update stands first in the condition, so it runs on even after mFinished is set.
    // The flag then makes sure that the end of the show and a skip do not both leave the screen.
    if (!mShow.update(elapsedSeconds) && !mFinished) {
        mFinished = true;
        OVTV_LOG_DBGPrint("[Screen_PuppetShow] finished\n");
        _leaveForChapterSelect();
    }
    _updateTitle();
    if (mSkipHintTimer > 0.0f) {
        mSkipHintTimer -= elapsedSeconds;
        // Once the time is up the hint goes, and the timer left below zero makes the next tap
        // count as a first one again.
        if (mSkipHintTimer <= 0.0f) {
            if (Tavrin::Widget* hint = widgetManager().getWidget(PW_SKIP_HINT))
                hint->setVisible(false);
        }
    }
}

void Screen_PuppetShow::_updateTitle()
{
    if (mTitleDuration <= 0.0f)
        return;
    auto* title = dynamic_cast<Tavrin::Widget_Label*>(widgetManager().getWidget(PW_TITLE));
    if (title == nullptr)
        return;
    // The show's clock and not the screen's: it stands still while the show is paused and crawls
    // during the transition, so the title keeps step with the picture.
    float const t = mShow.getTime();
    if (t >= mTitleDuration) {
        title->setVisible(false);
        return;
    }
    if (t < 0.5f || t > mTitleDuration - 0.5f) {
        // Half a second of fading at either end. For a title of 4 seconds, both 0.25 and 3.75 give
        // 0.5, which becomes a channel value of 127.
        float const f = t < 0.5f ? clamp01(2.0f * t) : clamp01(2.0f * (mTitleDuration - t));
        uint8_t const v = channel(f);
        // Colour and alpha fade together because draw blends with GL_ONE, which expects colours
        // already multiplied by their alpha.
        title->setTextColor(Tavrin::Color(v, v, v, v));
    } else {
        title->setTextColor(Tavrin::Color::White);
    }
}

// Layer 0 draws nothing. The show goes first and the widgets over it, so the title and the skip
// hint stay in front. The projection is set for the widgets after the show has drawn, and the
// flush sends out the batch before the method returns.
void Screen_PuppetShow::draw(int layer)
{
    if (layer == 0)
        return;
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mShow.draw();
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    Tavrin::SpriteBatch& batch = spriteBatch();
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    Tavrin::GraphicsGL::loadScreenProjection(screen.x, screen.y);
    widgetManager().drawLayerRange(batch, 0, -1);
    batch.flush();
}

void Screen_PuppetShow::handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget*)
{
    if (widgetId == PW_INTRO) {
        Tavrin::PropertyList intro;
        intro.setValueForKey("PuppetShowFile", Tavrin::Property(std::string(INTRO_SHOW_FILE)));
        intro.setValueForKey("SoundtrackID", Tavrin::Property(GC::PUPPET_SHOW_SOUNDTRACK_GROUP));
        // Restarts this screen type's flow with the intro's own file and soundtrack, leaving
        // mFinished alone, as this is no skip.
        ScreenSettings::refreshStack(intro, 0, true);
        return;
    }
    if (widgetId != PW_CANVAS || ret.intValue1 != Tavrin::Widget_Canvas::EVENT_TAP)
        return;
    // The first tap shows the hint and starts its timer; a second tap while it runs skips the
    // show. A tap after it has run out starts over.
    if (mSkipHintTimer < 0.0f) {
        mSkipHintTimer = SKIP_HINT_TIME;
        if (Tavrin::Widget* hint = widgetManager().getWidget(PW_SKIP_HINT))
            hint->setVisible(true);
        return;
    }
    if (mFinished)
        return;
    // Set before leaving, so that update does not leave a second time if the show ends during the
    // way out.
    mFinished = true;
    OVTV_LOG_DBGPrint("[Screen_PuppetShow] skipped\n");
    VoiceController::getInstancePtr()->stopVoices();
    _leaveForChapterSelect();
}

void Screen_PuppetShow::_leaveForChapterSelect()
{
    ScreenSettings::goChapterSelect(false, Tavrin::PropertyList());
}

// Goes to the level select, unlike the end of the show or a skip, which go to the chapter select.
// Presses during a transition are dropped, and the flag lets one press through, so repeated ones
// do not ask for the change again.
void Screen_PuppetShow::backKeyPressed()
{
    if (Tavrin::ScreenManager::isTransitioning() || mBackKeyTaken)
        return;
    mBackKeyTaken = true;
    ScreenSettings::goLevelSelect(false);
}

void Screen_PuppetShow::backButtonOnRemotePressed()
{
    backKeyPressed();
}

} // namespace Varno
