// How the results pop-up fills its layout: the stars, the captions and the like
// pair by language, the villain and the balloon, the tube, the hero, the
// slide-ins and counters, the collectible, the buttons and the notices.
#include "game/screens/ingame/Screen_Popup.h"

#include "game/screens/ingame/Screen_PopupInternal.h"

#include "engine/animation/Skeleton.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/core/Logger.h"
#include "engine/core/PlatformManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/BitmapFont.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/VoiceController.h"

#include <algorithm>
#include <cstdio>

namespace Varno {

using Tavrin::Logger;
using Tavrin::Vector2;
using namespace detail::popup;

namespace {

char const* const kLayout = "/Varno/Data/SN_Popup.xml";
char const* const kSecretLayout = "/Varno/Data/SN_Popup_Secret.xml";
char const* const kBonusLayout = "/Varno/Data/SN_Popup_Bonus.xml";
constexpr float kFirstNoticeTimer = 5.0f;
// The least share of its height that a caption box keeps in fitCaptionBoxes, however low its
// font's line is.
constexpr float kShrunkCaptionHeight = 0.675f;

bool isLanguage(std::initializer_list<Tavrin::Language> languages)
{
    Tavrin::Language const current = Tavrin::TextManager::getCurrentLanguage();
    return std::find(languages.begin(), languages.end(), current) != languages.end();
}

} // namespace

// Lowers the boxes of two columns of four rows, the captions and their counters, towards the line
// height of their fonts. Both columns rely on consecutive widget ids; an id the layout lacks is
// skipped.
void Screen_Popup::fitCaptionBoxes(Tavrin::WidgetManager& widgets)
{
    if (!isLanguage({Tavrin::LANGUAGE_JAPANESE, Tavrin::LANGUAGE_KOREAN, Tavrin::LANGUAGE_CHINESE_SIMPLIFIED,
                     Tavrin::LANGUAGE_CHINESE_TRADITIONAL}))
        return;
    // Our pages draw these scripts in the 42-pixel line of the Latin fonts: a
    // box lower than its font's line would shrink the text inside it.
    for (int first : {int(PW_CAPTION_FIRST), int(PW_SCORE_TIME)})
        for (int id = first; id < first + 4; ++id) {
            Tavrin::Widget* widget = widgets.getWidget(id);
            if (widget == nullptr)
                continue;
            float const height = widget->getBaseSize().y;
            Tavrin::BitmapFont const* font = widget->getFont();
            float const line = font != nullptr ? font->mLineHeight : 0.0f;
            // The inner minimum keeps a box from growing, the outer maximum from shrinking too
            // far. With a line of 42, a height of 60 becomes 42 (its floor is 40.5), 80 stops at
            // its floor of 54, and 30 stays 30. Without a font the line counts as 0 and the floor
            // applies.
            float const lowered = std::max(kShrunkCaptionHeight * height, std::min(height, line));
            widget->setBaseSize(Vector2(widget->getBaseSize().x, lowered));
        }
}

// Hides row 1 in the caption and counter columns and moves rows 2 and 3 up by one row. Without
// both captions there is no distance to measure, so nothing is hidden or moved.
void Screen_Popup::_dropStarsScoreRow()
{
    Tavrin::Widget* caption = _widget(PW_CAPTION_FIRST + 1);
    Tavrin::Widget* below = _widget(PW_CAPTION_FIRST + 2);
    if (caption == nullptr || below == nullptr)
        return;
    // Measured before the loop moves anything. With captions at 200 and 240 the pitch is 40, and
    // rows at 240 and 280 go to 200 and 240. Both columns use the captions' pitch, so their rows
    // stay level with one another.
    float const pitch = below->getLocalPosition().y - caption->getLocalPosition().y;
    for (int first : {int(PW_CAPTION_FIRST), int(PW_SCORE_TIME)}) {
        if (Tavrin::Widget* stars = _widget(first + 1))
            stars->setVisible(false);
        for (int row = 2; row < 4; ++row)
            if (Tavrin::Widget* widget = _widget(first + row))
                widget->setLocalPosition(widget->getLocalPosition() - Vector2(0.0f, pitch));
    }
}

// The bonus layout wins when a level is both bonus and secret. The flag is cleared before the load
// starts because _finishedLoadingWidgets sets it; clearing it afterwards could wipe out a success
// already reported.
void Screen_Popup::_buildUI()
{
    char const* layout = mIsBonus ? kBonusLayout : (mIsSecret ? kSecretLayout : kLayout);
    mLayoutBuilt = false;
    Tavrin::WidgetHelper::loadWidgetsXML(layout, &widgetManager(),
                                         memberCallback(this, &Screen_Popup::_finishedLoadingWidgets));
}

// Fills the layout once its widgets exist. The argument points to a bool; null or false leaves
// mLayoutBuilt false and none of the steps run. Their order matters: the moves of widgets come
// before step 11 records home positions, and those records are what the slide-ins work from.
void Screen_Popup::_finishedLoadingWidgets(void* built)
{
    if (built == nullptr || !*static_cast<bool*>(built)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Popup: the layout could not be built");
        return;
    }
    mLayoutBuilt = true;
    Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;

    // 1. Stars.
    for (int id : {int(PW_LIKE), int(PW_LIKE_LABEL)})
        if (Tavrin::Widget* widget = _widget(id))
            widget->setVisible(false);
    // A widget used as a measure: earned stars take its base size at a scale of 1. If it is
    // missing they keep the size the layout gave them.
    Tavrin::Widget* starSize = _required(PW_STAR_SIZE, "the stars' size");
    for (int i = 0; i < 3; ++i) {
        if (Tavrin::Widget* slot = mStarless ? _widget(PW_STAR_SLOT_FIRST + i) : nullptr)
            slot->setVisible(false);
        Tavrin::Widget* star = _required(PW_STAR_FIRST + i, "a star");
        if (star == nullptr)
            continue;
        // With mStars at 2, stars 0 and 1 are prepared for their entrance and star 2 is hidden.
        if (i < mStars) {
            star->setLocalScale(Vector2(1.0f, 1.0f));
            if (starSize != nullptr)
                star->setBaseSize(starSize->getBaseSize());
        } else {
            star->setVisible(false);
        }
    }

    // A level without seeds scores no stars: its score row goes and the rows
    // under it close up.
    if (mStarless)
        _dropStarsScoreRow();

    // 2. Star title.
    static char const* const kTitles[] = {"ZERO_STAR_WIN", "ONE_STAR_WIN", "TWO_STAR_WIN", "THREE_STAR_WIN"};
    // Counts 0 to 2 pick their own title and anything else takes the last one, which keeps the
    // index inside the four entries.
    if (Tavrin::Widget* title = _required(PW_STAR_TITLE, "the star title"))
        setWidgetText(title, text(kTitles[mStars >= 0 && mStars < 3 ? mStars : 3]));
    // Emptied so that no text from the layout shows through: the notice is filled in step 12, the
    // like label when the count arrives.
    for (int id : {int(PW_NOTIFICATION), int(PW_LIKE_LABEL)})
        if (Tavrin::Widget* widget = _widget(id))
            setWidgetText(widget, std::string());

    // 3. Captions of scripts with tall glyphs.
    fitCaptionBoxes(widgetManager());

    // 4. The like pair, where its text runs long.
    if (isLanguage({Tavrin::LANGUAGE_JAPANESE, Tavrin::LANGUAGE_GERMAN, Tavrin::LANGUAGE_RUSSIAN,
                    Tavrin::LANGUAGE_DUTCH})) {
        // Tells _hideLikeAndEnlargenLikeLabel to leave this label's place and size alone once the
        // like button goes, in these languages on all levels and not just on bonus ones.
        mEnlargeLikeLabel = false;
        Tavrin::Widget* like = _widget(PW_LIKE);
        Tavrin::Widget* likeLabel = _widget(PW_LIKE_LABEL);
        if (mIsBonus && like != nullptr && likeLabel != nullptr) {
            // Taken before either widget moves. With the button at (100, 300) and a label 40 high
            // at (300, 300), the middle is (200, 300): the label goes there and the button to
            // (200, 260), one label height above it.
            Vector2 const middle = (like->getLocalPosition() + likeLabel->getLocalPosition()) * 0.5f;
            likeLabel->setLocalPosition(middle);
            likeLabel->setLocalScale(Vector2(1.8f, 1.0f));
            float const raise = likeLabel->getLocalScale().y * likeLabel->getBaseSize().y;
            like->setLocalPosition(Vector2(middle.x, middle.y - raise));
            like->setLocalScale(Vector2(1.8f, 1.0f));
            if (Tavrin::Widget* title = _widget(PW_STAR_TITLE)) {
                if (Tavrin::TextManager::getCurrentLanguage() == Tavrin::LANGUAGE_RUSSIAN)
                    title->setLocalPosition(title->getLocalPosition() + Vector2(0.04f * screen.x, 0.0f));
            }
        }
    }

    // 5. The villain's picture and the balloon.
    if (mIsBonus) {
        float const r = _diagonalRatio();
        if (Tavrin::Widget* frame = _required(PW_VILLAIN_FRAME, "the villain's picture")) {
            float const factor = Tavrin::PlatformManager::getInstancePtr()->getRenderScale();
            Vector2 const size = drawnSize(frame);
            // The buffer is sized in rendered pixels, so the frame's drawn size is multiplied by
            // the render scale: 300 units at a scale of 2 need 600 pixels.
            _setupRenderBuffer(int(size.x * factor), int(size.y * factor));
            if (mVilm && mVilm->getSkeleton() != nullptr) {
                Tavrin::Skeleton* skeleton = mVilm->getSkeleton();
                Vector2 const scale = skeleton->getLocalScale();
                float const k = 0.85f * r;
                // Replaces the size of the scale but keeps the sign on each axis, so a mirrored
                // skeleton stays mirrored: with r at 1, a scale of (-1, 1) becomes (-0.85, 0.85).
                skeleton->setLocalScale(Vector2(scale.x < 0.0f ? -k : k, scale.y < 0.0f ? -k : k));
                // Given in shares of the frame's drawn size, so the place follows the frame: for
                // 400 by 300 it is (500, 7.5).
                mVilm->setPosition(Vector2(1.25f * size.x, 0.025f * size.y));
            }
        }
        if (mVilm) {
            mVilm->registerAnimationEventCallback(this,
                                                  memberCallback(this, &Screen_Popup::_animationEventCallbackVilm));
            mVilm->playAnimation("BALLOON_IDLE", 0.0f, Tavrin::APM_LOOP, -1, false);
            mVilmIdleTimer = 1.25f;
        }
        if (mPuffwicke) {
            mPuffwicke->registerAnimationEventCallback(
                this, memberCallback(this, &Screen_Popup::_animationEventCallbackPuffwicke));
            mPuffwicke->playAnimation("puffwicke_idle", 0.0f, Tavrin::APM_LOOP, -1, false);
        }
    }

    // 6. Tube.
    if (auto* tube = dynamic_cast<Tavrin::Widget_Label*>(_widget(PW_TUBE)))
        tube->setTileAnimation(mIsBonus ? GC::TUBE_TILE_SPEED * 0.25f : GC::TUBE_TILE_SPEED);
    mTubeTileA = _widget(PW_TUBE_TILE_A);
    mTubeTileB = _widget(PW_TUBE_TILE_B);
    // The tile's starting place is noted here, while it still stands where the layout put it.
    if (mTubeTileA != nullptr)
        mTubeTileHome = mTubeTileA->getLocalPosition();

    // 7. Voice: with the first update, once the pop-up stands on the stack,
    // where the notice overlay sees it and holds its notices for the line's
    // subtitle.
    mVoicePending = true;
    mExitTimer = EXIT_DURATION;

    // 8. The hero.
    Tavrin::Widget* panel = _widget(PW_PANEL);
    if (mVarno != nullptr) {
        // The hero falls in line with the panel, or down the middle of the screen if the layout
        // has none. With y growing downwards, minus half a screen starts him above the top edge.
        float const x = panel != nullptr ? panel->getLocalPosition().x : 0.5f * screen.x;
        mVarno->init(Vector2(x, -0.5f * screen.y), "GeneralLevel", Vector2(1.0f, -1.0f), true);
        mVarno->setAngle(0.0f);
        // Multiplied into the present scale and not set outright, so the signs already in the
        // skeleton's scale survive.
        if (Tavrin::Skeleton* skeleton = mVarno->getSkeleton())
            skeleton->setLocalScale(skeleton->getLocalScale() * (0.75f * _diagonalRatio()));
        mVarno->playAnimation(mVarnoHeadUp ? "TubeFallHeadUp" : "TubeFallHeadDown", 0.0f, Tavrin::APM_LOOP, -1, false);
    }

    // 9. Slide-in of the panel, labels, stars and counters.
    for (int id = PW_SLIDE_FIRST; id <= PW_VILLAIN_FRAME; ++id) {
        Tavrin::Widget* widget = _widget(id);
        if (widget == nullptr)
            continue;
        if (id >= PW_STAR_FIRST && id < PW_STAR_FIRST + 3) {
            AnimationInformation& record = mAnimations[widget];
            // Stars wait until the slide-in is over and then start one fill time apart: star 0
            // after SLIDE_IN_DURATION, star 2 two fill times later.
            record.delay = SLIDE_IN_DURATION + STAR_FILL_DURATION * float(id - PW_STAR_FIRST);
            record.duration = SLIDE_IN_DURATION;
            record.direction = Vector2(0.0f, -1.0f);
            record.scaleFrom = 0.0f;
            // Replaces the list of types, so a star grows from nothing in its place and does not
            // slide.
            record.types.assign(1, ANIM_SCALE);
            continue;
        }
        _addSlideRecord(widget, 0.0f, SLIDE_IN_DURATION, Vector2(0.0f, -1.0f));
        if (id >= PW_SCORE_TIME && id <= PW_SCORE_TOTAL) {
            AnimationInformation& record = mAnimations[widget];
            record.types.push_back(ANIM_COUNT);
            // The order must match the ids from PW_SCORE_TIME to PW_SCORE_TOTAL, as the id's
            // offset is the index. Scores of 1200, 3000 and 500 give a total of 4700.
            int const targets[] = {mScoreTime, mScoreStars, mScoreOverflow,
                                   mScoreTime + mScoreStars + mScoreOverflow};
            record.countTarget = targets[id - PW_SCORE_TIME];
            // The total is the sum of the other three, so it counts at a higher rate and does not
            // lag far behind them.
            record.countRate = id == PW_SCORE_TOTAL ? 1750 : 1000;
        }
    }
    if (panel != nullptr) {
        // The panel of a bonus level travels the opposite way to that of other levels.
        _addSlideRecord(panel, 0.0f, SLIDE_IN_DURATION, Vector2(0.0f, mIsBonus ? 2.0f : -2.0f));
        AnimationInformation& record = mAnimations[panel];
        // Added to the record just made, so the panel has both the slide and the bob; assigning a
        // new list here would drop the slide.
        record.types.push_back(ANIM_BOB);
        record.bobSettleTime = 5.0f;
        record.bobFrequency = 0.5f;
        record.bobAmplitude = Vector2(0.0f, 0.0575f * screen.y);
    } else {
        _required(PW_PANEL, "the panel's slide and bob");
    }

    // 10. The collectible.
    auto* collectibles = dynamic_cast<Tavrin::Widget_PushButton*>(_required(PW_COLLECTIBLES, "the collectible"));
    auto* icon = dynamic_cast<Tavrin::Widget_Label*>(_required(PW_COLLECTIBLE_ICON, "the collectible"));
    if (collectibles != nullptr && icon != nullptr)
        collectibles->addLabel(icon);
    // A bonus level's chest leads to the finds that opened it; a pack's level
    // that only borrows the bonus look (a balloon level) shows a find's icon
    // or nothing, as any other level of its pack does.
    if (mIsBonus && GameSettings::currentLevelIsBonus) {
        if (collectibles != nullptr)
            collectibles->setVisible(true);
        if (icon != nullptr)
            icon->setVisible(false);
    } else if (mCollectibleID.empty()) {
        if (collectibles != nullptr)
            collectibles->setVisible(false);
        if (icon != nullptr)
            icon->setVisible(false);
        // With the collectible gone the back button moves to the middle of the screen, keeping its
        // height. This has to come before step 11 stores its home, or the slide would bring it
        // back to the old place.
        if (Tavrin::Widget* back = _required(PW_BACK, "centring the back button"))
            back->setLocalPosition(Vector2(0.5f * screen.x, back->getLocalPosition().y));
    } else if (icon != nullptr) {
        // A negative index stands for an unknown collectible and finds no source widget. The
        // layout holds one label per index, and the icon borrows its texture; without one the icon
        // keeps its own and a warning is logged.
        int const index = GameSettings::getCollectibleTextureIndex(mCollectibleID);
        auto* source = index >= 0 ? dynamic_cast<Tavrin::Widget_Label*>(_widget(PW_COLLECTIBLE_SOURCE_FIRST + index))
                                  : nullptr;
        if (source != nullptr) {
            icon->setBGTexture(source->getBGTexture());
        } else {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                           "Screen_Popup: no icon for collectible \"%s\" (index %d)", mCollectibleID.c_str(), index);
        }
    }

