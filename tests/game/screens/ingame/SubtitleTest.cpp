// The overlay's subtitle line and voice-over download bar.
#include "engine/core/BroadcastManager.h"
#include "engine/core/Message.h"
#include "engine/core/MessageReceiver.h"
#include "engine/graphics/FontManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_ProgressBar.h"
#include "engine/screens/ScreenManager.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/app/VoiceController.h"
#include "game/screens/ingame/NotificationSingleton.h"
#include "support/ProbeScreen.h"
#include "support/TestDatabase.h"
#include "support/TextTableRows.h"
#include "tests/game/screens/ingame/OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <map>
#include <string>
#include <vector>

namespace {

using Varno::NotificationSingleton;

// A screen of the results' name that draws nothing of its own.
void loadHeldScreen(void* record)
{
    auto* load = static_cast<Tavrin::ScreenManager::ScreenLoaderCallbackParameters*>(record);
    // The screen is handed over through the record and keeps the name it was asked for by. Nothing
    // here deletes it.
    load->screen = new TestSupport::ProbeScreen(load->name, "results", Tavrin::Color(0, 0, 0));
}

// Counts the overlay's "a subtitle is showing" notices.
class ShowingCounter : public Tavrin::MessageReceiver {
public:
    ShowingCounter() : Tavrin::MessageReceiver(NotificationSingleton::MESSAGE_CATEGORY) {}
    bool messageRx(Tavrin::Message const& message) override
    {
        if (message.mId == NotificationSingleton::OM_SUBTITLE_SHOWING)
            ++count;
        // The same answer for every message, so counting is the only thing this receiver does.
        return false;
    }
    int count = 0;
};

class SubtitleTest : public OverlayTest::OverlayFixture {
protected:
    // Feeds the overlay the sound manager's own record directly, so a test picks the duration and
    // needs no sound to play.
    void played(std::string const& id, float duration)
    {
        Tavrin::SoundManager::SubtitleCallbackParameters record{id, duration};
        overlay()->subtitleCallback(&record);
    }

    // Goes out as a broadcast instead of a direct call, so the overlay's handling of the message
    // is exercised too.
    static void raise(int height)
    {
        Tavrin::Message message(NotificationSingleton::MESSAGE_CATEGORY, NotificationSingleton::OM_RAISE_SUBTITLE);
        message.mProperties.setValueForKey("height", Tavrin::Property(height));
        Tavrin::BroadcastManager::getInstancePtr()->messageTx(message);
    }

