/*
 * Tests how SoundManager serves requests for sound instances, by group and index, by a random draw
 * from a group or by file name, and what the play-once calls send to the media layer. Requests
 * carry a numbered tag in their user data, and Answers stores the callback records as they arrive,
 * so a test can compare the order of answers with the order of requests. Without a HoldingHandler
 * the reads finish inside the request call, so the results are checked on the next line; with one,
 * requests stay pending until release(). Read counts, the recorded media calls and the channel
 * table show the side effects.
 */
#include "engine/sound/SoundManager.h"

#include "engine/core/FileManager.h"
#include "engine/core/MemberCallback.h"
#include "engine/sound/ChannelTable.h"
#include "support/FileSearchFront.h"
#include "SoundManagerFixture.h"
#include "support/HoldingHandler.h"
#include "support/LogCapture.h"
#include "support/MediaCallLog.h"
#include "support/TempDir.h"
#include "support/TextTables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Tavrin;

namespace {

// Registered first for the whole test, so every read waits until released.
class HoldingHandler : public TestSupport::HoldingHandler {
public:
    // The file manager is given a plain pointer to this object, so the destructor has to take it
    // back. Tests declare the handler as a local, which limits the hold to that scope.
    HoldingHandler() { FileManager::getInstancePtr()->addFileHandler(0, this); }
    ~HoldingHandler() override { FileManager::getInstancePtr()->removeFileHandler(this); }
};

// A copy of what one callback record carried, so that it can be checked after the request has
// returned. Holding the shared pointer keeps the instance alive and counts as one reference to it.
struct Answer {
    int group;
    int index;
    std::string filename;
    SharedPtr<SoundEffectInstance> instance;
    PropertyList userData;
};

// Collects the answers of requests; a step set in `inside` runs within the
// first answer that arrives, as a game object reacting to its sound would.
struct Answers {
    // The cast fits only the record of group requests, so pair group() with newSoundSpecific and
    // newSoundFromGroup, and file() with getSoundFile. The answer is stored before runInside, so a
    // request made by the inner step is listed after the answer that triggered it.
    void byGroup(void* parameters)
    {
        auto* record = static_cast<SoundManager::SoundEffectInstanceLoadedParameters*>(parameters);
        got.push_back({record->group, record->index, "", record->instance, record->userData});
        runInside();
    }
    void byFile(void* parameters)
    {
        auto* record = static_cast<SoundManager::SoundFileInstanceLoadedParameters*>(parameters);
        // File requests have neither group nor index, so both are set to -1 here.
        got.push_back({-1, -1, record->filename, record->instance, record->userData});
        runInside();
    }
    void runInside()
    {
        std::function<void()> step;
        // Swapping empties `inside` before the step runs. A step that makes a request can be
        // answered within its own call and come back here; it then finds nothing to run instead of
        // repeating itself without end.
        step.swap(inside);
        if (step)
            step();
    }
    SharedPtr<Callback> group() { return bind(&Answers::byGroup); }
    SharedPtr<Callback> file() { return bind(&Answers::byFile); }
    // The callback points back at this object, so an Answers has to outlive the requests it was
    // handed to.
    SharedPtr<Callback> bind(void (Answers::*method)(void*))
    {
        return static_pointer_cast<Callback>(
            SharedPtr<MemberCallback<Answers>>(new MemberCallback<Answers>(this, method)));
    }
    // The "n" each answer's user data carries, in answer order.
    std::vector<int> order() const
    {
        std::vector<int> result;
        for (Answer const& answer : got)
            result.push_back(answer.userData["n"].asInt());
        return result;
    }

    // A vector that grows with each answer, so a reference to an element may dangle after the next
    // request.
    std::vector<Answer> got;
    std::function<void()> inside;
};

// Builds the user data that travels with a request and comes back in its answer. The number is
// what order() lists, so give each request of a test its own when the order matters.
PropertyList tag(int n)
{
    PropertyList userData;
    userData.setValueForKey("n", Property(n));
    return userData;
}

// Folds a missing instance, a missing resource and missing data into one marker, so a failed read
// can be compared like any other content. The size is passed on because the data is raw bytes with
// no terminator to rely on.
std::string bytes(SharedPtr<SoundEffectInstance> const& instance)
{
    if (instance.isNull() || instance->getResource().isNull() || instance->getResource()->getData() == nullptr)
        return "<none>";
    return std::string(instance->getResource()->getData(), instance->getResource()->getSize());
}

class SoundRequestTest : public SoundManagerFixture {
protected:
    // Subtitles and the current language belong to TextManager and not to the manager under test,
    // so they are put back for each test. English is also the default language of subtitle(),
    // which makes ids registered without a language visible to lookups.
    void SetUp() override
    {
        SoundManagerFixture::SetUp();
        TextManager::clearSubtitles();
        TextManager::setCurrentLanguage(LANGUAGE_ENGLISH_NTSC);
    }
    void TearDown() override
    {
        SoundManagerFixture::TearDown();
        TextManager::clearSubtitles();
    }

