/*
 * Drives the static text manager by writing tab-separated tables into a temporary folder, loading
 * them by their game path and reading back texts, subtitles, the current language and the logged
 * messages. The manager's state is shared by the whole process, so the fixture clears it before
 * and after each of its tests. Language conversions need no files and run without the fixture.
 * Table layouts and malformed input are listed as data and run as parameterised tests, one fresh
 * fixture for each row. The closing tests load the shipped tables and check how a repeated id is
 * handled.
 */
#include "engine/core/TextManager.h"

#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "support/FileSearchScope.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

using Tavrin::FileManager;
using Tavrin::Language;
using Tavrin::TextManager;

namespace {

// The tables below hold plain numbers, and this also lets them pass values such as -1 and 1000
// that the conversions must answer as unknown.
Language lang(int value)
{
    return static_cast<Language>(value);
}

// Every load request sets the languages it keeps, so the tables and the current language are all there is to reset.
void resetTextManager()
{
    // Drops the texts but leaves subtitles in place, so the next call is needed as well.
    TextManager::clearAll();
    TextManager::clearSubtitles();
    TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
}

bool noTextTables()
{
    // Has to start empty, because getAvailableLanguages appends to what the vector already holds.
    std::vector<Language> languages;
    TextManager::getAvailableLanguages(languages);
    return languages.empty();
}

bool noSubtitleTables()
{
    // The bound is inclusive because a column with an unrecognised heading is stored under
    // LANGUAGE_UNKNOWN, and that table has to be absent too.
    for (int language = 0; language <= Tavrin::LANGUAGE_UNKNOWN; ++language)
        if (TextManager::getSubtitleMap(lang(language)) != nullptr)
            return false;
    return true;
}

// Gives each test an empty manager and a private content folder. loadText and loadSubtitles write
// a table there and load it at once, so a test can look up results in the next statement.
class TextManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing here as well as in TearDown keeps out state from tests that run without this
        // fixture.
        resetTextManager();
        manager = FileManager::getInstancePtr();
        // Points file lookup at the temporary folder, trying names with "-HD" before the plain
        // ones.
        scope.reset(new TestSupport::FileSearchScope(content.path(), {"-HD", ""}));
    }
    void TearDown() override
    {
        // Ends the redirected file lookup while the folder it refers to still exists.
        scope.reset();
        resetTextManager();
    }
    // An empty language list asks for every column. The file name is fixed, so a second call in
    // one test replaces the file, while the tables already loaded stay.
    void loadText(std::string const& contents, std::vector<Language> const& languages = {})
    {
        content.write("Varno/Script/Zeph.txt", contents);
        TextManager::loadScriptFromTSV("/Varno/Script/Zeph.txt", languages);
    }
    void loadSubtitles(std::string const& contents, std::vector<Language> const& languages = {})
    {
        content.write("Varno/Script/VO.txt", contents);
        TextManager::loadSubtitlesFromTSV("/Varno/Script/VO.txt", languages);
    }

    // Declared before scope, so it is built first and destroyed last; scope is set up from its
    // path.
    TestSupport::TempDir content;
    std::unique_ptr<TestSupport::FileSearchScope> scope;
    FileManager* manager = nullptr;
};

// ---- Language conversions ----

struct LanguageRow {
    // Kept as an int so that the table can also list numbers outside the known languages.
    int value;
    std::string name;
    std::string iso;
    std::string isoCountry;
};

// Regional variants share codes: 0, 1 and 8 all give "en". Value 7 has its own short code "es-sp"
// but shares "es_ES" with 6. The fallback for unknown values is spelled "en-US" with a hyphen,
// unlike the underscore in the other country codes.
const std::vector<LanguageRow> kLanguageRows = {
    {0, "ENGLISH_NTSC", "en", "en_US"},
    {1, "ENGLISH_PAL", "en", "en_US"},
    {2, "FRENCH_NTSC", "fr", "fr_FR"},
    {3, "FRENCH_PAL", "fr", "fr_FR"},
    {4, "ITALIAN", "it", "it_IT"},
    {5, "GERMAN", "de", "de_DE"},
    {6, "SPANISH_NTSC", "es", "es_ES"},
    {7, "CASTILIANSPANISH", "es-sp", "es_ES"},
    {8, "AMERICAN", "en", "en_US"},
    {9, "JAPANESE", "ja", "ja_JP"},
    {10, "KOREAN", "ko", "ko_KR"},
    {11, "CHINESE - SIMPLIFIED", "zh-Hans", "zh_CN"},
    {12, "CHINESE - TRADITIONAL", "zh-Hant", "zh_TW"},
    {13, "RUSSIAN", "ru", "ru_RU"},
    {14, "DUTCH", "nl", "nl_NL"},
    {15, "PORTUGUESE_BRAZILIAN", "pt", "pt_BR"},
    {16, "UNKNOWN LANGUAGE", "en", "en-US"},
    {17, "UNKNOWN LANGUAGE", "en", "en-US"},
    {-1, "UNKNOWN LANGUAGE", "en", "en-US"},
    {1000, "UNKNOWN LANGUAGE", "en", "en-US"},
};

