// The animation test (type 502): shows one of seven character rigs at a time
// and steps through its animations, replays, pauses and resumes the current
// one, plays once or in a loop, with or without a crossfade, and switches to
// the previous or next character.
#pragma once

#include "engine/core/Vector2.h"
#include "game/app/ZephScreen.h"

#include <memory>
#include <string>

namespace Tavrin {
class Camera;
class CameraController;
class SkeletonActor;
class Widget_Label;
class Widget_Toggle;
} // namespace Tavrin

namespace Varno {

class Screen_AnimationTest : public ZephScreen {
public:
    static constexpr unsigned int SCREEN_TYPE = 502;
    static char const* const LAYOUT_FILE;
    static int const NUMBER_SKELETON_ACTORS = 7;
    // Skeleton file and animation description file of each rig.
    static char const* const SKELETON_ACTORS[NUMBER_SKELETON_ACTORS][2];
    // The layer the skeleton of a switched-to character draws on.
    static int const SWITCHED_LAYER = 9;
    // Music group played while the screen shows.
    static int const MUSIC_GROUP = 2;

    enum AnimationWidget : int {
        AW_NEXT = 0,
        AW_PREVIOUS = 1,
        AW_BACK = 2,
        AW_LOOP = 3,
        AW_CROSSFADE = 4,
        AW_NAME = 5,
        AW_REPLAY = 6,
        AW_PAUSE = 7,
        AW_PREVIOUS_CHARACTER = 8,
        AW_NEXT_CHARACTER = 9,
        AW_BACKGROUND = 501,
        AW_FIRST_HERO_ONLY = 502,
        AW_LAST_HERO_ONLY = 505,
    };
    // The widgets drawn under the actor; those above it from the next layer.
    enum { LAST_LAYER_UNDER_ACTOR = 9 };

    Screen_AnimationTest();
    ~Screen_AnimationTest() override;

    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;

    void _buildUI() override;
    void _finishedLoadingWidgets(void* built);
    void _reloadCurrentActor();
    // 0 next, 1 previous, any other the same animation again.
    void _playAnimation(int direction);

    Tavrin::Vector2 _worldToScreen(Tavrin::Vector2 const& p) const;
    Tavrin::Vector2 _screenToWorld(Tavrin::Vector2 const& s) const;

    Tavrin::Camera const& camera() const { return *mCamera; }
    Tavrin::SkeletonActor* actor() const { return mActor.get(); }
    int currentActorIndex() const { return mCurrentActorIndex; }
    bool isLeaving() const { return mExiting; }

private:
    void _makeActor();

    std::unique_ptr<Tavrin::Camera> mCamera;
    std::unique_ptr<Tavrin::CameraController> mCameraController;
    std::unique_ptr<Tavrin::SkeletonActor> mActor;
    int mCurrentActorIndex;
    Tavrin::Widget_Label* mName = nullptr;
    Tavrin::Widget_Toggle* mLoop = nullptr;
    Tavrin::Widget_Toggle* mCrossFade = nullptr;
};

} // namespace Varno