    // Group 1: /fx/a.raw and /fx/b.raw, neither loaded yet.
    void twoEffects()
    {
        // The two files differ in content, so bytes() shows which one an answer was read from.
        mDir->write("/fx/a.raw", "aaaa");
        mDir->write("/fx/b.raw", "bbbb");
        // After the file name come the loop flag, the volume and a flag that loads the sound as it
        // is added; the last argument marks a voice sound. With the load flag false, the first
        // request has to read the file.
        mManager->addSound(1, "/fx/a.raw", false, 0.5f, false, false, false);
        mManager->addSound(1, "/fx/b.raw", false, 0.5f, false, false, false);
        ASSERT_EQ(2, mManager->soundCountForGroup(1));
    }
    // Sums the counts of all file names. Tests compare two totals, before and after a step,
    // because earlier setup may already have read files.
    int reads() const
    {
        int total = 0;
        for (auto const& entry : FileManager::getInstancePtr()->getReadCounts())
            total += entry.second;
        return total;
    }
    void subtitle(std::string const& id, Language language = LANGUAGE_ENGLISH_NTSC)
    {
        TestSupport::addSubtitle(language, id, "text of " + id, "Narrator");
    }
    // Subtitle ids the hook receives go to mShown.
    void installSubtitleHook()
    {
        // The hook captures nothing and finds its target through this static pointer. It is set
        // again on each call because each test has its own fixture object, and with it its own
        // mShown.
        static std::vector<std::string>* sink = nullptr;
        sink = &mShown;
        mManager->mSubtitleCallback = SharedPtr<Callback>(new Callback([](void* parameters) {
            sink->push_back(static_cast<SoundManager::SubtitleCallbackParameters*>(parameters)->subtitleId);
        }));
    }

    std::vector<std::string> mShown;
};

} // namespace

TEST_F(SoundRequestTest, NewSoundSpecific_OnALoadedSoundAnswersBeforeReturningWithoutReading)
{
    twoEffects();
    // Loads the sound while adding it, and as a looping one at volume 0.75, so the checks below
    // can tell declared values from defaults.
    mManager->addSound(2, "/fx/a.raw", true, 0.75f, true, false, false);
    ASSERT_FALSE(mManager->getSoundGroups().at(2).available[0].resource.isNull());
    int const before = reads();
    Answers answers;
    mManager->newSoundSpecific(2, 0, answers.group(), tag(4));
    ASSERT_EQ(1u, answers.got.size());
    // This reference is used only up to the second request, which adds to the vector and may move
    // its elements. The later checks index the vector afresh.
    Answer const& got = answers.got[0];
    EXPECT_EQ(2, got.group);
    EXPECT_EQ(0, got.index);
    EXPECT_EQ(4, got.userData["n"].asInt());
    // The instance shares the resource the group holds instead of getting a copy of the data. Its
    // loop mode and volume come from the way the sound was declared.
    EXPECT_EQ(mManager->getSoundGroups().at(2).available[0].resource.get(), got.instance->getResource().get());
    EXPECT_EQ(SoundEffectInstance::CGT_EFFECTS, got.instance->getKind());
    EXPECT_EQ(SoundEffectInstance::PLAY_LOOP, got.instance->getPlayMode());
    EXPECT_FLOAT_EQ(0.75f, got.instance->getStoredVolume());
    EXPECT_EQ(before, reads());
    // Each request gets an instance of its own; the manager keeps none.
    mManager->newSoundSpecific(2, 0, answers.group(), tag(5));
    ASSERT_EQ(2u, answers.got.size());
    EXPECT_NE(answers.got[0].instance.get(), answers.got[1].instance.get());
    // A count of 1 means the stored answer is the sole owner; a reference kept by the manager
    // would make it 2.
    EXPECT_EQ(1, answers.got[1].instance.getCount());
}