    // 11. The buttons rise a little into their row as they fade in: coming
    // from beyond the screen's edge they were cut by it, and the one from
    // below crossed the voice line's subtitle.
    for (int id = PW_REPLAY; id <= PW_BUTTON_LAST; ++id) {
        Tavrin::Widget* button = _widget(id);
        if (button == nullptr)
            continue;
        // The buttons wait for the slide-in plus one fill time per earned star: with two stars
        // that is SLIDE_IN_DURATION plus twice STAR_FILL_DURATION.
        _addSlideRecord(button, SLIDE_IN_DURATION + STAR_FILL_DURATION * float(mStars), BUTTON_SLIDE_IN_DURATION,
                        Vector2(0.0f, BUTTON_RISE));
        AnimationInformation& record = mAnimations[button];
        record.types.push_back(ANIM_FADE);
        // The fade works from this colour, so it is read before anything alters the button's text.
        if (auto* pushButton = dynamic_cast<Tavrin::Widget_PushButton*>(button))
            record.color = pushButton->getTextColor();
    }
    // One pass over all the records, made after the last change of layout. Home is where the
    // widget stands now, so a widget moved after this loop needs its record corrected too, as
    // _hideLikeAndEnlargenLikeLabel does.
    for (auto& entry : mAnimations) {
        AnimationInformation& record = entry.second;
        record.remaining = record.delay + record.duration;
        record.home = entry.first->getLocalPosition();
        record.forward = true;
    }

