// Brings a player's save up to the content this build ships: every row the
// seed database holds that the save lacks is added, and nothing the save holds
// is changed, so new levels, packs, finds and achievements reach an old save.
#pragma once

#include <string>

namespace Varno {

class SaveContentUpdate {
public:
    // On the open save database. Tables the save lacks are made as the seed
    // makes them; rows are matched by their table's keys (its primary key and
    // unique columns), over the columns both files have. All of it, and the
    // version recorded, happens in one transaction: a failure leaves the save
    // as it was. The rows added, or -1 when nothing could be done.
    static int bringUpToDate(std::string const& seedPath, std::string const& contentVersion);

    // The content version the save was last brought up to; empty before the first.
    static std::string recordedVersion();

    // The PlayerData event that holds that version.
    static char const* const VERSION_EVENT;
};

} // namespace Varno
