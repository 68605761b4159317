// The results pop-up's talk with the social network: the like and its count,
// the posts of the results queued and sent one by one, and the cloud progress.
#include "game/screens/ingame/Screen_Popup.h"

#include "game/screens/ingame/Screen_PopupInternal.h"

#include "engine/core/AABB.h"
#include "engine/core/Achievement.h"
#include "engine/core/AchievementManager.h"
#include "engine/core/BroadcastManager.h"
#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Message.h"
#include "engine/core/StringHelper.h"
#include "engine/core/TextManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/Widget_Label.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/screens/ingame/Screen_Dialogue.h"
#include "platform/ovtv.h"

#include <cstdio>
#include <cstring>

namespace Varno {

using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Vector2;
using namespace detail::popup;

namespace {

// The like label's wrap.
constexpr float kLikeWrap = 0.9f;
// Bytes of the like label's text, its terminator included.
constexpr size_t kLikeTextBytes = 512;

// A missing key reads as 0, so a reply without its connected or logged-in flag counts as a no.
int intKey(PropertyList const& list, char const* key)
{
    Property const* value = list.getValueForKey(key);
    return value != nullptr ? value->asInt() : 0;
}

} // namespace

void Screen_Popup::_sendMessage(int id, PropertyList const& properties)
{
    Tavrin::Message message(kCategory, id);
    message.mProperties = properties;
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(message);
}

// The level index counts from 0 and the number sent from 1: index 0 goes out as level 1. The like,
// its count and the posts of a level must keep to the same numbering.
void Screen_Popup::_sendLikeLevelMessage(int id)
{
    PropertyList level;
    level.setValueForKey("LevelPackID", Property(GameSettings::currentLevelPackFacebookName));
    level.setValueForKey("LevelID", Property(GameSettings::currentLevelIndex + 1));
    _sendMessage(id, level);
}

// The change of screens is committed at once, not left for a later commit. The id travels with the
// dialogue, and messageRx tells one question from another by comparing an ID key.
void Screen_Popup::_showDialogue(int type, std::string const& header, std::string const& body, int dialogueId)
{
    PropertyList dialogue;
    dialogue.setValueForKey("DialogueType", Property(type));
    dialogue.setValueForKey("Header", Property(header));
    dialogue.setValueForKey("Body", Property(body));
    dialogue.setValueForKey("ID", Property(dialogueId));
    Tavrin::ScreenManager::pushScreen(ST_DIALOGUE, dialogue);
    Tavrin::ScreenManager::commitScreenChanges();
}

// Drives likes and posts as a chain of replies: the network reply leads to the login check, the
// login reply to the like or to the first post, and each post's reply to the next post. What is
// under way is held in mLikePending and mPublishActions, not in the messages.
bool Screen_Popup::messageRx(Tavrin::Message const& message)
{
    PropertyList const& keys = message.mProperties;
    // Read once before the switch. Network and login replies are ignored when this pop-up has
    // neither a like nor a post under way, as they may answer someone else's question.
    bool const waiting = mLikePending || !mPublishActions.empty();
    switch (message.mId) {
    case PM_YES:
        if (keys.getValueForKey("ID") != nullptr && keys.getValueForKey("ID")->asInt() == PD_ASK_TO_POST) {
            _publishLevelResultsToFacebook();
            return true;
        }
        return false;
    case PM_NO:
        if (keys.getValueForKey("ID") != nullptr && keys.getValueForKey("ID")->asInt() == PD_ASK_TO_POST) {
            mProfileTimer = 0.1f;
            return true;
        }
        return false;
    case PM_NETWORK_REPLY:
        if (!waiting)
            return false;
        if (intKey(keys, "IsConnected") == 0) {
            // A like was asked for by the player, so its failure gets a sound and a dialogue. With
            // only posts waiting, the queue is dropped without a word.
            if (mLikePending) {
                mLikePending = false;
                Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(PS_ERROR, 1.0f, 1.0f);
                _showDialogue(Screen_Dialogue::DT_OK, text("WHOOPS"), text("ERROR_NETWORK"), PD_NO_NETWORK);
                return false;
            }
            mPublishActions.clear();
            return true;
        }
        // With no count held, adding to it would tell nothing, so the reply to the like will fetch
        // the count again.
        if (mLikeCount == 0)
            mRefreshLikesAfterLike = true;
        _sendMessage(PM_LOGIN_CHECK, PropertyList());
        return false;
    case PM_LOGIN_REPLY:
        if (!waiting)
            return false;
        if (intKey(keys, "isLoggedIn") == 0) {
            mLikePending = false;
            _showDialogue(Screen_Dialogue::DT_OK, text("WHOOPS"), text("ERROR_OCCURED"), PD_NOT_LOGGED_IN);
        } else if (!mLikePending && !mPublishActions.empty()) {
            // Set to one before the start because _publishNextFacebookAction steps forward first;
            // its first post is then index 0.
            mPublishActionIndex = -1;
            _publishNextFacebookAction();
        } else if (mLikePending) {
            _sendLikeLevelMessage(PM_LIKE);
        }
        return false;
    case PM_LIKE_COUNT_REPLY: {
        mUserLikes = intKey(keys, "UserLikes") == 1;
        std::string const format = text(mUserLikes ? "FB_POST_LIKE" : "FB_PRE_LIKE");
        int const likes = intKey(keys, "NumberLikes");
        // The player's own like is taken out, since that text has its own wording for it: 8 likes
        // with the player's among them show as 7. A result of -1, from a like of the player's and
        // a count of 0, is dropped and the old count stays.
        int const count = mUserLikes ? likes - 1 : likes;
        if (count >= 0 && !mLeaving) {
            mLikeCount = count;
            _updateFacebookLikeLabel(format);
            _wrapLikeText();
        }
        // Someone who already likes the level needs no button, so it is hidden and its room given
        // to the label. This follows the new count because the label's text is written again
        // there.
        if (mUserLikes)
            _hideLikeAndEnlargenLikeLabel();
        return true;
    }
    case PM_LIKE_REPLY:
        mLikePending = false;
        if (Tavrin::Widget* like = _widget(PW_LIKE))
            like->setEnabled(true);
        // The flag is read before it is cleared below, so it serves one like. When the count is
        // asked for again, its reply takes care of hiding the button.
        if (mRefreshLikesAfterLike)
            _sendLikeLevelMessage(PM_LIKE_COUNT);
        else
            _hideLikeAndEnlargenLikeLabel();
        mRefreshLikesAfterLike = false;
        if (intKey(keys, "LikeSuccessful") == 1) {
            mLiked = true;
            // Only the value -1 brings up this dialogue. Writing 1 first means a later like passes
            // it by, and that _publishLevelResultsToFacebook, run on a yes, gets past its own
            // check.
            if (GameSettings::getAllowFacebookPublishing() == -1) {
                GameSettings::setAllowFacebookPublishing(1);
                _showDialogue(Screen_Dialogue::DT_OK_SETTINGS, text("FB_POST_PROMPT_TITLE"), text("FB_POST_PROMPT_BODY"),
                              PD_ASK_TO_POST);
            }
        }
        return false;
    // Any reply moves the queue on, whatever it says about the post, so one that failed does not
    // hold up the rest.
    case PM_POST_REPLY:
        _publishNextFacebookAction();
        return false;
    default:
        return false;
    }
}

PropertyList Screen_Popup::_post(std::string const& action, std::string const& object, std::string const& title,
                                 std::string const& album, int caption) const
{
    PropertyList post;
    post.setValueForKey("ActionType", Property(action));
    post.setValueForKey("ObjectType", Property(object));
    post.setValueForKey("ObjectTitle", Property(title));
    post.setValueForKey("AlbumName", Property(album));
    post.setValueForKey("PhotoCaption", Property(caption));
    post.setValueForKey("Locale", Property(Tavrin::TextManager::getISOLanguageCountryCodeForCurrentLanguage()));
    return post;
}

// Queues posts for the collectible, a three-star result and the waiting achievements, then starts
// the chain in messageRx. Nothing is queued unless the setting is exactly 1, so the achievements
// stay on their list for another time.
void Screen_Popup::_publishLevelResultsToFacebook()
{
    OVTV_LOG_DBGPrint("_publishLevelResultsToFacebook()\n");
    if (GameSettings::getAllowFacebookPublishing() != 1) {
        std::printf("Facebook publishing NOT allowed by the user\n");
        return;
    }
    std::printf("Facebook publishing is allowed by the user\n");
    if (!mCollectibleID.empty()) {
        // Stays -1 when the database has no row for the collectible. The inner block ends the
        // iterator's life as soon as the number is read.
        int number = -1;
        {
            Tavrin::DatabaseIterator row(GC::CollectibleFieldNames[0], "CollectibleInfo",
                                         GC::CollectibleFieldNames[6] + " = " +
                                             Tavrin::DatabaseManager::quote(mCollectibleID));
            if (row.next())
                number = row.getIntAtIndex(0);
        }
        std::string const title = text("NAME_" + mCollectibleID);
        mPublishActions.push_back(_post("find", "collectible", title, "Secret Files", number));
        std::printf("Add facebook post: User found %s on Varnohunt?\n", title.c_str());
    }
    if (mStars == 3) {
        std::string const title = text(GameSettings::currentLevelName);
        mPublishActions.push_back(_post("tri_gnome", "level", title, GameSettings::currentLevelPackFacebookName,
                                        GameSettings::currentLevelIndex + 1));
        std::printf("Add facebook post: User tri gnomed %s on Varnohunt?\n", title.c_str());
    }
    Tavrin::AchievementManager* achievements = Tavrin::AchievementManager::getInstancePtr();
    for (Tavrin::Achievement const* achievement : achievements->getCompletedAchievementsToPublishToFacebook()) {
        if (achievement == nullptr)
            continue;
        int number = -1;
        {
            Tavrin::DatabaseIterator row(GC::AchievementsFieldNames[0], "Achievements",
                                         GC::AchievementsFieldNames[1] + " = " +
                                             Tavrin::DatabaseManager::quote(achievement->identifier));
            if (row.next())
                number = row.getIntAtIndex(0);
        }
        std::string const title = text(achievement->facebookDescription);
        mPublishActions.push_back(_post("succeed_in", "achievement", title, "Varno Achievements", number));
        std::printf("Add facebook post: User succeeded in %s on Varnohunt?\n", title.c_str());
    }
    // Cleared after their data has been copied into posts, so the same achievements are not queued
    // again by the next call.
    achievements->clearCompletedAchievementsToPublishToFacebook();
    // Sent even with an empty queue; in that case the reply is ignored, unless a like is pending.
    _sendMessage(PM_NETWORK_CHECK, PropertyList());
}

// Sends the post after the current index, or empties the queue once the index runs past the end.
// With two posts, the reply to the second takes the index to 2 and clears both.
void Screen_Popup::_publishNextFacebookAction()
{
    ++mPublishActionIndex;
    if (mPublishActionIndex >= 0 && size_t(mPublishActionIndex) < mPublishActions.size()) {
        // A copy and not a reference: a reply handled while the message is still being sent could
        // clear the queue and take the post with it.
        PropertyList const post = mPublishActions[size_t(mPublishActionIndex)];
        _sendMessage(PM_POST, post);
    } else {
        mPublishActions.clear();
    }
}

// Shortens from 10000 upwards. With a precision of 1, 9999 stays 9999, 12345 becomes 12.3K and
// 1500000 becomes 1.5M.
std::string Screen_Popup::likeCountText(int count)
{
    float n = float(count);
    char const* suffix = "";
    if (n >= 10000.0f && n < 1000000.0f) {
        suffix = "K";
        n /= 1000.0f;
    } else if (n >= 1000000.0f) {
        suffix = "M";
        n /= 1000000.0f;
    }
    char format[16];
    // Builds the number's format at run time: a precision of 1 gives %.1f.
    std::snprintf(format, sizeof format, "%%.%if", Tavrin::StringHelper::mDefaultFloatToStrPrecision);
    char number[64];
    std::snprintf(number, sizeof number, format, double(n));
    std::string digits(number);
    size_t const point = digits.rfind('.');
    // A zero straight after the point drops the point and all decimals, so 10.0 shows as 10. At a
    // higher precision 12.05 is cut to 12 as well.
    if (point != std::string::npos && point + 1 < digits.size() && digits[point + 1] == '0')
        digits.erase(point);
    return digits + suffix;
}

// Puts the number into a translated text without passing that text to printf, so a wrong
// conversion in a translation cannot read a missing argument. With 12K, "%d likes, 100%%" gives
// "12K likes, 100%". A literal percent sign must be doubled, or it is taken for a placeholder.
std::string Screen_Popup::fillNumberPlaceholder(std::string const& format, std::string const& number)
{
    std::string out;
    bool filled = false;
    for (size_t i = 0; i < format.size(); ++i) {
        char const c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        char const next = i + 1 < format.size() ? format[i + 1] : '\0';
        if (next == '%') {
            out += '%';
            ++i;
            continue;
        }
        // The one placeholder takes the number; any other conversion is dropped.
        size_t end = i + 1;
        // Steps over flags, width, precision and length up to the conversion letter, which is then
        // skipped too, whatever it is.
        while (end < format.size() && std::strchr("0123456789.-+ #lh", format[end]) != nullptr)
            ++end;
        if (end < format.size())
            ++end;
        if (!filled)
            out += number;
        filled = true;
        // One short of the end, because the loop's own step adds one.
        i = end - 1;
    }
    if (out.size() > kLikeTextBytes - 1)
        out.resize(kLikeTextBytes - 1);
    return out;
}

void Screen_Popup::_updateFacebookLikeLabel(std::string const& format)
{
    Tavrin::Widget* label = _required(PW_LIKE_LABEL, "the like label");
    if (label == nullptr)
        return;
    setWidgetText(label, fillNumberPlaceholder(format, likeCountText(mLikeCount)));
}

// Gives the label the room of the button and itself together, then hides the button. It runs again
// without harm to the text, which is rebuilt from mLikeCount.
void Screen_Popup::_hideLikeAndEnlargenLikeLabel()
{
    Tavrin::Widget* like = _required(PW_LIKE, "widening the like label");
    Tavrin::Widget* label = _required(PW_LIKE_LABEL, "widening the like label");
    if (like == nullptr || label == nullptr)
        return;
    // The bounds are brought up to date before they are read, since either widget may have moved
    // or changed size.
    like->_updateAABB();
    label->_updateAABB();
    Tavrin::AABB area = like->getBounds();
    area.expandToInclude(label->getBounds());
    like->setVisible(false);
    if (mEnlargeLikeLabel) {
        // For boxes reaching from 100 to 180 and from 200 to 400 across, the union is 100 to 400:
        // the centre is 250 and the new width 300.
        Vector2 const centre = (area.min + area.max) * 0.5f;
        label->setLocalPosition(centre);
        label->setBaseSize(area.max - area.min);
        // The slide-in returns a widget to its recorded home, so the new centre has to be entered
        // there too. Only x is changed; the home's height stays as it was recorded.
        auto record = mAnimations.find(label);
        if (record != mAnimations.end())
            record->second.home.x = centre.x;
    }
    _updateFacebookLikeLabel(text("FB_POST_LIKE"));
    // Comes last, as wrapping depends on both the new text and the label's new width.
    _wrapLikeText();
}

void Screen_Popup::_wrapLikeText()
{
    if (Tavrin::Widget_Label* label = _label(PW_LIKE_LABEL))
        ScreenSettings::wrapTextInLabel(label, kLikeWrap);
}

void Screen_Popup::_uploadProgressToCloud()
{
    char description[256];
    // Pack and level are shown counting from 1, so pack index 0 and level index 4 end in 1-5. A
    // long translation is cut at 255 bytes.
    std::snprintf(description, sizeof description, "%s %d-%d", text("LEVEL").c_str(),
                  GameSettings::currentLevelPackIndex + 1, GameSettings::currentLevelIndex + 1);
    std::printf("Screen_Popup::_uploadProgressToCloud: %s\n", description);
    PropertyList cloud;
    cloud.setValueForKey("Description", Property(std::string(description)));
    _sendMessage(PM_CLOUD_PROGRESS, cloud);
}

} // namespace Varno
