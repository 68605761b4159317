// Every text the player reads and every voice-over subtitle, looked up by id in
// per-language tables loaded from tab-separated files.
#include "engine/core/TextManager.h"

#include "engine/core/Callback.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/PropertyList.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/StringHelper.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

namespace Tavrin {

// Only the load callbacks add tables here. Lookups go through find, so asking for a language never
// creates an empty table for it.
std::map<Language, TextManager::StringTable> TextManager::mDictionary;
std::map<Language, TextManager::SubtitleTable> TextManager::mSubtitles;
Language TextManager::mCurrentLanguage = LANGUAGE_ENGLISH_NTSC;
// Hands the wanted languages from a load request to its callback, and is shared by text and
// subtitle loads. _finishLoad empties it after a parse.
std::vector<Language> TextManager::mLanguagesToLoad;

namespace {

// One language's names and codes. The fixed array sizes leave room for four names and one country
// code besides the terminating null; a longer list needs a larger array, or the loops that look
// for the null would run past it.
struct LanguageRow {
    char const* name;
    char const* isoCode;
    char const* isoLanguageCountryCode;
    // Lower case; null-terminated lists.
    char const* names[5];
    char const* countryCodes[2];
};

// Indexed by Language value, 0 to 15.
const LanguageRow kLanguages[] = {
    {"ENGLISH_NTSC", "en", "en_US", {"text_string", "dialogue", "english_ntsc", "english", nullptr}, {nullptr}},
    {"ENGLISH_PAL", "en", "en_US", {"english_pal", nullptr}, {nullptr}},
    {"FRENCH_NTSC", "fr", "fr_FR", {"french_ntsc", "french", nullptr}, {"fr", nullptr}},
    {"FRENCH_PAL", "fr", "fr_FR", {"french_pal", nullptr}, {nullptr}},
    {"ITALIAN", "it", "it_IT", {"italian", nullptr}, {"it", nullptr}},
    {"GERMAN", "de", "de_DE", {"german", nullptr}, {"de", nullptr}},
    {"SPANISH_NTSC", "es", "es_ES", {"spanish_ntsc", "spanish", nullptr}, {"es", nullptr}},
    {"CASTILIANSPANISH", "es-sp", "es_ES", {"spanish_pal", "castilianspanish", nullptr}, {"es-sp", nullptr}},
    {"AMERICAN", "en", "en_US", {"american", nullptr}, {nullptr}},
    {"JAPANESE", "ja", "ja_JP", {"japanese", nullptr}, {"ja", nullptr}},
    {"KOREAN", "ko", "ko_KR", {"korean", nullptr}, {"ko", nullptr}},
    {"CHINESE - SIMPLIFIED", "zh-Hans", "zh_CN", {"chinesesimple", "chinese - simplified", nullptr},
     {"zh-hans", nullptr}},
    {"CHINESE - TRADITIONAL", "zh-Hant", "zh_TW", {"chinesetraditional", "chinese - traditional", nullptr},
     {"zh-hant", nullptr}},
    {"RUSSIAN", "ru", "ru_RU", {"russian", nullptr}, {"ru", nullptr}},
    {"DUTCH", "nl", "nl_NL", {"dutch", nullptr}, {"nl", nullptr}},
    {"PORTUGUESE_BRAZILIAN", "pt", "pt_BR", {"brazilianportuguese", "portuguese_brazilian", nullptr},
     {"pt", nullptr}},
};

// Sixteen rows, so LANGUAGE_UNKNOWN, whose value is 16, falls just outside the table. A new
// language needs its row at the index of its enum value.
const int kKnownLanguages = sizeof(kLanguages) / sizeof(kLanguages[0]);

// Null for LANGUAGE_UNKNOWN and for any number outside the table, so each caller must supply its
// own fallback.
LanguageRow const* rowFor(Language language)
{
    int value = static_cast<int>(language);
    if (value < 0 || value >= kKnownLanguages)
        return nullptr;
    return &kLanguages[value];
}

// Appended to the id when a lookup fails, so the gap shows on screen: "menu_ok" becomes
// "menu_ok*L*" when the language has no table, and "menu_ok*S*" when the table lacks the id.
const char kMissingLanguage[] = "*L*";
const char kMissingId[] = "*S*";

} // namespace

// The language list has to be set before the read is requested, because the callback runs inside
// that call and filters the columns by it.
void TextManager::loadScriptFromTSV(std::string path, std::vector<Language> const& languages)
{
    mLanguagesToLoad = languages;
    FileManager::getInstancePtr()->readFile(path, SharedPtr<Callback>(new Callback(&TextManager::loadedScriptFile)),
                                            PropertyList(), FileManager::PLATFORM_TAGGED_FIRST);
}

// Uses the same language list as the text load, so the list must again be in place before the
// request. Only the callback differs.
void TextManager::loadSubtitlesFromTSV(std::string path, std::vector<Language> const& languages)
{
    mLanguagesToLoad = languages;
    FileManager::getInstancePtr()->readFile(path,
                                            SharedPtr<Callback>(new Callback(&TextManager::loadedSubtitleFile)),
                                            PropertyList(), FileManager::PLATFORM_TAGGED_FIRST);
}

// Turns a read record into header cells and rows of equal width for both load callbacks. It takes
// over the record's buffer and frees it. On false the cells are untouched and the caller must
// store nothing.
bool TextManager::_readCells(void* readRecord, char const* kind, Cells& cells)
{
    auto* record = static_cast<FileManager::ReadFileCallbackParameters*>(readRecord);
    if (record == nullptr || record->buffer == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "TextManager: %s table %s not found, tables unchanged", kind,
                       record != nullptr ? record->path.c_str() : "(no record)");
        return false;
    }
    cells.path = record->path;
    // Copied by length, so the buffer needs no terminating zero. Clearing the pointer after the
    // delete makes a second pass over the same record end in the "not found" branch instead of
    // freeing twice.
    std::string data(record->buffer, record->length);
    delete[] record->buffer;
    record->buffer = nullptr;

