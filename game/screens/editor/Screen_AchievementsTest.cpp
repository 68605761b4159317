// The achievement test: the walk through the achievements, their display,
// the fired unlocks and the restore of what they changed.
#include "game/screens/editor/Screen_AchievementsTest.h"

#include "engine/core/AchievementManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/BitmapFont.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/Widget_Label.h"
#include "platform/ovtv.h"

#include <iterator>

namespace Varno {

using Tavrin::Logger;

// Shows one achievement at a time from the achievement manager's map and lets its unlock be fired
// without keeping the result. Loading the layout ends in a callback that looks up the labels and
// fills them for mCurrentId, the cursor that stepping moves and firing reads. Firing notes the
// percent held so far, reports 100 percent and puts the old percent back in the map and in the
// database. Leaving the screen runs that restore again over all noted achievements and sets the
// notification time a last time.
char const* const Screen_AchievementsTest::LAYOUT_FILE = "/Varno/Data/SN_AchievementTest.xml";
float const Screen_AchievementsTest::NOTIFICATION_SECONDS = 10.0f;
float const Screen_AchievementsTest::NOTIFICATION_SECONDS_AFTER = 3.0f;
float const Screen_AchievementsTest::DESCRIPTION_SCALE = 0.7f;

// Starts at the first key of the map. With an empty map mCurrentId stays empty, and the lookups
// that use it return without doing anything.
Screen_AchievementsTest::Screen_AchievementsTest()
    : ZephScreen(SCREEN_TYPE), mAchievementManager(Tavrin::AchievementManager::getInstancePtr()), mAtFirst(true)
{
    mExiting = false;
    if (!mAchievementManager->mAchievementMap.empty())
        mCurrentId = mAchievementManager->mAchievementMap.begin()->first;
}

Screen_AchievementsTest::~Screen_AchievementsTest() = default;

void Screen_AchievementsTest::enter()
{
    OVTV_LOG_DBGPrint("[Screen_AchievementsTest] enter\n");
    _buildUI();
    mAchievementManager->mNotificationDuration = NOTIFICATION_SECONDS;
}

void Screen_AchievementsTest::exit()
{
    // _restore reads mOriginalPercent but never changes it, so the loop may call it while
    // iterating. Entries whose percent already matches cost only two lookups.
    for (auto const& entry : mOriginalPercent)
        _restore(entry.first);
    // A fixed duration is written here, not the one the manager had before enter().
    mAchievementManager->mNotificationDuration = NOTIFICATION_SECONDS_AFTER;
}

void Screen_AchievementsTest::_buildUI()
{
    // Cleared before the load, because the callback fills the labels only when the layout was
    // built. Without this a failed rebuild would leave pointers to widgets of an earlier layout.
    mName = mPicture = mPreEarned = mEarned = nullptr;
    Tavrin::WidgetHelper::loadWidgetsXML(
        LAYOUT_FILE, &widgetManager(),
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Screen_AchievementsTest>(
            this, &Screen_AchievementsTest::_finishedLoadingWidgets)));
}

// The argument points to a bool that tells whether the layout was built. On null or false the
// labels stay null and nothing is shown.
void Screen_AchievementsTest::_finishedLoadingWidgets(void* built)
{
    if (built == nullptr || !*static_cast<bool*>(built)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_AchievementsTest: layout %s not built", LAYOUT_FILE);
        return;
    }
    Tavrin::WidgetManager& widgets = widgetManager();
    // A widget that is missing or of another type gives null here, so each later use of these four
    // pointers checks for it.
    mName = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(TW_NAME));
    mPicture = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(TW_PICTURE));
    mPreEarned = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(TW_PRE_EARNED));
    mEarned = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(TW_EARNED));
    _updateUIForCurrentAchievement();
}

void Screen_AchievementsTest::_setDescription(Tavrin::Widget_Label* label, std::string const& textId)
{
    if (label == nullptr)
        return;
    std::string text = Tavrin::TextManager::getString(textId);
    // The wrap width is the label's base width times its local scale, so a base width of 400 at
    // scale 0.5 wraps at 200. The text is wrapped at the same scale that is set on the label
    // below; changing one without the other would break lines in the wrong places. Without a font
    // the text goes in unwrapped.
    if (Tavrin::BitmapFont* font = label->getFont())
        text = font->wrapString(text, DESCRIPTION_SCALE, label->getBaseSize().x * label->getLocalScale().x);
    label->setText(text);
    label->setBaseTextScale(DESCRIPTION_SCALE);
    label->setTextScale(DESCRIPTION_SCALE);
    label->_setTextTopLeft();
}

