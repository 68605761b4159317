// Starts the frame animations of one sprite at the times an animation's clock
// passes: a skeleton's sprites change their pictures through it.
#pragma once

#include "engine/core/SharedPtr.h"
#include "engine/graphics/SpriteAnimation.h"

#include <string>
#include <vector>

namespace Tavrin {

class Animation;
class Sprite;

class SpriteAnimationTrack {
public:
    struct SpriteAnimationEvent {
        float time;       // seconds on the animation's clock
        float playOffset; // seconds into the sprite animation
        std::string animationName;
        bool loops;       // loop the sprite animation while it is current
        bool singleFrame; // show the frame at the play offset and hold it
    };

    SpriteAnimationTrack();
    explicit SpriteAnimationTrack(Sprite* sprite);
    // Copies share the current sprite animation.
    SpriteAnimationTrack(SpriteAnimationTrack const& other) = default;
    SpriteAnimationTrack& operator=(SpriteAnimationTrack const& other) = default;

    // Events are expected in ascending time; nothing sorts them.
    void addEvent(float time, std::string const& animationName, bool loops, float playOffset, bool singleFrame);

    // Starts every event that time has reached since the cursor; the last one
    // started stays current.
    void fireEvents(float time);
    void rewind() { mCursor = -1; }

    Sprite* mSprite; // not owned
    SharedPtr<SpriteAnimation> mCurrentSpriteAnimation;
    Animation* mAnimation;
    std::vector<SpriteAnimationEvent> mEvents;
    int mSavedPlaybackMode; // the sprite animation's own mode while the track forces a loop
    int mCursor;            // the last event fired; -1 before the first
    unsigned int mEventCount;
    // Whether the current sprite animation runs with a loop the track forced,
    // so its own mode is given back also after a rewind.
    bool mLoopForced;
};

} // namespace Tavrin
