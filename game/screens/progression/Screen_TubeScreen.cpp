// The tube screens' shared backdrop: segments, door and frame, their drawing
// between the widget bands, and the door's opening that leads on.
#include "game/screens/progression/Screen_TubeScreen.h"

#include "engine/core/AABB.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/StringHelper.h"
#include "engine/graphics/AnimationEventType.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAnimation.h"
#include "engine/widgets/Widget_Group.h"
#include "engine/widgets/Widget_Label.h"
#include "game/app/ScreenSettings.h"

#include <GLES/gl.h>

#include <cmath>

using Tavrin::Logger;

namespace Varno {

namespace {

// Builds and draws the tube that surrounds a progression screen's content, and leads on when its
// door opens. Once a subclass has its widgets in place, the finalizing step measures the content,
// copies tube segments along it, moves the door below it and creates the two door sprites. Drawing
// then alternates bands of widgets with those sprites, placing them from the hidden frame widget
// that serves as their anchor. Opening the door plays an animation whose stop event calls the
// subclass's _nextScreen; if no suitable animation exists, _nextScreen is called directly.
float const PI = 3.14159265358979f;

} // namespace

char const* const Screen_TubeScreen::DOOR_SPRITE_FILE = "/Varno/Sprites/ui_door.sprite";
char const* const Screen_TubeScreen::DOOR_FRAME_SPRITE_FILE = "/Varno/Sprites/ui_door_frame.sprite";
// Used to check the animation, to play it and to recognise its stop event, so all three depend on
// this one name.
char const* const Screen_TubeScreen::OPEN_ANIMATION = "OPEN";

// These flags are inherited, so they are set in the body; a member initialiser list can't name a
// base class's fields.
Screen_TubeScreen::Screen_TubeScreen(ScreenTypes type) : ZephScreen(type)
{
    mExiting = false;
    mUpdateScreensBelow = true;
    mHoldTransition = false;
    mReadyForTransition = false;
}

Screen_TubeScreen::~Screen_TubeScreen()
{
    _deleteDoorSprites();
}

void Screen_TubeScreen::enter() {}

void Screen_TubeScreen::exit() {}

void Screen_TubeScreen::loadPropertyList(Tavrin::PropertyList const&) {}

// The anchor is a borrowed widget pointer, so it is dropped before the base class remakes the
// widgets. Until _finalizeWidgets runs again, update and draw find null sprites and skip them.
void Screen_TubeScreen::recreateGraphicsContext()
{
    _deleteDoorSprites();
    mDoorAnchor = nullptr;
    ZephScreen::recreateGraphicsContext();
}

// Advances the sprites alone; the subclass updates its widget manager itself.
void Screen_TubeScreen::update(float elapsedSeconds, bool)
{
    if (mDoorSprite != nullptr)
        mDoorSprite->update(elapsedSeconds);
    if (mDoorFrameSprite != nullptr)
        mDoorFrameSprite->update(elapsedSeconds);
}

// Nulls the pointers after deleting, so a repeated call, such as a rebuild followed by the
// destructor, does nothing.
void Screen_TubeScreen::_deleteDoorSprites()
{
    delete mDoorSprite;
    mDoorSprite = nullptr;
    delete mDoorFrameSprite;
    mDoorFrameSprite = nullptr;
}

// Call it after the content widgets have been added, since the tube's length and the door's place
// come from their bounds. A null group leaves the segments, door and frame without a parent.
void Screen_TubeScreen::_finalizeWidgets(Tavrin::Widget_Group* group)
{
    Tavrin::WidgetManager& widgets = widgetManager();
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;

    Tavrin::AABB content;
    // Starting from the full screen makes the tube cover at least that much, even when the content
    // is short or absent.
    content.expandToInclude(Tavrin::Vector2(0.0f, 0.0f));
    content.expandToInclude(screen);
    // Starts above the tube's own ids, so segments and door don't stretch the area they are fitted
    // to. Ids may have gaps.
    for (int id = TW_FIRST_CONTENT; id <= widgets.getHighestWidgetId(); ++id) {
        Tavrin::Widget* widget = widgets.getWidget(id);
        if (widget == nullptr)
            continue;
        widget->_updateAABB();
        content.expandToInclude(widget->getBounds());
    }

    auto* segment = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(TW_SEGMENT));
    Tavrin::Widget* segmentNext = widgets.getWidget(TW_SEGMENT_NEXT);
    if (segment == nullptr || segmentNext == nullptr) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "Screen_TubeScreen: the layout lacks tube widget %d or %d; the tube gets no segments",
                       int(TW_SEGMENT), int(TW_SEGMENT_NEXT));
    } else {
        Tavrin::Vector2 const step = segmentNext->getWorldPosition() - segment->getWorldPosition();
        float const height = content.max.y - content.min.y;
        // A step of zero or upwards cannot tile the tube.
        int count = 0;
        if (step.y > 0.0f) {
            float const segments = height / step.y;
            // Compared as a float before the conversion, so a tiny step can't overflow the int. A
            // height of 1700 with a step of 400 gives 4.25 and so 4 copies. The cap of 12 keeps
            // copy ids within 12 to 23, below TW_DOOR.
            count = segments >= float(MAX_SEGMENTS) ? MAX_SEGMENTS : int(segments);
        }
        std::string const file =
            segment->getBGTexture().isNull() ? std::string()
                                             : Tavrin::StringHelper::removePath(segment->getBGTexture()->getFileName());
        if (count > 0 && file.empty())
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                           "Screen_TubeScreen: tube widget %d has no background texture", int(TW_SEGMENT));
        for (int i = 0; i < count; ++i) {
            Tavrin::Widget_Label* copy = ScreenSettings::copyAndFormatLabel(segment, TW_FIRST_SEGMENT_COPY + i, i, step,
                                                                            std::string(), file, false, false, true);
            if (copy == nullptr)
                continue;
            widgets.addWidget(copy, SEGMENT_PRIORITY);
            if (group != nullptr)
                group->addWidget(copy);
            // Turns the first half of the copies by half a circle; with 5 copies, 0 and 1 are
            // turned and 2 to 4 are not.
            if (i < count / 2)
                copy->setLocalAngle(PI);
        }
    }

    Tavrin::Widget* door = widgets.getWidget(TW_DOOR);
    Tavrin::Widget* frame = widgets.getWidget(TW_DOOR_FRAME);
    if (door == nullptr || frame == nullptr) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "Screen_TubeScreen: the layout lacks door widget %d or %d; the door stays where it is",
                       int(TW_DOOR), int(TW_DOOR_FRAME));
    } else {
        // Measured before either widget moves, so the door keeps its place relative to the frame
        // here and later in draw.
        mDoorOffset = door->getLocalPosition() - frame->getLocalPosition();
        // Centred across the screen, a quarter of the frame's scaled height below the content: a
        // bottom edge at 1200 and a frame 400 high give y 1300.
        Tavrin::Vector2 const point(0.5f * screen.x,
                                    content.max.y + 0.25f * (frame->getLocalScale().y * frame->getBaseSize().y));
        door->setLocalPosition(point + mDoorOffset);
        frame->setLocalPosition(point);
        if (group != nullptr) {
            group->addWidget(door);
            group->addWidget(frame);
        }
    }

    _deleteDoorSprites();
    mDoorSprite = _makeDoorSprite("door", DOOR_SPRITE_FILE);
    mDoorFrameSprite = _makeDoorSprite("door_frame", DOOR_FRAME_SPRITE_FILE);
    // Must be set before the two fits below, which do nothing without an anchor.
    mDoorAnchor = frame;
    _fitToAnchor(mDoorSprite);
    _fitToAnchor(mDoorFrameSprite);

    // The copies and sprites are shown in place of these widgets. The hidden frame still supplies
    // the position and size for the sprites.
    for (Tavrin::Widget* hidden : {static_cast<Tavrin::Widget*>(segment), segmentNext, door, frame})
        if (hidden != nullptr)
            hidden->setVisible(false);
}

