// The screen tour: runs the built game headless through every screen a player
// can reach, in each language asked for, saves one named picture per screen
// and one contact sheet per language, and fails when a screen is not reached
// or the log shows a line at warning or above that it does not expect.
//
//   screen_tour --game=build/varno --content=build/content --out=DIR
//               [--languages=English,German,Japanese] [--jobs=4] [--legs=NAME,...]
#include "ContactSheet.h"
#include "TourLegs.h"
#include "TourLog.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves it to the program to declare this; start copies the list for each game it launches.
extern char** environ;

namespace {

// The text table's column names and the game's language numbers.
struct LanguageName {
    // Compared exactly with the --languages words, written to the save, and used in the names of
    // the output folder and contact sheet.
    char const* name;
    int number;
};
LanguageName const kLanguages[] = {
    {"English", 0},           {"French", 2},         {"Italian", 4},       {"German", 5},
    {"Spanish", 6},           {"CastilianSpanish", 7}, {"Japanese", 9},    {"Korean", 10},
    {"ChineseSimple", 11},    {"ChineseTraditional", 12}, {"Russian", 13}, {"Dutch", 14},
    {"BrazilianPortuguese", 15},
};

// A leg's run: every level open, the tutorial already seen, so each screen is
// one route away; the date is fixed for the dated levels.
char const* const kPreparedSave = "UPDATE Settings SET Value = 0 WHERE Name = 'FirstActivation';"
                                  "UPDATE LevelPackInfo SET Unlocked = 1 WHERE ID > 0;"
                                  "UPDATE LevelInfo SET Unlocked = 1 WHERE Type = 0;";
// Counted for each leg from its own start, so time spent waiting for a free job does not count.
double const kLegSeconds = 900.0;

// Empty parts are dropped, so "A,,B" gives two words and an empty text gives none; spaces are kept
// as part of a word.
std::vector<std::string> split(std::string const& text)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

// The target is created or emptied even when the source cannot be opened. An empty source also
// returns false, because inserting no characters sets the output stream's fail bit.
bool copyFile(std::string const& from, std::string const& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    return in.good() && out.good();
}

// A file that cannot be opened reads as an empty text, so a leg that never started simply has no
// log lines; its status reports the failure instead.
std::string readFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the statements in order and stops at the first error. No transaction is opened here, so a
// failure can leave earlier statements applied.
bool execute(std::string const& database, std::string const& sql)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(database.c_str(), &db) == SQLITE_OK;
    char* error = nullptr;
    if (ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "screen_tour: %s: %s\n", database.c_str(), error ? error : "failed");
        ok = false;
    }
    // Reached on every path: freeing a null message does nothing, and SQLite wants the handle
    // closed even after a failed open.
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

// One game process and its outcome. A run waits until start gives it a pid, and runAll sets done
// when it ends, is killed or cannot be started.
struct Run {
    std::string folder;
    std::string name;
    pid_t pid = -1;
    std::chrono::steady_clock::time_point started;
    // Stays -1 for a game that did not start, died from a signal or ran out of time, so main's
    // test against 0 counts all of these as failures.
    int status = -1;
    bool done = false;
    // Set only when the game ends by itself; a leg killed for its time keeps 0.
    double seconds = 0.0;
};

// The leg's folder: the content linked in, the save prepared in its language.
bool prepare(std::string const& folder, std::string const& content, Tour::Leg const& leg, LanguageName const& language)
{
    std::string const data = folder + "/.ovapp_user_data";
    // Old contents go first, so pictures from an earlier tour cannot pass for new ones and the
    // links can be made afresh. mkdir makes one level only, so the parent folder must already
    // exist.
    if (system(("rm -rf '" + folder + "'").c_str()) != 0 || mkdir(folder.c_str(), 0755) != 0 ||
        mkdir(data.c_str(), 0755) != 0)
        return false;
    // A link's target is resolved from the folder holding the link, so content must be an absolute
    // path; main sees to that.
    if (symlink((content + "/Varno").c_str(), (folder + "/Varno").c_str()) != 0 ||
        symlink((content + "/PuppetShows").c_str(), (folder + "/PuppetShows").c_str()) != 0)
        return false;
    // The save is a copy, so the statements below change this leg's database and leave the shared
    // one in content as it was.
    std::string const save = data + "/user_varno.db";
    if (!copyFile(content + "/Varno/Data/varno.db", save))
        return false;
    // The leg's own statements come last, so they can override the common preparation and the
    // language.
    std::string const sql = std::string(kPreparedSave) + "UPDATE PlayerData SET EventValue = " +
                            std::to_string(language.number) + ", EventStringValue = '" + language.name +
                            "' WHERE EventName = 'PreferredLanguage';" + leg.sql;
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the game starts.
    std::ofstream(folder + "/script.txt") << leg.script;
    return execute(save, sql);
}

