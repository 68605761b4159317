// The results pop-up's life cycle and frame: its parameters, the characters and
// the wind it makes on entering, its sound, and the update that runs the rest.
#include "game/screens/ingame/Screen_Popup.h"

#include "game/screens/ingame/Screen_PopupInternal.h"

#include "engine/animation/CharacterManager.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/core/AABB.h"
#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"
#include "engine/core/PlatformManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/Node.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/sound/SoundManager.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/app/VoiceController.h"
#include "game/fluids/SeaweedStrand.h"
#include "game/screens/ingame/Screen_Game.h"
#include "platform/ovtv.h"

#include <algorithm>
#include <cmath>

namespace Varno {

using Tavrin::Logger;
using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Vector2;
using namespace detail::popup;

// Shows a level's results with characters, wind and sound, and moves them all on each frame.
// loadPropertyList must run before enter, because mIsBonus decides whether enter loads the villain
// and the balloon or takes the hero from the CharacterManager. The first two belong to the pop-up,
// while the hero is shared, so the destructor has to take its callbacks back. The results sound
// arrives later through _gotSE and is then paused, resumed or stopped as the screen is covered,
// uncovered or left. update runs the remaining steps in a fixed order and does nothing while mHeld
// is set.
float Screen_Popup::INTRO_DURATION = GC::DEFAULT_TRANSITION_FADE_LENGTH;

namespace {

constexpr int kHeroActorId = 1000;
char const* const kWindTexture = "/Varno/Textures/particle_wind_ribbon_4.png";
char const* const kRopeTexture = "/Varno/Textures/white.png";
char const* const kRopeBone = "ikBoneName123";
// The rope's pull.
constexpr float kRopeSway = 10.0f;
constexpr float kRopeDamping = 0.98f;
constexpr float kDesignDiagonalFallback = 1.0f;

} // namespace

Screen_Popup::Screen_Popup() : ZephScreen(SCREEN_TYPE), Tavrin::MessageReceiver(kCategory)
{
    // The value is copied here, so a later change of INTRO_DURATION does not reach a pop-up that
    // already exists.
    mDrawPauseTimer = INTRO_DURATION;
}

Screen_Popup::~Screen_Popup()
{
    // The hero can outlive this screen, and a callback left on it would call into a destroyed
    // object. mListenedVarno is the actor that was registered with, whatever mVarno points to by
    // now.
    if (mListenedVarno != nullptr)
        mListenedVarno->unregisterAnimationEventCallback(this);
    if (mVilm)
        mVilm->unregisterAnimationEventCallback(this);
    if (mPuffwicke)
        mPuffwicke->unregisterAnimationEventCallback(this);
    // The anchor is a node inside the balloon's skeleton, so it is dropped before the balloon is
    // released, and the rope that hangs from it goes first as well.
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
    // Each missing id is logged once and then remembered, so a step that runs every frame does not
    // flood the log. The message names the step that asked first; later callers just get null.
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
    // A design size of 1024 by 768 has a diagonal of 1280, so a screen of 2048 by 1536 gives 2560
    // / 1280 = 2. One factor for both axes keeps the rigs from being stretched on screens of
    // another shape. A design size of zero gives 1 instead of a division by zero.
    return designDiagonal > 0.0f ? diagonal / designDiagonal : kDesignDiagonalFallback;
}

void Screen_Popup::loadPropertyList(PropertyList const& parameters)
{
    // A missing key here keeps the value from an earlier list. The starless, bonus and secret
    // flags differ: they are set to false first, so leaving their key out turns them off.
    if (Property const* v = parameters.getValueForKey("Stars"))
        mStars = v->asInt();
    mStarless = false;
    if (Property const* v = parameters.getValueForKey("Starless"))
        mStarless = v->asInt() == 1;
    if (Property const* v = parameters.getValueForKey("BonusTime"))
        mBonusTime = v->asInt();
    if (Property const* v = parameters.getValueForKey("ScoreStars"))
        mScoreStars = v->asInt();
    if (Property const* v = parameters.getValueForKey("ScoreTime"))
        mScoreTime = v->asInt();
    if (Property const* v = parameters.getValueForKey("ScoreOverflow"))
        mScoreOverflow = v->asInt();
    // Any value but 0 counts as a high score, while the other flags ask for exactly 1: a 2 would
    // be true here and false for them.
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
    OVTV_LOG_DBGPrint("[Screen_Popup] enter\n");
    // levelOn stays false from here until exit sets it back to true, so the two have to be called
    // as a pair.
    GameSettings::levelOn = false;
    // Voices and sound channels are silenced before this screen asks for its own sound at the end
    // of enter, which would otherwise be cut off too.
    VoiceController::getInstancePtr()->stopVoices();
    Tavrin::SoundManager::getInstancePtr()->stopAllSoundChannels();
    Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;

    if (mIsBonus) {
        float const r = _diagonalRatio();
        mVilm.reset(new Tavrin::SkeletonActor());
        mVilm->loadSkeletonWithAnimationDescriptions("VILM_POPUP", "/Varno/Skeletons/vilm_puffwicke.skeleton",
                                                     "/Varno/Animations/vilm_puffwicke.xml");
        // On a screen of 1024 by 768 the villain stands at (512, 595.2) and the balloon at (512,
        // 345.6), both scaled by the diagonal ratio.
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
        // A missing rig or bone leaves the anchor null, and the pop-up goes on without a rope.
        mBalloonStringAnchor = balloon != nullptr ? balloon->getNode(kRopeBone) : nullptr;
        if (mBalloonStringAnchor != nullptr) {
            // The rope starts at the bone's world position, so this comes after init has placed
            // the balloon. If the strand cannot be set up it is released again, so a rope that is
            // not null has been through a successful init.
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
            // Logged for a rig that lacks the bone; a missing rig has had its own warning above.
            Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "Screen_Popup: the balloon has no bone %s; no rope",
                           kRopeBone);
        }
    } else {
        Tavrin::CharacterManager* characters = Tavrin::CharacterManager::getInstancePtr();
        // An actor already held under this id is used again; one is made and loaded when there is
        // none.
        mVarno = characters->getSkeletonActorWithID(kHeroActorId);
        if (mVarno == nullptr) {
            mVarno = characters->createSkeletonActorWithID(kHeroActorId);
            if (mVarno != nullptr) {
                mVarno->loadSkeletonWithAnimationDescriptions("VARNO", "/Varno/Skeletons/varno-skel.skeleton",
                                                              "/Varno/Animations/varno-skel.xml");
                // An update of zero seconds runs the new actor once without moving its animation
                // on.
                mVarno->update(0.0f);
            }
        }
        if (mVarno != nullptr) {
            mVarno->registerAnimationEventCallback(this, memberCallback(this, &Screen_Popup::_animationEventCallback));
            // Remembered apart from mVarno, so the destructor unregisters from the very actor that
            // was registered with.
            mListenedVarno = mVarno;
        }
    }