TEST_F(SoundRequestTest, NewSoundSpecific_OnAnUnloadedSoundReadsItAndAnswers)
{
    twoEffects();
    Answers answers;
    mManager->newSoundSpecific(1, 1, answers.group(), tag(1));
    ASSERT_EQ(1u, answers.got.size());
    EXPECT_EQ(1, answers.got[0].index);
    EXPECT_EQ("bbbb", bytes(answers.got[0].instance));
    // Asking for index 1 leaves index 0 unread: a request loads its own sound, not the whole
    // group.
    EXPECT_TRUE(mManager->getSoundGroups().at(1).available[0].resource.isNull());
    EXPECT_TRUE(mManager->getPendingSoundCount() == 0);
}

TEST_F(SoundRequestTest, RequestsForSoundsThatDoNotExist_AnswerNothingAndLeaveNothingPending)
{
    twoEffects();
    // The file does not exist, so the sound goes to the group's waiting list and is not counted.
    // Group 3 therefore exists but has nothing to play, which is a different case from the missing
    // groups 9, -1 and -4.
    mManager->addSound(3, "/fx/missing.raw", false, 1.0f, false, false, false);
    ASSERT_EQ(0, mManager->soundCountForGroup(3));
    Answers answers;
    struct Row {
        char const* what;
        std::function<void()> request;
    };
    // Group 1 has the indexes 0 and 1, so 2 is the first one past the end. The play calls take no
    // callback; for them the empty media log is the proof that nothing happened.
    std::vector<Row> rows = {
        {"specific, missing group", [&] { mManager->newSoundSpecific(9, 0, answers.group(), tag(0)); }},
        {"specific, negative group", [&] { mManager->newSoundSpecific(-1, 0, answers.group(), tag(0)); }},
        {"specific, negative index", [&] { mManager->newSoundSpecific(1, -1, answers.group(), tag(0)); }},
        {"specific, index past the end", [&] { mManager->newSoundSpecific(1, 2, answers.group(), tag(0)); }},
        {"specific, only a waiting sound", [&] { mManager->newSoundSpecific(3, 0, answers.group(), tag(0)); }},
        {"from group, missing group", [&] { mManager->newSoundFromGroup(9, answers.group(), tag(0)); }},
        {"from group, no available sound", [&] { mManager->newSoundFromGroup(3, answers.group(), tag(0)); }},
        {"play specific, past the end", [&] { mManager->playSoundSpecific(1, 7, 1.0f); }},
        {"play specific with pitch, negative", [&] { mManager->playSoundSpecific(1, -2, 1.0f, 1.0f); }},
        {"play from group, no available sound", [&] { mManager->playSoundFromGroup(3, 1.0f, 1.0f); }},
        {"play from group, missing group", [&] { mManager->playSoundFromGroup(-4, 1.0f, 1.0f); }},
    };
    // The rows merely store their requests, which run in the loop below, so this total is taken
    // before the first of them.
    int const before = reads();
    for (Row const& row : rows) {
        row.request();
        EXPECT_TRUE(answers.got.empty()) << row.what;
        EXPECT_TRUE(mManager->getPendingSoundCount() == 0) << row.what;
        EXPECT_TRUE(mMedia.mCalls.empty()) << row.what;
        EXPECT_EQ(before, reads()) << row.what;
    }
    // Nothing left behind blocks a real request.
    mManager->newSoundSpecific(1, 0, answers.group(), tag(1));
    EXPECT_EQ(1u, answers.got.size());
}

TEST_F(SoundRequestTest, NewSoundFromGroup_DrawsTheIndexWithRand)
{
    twoEffects();
    // The same file added twice takes a second place in the group. Group 1 now has three sounds,
    // hence the remainder by 3 below.
    mManager->addSound(1, "/fx/a.raw", false, 0.5f, false, false, false);
    for (unsigned seed : {1u, 2u, 3u, 11u, 40u}) {
        std::srand(seed);
        int const expected = std::rand() % 3;
        // Seeding again rewinds the sequence, so the manager draws the very number that `expected`
        // was computed from. Another call of rand before the manager's own draw would shift the
        // result and break this test.
        std::srand(seed);
        Answers answers;
        mManager->newSoundFromGroup(1, answers.group(), tag(0));
        ASSERT_EQ(1u, answers.got.size()) << seed;
        EXPECT_EQ(expected, answers.got[0].index) << seed;
    }
}

