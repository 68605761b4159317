// The results pop-up: its layout and filling, the widget animator, the tube,
// the wind, the notices, the characters, the hand-over to the in-game screen,
// and the buttons and social replies.
#include "game/screens/ingame/Screen_Popup.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationEventCallbackParameters.h"
#include "engine/animation/AnimationManager.h"
#include "engine/animation/CharacterManager.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/core/AABB.h"
#include "engine/core/Achievement.h"
#include "engine/core/AchievementManager.h"
#include "engine/core/BroadcastManager.h"
#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/Message.h"
#include "engine/core/PlatformManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/StringHelper.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/WidgetType.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/app/VoiceController.h"
#include "game/fluids/SeaweedStrand.h"
#include "game/screens/ingame/Screen_Dialogue.h"
#include "game/screens/ingame/Screen_Game.h"
#include "platform/ovtv.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Varno {

using Tavrin::Logger;
using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Vector2;

float Screen_Popup::INTRO_DURATION = GC::DEFAULT_TRANSITION_FADE_LENGTH;

namespace {

constexpr Tavrin::MessageCategory kCategory = 16;
constexpr int kHeroActorId = 1000;
constexpr float kPi = 3.14159265358979f;
char const* const kLayout = "/Varno/Data/SN_Popup.xml";
char const* const kSecretLayout = "/Varno/Data/SN_Popup_Secret.xml";
char const* const kBonusLayout = "/Varno/Data/SN_Popup_Bonus.xml";
char const* const kWindTexture = "/Varno/Textures/particle_wind_ribbon_4.png";
char const* const kRopeTexture = "/Varno/Textures/white.png";
char const* const kRopeBone = "ikBoneName123";
// Of the notice timeline: the fade length, and the timer value from which a
// notice starts to fade in.
constexpr float kNoticeFade = 0.7f;
constexpr float kNoticeFadeInFrom = 2.8f;
constexpr float kFirstNoticeTimer = 5.0f;
// The rope's pull and the like label's wrap.
constexpr float kRopeSway = 10.0f;
constexpr float kRopeDamping = 0.98f;
constexpr float kLikeWrap = 0.9f;
constexpr float kShrunkCaptionHeight = 0.675f;
constexpr float kDesignDiagonalFallback = 1.0f;
// Bytes of the like label's text, its terminator included.
constexpr size_t kLikeTextBytes = 512;

template <class T>
Tavrin::SharedPtr<Tavrin::Callback> memberCallback(T* object, void (T::*method)(void*))
{
    return Tavrin::static_pointer_cast<Tavrin::Callback>(
        Tavrin::SharedPtr<Tavrin::MemberCallback<T>>(new Tavrin::MemberCallback<T>(object, method)));
}

float clamp01(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}

uint8_t channel(float v)
{
    int const value = static_cast<int>(v);
    return static_cast<uint8_t>(std::min(255, std::max(0, value)));
}

Tavrin::Color scaled(Tavrin::Color const& colour, float factor)
{
    return Tavrin::Color(channel(float(colour.r) * factor), channel(float(colour.g) * factor),
                         channel(float(colour.b) * factor), channel(float(colour.a) * factor));
}

Vector2 drawnSize(Tavrin::Widget const* widget)
{
    Vector2 const scale = widget->getLocalScale();
    return Vector2(scale.x * widget->getBaseSize().x, scale.y * widget->getBaseSize().y);
}

float ease(float t)
{
    return (1.0f - std::cos(kPi * t)) / 2.0f;
}

float random01(float scale)
{
    return float(std::rand() % 10001) * scale;
}

int intKey(PropertyList const& list, char const* key)
{
    Property const* value = list.getValueForKey(key);
    return value != nullptr ? value->asInt() : 0;
}

std::string text(std::string const& id)
{
    return Tavrin::TextManager::getString(id);
}

bool isLanguage(std::initializer_list<Tavrin::Language> languages)
{
    Tavrin::Language const current = Tavrin::TextManager::getCurrentLanguage();
    return std::find(languages.begin(), languages.end(), current) != languages.end();
}

// An unchanged text is left alone, so a counter that has stopped costs no re-measure.
void setWidgetText(Tavrin::Widget* widget, char const* value)
{
    if (auto* label = dynamic_cast<Tavrin::Widget_Label*>(widget)) {
        if (label->getText() != value)
            label->setText(value);
    } else if (auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(widget)) {
        if (button->getText() == value)
            return;
        button->setText(value);
        button->_resizeFont();
    }
}

void setWidgetText(Tavrin::Widget* widget, std::string const& value)
{
    setWidgetText(widget, value.c_str());
}

} // namespace

Screen_Popup::Screen_Popup() : ZephScreen(SCREEN_TYPE), Tavrin::MessageReceiver(kCategory)
{
    mDrawPauseTimer = INTRO_DURATION;
}

Screen_Popup::~Screen_Popup()
{
    if (mListenedVarno != nullptr)
        mListenedVarno->unregisterAnimationEventCallback(this);
    if (mVilm)
        mVilm->unregisterAnimationEventCallback(this);
    if (mPuffwicke)
        mPuffwicke->unregisterAnimationEventCallback(this);
    mBalloonStringAnchor = nullptr;
    mBalloonString.reset();
    mPuffwicke.reset();
    mVilm.reset();
    mWindParticles.reset();
    mAnimations.clear();
}

Tavrin::Widget* Screen_Popup::_widget(int id)
{
    return widgetManager().getWidget(id);
}

Tavrin::Widget_Label* Screen_Popup::_label(int id)
{
    return dynamic_cast<Tavrin::Widget_Label*>(_widget(id));
}

Tavrin::Widget* Screen_Popup::_required(int id, char const* step)
{
    Tavrin::Widget* widget = _widget(id);
    if (widget == nullptr && std::find(mMissingWidgets.begin(), mMissingWidgets.end(), id) == mMissingWidgets.end()) {
        mMissingWidgets.push_back(id);
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Popup: the layout has no widget %d; %s skipped",
                       id, step);
    }
    return widget;
}

Screen_Game* Screen_Popup::_gameScreen() const
{
    return dynamic_cast<Screen_Game*>(Tavrin::ScreenManager::getScreenWithName(ST_GAME));
}

float Screen_Popup::_diagonalRatio() const
{
    Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;
    Vector2 const design = Tavrin::ScreenCoord::sDesignRes;
    float const designDiagonal = std::sqrt(design.x * design.x + design.y * design.y);
    float const diagonal = std::sqrt(screen.x * screen.x + screen.y * screen.y);
    return designDiagonal > 0.0f ? diagonal / designDiagonal : kDesignDiagonalFallback;
}

