// The animation test: the camera from the parameters, the rigs, the choice of
// animation and the drawing of the actor between the widget layers.
#include "game/screens/editor/Screen_AnimationTest.h"

#include "engine/animation/AnimationManager.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraController.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/screens/ScreenManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_Toggle.h"
#include "game/app/GameConstants.h"
#include "game/app/ScreenSettings.h"
#include "platform/ovtv.h"

#include <GLES/gl.h>

namespace Varno {

using Tavrin::Logger;

// Plays the animations of one character rig at a time, with the actor drawn between two ranges of
// widget layers. The camera is set from the parameters, then enter() makes the actor and loads the
// layout, whose callback starts the first animation. After that, button events move either the
// animation cursor, kept in the actor as mCurrentAnimation, or the character index, which replaces
// the whole actor. The actor exists from enter() to exit(), so code that may run outside that span
// checks it for null.
char const* const Screen_AnimationTest::LAYOUT_FILE = "/Varno/Data/SN_AnimationTest.xml";
// Indexed by mCurrentActorIndex. _reloadCurrentActor() also searches the skeleton path for
// "varno-skel" to choose the placement, so renaming that file changes where its rig stands.
char const* const Screen_AnimationTest::SKELETON_ACTORS[NUMBER_SKELETON_ACTORS][2] = {
    {"/Varno/Skeletons/varno-skel.skeleton", "/Varno/Animations/varno-skel.xml"},
    {"/Varno/Skeletons/Osric.skeleton", "/Varno/Animations/Osric.xml"},
    {"/Varno/Skeletons/halvers.skeleton", "/Varno/Animations/halvers.xml"},
    {"/Varno/Skeletons/locksmith.skeleton", "/Varno/Animations/locksmith.xml"},
    {"/Varno/Skeletons/Vilm.skeleton", "/Varno/Animations/Vilm.xml"},
    {"/Varno/Skeletons/vilm_puffwicke.skeleton", "/Varno/Animations/vilm_puffwicke.xml"},
    {"/Varno/Skeletons/puffwicke.skeleton", "/Varno/Animations/puffwicke.xml"},
};

Screen_AnimationTest::Screen_AnimationTest()
    : ZephScreen(SCREEN_TYPE), mCamera(new Tavrin::Camera(Tavrin::Vector2(32.0f, 48.0f), Tavrin::Vector2(16.0f, 24.0f))),
      mCameraController(new Tavrin::CameraController), mCurrentActorIndex(0)
{
    mExiting = false;
}

Screen_AnimationTest::~Screen_AnimationTest() = default;

void Screen_AnimationTest::loadPropertyList(Tavrin::PropertyList const& parameters)
{
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    if (Tavrin::Property const* size = parameters.getValueForKey("CameraSize")) {
        // Only the height is taken; the width follows the screen's aspect.
        float const height = size->asVector2().y;
        // With a height of 96 on a 640 by 960 screen the width becomes 96 * 640 / 960 = 64. A
        // screen height of zero would divide by zero, so the view is then made square.
        mCamera->setSize(Tavrin::Vector2(screen.y > 0.0f ? height * screen.x / screen.y : height, height));
    }
    if (Tavrin::Property const* position = parameters.getValueForKey("CameraPos"))
        mCamera->setPosition(position->asVector2());
    // Comes after size and position, so the controller is given the camera with its final values.
    mCameraController->initCamera(mCamera.get());
}

void Screen_AnimationTest::_makeActor()
{
    // Replaces and frees any actor made before. A rig that fails to load is only logged: mActor is
    // still set but has no skeleton, which is why other methods test getSkeleton() separately.
    mActor.reset(new Tavrin::SkeletonActor);
    mActor->loadSkeletonWithAnimationDescriptions("Actor" + std::to_string(mCurrentActorIndex),
                                                  SKELETON_ACTORS[mCurrentActorIndex][0],
                                                  SKELETON_ACTORS[mCurrentActorIndex][1]);
    if (mActor->getSkeleton() == nullptr)
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_AnimationTest: rig %d (%s) has no skeleton",
                       mCurrentActorIndex, SKELETON_ACTORS[mCurrentActorIndex][0]);
}

void Screen_AnimationTest::enter()
{
    OVTV_LOG_DBGPrint("[Screen_AnimationTest] enter\n");
    // The actor has to exist before _buildUI(), because the layout callback plays the first
    // animation and _playAnimation() returns at once without an actor.
    _makeActor();
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    // The y of the offset is negated because world y grows upwards while screen y grows downwards,
    // as _worldToScreen() shows.
    Tavrin::Vector2 const offset =
        mCamera->worldSizeToScreenSize(Tavrin::Vector2(GC::BODRICK_OFFSET.x, -GC::BODRICK_OFFSET.y));
    // On a 640 by 960 screen the base point is (320, 408), to which the converted offset is added.
    mActor->init(Tavrin::Vector2(screen.x * 0.5f, screen.y * 0.425f) + offset, std::string(),
                 mCamera->worldSizeToScreenSize(Tavrin::Vector2(0.18f, 0.18f)), true);
    // One before the first index, so that the AW_NEXT sent by the layout callback advances to
    // animation 0.
    mActor->mCurrentAnimation = -1;
    mActor->mShownProps.clear();
    Tavrin::SoundManager::getInstancePtr()->playMusicFromGroup(MUSIC_GROUP, false);
    _buildUI();
}