TEST_F(SoundRequestTest, RequestsWaitingOnOneRead_AreAllAnsweredInRequestOrder)
{
    twoEffects();
    HoldingHandler holding;
    Answers answers;
    mManager->newSoundSpecific(1, 0, answers.group(), tag(1));
    // A request without a callback still waits its turn and counts as pending, but there is nobody
    // to tell. That is why 2 is absent from the order checked below.
    mManager->newSoundSpecific(1, 0, SharedPtr<Callback>(), tag(2));
    mManager->newSoundSpecific(1, 0, answers.group(), tag(3));
    mManager->newSoundSpecific(1, 1, answers.group(), tag(4));
    EXPECT_TRUE(answers.got.empty());
    // One read per sound, however many wait on it.
    EXPECT_EQ(2u, holding.held.size());
    // Pending sounds are counted per request, so the four requests give 4, although they wait on
    // just two reads.
    EXPECT_EQ(4u, mManager->getPendingSoundCount());
    holding.release();
    EXPECT_EQ((std::vector<int>{1, 3, 4}), answers.order());
    // Two requests that waited on the same read still get separate instances.
    EXPECT_NE(answers.got[0].instance.get(), answers.got[1].instance.get());
    EXPECT_EQ("aaaa", bytes(answers.got[1].instance));
    EXPECT_EQ("bbbb", bytes(answers.got[2].instance));
    EXPECT_TRUE(mManager->getPendingSoundCount() == 0);
}

TEST_F(SoundRequestTest, AnswerThatAsksForItsSoundAgain_IsServedAndTheRestOfTheRoundToo)
{
    twoEffects();
    HoldingHandler holding;
    Answers answers;
    // This step runs inside the answer to tag 1, while tag 2 is still waiting for its turn.
    answers.inside = [&] {
        // Within the answer: the sound is loaded now, so this one answers at once.
        mManager->newSoundSpecific(1, 0, answers.group(), tag(9));
        // And a request that drops every sound must not spoil the answers still due.
        mManager->unloadAllSounds();
    };
    mManager->newSoundSpecific(1, 0, answers.group(), tag(1));
    mManager->newSoundSpecific(1, 0, answers.group(), tag(2));
    // The read answers tag 1, whose inner step gets tag 9 answered on the spot and then unloads
    // everything. Tag 2 comes last and must still receive the data that was read, which gives the
    // order 1, 9, 2.
    holding.release();
    EXPECT_EQ((std::vector<int>{1, 9, 2}), answers.order());
    EXPECT_EQ("aaaa", bytes(answers.got[2].instance));
    EXPECT_EQ(0, answers.got[2].index);
    EXPECT_TRUE(mManager->getPendingSoundCount() == 0);
}

TEST_F(SoundRequestTest, GroupDeclaredAnewWhileARead_WaitsAnswersWithTheSoundThereNow)
{
    twoEffects();
    HoldingHandler holding;
    Answers answers;
    mManager->newSoundSpecific(1, 0, answers.group(), tag(1));
    // Index 0 of group 1 stood for a.raw when the request was made and stands for b.raw once the
    // next line has run. A pending request is thus tied to its group and index, not to the file it
    // first asked for.
    mManager->unloadAllSounds();
    mManager->addSound(1, "/fx/b.raw", false, 1.0f, false, false, false);
    holding.release();
    // One answer, with the content of b.raw. The late bytes of a.raw must end up neither in the
    // answer nor in the resource of the newly declared sound.
    ASSERT_EQ(1u, answers.got.size());
    EXPECT_EQ("bbbb", bytes(answers.got[0].instance));
    EXPECT_EQ("bbbb", std::string(mManager->getSoundGroups().at(1).available[0].resource->getData(), 4));
    EXPECT_TRUE(mManager->getPendingSoundCount() == 0);
    EXPECT_TRUE(mLog.contains("now holds /fx/b.raw"));
}

