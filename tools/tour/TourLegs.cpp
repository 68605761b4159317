// The legs of the screen tour. Taps are counted from the line each screen
// prints when it enters, once its slide-in has settled (the headless frame
// clock is fixed, so a count is the same moment on any machine).
#include "TourLegs.h"

#include <sqlite3.h>

#include <algorithm>
#include <sstream>

namespace Tour {

namespace {

std::string wait(std::string const& text, unsigned frames = 1500)
{
    return "wait \"" + text + "\" " + std::to_string(frames) + "\n";
}

std::string tap(unsigned frame, int x, int y)
{
    std::string const at = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return std::to_string(frame) + " press" + at + std::to_string(frame + 2) + " release" + at;
}

std::string shot(unsigned frame, std::string const& name) { return std::to_string(frame) + " capture " + name + "\n"; }

std::string back(unsigned frame)
{
    return std::to_string(frame) + " key 412 press\n" + std::to_string(frame + 1) + " key 412 release\n";
}

std::string quit(unsigned frame) { return std::to_string(frame) + " quit\n"; }

std::string wheel(unsigned frame, int steps) { return std::to_string(frame) + " wheel " + std::to_string(steps) + "\n"; }

std::string const kMenu = "[Screen_MainMenu] enter";

std::string toSettings() { return wait(kMenu) + tap(70, 1170, 660) + wait("[Screen_SettingsBackground] enter"); }

std::string toWorldSelect() { return wait(kMenu) + tap(70, 640, 400) + wait("[Screen_WorldSelect] enter"); }

// Where each pack's tile stands on the world select, by its place on the strip.
int packTileX(int place) { return 160 + 320 * place; }

// The level select's buttons, five to a row.
std::string levelButton(unsigned frame, int index) { return tap(frame, 400 + 120 * (index % 5), 180 + 130 * (index / 5)); }

// A stroke from one screen point to another in eight moves.
std::string stroke(unsigned frame, int x0, int y0, int x1, int y1)
{
    std::string lines = std::to_string(frame) + " press " + std::to_string(x0) + " " + std::to_string(y0) + "\n";
    for (int step = 1; step <= 8; ++step)
        lines += std::to_string(frame + unsigned(step)) + " move " + std::to_string(x0 + (x1 - x0) * step / 8) + " " +
                 std::to_string(y0 + (y1 - y0) * step / 8) + "\n";
    return lines + std::to_string(frame + 9) + " release " + std::to_string(x1) + " " + std::to_string(y1) + "\n";
}

std::string toLevelSelect(LevelRow const& level)
{
    int const x = packTileX(level.packPlace);
    // Four tiles stand on a screen; one past the right edge is brought in by
    // dragging the strip three tiles to the left.
    std::string const choose = x < 1280 ? tap(118, x, 330)
                                        : stroke(100, 1100, 330, 140, 330) + tap(170, packTileX(level.packPlace - 3), 330);
    return toWorldSelect() + choose + wait("[Screen_LevelSelect] enter " + level.pack);
}

std::string toLevel(LevelRow const& level)
{
    return toLevelSelect(level) + levelButton(90, level.index) + wait("[Screen_Game] loading " + level.file);
}


LevelRow const* find(std::vector<LevelRow> const& levels, std::string const& file)
{
    for (LevelRow const& level : levels)
        if (level.file == file)
            return &level;
    return nullptr;
}

// Some progress, so the lists and the level select show earned and found things.
char const* const kProgress = "UPDATE LevelInfo SET Stars = 3, CollectibleFound = 'pebble' WHERE ID = 1;"
                              "UPDATE LevelInfo SET Stars = 2 WHERE ID = 2;"
                              "UPDATE CollectibleInfo SET Unlocked = 1 WHERE BaseName IN ('pebble', 'gear');"
                              "UPDATE Achievements SET PercentComplete = 100 WHERE ID IN ('ACH_FIRST_FILE', 'ACH_LP_ONE');";

} // namespace

std::vector<Leg> legs(std::vector<LevelRow> const& levels)
{
    std::vector<Leg> all;
    all.push_back({"menu", "", wait(kMenu) + shot(80, "main_menu") + back(90) + wait("[Screen_Dialogue] enter") +
                                   shot(40, "quit_dialogue") + quit(41)});
    // The message button asks for a page this television cannot open, and says so.
    all.push_back({"menu_link", "", wait(kMenu) + tap(80, 110, 660) + shot(120, "main_menu_link") + quit(121)});
    all.push_back({"settings", "",
                   toSettings() + shot(60, "settings") + tap(70, 380, 570) + wait("[Screen_SettingsProfile] enter") +
                       shot(60, "profile") + tap(70, 640, 320) + wait("[Screen_SettingsReset] enter") +
                       shot(60, "progress_reset") + quit(61)});
    all.push_back({"credits", "",
                   toSettings() + tap(70, 640, 570) + wait("[Screen_Credits] enter") + shot(60, "credits") +
                       tap(70, 290, 505) + wait("[ScrollingTextPage] enter") + shot(50, "terms") + wheel(55, -3) +
                       wheel(60, -3) + shot(80, "terms_scrolled") + quit(81)});
    // The credits sliding in over the settings, each text on its own: cut to
    // the paper, none is drawn on the frame around it.
    all.push_back({"credits_sliding", "",
                   toSettings() + tap(70, 640, 570) + shot(105, "credits_sliding") + shot(111, "credits_sliding_later") +
                       shot(117, "credits_sliding_last") + quit(118)});
    // The secret way in from the credits, while the screen fades to the level.
    all.push_back({"credits_secret", "",
                   toSettings() + tap(70, 640, 570) + wait("[Screen_Credits] enter") + tap(70, 1112, 520) +
                       shot(80, "credits_secret_leaving") + shot(95, "credits_secret_covering") +
                       shot(110, "credits_secret_covered") + quit(111)});
    all.push_back({"privacy", "",
                   toSettings() + tap(70, 640, 570) + wait("[Screen_Credits] enter") + tap(70, 540, 505) +
                       wait("[ScrollingTextPage] enter") + shot(50, "privacy") + wheel(55, -3) + shot(80, "privacy_scrolled") +
                       quit(81)});
    all.push_back({"tutorial", "",
                   toSettings() + tap(70, 900, 570) + wait("[Screen_Tutorial] enter") + shot(60, "tutorial") + quit(61)});
    all.push_back({"finds", kProgress,
                   toWorldSelect() + shot(118, "world_select") + tap(120, 920, 60) +
                       wait("[Screen_Collectibles] _finishedLoadingWidgets") + shot(30, "finds") + tap(40, 300, 370) +
                       shot(80, "find_detail") + quit(81)});
    // The gallery's incomplete row says more finds are needed; the second
    // chapter's row holds the gear.
    all.push_back({"finds_more", kProgress,
                   toWorldSelect() + tap(120, 920, 60) + wait("[Screen_Collectibles] _finishedLoadingWidgets") +
                       tap(40, 920, 370) + wait("[Screen_Dialogue] enter") + shot(40, "finds_row_locked") +
                       tap(50, 640, 480) + tap(100, 300, 515) + shot(160, "find_detail_gear") + quit(161)});
    all.push_back({"trophies", kProgress,
                   toWorldSelect() + tap(120, 1170, 60) + wait("[Screen_Achievements] enter") + shot(60, "trophies") +
                       wheel(65, -1) + wheel(75, -1) + wheel(85, -1) + shot(110, "trophies_scrolled") + quit(111)});
    all.push_back({"trophy_dialogue", kProgress,
                   toWorldSelect() + tap(120, 1170, 60) + wait("[Screen_Achievements] enter") + tap(60, 480, 313) +
                       wait("[Screen_Dialogue] enter") + shot(40, "trophy_dialogue") + quit(41)});
    // The third pack opening on this visit, its stars earned: waiting, its lock
    // keeper at work with a press on another tile, and the reveal's end.
    all.push_back({"pack_unlocking",
                   std::string(kProgress) + "UPDATE LevelPackInfo SET Unlocked = 0 WHERE PackName = 'LP_THREE';"
                                            "UPDATE LevelInfo SET Stars = 3 WHERE PackName IN ('LP_ONE', 'LP_TWO');",
                   toWorldSelect() + shot(60, "pack_unlocking") + tap(200, packTileX(0), 330) +
                       shot(205, "pack_unlocking_press") + shot(420, "pack_unlocked") + quit(421)});
    // The third pack still locked: its lock keeper, and the prompt a press on it brings.
    all.push_back({"world_select_locked", std::string(kProgress) + "UPDATE LevelPackInfo SET Unlocked = 0 WHERE PackName = 'LP_THREE';",
                   toWorldSelect() + shot(118, "world_select_locked") + tap(120, packTileX(3), 330) +
                       wait("[Screen_Dialogue] enter") + shot(40, "pack_locked_dialogue") + quit(41)});

    // Each pack's level select, then each level's first frame.
    std::vector<std::string> packs;
    for (LevelRow const& level : levels)
        if (std::find(packs.begin(), packs.end(), level.pack) == packs.end()) {
            packs.push_back(level.pack);
            all.push_back({"select_" + level.pack, kProgress,
                           toLevelSelect(level) + shot(90, "level_select_" + level.pack) + quit(91)});
        }
    // One leg a run of a pack's buttons: the first level from its button, each
    // next one through the pause menu's Next level, pictured once its title
    // card and its opening zoom from the goal have gone. A button apart, as a dated
    // level between them makes, starts a leg of its own. Next on a pack's last
    // level plays the chapter's payoff show; the first chapter's show then
    // plays the intro from its top left corner.
    std::vector<std::string> chapters;
    for (size_t first = 0; first < levels.size();) {
        size_t last = first;
        while (last + 1 < levels.size() && levels[last + 1].pack == levels[first].pack &&
               levels[last + 1].index == levels[last].index + 1)
            ++last;
        if (chapters.empty() || chapters.back() != levels[first].pack)
            chapters.push_back(levels[first].pack);
        std::string script = toLevel(levels[first]);
        unsigned const pictured = 90;
        for (size_t at = first; at <= last; ++at) {
            std::string const name = levels[at].file.substr(levels[at].file.rfind('/') + 1);
            script += shot(pictured, "level_" + name);
            if (at < last)
                script += back(pictured + 1) + wait("[Screen_MenuOverlay] enter") + tap(40, 890, 490) +
                          wait("[Screen_Game] loading " + levels[at + 1].file);
        }
        unsigned frame = pictured;
        bool const packsLast = last + 1 == levels.size() || levels[last + 1].pack != levels[last].pack;
        size_t const chapter = chapters.size() - 1;
        if (packsLast && chapter <= 2) {
            std::string const show = "payoff_" + std::to_string(chapter);
            // Pictured once the gnome has hopped in to stand on the square,
            // four seconds from its cue; the intro's press comes before the
            // show ends.
            script += back(frame + 1) + wait("[Screen_MenuOverlay] enter") + tap(40, 890, 490) +
                      wait("[Screen_PuppetShow] enter /Varno/Payoffs/" + show + ".puppetshow") +
                      wait("[PuppetShow] cue gnome come") + shot(110, chapter == 0 ? "payoff_show" : show + "_show");
            frame = 110;
            if (chapter == 0) {
                script += tap(120, 130, 50) + wait("[Screen_PuppetShow] enter /PuppetShows/intro_01.ps") +
                          shot(120, "intro_show") + shot(240, "intro_show_later");
                frame = 240;
            }
        }
        all.push_back({"levels_" + levels[first].pack + "_" + std::to_string(levels[first].index + 1), "",
                       script + quit(frame + 1)});
        first = last + 1;
    }

    // In a level: the hint, pause, the retry's title card, the results.
    if (LevelRow const* first = find(levels, "/Varno/Levels/LP_ONE/first_drops")) {
        all.push_back({"first_drops", "",
                       toLevel(*first) + shot(700, "hint") + back(730) + wait("[Screen_MenuOverlay] enter") +
                           shot(60, "pause") + tap(70, 930, 270) + tap(110, 1140, 50) + shot(125, "retry_card") +
                           quit(126)});
        // The basin's side wall, then two strokes down through the shelf: three
        // stars. The results while the level's voice line runs under a
        // subtitle, settled, and once the line has ended and a notice has its turn.
        all.push_back({"results_first_drops", "",
                       toLevel(*first) + stroke(235, 810, 285, 850, 285) + stroke(275, 600, 290, 600, 350) +
                           stroke(287, 610, 290, 610, 350) + wait("_publishLevelResultsToFacebook()") +
                           shot(100, "results_subtitle") + shot(250, "results_first_drops") +
                           shot(400, "results_notice") + quit(401)});
    }
    // The finds opened from the pause menu, whose buttons are wider and
    // taller than the world select's: the pressed button becomes the list's tab.
    if (LevelRow const* first = find(levels, "/Varno/Levels/LP_ONE/first_drops"))
        all.push_back({"finds_from_pause", kProgress,
                       toLevel(*first) + back(90) + wait("[Screen_MenuOverlay] enter") + tap(70, 890, 560) +
                           wait("[Screen_Collectibles] _finishedLoadingWidgets") + shot(60, "finds_from_pause") +
                           quit(61)});
    // The garden opened by the first pack's row of finds, won as the bonus
    // pack's end-to-end run wins it; its results' find button opens the finds
    // while the garden's trophy notice waits for the board to go.
    all.push_back({"finds_from_results",
                   std::string(kProgress) + "UPDATE CollectibleInfo SET Unlocked = 1 WHERE BaseName IN ('shell', 'lantern');",
                   toWorldSelect() + tap(120, 920, 60) + wait("[Screen_Collectibles] _finishedLoadingWidgets") +
                       tap(40, 920, 368) + wait("[Screen_Game] loading /Varno/Levels/LP_BONUS/ooze_garden") +
                       stroke(100, 198, 156, 252, 156) + stroke(115, 384, 474, 378, 540) +
                       stroke(130, 390, 186, 390, 228) + wait("_publishLevelResultsToFacebook()") +
                       shot(150, "results_ooze_garden") + tap(160, 1085, 216) +
                       wait("[Screen_Collectibles] _finishedLoadingWidgets") + shot(20, "finds_from_results") +
                       shot(60, "finds_from_results_settled") + quit(61)});
    // Two stars of three: the missed one's empty slot, the buttons on their
    // way in and settled, the hero fallen head down beside Replay.
    if (LevelRow const* gate = find(levels, "/Varno/Levels/LP_TWO/floodgate"))
        all.push_back({"results_floodgate", "",
                       toLevel(*gate) + stroke(100, 375, 177, 375, 225) + wait("_publishLevelResultsToFacebook()") +
                           shot(160, "results_buttons_sliding") + shot(250, "results_floodgate") +
                           shot(420, "results_buttons_settled") + quit(421)});
    // The bonus results: the balloon and its rope beside Replay, the trophy
    // notice held while the board is up.
    all.push_back({"results_bonus",
                   std::string(kProgress) + "UPDATE CollectibleInfo SET Unlocked = 1 WHERE BaseName IN ('shell', 'lantern');",
                   toWorldSelect() + tap(120, 920, 60) + wait("[Screen_Collectibles] _finishedLoadingWidgets") +
                       tap(40, 920, 368) + wait("[Screen_Game] loading /Varno/Levels/LP_BONUS/ooze_garden") +
                       stroke(100, 198, 156, 252, 156) + stroke(115, 384, 474, 378, 540) +
                       stroke(130, 390, 186, 390, 228) + wait("_publishLevelResultsToFacebook()") +
                       shot(60, "results_bonus_sliding") + shot(420, "results_bonus") + quit(421)});
    if (LevelRow const* balloon = find(levels, "/Varno/Levels/LP_TWO/float_up"))
        all.push_back({"results_float_up", "",
                       toLevel(*balloon) + stroke(150, 537, 327, 741, 327) + stroke(165, 255, 267, 255, 381) +
                           wait("_publishLevelResultsToFacebook()", 3000) + shot(150, "results_float_up") + quit(151)});
    return all;
}

std::vector<std::string> capturesOf(std::string const& script)
{
    std::vector<std::string> names;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string frame, kind, name;
        if (words >> frame >> kind >> name && kind == "capture")
            names.push_back(name);
    }
    return names;
}