    _buildUI();

    mWindParticles.reset(new Tavrin::RibbonParticleSet<10>(MAX_FAN_PARTICLES));
    mWindParticles->setDamping(0.02f);
    mWindTexture = Tavrin::TextureManager::getInstancePtr()->getTexture(kWindTexture);

    {
        // The setting is read from the Settings table: the row whose first field is MusicOn, and
        // its second field as the value. Group 1 is not started again if it is already the current
        // one. The braces end the query before the sound is asked for.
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

    // The sound comes through the callback, so mResultsSound can still be null for a while, and
    // its users test for that.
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
    // A record without content or for another group is ignored, so it cannot replace the results
    // sound.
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
    // The old buffer belongs to the lost context, so it is marked invalid before the base class
    // rebuilds the page.
    if (!mRenderBuffer.isNull())
        mRenderBuffer->invalidate();
    ZephScreen::recreateGraphicsContext();
    // The frame is looked up after the rebuild, because its size has to come from the new widgets.
    // The buffer is in render pixels with fractions cut off: a width of 250.5 at a scale of 2
    // gives 501.
    if (Tavrin::Widget* frame = _widget(PW_VILLAIN_FRAME)) {
        float const factor = Tavrin::PlatformManager::getInstancePtr()->getRenderScale();
        Vector2 const size = drawnSize(frame);
        _setupRenderBuffer(int(size.x * factor), int(size.y * factor));
    }
}

void Screen_Popup::beingStacked()
{
    ZephScreen::beingStacked();
    // Just a playing sound is paused, and regainedTop resumes just a paused one, so a sound that
    // has run out is not started again when the page above closes.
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

void Screen_Popup::update(float dt, bool)
{
    // The hold comes before everything else, so a waiting voice line is kept for the first update
    // after it ends.
    if (mHeld)
        return;
    if (mVoicePending) {
        // Cleared before the call, so the line is asked for once and not on every frame.
        mVoicePending = false;
        VoiceController::getInstancePtr()->notifyEvent(
            mIsBonus ? GC::VOICE_LOCATION_LEVEL_WIN_BONUS : GC::VOICE_LOCATION_LEVEL_WIN, mLocationTag, false, true,
            0.0f);
    }
    widgetManager().update(dt);
    _runAnimator(dt);

    if (mTubeTileA != nullptr && mTubeTileB != nullptr) {
        Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;
        // The step is a share of the screen per update. The minus sign turns it against the speed:
        // 0.001 across a width of 1000 moves the tiles by -12.5.
        Vector2 const step(screen.x * GC::TUBE_TILE_SPEED.x * -12.5f, screen.y * GC::TUBE_TILE_SPEED.y * -12.5f);
        mTubeTileA->setLocalPosition(mTubeTileA->getLocalPosition() + step);
        mTubeTileB->setLocalPosition(mTubeTileB->getLocalPosition() + step);
        Tavrin::AABB area(Vector2(0.0f, 0.0f), screen);
        // The tiles' starting place may lie off the screen. Without it in the area, a tile just
        // sent back could count as gone again on the next update and never come into view.
        area.expandToInclude(mTubeTileHome);
        // The tile has just moved, so its bounds are brought up to date before the test. While the
        // exit timer runs, the tiles are not sent back.
        mTubeTileA->_updateAABB();
        if (!area.intersects(mTubeTileA->getBounds()) && mExitTimer <= 0.0f) {
            // Both go back by the same step, so the second keeps its place behind the first.
            Vector2 const back = mTubeTileHome - mTubeTileA->getLocalPosition();
            // back has to be worked out before this line, or it would be zero. With home at 1100,
            // the first tile at -1100 and the second at 0, back is 2200 and the second goes to
            // 2200, still 1100 behind.
            mTubeTileA->setLocalPosition(mTubeTileHome);
            mTubeTileB->setLocalPosition(mTubeTileB->getLocalPosition() + back);
        }
    }

    // New wind particles are added before the wind is updated, so they take part in the same
    // frame.
    _addWindParticles();
    mLastDelta = dt;
    _updateWind(dt);
    _updateNotifications(dt);
    _updateCharacters(dt);
    _updateHandOver(dt);
}

} // namespace Varno
