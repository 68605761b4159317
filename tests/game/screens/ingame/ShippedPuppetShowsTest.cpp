// The shows the game ships tell their story: played through, each starts its
// storyteller's voice lines, every line has its subtitle, and every line has
// run out before the show ends.
#include "game/screens/ingame/ParallaxPuppetShow.h"

#include "engine/core/Callback.h"
#include "engine/core/TextManager.h"
#include "engine/sound/SoundManager.h"
#include "support/ChannelTableScope.h"
#include "support/MediaCallLog.h"
#include "tests/game/screens/ingame/OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct HeardLine {
    std::string id;
    float duration;
    float showTime;
};

std::vector<HeardLine> gHeard;
Varno::ParallaxPuppetShow const* gPlaying = nullptr;

void hear(void* parameters)
{
    auto const* line = static_cast<Tavrin::SoundManager::SubtitleCallbackParameters const*>(parameters);
    gHeard.push_back({line->subtitleId, line->duration, gPlaying != nullptr ? gPlaying->getTime() : -1.0f});
}

class ShippedPuppetShowsTest : public OverlayTest::OverlayFixture {
protected:
    void SetUp() override
    {
        OverlayTest::OverlayFixture::SetUp();
        if (HasFatalFailure())
            return;
        mSound.reset(new TestSupport::ChannelTableScope());
        mLanguage = Tavrin::TextManager::getCurrentLanguage();
        Tavrin::TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
        gHeard.clear();
    }

    // A fresh sound manager and media channels that tell this test each line.
    static void freshSounds()
    {
        TestSupport::ChannelTableScope::reset();
        Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
        sounds->init("/Varno/Audio/sounds.xml", 16000);
        sounds->mSubtitleCallback = Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&hear));
    }

    void TearDown() override
    {
        gPlaying = nullptr;
        gHeard.clear();
        mSound.reset();
        Tavrin::TextManager::setCurrentLanguage(mLanguage);
        OverlayTest::OverlayFixture::TearDown();
    }

    std::unique_ptr<TestSupport::ChannelTableScope> mSound;
    Tavrin::Language mLanguage = Tavrin::LANGUAGE_ENGLISH_NTSC;
    // The media layer takes the voice lines, so they start and tell their subtitles.
    TestSupport::MediaCallLog mMedia;
};

TEST_F(ShippedPuppetShowsTest, EveryShowSpeaksItsLinesWithSubtitlesBeforeItEnds)
{
    struct Row {
        char const* file;
        std::vector<std::string> lines;
    };
    std::vector<Row> const rows = {
        {"/PuppetShows/intro_01.ps", {"show_intro_1", "show_intro_2", "show_intro_3"}},
        {"/Varno/Payoffs/payoff_0.puppetshow", {"show_payoff_0_1", "show_payoff_0_2"}},
        {"/Varno/Payoffs/payoff_1.puppetshow", {"show_payoff_1_1", "show_payoff_1_2"}},
        {"/Varno/Payoffs/payoff_2.puppetshow", {"show_payoff_2_1", "show_payoff_2_2"}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.file);
        freshSounds();
        gHeard.clear();
        Varno::ParallaxPuppetShow show;
        gPlaying = &show;
        show.init(row.file);
        show.start();
        // 40 ms steps, as the headless game runs; a show is well under a minute.
        for (int i = 0; i < 1500 && show.update(0.04f); ++i) {
        }
        gPlaying = nullptr;
        ASSERT_TRUE(show.isLoaded());
        ASSERT_GT(show.getDuration(), 0.0f);
        ASSERT_EQ(row.lines.size(), gHeard.size());
        for (size_t i = 0; i < gHeard.size(); ++i) {
            HeardLine const& line = gHeard[i];
            SCOPED_TRACE(line.id);
            EXPECT_EQ(row.lines[i], line.id);
            Tavrin::TextManager::SubtitleInfo const subtitle = Tavrin::TextManager::getSubtitle(line.id);
            EXPECT_EQ(std::string::npos, subtitle.text.find("*S*"));
            EXPECT_FALSE(subtitle.text.empty());
            // The overlay shows a line for at least two seconds.
            float const shown = std::max(2.0f, line.duration * 0.95f);
            EXPECT_LE(line.showTime + shown, show.getDuration());
            if (i + 1 < gHeard.size()) {
                EXPECT_LE(line.showTime + shown, gHeard[i + 1].showTime) << "runs into the next line";
            }
        }
    }
}

} // namespace
