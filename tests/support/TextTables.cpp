/*
 * Builds a small table for one language as a string, writes it to a temporary folder and has the
 * text manager load it. Both public functions end in readTable, whose flag picks the subtitle or
 * the script loader.
 */
#include "support/TextTables.h"

#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "support/TempDir.h"

#include <vector>

namespace TestSupport {

namespace {

char const* const TABLE = "/support-text-table.txt";

// Every cell ends with a TAB; the header's cells are TAB-separated. An empty
// language list keeps every column and leaves the current language alone.
void readTable(std::string const& table, bool subtitles)
{
    TempDir dir;
    dir.write(TABLE, table);
    Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->addSearchPrefix(0, dir.path());
    std::vector<Tavrin::Language> const every;
    if (subtitles)
        Tavrin::TextManager::loadSubtitlesFromTSV(TABLE, every);
    else
        Tavrin::TextManager::loadScriptFromTSV(TABLE, every);
    // Taken off before dir goes out of scope, so the file manager keeps no prefix of a folder
    // whose owner is gone.
    Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->removeSearchPrefix(dir.path());
}

} // namespace

void addTexts(Tavrin::Language language, std::map<std::string, std::string> const& texts)
{
    std::string table = "TEXT_ID\t" + Tavrin::TextManager::languageToString(language) + "\n";
    // For the id "A" and the text "hi" the row is "A\thi\t". Nothing is escaped, so a TAB or
    // newline in a text would break its row apart.
    for (auto const& entry : texts)
        table += entry.first + "\t" + entry.second + "\t\n";
    readTable(table, false);
}

void addSubtitle(Tavrin::Language language, std::string const& id, std::string const& text,
                 std::string const& speaker)
{
    readTable("SOUND_FILE_REFERENCE\tCHARACTER_NAME\t" + Tavrin::TextManager::languageToString(language) + "\n" + id +
                  "\t" + speaker + "\t" + text + "\t\n",
              true);
}

} // namespace TestSupport
