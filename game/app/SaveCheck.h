// Whether the open save can keep the player's progress: a save SQLite reads
// without fault can still refuse every write (a table replaced by a view, a
// trigger that aborts, a column dropped), and then every win is lost.
#pragma once

#include <string>
#include <vector>

namespace Varno {

class SaveCheck {
public:
    // SAVE_KEEPS: every table the seed holds is a table of the save with all
    // of the seed's columns, and each takes a write (tried inside a
    // transaction that is rolled back). SAVE_BLOCKED: the file cannot be
    // written for now (locked, read-only, its disk), whatever it holds.
    // SAVE_UNFIT: the save itself refuses what the game writes. Without a
    // usable seed the save's own tables are tried.
    enum Verdict { SAVE_KEEPS = 0, SAVE_BLOCKED = 1, SAVE_UNFIT = 2 };
    // Before the save is brought up to the content, only what that update
    // cannot mend is tried (tables and columns a later seed brought may still
    // be missing), so a save set aside is kept as the player left it.
    enum Stage { BEFORE_UPDATE = 0, AFTER_UPDATE = 1 };
    static Verdict check(std::string const& seedPath, Stage stage);
    // The columns of a table of the attached database schema ("main", "seed"), in order.
    static std::vector<std::string> columnsOf(std::string const& schema, std::string const& table);
};

} // namespace Varno