TEST_F(SoundRequestTest, PlayOnceForms_StartTheSoundAndLetTheInstanceGo)
{
    struct Row {
        char const* what;
        bool loop;
        // The manager is a parameter because each row fetches it again after a reset; a pointer
        // captured while the table is built could be out of date by then.
        std::function<void(SoundManager*)> play;
        std::vector<std::string> calls;
    };
    // A looping sound is fed in chunks of 6144 bytes.
    std::string const chunk(6144, 'x');
    // Double literals, as game code passes them.
    std::vector<Row> rows = {
        {"specific", false, [](SoundManager* m) { m->playSoundSpecific(1, 0, 1.0); }, {"PlayBuffer 2"}},
        {"specific with pitch", false, [](SoundManager* m) { m->playSoundSpecific(1, 0, 0.5f, 2.0f); },
         {"PlayBuffer 2"}},
        {"from group", false, [](SoundManager* m) { m->playSoundFromGroup(1, 1.0, 1.0); }, {"PlayBuffer 2"}},
        {"file", false, [](SoundManager* m) { m->playSoundFile("/fx/s.raw", 1.0, 1.0, false); }, {"PlayBuffer 2"}},
        // Released at once, a looping instance stops what it started.
        {"specific, looping", true, [](SoundManager* m) { m->playSoundSpecific(1, 0, 1.0f); },
         {"PlayBuffer 2", "Stop 2"}},
    };
    for (Row const& row : rows) {
        // Rows add their sound to group 1 and play index 0. That is the sound of this row only if
        // nothing remains from the row before, so the state is reset and the manager fetched
        // again.
        TestSupport::ChannelTableScope::reset();
        mManager = SoundManager::getInstancePtr();
        mDir->write("/fx/s.raw", chunk);
        mManager->addSound(1, "/fx/s.raw", row.loop, 1.0f, false, false, false);
        mMedia.mCalls.clear();
        row.play(mManager);
        EXPECT_EQ(row.calls, mMedia.summary()) << row.what;
        // A sound that plays once goes on after its instance is gone, so its channel is still in
        // use here. The looping one was stopped together with its instance and has given its
        // channel back.
        EXPECT_EQ(row.loop ? CHANNEL_FREE : CHANNEL_PLAYING, _getChannelStatus(2)) << row.what;
        ASSERT_FALSE(mMedia.mCalls.empty()) << row.what;
        EXPECT_EQ(6144u, mMedia.mCalls[0].length) << row.what;
        EXPECT_TRUE(mManager->getPendingSoundCount() == 0 && mManager->getPendingFileCount() == 0) << row.what;
    }
}

TEST_F(SoundRequestTest, VoiceSounds_DoNotStartWhileVoicesAreBlocked)
{
    // The subtitle id is the bare file name without folder and extension, so line_1.raw finds the
    // subtitle line_1.
    mDir->write("/vo/line_1.raw", "vvvv");
    subtitle("line_1");
    struct Row {
        char const* what;
        bool blocked;
        std::function<void(SoundManager*)> play;
        std::vector<std::string> calls;
        std::vector<std::string> shown;
    };
    // Voice sounds go out on channel 1 and effects on channel 2. A blocked voice must leave both
    // lists empty: no media call and no subtitle.
    std::vector<Row> rows = {
        {"file, blocked", true, [](SoundManager* m) { m->playSoundFile("/vo/line_1.raw", 1.0f, 1.0f, true); }, {}, {}},
        {"file", false, [](SoundManager* m) { m->playSoundFile("/vo/line_1.raw", 1.0f, 1.0f, true); },
         {"PlayBuffer 1"}, {"line_1"}},
        {"group, blocked", true, [](SoundManager* m) { m->playSoundSpecific(5, 0, 1.0f); }, {}, {}},
        {"group", false, [](SoundManager* m) { m->playSoundSpecific(5, 0, 1.0f); }, {"PlayBuffer 1"}, {"line_1"}},
        // The same file read as an effect: no voice gate, no subtitle.
        {"file as effect, blocked", true,
         [](SoundManager* m) { m->playSoundFile("/vo/line_1.raw", 1.0f, 1.0f, false); }, {"PlayBuffer 2"}, {}},
    };
    for (Row const& row : rows) {
        TestSupport::ChannelTableScope::reset();
        mManager = SoundManager::getInstancePtr();
        mManager->addSound(5, "/vo/line_1.raw", false, 1.0f, false, false, true);
        // Has to follow addSound, since it fills in the ids of sounds that are already in their
        // groups.
        mManager->initDefaultSubtitleText();
        mShown.clear();
        installSubtitleHook();
        // The flag and the subtitle hook are both members of the manager, so they are set for each
        // row on the instance just fetched.
        mManager->mVoicesBlocked = row.blocked;
        mMedia.mCalls.clear();
        row.play(mManager);
        EXPECT_EQ(row.calls, mMedia.summary()) << row.what;
        EXPECT_EQ(row.shown, mShown) << row.what;
    }
}