void Screen_Popup::loadPropertyList(PropertyList const& parameters)
{
    if (Property const* v = parameters.getValueForKey("Stars"))
        mStars = v->asInt();
    if (Property const* v = parameters.getValueForKey("BonusTime"))
        mBonusTime = v->asInt();
    if (Property const* v = parameters.getValueForKey("ScoreStars"))
        mScoreStars = v->asInt();
    if (Property const* v = parameters.getValueForKey("ScoreTime"))
        mScoreTime = v->asInt();
    if (Property const* v = parameters.getValueForKey("ScoreOverflow"))
        mScoreOverflow = v->asInt();
    if (Property const* v = parameters.getValueForKey("IsHighScore"))
        mIsHighScore = v->asInt() != 0;
    if (Property const* v = parameters.getValueForKey("LocationTag"))
        mLocationTag = v->asString();
    if (Property const* v = parameters.getValueForKey("CollectibleID"))
        mCollectibleID = v->asString();
    mIsBonus = false;
    if (Property const* v = parameters.getValueForKey("IsBonus"))
        mIsBonus = v->asInt() == 1;
    mIsSecret = false;
    if (Property const* v = parameters.getValueForKey("IsSecret"))
        mIsSecret = v->asInt() == 1;
    if (Property const* v = parameters.getValueForKey("VarnoHeadUp"))
        mVarnoHeadUp = v->asInt() == 1;
}

void Screen_Popup::enter()
{
    GameSettings::levelOn = false;
    VoiceController::getInstancePtr()->stopVoices();
    Tavrin::SoundManager::getInstancePtr()->stopAllSoundChannels();
    Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;

    if (mIsBonus) {
        float const r = _diagonalRatio();
        mVilm.reset(new Tavrin::SkeletonActor());
        mVilm->loadSkeletonWithAnimationDescriptions("VILM_POPUP", "/Varno/Skeletons/vilm_puffwicke.skeleton",
                                                     "/Varno/Animations/vilm_puffwicke.xml");
        mVilm->init(Vector2(0.5f * screen.x, 0.775f * screen.y), std::string(), Vector2(r, r), true);
        mPuffwicke.reset(new Tavrin::SkeletonActor());
        mPuffwicke->loadSkeletonWithAnimationDescriptions("Puffwicke", "/Varno/Skeletons/puffwicke.skeleton",
                                                          "/Varno/Animations/puffwicke.xml");
        mPuffwicke->init(Vector2(0.5f * screen.x, 0.45f * screen.y), std::string(), Vector2(r, r), true);
        if (mVilm->getSkeleton() == nullptr)
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Popup: no villain rig \"VILM_POPUP\"");
        Tavrin::Skeleton* balloon = mPuffwicke->getSkeleton();
        if (balloon == nullptr)
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Popup: no balloon rig \"Puffwicke\"");
        mBalloonStringAnchor = balloon != nullptr ? balloon->getNode(kRopeBone) : nullptr;
        if (mBalloonStringAnchor != nullptr) {
            mBalloonString.reset(new SeaweedStrand());
            if (mBalloonString->init(STRING_WIDTH_PIXELS, STRING_PERCENT_SCREEN_HEIGHT * screen.y,
                                     int(STRING_NUM_SEGMENTS), mBalloonStringAnchor->getWorldPosition(),
                                     STRING_PARTICLE_MASS, 0.0f, Vector2(0.0f, 1.0f))) {
                mBalloonString->setTexture(Tavrin::TextureManager::getInstancePtr()->getTexture(kRopeTexture));
                mBalloonString->setGravity(GC::GRAVITY_MAG * 5.0f * Tavrin::ScreenCoord::sResConvert.y);
                mBalloonString->setSwayForce(kRopeSway);
                mBalloonString->setDampingFactor(kRopeDamping);
            } else {
                mBalloonString.reset();
            }
        } else if (balloon != nullptr) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "Screen_Popup: the balloon has no bone %s; no rope",
                           kRopeBone);
        }
    } else {
        Tavrin::CharacterManager* characters = Tavrin::CharacterManager::getInstancePtr();
        mVarno = characters->getSkeletonActorWithID(kHeroActorId);
        if (mVarno == nullptr) {
            mVarno = characters->createSkeletonActorWithID(kHeroActorId);
            if (mVarno != nullptr) {
                mVarno->loadSkeletonWithAnimationDescriptions("VARNO", "/Varno/Skeletons/varno-skel.skeleton",
                                                              "/Varno/Animations/varno-skel.xml");
                mVarno->update(0.0f);
            }
        }
        if (mVarno != nullptr) {
            mVarno->registerAnimationEventCallback(this, memberCallback(this, &Screen_Popup::_animationEventCallback));
            mListenedVarno = mVarno;
        }
    }

    _buildUI();

    mWindParticles.reset(new Tavrin::RibbonParticleSet<10>(MAX_FAN_PARTICLES));
    mWindParticles->setDamping(0.02f);
    mWindTexture = Tavrin::TextureManager::getInstancePtr()->getTexture(kWindTexture);

    {
        Tavrin::DatabaseIterator music(GC::SettingsFieldNames[1], "Settings",
                                       GC::SettingsFieldNames[0] + " = " + Tavrin::DatabaseManager::quote("MusicOn"));
        Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
        if (!music.next()) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "Screen_Popup: no MusicOn setting; no music");
        } else if (music.getBoolAtIndex(0) && sounds->getCurrentMusicGroup() != 1) {
            sounds->setMusicVolume(GC::MUSIC_VOL);
            sounds->playMusicFromGroup(1, false);
        }
    }

    Tavrin::SoundManager::getInstancePtr()->newSoundFromGroup(PS_RESULTS, memberCallback(this, &Screen_Popup::_gotSE),
                                                              PropertyList());
}

void Screen_Popup::exit()
{
    GameSettings::levelOn = true;
    if (!mResultsSound.isNull() && mResultsSound->getState() == Tavrin::SoundEffectInstance::STATE_PLAYING)
        mResultsSound->stop();
}

void Screen_Popup::_gotSE(void* record)
{
    auto const* loaded = static_cast<Tavrin::SoundManager::SoundEffectInstanceLoadedParameters*>(record);
    if (loaded == nullptr || loaded->group != PS_RESULTS)
        return;
    mResultsSound = loaded->instance;
    if (mResultsSound.isNull()) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "Screen_Popup: sound group %d gave no sound", PS_RESULTS);
        return;
    }
    mResultsSound->play(1.0f);
}

void Screen_Popup::recreateGraphicsContext()
{
    if (!mRenderBuffer.isNull())
        mRenderBuffer->invalidate();
    ZephScreen::recreateGraphicsContext();
    if (Tavrin::Widget* frame = _widget(PW_VILLAIN_FRAME)) {
        float const factor = Tavrin::PlatformManager::getInstancePtr()->getRenderScale();
        Vector2 const size = drawnSize(frame);
        _setupRenderBuffer(int(size.x * factor), int(size.y * factor));
    }
}

void Screen_Popup::beingStacked()
{
    ZephScreen::beingStacked();
    if (!mResultsSound.isNull() && mResultsSound->getState() == Tavrin::SoundEffectInstance::STATE_PLAYING)
        mResultsSound->pause();
}

void Screen_Popup::regainedTop()
{
    mButtonPressed = false;
    mExiting = false;
    if (!mResultsSound.isNull() && mResultsSound->getState() == Tavrin::SoundEffectInstance::STATE_PAUSED)
        mResultsSound->resume();
}

