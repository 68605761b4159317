// The progress copy: its texts, its merges, its read-in from the save
// database, and the writers, each of which reads the stored row and writes
// only what rises.
#include "game/app/PlayerDataSerializer.h"

#include "engine/core/AchievementManager.h"
#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"
#include "engine/core/StringHelper.h"
#include "game/app/GameConstants.h"

#include <cstdlib>
#include <vector>

namespace Varno {

namespace {

char const* const kLevelTable = "LevelInfo";
char const* const kLevelPackTable = "LevelPackInfo";
char const* const kCollectibleTable = "CollectibleInfo";
char const* const kAchievementTable = "Achievements";

// Builds the SET part of an update: "a = 1" and "b = 2" become "a = 1, b = 2". An empty list gives
// an empty text, which callers must not pass on.
std::string joined(std::vector<std::string> const& assignments)
{
    std::string text;
    for (std::string const& assignment : assignments) {
        if (!text.empty())
            text += ", ";
        text += assignment;
    }
    return text;
}

// A row the save database refused to change is said once, with its key.
void writeRow(char const* table, std::string const& assignments, std::string const& where, std::string const& key)
{
    if (!Tavrin::DatabaseManager::updateEntry(table, assignments, where))
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_ERROR,
                               "PlayerDataSerializer: update of %s row %s failed", table, key.c_str());
}

// Decimal, hexadecimal after "0x" or octal after a leading 0; unreadable text is 0.
long long readNumber(std::string const& text) { return std::strtoll(text.c_str(), nullptr, 0); }

// A stored percentage (0 to 100) as the copy keeps it (0 to 255), truncated.
uint8_t percentTo8Bits(float percent)
{
    // 100 gives 255, and 50 gives 127.5, which is cut to 127.
    float const scaled = percent / 100.0f * 255.0f;
    // Written as a negated test so that NaN also ends up as 0; casting NaN or a value of -1 and
    // below to an unsigned byte would be undefined.
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
}

// The usable entries of a text: exactly one key and one value each.
std::vector<std::pair<std::string, std::string>> entries(std::string const& text)
{
    // "a:U;b:u;" gives the pairs a, U and b, u. An entry with no colon or with two is left out
    // whole, and the others still count. A key that occurs twice stays twice and is merged twice.
    std::vector<std::pair<std::string, std::string>> usable;
    for (std::string const& entry : Tavrin::StringHelper::split(text, ';')) {
        std::vector<std::string> const pieces = Tavrin::StringHelper::split(entry, ':');
        if (pieces.size() == 2)
            usable.emplace_back(pieces[0], pieces[1]);
    }
    return usable;
}

// Only the exact letter sets a flag; a lower-case letter, any other letter or a text that is too
// short reads as false.
bool flagAt(std::string const& value, size_t index, char set) { return value.size() > index && value[index] == set; }

using Record = PlayerDataSerializer;

// The merge overloads share one rule: a record only rises, and the result says whether it did.
// Merging the same record again therefore returns false.
bool merge(Record::LevelPackInfo& into, Record::LevelPackInfo const& from)
{
    if (into.unlocked || !from.unlocked)
        return false;
    into.unlocked = true;
    return true;
}

// Each field is merged on its own, so the result can be a mix of both records: 2 stars with score
// 900, merged with 3 stars and score 700, gives 3 stars and 900.
bool merge(Record::LevelInfo& into, Record::LevelInfo const& from)
{
    bool changed = false;
    if (from.stars > into.stars) {
        into.stars = from.stars;
        changed = true;
    }
    if (from.unlocked && !into.unlocked) {
        into.unlocked = true;
        changed = true;
    }
    if (from.timesFinished > into.timesFinished) {
        into.timesFinished = from.timesFinished;
        changed = true;
    }
    if (from.bestScore > into.bestScore) {
        into.bestScore = from.bestScore;
        changed = true;
    }
    // Texts have no order to rise in, so the first one that isn't empty stays, even when a
    // different one comes in.
    if (into.collectibleFound.empty() && !from.collectibleFound.empty()) {
        into.collectibleFound = from.collectibleFound;
        changed = true;
    }
    return changed;
}

bool merge(Record::AchievementInfo& into, Record::AchievementInfo const& from)
{
    if (from.percent <= into.percent)
        return false;
    into.percent = from.percent;
    return true;
}

bool merge(Record::CollectibleInfo& into, Record::CollectibleInfo const& from)
{
    bool changed = false;
    if (from.unlocked && !into.unlocked) {
        into.unlocked = true;
        changed = true;
    }
    if (from.hasViewed && !into.hasViewed) {
        into.hasViewed = true;
        changed = true;
    }
    return changed;
}

// Adds the key with the record, or merges the record into the one kept. The
// entry is handed back with whether it changed.
template <class Info>
std::pair<Info*, bool> mergeEntry(std::map<std::string, Info>& map, std::string const& key, Info const& info)
{
    auto found = map.find(key);
    // A new key counts as a change even when its record is all zeros. The pointer handed back
    // stays good while further keys are added, because std::map doesn't move its elements;
    // clearing the map ends it.
    if (found == map.end())
        return {&map.emplace(key, info).first->second, true};
    return {&found->second, merge(found->second, info)};
}

// The text overloads let serialized pick the form by record type. An upper-case letter is a set
// flag and a lower-case one an unset flag, as flagAt reads them back.
std::string text(Record::LevelPackInfo const& info) { return info.unlocked ? "U" : "u"; }

std::string text(Record::LevelInfo const& info)
{
    // 3 stars, unlocked, finished 12 times, best score 4500 and no collectible give
    // "3,U,12,4500,". The order must match readLevel. Nothing is escaped, so the collectible's
    // text must be free of commas, colons and semicolons.
    return std::to_string(info.stars) + "," + (info.unlocked ? "U" : "u") + "," + std::to_string(info.timesFinished) +
           "," + std::to_string(info.bestScore) + "," + info.collectibleFound;
}

std::string text(Record::AchievementInfo const& info) { return std::to_string(info.percent); }

std::string text(Record::CollectibleInfo const& info)
{
    // Place matters as well as letter: readCollectible looks for U at index 0 and V at index 1, so
    // "Uv" is unlocked but not yet viewed.
    return std::string(info.unlocked ? "U" : "u") + (info.hasViewed ? "V" : "v");
}

template <class Info>
std::string serialized(std::map<std::string, Info> const& map)
{
    std::string result;
    // The map runs in key order, so equal records give equal texts whatever order they arrived in.
    // Each entry ends in a semicolon, the last one too.
    for (auto const& entry : map)
        result += entry.first + ":" + text(entry.second) + ";";
    return result;
}

Record::LevelPackInfo readLevelPack(std::string const& value) { return {flagAt(value, 0, 'U')}; }

Record::LevelInfo readLevel(std::string const& value)
{
    Record::LevelInfo info{0, false, 0, 0, ""};
    std::vector<std::string> const pieces = Tavrin::StringHelper::split(value, ',');
    // With fewer than four fields the record stays all zeros. Merged into a known level it changes
    // nothing; an unknown key is still added with it.
    if (pieces.size() < 4)
        return info;
    info.stars = static_cast<uint8_t>(readNumber(pieces[0]));
    info.unlocked = flagAt(pieces[1], 0, 'U');
    // Read as long long first, so counts above 2147483647 come through up to the full unsigned
    // 32-bit range.
    info.timesFinished = static_cast<uint32_t>(readNumber(pieces[2]));
    info.bestScore = static_cast<uint32_t>(readNumber(pieces[3]));
    // The fifth field may be missing, and the collectible's text is then empty, just as when the
    // value ends in its last comma.
    if (pieces.size() > 4)
        info.collectibleFound = pieces[4];
    return info;
}

// The number is already on the copy's scale of 0 to 255, so it is not put through percentTo8Bits.
Record::AchievementInfo readAchievement(std::string const& value) { return {static_cast<uint8_t>(readNumber(value))}; }

Record::CollectibleInfo readCollectible(std::string const& value) { return {flagAt(value, 0, 'U'), flagAt(value, 1, 'V')}; }

} // namespace

