// Where a backend hands the input and system messages of a frame; the
// platform turns them into calls of the game's registered callbacks.
#pragma once

namespace Ovtv {

class EventSink {
public:
    virtual ~EventSink() {}
    // eventType and amount fill the extra information (0 for plain pointer events).
    virtual void pointer(int x, int y, int keyCode, int condition, int eventType, int amount) = 0;
    virtual void key(int keyCode, int condition) = 0;
    virtual void systemMessage(int message) = 0;
};

} // namespace Ovtv