void Screen_Popup::touchMoved(int finger, Vector2 position, Vector2 previousPosition)
{
    ZephScreen::touchMoved(finger, position, previousPosition);
}

void Screen_Popup::_buildUI()
{
    char const* layout = mIsBonus ? kBonusLayout : (mIsSecret ? kSecretLayout : kLayout);
    mLayoutBuilt = false;
    Tavrin::WidgetHelper::loadWidgetsXML(layout, &widgetManager(),
                                         memberCallback(this, &Screen_Popup::_finishedLoadingWidgets));
}

void Screen_Popup::_setupRenderBuffer(int width, int height)
{
    mRenderBuffer = Tavrin::SharedPtr<Tavrin::RenderTexture2D>();
    if (width <= 0 || height <= 0) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Popup: no villain picture of %d x %d", width,
                       height);
        return;
    }
    mRenderBuffer = Tavrin::createRenderTexture2D(unsigned(width), unsigned(height), Tavrin::RenderTexture2D::BF_RGBA4444);
}

void Screen_Popup::_addSlideRecord(Tavrin::Widget* widget, float delay, float duration, Vector2 const& direction)
{
    AnimationInformation& record = mAnimations[widget];
    record.delay = delay;
    record.duration = duration;
    record.direction = direction;
    record.types.assign(1, ANIM_SLIDE);
}