TEST_F(SoundRequestTest, GetSoundFile_AnswersWithTheNameAsAskedAndKeepsAnEntryPerRead)
{
    mDir->write("/vo/hello.raw", "hi");
    subtitle("hello");
    Answers answers;
    mManager->getSoundFile("/vo/hello.raw", answers.file(), tag(3), true);
    // The first request is already answered at this point, so this one cannot join its read and
    // starts another.
    mManager->getSoundFile("/vo/hello.raw", answers.file(), tag(4), false);
    ASSERT_EQ(2u, answers.got.size());
    for (Answer const& got : answers.got) {
        EXPECT_EQ("/vo/hello.raw", got.filename);
        EXPECT_EQ("hi", bytes(got.instance));
        // A sound asked for by file name has no declaration in a group, so full volume and single
        // playback apply.
        EXPECT_FLOAT_EQ(1.0f, got.instance->getStoredVolume());
        EXPECT_EQ(SoundEffectInstance::PLAY_ONCE, got.instance->getPlayMode());
    }
    EXPECT_EQ((std::vector<int>{3, 4}), answers.order());
    // The voice flag decides both the kind of the instance and whether a subtitle is looked up.
    // The same file gives "hello" as a voice and an empty id as an effect.
    EXPECT_EQ(SoundEffectInstance::CGT_VOICE, answers.got[0].instance->getKind());
    EXPECT_EQ("hello", answers.got[0].instance->getSubtitleId());
    EXPECT_EQ(SoundEffectInstance::CGT_EFFECTS, answers.got[1].instance->getKind());
    EXPECT_EQ("", answers.got[1].instance->getSubtitleId());
    // Never cached: each request read the file and left its own entry.
    ASSERT_EQ(2u, mManager->getSoundFiles().size());
    EXPECT_TRUE(mManager->getSoundFiles().front().isVoice);
    EXPECT_FALSE(mManager->getSoundFiles().back().isVoice);
    EXPECT_NE(mManager->getSoundFiles().front().resource.get(), mManager->getSoundFiles().back().resource.get());
    EXPECT_TRUE(mManager->getPendingFileCount() == 0);
}

TEST_F(SoundRequestTest, GetSoundFile_ReadsTheLanguageFolderFirstAndThePlainFileWhenItIsMissing)
{
    struct Row {
        Language language;
        bool localFileExists;
        std::string data;
        std::string pathRead;
    };
    // The second row covers the fallback to the plain file. In the third the fr file exists, but
    // German has no folder mapped to it, so the plain file is read all the same.
    std::vector<Row> rows = {
        {LANGUAGE_FRENCH_NTSC, true, "french", "/dir/sub/fr/name.raw"},
        {LANGUAGE_FRENCH_NTSC, false, "plain", "/dir/sub/name.raw"},
        {LANGUAGE_GERMAN, true, "plain", "/dir/sub/name.raw"},
    };
    mDir->write("/dir/sub/name.raw", "plain");
    for (Row const& row : rows) {
        // A new manager starts with an empty list of sound files, so the single entry checked
        // below belongs to this row.
        SoundManager::teardown();
        mManager = SoundManager::getInstancePtr();
        TextManager::setCurrentLanguage(row.language);
        mapFrenchToFr();
        // Deletes the French file an earlier row may have left, or the fallback row would find it.
        // On the first pass there is nothing to delete and the failed call has no effect.
        std::remove(mDir->file("/dir/sub/fr/name.raw").c_str());
        if (row.localFileExists)
            mDir->write("/dir/sub/fr/name.raw", "french");
        Answers answers;
        mManager->getSoundFile("/dir/sub/name.raw", answers.file(), tag(1), false);
        ASSERT_EQ(1u, answers.got.size()) << row.pathRead;
        EXPECT_EQ(row.data, bytes(answers.got[0].instance)) << row.pathRead;
        // The answer keeps the name that was asked for, so the caller can recognise its request,
        // while the manager's own entry records the path that was really read.
        EXPECT_EQ("/dir/sub/name.raw", answers.got[0].filename) << row.pathRead;
        ASSERT_EQ(1u, mManager->getSoundFiles().size()) << row.pathRead;
        EXPECT_EQ(row.pathRead, mManager->getSoundFiles().front().filename) << row.pathRead;
        EXPECT_TRUE(mManager->getPendingFileCount() == 0) << row.pathRead;
    }
}