    // 12. Notices.
    mNotifications.clear();
    // The layout may give the notice as a label or as a button. Its full colour is saved first,
    // because the label is made transparent further down.
    if (Tavrin::Widget_Label* notice = _label(PW_NOTIFICATION)) {
        mNotificationColor = notice->getTextColor();
    } else if (auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(_required(PW_NOTIFICATION, "the notices"))) {
        mNotificationColor = button->getTextColor();
    }
    // Notices queue in a fixed order: bonus time, high score, collectible. The last two also ask
    // for the final notice to be held.
    if (mBonusTime > 0)
        mNotifications.push_back(text("BONUS_TIME") + " " + bonusTimeText(mBonusTime));
    if (mIsHighScore && !mIsBonus) {
        mNotifications.push_back(text("HI_SCORE"));
        mHoldLastNotification = true;
    }
    if (!mCollectibleID.empty()) {
        mNotifications.push_back(text("FIRST_COLLECTIBLE"));
        mHoldLastNotification = true;
    }
    if (!mNotifications.empty()) {
        if (Tavrin::Widget* notice = _widget(PW_NOTIFICATION)) {
            setWidgetText(notice, mNotifications[0]);
            // A factor of 0 makes the first notice start out invisible; the saved colour is what
            // it can be brought back to.
            if (Tavrin::Widget_Label* label = _label(PW_NOTIFICATION))
                label->setTextColor(scaled(mNotificationColor, 0.0f));
        }
        mNotificationTimer = kFirstNoticeTimer;
    }

    // 13, 14.
    _sendLikeLevelMessage(PM_LIKE_COUNT);
    // Queues posts and asks for the network; it returns early unless the player's setting allows
    // publishing. The answers come back through messageRx.
    _publishLevelResultsToFacebook();
}

// Minutes are not split into hours, and seconds are padded to two digits: 125 gives 2:05 and 3600
// gives 60:00. It expects a count that is not negative; the caller here passes only values above
// 0.
std::string Screen_Popup::bonusTimeText(int seconds)
{
    char buffer[32];
    int const s = seconds % 60;
    std::snprintf(buffer, sizeof buffer, "%i:%s%i", seconds / 60, s < 10 ? "0" : "", s);
    return buffer;
}

} // namespace Varno