void Screen_AnimationTest::exit()
{
    mActor.reset();
}

void Screen_AnimationTest::_buildUI()
{
    mName = nullptr;
    mLoop = mCrossFade = nullptr;
    Tavrin::WidgetHelper::loadWidgetsXML(
        LAYOUT_FILE, &widgetManager(),
        Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<Screen_AnimationTest>(this, &Screen_AnimationTest::_finishedLoadingWidgets)));
}

void Screen_AnimationTest::_finishedLoadingWidgets(void* built)
{
    if (built == nullptr || !*static_cast<bool*>(built)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_AnimationTest: layout %s not built", LAYOUT_FILE);
        return;
    }
    Tavrin::WidgetManager& widgets = widgetManager();
    mName = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(AW_NAME));
    mLoop = dynamic_cast<Tavrin::Widget_Toggle*>(widgets.getWidget(AW_LOOP));
    mCrossFade = dynamic_cast<Tavrin::Widget_Toggle*>(widgets.getWidget(AW_CROSSFADE));
    // Runs after the lookups, since it reads both toggles and writes the name label.
    _playAnimation(AW_NEXT);
    if (auto* background = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(AW_BACKGROUND)))
        background->setTileAnimation(GC::LINES_TILE_SPEED);
}

void Screen_AnimationTest::_playAnimation(int direction)
{
    if (mActor == nullptr)
        return;
    // The cursor wraps at both ends. With five animations, next from 4 gives 0 and previous from 0
    // gives 4; previous from the start value -1 also gives 4. A rig without animations returns
    // before any of this.
    int const count = int(mActor->mAnimationNames.size());
    if (count == 0)
        return;
    int cursor = mActor->mCurrentAnimation;
    if (direction == AW_NEXT) {
        if (++cursor >= count)
            cursor = 0;
    } else if (direction == AW_PREVIOUS) {
        if (--cursor < 0)
            cursor = count - 1;
    }
    // Reached with -1 when replay is pressed before any animation was chosen, as after a change of
    // character. Nothing is played then.
    if (cursor < 0 || cursor >= count)
        return;
    // The toggles are read at each start, so switching one takes effect with the next play or
    // replay, not on the running animation. A missing toggle counts as off.
    bool const loop = mLoop != nullptr && mLoop->isOn();
    bool const crossFade = mCrossFade != nullptr && mCrossFade->isOn();
    mActor->_playAnimation(cursor, Tavrin::SkeletonActor::AnimationSoundState(0), 0.0f,
                           loop ? Tavrin::AnimationPlaybackMode(1) : Tavrin::AnimationPlaybackMode(0), -1, crossFade);
    // The cursor is the screen's count even when the actor could not play the index.
    mActor->mCurrentAnimation = cursor;
    // A replay keeps the cursor, so the label already fits. The cursor was checked against
    // mAnimationNames only, so mArmatureNames must have an entry for each of those names.
    if ((direction == AW_NEXT || direction == AW_PREVIOUS) && mName != nullptr) {
        mName->setText(mActor->mArmatureNames[size_t(cursor)]);
        OVTV_LOG_DBGPrint("[Screen_AnimationTest] playing %s\n", mActor->mArmatureNames[size_t(cursor)].c_str());
    }
}

void Screen_AnimationTest::_reloadCurrentActor()
{
    // The new actor gets its own position and a cursor of -1, and no animation is started here:
    // the next press of AW_NEXT plays index 0.
    _makeActor();
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    Tavrin::Vector2 position(screen.x * 0.5f, screen.y * 0.425f);
    // Rigs other than varno-skel hide the widgets 502 to 505 and stand at the middle of the
    // screen, (320, 480) on 640 by 960. The varno-skel rig keeps the higher point that enter()
    // uses, plus the same offset.
    if (std::string(SKELETON_ACTORS[mCurrentActorIndex][0]).find("varno-skel") == std::string::npos) {
        for (int id = AW_FIRST_HERO_ONLY; id <= AW_LAST_HERO_ONLY; ++id) {
            if (Tavrin::Widget* heroOnly = widgetManager().getWidget(id))
                heroOnly->setVisible(false);
        }
        position = screen * 0.5f;
    } else {
        position = position + mCamera->worldSizeToScreenSize(Tavrin::Vector2(GC::BODRICK_OFFSET.x, -GC::BODRICK_OFFSET.y));
    }
    mActor->init(position, std::string(), Tavrin::Vector2(1.0f, 1.0f), true);
    mActor->mCurrentAnimation = -1;
    mActor->mShownProps.clear();
    if (Tavrin::Skeleton* skeleton = mActor->getSkeleton())
        skeleton->setLayer(SWITCHED_LAYER);
    OVTV_LOG_DBGPrint("[Screen_AnimationTest] character %d\n", mCurrentActorIndex);
}