using Tavrin::DatabaseIterator;
using Tavrin::DatabaseManager;

// The one progress copy, shared by the whole program and keyed as the database rows are. The
// merges below add to these four maps and raise their records; only reset removes any.
std::map<std::string, PlayerDataSerializer::LevelPackInfo> PlayerDataSerializer::mLevelPackInfo;
std::map<std::string, PlayerDataSerializer::LevelInfo> PlayerDataSerializer::mLevelInfo;
std::map<std::string, PlayerDataSerializer::AchievementInfo> PlayerDataSerializer::mAchievementInfo;
std::map<std::string, PlayerDataSerializer::CollectibleInfo> PlayerDataSerializer::mCollectibleInfo;

// Empties only the copy in memory; the database rows stay as they are.
void PlayerDataSerializer::reset()
{
    mLevelPackInfo.clear();
    mLevelInfo.clear();
    mAchievementInfo.clear();
    mCollectibleInfo.clear();
}

std::string PlayerDataSerializer::serializeLevelPackInfo() { return serialized(mLevelPackInfo); }
std::string PlayerDataSerializer::serializeLevelInfo() { return serialized(mLevelInfo); }
std::string PlayerDataSerializer::serializeAchievementInfo() { return serialized(mAchievementInfo); }
std::string PlayerDataSerializer::serializeCollectibleInfo() { return serialized(mCollectibleInfo); }