TEST(TextManagerLanguage, NamesAndIsoCodesOfEveryValue)
{
    for (auto const& row : kLanguageRows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(row.name, TextManager::languageToString(lang(row.value)));
        EXPECT_EQ(row.iso, TextManager::getISOCodeForLanguage(lang(row.value)));
        EXPECT_EQ(row.isoCountry, TextManager::getISOLanguageCountryCodeForLanguage(lang(row.value)));
    }
}

TEST(TextManagerLanguage, CurrentLanguageCodesFollowCurrentLanguage)
{
    for (auto const& row : kLanguageRows) {
        SCOPED_TRACE(row.value);
        // Values out of range are set as well: the setter must keep them, and the getters must
        // fall back to the English codes.
        TextManager::setCurrentLanguage(lang(row.value));
        EXPECT_EQ(row.iso, TextManager::getISOCodeForCurrentLanguage());
        EXPECT_EQ(row.isoCountry, TextManager::getISOLanguageCountryCodeForCurrentLanguage());
    }
    // No fixture cleans up after this test, so it puts English back itself.
    TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
}

// Serves both the language names and the country codes further down.
struct NameRow {
    std::string name;
    int value;
};

// Several headings may lead to one language; "text_string" and "dialogue" both read as English.
// The names are in lower case because the test derives the other spellings from them.
const std::vector<NameRow> kAcceptedNames = {
    {"text_string", 0}, {"dialogue", 0}, {"english_ntsc", 0}, {"english", 0},
    {"english_pal", 1}, {"french_ntsc", 2}, {"french", 2}, {"french_pal", 3},
    {"italian", 4}, {"german", 5}, {"spanish_ntsc", 6}, {"spanish", 6},
    {"spanish_pal", 7}, {"castilianspanish", 7}, {"american", 8}, {"japanese", 9},
    {"korean", 10}, {"chinesesimple", 11}, {"chinese - simplified", 11},
    {"chinesetraditional", 12}, {"chinese - traditional", 12}, {"russian", 13},
    {"dutch", 14}, {"brazilianportuguese", 15}, {"portuguese_brazilian", 15},
};

// Changes only a to z, so the underscores, blanks and hyphens in the names stay as they are.
std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Every other letter in capitals.
std::string mixed(std::string s)
{
    // Steps over the even positions, so "french" becomes "FrEnCh".
    for (size_t i = 0; i < s.size(); i += 2)
        if (s[i] >= 'a' && s[i] <= 'z')
            s[i] = static_cast<char>(s[i] - 'a' + 'A');
    return s;
}

TEST(TextManagerLanguage, StringToLanguageAcceptsEveryListedNameInAnyCase)
{
    for (auto const& row : kAcceptedNames) {
        for (std::string const& form : {row.name, upper(row.name), mixed(row.name)}) {
            SCOPED_TRACE(form);
            // Starts as unknown, so the comparison below can only pass if the call wrote its
            // result.
            Language result = Tavrin::LANGUAGE_UNKNOWN;
            EXPECT_TRUE(TextManager::stringToLanguage(form, result));
            EXPECT_EQ(row.value, result);
        }
    }
}

TEST(TextManagerLanguage, StringToLanguageGivesUnknownAndFalseForUnlistedNames)
{
    // Near misses: blanks at either end are not trimmed, short codes are not names, and the text
    // that languageToString gives for an unknown value is refused too.
    for (char const* name : {"", "en", "fr", "englishh", "english ", " french", "chinese-simplified",
                                    "portuguese", "UNKNOWN LANGUAGE", "TEXT_ID"}) {
        SCOPED_TRACE(name);
        // Starts as a valid language to show that a failed call overwrites it with unknown and
        // doesn't leave it alone.
        Language result = Tavrin::LANGUAGE_GERMAN;
        EXPECT_FALSE(TextManager::stringToLanguage(name, result));
        EXPECT_EQ(Tavrin::LANGUAGE_UNKNOWN, result);
    }
}

// The game stores the chosen language by its name and reads it back.
TEST(TextManagerLanguage, NameOfEveryKnownLanguageReadsBackAsItself)
{
    // Stops before 16, whose name is not accepted back.
    for (int value = 0; value < 16; ++value) {
        SCOPED_TRACE(value);
        Language result = Tavrin::LANGUAGE_UNKNOWN;
        EXPECT_TRUE(TextManager::stringToLanguage(TextManager::languageToString(lang(value)), result));
        EXPECT_EQ(value, result);
    }
}

TEST(TextManagerLanguage, CountryInfoToLanguageMapsListedCodesInAnyCase)
{
    // Codes are compared whole: "es" and "es-sp" lead to different languages, 6 and 7.
    const std::vector<NameRow> codes = {
        {"fr", 2}, {"it", 4}, {"de", 5}, {"es", 6}, {"es-sp", 7}, {"ja", 9}, {"ko", 10},
        {"zh-hans", 11}, {"zh-hant", 12}, {"ru", 13}, {"nl", 14}, {"pt", 15},
    };
    for (auto const& row : codes) {
        for (std::string const& form : {row.name, upper(row.name), mixed(row.name)}) {
            SCOPED_TRACE(form);
            EXPECT_EQ(row.value, TextManager::CountryInfoToLanguage(form));
        }
    }
}