void Screen_Popup::_finishedLoadingWidgets(void* built)
{
    if (built == nullptr || !*static_cast<bool*>(built)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Popup: the layout could not be built");
        return;
    }
    mLayoutBuilt = true;
    Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;

    // 1. Stars.
    for (int id : {int(PW_LIKE), int(PW_LIKE_LABEL)})
        if (Tavrin::Widget* widget = _widget(id))
            widget->setVisible(false);
    Tavrin::Widget* starSize = _required(PW_STAR_SIZE, "the stars' size");
    for (int i = 0; i < 3; ++i) {
        Tavrin::Widget* star = _required(PW_STAR_FIRST + i, "a star");
        if (star == nullptr)
            continue;
        if (i < mStars) {
            star->setLocalScale(Vector2(1.0f, 1.0f));
            if (starSize != nullptr)
                star->setBaseSize(starSize->getBaseSize());
        } else {
            star->setVisible(false);
        }
    }

    // 2. Star title.
    static char const* const kTitles[] = {"ZERO_STAR_WIN", "ONE_STAR_WIN", "TWO_STAR_WIN", "THREE_STAR_WIN"};
    if (Tavrin::Widget* title = _required(PW_STAR_TITLE, "the star title"))
        setWidgetText(title, text(kTitles[mStars >= 0 && mStars < 3 ? mStars : 3]));
    for (int id : {int(PW_NOTIFICATION), int(PW_LIKE_LABEL)})
        if (Tavrin::Widget* widget = _widget(id))
            setWidgetText(widget, std::string());

    // 3. Captions of scripts with tall glyphs.
    using Tavrin::Language;
    if (isLanguage({Tavrin::LANGUAGE_JAPANESE, Tavrin::LANGUAGE_KOREAN, Tavrin::LANGUAGE_CHINESE_SIMPLIFIED,
                    Tavrin::LANGUAGE_CHINESE_TRADITIONAL})) {
        for (int first : {int(PW_CAPTION_FIRST), int(PW_SCORE_TIME)})
            for (int id = first; id < first + 4; ++id)
                if (Tavrin::Widget* widget = _widget(id))
                    widget->setBaseSize(
                        Vector2(widget->getBaseSize().x, kShrunkCaptionHeight * widget->getBaseSize().y));
    }

    // 4. The like pair, where its text runs long.
    if (isLanguage({Tavrin::LANGUAGE_JAPANESE, Tavrin::LANGUAGE_GERMAN, Tavrin::LANGUAGE_RUSSIAN,
                    Tavrin::LANGUAGE_DUTCH})) {
        mEnlargeLikeLabel = false;
        Tavrin::Widget* like = _widget(PW_LIKE);
        Tavrin::Widget* likeLabel = _widget(PW_LIKE_LABEL);
        if (mIsBonus && like != nullptr && likeLabel != nullptr) {
            Vector2 const middle = (like->getLocalPosition() + likeLabel->getLocalPosition()) * 0.5f;
            likeLabel->setLocalPosition(middle);
            likeLabel->setLocalScale(Vector2(1.8f, 1.0f));
            float const raise = likeLabel->getLocalScale().y * likeLabel->getBaseSize().y;
            like->setLocalPosition(Vector2(middle.x, middle.y - raise));
            like->setLocalScale(Vector2(1.8f, 1.0f));
            if (Tavrin::Widget* title = _widget(PW_STAR_TITLE)) {
                if (Tavrin::TextManager::getCurrentLanguage() == Tavrin::LANGUAGE_RUSSIAN)
                    title->setLocalPosition(title->getLocalPosition() + Vector2(0.04f * screen.x, 0.0f));
            }
        }
    }

    // 5. The villain's picture and the balloon.
    if (mIsBonus) {
        float const r = _diagonalRatio();
        if (Tavrin::Widget* frame = _required(PW_VILLAIN_FRAME, "the villain's picture")) {
            float const factor = Tavrin::PlatformManager::getInstancePtr()->getRenderScale();
            Vector2 const size = drawnSize(frame);
            _setupRenderBuffer(int(size.x * factor), int(size.y * factor));
            if (mVilm && mVilm->getSkeleton() != nullptr) {
                Tavrin::Skeleton* skeleton = mVilm->getSkeleton();
                Vector2 const scale = skeleton->getLocalScale();
                float const k = 0.85f * r;
                skeleton->setLocalScale(Vector2(scale.x < 0.0f ? -k : k, scale.y < 0.0f ? -k : k));
                mVilm->setPosition(Vector2(1.25f * size.x, 0.025f * size.y));
            }
        }
        if (mVilm) {
            mVilm->registerAnimationEventCallback(this,
                                                  memberCallback(this, &Screen_Popup::_animationEventCallbackVilm));
            mVilm->playAnimation("BALLOON_IDLE", 0.0f, Tavrin::APM_LOOP, -1, false);
            mVilmIdleTimer = 1.25f;
        }
        if (mPuffwicke) {
            mPuffwicke->registerAnimationEventCallback(
                this, memberCallback(this, &Screen_Popup::_animationEventCallbackPuffwicke));
            mPuffwicke->playAnimation("puffwicke_idle", 0.0f, Tavrin::APM_LOOP, -1, false);
        }
    }

    // 6. Tube.
    if (auto* tube = dynamic_cast<Tavrin::Widget_Label*>(_widget(PW_TUBE)))
        tube->setTileAnimation(mIsBonus ? GC::TUBE_TILE_SPEED * 0.25f : GC::TUBE_TILE_SPEED);
    mTubeTileA = _widget(PW_TUBE_TILE_A);
    mTubeTileB = _widget(PW_TUBE_TILE_B);
    if (mTubeTileA != nullptr)
        mTubeTileHome = mTubeTileA->getLocalPosition();

    // 7. Voice.
    VoiceController::getInstancePtr()->notifyEvent(
        mIsBonus ? GC::VOICE_LOCATION_LEVEL_WIN_BONUS : GC::VOICE_LOCATION_LEVEL_WIN, mLocationTag, false, true, 0.0f);
    mExitTimer = EXIT_DURATION;

    // 8. The hero.
    Tavrin::Widget* panel = _widget(PW_PANEL);
    if (mVarno != nullptr) {
        float const x = panel != nullptr ? panel->getLocalPosition().x : 0.5f * screen.x;
        mVarno->init(Vector2(x, -0.5f * screen.y), "GeneralLevel", Vector2(1.0f, -1.0f), true);
        mVarno->setAngle(0.0f);
        if (Tavrin::Skeleton* skeleton = mVarno->getSkeleton())
            skeleton->setLocalScale(skeleton->getLocalScale() * (0.75f * _diagonalRatio()));
        mVarno->playAnimation(mVarnoHeadUp ? "TubeFallHeadUp" : "TubeFallHeadDown", 0.0f, Tavrin::APM_LOOP, -1, false);
    }

    // 9. Slide-in of the panel, labels, stars and counters.
    for (int id = PW_SLIDE_FIRST; id <= PW_VILLAIN_FRAME; ++id) {
        Tavrin::Widget* widget = _widget(id);
        if (widget == nullptr)
            continue;
        if (id >= PW_STAR_FIRST && id < PW_STAR_FIRST + 3) {
            AnimationInformation& record = mAnimations[widget];
            record.delay = SLIDE_IN_DURATION + STAR_FILL_DURATION * float(id - PW_STAR_FIRST);
            record.duration = SLIDE_IN_DURATION;
            record.direction = Vector2(0.0f, -1.0f);
            record.scaleFrom = 0.0f;
            record.types.assign(1, ANIM_SCALE);
            continue;
        }
        _addSlideRecord(widget, 0.0f, SLIDE_IN_DURATION, Vector2(0.0f, -1.0f));
        if (id >= PW_SCORE_TIME && id <= PW_SCORE_TOTAL) {
            AnimationInformation& record = mAnimations[widget];
            record.types.push_back(ANIM_COUNT);
            int const targets[] = {mScoreTime, mScoreStars, mScoreOverflow,
                                   mScoreTime + mScoreStars + mScoreOverflow};
            record.countTarget = targets[id - PW_SCORE_TIME];
            record.countRate = id == PW_SCORE_TOTAL ? 1750 : 1000;
        }
    }
    if (panel != nullptr) {
        _addSlideRecord(panel, 0.0f, SLIDE_IN_DURATION, Vector2(0.0f, mIsBonus ? 2.0f : -2.0f));
        AnimationInformation& record = mAnimations[panel];
        record.types.push_back(ANIM_BOB);
        record.bobSettleTime = 5.0f;
        record.bobFrequency = 0.5f;
        record.bobAmplitude = Vector2(0.0f, 0.0575f * screen.y);
    } else {
        _required(PW_PANEL, "the panel's slide and bob");
    }

    // 10. The collectible.
    auto* collectibles = dynamic_cast<Tavrin::Widget_PushButton*>(_required(PW_COLLECTIBLES, "the collectible"));
    auto* icon = dynamic_cast<Tavrin::Widget_Label*>(_required(PW_COLLECTIBLE_ICON, "the collectible"));
    if (collectibles != nullptr && icon != nullptr)
        collectibles->addLabel(icon);
    if (mIsBonus) {
        if (collectibles != nullptr)
            collectibles->setVisible(true);
        if (icon != nullptr)
            icon->setVisible(false);
    } else if (mCollectibleID.empty()) {
        if (collectibles != nullptr)
            collectibles->setVisible(false);
        if (icon != nullptr)
            icon->setVisible(false);
        if (Tavrin::Widget* back = _required(PW_BACK, "centring the back button"))
            back->setLocalPosition(Vector2(0.5f * screen.x, back->getLocalPosition().y));
    } else if (icon != nullptr) {
        int const index = GameSettings::getCollectibleTextureIndex(mCollectibleID);
        auto* source = index >= 0 ? dynamic_cast<Tavrin::Widget_Label*>(_widget(PW_COLLECTIBLE_SOURCE_FIRST + index))
                                  : nullptr;
        if (source != nullptr) {
            icon->setBGTexture(source->getBGTexture());
        } else {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                           "Screen_Popup: no icon for collectible \"%s\" (index %d)", mCollectibleID.c_str(), index);
        }
    }

    // 11. The buttons, from the nearer side.
    for (int id = PW_REPLAY; id <= PW_BUTTON_LAST; ++id) {
        Tavrin::Widget* button = _widget(id);
        if (button == nullptr)
            continue;
        float const x = button->getLocalPosition().x;
        Vector2 const direction =
            x < 0.45f * screen.x ? Vector2(-1.0f, 0.0f) : (x > 0.55f * screen.x ? Vector2(1.0f, 0.0f) : Vector2(0.0f, 1.5f));
        _addSlideRecord(button, SLIDE_IN_DURATION + STAR_FILL_DURATION * float(mStars), BUTTON_SLIDE_IN_DURATION,
                        direction);
    }
    for (auto& entry : mAnimations) {
        AnimationInformation& record = entry.second;
        record.remaining = record.delay + record.duration;
        record.home = entry.first->getLocalPosition();
        record.forward = true;
    }

    // 12. Notices.
    mNotifications.clear();
    if (Tavrin::Widget_Label* notice = _label(PW_NOTIFICATION)) {
        mNotificationColor = notice->getTextColor();
    } else if (auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(_required(PW_NOTIFICATION, "the notices"))) {
        mNotificationColor = button->getTextColor();
    }
    if (mBonusTime > 0)
        mNotifications.push_back(text("BONUS_TIME") + " " + bonusTimeText(mBonusTime));
    if (mIsHighScore && !mIsBonus) {
        mNotifications.push_back(text("HI_SCORE"));
        mHoldLastNotification = true;
    }
    if (!mCollectibleID.empty()) {
        mNotifications.push_back(text("FIRST_COLLECTIBLE"));
        mHoldLastNotification = true;
    }
    if (!mNotifications.empty()) {
        if (Tavrin::Widget* notice = _widget(PW_NOTIFICATION)) {
            setWidgetText(notice, mNotifications[0]);
            if (Tavrin::Widget_Label* label = _label(PW_NOTIFICATION))
                label->setTextColor(scaled(mNotificationColor, 0.0f));
        }
        mNotificationTimer = kFirstNoticeTimer;
    }

    // 13, 14.
    _sendLikeLevelMessage(PM_LIKE_COUNT);
    _publishLevelResultsToFacebook();
}

std::string Screen_Popup::bonusTimeText(int seconds)
{
    char buffer[32];
    int const s = seconds % 60;
    std::snprintf(buffer, sizeof buffer, "%i:%s%i", seconds / 60, s < 10 ? "0" : "", s);
    return buffer;
}

