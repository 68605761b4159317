// How both kinds of cue track step through their cues: at most one cue per
// call, once the clock is strictly past it.
#pragma once

#include <cstddef>
#include <vector>

namespace Tavrin {
namespace CueTrackCursor {

// The cue after cursor when time is strictly past it (cursor then points at
// it), else null. Only the first eventCount cues count. The caller copies the
// cue before acting on it: what it does may replace the track.
template <class Event>
Event const* takeDueCue(std::vector<Event> const& events, unsigned int eventCount, int& cursor, float time)
{
    if (cursor + 1 >= int(eventCount) || size_t(cursor + 1) >= events.size())
        return nullptr;
    Event const& next = events[size_t(cursor + 1)];
    if (!(time > next.time))
        return nullptr;
    ++cursor;
    return &next;
}

} // namespace CueTrackCursor
} // namespace Tavrin