TEST(TextManagerLanguage, CountryInfoToLanguageGivesEnglishForAnyOtherCode)
{
    // Nothing is matched by its beginning: "pt-br" and "zh" fall back to English although "pt" and
    // "zh-hans" are listed, and the trailing blank in "es-SP " is enough to miss.
    for (char const* code : {"en", "EN", "en_US", "pt-br", "pt_BR", "zh", "french", "", "es-SP "}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Tavrin::LANGUAGE_ENGLISH_NTSC, TextManager::CountryInfoToLanguage(code));
    }
}

TEST(TextManagerLanguage, ContainsLanguage)
{
    // Value 16 is searched for like any other entry, with no special treatment for unknown.
    std::vector<Language> list = {lang(2), lang(16)};
    EXPECT_TRUE(TextManager::containsLanguage(list, lang(2)));
    EXPECT_TRUE(TextManager::containsLanguage(list, lang(16)));
    EXPECT_FALSE(TextManager::containsLanguage(list, lang(0)));
    EXPECT_FALSE(TextManager::containsLanguage({}, lang(0)));
}

// ---- Loading and lookups ----

const char kTwoLanguages[] = "TEXT_ID\tEnglish\tFrench\t\n"
                             "HELLO\tHello\tBonjour\t\n"
                             "BYE\tGoodbye\tAu revoir\t\n";

TEST_F(TextManagerTest, LoadsEveryColumnWhenNoLanguageIsRequested)
{
    loadText(kTwoLanguages);
    EXPECT_EQ("Hello", TextManager::getString("HELLO", lang(0)));
    EXPECT_EQ("Au revoir", TextManager::getString("BYE", lang(2)));
    EXPECT_EQ("Hello", TextManager::getString("HELLO"));
    // The list of requested languages describes the load in progress and is empty once the load
    // has finished.
    EXPECT_TRUE(TextManager::getLanguagesToLoad().empty());
    EXPECT_EQ(lang(0), TextManager::getCurrentLanguage());
}

TEST_F(TextManagerTest, RequestedFrenchOnlyFromCrLfFileLoadsOnlyFrenchAndMakesItCurrent)
{
    // The header ends in CR LF without a final tab, so the CR has to be cut off before the heading
    // is read; otherwise it would stick to "French" and the name would not be recognised.
    loadText("TEXT_ID\tEnglish\tFrench\r\nHELLO\tHello\tBonjour\t\r\nBYE\tGoodbye\tAu revoir\t\r\n", {lang(2)});
    EXPECT_EQ("HELLO*L*", TextManager::getString("HELLO", lang(0)));
    EXPECT_EQ("Bonjour", TextManager::getString("HELLO", lang(2)));
    // A single requested language becomes the current one, so the lookup of BYE without a language
    // answers in French.
    EXPECT_EQ(lang(2), TextManager::getCurrentLanguage());
    EXPECT_EQ("Au revoir", TextManager::getString("BYE"));
    EXPECT_TRUE(TextManager::getLanguagesToLoad().empty());
}

TEST_F(TextManagerTest, SeveralRequestedLanguagesLeaveCurrentLanguageAlone)
{
    // With two languages requested there is no single choice to switch to, so English stays
    // current even though its column was not loaded.
    loadText("TEXT_ID\tEnglish\tFrench\tGerman\t\nHELLO\tHello\tBonjour\tHallo\t\n", {lang(2), lang(5)});
    EXPECT_EQ("HELLO*L*", TextManager::getString("HELLO", lang(0)));
    EXPECT_EQ("Bonjour", TextManager::getString("HELLO", lang(2)));
    EXPECT_EQ("Hallo", TextManager::getString("HELLO", lang(5)));
    EXPECT_EQ(lang(0), TextManager::getCurrentLanguage());
}

TEST_F(TextManagerTest, LookupMarkers)
{
    loadText(kTwoLanguages);
    // "*L*" after the id means that the language has no table, "*S*" that the table lacks the id.
    // An empty id gives empty text without a marker, even for a language with no table. Ids are
    // case-sensitive, so "hello" misses.
    struct Row {
        std::string id;
        int language;
        std::string text;
        bool exists;
    };
    const std::vector<Row> rows = {
        {"HELLO", 0, "Hello", true},
        {"", 0, "", false},
        {"", 9, "", false},
        {"HELLO", 9, "HELLO*L*", false},
        {"HELLO", 16, "HELLO*L*", false},
        {"NOPE", 0, "NOPE*S*", false},
        {"hello", 2, "hello*S*", false},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.id + " " + std::to_string(row.language));
        EXPECT_EQ(row.text, TextManager::getString(row.id, lang(row.language)));
        EXPECT_EQ(row.exists, TextManager::stringExists(row.id, lang(row.language)));
        // Repeats the lookup through the overloads that take no language, which must agree with
        // the explicit ones.
        TextManager::setCurrentLanguage(lang(row.language));
        EXPECT_EQ(row.text, TextManager::getString(row.id));
        EXPECT_EQ(row.exists, TextManager::stringExists(row.id));
    }
}