void Screen_AnimationTest::handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget*)
{
    switch (widgetId) {
    case AW_BACK:
        backKeyPressed();
        break;
    case AW_NEXT:
    case AW_PREVIOUS:
    case AW_REPLAY:
        // The widget id is passed on as the direction: AW_NEXT and AW_PREVIOUS move the cursor,
        // and AW_REPLAY, being neither, leaves it in place. Renumbering these ids is harmless only
        // while they stay distinct.
        _playAnimation(widgetId);
        break;
    case AW_PAUSE:
        // One button serves for both pause and resume, depending on whether the current animation
        // is playing. A rig without a skeleton ignores it.
        if (mActor != nullptr && mActor->getSkeleton() != nullptr) {
            Tavrin::AnimationManager* animations = mActor->getAnimationManager();
            if (animations->isCurrentAnimationPlaying())
                animations->pauseCurrentAnimation();
            else
                animations->playCurrentAnimation();
        }
        break;
    case AW_PREVIOUS_CHARACTER:
        // Wraps from 0 to 6 here and from 6 to 0 for the next character, which keeps the index
        // inside SKELETON_ACTORS.
        mCurrentActorIndex = mCurrentActorIndex == 0 ? NUMBER_SKELETON_ACTORS - 1 : mCurrentActorIndex - 1;
        _reloadCurrentActor();
        break;
    case AW_NEXT_CHARACTER:
        mCurrentActorIndex = mCurrentActorIndex == NUMBER_SKELETON_ACTORS - 1 ? 0 : mCurrentActorIndex + 1;
        _reloadCurrentActor();
        break;
    default:
        break;
    }
}

Tavrin::Vector2 Screen_AnimationTest::_worldToScreen(Tavrin::Vector2 const& p) const
{
    // Measures from the left and top edges of the view and flips y. With the camera at (0, 0), a
    // size of 64 by 96 and a 640 by 960 screen, left is -32 and top is 48, so the world point (16,
    // 24) becomes (480, 240).
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    Tavrin::Vector2 const& size = mCamera->mSize;
    float const left = mCamera->mPosition.x - size.x * 0.5f;
    float const top = mCamera->mPosition.y + size.y * 0.5f;
    return Tavrin::Vector2((p.x - left) / size.x * screen.x, -(p.y - top) / size.y * screen.y);
}

Tavrin::Vector2 Screen_AnimationTest::_screenToWorld(Tavrin::Vector2 const& s) const
{
    // The inverse of _worldToScreen(): with the same numbers, (480, 240) gives -32 + 48 = 16 and
    // 48 - 24 = 24. The screen size is the divisor here, so neither side may be zero.
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    Tavrin::Vector2 const& size = mCamera->mSize;
    float const left = mCamera->mPosition.x - size.x * 0.5f;
    float const top = mCamera->mPosition.y + size.y * 0.5f;
    return Tavrin::Vector2(left + s.x / screen.x * size.x, top - s.y / screen.y * size.y);
}

void Screen_AnimationTest::update(float elapsedSeconds, bool)
{
    if (mActor != nullptr)
        mActor->update(elapsedSeconds);
    widgetManager().update(elapsedSeconds);
}

void Screen_AnimationTest::draw(int layer)
{
    if (layer == 0)
        return;
    Tavrin::SpriteBatch& batch = startScreenLayer();
    // Widgets up to layer 9 go out first and are flushed before the actor is drawn, so the actor
    // covers them. The second range begins at layer 10, which keeps a layer from being drawn
    // twice.
    widgetManager().drawLayerRange(batch, -1, LAST_LAYER_UNDER_ACTOR);
    batch.flush();
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    if (mActor != nullptr)
        mActor->draw(&batch, true);
    widgetManager().drawLayerRange(batch, LAST_LAYER_UNDER_ACTOR + 1, -1);
    batch.flush();
}

void Screen_AnimationTest::backKeyPressed()
{
    if (mExiting || Tavrin::ScreenManager::isTransitioning())
        return;
    mExiting = true;
    // Goes to the main menu instead of popping to the screen below, which fits the debug menu
    // emptying the stack before it opens this screen.
    ScreenSettings::goMainMenu(false);
}

} // namespace Varno
