// The level select's rows: the query, the date rules and the unlock writes.
#include "game/screens/progression/LevelList.h"

#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"

#include <ctime>

// Dates past 2038 need 64-bit seconds: a 32-bit build sets -D_TIME_BITS=64.
static_assert(sizeof(std::time_t) >= 8, "std::time_t must hold 64-bit seconds");

namespace Varno {

namespace {

// Turns the LevelInfo rows of a pack into a list and decides which levels can be played now. A
// caller takes rows from read(), passes each to classify() with the clock from localTime(), and
// asks isOpen() about the result. classify() only reports that a dated level opens; storing that
// takes a separate call to unlockByName(). The functions keep nothing between calls, so the
// database is the only shared state.
char const* const kTable = "LevelInfo";
// Includes the terminating null, so the longest date text is 511 characters.
size_t const kDateTextLimit = 512;

std::string packIs(std::string const& packName)
{
    return "PackName = " + Tavrin::DatabaseManager::quote(packName);
}

} // namespace

// Shifts UTC seconds by the zone's offset. gmtime_r() splits the time into UTC fields and mktime()
// reads them back as local time, so the gap between the two is the offset. In a zone two hours
// ahead without summer time, 1000000 reads back as 992800, and the result is 1000000 + 7200 =
// 1007200. If either conversion fails, the UTC value is returned unshifted.
int64_t LevelList::localTime(std::time_t now)
{
    std::tm utc{};
    if (gmtime_r(&now, &utc) == nullptr)
        return static_cast<int64_t>(now);
    std::time_t const asLocal = std::mktime(&utc);
    if (asLocal == static_cast<std::time_t>(-1))
        return static_cast<int64_t>(now);
    return static_cast<int64_t>(now) + (static_cast<int64_t>(now) - static_cast<int64_t>(asLocal));
}

// Levels of other types follow the stored flag alone. Both date limits take effect on their exact
// second: with startDate 1000 a locked level waits at 999 and opens at 1000, and with endDate 2000
// an unlocked one is open at 1999 and expired at 2000. An endDate of 0 means no end.
LevelList::RowCase LevelList::classify(Row const& row, int64_t localNow)
{
    if (row.type != LK_DATED)
        return row.unlocked ? RC_UNLOCKED : RC_LOCKED;
    if (row.unlocked)
        return (row.endDate != 0 && row.endDate <= localNow) ? RC_DATED_EXPIRED : RC_UNLOCKED;
    return localNow < row.startDate ? RC_DATED_WAITING : RC_DATED_OPENS;
}

bool LevelList::isOpen(RowCase rowCase)
{
    return rowCase == RC_UNLOCKED || rowCase == RC_DATED_OPENS;
}

std::vector<LevelList::Row> LevelList::read(std::string const& packName)
{
    std::vector<Row> rows;
    // SQLite reads a date without a zone as UTC, which is why these seconds are compared with
    // localTime() and not with the plain clock. The column order must match the indexes read
    // below.
    Tavrin::DatabaseIterator query(
        "Name, Filename, Stars, Unlocked, CollectibleFound, Type, strftime('%s', StartDate), strftime('%s', EndDate), "
        "IgnoreInStarCount",
        kTable, packIs(packName), "ID ASC, IsBonus ASC");
    int skipped = 0;
    while (query.next()) {
        if (static_cast<int>(rows.size()) >= MAX_SHOWN_LEVELS) {
            // The loop runs on past the limit just to count: 23 rows give 20 shown and 3 reported.
            ++skipped;
            continue;
        }
        Row row;
        row.name = query.getStringAtIndex(0);
        row.filename = query.getStringAtIndex(1);
        row.stars = query.getIntAtIndex(2);
        row.unlocked = query.getIntAtIndex(3) != 0;
        row.collectibleFound = query.getStringAtIndex(4);
        row.type = query.getIntAtIndex(5);
        row.startDate = query.getLongAtIndex(6);
        row.endDate = query.getLongAtIndex(7);
        row.countsNoStars = query.getIntAtIndex(8) != 0;
        rows.push_back(row);
    }
    if (skipped > 0)
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "LevelList: pack \"%s\" has %d levels past the %d buttons; they are not shown",
                               packName.c_str(), skipped, MAX_SHOWN_LEVELS);
    return rows;
}

bool LevelList::unlockFirstLevel(std::string const& packName)
{
    int64_t id = 0;
    {
        // The read is finished before the write starts.
        Tavrin::DatabaseIterator first("ID", kTable, packIs(packName));
        if (!first.next())
            return false;
        id = first.getLongAtIndex(0);
    }
    // Writing by ID limits the change to the row just found; the pack name would match all its
    // levels.
    if (Tavrin::DatabaseManager::updateEntry(kTable, "Unlocked=1", "ID=" + std::to_string(id)))
        return true;
    Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_ERROR,
                           "LevelList: could not unlock the first level of pack \"%s\"", packName.c_str());
    return false;
}

// Once the flag is stored, classify() takes its unlocked branch for this level, where the end date
// starts to count.
bool LevelList::unlockByName(std::string const& levelName)
{
    if (Tavrin::DatabaseManager::updateEntry(kTable, "Unlocked=1", "Name=" + Tavrin::DatabaseManager::quote(levelName)))
        return true;
    Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_ERROR,
                           "LevelList: could not unlock the dated level \"%s\"", levelName.c_str());
    return false;
}

bool LevelList::findLevel(std::string const& levelName, std::string const& packName, int& type, int64_t& startDate)
{
    Tavrin::DatabaseIterator query("Type, strftime('%s', StartDate)", kTable,
                                   "Name = " + Tavrin::DatabaseManager::quote(levelName) + " AND " + packIs(packName));
    // Without a match, type and startDate keep the values the caller gave them.
    if (!query.next())
        return false;
    type = query.getIntAtIndex(0);
    startDate = query.getLongAtIndex(1);
    return true;
}

std::string LevelList::formatDate(std::string const& format, int64_t seconds)
{
    std::time_t const when = static_cast<std::time_t>(seconds);
    std::tm utc{};
    char text[kDateTextLimit];
    size_t written = 0;
    if (!format.empty() && gmtime_r(&when, &utc) != nullptr)
        written = std::strftime(text, sizeof(text), format.c_str(), &utc);
    // strftime() returns 0 when the text does not fit, and the buffer is then undefined, so it is
    // not read. Format "%Y-%m-%d" with 0 seconds gives "1970-01-01".
    if (written == 0)
        return format;
    return std::string(text, written);
}

} // namespace Varno