TEST_F(TextManagerTest, LoadsAddToTablesAndClearAllDropsOnlyTexts)
{
    loadText("TEXT_ID\tEnglish\t\nA\tfirst\t\n");
    // Adds B to the English table that already holds A, and creates a German one beside it.
    loadText("TEXT_ID\tEnglish\tGerman\t\nB\tsecond\tzweite\t\n");
    loadSubtitles("SOUND_FILE_REFERENCE\tcharacter_name\tEnglish\t\nvo\tOsric\tLine\t\n");
    EXPECT_EQ("first", TextManager::getString("A"));
    EXPECT_EQ("second", TextManager::getString("B"));
    EXPECT_EQ("zweite", TextManager::getString("B", lang(5)));

    TextManager::clearAll();
    // The marker is "*L*" and not "*S*" because the whole table is gone, not just its entries.
    EXPECT_EQ("A*L*", TextManager::getString("A"));
    EXPECT_EQ(nullptr, TextManager::getLanguageMap(lang(0)));
    EXPECT_EQ("Line", TextManager::getSubtitle("vo").text);
}

TEST_F(TextManagerTest, PrefersPlatformTaggedTable)
{
    // Both files exist when the load runs, so the text "tagged" can only come from the preference
    // for the suffixed name.
    content.write("Varno/Script/Zeph-HD.txt", "TEXT_ID\tEnglish\t\nA\ttagged\t\n");
    loadText("TEXT_ID\tEnglish\t\nA\tplain\t\n");
    EXPECT_EQ("tagged", TextManager::getString("A"));
}

TEST_F(TextManagerTest, MapsAndAvailableLanguages)
{
    // The columns are deliberately out of order: the languages are reported by ascending value, 0,
    // 2, 5, and not as the file lists them.
    loadText("TEXT_ID\tGerman\tFrench\tEnglish\t\nA\tde\tfr\ten\t\n");
    ASSERT_NE(nullptr, TextManager::getLanguageMap(lang(2)));
    EXPECT_EQ((TextManager::StringTable{{"A", "fr"}}), *TextManager::getLanguageMap(lang(2)));
    EXPECT_EQ(nullptr, TextManager::getLanguageMap(lang(9)));
    // Loading texts creates no subtitle table, since the two kinds are stored apart.
    EXPECT_EQ(nullptr, TextManager::getSubtitleMap(lang(0)));

    // Filled beforehand to show that results are appended behind existing entries.
    std::vector<Language> languages = {lang(13)};
    TextManager::getAvailableLanguages(languages);
    EXPECT_EQ((std::vector<Language>{lang(13), lang(0), lang(2), lang(5)}), languages);

    std::vector<std::string> names = {"kept"};
    TextManager::getAvailableLanguagesAsStrings(names);
    EXPECT_EQ((std::vector<std::string>{"kept", "ENGLISH_NTSC", "FRENCH_NTSC", "GERMAN"}), names);
}

// ---- Table layout and bad input ----

struct Lookup {
    std::string id;
    int language;
    std::string text;
};

// One file layout with what it must leave behind. Each lookup gives an id, a language number and
// the text or marker expected for it.
struct TableCase {
    std::string name;
    // When false, the load is asked for a path where no file was written.
    bool writeFile;
    std::string contents;
    // Empty means that every column is kept, including those with unrecognised headings.
    std::vector<Language> requested;
    std::vector<Lookup> lookups;
    // The languages holding a text table afterwards.
    std::vector<Language> available;
    // A fragment some diagnostic must contain; empty when none is expected.
    std::string diagnostic;
    // Changes only when exactly one language was requested and the file had something after its
    // header; a header alone leaves English current.
    int currentAfter;
};