TEST_F(SoundRequestTest, GetSoundFile_OfAMissingFileAnswersSilentlyAndBlocksNoLaterRead)
{
    Answers answers;
    mManager->getSoundFile("/vo/late.raw", answers.file(), tag(1), true);
    // A failed read still answers, so a caller waiting for its sound is not left hanging.
    ASSERT_EQ(1u, answers.got.size());
    EXPECT_EQ("<none>", bytes(answers.got[0].instance));
    EXPECT_TRUE(mLog.contains("/vo/late.raw"));
    // The pending entry has to go even though the read failed. Requests for a name that is already
    // being read join that read, so a leftover entry would leave the next request waiting on a
    // read that is over.
    EXPECT_TRUE(mManager->getPendingFileCount() == 0);
    mDir->write("/vo/late.raw", "here");
    mManager->getSoundFile("/vo/late.raw", answers.file(), tag(2), true);
    ASSERT_EQ(2u, answers.got.size());
    EXPECT_EQ("here", bytes(answers.got[1].instance));
}

TEST_F(SoundRequestTest, FileRequestsWaitingOnOneRead_AreAllAnsweredAndAnAnswerMayAskAgain)
{
    mDir->write("/fx/s.raw", "ss");
    HoldingHandler holding;
    Answers answers;
    // Asks for the same file from within the answer to tag 1, while tag 2 of the same round has
    // not been answered yet.
    answers.inside = [&] { mManager->getSoundFile("/fx/s.raw", answers.file(), tag(9), false); };
    mManager->getSoundFile("/fx/s.raw", answers.file(), tag(1), false);
    mManager->getSoundFile("/fx/s.raw", answers.file(), tag(2), true);
    EXPECT_EQ(1u, holding.held.size());
    EXPECT_TRUE(answers.got.empty());
    holding.release();
    // The request made inside the first answer gets a read and an answer of its own.
    EXPECT_EQ((std::vector<int>{1, 9, 2}), answers.order());
    for (Answer const& got : answers.got)
        EXPECT_EQ("ss", bytes(got.instance));
    // The voice flag of the read is the first request's.
    EXPECT_EQ(SoundEffectInstance::CGT_EFFECTS, answers.got[2].instance->getKind());
    // Three answers but two entries: tags 1 and 2 shared the held read, and tag 9 caused the
    // second one.
    EXPECT_EQ(2u, mManager->getSoundFiles().size());
    EXPECT_TRUE(mManager->getPendingFileCount() == 0);
}

TEST_F(SoundRequestTest, DirectRead_TakesOverTheDeliveredBuffer)
{
    Answers answers;
    {
        // The request waits on a read that the test answers by hand.
        HoldingHandler holding;
        mManager->getSoundFile("/fx/x.raw", answers.file(), tag(1), false);
        ASSERT_EQ(1u, holding.held.size());
    }
    // The handler has left its scope without releasing the read, so the request is still pending
    // and the call below can answer it.
    ASSERT_EQ(1u, mManager->getPendingFileCount());
    PropertyList readData;
    // The name matches the pending request, which is how the delivered data reaches the right
    // answer. The voice flag is 0, as in the request.
    readData.setValueForKey("filename", Property("/fx/x.raw"));
    readData.setValueForKey("is_vo", Property(0));
    // Allocated on the heap because the resource takes the buffer over; an array on the stack
    // could not be handed on like this.
    char* buffer = new char[3]{'x', 'y', 'z'};
    FileManager::ReadFileCallbackParameters read{"/fx/x.raw", buffer, 3, "", "FILE_SYSTEM", &readData};
    mManager->_loadSoundFileDirectRead(&read);
    // The resource owns it now; the record no longer does.
    EXPECT_EQ(nullptr, read.buffer);
    ASSERT_EQ(1u, answers.got.size());
    // Compares addresses, not content, so it fails if the data is copied on the way.
    EXPECT_EQ(buffer, answers.got[0].instance->getResource()->getData());
    EXPECT_EQ("xyz", bytes(answers.got[0].instance));
}

