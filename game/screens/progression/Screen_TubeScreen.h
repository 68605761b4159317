// The base of the progression screens that show their content inside a tube
// that ends in a door: it lengthens the tube to cover the content, places the
// door below it, draws the widgets around the door and its frame, and leads on
// to the next screen once the door has opened.
#pragma once

#include "engine/core/Vector2.h"
#include "game/app/ScreenTypes.h"
#include "game/app/ZephScreen.h"

namespace Tavrin {
class Sprite;
class Widget;
class Widget_Group;
} // namespace Tavrin

namespace Varno {

class Screen_TubeScreen : public ZephScreen {
public:
    // Widget ids every tube layout holds.
    enum TubeWidget : int {
        TW_SEGMENT = 10,
        TW_SEGMENT_NEXT = 11,
        TW_FIRST_SEGMENT_COPY = 12,
        TW_DOOR = 30,
        TW_DOOR_FRAME = 31,
        TW_FIRST_CONTENT = 33
    };
    static int const MAX_SEGMENTS = 12;
    // Widget-manager priority of the segment copies.
    static int const SEGMENT_PRIORITY = 5;
    // The widget bands the door and its frame are drawn between.
    static int const LOW_BAND_TOP = 5;
    static int const MIDDLE_BAND_TOP = 15;

    static char const* const DOOR_SPRITE_FILE;
    static char const* const DOOR_FRAME_SPRITE_FILE;
    static char const* const OPEN_ANIMATION;

    explicit Screen_TubeScreen(ScreenTypes type);
    ~Screen_TubeScreen() override;

    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override = 0;
    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    // The widgets are made again: the door goes with its anchor until then.
    void recreateGraphicsContext() override;

    // The door's end: where each tube screen leaves for its next screen.
    virtual void _nextScreen() = 0;

    void _finalizeWidgets(Tavrin::Widget_Group* group);
    // flag is not used.
    void draw(int layer, bool flag);
    void _openDoor();
    void _spriteAnimationEventCallback(void* parameters);

    // Read by the subclasses and the tests.
    Tavrin::Sprite* doorSprite() const { return mDoorSprite; }
    Tavrin::Sprite* doorFrameSprite() const { return mDoorFrameSprite; }
    Tavrin::Widget* doorAnchor() const { return mDoorAnchor; }
    Tavrin::Vector2 const& doorOffset() const { return mDoorOffset; }
    bool isOpeningDoor() const { return mIsOpeningDoor; }

private:
    void _deleteDoorSprites();
    Tavrin::Sprite* _makeDoorSprite(char const* name, char const* file);
    // Scales the sprite to the anchor's drawn size; a sprite without frames keeps its scale.
    void _fitToAnchor(Tavrin::Sprite* sprite);
    static bool _canPlayOpenOnce(Tavrin::Sprite* sprite);

    Tavrin::Sprite* mDoorSprite = nullptr;
    Tavrin::Sprite* mDoorFrameSprite = nullptr;
    Tavrin::Widget* mDoorAnchor = nullptr;
    Tavrin::Vector2 mDoorOffset;
    bool mIsOpeningDoor = false;
};

} // namespace Varno