const std::vector<TableCase> kTableCases = {
    {"MissingFile", false, "", {lang(2)}, {{"A", 2, "A*L*"}}, {}, "not found", 0},
    {"EmptyFile", true, "", {lang(2)}, {{"A", 0, "A*L*"}}, {}, "no language column", 0},
    {"HeaderOnlyLf", true, "TEXT_ID\tEnglish\tFrench\n", {lang(2)}, {{"A", 2, "A*L*"}}, {}, "", 0},
    {"HeaderOnlyCrLf", true, "TEXT_ID\tEnglish\tFrench\r\n", {lang(2)}, {{"A", 2, "A*L*"}}, {}, "", 0},
    {"HeaderOnlyNoBreak", true, "TEXT_ID\tEnglish\tFrench", {lang(2)}, {{"A", 2, "A*L*"}}, {}, "", 0},
    {"HeaderOnlyIdCell", true, "TEXT_ID\nA\tone\tB\t\n", {}, {{"A", 0, "A*L*"}, {"one", 16, "one*L*"}}, {},
     "no language column", 0},
    {"EmptyFirstLine", true, "\nA\tone\t\n", {}, {{"A", 0, "A*L*"}}, {}, "no language column", 0},
    {"ByteOrderMark", true, "\xEF\xBB\xBFTEXT_ID\tEnglish\t\nA\tone\t\n", {}, {{"A", 0, "one"}}, {lang(0)}, "", 0},
    {"MarkNotAtStartKeepsHeader", true, "\tEnglish\tX\xEF\xBB\xBF\t\nA\tone\ttwo\t\n", {},
     {{"A", 0, "one"}, {"A", 16, "two"}}, {lang(0), lang(16)}, "", 0},
    {"CrOnlyLineEnds", true, "TEXT_ID\tEnglish\rA\tone\t\rB\ttwo\t\r", {}, {{"A", 0, "one"}, {"B", 0, "two"}},
     {lang(0)}, "", 0},
    // A lone CR ends a line as an old export's line end does.
    {"LoneCrEndsTheRow", true, "TEXT_ID\tEnglish\nA\to\rne\t\n", {}, {{"A", 0, "o"}, {"ne", 0, ""}}, {lang(0)},
     "Zeph.txt: line 3 has 1 of its 2 cells; the missing ones read as empty", 0},
    {"BlankLinesBetweenRows", true, "TEXT_ID\tEnglish\n\n\nA\tone\t\r\n\r\n\r\nB\ttwo\t\n\n", {},
     {{"A", 0, "one"}, {"B", 0, "two"}}, {lang(0)}, "", 0},
    {"EmptyCellStoresEmptyText", true, "TEXT_ID\tEnglish\tFrench\nA\t\tun\t\n", {},
     {{"A", 0, ""}, {"A", 2, "un"}}, {lang(0), lang(2)}, "", 0},
    // A row is one line: a line break inside a text ends its row.
    {"LineBreakEndsTheRow", true, "TEXT_ID\tEnglish\nA\ttwo\nwords\t\nB\t\n\nlate\t\n", {},
     {{"A", 0, "two"}, {"words", 0, ""}, {"B", 0, ""}, {"late", 0, ""}}, {lang(0)},
     "line 3 has 1 of its 2 cells; the missing ones read as empty (3 rows in all are not 2 cells)", 0},
    {"SameIdTwiceKeepsLater", true, "TEXT_ID\tEnglish\nA\tfirst\t\nA\tsecond\t\n", {}, {{"A", 0, "second"}},
     {lang(0)}, "gives the id A again; the later row's texts are kept", 0},
    {"QuotesAreText", true, "TEXT_ID\tEnglish\nA\t\"quoted\"\t\n", {}, {{"A", 0, "\"quoted\""}}, {lang(0)}, "", 0},
    // An unclosed quote takes nothing of the cells or rows after it.
    {"StrayQuote", true, "TEXT_ID\tEnglish\tFrench\nA\t\"one\tun\t\nB\ttwo\tdeux\t\n", {},
     {{"A", 0, "\"one"}, {"A", 2, "un"}, {"B", 0, "two"}, {"B", 2, "deux"}}, {lang(0), lang(2)}, "", 0},
    {"UnknownColumnKeptWithoutRequest", true, "TEXT_ID\tEnglish\tKlingon\t\nA\tone\tqa'\t\n", {},
     {{"A", 16, "qa'"}}, {lang(0), lang(16)}, "", 0},
    {"UnknownColumnDroppedWhenNotRequested", true, "TEXT_ID\tEnglish\tKlingon\t\nA\tone\tqa'\t\n", {lang(0)},
     {{"A", 0, "one"}, {"A", 16, "A*L*"}}, {lang(0)}, "", 0},
    {"UnknownColumnKeptWhenRequested", true, "TEXT_ID\tEnglish\tKlingon\t\nA\tone\tqa'\t\n", {lang(16)},
     {{"A", 16, "qa'"}, {"A", 0, "A*L*"}}, {lang(16)}, "", 16},
    // Each row is its own line: a wrong count in one row shifts nothing else.
    {"RowWithoutFinalTab", true, "TEXT_ID\tEnglish\tFrench\nA\tone\tun\nB\ttwo\tdeux\t\nC\tthree\ttrois\t\n", {},
     {{"A", 0, "one"}, {"A", 2, "un"}, {"B", 0, "two"}, {"B", 2, "deux"}, {"C", 2, "trois"}}, {lang(0), lang(2)}, "", 0},
    // A spreadsheet export drops a row's empty trailing cells.
    {"ShortRow", true, "TEXT_ID\tEnglish\tFrench\nA\tone\nB\ttwo\tdeux\t\n", {},
     {{"A", 0, "one"}, {"A", 2, ""}, {"B", 0, "two"}, {"B", 2, "deux"}}, {lang(0), lang(2)},
     "text table /Varno/Script/Zeph.txt: line 2 has 2 of its 3 cells; the missing ones read as empty", 0},
    {"LongRow", true, "TEXT_ID\tEnglish\tFrench\nA\tone\tun\textra\t\nB\ttwo\tdeux\t\n", {},
     {{"A", 0, "one"}, {"A", 2, "un"}, {"B", 0, "two"}, {"B", 2, "deux"}, {"extra", 0, "extra*S*"}}, {lang(0), lang(2)},
     "text table /Varno/Script/Zeph.txt: line 2 has 4 cells, more than its 3; the extra ones are ignored", 0},
    {"LastRowWithoutLineBreak", true, "TEXT_ID\tEnglish\nA\tone\t\nB\ttwo", {}, {{"A", 0, "one"}, {"B", 0, "two"}},
     {lang(0)}, "", 0},
};

