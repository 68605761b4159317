// Keeps the achievements loaded from the save database and records progress
// on them: in memory, in the table, as a broadcast, and as a notification.
#pragma once

#include "engine/core/Achievement.h"
#include "engine/core/Callback.h"
#include "engine/core/SharedPtr.h"

#include <list>
#include <map>
#include <string>

namespace Tavrin {

class AchievementManager {
public:
    struct NotificationCallbackParameters {
        std::string text;
        float duration;
    };

    static char const* const AchievementDBFieldNames[9];

    static AchievementManager* getInstancePtr();

    void loadAchievements(std::string const& table);
    // True when the percentage changed and was stored in the table.
    bool reportAchievement(std::string const& id, float percent, bool notify);
    void resetAchievementProgress();
    void sendAchievementsToPlatform();
    // Invoked with a NotificationCallbackParameters* for each notified unlock.
    void setNotificationCallback(SharedPtr<Callback> callback) { mNotificationCallback = callback; }
    void clearCompletedAchievementsToPublishToFacebook();
    // Completed and not yet posted, in completion order.
    std::list<Achievement*> const& getCompletedAchievementsToPublishToFacebook() const
    {
        return mCompletedAchievementsToPublishToFacebook;
    }
    // Started ones first, then unfinished ones, each in load order.
    std::list<Achievement*> getAchievementsSortedByCompletion();
    bool _setDBPercentComplete(std::string const& id, float percent);

    // Point into mAchievements; rebuilt by every load.
    std::map<std::string, Achievement*> mAchievementMap;
    std::list<Achievement> mAchievements;
    std::string mImagePathPrefix;
    std::string mTableName;
    float mNotificationDuration;
    SharedPtr<Callback> mNotificationCallback;
    // Emptied by every load, so it never points at records of an earlier load.
    std::list<Achievement*> mCompletedAchievementsToPublishToFacebook;

    AchievementManager();

private:
    void _broadcast(std::string const& id, float percent);
};

} // namespace Tavrin
