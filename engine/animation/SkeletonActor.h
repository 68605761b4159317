// An animated character built on a skeleton and its actor description.
#pragma once

namespace Tavrin {

class SkeletonActor {
public:
    // Whether the actor runs the sound actions of the animations it plays.
    enum AnimationSoundState {
        ASS_SOUNDS_ON = 0,
        ASS_SOUNDS_OFF = 1,
        // Only while the last event other than a marker is play: during the
        // first run of each played animation.
        ASS_SOUNDS_FIRST_RUN = 2,
    };
};

} // namespace Tavrin