void Screen_Popup::update(float dt, bool)
{
    widgetManager().update(dt);
    _runAnimator(dt);

    if (mTubeTileA != nullptr && mTubeTileB != nullptr) {
        Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;
        Vector2 const step(screen.x * GC::TUBE_TILE_SPEED.x * -12.5f, screen.y * GC::TUBE_TILE_SPEED.y * -12.5f);
        mTubeTileA->setLocalPosition(mTubeTileA->getLocalPosition() + step);
        mTubeTileB->setLocalPosition(mTubeTileB->getLocalPosition() + step);
        Tavrin::AABB area(Vector2(0.0f, 0.0f), screen);
        area.expandToInclude(mTubeTileHome);
        mTubeTileA->_updateAABB();
        if (!area.intersects(mTubeTileA->getBounds()) && mExitTimer <= 0.0f) {
            // Both go back by the same step, so the second keeps its place behind the first.
            Vector2 const back = mTubeTileHome - mTubeTileA->getLocalPosition();
            mTubeTileA->setLocalPosition(mTubeTileHome);
            mTubeTileB->setLocalPosition(mTubeTileB->getLocalPosition() + back);
        }
    }

    _addWindParticles();
    mLastDelta = dt;
    _updateWind(dt);
    _updateNotifications(dt);
    _updateCharacters(dt);
    _updateHandOver(dt);
}

void Screen_Popup::_runAnimator(float dt)
{
    Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;
    for (auto& entry : mAnimations) {
        Tavrin::Widget* widget = entry.first;
        AnimationInformation& a = entry.second;
        if (a.remaining > 0.0f) {
            a.remaining -= dt;
            float t = a.duration > 0.0f ? clamp01(a.remaining / a.duration) : 0.0f;
            if (!a.forward)
                t = 1.0f - t;
            float const e = ease(t);
            for (AnimationType type : a.types) {
                if (type == ANIM_SLIDE) {
                    widget->setLocalPosition(
                        a.home + Vector2(e * 0.5f * screen.x * a.direction.x, e * 0.5f * screen.y * a.direction.y));
                } else if (type == ANIM_SCALE) {
                    float const s = 1.0f + (a.scaleFrom - 1.0f) * e;
                    widget->setLocalScale(Vector2(s, s));
                } else if (type == ANIM_FADE) {
                    Tavrin::Color const colour = scaled(a.color, 1.0f - t);
                    uint8_t const v = channel(255.0f - 255.0f * t);
                    if (auto* label = dynamic_cast<Tavrin::Widget_Label*>(widget)) {
                        label->setTextColor(colour);
                        if (!label->getBGTexture().isNull())
                            label->setBGColor(Tavrin::Color(v, v, v, v));
                    } else if (auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(widget)) {
                        button->setTextColor(colour);
                        button->setNormalColor(Tavrin::Color(v, v, v, v));
                    }
                }
            }
            continue;
        }
        a.remaining -= dt;
        for (AnimationType type : a.types) {
            if (type == ANIM_COUNT) {
                // In floating point, so a target below the rate counts too; a target of 0 shows 0.
                float const f = a.countTarget != 0
                                    ? clamp01(-a.remaining * float(a.countRate) / float(a.countTarget))
                                    : 0.0f;
                int const value = static_cast<int>(float(a.countTarget) * f);
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "%i", value);
                setWidgetText(widget, buffer);
            } else if (type == ANIM_BOB) {
                float const u = a.bobSettleTime > 0.0f ? clamp01(-a.remaining / a.bobSettleTime) : 1.0f;
                float const g = ease(u);
                widget->setLocalPosition(Vector2(
                    a.home.x, a.home.y - (3.0f - 2.0f * g) * std::sin(a.remaining * a.bobFrequency) * a.bobAmplitude.y));
            }
        }
    }
}

void Screen_Popup::_addWindParticles()
{
    if (std::rand() % 10 != 0 || !mWindParticles)
        return;
    Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;
    float const u = random01(0.0000999f);
    Vector2 const start(u * screen.x, screen.y);
    float const q = random01(0.0003f) + 7.0f;
    float const f = 0.05f + 0.07f * clamp01((q - 1.0f) / 99.0f);
    float const s1 = random01(0.000002f) - 0.01f;
    float const s2 = random01(0.00002f) - 0.1f;
    Vector2 const aim((u + s1) * screen.x, s2 * screen.y);
    Vector2 const previous = start + (start - aim) * f;
    float const size = screen.x * (0.0075f + random01(0.0000015f));
    float const life = 1.85f * mLastDelta / f;
    int slot = -1;
    if (!mWindParticles->addParticle(1.0f, start, previous, 0.0f, Vector2(size, size), Vector2(), Vector2(), life,
                                     0.0f, 0, slot))
        return;
    Tavrin::RibbonParticle<10>* ribbon = mWindParticles->getParticle(slot);
    ribbon->startSize = Vector2(size, size);
    ribbon->fadeOutTime = life * (0.5f + random01(0.00001f));
}

void Screen_Popup::_updateWind(float dt)
{
    if (!mWindParticles)
        return;
    mWindParticles->updateParticles(dt);
    mWindParticles->updateTrails();
    for (int32_t i = 0; i <= mWindParticles->getHighestIndex(); ++i) {
        Tavrin::RibbonParticle<10>* p = mWindParticles->getParticle(i);
        if (p == nullptr || !p->alive)
            continue;
        float const angle = 0.075f * std::sin(50.0f * p->lifeLeft);
        p->angle = angle;
        Vector2 const back = p->oldPos - p->pos;
        float const c = std::cos(angle);
        float const s = std::sin(angle);
        p->oldPos = p->pos + Vector2(back.x * c - back.y * s, back.x * s + back.y * c);
    }
}

void Screen_Popup::_updateNotifications(float dt)
{
    if (mNotificationIndex >= mNotifications.size())
        return;
    Tavrin::Widget* notice = _widget(PW_NOTIFICATION);
    mNotificationTimer -= dt;
    bool const last = mNotificationIndex + 1 == mNotifications.size();
    auto colourNotice = [&](float factor) {
        if (auto* label = dynamic_cast<Tavrin::Widget_Label*>(notice))
            label->setTextColor(scaled(mNotificationColor, factor));
        else if (auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(notice))
            button->setTextColor(scaled(mNotificationColor, factor));
    };
    if (mNotificationTimer >= kNoticeFadeInFrom)
        colourNotice(1.0f - clamp01((mNotificationTimer - kNoticeFadeInFrom) / kNoticeFade));
    else if (mNotificationTimer <= kNoticeFade && (!last || !mHoldLastNotification))
        colourNotice(clamp01(mNotificationTimer / kNoticeFade));
    if (mNotificationTimer > 0.0f)
        return;
    ++mNotificationIndex;
    if (mNotificationIndex < mNotifications.size()) {
        mNotificationTimer = NOTIFICATION_DURATION + NOTIFICATION_PAUSE;
        if (notice != nullptr) {
            setWidgetText(notice, mNotifications[mNotificationIndex]);
            colourNotice(0.0f);
        }
    }
}