// GoogleTest finds this overload through the parameter's namespace and prints the name where it
// would otherwise dump the bytes of the struct.
void PrintTo(TableCase const& row, std::ostream* out)
{
    *out << row.name;
}

// Joining the fixture with the parameter interface gives every case its own reset manager and
// temporary folder.
class TextTableCase : public TextManagerTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(TextTableCase, LoadsAsLaidOut)
{
    TableCase const& row = GetParam();
    // Has to exist before the load, or the diagnostics would be written before anything records
    // them.
    TestSupport::LogCapture capture;
    if (row.writeFile)
        loadText(row.contents, row.requested);
    else
        TextManager::loadScriptFromTSV("/Varno/Script/Zeph.txt", row.requested);

    for (auto const& lookup : row.lookups) {
        SCOPED_TRACE(lookup.id + " " + std::to_string(lookup.language));
        // Runs for failed loads too, where the expected text is the marker for a missing table.
        EXPECT_EQ(lookup.text, TextManager::getString(lookup.id, lang(lookup.language)));
    }
    std::vector<Language> available;
    TextManager::getAvailableLanguages(available);
    EXPECT_EQ(row.available, available);
    // An empty diagnostic is itself a demand: nothing at notice level or above may be logged, so a
    // needless warning about a good file fails the case.
    if (row.diagnostic.empty())
        EXPECT_EQ(0u, capture.countAtLeast(Tavrin::Logger::LOG_NOTICE));
    else
        EXPECT_TRUE(capture.contains(row.diagnostic));
    // Checked after the lookups, which all name their language and so don't depend on the current
    // one.
    EXPECT_EQ(row.currentAfter, TextManager::getCurrentLanguage());
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tables, TextTableCase, ::testing::ValuesIn(kTableCases),
                         [](::testing::TestParamInfo<TableCase> const& info) { return info.param.name; });

TEST_F(TextManagerTest, MissingFileLeavesEverythingAsItWas)
{
    loadText("TEXT_ID\tEnglish\tFrench\nA\tone\tun\t\n");
    // German is neither the default nor the requested language, so an unwanted switch in either
    // direction would show.
    TextManager::setCurrentLanguage(lang(5));
    TextManager::loadScriptFromTSV("/Varno/Script/Missing.txt", {lang(2)});
    EXPECT_EQ("one", TextManager::getString("A", lang(0)));
    EXPECT_EQ("un", TextManager::getString("A", lang(2)));
    EXPECT_EQ(lang(5), TextManager::getCurrentLanguage());
    // A load that finds no file leaves its request in the list, unlike a finished load, which
    // empties it.
    EXPECT_EQ((std::vector<Language>{lang(2)}), TextManager::getLanguagesToLoad());
}

TEST_F(TextManagerTest, NullRecordIsIgnored)
{
    TestSupport::LogCapture capture;
    // Calls the load handlers directly with a null record; they must report it as a file not found
    // and store nothing.
    TextManager::loadedScriptFile(nullptr);
    TextManager::loadedSubtitleFile(nullptr);
    EXPECT_TRUE(noTextTables());
    EXPECT_TRUE(noSubtitleTables());
    EXPECT_TRUE(capture.contains("not found"));
}

// ---- Subtitles ----

TEST_F(TextManagerTest, SubtitleLookupsAndMarkers)
{
    // Combines a byte order mark, CR LF line ends and a speaker heading in capitals, none of which
    // may disturb how the columns are recognised.
    loadSubtitles("\xEF\xBB\xBFSOUND_FILE_REFERENCE\tCHARACTER_NAME\tEnglish\tFrench\r\n"
                  "vo_a\tOsric\tHello\tBonjour\t\r\n"
                  "vo_b\tMajor Halvers\tMove\tBouge\t\r\n");
    struct Row {
        std::string id;
        int language;
        std::string text;
        std::string characterName;
        bool exists;
    };
    // Failed lookups mark the speaker as well as the text: "ERR *L*" for a language without a
    // table, "ERR *S*" for an unknown id. An empty id leaves both empty.
    const std::vector<Row> rows = {
        {"vo_a", 0, "Hello", "Osric", true},
        {"vo_b", 2, "Bouge", "Major Halvers", true},
        {"", 0, "", "", false},
        {"vo_a", 9, "vo_a*L*", "ERR *L*", false},
        {"vo_c", 0, "vo_c*S*", "ERR *S*", false},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.id + " " + std::to_string(row.language));
        TextManager::SubtitleInfo info = TextManager::getSubtitle(row.id, lang(row.language));
        EXPECT_EQ(row.text, info.text);
        EXPECT_EQ(row.characterName, info.characterName);
        EXPECT_EQ(row.exists, TextManager::subtitleExists(row.id, lang(row.language)));
        // The shorter overloads must give the same answers once this language is current.
        TextManager::setCurrentLanguage(lang(row.language));
        EXPECT_EQ(row.text, TextManager::getSubtitle(row.id).text);
        EXPECT_EQ(row.exists, TextManager::subtitleExists(row.id));
    }
    // Confirms the separation from the other side: loading subtitles creates no text table.
    EXPECT_TRUE(noTextTables());
}