bool PlayerDataSerializer::deserializeAndMergeLevelPackInfo(std::string const& text)
{
    bool any = false;
    for (auto& entry : entries(text)) {
        // Asked before the merge, because mergeEntry adds a missing key and would make every key
        // look known. A key new to the copy writes no row, so local rows must be read in first if
        // incoming progress is to reach the database.
        bool const known = mLevelPackInfo.count(entry.first) != 0;
        LevelPackInfo const incoming = readLevelPack(entry.second);
        bool const changed = mergeEntry(mLevelPackInfo, entry.first, incoming).second;
        // The row is raised to what came in, not to the merged copy.
        if (known && changed)
            _updateLocalLevelPackInfo(entry.first, incoming);
        any = any || changed;
    }
    return any;
}

bool PlayerDataSerializer::deserializeAndMergeLevelInfo(std::string const& text)
{
    bool any = false;
    for (auto& entry : entries(text)) {
        bool const known = mLevelInfo.count(entry.first) != 0;
        // Kept apart from the merged record because the writer compares it with the stored row
        // field by field.
        LevelInfo const incoming = readLevel(entry.second);
        bool const changed = mergeEntry(mLevelInfo, entry.first, incoming).second;
        if (known && changed)
            _updateLocalLevelInfo(entry.first, incoming);
        any = any || changed;
    }
    return any;
}

bool PlayerDataSerializer::deserializeAndMergeAchievementInfo(std::string const& text)
{
    bool any = false;
    for (auto& entry : entries(text)) {
        // Unlike the other three, this hands the merged record to the writer for each entry, known
        // or not, changed or not. The writer's own comparison with the row decides, so a row that
        // lags behind the copy is raised even when the incoming text brings nothing new.
        std::pair<AchievementInfo*, bool> const merged = mergeEntry(mAchievementInfo, entry.first, readAchievement(entry.second));
        _updateLocalAchievementInfo(entry.first, *merged.first);
        any = any || merged.second;
    }
    return any;
}

bool PlayerDataSerializer::deserializeAndMergeCollectibleInfo(std::string const& text)
{
    bool any = false;
    for (auto& entry : entries(text)) {
        // As with the levels, only a key that was there before and has now risen touches its row.
        bool const known = mCollectibleInfo.count(entry.first) != 0;
        CollectibleInfo const incoming = readCollectible(entry.second);
        bool const changed = mergeEntry(mCollectibleInfo, entry.first, incoming).second;
        if (known && changed)
            _updateLocalCollectibleInfo(entry.first, incoming);
        any = any || changed;
    }
    return any;
}

bool PlayerDataSerializer::mergeRemoteInfo(std::string& levelPacks, std::string& levels, std::string& achievements,
                                           std::string& collectibles)
{
    // Each result gets its own variable because chaining the calls with || would skip the later
    // merges after the first change.
    bool const packs = deserializeAndMergeLevelPackInfo(levelPacks);
    bool const levelsChanged = deserializeAndMergeLevelInfo(levels);
    bool const achievementsChanged = deserializeAndMergeAchievementInfo(achievements);
    bool const collectiblesChanged = deserializeAndMergeCollectibleInfo(collectibles);
    // True when at least one of the four copies gained a key or rose, not when a database row was
    // written.
    return packs || levelsChanged || achievementsChanged || collectiblesChanged;
}

