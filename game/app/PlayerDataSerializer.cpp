// The progress writers: each reads the stored row and writes only what rises.
#include "game/app/PlayerDataSerializer.h"

#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "game/app/GameConstants.h"

#include <vector>

namespace Varno {

namespace {

char const* const kLevelTable = "LevelInfo";
char const* const kLevelPackTable = "LevelPackInfo";
char const* const kCollectibleTable = "CollectibleInfo";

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

} // namespace

using Tavrin::DatabaseIterator;
using Tavrin::DatabaseManager;

void PlayerDataSerializer::_updateLocalLevelPackInfo(std::string& key, LevelPackInfo info)
{
    std::string const& unlockedColumn = GC::LevelPackInfoFieldNames[4];
    std::string const where = GC::LevelPackInfoFieldNames[2] + " = " + DatabaseManager::quote(key);
    int stored = 0;
    {
        // The read is finished before the write starts.
        DatabaseIterator row(unlockedColumn, kLevelPackTable, where);
        if (!row.next())
            return;
        stored = row.getIntAtIndex(0);
    }
    if (stored == 0 && info.unlocked)
        DatabaseManager::updateEntry(kLevelPackTable, unlockedColumn + " = 1", where);
}

void PlayerDataSerializer::_updateLocalLevelInfo(std::string& key, LevelInfo info)
{
    std::string const& stars = GC::LevelInfoFieldNames[4];
    std::string const& unlocked = GC::LevelInfoFieldNames[5];
    std::string const& timesFinished = GC::LevelInfoFieldNames[7];
    std::string const& bestScore = GC::LevelInfoFieldNames[9];
    std::string const& collectibleFound = GC::LevelInfoFieldNames[10];
    std::string const where = GC::LevelInfoFieldNames[1] + " = " + DatabaseManager::quote(key);

    std::vector<std::string> assignments;
    {
        DatabaseIterator row(stars + ", " + unlocked + ", " + timesFinished + ", " + bestScore + ", " +
                                 collectibleFound,
                             kLevelTable, where);
        if (!row.next())
            return;
        if (row.getIntAtIndex(0) < info.stars)
            assignments.push_back(stars + " = " + std::to_string(info.stars));
        if (row.getIntAtIndex(1) == 0 && info.unlocked)
            assignments.push_back(unlocked + " = 1");
        // Counts compare as unsigned 32-bit numbers.
        if (static_cast<uint32_t>(row.getLongAtIndex(2)) < info.timesFinished)
            assignments.push_back(timesFinished + " = " + std::to_string(info.timesFinished));
        if (static_cast<uint32_t>(row.getLongAtIndex(3)) < info.bestScore)
            assignments.push_back(bestScore + " = " + std::to_string(info.bestScore));
        if (row.getStringAtIndex(4).empty() && !info.collectibleFound.empty())
            assignments.push_back(collectibleFound + " = " + DatabaseManager::quote(info.collectibleFound));
    }
    if (!assignments.empty())
        DatabaseManager::updateEntry(kLevelTable, joined(assignments), where);
}

void PlayerDataSerializer::_updateLocalCollectibleInfo(std::string& key, CollectibleInfo info)
{
    std::string const& unlocked = GC::CollectibleFieldNames[1];
    std::string const& hasViewed = GC::CollectibleFieldNames[2];
    std::string const where = GC::CollectibleFieldNames[6] + " = " + DatabaseManager::quote(key);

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
        DatabaseManager::updateEntry(kCollectibleTable, joined(assignments), where);
}

} // namespace Varno
