// Every text the player reads and every voice-over subtitle, looked up by id in
// per-language tables loaded from tab-separated files. Lookups never fail.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace Tavrin {

// The values are stored in save data and content, so their numbers are fixed.
enum Language : int {
    LANGUAGE_ENGLISH_NTSC = 0,
    LANGUAGE_ENGLISH_PAL = 1,
    LANGUAGE_FRENCH_NTSC = 2,
    LANGUAGE_FRENCH_PAL = 3,
    LANGUAGE_ITALIAN = 4,
    LANGUAGE_GERMAN = 5,
    LANGUAGE_SPANISH_NTSC = 6,
    LANGUAGE_CASTILIAN_SPANISH = 7,
    LANGUAGE_AMERICAN = 8,
    LANGUAGE_JAPANESE = 9,
    LANGUAGE_KOREAN = 10,
    LANGUAGE_CHINESE_SIMPLIFIED = 11,
    LANGUAGE_CHINESE_TRADITIONAL = 12,
    LANGUAGE_RUSSIAN = 13,
    LANGUAGE_DUTCH = 14,
    LANGUAGE_PORTUGUESE_BRAZILIAN = 15,
    // A name or table column that names no known language.
    LANGUAGE_UNKNOWN = 16
};

class TextManager {
public:
    struct SubtitleInfo {
        std::string text;
        // As written in the table; the game picks the subtitle colour by it.
        std::string characterName;
    };

    typedef std::map<std::string, std::string> StringTable;
    typedef std::map<std::string, SubtitleInfo> SubtitleTable;

    // Both complete before returning: file reads answer inside the request.
    static void loadScriptFromTSV(std::string path, std::vector<Language> const& languages);
    static void loadSubtitlesFromTSV(std::string path, std::vector<Language> const& languages);
    // File-read callbacks; the record is a FileManager::ReadFileCallbackParameters.
    static void loadedScriptFile(void* readRecord);
    static void loadedSubtitleFile(void* readRecord);

    static std::string getString(std::string id, Language language);
    static std::string getString(std::string id);
    static bool stringExists(std::string id, Language language);
    static bool stringExists(std::string id);
    static SubtitleInfo getSubtitle(std::string id, Language language);
    static SubtitleInfo getSubtitle(std::string id);
    static bool subtitleExists(std::string id, Language language);
    static bool subtitleExists(std::string id);

    // Null when the language has no table.
    static StringTable* getLanguageMap(Language language);
    static SubtitleTable* getSubtitleMap(Language language);
    // Both append in ascending order without emptying the list first.
    static void getAvailableLanguages(std::vector<Language>& languages);
    static void getAvailableLanguagesAsStrings(std::vector<std::string>& names);
    // Drops the text tables only; the subtitles stay.
    static void clearAll();
    // Drops the subtitle tables only; the game does it before it reads them anew.
    static void clearSubtitles();
    static bool containsLanguage(std::vector<Language> const& languages, Language language);

    static std::string languageToString(Language language);
    static bool stringToLanguage(std::string name, Language& language);
    static Language CountryInfoToLanguage(std::string code);
    static std::string getISOCodeForLanguage(Language language);
    static std::string getISOCodeForCurrentLanguage();
    static std::string getISOLanguageCountryCodeForLanguage(Language language);
    static std::string getISOLanguageCountryCodeForCurrentLanguage();

    // The language of the one-argument lookups; 0 at start.
    static Language getCurrentLanguage();
    static void setCurrentLanguage(Language language);

    // Which languages the next parse keeps; empty keeps every column.
    static std::vector<Language> const& getLanguagesToLoad() { return mLanguagesToLoad; }

private:
    static std::map<Language, StringTable> mDictionary;
    static std::map<Language, SubtitleTable> mSubtitles;
    static std::vector<Language> mLanguagesToLoad;
    static Language mCurrentLanguage;

    // What both table files share once read: the header cells and the body's
    // rows, one to a line, each cut or filled with empty cells to the header's
    // width.
    struct Cells {
        std::vector<std::string> header;
        std::vector<std::vector<std::string>> rows;
        // True when at least one byte followed the header's line break.
        bool bodyHadBytes;
        std::string path;
    };
    // Names each id that a later row of the table gives again, whose texts
    // then replace the earlier row's.
    static void _warnRepeatedIds(Cells const& cells, char const* kind);

    static bool _readCells(void* readRecord, char const* kind, Cells& cells);
    static void _finishLoad(bool bodyHadBytes);
    static bool _wanted(Language language);
};

} // namespace Tavrin