bool PlayerDataSerializer::initAndMergeLocalLevelPackInfo()
{
    bool any = false;
    // The order of the columns here fixes the indices below: 0 is the key, 1 the unlocked flag.
    DatabaseIterator row(GC::LevelPackInfoFieldNames[2] + ", " + GC::LevelPackInfoFieldNames[4], kLevelPackTable);
    while (row.next()) {
        LevelPackInfo const info{row.getIntAtIndex(1) != 0};
        // The merge stands left of the ||; the other way round, rows after the first change would
        // never be merged.
        any = mergeEntry(mLevelPackInfo, row.getStringAtIndex(0), info).second || any;
    }
    return any;
}

bool PlayerDataSerializer::initAndMergeLocalLevelInfo()
{
    bool any = false;
    // Six columns, read below as indices 0 to 5; adding or moving one means renumbering the reads.
    DatabaseIterator row(GC::LevelInfoFieldNames[1] + ", " + GC::LevelInfoFieldNames[4] + ", " +
                             GC::LevelInfoFieldNames[5] + ", " + GC::LevelInfoFieldNames[7] + ", " +
                             GC::LevelInfoFieldNames[9] + ", " + GC::LevelInfoFieldNames[10],
                         kLevelTable);
    while (row.next()) {
        // The two counts are read as long because an unsigned 32-bit value can be larger than an
        // int holds.
        LevelInfo const info{static_cast<uint8_t>(row.getIntAtIndex(1)), row.getIntAtIndex(2) != 0,
                             static_cast<uint32_t>(row.getLongAtIndex(3)), static_cast<uint32_t>(row.getLongAtIndex(4)),
                             row.getStringAtIndex(5)};
        any = mergeEntry(mLevelInfo, row.getStringAtIndex(0), info).second || any;
    }
    return any;
}

bool PlayerDataSerializer::initAndMergeLocalAchievementInfo()
{
    bool any = false;
    DatabaseIterator row(GC::AchievementsFieldNames[1] + ", " + GC::AchievementsFieldNames[4], kAchievementTable);
    while (row.next()) {
        // The table keeps a percentage, so it is brought to the copy's scale before the merge
        // compares it.
        AchievementInfo const info{percentTo8Bits(row.getFloatAtIndex(1))};
        any = mergeEntry(mAchievementInfo, row.getStringAtIndex(0), info).second || any;
    }
    return any;
}

bool PlayerDataSerializer::initAndMergeLocalCollectibleInfo()
{
    bool any = false;
    // The key's name is the seventh in the list but is selected first, so that index 0 is the key
    // here as in the other reads.
    DatabaseIterator row(GC::CollectibleFieldNames[6] + ", " + GC::CollectibleFieldNames[1] + ", " +
                             GC::CollectibleFieldNames[2],
                         kCollectibleTable);
    while (row.next()) {
        CollectibleInfo const info{row.getIntAtIndex(1) != 0, row.getIntAtIndex(2) != 0};
        any = mergeEntry(mCollectibleInfo, row.getStringAtIndex(0), info).second || any;
    }
    return any;
}

// Reads all four tables into the copy and writes none of them. The result is true whether or not
// something changed, unlike that of the four calls it makes.
bool PlayerDataSerializer::initAndMergeLocalInfo()
{
    initAndMergeLocalLevelPackInfo();
    initAndMergeLocalLevelInfo();
    initAndMergeLocalAchievementInfo();
    initAndMergeLocalCollectibleInfo();
    return true;
}

void PlayerDataSerializer::_updateLocalLevelPackInfo(std::string& key, LevelPackInfo info)
{
    std::string const& unlockedColumn = GC::LevelPackInfoFieldNames[4];
    std::string const where = GC::LevelPackInfoFieldNames[2] + " = " + DatabaseManager::quote(key);
    int stored = 0;
    {
        // The read is finished before the write starts.
        DatabaseIterator row(unlockedColumn, kLevelPackTable, where);
        // No row with this key means nothing to raise; the writers update rows and never insert
        // one.
        if (!row.next())
            return;
        stored = row.getIntAtIndex(0);
    }
    // The flag only goes from 0 to 1, so an incoming locked pack can't lock a stored one again.
    if (stored == 0 && info.unlocked)
        writeRow(kLevelPackTable, unlockedColumn + " = 1", where, key);
}

