/*
 * Loads achievements from a database table into a list of records, indexes them by id, and carries
 * later progress to memory, table and listeners. loadAchievements has to run first: it fills the
 * index that reports look in and remembers the table name that progress is written to. A report
 * changes the record, then its row, then goes out as a broadcast and, if requested and a callback
 * is set, as a notification. The index and the publishing queue hold pointers into the list, so a
 * load empties all three together.
 */
#include "engine/core/AchievementManager.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Message_AchievementUnlocked.h"
#include "engine/core/PropertyList.h"
#include "engine/core/StringHelper.h"
#include "engine/core/TextManager.h"

namespace Tavrin {

char const* const AchievementManager::AchievementDBFieldNames[9] = {
    "ID", "Hidden", "PreEarnedDescription", "EarnedDescription", "Image",
    "Points", "PercentComplete", "SortingGroup", "FacebookDescription",
};

AchievementManager* AchievementManager::getInstancePtr()
{
    static AchievementManager instance;
    return &instance;
}

AchievementManager::AchievementManager() : mNotificationDuration(6.0f) {}

void AchievementManager::loadAchievements(std::string const& table)
{
    mTableName = table;
    // The select order differs from the name array: FacebookDescription, entry 8, is moved up to
    // fifth place, so row index 4 is that text and Image follows at 5. Entry 7, SortingGroup, is
    // not selected and only orders the rows. The getters in the row loop depend on this order.
    static const int columnOrder[8] = {0, 1, 2, 3, 8, 4, 5, 6};
    std::string columns;
    for (int i = 0; i < 8; ++i) {
        if (i > 0)
            columns += ", ";
        columns += AchievementDBFieldNames[columnOrder[i]];
    }
    DatabaseIterator rows(columns, table, "", std::string(AchievementDBFieldNames[7]) + " ASC");

    // Emptied before the statement is checked, so a failed load leaves no achievements instead of
    // those of the previous table.
    mAchievements.clear();
    mAchievementMap.clear();
    mCompletedAchievementsToPublishToFacebook.clear();
    if (rows.mStatement == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "achievements table %s could not be read", table.c_str());
        return;
    }
    while (rows.next()) {
        Achievement record;
        record.identifier = rows.getStringAtIndex(0);
        record.hidden = rows.getBoolAtIndex(1);
        record.preEarnedDescription = rows.getStringAtIndex(2);
        record.earnedDescription = rows.getStringAtIndex(3);
        record.facebookDescription = rows.getStringAtIndex(4);
        record.image = mImagePathPrefix + rows.getStringAtIndex(5);
        record.points = rows.getIntAtIndex(6);
        record.percentComplete = rows.getFloatAtIndex(7);
        mAchievements.push_back(record);
    }
    // A later row of the same id wins.
    for (Achievement& record : mAchievements)
        mAchievementMap[record.identifier] = &record;
}

bool AchievementManager::reportAchievement(std::string const& id, float percent, bool notify)
{
    // A lookup with find adds nothing for an unknown id; operator[] would insert a null record
    // that the loops over the map then dereference.
    auto found = mAchievementMap.find(id);
    if (found == mAchievementMap.end())
        return false;
    Achievement* record = found->second;
    // Repeating the stored percentage ends here, without a write, a broadcast or a notification.
    if (record->percentComplete == percent)
        return false;

    record->percentComplete = percent;
    bool stored = _setDBPercentComplete(id, percent);
    if (!stored)
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "progress of achievement %s was not saved", id.c_str());

    // The player did earn it: the platform and the overlay hear of it even
    // when the table refused the write.
    _broadcast(id, percent);
    if (!mNotificationCallback.isNull() && notify) {
        NotificationCallbackParameters params;
        params.text = TextManager::getString("ACHIEVEMENT_UNLOCKED_PREFIX") + " " + TextManager::getString(id);
        params.duration = mNotificationDuration;
        mNotificationCallback->invoke(&params);
    }
    mCompletedAchievementsToPublishToFacebook.push_back(record);
    return stored;
}

void AchievementManager::resetAchievementProgress()
{
    for (auto& entry : mAchievementMap) {
        // Memory is zeroed before the write is tried, so after a failed write the record reads 0
        // while the table may keep its old value until a later write. No broadcast goes out for a
        // reset.
        entry.second->percentComplete = 0.0f;
        if (!_setDBPercentComplete(entry.first, 0.0f))
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "reset of achievement %s was not saved", entry.first.c_str());
    }
}

void AchievementManager::sendAchievementsToPlatform()
{
    for (auto const& entry : mAchievementMap)
        if (entry.second->percentComplete > 0.0f)
            _broadcast(entry.first, entry.second->percentComplete);
}

void AchievementManager::clearCompletedAchievementsToPublishToFacebook()
{
    mCompletedAchievementsToPublishToFacebook.clear();
}

std::list<Achievement*> AchievementManager::getAchievementsSortedByCompletion()
{
    std::list<Achievement*> sorted;
    // Two passes keep load order inside each group: percentages 0, 40, 0, 100 come out as 40, 100,
    // 0, 0. The pointers lead into mAchievements and dangle after the next load.
    for (Achievement& record : mAchievements)
        if (record.percentComplete > 0.0f)
            sorted.push_back(&record);
    for (Achievement& record : mAchievements)
        if (record.percentComplete <= 0.0f)
            sorted.push_back(&record);
    return sorted;
}

bool AchievementManager::_setDBPercentComplete(std::string const& id, float percent)
{
    std::string assignment = std::string("PercentComplete") + " = " + StringHelper::floatToStr(percent);
    // The id becomes part of the condition text, so it goes through quote first.
    std::string condition = std::string("ID") + " = " + DatabaseManager::quote(id);
    return DatabaseManager::updateEntry(mTableName, assignment, condition);
}

void AchievementManager::_broadcast(std::string const& id, float percent)
{
    Message_AchievementUnlocked message;
    message.mProperties.setValueForKey(Message_AchievementUnlocked::kPropAchievementIdentifier, id);
    message.mProperties.setValueForKey(Message_AchievementUnlocked::kPropAchievementPercent, percent);
    BroadcastManager::getInstancePtr()->messageTx(message);
}

} // namespace Tavrin
