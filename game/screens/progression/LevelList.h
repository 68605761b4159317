// The levels of one pack as the level select lists them: the save-database
// rows in play order, which of them are open this visit and by which rule
// (dated levels open on their start day and close after their end day), and
// the two unlock writes. Every value from outside reaches SQL quoted.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace Varno {

class LevelList {
public:
    // LevelInfo.Type of a level that opens on its StartDate.
    enum LevelKind : int { LK_DATED = 2 };

    // How a row shows on this visit.
    enum RowCase : int {
        RC_LOCKED = 0,
        RC_UNLOCKED = 1,
        // Open once, but its EndDate has passed: locked for this visit only.
        RC_DATED_EXPIRED = 2,
        // Its StartDate has not come: a calendar waits on it.
        RC_DATED_WAITING = 3,
        // Its StartDate has come while it was locked: it opens now.
        RC_DATED_OPENS = 4
    };

    struct Row {
        std::string name;
        std::string filename;
        int stars = 0;
        // IgnoreInStarCount: the level counts no stars, having none to earn.
        bool countsNoStars = false;
        bool unlocked = false;
        std::string collectibleFound;
        int type = 0;
        // Seconds since 1970; 0 for a NULL date.
        int64_t startDate = 0;
        int64_t endDate = 0;
    };

    // Buttons 300 to 319: rows past these are left out.
    static int const MAX_SHOWN_LEVELS = 20;

    // The local wall clock in seconds, so a date without a time of day takes
    // effect at local midnight.
    static int64_t localTime(std::time_t now);
    static RowCase classify(Row const& row, int64_t localNow);
    // The cases in which the level can be played this visit.
    static bool isOpen(RowCase rowCase);

    // The pack's rows by ID, at most MAX_SHOWN_LEVELS (the rest logged);
    // empty when the query yields nothing or fails.
    static std::vector<Row> read(std::string const& packName);
    // Unlocks the first row the database returns for the pack; false when
    // there is none or the write failed (logged).
    static bool unlockFirstLevel(std::string const& packName);
    // The date unlock, by the level's Name alone; false when the write failed (logged).
    static bool unlockByName(std::string const& levelName);
    // Type and StartDate of the named level of the pack; false without a row.
    static bool findLevel(std::string const& levelName, std::string const& packName, int& type, int64_t& startDate);
    // The start date written with a strftime format (UTC, at most 512 bytes);
    // the format itself when that gives nothing.
    static std::string formatDate(std::string const& format, int64_t seconds);
};

} // namespace Varno