void PlayerDataSerializer::_updateLocalLevelInfo(std::string& key, LevelInfo info)
{
    std::string const& stars = GC::LevelInfoFieldNames[4];
    std::string const& unlocked = GC::LevelInfoFieldNames[5];
    std::string const& timesFinished = GC::LevelInfoFieldNames[7];
    std::string const& bestScore = GC::LevelInfoFieldNames[9];
    std::string const& collectibleFound = GC::LevelInfoFieldNames[10];
    std::string const where = GC::LevelInfoFieldNames[1] + " = " + DatabaseManager::quote(key);

    // Filled while the row is open and used after the block has closed it, so the read is over
    // before the update begins.
    std::vector<std::string> assignments;
    {
        DatabaseIterator row(stars + ", " + unlocked + ", " + timesFinished + ", " + bestScore + ", " +
                                 collectibleFound,
                             kLevelTable, where);
        if (!row.next())
            return;
        // Each column is compared on its own and listed only if it rises: a row with 2 stars and
        // score 900, given 3 stars and score 700, gets the stars alone.
        if (row.getIntAtIndex(0) < info.stars)
            assignments.push_back(stars + " = " + std::to_string(info.stars));
        if (row.getIntAtIndex(1) == 0 && info.unlocked)
            assignments.push_back(unlocked + " = 1");
        // Counts compare as unsigned 32-bit numbers.
        if (static_cast<uint32_t>(row.getLongAtIndex(2)) < info.timesFinished)
            assignments.push_back(timesFinished + " = " + std::to_string(info.timesFinished));
        if (static_cast<uint32_t>(row.getLongAtIndex(3)) < info.bestScore)
            assignments.push_back(bestScore + " = " + std::to_string(info.bestScore));
        // Filled in only when the row's text is empty, the same rule as in the merge, and quoted
        // because it is text rather than a number.
        if (row.getStringAtIndex(4).empty() && !info.collectibleFound.empty())
            assignments.push_back(collectibleFound + " = " + DatabaseManager::quote(info.collectibleFound));
    }
    // When no column rises the update is skipped, as it would have nothing to set.
    if (!assignments.empty())
        writeRow(kLevelTable, joined(assignments), where, key);
}

void PlayerDataSerializer::_updateLocalCollectibleInfo(std::string& key, CollectibleInfo info)
{
    std::string const& unlocked = GC::CollectibleFieldNames[1];
    std::string const& hasViewed = GC::CollectibleFieldNames[2];
    std::string const where = GC::CollectibleFieldNames[6] + " = " + DatabaseManager::quote(key);

    // Same pattern as for the levels: collect what rises inside the block, write after it.
    std::vector<std::string> assignments;
    {
        DatabaseIterator row(unlocked + ", " + hasViewed, kCollectibleTable, where);
        if (!row.next())
            return;
        if (row.getIntAtIndex(0) == 0 && info.unlocked)
            assignments.push_back(unlocked + " = 1");
        if (row.getIntAtIndex(1) == 0 && info.hasViewed)
            assignments.push_back(hasViewed + " = 1");
    }
    if (!assignments.empty())
        writeRow(kCollectibleTable, joined(assignments), where, key);
}

void PlayerDataSerializer::_updateLocalAchievementInfo(std::string& key, AchievementInfo info)
{
    std::string const& percentColumn = GC::AchievementsFieldNames[4];
    std::string const where = GC::AchievementsFieldNames[1] + " = " + DatabaseManager::quote(key);
    uint8_t stored = 0;
    {
        DatabaseIterator row(percentColumn, kAchievementTable, where);
        if (!row.next())
            return;
        // Brought to the copy's scale so that both sides are cut the same way. A stored 50 becomes
        // 127 and equals a copy of 127; writing that copy back would give about 49.8 and lower the
        // row.
        stored = percentTo8Bits(row.getFloatAtIndex(0));
    }
    // Equal counts as nothing to do, so neither the row nor the achievement manager is touched.
    if (stored >= info.percent)
        return;
    // Back to the table's scale of 0 to 100; 255 gives 100, so a finished achievement is stored as
    // complete.
    float const percent = info.percent / 255.0f * 100.0f;
    writeRow(kAchievementTable, percentColumn + " = " + Tavrin::StringHelper::floatToStr(percent), where, key);
    // Reached only when the copy is ahead of the row. The manager is given the percentage from 0
    // to 100, not the copy's byte.
    Tavrin::AchievementManager::getInstancePtr()->reportAchievement(key, percent, false);
}

} // namespace Varno