void Screen_AchievementsTest::_updateUIForCurrentAchievement()
{
    // An identifier that is not in the map leaves the labels as they were.
    auto found = mAchievementManager->mAchievementMap.find(mCurrentId);
    if (found == mAchievementManager->mAchievementMap.end())
        return;
    Tavrin::Achievement const& shown = *found->second;
    if (mName != nullptr)
        mName->setText(Tavrin::TextManager::getString(shown.identifier));
    if (mPicture != nullptr)
        mPicture->setBGTexture(Tavrin::TextureManager::getInstancePtr()->getTexture(shown.image));
    _setDescription(mPreEarned, shown.preEarnedDescription);
    _setDescription(mEarned, shown.earnedDescription);
    OVTV_LOG_DBGPrint("[Screen_AchievementsTest] showing %s\n", shown.identifier.c_str());
}

void Screen_AchievementsTest::_step(bool forward)
{
    auto const& achievements = mAchievementManager->mAchievementMap;
    if (achievements.empty())
        return;
    // lower_bound also copes with a current identifier that has left the map. With keys A, C, E
    // and the cursor on C, forward gives E, and from E it wraps to A. With the cursor on a
    // vanished B it lands on C: forward stays there instead of skipping it, and backward gives A.
    auto at = achievements.lower_bound(mCurrentId);
    if (forward) {
        if (at != achievements.end() && at->first == mCurrentId)
            ++at;
        if (at == achievements.end())
            at = achievements.begin();
    } else {
        // Previous from the first wraps to the last.
        at = at == achievements.begin() ? std::prev(achievements.end()) : std::prev(at);
    }
    mCurrentId = at->first;
    mAtFirst = at == achievements.begin();
    _updateUIForCurrentAchievement();
}

void Screen_AchievementsTest::_restore(std::string const& id)
{
    auto original = mOriginalPercent.find(id);
    auto found = mAchievementManager->mAchievementMap.find(id);
    if (original == mOriginalPercent.end() || found == mAchievementManager->mAchievementMap.end())
        return;
    // The stored value is a plain copy of the percent, so an exact float comparison is enough. An
    // achievement that was at 100 before the fire and still is needs no database write.
    if (found->second->percentComplete == original->second)
        return;
    found->second->percentComplete = original->second;
    if (!mAchievementManager->_setDBPercentComplete(id, original->second))
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR, "Screen_AchievementsTest: achievement %s was not restored",
                       id.c_str());
}

void Screen_AchievementsTest::_fireUnlock()
{
    auto found = mAchievementManager->mAchievementMap.find(mCurrentId);
    if (found == mAchievementManager->mAchievementMap.end())
        return;
    // The player's own progress is kept, not zeroed: only what this fire changes is undone.
    mOriginalPercent.emplace(mCurrentId, found->second->percentComplete);
    std::list<Tavrin::Achievement*>& toPublish = mAchievementManager->mCompletedAchievementsToPublishToFacebook;
    // The length before the report tells whether the report queued an entry for publishing. If the
    // list grew, its last entry is dropped again; if not, nothing is popped and the entries that
    // were waiting stay.
    size_t const published = toPublish.size();
    mAchievementManager->reportAchievement(mCurrentId, 100.0f, true);
    if (toPublish.size() > published)
        toPublish.pop_back();
    // Must follow the report, which would otherwise overwrite the restored value. An achievement
    // at 40 percent is noted as 40, reported at 100 and set back to 40.
    _restore(mCurrentId);
    OVTV_LOG_DBGPrint("[Screen_AchievementsTest] fired %s\n", mCurrentId.c_str());
}

void Screen_AchievementsTest::handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget*)
{
    switch (widgetId) {
    case TW_NEXT:
        _step(true);
        break;
    case TW_PREVIOUS:
        _step(false);
        break;
    case TW_BACK:
        backKeyPressed();
        break;
    case TW_FIRE:
        _fireUnlock();
        break;
    default:
        break;
    }
}

void Screen_AchievementsTest::update(float elapsedSeconds, bool)
{
    widgetManager().update(elapsedSeconds);
}

void Screen_AchievementsTest::draw(int layer)
{
    if (layer == 0)
        return;
    drawWidgetsOverScreen();
}

void Screen_AchievementsTest::backKeyPressed()
{
    // mExiting lets the pop happen once, however often back is pressed, and a press during a
    // running transition is ignored without setting it.
    if (mExiting || Tavrin::ScreenManager::isTransitioning())
        return;
    mExiting = true;
    Tavrin::ScreenManager::popScreen();
    Tavrin::ScreenManager::commitScreenChanges();
}

} // namespace Varno