    // Fetched anew on each call, because destroyInstance() would leave a stored label pointer
    // dangling.
    static Tavrin::Widget_Label* label() { return overlay()->getSubtitleLabel(); }
};

TEST_F(SubtitleTest, ALineShowsForMostOfItsSoundButAtLeastTwoSeconds)
{
    struct Case {
        float sound;
        float shown;
    };
    // The time is 0.95 of the sound, but not below 2 s: 10 s gives 9.5, while 1.5 s gives 1.425
    // and 2 s gives 1.9, both lifted to 2.
    for (Case const& c : std::vector<Case>{{1.5f, 2.0f}, {10.0f, 9.5f}, {2.0f, 2.0f}}) {
        SCOPED_TRACE(c.sound);
        // A new overlay for each case, so no time left over from the previous line is measured.
        NotificationSingleton::destroyInstance();
        played("vo_intro_01", c.sound);
        EXPECT_FLOAT_EQ(c.shown, overlay()->getSubtitleRemainingTime());
        EXPECT_FALSE(overlay()->isSubtitleFinished());
        EXPECT_TRUE(label()->isVisible());
    }
}

// Every voice line the game plays in menus and levels (the save's), with the
// sound the build made for it: its subtitle is still up while a reader is
// still reading its longest translation (a second to find it, 60 ms a
// character, 2 to 6 s) and gone soon after. A puppet show's lines keep to
// the show's own clock.
TEST_F(SubtitleTest, EveryInGameLineStaysUpWhileItsLongestTranslationIsStillBeingRead)
{
    std::vector<std::string> const voiced = TestSupport::TestDatabase::rows(
        std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Data/varno.db", "SELECT Filename FROM VoiceInfo");
    // Keeps the test from passing on an empty or nearly empty table, where the loop would check
    // next to nothing.
    ASSERT_GT(voiced.size(), 40u);
    std::vector<std::vector<std::string>> const rows =
        TestSupport::textTableRows(std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Script/VO.txt");
    float const frame = 0.05f;
    size_t checked = 0;
    // Row 0 is the heading.
    for (size_t r = 1; r < rows.size(); ++r) {
        std::vector<std::string> const& row = rows[r];
        if (std::find(voiced.begin(), voiced.end(), row[0]) == voiced.end())
            continue;
        ++checked;
        SCOPED_TRACE(row[0]);
        ASSERT_GE(row.size(), 3u);
        int longest = 0;
        // Column 0 is the line's id and column 1 its speaker; the translations start at column 2.
        for (size_t c = 2; c < row.size(); ++c) {
            int characters = 0;
            for (unsigned char byte : row[c])
                characters += (byte & 0xC0) != 0x80 ? 1 : 0;
            longest = std::max(longest, characters);
        }
        // For example 50 characters need 1 + 3 = 4 s; 10 would need 1.6 and are raised to 2, and
        // 100 would need 7 and are cut to 6.
        float const reading = std::min(6.0f, std::max(2.0f, 1.0f + 0.06f * static_cast<float>(longest)));
        // With an error code a missing sound file fails the assertion below instead of throwing.
        std::error_code error;
        auto const bytes = std::filesystem::file_size(
            std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Audio/VO/" + row[0] + ".raw", error);
        ASSERT_FALSE(error);
        // 16-bit mono at 16 kHz.
        float const sound = static_cast<float>(bytes) / 32000.0f;

        NotificationSingleton::destroyInstance();
        played(row[0], sound);
        float shown = 0.0f;
        // Stops about one frame short of the reading time, at roughly 3.95 s for a reading of 4 s,
        // so the line is checked while it must still be up.
        while (shown + frame < reading) {
            step(frame);
            shown += frame;
        }
        EXPECT_TRUE(label()->isVisible()) << "hidden after " << shown << " s of " << reading << " s reading";
        EXPECT_FALSE(overlay()->isSubtitleFinished());
        // Ten frames add half a second, so for a reading of 4 s the line must have ended by about
        // 4.45 s.
        for (int more = 0; more < 10; ++more)
            step(frame);
        EXPECT_TRUE(overlay()->isSubtitleFinished()) << "still up half a second after " << reading << " s reading";
    }
    // Rows are counted, so the numbers agree only if the voiced names and their rows match one to
    // one; a repeated row would upset this as well as a lacking one.
    EXPECT_EQ(voiced.size(), checked) << "a voice line without its subtitle row";
}

TEST_F(SubtitleTest, TheSpeakerGivesTheColour)
{
    struct Case {
        char const* id;
        Tavrin::Color colour;
    };
    std::vector<Case> const cases = {
        {"vo_intro_01", Tavrin::Color(40, 98, 119, 255)},   // Osric
        {"vo_intro_02", Tavrin::Color(6, 125, 84, 255)},    // Major Halvers
        {"vo_boss_01", Tavrin::Color(116, 34, 179, 255)},   // Vilmarck
        {"vo_no_such_line", Tavrin::Color(255, 255, 255, 255)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.id);
        NotificationSingleton::destroyInstance();
        played(c.id, 3.0f);
        EXPECT_EQ(c.colour, overlay()->getSubtitleColor());
        step(0.1f);
        Tavrin::Color const text = label()->getTextColor();
        // The label's alpha is replaced by 255 before comparing, because the text may still be
        // fading in after one step. Only the hue is under test.
        EXPECT_EQ(c.colour, Tavrin::Color(text.r, text.g, text.b, 255)) << "the label's text";
    }
    // Relies on the unknown id being the last case. Its own id with *S* appended stands in for the
    // text.
    EXPECT_EQ("vo_no_such_line*S*", overlay()->getLastSubtitleText()) << "a line without entry still shows";
}

// What one character drawn as a subtitle over a white screen shows: the
// letter's light pixels, its outline's dark ones, and in the row where the
// letter is most often broken, how many separate light runs it has there.
struct DrawnLetter {
    int light = 0;
    int dark = 0;
    int mostRuns = 0;
};

DrawnLetter drawnSubtitleLetter(std::string const& letter, Tavrin::Color const& colour)
{
    NotificationSingleton* overlay = NotificationSingleton::getInstancePtr();
    overlay->showSubtitle(letter, 3.0f, colour);
    // Half a second of frames lets the line fade in before it is drawn, well within its time on
    // screen.
    for (int frame = 0; frame < 10; ++frame) {
        float dt = 0.05f;
        overlay->update(&dt);
    }
    // Over white the line's translucent band comes out at about 153 grey. That is below the 230
    // for light and above the 120 for dark, so the band itself is counted as neither.
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    overlay->draw(nullptr);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // The line sits centred along the bottom edge.
    int const left = 560;
    int const width = 160;
    int const height = 80;
    std::vector<uint8_t> const rgba = TestSupport::GLContext::shared().readPixels(left, 0, width, height);
    DrawnLetter drawn;
    for (int y = 0; y < height; ++y) {
        int runs = 0;
        bool inLight = false;
        for (int x = 0; x < width; ++x) {
            uint8_t const* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            bool const light = p[0] >= 230 && p[1] >= 230 && p[2] >= 230;
            // Weighs red, green and blue 3:6:1. The outline colour (40, 98, 119) gives 82 and
            // (116, 34, 179) gives 73, both under the limit of 120.
            int const luminance = (p[0] * 3 + p[1] * 6 + p[2]) / 10;
            drawn.light += light ? 1 : 0;
            drawn.dark += luminance < 120 ? 1 : 0;
            // A run is counted at its first light pixel only, so light, light, dark, light makes
            // two runs.
            runs += light && !inLight ? 1 : 0;
            inLight = light;
        }
        // Keeps the best row, since a letter such as m shows its three separate stems only in some
        // of its rows.
        drawn.mostRuns = std::max(drawn.mostRuns, runs);
    }
    return drawn;
}

// Every speaker's line is drawn with the outlined font in the speaker's
// colour: the letter stays light, its outline takes the colour and is dark
// against it, and the strokes of m, a and a kanji stay apart.
TEST_F(SubtitleTest, EverySpeakersLettersShowADarkOutlineAndOpenCounters)
{
    std::map<std::string, std::string> lineOfSpeaker;
    for (std::vector<std::string> const& row :
         TestSupport::textTableRows(std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Script/VO.txt")) {
        // Skips the heading and rows without a speaker. emplace keeps the first entry for a key,
        // so each speaker is represented by the first of their lines.
        if (row.size() > 1 && row[0] != "SOUND_FILE_REFERENCE")
            lineOfSpeaker.emplace(row[1], row[0]);
    }
    ASSERT_GE(lineOfSpeaker.size(), 3u);
    struct Letter {
        Tavrin::Language language;
        char const* text;
        int strokes; // light runs across its most broken row
    };
    std::vector<Letter> const letters = {{Tavrin::LANGUAGE_ENGLISH_NTSC, "m", 3},
                                         {Tavrin::LANGUAGE_ENGLISH_NTSC, "a", 2},
                                         {Tavrin::LANGUAGE_JAPANESE, "\xE6\xB0\xB4", 3}}; // 水
    for (auto const& speaker : lineOfSpeaker) {
        NotificationSingleton::destroyInstance();
        Tavrin::TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
        // Played only to learn the speaker's colour from the overlay; the single letters are then
        // shown in that colour in place of the line's text.
        played(speaker.second, 3.0f);
        Tavrin::Color const colour = overlay()->getSubtitleColor();
        for (Letter const& letter : letters) {
            SCOPED_TRACE(speaker.first + " " + letter.text);
            Tavrin::TextManager::setCurrentLanguage(letter.language);
            // The fonts are reloaded after the language is set, so that the kanji is drawn with
            // the fonts of its own language.
            Varno::GameSettings::reloadGameFonts();
            DrawnLetter const drawn = drawnSubtitleLetter(letter.text, colour);
            EXPECT_GT(drawn.light, 20) << "the letter's own pixels";
            EXPECT_GT(drawn.dark, 20) << "its outline";
            // At least that many runs: merged strokes would lower the count and fail, while extra
            // breaks do not matter.
            EXPECT_GE(drawn.mostRuns, letter.strokes) << "strokes kept apart";
        }
    }
    // The language and fonts are shared by the whole process, so they are put back for the tests
    // that follow. The loop uses no fatal checks, so this is reached even after a failure.
    Tavrin::TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
    Varno::GameSettings::reloadGameFonts();
}

TEST_F(SubtitleTest, TheSoundManagerReachesTheOverlayOnceRegistered)
{
    overlay()->registerForSubtitles();
    Tavrin::SoundManager::getInstancePtr()->subtitlePlayed("vo_win_01", 4.0f);
    // Unhooks the overlay before the checks, so no later sound calls into it through the sound
    // manager.
    Tavrin::SoundManager::getInstancePtr()->mSubtitleCallback = Tavrin::SharedPtr<Tavrin::Callback>();
    EXPECT_EQ("That's it, it flows!", overlay()->getLastSubtitleText());
    // 0.95 of the 4 s passed in.
    EXPECT_FLOAT_EQ(3.8f, overlay()->getSubtitleRemainingTime());
}

TEST_F(SubtitleTest, WithSubtitlesOffNothingChanges)
{
    Varno::GameSettings::subtitlesOn = false;
    overlay()->showSubtitle("a line", 3.0f, Tavrin::Color::White);
    EXPECT_TRUE(overlay()->isSubtitleFinished());
    EXPECT_FALSE(label()->isVisible());
    EXPECT_EQ(0.0f, overlay()->getSubtitleRemainingTime());
}

TEST_F(SubtitleTest, ALineArrivingWhileAPanelShowsIsDropped)
{
    overlay()->addTemplate("standard", OverlayTest::plainTemplate());
    overlay()->notify("panel", "standard", 5.0f, 1);
    step(0.1f);
    ASSERT_NE(nullptr, overlay()->getCurrentNotification());
    played("vo_intro_01", 3.0f);
    EXPECT_TRUE(overlay()->isSubtitleFinished());
    EXPECT_FALSE(label()->isVisible());
    // Seven seconds outlast the panel's 5. A line queued behind it would start around then and
    // last 2.85 s, so it would still be up at the check below.
    for (int frame = 0; frame < 70; ++frame)
        step(0.1f);
    EXPECT_TRUE(overlay()->isSubtitleFinished()) << "not queued for later";
}

// The results hold the notice that came with the win undrawn, so the voice
// line they start shows its subtitle; the notice comes back once they go.
TEST_F(SubtitleTest, ALineShowsOverTheResultsWhileTheirNoticeIsHeld)
{
    Tavrin::SharedPtr<Tavrin::Callback> loader(new Tavrin::Callback(&loadHeldScreen));
    Tavrin::ScreenManager::addScreenLoader(50, loader);
    overlay()->addTemplate("standard", OverlayTest::plainTemplate());
    overlay()->notify("trophy", "standard", 5.0f, 1);
    step(0.1f);
    // Kept to compare identity later: the very same notice must still be current after the line
    // has ended.
    Varno::Notification* const held = overlay()->getCurrentNotification();
    ASSERT_NE(nullptr, held);
    Tavrin::ScreenManager::pushScreen(Varno::ST_POPUP);
    // The push is committed and followed by an update of no length, so the results are in place
    // before the line arrives.
    Tavrin::ScreenManager::commitScreenChanges();
    Tavrin::ScreenManager::update(0.0f);
    played("vo_intro_01", 3.0f);
    EXPECT_FALSE(overlay()->isSubtitleFinished());
    EXPECT_TRUE(label()->isVisible());
    // Four seconds, past the 2.85 s the line stays up.
    for (int frame = 0; frame < 40; ++frame)
        step(0.1f);
    EXPECT_TRUE(overlay()->isSubtitleFinished());
    EXPECT_EQ(held, overlay()->getCurrentNotification()) << "still held";
    Tavrin::ScreenManager::popScreen();
    Tavrin::ScreenManager::commitScreenChanges();
    Tavrin::ScreenManager::update(0.0f);
    // Leaves as soon as the notice is gone. The limit of 8 s leaves room for its 5 s and stops a
    // notice that never goes from hanging the test.
    for (int frame = 0; frame < 80 && overlay()->getCurrentNotification() != nullptr; ++frame)
        step(0.1f);
    EXPECT_EQ(nullptr, overlay()->getCurrentNotification()) << "shown and gone once the results went";
    // The screen manager's state is static, so the screens and this test's loader are removed
    // before another test uses it.
    Tavrin::ScreenManager::deleteAllScreens();
    Tavrin::ScreenManager::removeScreenLoader(loader);
    Tavrin::ScreenManager::update(0.0f);
}

TEST_F(SubtitleTest, NoticesWaitWhileALineShowsAndGoOnceItEnds)
{
    overlay()->addTemplate("standard", OverlayTest::plainTemplate());
    overlay()->notify("waiting", "standard", 1.0f, 1);
    // No step runs between the notice and the line, so the overlay has had no frame in which to
    // show the notice.
    played("vo_intro_01", 10.0f);
    // The overlay starts finished, so the notice would have gone at once; the line came first.
    for (int frame = 0; frame < 10; ++frame) {
        step(0.1f);
        EXPECT_EQ(nullptr, overlay()->getCurrentNotification());
    }
    // The line has about 8.5 of its 9.5 s left here, so only this call can end it within the next
    // few steps.
    overlay()->hideSubtitle();
    step(0.05f);
    EXPECT_EQ(nullptr, overlay()->getCurrentNotification());
    // The two steps fall on either side of the 0.1 s limit: 0.05 is before it and 0.11 is past it.
    step(0.06f);
    EXPECT_TRUE(overlay()->isSubtitleFinished()) << "0.1 s after hideSubtitle";
    // The notice is required only after one more frame, not on the frame that finishes the line.
    step(0.01f);
    ASSERT_NE(nullptr, overlay()->getCurrentNotification());
}

TEST_F(SubtitleTest, AFreshOverlayShowsNoticesAtOnce)
{
    EXPECT_TRUE(overlay()->isSubtitleFinished());
    overlay()->addTemplate("standard", OverlayTest::plainTemplate());
    overlay()->notify("now", "standard", 1.0f, 1);
    step(0.1f);
    EXPECT_NE(nullptr, overlay()->getCurrentNotification());
}

TEST_F(SubtitleTest, ThePausedLevelsClearedFlagHoldsNoticesUntilItsHideRunsOut)
{
    // The in-game screen, resuming its sounds, clears the flag and hides the line.
    overlay()->addTemplate("standard", OverlayTest::plainTemplate());
    overlay()->notify("after the pause", "standard", 1.0f, 1);
    // A new overlay counts as finished and would show the notice at once. Clearing the flag is
    // what makes it wait, with no line ever shown.
    overlay()->setSubtitleFinished(false);
    overlay()->hideSubtitle();
    step(0.05f);
    EXPECT_EQ(nullptr, overlay()->getCurrentNotification());
    step(0.06f);
    step(0.01f);
    EXPECT_NE(nullptr, overlay()->getCurrentNotification());
}

TEST_F(SubtitleTest, TheShowingNoticeGoesOnlyWhileALineShows)
{
    ShowingCounter counter;
    for (int frame = 0; frame < 5; ++frame)
        step(0.1f);
    EXPECT_EQ(0, counter.count) << "nothing shows at the start";
    played("vo_intro_01", 1.0f);
    EXPECT_EQ(1, counter.count) << "once when shown";
    // One second of frames stays inside the 2 s minimum, so all ten of them send a notice: 1 + 10
    // = 11.
    for (int frame = 0; frame < 10; ++frame)
        step(0.1f);
    EXPECT_EQ(11, counter.count) << "and once every frame while showing";
    // Brings the total to 3 s, past the 2 s for which a 1 s sound is shown.
    for (int frame = 0; frame < 20; ++frame)
        step(0.1f);
    EXPECT_TRUE(overlay()->isSubtitleFinished());
    int const atEnd = counter.count;
    step(0.1f);
    EXPECT_EQ(atEnd, counter.count);
}

TEST_F(SubtitleTest, ARaiseLiftsTheLineAndKeepsItThereEveryFrame)
{
    played("vo_intro_01", 5.0f);
    // Taken before the raise as the reference. Screen y grows downwards, so a lift of 100 is
    // subtracted from it.
    float const base = label()->getLocalPosition().y;
    raise(100);
    EXPECT_EQ(100, overlay()->getSubtitleHeightOffset());
    step(0.1f);
    EXPECT_NEAR(base - 100.0f, label()->getLocalPosition().y, 0.01f);
    // Moves the label away on purpose. Without this the next check would also pass if the line
    // were placed only once.
    label()->setLocalPosition(Tavrin::Vector2(640.0f, 0.0f));
    step(0.1f);
    EXPECT_NEAR(base - 100.0f, label()->getLocalPosition().y, 0.01f) << "re-placed every frame";

    Tavrin::Message without(NotificationSingleton::MESSAGE_CATEGORY, NotificationSingleton::OM_RAISE_SUBTITLE);
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(without);
    EXPECT_EQ(100, overlay()->getSubtitleHeightOffset()) << "a raise without a height is ignored";
}

TEST_F(SubtitleTest, TheLineFadesInHoldsAndFadesOutWithinItsCaps)
{
    played("vo_intro_01", 3.0f);
    int highestBackground = 0;
    int highestText = 0;
    int frames = 0;
    // The frame limit, 20 s in all, only keeps a line that never finishes from looping for ever.
    while (!overlay()->isSubtitleFinished() && frames < 1000) {
        step(0.02f);
        ++frames;
        highestBackground = std::max<int>(highestBackground, label()->getBGColor().a);
        highestText = std::max<int>(highestText, label()->getTextColor().a);
    }
    // 102 is 0.4 of 255, so the background stays translucent while the text reaches full opacity.
    EXPECT_EQ(102, highestBackground);
    EXPECT_EQ(255, highestText);
    // 2.85 s in steps of 0.02 s is 142.5 frames, so 141 to 144 pass.
    EXPECT_NEAR(3.0f * 0.95f / 0.02f, frames, 2.0f);
    EXPECT_FALSE(label()->isVisible());
    EXPECT_EQ(0, label()->getBGColor().a) << "faded out";
}

TEST_F(SubtitleTest, TheLineDarkensTheBottomOfTheScreen)
{
    played("vo_intro_01", 3.0f);
    // One second, enough to be past the fade-in and well before the line ends at 2.85 s.
    for (int frame = 0; frame < 20; ++frame)
        step(0.05f);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    overlay()->draw(nullptr);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Background alpha 0.4 over white, beside the centred text.
    TestSupport::GLContext::Pixel const strip = screenPixel(Tavrin::Vector2(20.0f, 715.0f));
    // 255 x (1 - 0.4) = 153.
    EXPECT_NEAR(153, strip[0], 2) << describe(strip);
    // Far above the band the white must be untouched, which shows that the darkening is confined
    // to the bottom.
    TestSupport::GLContext::Pixel const above = screenPixel(Tavrin::Vector2(20.0f, 300.0f));
    EXPECT_EQ(255, above[0]) << describe(above);
}

TEST_F(SubtitleTest, WithoutTheOutlinedFontTheLineShowsUnwrappedAtAFixedHeight)
{
    // Without a font there is nothing to measure the text with, so the label has to keep it
    // unbroken and use the height worked out below.
    Tavrin::FontManager::getInstancePtr()->removeAllFonts();
    std::string const text = "A long line that the font would have wrapped, had there been one to measure it with.";
    overlay()->showSubtitle(text, 3.0f, Tavrin::Color::White);
    EXPECT_EQ(text, label()->getText());
    // 20 + (1280 / 320) x 0.2 x 42.
    EXPECT_NEAR(53.6f, label()->getBaseSize().y, 0.01f);
    // The position is the label's centre, so half its height, 26.8, puts its lower edge exactly on
    // the bottom of the screen at 720.
    EXPECT_NEAR(720.0f - 26.8f, label()->getLocalPosition().y, 0.01f);
    raise(50);
    step(0.1f);
    EXPECT_NEAR(720.0f - 26.8f - 50.0f, label()->getLocalPosition().y, 0.01f);
}

TEST_F(SubtitleTest, ALongLineWrapsAndTheLabelGrowsToFit)
{
    std::string const text =
        "A long line that the outlined font has to wrap, because it does not fit the width of the screen at all.";
    // This short line gives the height to compare with; the long one then replaces it on the same
    // overlay.
    played("vo_intro_01", 3.0f);
    float const oneLine = label()->getBaseSize().y;
    overlay()->showSubtitle(text, 3.0f, Tavrin::Color::White);
    EXPECT_NE(std::string::npos, label()->getText().find('\n'));
    EXPECT_GT(label()->getBaseSize().y, oneLine);
    // Only the height grows; the label keeps the full width of the screen.
    EXPECT_FLOAT_EQ(1280.0f, label()->getBaseSize().x);
}

TEST_F(SubtitleTest, TheDownloadBarSitsNearTheBottomEdge)
{
    Tavrin::Widget_ProgressBar* bar = overlay()->getVOBar();
    Tavrin::Widget_Label* text = overlay()->getVOLabel();
    // In shares of the 1280 by 720 screen, the bar is centred at 0.95 of the height and measures
    // 0.3 of the width by 0.01 of the height. Its label is centred at 0.9 and is 0.2 of the height
    // tall.
    EXPECT_EQ(Tavrin::Vector2(640.0f, 684.0f), bar->getLocalPosition());
    EXPECT_NEAR(384.0f, bar->getBaseSize().x, 1e-3f);
    EXPECT_NEAR(7.2f, bar->getBaseSize().y, 1e-3f);
    EXPECT_EQ(Tavrin::Vector2(640.0f, 648.0f), text->getLocalPosition());
    EXPECT_EQ(Tavrin::Vector2(1280.0f, 144.0f), text->getBaseSize());
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(SubtitleTest, AnActiveDownloadShowsItsProgressAndANamedLanguage)
{
    overlay()->setVODownloadActive(true);
    overlay()->setVODownloadProgress(0.25f);
    overlay()->rebuildVODownloadUI();
    // The text is expected straight after the rebuild, whereas the bar's value and visibility are
    // read after a frame has passed.
    EXPECT_EQ("Downloading voices: English", overlay()->getVOLabel()->getText());
    step(0.1f);
    EXPECT_FLOAT_EQ(0.25f, overlay()->getVOBar()->getValue());
    EXPECT_TRUE(overlay()->getVOBar()->isVisible());
    overlay()->setVODownloadActive(false);
    step(0.1f);
    EXPECT_FALSE(overlay()->getVOBar()->isVisible()) << "the idle timer is long past 1";
    // Hiding the bar leaves its last value in place.
    EXPECT_FLOAT_EQ(0.25f, overlay()->getVOBar()->getValue());
}

} // namespace