TEST_F(TextManagerTest, SubtitlesKeepOnlyRequestedLanguage)
{
    loadSubtitles("SOUND_FILE_REFERENCE\tcharacter_name\tEnglish\tFrench\nvo_a\tOsric\tHello\tBonjour\t\n",
                  {lang(2)});
    // A column that was not requested leaves no table at all, not an empty one.
    EXPECT_EQ(nullptr, TextManager::getSubtitleMap(lang(0)));
    ASSERT_NE(nullptr, TextManager::getSubtitleMap(lang(2)));
    // The single row gives a single entry; the speaker column is stored with it and does not count
    // as a language.
    EXPECT_EQ(1u, TextManager::getSubtitleMap(lang(2))->size());
    EXPECT_EQ(lang(2), TextManager::getCurrentLanguage());
    EXPECT_TRUE(TextManager::getLanguagesToLoad().empty());
}

// One subtitle layout, with the entries it must produce in English.
struct SpeakerCase {
    std::string name;
    std::string contents;
    // id, English text, speaker.
    std::vector<std::vector<std::string>> expected;
    // Empty demands a load without any message of notice level or above; otherwise some message
    // must contain this text.
    std::string diagnostic;
};

// The speaker column is found by its heading in any case and may stand before, between or after
// the languages, so a row's speaker can be known only after its texts were read. Incomplete rows
// are still stored: "a\tOsric" has 2 of 4 cells and gives an empty text spoken by Osric. Without a
// speaker column the texts load, the speakers stay empty and a message says so.
const std::vector<SpeakerCase> kSpeakerCases = {
    {"SpeakerFirst", "REF\tCharacter_Name\tEnglish\na\tOsric\tone\t\nb\tVilmarck\ttwo\t\n",
     {{"a", "one", "Osric"}, {"b", "two", "Vilmarck"}}, ""},
    // Each row's subtitles carry that row's speaker, not the one read before.
    {"SpeakerLast", "REF\tEnglish\tFrench\tcharacter_name\na\tone\tun\tOsric\t\nb\ttwo\tdeux\tVilmarck\t\n",
     {{"a", "one", "Osric"}, {"b", "two", "Vilmarck"}}, ""},
    {"SpeakerBetween", "REF\tEnglish\tCHARACTER_NAME\tFrench\na\tone\tOsric\tun\t\n",
     {{"a", "one", "Osric"}}, ""},
    {"EmptySpeakerDoesNotInherit", "REF\tcharacter_name\tEnglish\na\tOsric\tone\t\nb\t\ttwo\t\n",
     {{"a", "one", "Osric"}, {"b", "two", ""}}, ""},
    {"NoSpeakerColumn", "REF\tEnglish\na\tone\t\nb\ttwo\t\n", {{"a", "one", ""}, {"b", "two", ""}},
     "no character_name"},
    {"IncompleteLastRowStillStored", "REF\tcharacter_name\tEnglish\tFrench\na\tOsric\tone\t",
     {{"a", "one", "Osric"}}, "subtitle table /Varno/Script/VO.txt: line 2 has 3 of its 4 cells"},
    {"RowWithoutFinalTab", "REF\tcharacter_name\tEnglish\na\tOsric\tone\nb\tVilmarck\ttwo\t\n",
     {{"a", "one", "Osric"}, {"b", "two", "Vilmarck"}}, ""},
    {"ShortRowShiftsNothing", "REF\tcharacter_name\tEnglish\tFrench\na\tOsric\nb\tVilmarck\ttwo\tdeux\t\n",
     {{"a", "", "Osric"}, {"b", "two", "Vilmarck"}}, "line 2 has 2 of its 4 cells"},
};

// Needed separately from the overload for TableCase, as GoogleTest picks the printer by the
// parameter's type.
void PrintTo(SpeakerCase const& row, std::ostream* out)
{
    *out << row.name;
}

class SubtitleTableCase : public TextManagerTest, public ::testing::WithParamInterface<SpeakerCase> {};

TEST_P(SubtitleTableCase, StoresTextAndSpeakerOfEachRow)
{
    SpeakerCase const& row = GetParam();
    TestSupport::LogCapture capture;
    // No languages are requested, so every column is loaded and the English default stays current.
    loadSubtitles(row.contents);
    for (auto const& entry : row.expected) {
        SCOPED_TRACE(entry[0]);
        // Only English is compared; the French columns are there to put the speaker in different
        // places.
        TextManager::SubtitleInfo info = TextManager::getSubtitle(entry[0], lang(0));
        EXPECT_EQ(entry[1], info.text);
        EXPECT_EQ(entry[2], info.characterName);
    }
    if (row.diagnostic.empty())
        EXPECT_EQ(0u, capture.countAtLeast(Tavrin::Logger::LOG_NOTICE));
    else
        EXPECT_TRUE(capture.contains(row.diagnostic));
}

INSTANTIATE_TEST_SUITE_P(Tables, SubtitleTableCase, ::testing::ValuesIn(kSpeakerCases),
                         [](::testing::TestParamInfo<SpeakerCase> const& info) { return info.param.name; });