    // With no line break at all, the whole text is the header and the body stays empty.
    size_t headerEnd = data.find_first_of("\r\n");
    std::string header = data.substr(0, headerEnd);
    // Only a mark at the very start is one; stripping three bytes on a mark
    // found elsewhere would eat the first header cells.
    if (header.compare(0, 3, "\xEF\xBB\xBF") == 0)
        header.erase(0, 3);
    // Split gives no empty last piece, so a header ending in a tab does not count a further
    // column: "id\tenglish\t" is two cells wide.
    StringHelper::split(header, '\t', cells.header);

    size_t bodyStart = data.size();
    if (headerEnd != std::string::npos) {
        bodyStart = headerEnd + 1;
        // A CR LF header end is one break, so a header-only file has no body.
        if (data[headerEnd] == '\r' && bodyStart < data.size() && data[bodyStart] == '\n')
            ++bodyStart;
    }
    // Blank lines count as body bytes too, so this can be true while no row is stored. _finishLoad
    // uses it to decide about the current language.
    cells.bodyHadBytes = bodyStart < data.size();

    // A row is one line (LF, CR LF or CR ended), so a row exported without its
    // empty trailing cells, or with one too many, leaves every other row in
    // its place: missing cells read as empty, extra ones are dropped.
    size_t const width = std::max<size_t>(cells.header.size(), 1);
    size_t line = 1;
    size_t offRows = 0;
    std::string firstOff;
    size_t at = bodyStart;
    while (at < data.size()) {
        size_t end = data.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = data.size();
        ++line;
        std::string const text = data.substr(at, end - at);
        // Steps over exactly one line break: both bytes of CR LF, otherwise a single CR or LF.
        // Taking more would swallow blank lines and spoil the line numbers.
        at = end;
        if (at < data.size() && data[at] == '\r' && at + 1 < data.size() && data[at + 1] == '\n')
            ++at;
        if (at < data.size())
            ++at;
        if (text.empty())
            continue;
        // A fresh list for each line, since split appends to what it is given.
        std::vector<std::string> row;
        StringHelper::split(text, '\t', row);
        // Split leaves out an empty last cell, so in a table of two columns the line "id\t" has
        // one cell and counts as short.
        if (row.size() != width) {
            // Only the first odd row is described, later ones are just counted, so a badly
            // exported table gives one warning instead of one per row.
            if (offRows++ == 0) {
                char said[160];
                // Both formats take the same two arguments in the same order, the row's cell count
                // and then the table's width. A changed wording must keep that order.
                std::snprintf(said, sizeof(said), row.size() < width ? "has %zu of its %zu cells; the missing ones read as empty"
                                                                     : "has %zu cells, more than its %zu; the extra ones are ignored",
                              row.size(), width);
                firstOff = "line " + std::to_string(line) + " " + said;
            }
            // From here every row has exactly the header's width, which is at least one. The
            // callbacks rely on it when they index row[0] and row[c] without a check.
            row.resize(width);
        }
        cells.rows.push_back(row);
    }
    if (offRows == 1)
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "TextManager: %s table %s: %s", kind, record->path.c_str(),
                       firstOff.c_str());
    else if (offRows > 1)
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "TextManager: %s table %s: %s (%zu rows in all are not %zu cells)",
                       kind, record->path.c_str(), firstOff.c_str(), offRows, width);
    return true;
}