TEST_F(SoundRequestTest, InitDefaultSubtitleText_NamesOnlyVoiceSoundsWithASubtitle)
{
    struct Row {
        std::string filename;
        bool isVoice;
        std::string subtitleId;
    };
    // The id is the part after the last slash, without the last extension: a.b.raw gives a.b, and
    // a name without a dot is used whole. The empty ids stand for a voice without a subtitle, one
    // with a subtitle in French alone, and an effect whose name does have a subtitle.
    std::vector<Row> rows = {
        {"/vo/intro_1.raw", true, "intro_1"},
        {"/vo/deep/a.b.raw", true, "a.b"},
        {"/vo/bare", true, "bare"},
        {"/vo/untitled.raw", true, ""},
        {"/vo/french_only.raw", true, ""},
        {"/fx/intro_2.raw", false, ""},
    };
    for (char const* id : {"intro_1", "a.b", "bare", "intro_2"})
        subtitle(id);
    subtitle("french_only", LANGUAGE_FRENCH_NTSC);
    for (Row const& row : rows) {
        mDir->write(row.filename, "x");
        mManager->addSound(2, row.filename, false, 1.0f, false, false, row.isVoice);
    }
    // The file is never written, so this sound stays on the waiting list. Its subtitle exists, yet
    // the id remains empty because just the available sounds are named.
    mManager->addSound(2, "/vo/waiting.raw", false, 1.0f, false, false, true);
    subtitle("waiting");
    mManager->initDefaultSubtitleText();
    std::vector<SoundManager::SoundInfo> const& sounds = mManager->getSoundGroups().at(2).available;
    // The loop below pairs rows and sounds by position, which holds only if all the row files were
    // found and kept their order.
    ASSERT_EQ(rows.size(), sounds.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].subtitleId, sounds[i].subtitleId) << rows[i].filename;
    ASSERT_EQ(1u, mManager->getSoundGroups().at(2).waiting.size());
    EXPECT_EQ("", mManager->getSoundGroups().at(2).waiting[0].subtitleId);

    // The id travels with the instances and reaches the hook when one starts.
    installSubtitleHook();
    mManager->playSoundSpecific(2, 0, 1.0f);
    EXPECT_EQ((std::vector<std::string>{"intro_1"}), mShown);
}

TEST_F(SoundRequestTest, PreloadSoundGroup_ReadsTheSoundsNotYetLoaded)
{
    twoEffects();
    Answers answers;
    mManager->newSoundSpecific(1, 1, answers.group(), tag(0));
    // Remembered so that the check after the preload can tell whether the loaded sound was left
    // alone or replaced by a second read.
    SoundResource* loaded = mManager->getSoundGroups().at(1).available[1].resource.get();
    int const before = reads();
    mManager->preloadSoundGroup(1);
    EXPECT_EQ(before + 1, reads());
    EXPECT_EQ("aaaa", std::string(mManager->getSoundGroups().at(1).available[0].resource->getData(), 4));
    EXPECT_EQ(loaded, mManager->getSoundGroups().at(1).available[1].resource.get());
    // Unknown and negative groups are ignored and cause no read.
    mManager->preloadSoundGroup(7);
    mManager->preloadSoundGroup(-1);
    EXPECT_EQ(before + 1, reads());
    EXPECT_TRUE(mManager->getPendingSoundCount() == 0);
}

// A sound file is whole 16-bit samples: an empty or cut one is named when it
// is read, whichever way it is asked for, and still answers its request.
TEST_F(SoundRequestTest, AnEmptyOrCutSoundFileIsNamedWhenRead)
{
    struct Case {
        char const* bytes;
        char const* said;
    };
    // Three bytes make one whole two-byte sample and one byte left over, which is the byte the
    // message speaks of.
    for (Case const& c : {Case{"", "is empty (0 bytes); it plays nothing"},
                          Case{"abc", "is cut short (3 bytes, not whole 16-bit samples); its last byte is not played"}}) {
        SCOPED_TRACE(c.said);
        // Clears the sound of the previous case, so that index 0 is the file just written. On the
        // first pass the group does not exist yet, and the call has to cope with that.
        mManager->removeGroup(3);
        mDir->write("/fx/bad.raw", c.bytes);
        mDir->write("/vo/bad.raw", c.bytes);
        mManager->addSound(3, "/fx/bad.raw", false, 0.5f, false, false, false);
        // Starts after addSound, so the messages counted below come from the two reads and not
        // from declaring the sound.
        TestSupport::LogCapture log;
        Answers answers;
        mManager->newSoundSpecific(3, 0, answers.group(), tag(1));
        mManager->getSoundFile("/vo/bad.raw", answers.file(), tag(2), true);
        ASSERT_EQ(2u, answers.got.size());
        // One message for each of the two ways of asking, and nothing else at warning level or
        // above.
        EXPECT_EQ(2u, log.countAtLeast(Tavrin::Logger::LOG_WARNING)) << log.text();
        EXPECT_TRUE(log.contains("fx/bad.raw " + std::string(c.said))) << log.text();
        EXPECT_TRUE(log.contains("vo/bad.raw " + std::string(c.said))) << log.text();
    }
}