void Screen_Popup::_updateCharacters(float dt)
{
    Tavrin::Widget* panel = _widget(PW_PANEL);
    if (mVarno != nullptr) {
        mVarno->update(dt);
        if (mVarnoFollowsPanel && panel != nullptr)
            mVarno->setPosition(panel->getLocalPosition());
    }
    if (mVilm) {
        mVilm->update(dt);
        if (mVilmIdleTimer > 0.0f) {
            mVilmIdleTimer -= dt;
            if (mVilmIdleTimer <= 0.0f) {
                char name[16];
                std::snprintf(name, sizeof name, "BALLOON_%i", std::rand() % 10 + 1);
                mVilm->playAnimation(name, 0.0f, Tavrin::APM_ONCE, -1, true);
            }
        }
    }
    if (mPuffwicke) {
        mPuffwicke->update(dt);
        if (panel != nullptr)
            mPuffwicke->setPosition(panel->getLocalPosition());
        if (mBalloonString && mBalloonStringAnchor != nullptr) {
            mBalloonString->setBottomPosition(mBalloonStringAnchor->getWorldPosition());
            for (int i = 0; i < 3; ++i)
                mBalloonString->update(dt);
        }
    }
}

void Screen_Popup::_updateHandOver(float dt)
{
    Screen_Game* game = _gameScreen();
    if (mExitTimer > 0.0f) {
        mExitTimer -= dt;
        if (mExitTimer <= 0.0f && mLeaving) {
            mVarnoFollowsPanel = false;
            if (game == nullptr) {
                // Nothing to hand over to: leave the way the back key does.
                Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                               "Screen_Popup: no in-game screen to %s; leaving as by the back key",
                               mReplay ? "replay" : "go on");
                mLeaving = false;
                _navigateBack();
                return;
            }
            if (mReplay)
                game->replayLevel(false);
            else
                game->nextLevel(false, false);
        }
    }
    if (mDrawPauseTimer > 0.0f) {
        mDrawPauseTimer -= dt;
        if (mDrawPauseTimer <= 0.0f && game != nullptr)
            game->setIsDrawPause(true);
    }
    if (mLeaving && mExitTimer <= 0.0f && game != nullptr && game->finishedLoading()) {
        mLeaving = false;
        game->setIsDrawPause(false);
        ScreenSettings::goGame(PropertyList());
    }
    if (mProfileTimer > 0.0f) {
        mProfileTimer -= dt;
        if (mProfileTimer <= 0.0f)
            ScreenSettings::goSettingsProfile(true);
    }
}