std::vector<ExpectedLine> const& expectedLines()
{
    static std::vector<ExpectedLine> const lines = {};
    return lines;
}

} // namespace Tour

namespace Tour {

std::vector<LevelRow> levelRows(std::string const& database)
{
    std::vector<LevelRow> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    // The world select's tiles in ID order; each pack's buttons by ID, every row
    // taking its place whether it opens now or not.
    char const* const query =
        "SELECT p.PackName, l.Filename, l.Type,"
        " (SELECT COUNT(*) FROM LevelPackInfo q WHERE q.Hidden = 0 AND q.ID BETWEEN 1 AND 999 AND q.ID < p.ID),"
        " (SELECT COUNT(*) FROM LevelInfo m WHERE m.PackName = l.PackName AND m.ID < l.ID)"
        " FROM LevelInfo l JOIN LevelPackInfo p ON p.PackName = l.PackName"
        " WHERE p.Hidden = 0 AND p.IsLevelPack = 1 AND p.ID BETWEEN 1 AND 999 ORDER BY p.ID, l.ID";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, query, -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // Only plain levels open from their button; dated ones wait for their day. A pack
            // that is no level pack has no level select.
            if (sqlite3_column_int(statement, 2) != 0)
                continue;
            rows.push_back({reinterpret_cast<char const*>(sqlite3_column_text(statement, 0)),
                            reinterpret_cast<char const*>(sqlite3_column_text(statement, 1)),
                            sqlite3_column_int(statement, 3), sqlite3_column_int(statement, 4)});
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

} // namespace Tour
