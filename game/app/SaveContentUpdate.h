// Brings a player's save up to the content this build ships: every column and
// row the seed database holds that the save lacks is added, so new levels,
// packs, finds and achievements reach an old save; trophies, finds and
// shipped levels the seed no longer has leave it, and those it still has take
// the seed's definition. What the player earned stays.
#pragma once

#include <string>

namespace Varno {

class SaveContentUpdate {
public:
    // On the open save database. Tables the save lacks are made as the seed
    // makes them, columns it lacks are added with the seed's default; rows are
    // matched by their table's keys (its primary key and unique columns). All
    // of it, and the version recorded, happens in one transaction: a failure
    // leaves the save as it was. The rows added, or -1 when nothing could be
    // done.
    static int bringUpToDate(std::string const& seedPath, std::string const& contentVersion);

    // The content version the save was last brought up to; empty before the first.
    static std::string recordedVersion();

    // The PlayerData event that holds that version.
    static char const* const VERSION_EVENT;
};

} // namespace Varno