void Screen_Popup::draw(int layer)
{
    if (layer == 0)
        return;
    Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;
    Tavrin::SpriteBatch& batch = spriteBatch();
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    Tavrin::GraphicsGL::loadScreenProjection(screen.x, screen.y);
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    widgetManager().drawLayerRange(batch, 0, 4);
    batch.flush();

    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    if (mVarno != nullptr && mVarnoFollowsPanel)
        mVarno->draw(&batch, true);
    if (mWindParticles)
        mWindParticles->drawParticles(batch, mWindTexture, Tavrin::Color::White, 4);
    batch.flush();

    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    widgetManager().drawLayerRange(batch, 5, 1 << 20);
    batch.flush();

    if (!mIsBonus)
        return;
    Tavrin::Widget* frame = _widget(PW_VILLAIN_FRAME);
    if (!mRenderBuffer.isNull() && frame != nullptr && mRenderBuffer->bind()) {
        mRenderBuffer->setViewport();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        Vector2 const picture = mRenderBuffer->getContentSize();
        Tavrin::GraphicsGL::setViewport(0, 0, int(picture.x), int(picture.y));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(0.0f, 256.0f, -256.0f, 0.0f, 0.1f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
        batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
        if (mVilm)
            mVilm->draw(&batch, true);
        batch.flush();
        mRenderBuffer->unbind();
        Tavrin::GraphicsGL::loadScreenProjection(screen.x, screen.y);
    }
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    if (!mRenderBuffer.isNull() && frame != nullptr)
        batch.drawQuad(10, Tavrin::static_pointer_cast<Tavrin::Texture>(mRenderBuffer), frame->getLocalPosition(), 0.0f,
                       drawnSize(frame), Tavrin::Color::White, Tavrin::VCBM_MODULATE);
    if (mPuffwicke)
        mPuffwicke->draw(&batch, true);
    batch.flush();
    if (mBalloonString)
        mBalloonString->draw(&batch);
}

void Screen_Popup::_animateWidgetsOut(Vector2 const& panelDirection)
{
    mExitTimer = EXIT_DURATION;
    Tavrin::Widget* panel = _widget(PW_PANEL);
    for (auto& entry : mAnimations) {
        AnimationInformation& record = entry.second;
        record.delay = 0.0f;
        record.duration = SLIDE_OUT_DURATION;
        record.types.assign(1, ANIM_SLIDE);
        record.remaining = SLIDE_OUT_DURATION;
        record.home = entry.first->getLocalPosition();
        record.forward = false;
        if (entry.first == panel)
            record.direction = panelDirection;
    }
    if (mListenedVarno != nullptr) {
        mListenedVarno->unregisterAnimationEventCallback(this);
        mListenedVarno = nullptr;
    }
}

void Screen_Popup::_animationEventCallback(void* record)
{
    auto const* event = static_cast<Tavrin::AnimationEventCallbackParameters*>(record);
    if (event == nullptr || mVarno == nullptr)
        return;
    std::string const name = event->animation != nullptr ? event->animation->getName() : std::string();
    if (event->type == Tavrin::AET_PLAY) {
        if (name == "tube_tap_flipover")
            mVarnoHeadUp = false;
        else if (name == "tube_tap_flipback")
            mVarnoHeadUp = true;
    } else if (event->type == Tavrin::AET_FINISHED) {
        mTapAnimationPlaying = false;
        mVarno->playAnimation(!mVarnoHeadUp || mLeaving ? "TubeFallHeadDown" : "TubeFallHeadUp", 0.0f,
                              Tavrin::APM_LOOP, -1, false);
    }
}

void Screen_Popup::_animationEventCallbackVilm(void* record)
{
    auto const* event = static_cast<Tavrin::AnimationEventCallbackParameters*>(record);
    if (event == nullptr || !mVilm || event->type != Tavrin::AET_FINISHED)
        return;
    if (event->animation != nullptr && event->animation->getName() != "balloon_idle")
        mVilm->playAnimation("BALLOON_IDLE", 0.0f, Tavrin::APM_LOOP, -1, false);
}

void Screen_Popup::_animationEventCallbackPuffwicke(void* record)
{
    auto const* event = static_cast<Tavrin::AnimationEventCallbackParameters*>(record);
    if (event != nullptr && event->type == Tavrin::AET_FINISHED)
        mTapAnimationPlaying = false;
}

void Screen_Popup::handleFocus(Tavrin::Widget* widget, Tavrin::FocusEvent event)
{
    if (widget == nullptr || widget == _widget(PW_PANEL))
        return;
    ZephScreen::handleFocus(widget, event);
}

void Screen_Popup::handleEvent(int id, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget*)
{
    if (mLeaving)
        return;
    switch (id) {
    case PW_REPLAY:
        mLeaving = true;
        mReplay = true;
        mButtonPressed = true;
        _animateWidgetsOut(Vector2(0.0f, -2.0f));
        if (mLiked)
            _sendLikeLevelMessage(PM_LIKE_COUNT);
        break;
    case PW_NEXT:
        mButtonPressed = true;
        if (GameSettings::nextLevelUnlockable()) {
            mLeaving = true;
            mReplay = false;
        } else {
            ScreenSettings::goChapterSelect(false, PropertyList());
        }
        _animateWidgetsOut(Vector2(0.0f, 2.0f));
        break;
    case PW_BACK:
        backKeyPressed();
        mButtonPressed = true;
        break;
    case PW_COLLECTIBLES:
        mButtonPressed = true;
        ScreenSettings::goCollectiblesWithType(PW_COLLECTIBLES, true);
        break;
    case PW_MAIN_MENU:
        ScreenSettings::goMainMenu(false);
        mButtonPressed = true;
        break;
    case PW_LIKE:
        if (!mLikePending) {
            PropertyList analytics;
            analytics.setValueForKey("Event", Property(std::string("navigation_action")));
            analytics.setValueForKey("button_pressed", Property(std::string("like_button")));
            analytics.setValueForKey("from_location", Property(GameSettings::currentLevelPackName));
            analytics.setValueForKey("message", Property(GameSettings::currentLevelIndex + 1));
            _sendMessage(PM_ANALYTICS, analytics);
            mLikePending = true;
            _sendMessage(PM_NETWORK_CHECK, PropertyList());
            mUserLikes = true;
            if (Tavrin::Widget* like = _widget(PW_LIKE)) {
                like->setEnabled(false);
                like->setVisible(false);
            }
        }
        break;
    case PW_PANEL:
        if (mVarno != nullptr) {
            if (!mTapAnimationPlaying) {
                mTapAnimationPlaying = true;
                mVarno->playAnimationFromGroup(mVarnoHeadUp ? "TapTubeHeadUp" : "TapTubeHeadDown", Tavrin::APM_ONCE, -1,
                                               false);
            }
        } else if (mIsBonus && mPuffwicke && !mTapAnimationPlaying) {
            mTapAnimationPlaying = true;
            mPuffwicke->playAnimationFromGroup("Tap", Tavrin::APM_ONCE, -1, false);
        }
        break;
    default:
        break;
    }
}

void Screen_Popup::backKeyPressed()
{
    if (mButtonPressed || mExiting || Tavrin::ScreenManager::isTransitioning())
        return;
    mExiting = true;
    _animateWidgetsOut(Vector2(0.0f, -2.0f));
    _navigateBack();
}

void Screen_Popup::_navigateBack()
{
    if (GameSettings::currentLevelIsBonus)
        ScreenSettings::goChapterSelect(false, PropertyList());
    else if (GameSettings::currentLevelIsSecret)
        ScreenSettings::goMainMenu(false);
    else
        ScreenSettings::goLevelSelect(false);
}

void Screen_Popup::_sendMessage(int id, PropertyList const& properties)
{
    Tavrin::Message message(kCategory, id);
    message.mProperties = properties;
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(message);
}

void Screen_Popup::_sendLikeLevelMessage(int id)
{
    PropertyList level;
    level.setValueForKey("LevelPackID", Property(GameSettings::currentLevelPackFacebookName));
    level.setValueForKey("LevelID", Property(GameSettings::currentLevelIndex + 1));
    _sendMessage(id, level);
}

void Screen_Popup::_showDialogue(int type, std::string const& header, std::string const& body, int dialogueId)
{
    PropertyList dialogue;
    dialogue.setValueForKey("DialogueType", Property(type));
    dialogue.setValueForKey("Header", Property(header));
    dialogue.setValueForKey("Body", Property(body));
    dialogue.setValueForKey("ID", Property(dialogueId));
    Tavrin::ScreenManager::pushScreen(ST_DIALOGUE, dialogue);
    Tavrin::ScreenManager::commitScreenChanges();
}

bool Screen_Popup::messageRx(Tavrin::Message const& message)
{
    PropertyList const& keys = message.mProperties;
    bool const waiting = mLikePending || !mPublishActions.empty();
    switch (message.mId) {
    case PM_YES:
        if (keys.getValueForKey("ID") != nullptr && keys.getValueForKey("ID")->asInt() == PD_ASK_TO_POST) {
            _publishLevelResultsToFacebook();
            return true;
        }
        return false;
    case PM_NO:
        if (keys.getValueForKey("ID") != nullptr && keys.getValueForKey("ID")->asInt() == PD_ASK_TO_POST) {
            mProfileTimer = 0.1f;
            return true;
        }
        return false;
    case PM_NETWORK_REPLY:
        if (!waiting)
            return false;
        if (intKey(keys, "IsConnected") == 0) {
            if (mLikePending) {
                mLikePending = false;
                Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(PS_ERROR, 1.0f, 1.0f);
                _showDialogue(Screen_Dialogue::DT_OK, text("WHOOPS"), text("ERROR_NETWORK"), PD_NO_NETWORK);
                return false;
            }
            mPublishActions.clear();
            return true;
        }
        if (mLikeCount == 0)
            mRefreshLikesAfterLike = true;
        _sendMessage(PM_LOGIN_CHECK, PropertyList());
        return false;
    case PM_LOGIN_REPLY:
        if (!waiting)
            return false;
        if (intKey(keys, "isLoggedIn") == 0) {
            mLikePending = false;
            _showDialogue(Screen_Dialogue::DT_OK, text("WHOOPS"), text("ERROR_OCCURED"), PD_NOT_LOGGED_IN);
        } else if (!mLikePending && !mPublishActions.empty()) {
            mPublishActionIndex = -1;
            _publishNextFacebookAction();
        } else if (mLikePending) {
            _sendLikeLevelMessage(PM_LIKE);
        }
        return false;
    case PM_LIKE_COUNT_REPLY: {
        mUserLikes = intKey(keys, "UserLikes") == 1;
        std::string const format = text(mUserLikes ? "FB_POST_LIKE" : "FB_PRE_LIKE");
        int const likes = intKey(keys, "NumberLikes");
        int const count = mUserLikes ? likes - 1 : likes;
        if (count >= 0 && !mLeaving) {
            mLikeCount = count;
            _updateFacebookLikeLabel(format);
            _wrapLikeText();
        }
        if (mUserLikes)
            _hideLikeAndEnlargenLikeLabel();
        return true;
    }
    case PM_LIKE_REPLY:
        mLikePending = false;
        if (Tavrin::Widget* like = _widget(PW_LIKE))
            like->setEnabled(true);
        if (mRefreshLikesAfterLike)
            _sendLikeLevelMessage(PM_LIKE_COUNT);
        else
            _hideLikeAndEnlargenLikeLabel();
        mRefreshLikesAfterLike = false;
        if (intKey(keys, "LikeSuccessful") == 1) {
            mLiked = true;
            if (GameSettings::getAllowFacebookPublishing() == -1) {
                GameSettings::setAllowFacebookPublishing(1);
                _showDialogue(Screen_Dialogue::DT_OK_SETTINGS, text("FB_POST_PROMPT_TITLE"), text("FB_POST_PROMPT_BODY"),
                              PD_ASK_TO_POST);
            }
        }
        return false;
    case PM_POST_REPLY:
        _publishNextFacebookAction();
        return false;
    default:
        return false;
    }
}

PropertyList Screen_Popup::_post(std::string const& action, std::string const& object, std::string const& title,
                                 std::string const& album, int caption) const
{
    PropertyList post;
    post.setValueForKey("ActionType", Property(action));
    post.setValueForKey("ObjectType", Property(object));
    post.setValueForKey("ObjectTitle", Property(title));
    post.setValueForKey("AlbumName", Property(album));
    post.setValueForKey("PhotoCaption", Property(caption));
    post.setValueForKey("Locale", Property(Tavrin::TextManager::getISOLanguageCountryCodeForCurrentLanguage()));
    return post;
}

void Screen_Popup::_publishLevelResultsToFacebook()
{
    OVTV_LOG_DBGPrint("_publishLevelResultsToFacebook()\n");
    if (GameSettings::getAllowFacebookPublishing() != 1) {
        std::printf("Facebook publishing NOT allowed by the user\n");
        return;
    }
    std::printf("Facebook publishing is allowed by the user\n");
    if (!mCollectibleID.empty()) {
        int number = -1;
        {
            Tavrin::DatabaseIterator row(GC::CollectibleFieldNames[0], "CollectibleInfo",
                                         GC::CollectibleFieldNames[6] + " = " +
                                             Tavrin::DatabaseManager::quote(mCollectibleID));
            if (row.next())
                number = row.getIntAtIndex(0);
        }
        std::string const title = text("NAME_" + mCollectibleID);
        mPublishActions.push_back(_post("find", "collectible", title, "Secret Files", number));
        std::printf("Add facebook post: User found %s on Varnohunt?\n", title.c_str());
    }
    if (mStars == 3) {
        std::string const title = text(GameSettings::currentLevelName);
        mPublishActions.push_back(_post("tri_gnome", "level", title, GameSettings::currentLevelPackFacebookName,
                                        GameSettings::currentLevelIndex + 1));
        std::printf("Add facebook post: User tri gnomed %s on Varnohunt?\n", title.c_str());
    }
    Tavrin::AchievementManager* achievements = Tavrin::AchievementManager::getInstancePtr();
    for (Tavrin::Achievement const* achievement : achievements->getCompletedAchievementsToPublishToFacebook()) {
        if (achievement == nullptr)
            continue;
        int number = -1;
        {
            Tavrin::DatabaseIterator row(GC::AchievementsFieldNames[0], "Achievements",
                                         GC::AchievementsFieldNames[1] + " = " +
                                             Tavrin::DatabaseManager::quote(achievement->identifier));
            if (row.next())
                number = row.getIntAtIndex(0);
        }
        std::string const title = text(achievement->facebookDescription);
        mPublishActions.push_back(_post("succeed_in", "achievement", title, "Varno Achievements", number));
        std::printf("Add facebook post: User succeeded in %s on Varnohunt?\n", title.c_str());
    }
    achievements->clearCompletedAchievementsToPublishToFacebook();
    _sendMessage(PM_NETWORK_CHECK, PropertyList());
}

void Screen_Popup::_publishNextFacebookAction()
{
    ++mPublishActionIndex;
    if (mPublishActionIndex >= 0 && size_t(mPublishActionIndex) < mPublishActions.size()) {
        PropertyList const post = mPublishActions[size_t(mPublishActionIndex)];
        _sendMessage(PM_POST, post);
    } else {
        mPublishActions.clear();
    }
}

std::string Screen_Popup::likeCountText(int count)
{
    float n = float(count);
    char const* suffix = "";
    if (n >= 10000.0f && n < 1000000.0f) {
        suffix = "K";
        n /= 1000.0f;
    } else if (n >= 1000000.0f) {
        suffix = "M";
        n /= 1000000.0f;
    }
    char format[16];
    std::snprintf(format, sizeof format, "%%.%if", Tavrin::StringHelper::mDefaultFloatToStrPrecision);
    char number[64];
    std::snprintf(number, sizeof number, format, double(n));
    std::string digits(number);
    size_t const point = digits.rfind('.');
    if (point != std::string::npos && point + 1 < digits.size() && digits[point + 1] == '0')
        digits.erase(point);
    return digits + suffix;
}

std::string Screen_Popup::fillNumberPlaceholder(std::string const& format, std::string const& number)
{
    std::string out;
    bool filled = false;
    for (size_t i = 0; i < format.size(); ++i) {
        char const c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        char const next = i + 1 < format.size() ? format[i + 1] : '\0';
        if (next == '%') {
            out += '%';
            ++i;
            continue;
        }
        // The one placeholder takes the number; any other conversion is dropped.
        size_t end = i + 1;
        while (end < format.size() && std::strchr("0123456789.-+ #lh", format[end]) != nullptr)
            ++end;
        if (end < format.size())
            ++end;
        if (!filled)
            out += number;
        filled = true;
        i = end - 1;
    }
    if (out.size() > kLikeTextBytes - 1)
        out.resize(kLikeTextBytes - 1);
    return out;
}

void Screen_Popup::_updateFacebookLikeLabel(std::string const& format)
{
    Tavrin::Widget* label = _required(PW_LIKE_LABEL, "the like label");
    if (label == nullptr)
        return;
    setWidgetText(label, fillNumberPlaceholder(format, likeCountText(mLikeCount)));
}

void Screen_Popup::_hideLikeAndEnlargenLikeLabel()
{
    Tavrin::Widget* like = _required(PW_LIKE, "widening the like label");
    Tavrin::Widget* label = _required(PW_LIKE_LABEL, "widening the like label");
    if (like == nullptr || label == nullptr)
        return;
    like->_updateAABB();
    label->_updateAABB();
    Tavrin::AABB area = like->getBounds();
    area.expandToInclude(label->getBounds());
    like->setVisible(false);
    if (mEnlargeLikeLabel) {
        Vector2 const centre = (area.min + area.max) * 0.5f;
        label->setLocalPosition(centre);
        label->setBaseSize(area.max - area.min);
        auto record = mAnimations.find(label);
        if (record != mAnimations.end())
            record->second.home.x = centre.x;
    }
    _updateFacebookLikeLabel(text("FB_POST_LIKE"));
    _wrapLikeText();
}

void Screen_Popup::_wrapLikeText()
{
    if (Tavrin::Widget_Label* label = _label(PW_LIKE_LABEL))
        ScreenSettings::wrapTextInLabel(label, kLikeWrap);
}

void Screen_Popup::_uploadProgressToCloud()
{
    char description[256];
    std::snprintf(description, sizeof description, "%s %d-%d", text("LEVEL").c_str(),
                  GameSettings::currentLevelPackIndex + 1, GameSettings::currentLevelIndex + 1);
    std::printf("Screen_Popup::_uploadProgressToCloud: %s\n", description);
    PropertyList cloud;
    cloud.setValueForKey("Description", Property(std::string(description)));
    _sendMessage(PM_CLOUD_PROGRESS, cloud);
}

} // namespace Varno