// The caller owns the result. The event callback points back to this screen, so the sprite must
// not outlive it; _deleteDoorSprites in the destructor sees to that.
Tavrin::Sprite* Screen_TubeScreen::_makeDoorSprite(char const* name, char const* file)
{
    auto* sprite = new Tavrin::Sprite(name, Tavrin::Vector2(0.0f, 0.0f), 0.0f, Tavrin::Vector2(1.0f, 1.0f), 0);
    sprite->loadFromXML(file, Tavrin::SharedPtr<Tavrin::Callback>());
    sprite->setAnimationEventCallback(Tavrin::SharedPtr<Tavrin::Callback>(
        new Tavrin::MemberCallback<Screen_TubeScreen>(this, &Screen_TubeScreen::_spriteAnimationEventCallback)));
    return sprite;
}

void Screen_TubeScreen::_fitToAnchor(Tavrin::Sprite* sprite)
{
    if (mDoorAnchor == nullptr)
        return;
    Tavrin::SharedPtr<Tavrin::SpriteAnimation> const& animation = sprite->getCurrentAnimation();
    Tavrin::Vector2 const frameSize = animation.isNull() ? Tavrin::Vector2() : animation->getFrameSize();
    // Written as a negated comparison so that NaN is refused as well as zero and negative sizes;
    // the divisions below need both to be positive.
    if (!(frameSize.x > 0.0f) || !(frameSize.y > 0.0f)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "Screen_TubeScreen: sprite '%s' has no frame to size; it keeps its scale",
                       sprite->getName());
        return;
    }
    Tavrin::Vector2 const scale = mDoorAnchor->getLocalScale();
    Tavrin::Vector2 const size = mDoorAnchor->getBaseSize();
    // An anchor with base width 200 and scale 1.5 covers 300; a frame 150 wide then needs scale 2.
    sprite->setLocalScale(Tavrin::Vector2(scale.x * size.x / frameSize.x, scale.y * size.y / frameSize.y));
}