// Launches one game without waiting for it. True means only that the process was spawned; how it
// ended is learned in runAll.
bool start(Run& run, std::string const& game)
{
    // The script and capture paths are relative and resolve in the run's folder, where the child
    // is moved before it executes.
    std::vector<std::string> words = {game, "--headless", "--script=script.txt", "--capture-dir=shots",
                                      "--quit-frame=20000", "--date=2030-06-05"};
    std::vector<char*> argv;
    // The pointers refer into the strings of words, which must stay unchanged until the spawn; the
    // closing null marks the end of the list.
    for (std::string& word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    // PWD is left out and added again below, since changing the child's directory does not update
    // the variable it would inherit.
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::strncmp(*entry, "PWD=", 4) != 0)
            environment.push_back(*entry);
    environment.push_back("PWD=" + run.folder);
    std::vector<char*> envp;
    // Pointers are taken only once the list is complete, because a later push_back could move the
    // strings.
    for (std::string& entry : environment)
        envp.push_back(&entry[0]);
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order added: the directory changes first, then output.txt becomes
    // descriptor 1, then 2 is made a copy of it. Standard output and errors thus share one file
    // position and do not overwrite each other.
    posix_spawn_file_actions_addchdir_np(&actions, run.folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, (run.folder + "/output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // Returns an error number instead of setting errno, so 0 alone means success.
    int const spawned = posix_spawn(&run.pid, game.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    run.started = std::chrono::steady_clock::now();
    return spawned == 0;
}

// Runs the legs, at most `jobs` at once; each is stopped past its time.
void runAll(std::vector<Run>& runs, std::string const& game, size_t jobs)
{
    size_t next = 0;
    size_t running = 0;
    while (true) {
        // Fills the free places. A run that fails to start is marked done and takes no place, so
        // the next one is tried at once. jobs must be at least 1, or nothing would start and the
        // outer loop would never end.
        while (running < jobs && next < runs.size()) {
            if (start(runs[next], game))
                ++running;
            else
                runs[next].done = true;
            ++next;
        }
        if (running == 0 && next == runs.size())
            return;
        for (Run& run : runs) {
            if (run.pid <= 0 || run.done)
                continue;
            int status = 0;
            // WNOHANG makes this a poll: it returns 0 while the game still runs, so one slow leg
            // does not hold up the others.
            if (waitpid(run.pid, &status, WNOHANG) == run.pid) {
                run.done = true;
                run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.started).count();
                --running;
            } else if (std::chrono::duration<double>(std::chrono::steady_clock::now() - run.started).count() >
                       kLegSeconds) {
                kill(run.pid, SIGKILL);
                // The killed child must still be waited for, or it would remain as a zombie; this
                // wait can block because SIGKILL cannot be ignored.
                waitpid(run.pid, &status, 0);
                run.done = true;
                --running;
            }
        }
        // Pauses between polls so that waiting does not keep a processor busy.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string game, content, out;
    std::vector<std::string> languages = {"English"};
    std::vector<std::string> only;
    size_t jobs = 4;
    for (int i = 1; i < argc; ++i) {
        std::string const arg = argv[i];
        // Gives the text after the key, or an empty one when the argument starts otherwise:
        // "--jobs=4" with "--jobs=" gives "4". An option with nothing after its equals sign
        // therefore ends as an unknown argument.
        auto value = [&](char const* key) { return arg.compare(0, std::strlen(key), key) == 0 ? arg.substr(std::strlen(key)) : std::string(); };
        if (!value("--game=").empty())
            game = value("--game=");
        else if (!value("--content=").empty())
            content = value("--content=");
        else if (!value("--out=").empty())
            out = value("--out=");
        else if (!value("--languages=").empty())
            languages = split(value("--languages="));
        else if (!value("--legs=").empty())
            only = split(value("--legs="));
        else if (!value("--jobs=").empty())
            jobs = std::max(1, std::atoi(value("--jobs=").c_str()));
        else {
            std::fprintf(stderr, "screen_tour: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (game.empty() || content.empty() || out.empty()) {
        std::fprintf(stderr, "usage: screen_tour --game=VARNO --content=CONTENT_DIR --out=DIR [--languages=A,B] "
                             "[--jobs=N] [--legs=A,B]\n");
        return 2;
    }
    // The game is spawned from another directory and content becomes a link target, so relative
    // paths would no longer resolve from where the tool was called.
    if (game[0] != '/' || content[0] != '/' || out[0] != '/') {
        char here[4096];
        std::string const cwd = getcwd(here, sizeof(here)) ? here : ".";
        for (std::string* path : {&game, &content, &out})
            if ((*path)[0] != '/')
                *path = cwd + "/" + *path;
    }
    mkdir(out.c_str(), 0755);

    std::vector<Tour::Leg> chosen;
    std::vector<Tour::LevelRow> const levels = Tour::levelRows(content + "/Varno/Data/varno.db");
    if (levels.empty()) {
        std::fprintf(stderr, "screen_tour: no level in %s/Varno/Data/varno.db\n", content.c_str());
        return 2;
    }
    // Without --legs every leg is chosen; otherwise the names filter them, and the order stays
    // that of Tour::legs.
    for (Tour::Leg const& leg : Tour::legs(levels))
        if (only.empty() || std::find(only.begin(), only.end(), leg.name) != only.end())
            chosen.push_back(leg);

    int failures = 0;
    for (std::string const& languageName : languages) {
        LanguageName const* language = nullptr;
        for (LanguageName const& entry : kLanguages)
            if (languageName == entry.name)
                language = &entry;
        if (language == nullptr) {
            std::fprintf(stderr, "screen_tour: unknown language %s\n", languageName.c_str());
            return 2;
        }
        std::string const base = out + "/" + language->name;
        mkdir(base.c_str(), 0755);
        // Kept parallel to chosen: index i means the same leg in both, here and in the report
        // below.
        std::vector<Run> runs(chosen.size());
        for (size_t i = 0; i < chosen.size(); ++i) {
            runs[i].name = chosen[i].name;
            runs[i].folder = base + "/run-" + chosen[i].name;
            if (!prepare(runs[i].folder, content, chosen[i], *language)) {
                std::fprintf(stderr, "screen_tour: cannot prepare %s\n", runs[i].folder.c_str());
                return 2;
            }
        }
        // Returns only when every run has ended, so the logs and pictures read below are complete.
        runAll(runs, game, jobs);

        std::vector<std::pair<std::string, Tour::Picture>> shots;
        for (size_t i = 0; i < chosen.size(); ++i) {
            std::string const output = readFile(runs[i].folder + "/output.txt");
            // Each distinct line once, with how often it came.
            std::vector<std::pair<std::string, int>> unexpected;
            // Repeats are folded in order of first appearance, so a line logged 200 times prints
            // once with its count and adds one failure.
            for (std::string const& line : Tour::unexpectedLines(output, Tour::expectedLines())) {
                auto known = std::find_if(unexpected.begin(), unexpected.end(),
                                          [&](std::pair<std::string, int> const& entry) { return entry.first == line; });
                if (known == unexpected.end())
                    unexpected.emplace_back(line, 1);
                else
                    ++known->second;
            }
            for (auto const& entry : unexpected) {
                std::printf("%s %s: unexpected line (%d times): %s\n", language->name, chosen[i].name.c_str(),
                            entry.second, entry.first.c_str());
                ++failures;
            }
            std::printf("%s %s: %.1f s\n", language->name, chosen[i].name.c_str(), runs[i].seconds);
            for (std::string const& line : Tour::unmetWaits(output))
                std::printf("%s %s: screen not reached: %s\n", language->name, chosen[i].name.c_str(), line.c_str());
            if (runs[i].status != 0) {
                std::printf("%s %s: the game ended with status %d\n", language->name, chosen[i].name.c_str(),
                            runs[i].status);
                ++failures;
            }
            // The names expected come from the script itself, so a capture the game never saved is
            // noticed.
            for (std::string const& name : Tour::capturesOf(chosen[i].script)) {
                Tour::Picture picture = Tour::readPng(runs[i].folder + "/shots/" + name + ".png");
                if (picture.width == 0) {
                    std::printf("%s %s: screen not reached: %s\n", language->name, chosen[i].name.c_str(), name.c_str());
                    ++failures;
                } else {
                    copyFile(runs[i].folder + "/shots/" + name + ".png", base + "/" + name + ".png");
                }
                // Added even when the picture is missing, so the sheet keeps its place and shows a
                // red tile under that name.
                shots.emplace_back(name, std::move(picture));
            }
        }
        std::string const sheet = out + "/contact_" + language->name + ".png";
        // Five columns at a quarter size give tiles of 320 x 180 on a sheet 8 + 5 * 328 = 1648
        // pixels wide.
        if (!Tour::writePng(sheet, Tour::composeSheet(shots, 5, 4)))
            ++failures;
        std::printf("%s: %zu screens, contact sheet %s\n", language->name, shots.size(), sheet.c_str());
    }
    std::printf("screen_tour: %s\n", failures == 0 ? "every screen reached, no unexpected line" : "FAILED");
    // Exit status 1 means the tour ran but something failed; 2 is returned earlier for bad
    // arguments or a leg that could not be prepared.
    return failures == 0 ? 0 : 1;
}
