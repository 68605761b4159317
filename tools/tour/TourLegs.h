// The tour's ways through the game: each leg is one headless run from a
// prepared save, its script waiting for each screen's line before it taps
// and saves that screen's picture.
#pragma once

#include "TourLog.h"

#include <string>
#include <vector>

namespace Tour {

struct Leg {
    std::string name;
    // Run on the save after the seed is copied and the language is set.
    std::string sql;
    std::string script;
};

// A level a player can open from a pack's level select.
struct LevelRow {
    std::string pack;
    // The level picture's path without ".png", as the game prints it.
    std::string file;
    // The pack's place on the world select's strip, the level's among its pack's buttons.
    int packPlace;
    int index;
};

// The levels of the save's shown packs, read from the seed database.
std::vector<LevelRow> levelRows(std::string const& database);

// Every leg, in the order the contact sheet shows their screens.
std::vector<Leg> legs(std::vector<LevelRow> const& levels);

// The capture names a script saves, in order.
std::vector<std::string> capturesOf(std::string const& script);

// Lines at warning or above that a tour run may print, each with its reason.
std::vector<ExpectedLine> const& expectedLines();

} // namespace Tour
