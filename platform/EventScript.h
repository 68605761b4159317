// Pointer and key input for a headless run, read from a text file and played
// back by frame number.
//
// One event per line; blank lines and lines starting with '#' are skipped:
//   FRAME press X Y        pointer key 272 pressed at (X, Y)
//   FRAME release X Y      pointer key 272 released at (X, Y)
//   FRAME move X Y         pointer moved to (X, Y); delivered only while pressed
//   FRAME wheel AMOUNT     wheel by a signed, non-zero number of steps
//   FRAME key CODE press   key CODE through the key callback (also "release")
// FRAME counts dispatches from 1; X and Y are screen pixels, origin top left.
// Words are separated by spaces or tabs. A malformed line is reported with its
// line number and skipped. Events of one frame keep their order in the file.
#pragma once

#include <string>
#include <vector>

namespace Ovtv {

class EventScript {
public:
    enum Kind { PRESS, RELEASE, MOVE, WHEEL, KEY };

    struct Event {
        unsigned frame;
        Kind kind;
        int x;
        int y;
        // The wheel's amount, or the key code.
        int value;
        // Key events: press or release condition.
        int condition;
    };

    // Replaces the events with those of the text; returns how many lines were skipped.
    int parse(std::string const& text);
    // False (with a diagnostic) when the file cannot be read.
    bool load(std::string const& path);

    // Sorted by frame.
    std::vector<Event> const& events() const { return mEvents; }

private:
    bool _parseLine(std::string const& line, Event& event) const;

    std::vector<Event> mEvents;
};

} // namespace Ovtv