// Reports an id once however often it returns. With three rows of one id, the first enters the
// seen set, the second fails there and enters the told set, which logs it, and the third fails in
// both and stays silent.
void TextManager::_warnRepeatedIds(Cells const& cells, char const* kind)
{
    std::set<std::string> seen;
    std::set<std::string> told;
    for (std::vector<std::string> const& row : cells.rows) {
        if (!seen.insert(row[0]).second && told.insert(row[0]).second)
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "TextManager: %s table %s gives the id %s again; the later row's texts are kept",
                           kind, cells.path.c_str(), row[0].c_str());
    }
}

// An empty list wants everything, including columns whose header names no known language; those
// are stored together under LANGUAGE_UNKNOWN.
bool TextManager::_wanted(Language language)
{
    return mLanguagesToLoad.empty() || containsLanguage(mLanguagesToLoad, language);
}

// Ends a parse. Loading exactly one language also makes it the current one, provided the file had
// a body; a load of several languages, or with an empty list, leaves the current language alone.
// The list is emptied so that it does not filter a later parse.
void TextManager::_finishLoad(bool bodyHadBytes)
{
    if (bodyHadBytes && mLanguagesToLoad.size() == 1)
        mCurrentLanguage = mLanguagesToLoad.front();
    mLanguagesToLoad.clear();
}

// Maps each header cell to a language, then stores every wanted cell under its row's id. It adds
// to the tables already loaded: an id that is there gets the new text, other ids stay.
void TextManager::loadedScriptFile(void* readRecord)
{
    Cells cells;
    if (!_readCells(readRecord, "text", cells))
        return;
    size_t width = std::max<size_t>(cells.header.size(), 1);
    // Column 0 holds the ids, so its entry stays unknown and the loops over the columns start at
    // 1.
    std::vector<Language> columns(width, LANGUAGE_UNKNOWN);
    for (size_t c = 1; c < width; ++c)
        stringToLanguage(cells.header[c], columns[c]);
    if (width == 1)
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "TextManager: text table has no language column, nothing stored");
    _warnRepeatedIds(cells, "text");

    // An empty cell is stored as an empty text. For such an id stringExists is true and getString
    // returns "" rather than a marker. Rows are taken in file order, which is what lets a later
    // duplicate win.
    for (std::vector<std::string> const& row : cells.rows)
        for (size_t c = 1; c < width; ++c)
            if (_wanted(columns[c]))
                mDictionary[columns[c]][row[0]] = row[c];
    _finishLoad(cells.bodyHadBytes);
}

