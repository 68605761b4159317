// Pointer and key input for a headless run, read from a text file and played
// back by frame number, with steps that wait for what the game prints.
//
// One event per line; blank lines and lines starting with '#' are skipped:
//   FRAME press X Y        pointer key 272 pressed at (X, Y)
//   FRAME release X Y      pointer key 272 released at (X, Y)
//   FRAME move X Y         pointer moved to (X, Y); delivered only while pressed
//   FRAME wheel AMOUNT     wheel by a signed, non-zero number of steps
//   FRAME key CODE press   key CODE through the key callback (also "release")
//   FRAME capture NAME     save the picture of frame FRAME as NAME.png in the
//                          capture folder (NAME: letters, digits, '-', '_')
//   FRAME quit             system message 3 (quit)
//   FRAME losecontext      the graphics context is lost: every texture, buffer
//                          and framebuffer object of the current GL context is
//                          deleted, then system message 4 (context lost) tells
//                          the game, which must reload what it drew with
//   wait "TEXT" [FRAMES]   hold the lines below until a line containing TEXT
//                          has been printed through OVTV_LOG_DBGPrint since the
//                          last input or quit line above was played (since the
//                          start when there is none); unseen within FRAMES
//                          dispatches (default 1500, a minute of 40 ms
//                          frames) the run reports the wait's line and quits
// FRAME counts dispatches from 1 up to the first wait; after a wait it counts
// from the dispatch that saw the text, so "1 press ..." is the next one. That
// dispatch is printed: "ovtv: script line N: heard at frame F".
// X and Y are screen pixels, origin top left. Words are separated by spaces or
// tabs; TEXT is everything between the two quotes. A malformed line is
// reported with its line number and skipped. Between two waits the lines are
// played by frame; lines of one frame keep their order in the file.
#pragma once

#include <string>
#include <vector>

namespace Ovtv {

class EventScript {
public:
    enum Kind { PRESS, RELEASE, MOVE, WHEEL, KEY, CAPTURE, QUIT, WAIT, LOSE_CONTEXT };

    // The default bound of a wait, in dispatches.
    static unsigned const kWaitFrames = 1500;

    struct Event {
        // Counted from the wait before it, or from the start; 0 for a wait.
        unsigned frame;
        Kind kind;
        int x;
        int y;
        // The wheel's amount, the key code, or a wait's bound in dispatches.
        int value;
        // Key events: press or release condition.
        int condition;
        // A wait's text, or the capture's name.
        std::string text;
        // Where it stands in the file, counted from 1.
        int line;
    };

    // Replaces the events with those of the text; returns how many lines were skipped.
    int parse(std::string const& text);
    // False (with a diagnostic) when the file cannot be read.
    bool load(std::string const& path);

    // Sorted by frame between waits.
    std::vector<Event> const& events() const { return mEvents; }

private:
    bool _parseLine(std::string const& line, Event& event) const;
    bool _parseWait(std::string const& line, Event& event) const;

    std::vector<Event> mEvents;
};

} // namespace Ovtv
