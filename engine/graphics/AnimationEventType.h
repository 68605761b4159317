// The event codes that sprite animations and skeletal animations report to
// their listeners, one bit each, so an update can hand back what it saw;
// receivers compare for equality.
#pragma once

namespace Tavrin {

enum AnimationEventType {
    AET_PLAY = 1,
    AET_PAUSE = 2,
    AET_STOP = 4,
    AET_LOOPED = 8,
    AET_FINISHED = 16,
    AET_MARKER = 32,
};

} // namespace Tavrin