void Screen_TubeScreen::draw(int layer, bool)
{
    if (layer == 0)
        return;
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    Tavrin::SpriteBatch& batch = spriteBatch();
    Tavrin::WidgetManager& widgets = widgetManager();
    Tavrin::GraphicsGL::loadScreenProjection(screen.x, screen.y);
    // Blending for premultiplied alpha: the source colour is added as it is, and the background is
    // weighted by what the source alpha leaves.
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    // Each band and sprite is started and flushed on its own, so the door lands over the low band
    // and under the middle one, however the batch orders the sprites within a run.
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    widgets.drawLayerRange(batch, -1, LOW_BAND_TOP);
    batch.flush();
    if (mDoorSprite != nullptr) {
        batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
        // Read again at each draw, so the sprite follows an anchor that has moved.
        if (mDoorAnchor != nullptr)
            mDoorSprite->setLocalPosition(mDoorAnchor->getLocalPosition() + mDoorOffset);
        mDoorSprite->draw(&batch);
        batch.flush();
    }
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    widgets.drawLayerRange(batch, LOW_BAND_TOP + 1, MIDDLE_BAND_TOP);
    batch.flush();
    if (mDoorFrameSprite != nullptr) {
        batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
        if (mDoorAnchor != nullptr)
            mDoorFrameSprite->setLocalPosition(mDoorAnchor->getLocalPosition());
        mDoorFrameSprite->draw(&batch);
        batch.flush();
    }
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    widgets.drawLayerRange(batch, MIDDLE_BAND_TOP + 1, -1);
    batch.flush();
}

// Tells whether waiting for the end of the opening can succeed. A null sprite or missing animation
// counts as no, and so does an endless duration.
bool Screen_TubeScreen::_canPlayOpenOnce(Tavrin::Sprite* sprite)
{
    if (sprite == nullptr)
        return false;
    Tavrin::SharedPtr<Tavrin::SpriteAnimation> open = sprite->getAnimation(OPEN_ANIMATION);
    // Only a play-once animation with frames to play through reports its end.
    return !open.isNull() && open->mPlaybackMode == Tavrin::SpriteAnimation::PM_ONCE && !open->mFrames.empty() &&
           open->mDuration > 0.0f && std::isfinite(open->mDuration);
}

// The flag is raised first because _nextScreen may run within this very call, and input handlers
// read it to ignore further presses.
void Screen_TubeScreen::_openDoor()
{
    mIsOpeningDoor = true;
    if (!_canPlayOpenOnce(mDoorSprite)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "Screen_TubeScreen: the door has no play-once \"%s\" animation; leading on at once",
                       OPEN_ANIMATION);
        _nextScreen();
        return;
    }
    mDoorSprite->playAnimation(OPEN_ANIMATION);
}

// Both sprites report here. Events other than a stop, and stops of other animations, are ignored;
// otherwise any finished animation would leave the screen.
void Screen_TubeScreen::_spriteAnimationEventCallback(void* parameters)
{
    auto* record = static_cast<Tavrin::Sprite::AnimationEventCallbackParameters*>(parameters);
    if (record == nullptr || record->event != Tavrin::AET_STOP || record->animation.isNull())
        return;
    if (record->animation->getName() == OPEN_ANIMATION)
        _nextScreen();
}

} // namespace Varno