// Works like the text callback, but sets the character_name column apart from the languages and
// stores its cell with each subtitle of the row.
void TextManager::loadedSubtitleFile(void* readRecord)
{
    Cells cells;
    if (!_readCells(readRecord, "subtitle", cells))
        return;
    // Without a speaker column a row is the id and the languages, and every
    // subtitle gets an empty speaker.
    size_t width = std::max<size_t>(cells.header.size(), 1);
    std::vector<Language> columns(width, LANGUAGE_UNKNOWN);
    std::vector<bool> speaker(width, false);
    bool hasSpeaker = false;
    // Counts each column after the id that is not a speaker column, whether or not its header
    // names a known language.
    size_t languageColumns = 0;
    for (size_t c = 1; c < width; ++c) {
        if (StringHelper::toLower(cells.header[c]) == "character_name") {
            speaker[c] = true;
            hasSpeaker = true;
        } else {
            stringToLanguage(cells.header[c], columns[c]);
            ++languageColumns;
        }
    }
    if (!hasSpeaker)
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "TextManager: subtitle table has no character_name column");
    if (languageColumns == 0)
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "TextManager: subtitle table has no language column, nothing stored");

    _warnRepeatedIds(cells, "subtitle");
    // A row's subtitles carry that row's speaker wherever its column stands.
    for (std::vector<std::string> const& row : cells.rows) {
        // The speaker is found in a pass of its own, because its column may stand to the right of
        // the texts. If several columns are headed character_name, the last one counts, even when
        // its cell is empty.
        std::string characterName;
        for (size_t c = 1; c < width; ++c)
            if (speaker[c])
                characterName = row[c];
        for (size_t c = 1; c < width; ++c)
            if (!speaker[c] && _wanted(columns[c]))
                mSubtitles[columns[c]][row[0]] = SubtitleInfo{row[c], characterName};
    }
    _finishLoad(cells.bodyHadBytes);
}

Language TextManager::getCurrentLanguage()
{
    return mCurrentLanguage;
}

// Takes any value without looking for a table. Until one is loaded for it, the one-argument
// getString answers with the "*L*" marker.
void TextManager::setCurrentLanguage(Language language)
{
    mCurrentLanguage = language;
}

// An empty id gives an empty text without a marker. Otherwise the result is the stored text, or
// the id with the marker that tells which step failed.
std::string TextManager::getString(std::string id, Language language)
{
    if (id.empty())
        return std::string();
    auto table = mDictionary.find(language);
    if (table == mDictionary.end())
        return id + kMissingLanguage;
    auto entry = table->second.find(id);
    if (entry == table->second.end())
        return id + kMissingId;
    return entry->second;
}

std::string TextManager::getString(std::string id)
{
    return getString(std::move(id), mCurrentLanguage);
}

// Tells a stored text from a marker, which getString returns in the same form as any text.
bool TextManager::stringExists(std::string id, Language language)
{
    if (id.empty())
        return false;
    auto table = mDictionary.find(language);
    return table != mDictionary.end() && table->second.count(id) != 0;
}

bool TextManager::stringExists(std::string id)
{
    return stringExists(std::move(id), mCurrentLanguage);
}

// A failed lookup marks both fields: the id "vo_1" without a language table gives the text
// "vo_1*L*" and the speaker "ERR *L*". An empty id leaves both empty.
TextManager::SubtitleInfo TextManager::getSubtitle(std::string id, Language language)
{
    if (id.empty())
        return SubtitleInfo();
    auto table = mSubtitles.find(language);
    if (table == mSubtitles.end())
        return SubtitleInfo{id + kMissingLanguage, std::string("ERR ") + kMissingLanguage};
    auto entry = table->second.find(id);
    if (entry == table->second.end())
        return SubtitleInfo{id + kMissingId, std::string("ERR ") + kMissingId};
    return entry->second;
}

TextManager::SubtitleInfo TextManager::getSubtitle(std::string id)
{
    return getSubtitle(std::move(id), mCurrentLanguage);
}

bool TextManager::subtitleExists(std::string id, Language language)
{
    if (id.empty())
        return false;
    auto table = mSubtitles.find(language);
    return table != mSubtitles.end() && table->second.count(id) != 0;
}