TEST_F(TextManagerTest, SubtitleBadFilesStoreNothing)
{
    struct Row {
        std::string name;
        bool writeFile;
        std::string contents;
        std::string diagnostic;
        // A single requested language becomes current once any row bytes were read.
        int currentAfter;
    };
    // In "speaker only" the row is read and French becomes current although no subtitle is stored.
    // "header only" has no rows to read, so it passes silently and leaves English in place.
    const std::vector<Row> rows = {
        {"missing", false, "", "not found", 0},
        {"empty", true, "", "no language column", 0},
        {"header only", true, "SOUND_FILE_REFERENCE\tcharacter_name\tEnglish\r\n", "", 0},
        {"speaker only", true, "REF\tcharacter_name\na\tOsric\t\n", "no language column", 2},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // Created anew for each row, so a message from one file can't satisfy the check for
        // another.
        TestSupport::LogCapture capture;
        if (row.writeFile)
            loadSubtitles(row.contents, {lang(2)});
        else
            TextManager::loadSubtitlesFromTSV("/Varno/Script/Nothing.txt", {lang(2)});
        EXPECT_TRUE(noSubtitleTables());
        EXPECT_EQ(row.currentAfter, TextManager::getCurrentLanguage());
        if (row.diagnostic.empty())
            EXPECT_EQ(0u, capture.countAtLeast(Tavrin::Logger::LOG_NOTICE));
        else
            EXPECT_TRUE(capture.contains(row.diagnostic));
        // The last row makes French current, and any row added after it would start from that
        // without this reset.
        resetTextManager();
    }
}

// ---- The shipped tables ----

TEST_F(TextManagerTest, ShippedTablesLoadCleanlyInBothLanguages)
{
    // VARNO_CONTENT_DIR comes from the build. The fixture searches only its temporary folder, so
    // the real tables are read from here and copied in through the loaders.
    std::string const root = VARNO_CONTENT_DIR;
    std::string script = TestSupport::readWholeFile(root + "/Varno/Script/Zeph.txt");
    std::string voice = TestSupport::readWholeFile(root + "/Varno/Script/VO.txt");
    // Stops the test if a table could not be read or is empty, since the checks below would say
    // nothing about its contents.
    ASSERT_FALSE(script.empty());
    ASSERT_FALSE(voice.empty());

    TestSupport::LogCapture capture;
    loadText(script);
    loadSubtitles(voice);
    // The shipped files must not cause even a notice, which rules out short or long rows and
    // repeated ids.
    EXPECT_EQ(0u, capture.countAtLeast(Tavrin::Logger::LOG_NOTICE));
    // Fatal checks, because the loops below dereference both maps.
    ASSERT_NE(nullptr, TextManager::getLanguageMap(lang(0)));
    ASSERT_NE(nullptr, TextManager::getSubtitleMap(lang(0)));
    // Goes one way only: every English id must exist in French, while an id found only in French
    // would pass unnoticed.
    for (auto const& entry : *TextManager::getLanguageMap(lang(0))) {
        SCOPED_TRACE(entry.first);
        EXPECT_TRUE(TextManager::stringExists(entry.first, lang(2)));
    }
    for (auto const& entry : *TextManager::getSubtitleMap(lang(0))) {
        SCOPED_TRACE(entry.first);
        // Every English line needs a speaker, and the French entry with the same id must name the
        // same one.
        EXPECT_FALSE(entry.second.characterName.empty());
        EXPECT_EQ(entry.second.characterName, TextManager::getSubtitle(entry.first, lang(2)).characterName);
    }
}

} // namespace

// The later of two rows with one id is kept, as a table read row by row
// keeps it; the file and the id are named once, however many columns.
TEST_F(TextManagerTest, AnIdGivenTwiceKeepsTheLaterRowAndIsNamed)
{
    TestSupport::LogCapture log;
    loadText("TEXT_ID\tEnglish\tFrench\t\nHELLO\tHello\tBonjour\t\nBYE\tBye\tSalut\t\nHELLO\tHi\tCoucou\t\nHELLO\tHey\tEh\t\n");
    EXPECT_EQ("Hey", TextManager::getString("HELLO", Tavrin::LANGUAGE_ENGLISH_NTSC));
    EXPECT_EQ("Eh", TextManager::getString("HELLO", Tavrin::LANGUAGE_FRENCH_NTSC));
    EXPECT_EQ("Bye", TextManager::getString("BYE", Tavrin::LANGUAGE_ENGLISH_NTSC));
    // Two repeats in two columns still give one warning. The count is taken before the subtitles
    // are loaded, because that load adds a warning of its own to the same capture.
    EXPECT_EQ(1u, log.countAtLeast(Tavrin::Logger::LOG_WARNING)) << log.text();
    EXPECT_TRUE(log.contains("Zeph.txt gives the id HELLO again; the later row's texts are kept")) << log.text();

    // Subtitles follow the same rule, and the message names VO.txt, which tells it apart from the
    // earlier one in the log.
    loadSubtitles("SOUND_FILE_REFERENCE\tcharacter_name\tEnglish\t\nvo_1\tVarno\tOne\t\nvo_1\tGnome\tUno\t\n");
    EXPECT_EQ("Uno", TextManager::getSubtitle("vo_1", Tavrin::LANGUAGE_ENGLISH_NTSC).text);
    EXPECT_TRUE(log.contains("VO.txt gives the id vo_1 again")) << log.text();
}
