// Build tool: turns the seed database's SQL text into the SQLite file the game
// ships with. Usage: MakeSeedDatabase <script.sql> <output.db>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool readText(char const* path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Runs the whole script in one transaction into a fresh file.
bool build(std::string const& script, std::string const& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "MakeSeedDatabase: cannot create %s: %s\n", path.c_str(), sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    char* error = nullptr;
    std::string const sql = "BEGIN;\n" + script + "\n;COMMIT;";
    bool const ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok)
        std::fprintf(stderr, "MakeSeedDatabase: %s\n", error != nullptr ? error : "the script failed");
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: MakeSeedDatabase <script.sql> <output.db>\n");
        return 2;
    }
    std::string script;
    if (!readText(argv[1], script)) {
        std::fprintf(stderr, "MakeSeedDatabase: cannot read %s\n", argv[1]);
        return 1;
    }
    // Built beside the target and moved over it, so a failed build never
    // leaves a half-made database behind and a rerun never appends to one.
    std::string const output = argv[2];
    std::string const partial = output + ".partial";
    std::remove(partial.c_str());
    if (!build(script, partial)) {
        std::remove(partial.c_str());
        return 1;
    }
    if (std::rename(partial.c_str(), output.c_str()) != 0) {
        std::fprintf(stderr, "MakeSeedDatabase: cannot move the database to %s\n", output.c_str());
        std::remove(partial.c_str());
        return 1;
    }
    return 0;
}