bool TextManager::subtitleExists(std::string id)
{
    return subtitleExists(std::move(id), mCurrentLanguage);
}

// Points into the dictionary itself, so changes made through it are seen by getString. Later loads
// keep the pointer valid, because map entries do not move; clearAll ends its life.
TextManager::StringTable* TextManager::getLanguageMap(Language language)
{
    auto table = mDictionary.find(language);
    return table == mDictionary.end() ? nullptr : &table->second;
}

// The pointer lives until clearSubtitles, under the same rule as for the text tables.
TextManager::SubtitleTable* TextManager::getSubtitleMap(Language language)
{
    auto table = mSubtitles.find(language);
    return table == mSubtitles.end() ? nullptr : &table->second;
}

// Looks at the text tables only, so a language that has nothing but subtitles is not listed.
void TextManager::getAvailableLanguages(std::vector<Language>& languages)
{
    for (auto const& table : mDictionary)
        languages.push_back(table.first);
}

// Walks the tables in the same order as getAvailableLanguages, so two lists that both started
// empty match index by index.
void TextManager::getAvailableLanguagesAsStrings(std::vector<std::string>& names)
{
    for (auto const& table : mDictionary)
        names.push_back(languageToString(table.first));
}

// The current language stays set, so getString answers with "*L*" markers until tables are loaded
// again.
void TextManager::clearAll()
{
    mDictionary.clear();
}

void TextManager::clearSubtitles()
{
    mSubtitles.clear();
}

bool TextManager::containsLanguage(std::vector<Language> const& languages, Language language)
{
    return std::find(languages.begin(), languages.end(), language) != languages.end();
}

// Each name in the table, put in lower case, is also among its row's accepted names, so
// stringToLanguage turns it back into the same value. Keep that true when adding a row.
std::string TextManager::languageToString(Language language)
{
    LanguageRow const* row = rowFor(language);
    return row != nullptr ? row->name : "UNKNOWN LANGUAGE";
}

// Compares the whole name without regard to ASCII case and without trimming: "English" gives 0, "
// English" is not recognised. The output is written on failure too, so a caller may ignore the
// result, as the load callbacks do.
bool TextManager::stringToLanguage(std::string name, Language& language)
{
    std::string lower = StringHelper::toLower(name);
    for (int value = 0; value < kKnownLanguages; ++value) {
        for (char const* const* accepted = kLanguages[value].names; *accepted != nullptr; ++accepted) {
            if (lower == *accepted) {
                language = static_cast<Language>(value);
                return true;
            }
        }
    }
    language = LANGUAGE_UNKNOWN;
    return false;
}

// Matches the whole code: "FR" gives 2, while "fr_FR" matches nothing and falls back to English.
// Rows with an empty code list, such as FRENCH_PAL, can never be the answer.
Language TextManager::CountryInfoToLanguage(std::string code)
{
    std::string lower = StringHelper::toLower(code);
    for (int value = 0; value < kKnownLanguages; ++value) {
        for (char const* const* accepted = kLanguages[value].countryCodes; *accepted != nullptr; ++accepted) {
            if (lower == *accepted)
                return static_cast<Language>(value);
        }
    }
    return LANGUAGE_ENGLISH_NTSC;
}

// Languages may share a code, as both French rows give "fr", so the code cannot be turned back
// into one language.
std::string TextManager::getISOCodeForLanguage(Language language)
{
    LanguageRow const* row = rowFor(language);
    return row != nullptr ? row->isoCode : "en";
}

std::string TextManager::getISOCodeForCurrentLanguage()
{
    return getISOCodeForLanguage(mCurrentLanguage);
}

std::string TextManager::getISOLanguageCountryCodeForLanguage(Language language)
{
    LanguageRow const* row = rowFor(language);
    // The unknown language writes its code with a hyphen, unlike the others.
    return row != nullptr ? row->isoLanguageCountryCode : "en-US";
}

std::string TextManager::getISOLanguageCountryCodeForCurrentLanguage()
{
    return getISOLanguageCountryCodeForLanguage(mCurrentLanguage);
}

} // namespace Tavrin
