/*
 * Checks the table that tracks eight media channels: 0 for music, 1 for voice and 2 to 7 for
 * effects. A caller looks for a free effect channel, marks its status and, for a loop, registers
 * the sound's data; playBufferOnChannel() then hands over one chunk per request and moves the
 * channel's offset on. The pause, resume and stop operations over many channels work from the same
 * statuses and leave channel 0 alone. The table is shared state, so the fixture opens a table
 * scope around each test, while a call log stands between the table and the platform.
 */
#include "engine/sound/ChannelTable.h"

#include "support/ChannelTableScope.h"
#include "support/LogCapture.h"
#include "support/MediaCallLog.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

using namespace Tavrin;
using TestSupport::MediaCallLog;

namespace {

class ChannelTableTest : public ::testing::Test {
protected:
    void SetUp() override { mTable.reset(new TestSupport::ChannelTableScope()); }
    // The table scope is released here, while the call log and the log capture still exist, since
    // members are destroyed after TearDown. Calls or messages made on release still find both in
    // place.
    void TearDown() override { mTable.reset(); }

    void setStatuses(std::vector<ChannelState> const& statuses)
    {
        for (size_t i = 0; i < statuses.size(); ++i)
            _setChannelStatus(static_cast<OVTV_CHANNEL>(i), statuses[i]);
    }
    std::vector<ChannelState> statuses() const
    {
        std::vector<ChannelState> found;
        for (OVTV_CHANNEL channel = 0; channel < CHANNEL_TABLE_SIZE; ++channel)
            found.push_back(_getChannelStatus(channel));
        return found;
    }
    // Clearing comes first because registering a buffer does not rewind the offset, and because
    // the clear also lowers the channel's ignore flag. The table keeps the pointer it is given, so
    // `data` must stay alive and unresized while the channel is fed.
    void registerLoop(OVTV_CHANNEL channel, std::vector<char> const& data)
    {
        _clearChannelSoundResource(channel);
        _setChannelSoundBuffer(channel, data.data(), static_cast<uint32_t>(data.size()));
    }
    // Feeds the channel's loop `chunks` times, so its offset moves on as the
    // platform's requests move it; the calls are not kept.
    void feed(OVTV_CHANNEL channel, int chunks)
    {
        // A failed ASSERT leaves this helper but not the test that called it, and the log is then
        // not emptied.
        for (int i = 0; i < chunks; ++i)
            ASSERT_EQ(0, playBufferOnChannel(channel));
        mMedia.mCalls.clear();
    }
    // The statuses as the last pause-all found them, channel by channel.
    std::vector<ChannelState> snapshot() const
    {
        std::vector<ChannelState> found;
        for (OVTV_CHANNEL channel = 0; channel < CHANNEL_TABLE_SIZE; ++channel)
            found.push_back(_getChannelStatusSnap(channel));
        return found;
    }
    // Offsets into the registered data of every chunk handed to the platform.
    std::vector<long> fedOffsets(char const* data) const
    {
        std::vector<long> found;
        for (MediaCallLog::Call const& call : mMedia.named("PlayBuffer")) {
            EXPECT_EQ(SOUND_CHUNK_BYTES, call.length);
            // The subtraction has a meaning only when the chunk lies inside `data`, so the log
            // must hold no chunks of another sound when this is called.
            found.push_back(static_cast<char const*>(call.bytes) - data);
        }
        return found;
    }

    MediaCallLog mMedia;
    TestSupport::LogCapture mLog;
    std::unique_ptr<TestSupport::ChannelTableScope> mTable;
};

// One-letter names let eight statuses stand side by side in the tables below, where the position
// in a list is the channel number.
const ChannelState F = CHANNEL_FREE;
const ChannelState P = CHANNEL_PLAYING;
const ChannelState Z = CHANNEL_PAUSED;

} // namespace

TEST_F(ChannelTableTest, Reset_LeavesEveryChannelFreeWithNothingRegistered)
{
    std::vector<char> data(2 * SOUND_CHUNK_BYTES);
    setStatuses({P, Z, P, Z, P, Z, P, Z});
    registerLoop(4, data);
    // One chunk moves the offset off zero, so the check after the reset can tell a rewound offset
    // from one that was never used.
    feed(4, 1);
    ASSERT_EQ(SOUND_CHUNK_BYTES, _getChannelOffset(4));
    _soundCallToBeIgnored[5] = true;
    _setCurrentMusicTrack("/Varno/Music/a.wav");

    _resetChannelTable();

    for (OVTV_CHANNEL channel = 0; channel < CHANNEL_TABLE_SIZE; ++channel) {
        EXPECT_EQ(CHANNEL_FREE, _getChannelStatus(channel));
        EXPECT_EQ(nullptr, _getChannelSoundBuffer(channel));
        EXPECT_EQ(0u, _getChannelSoundBufferSize(channel));
        EXPECT_EQ(0u, _getChannelOffset(channel));
        EXPECT_FALSE(_isSoundCallToBeIgnored(channel));
    }
    // The music track belongs to no channel, and a reset leaves it as it was.
    EXPECT_EQ("/Varno/Music/a.wav", _getCurrentMusicTrack());
    // Each effect slot hands out its own channel number.
    for (OVTV_CHANNEL channel = 2; channel < CHANNEL_TABLE_SIZE; ++channel) {
        EXPECT_EQ(channel, _getFreeChannel());
        // The search goes by status, so each channel has to be marked as taken before the next
        // call can return the following number.
        _setChannelStatus(channel, CHANNEL_PLAYING);
    }
}

TEST_F(ChannelTableTest, ChannelsOutsideTheTable_ReadAsNoChannelAndChangeNothing)
{
    std::vector<char> data(SOUND_CHUNK_BYTES);
    setStatuses({P, P, P, P, P, P, P, P});
    // Channel numbers are signed, so both ends need a check. 8 is the first number past the table,
    // and the two extremes would upset a check that does arithmetic on the number before comparing
    // it.
    for (OVTV_CHANNEL channel : {NO_CHANNEL, 8, 9, 100, -2, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(CHANNEL_NONE, _getChannelStatus(channel));
        EXPECT_EQ(nullptr, _getChannelSoundBuffer(channel));
        EXPECT_EQ(0u, _getChannelSoundBufferSize(channel));
        // A channel outside the table reads as ignored, the answer that means "do not feed", even
        // after the setter was told false.
        EXPECT_TRUE(_isSoundCallToBeIgnored(channel));
        _setChannelStatus(channel, CHANNEL_FREE);
        _setSoundCallToBeIgnored(channel, false);
        _clearChannelSoundResource(channel);
        EXPECT_EQ(-1, playBufferOnChannel(channel));
    }
    // Each pass tried to set a channel free, so a write that landed inside the table would show up
    // as a status other than playing.
    EXPECT_EQ(std::vector<ChannelState>(8, P), statuses());
    EXPECT_TRUE(mMedia.mCalls.empty());
    EXPECT_TRUE(mLog.contains("media channel 8 is not one of the table's 0 to 7"));
    // Channel 8 gets a message but -1 gets none.
    EXPECT_FALSE(mLog.contains("media channel -1 "));
}

TEST_F(ChannelTableTest, ChannelsInTheTable_StoreWhatTheSettersGive)
{
    std::vector<char> data(SOUND_CHUNK_BYTES * 2);
    registerLoop(6, data);
    feed(6, 1);
    _setChannelStatus(6, CHANNEL_PAUSED);
    _setSoundCallToBeIgnored(6, true);
    EXPECT_EQ(CHANNEL_PAUSED, _getChannelStatus(6));
    EXPECT_EQ(data.data(), _getChannelSoundBuffer(6));
    EXPECT_EQ(2 * SOUND_CHUNK_BYTES, _getChannelSoundBufferSize(6));
    EXPECT_TRUE(_isSoundCallToBeIgnored(6));

    ASSERT_EQ(SOUND_CHUNK_BYTES, _getChannelOffset(6));
    // Clearing drops the buffer, its size, the offset and the ignore flag, but not the status:
    // channel 6 is still paused afterwards. Freeing a channel therefore takes a separate status
    // call.
    _clearChannelSoundResource(6);
    EXPECT_EQ(nullptr, _getChannelSoundBuffer(6));
    EXPECT_EQ(0u, _getChannelSoundBufferSize(6));
    EXPECT_EQ(0u, _getChannelOffset(6));
    EXPECT_FALSE(_isSoundCallToBeIgnored(6));
    EXPECT_EQ(CHANNEL_PAUSED, _getChannelStatus(6));
}

TEST_F(ChannelTableTest, CurrentMusicTrack_IsTheTablesOwnCopy)
{
    {
        std::string path = "/Varno/Music/title.wav";
        _setCurrentMusicTrack(path);
        // The caller's string is changed and then destroyed at the end of the block. A table that
        // kept a pointer or reference would read "/Xarno" or released memory.
        path[1] = 'X';
    }
    EXPECT_EQ("/Varno/Music/title.wav", _getCurrentMusicTrack());
}

TEST_F(ChannelTableTest, FreeChannel_IsTheLowestFreeEffectChannel)
{
    struct Row {
        std::vector<ChannelState> statuses;
        OVTV_CHANNEL expected;
    };
    // A paused channel counts as taken, just like a playing one. In the row with 4 and 7 both free
    // the answer is 4, and when 2 to 7 are taken a free music or voice channel is not offered
    // instead.
    std::vector<Row> rows = {
        {{F, F, F, F, F, F, F, F}, 2},
        {{P, P, F, F, F, F, F, F}, 2}, // music and voice never count
        {{F, F, P, F, F, F, F, F}, 3},
        {{F, F, Z, P, F, F, F, F}, 4},
        {{F, F, P, P, P, P, P, F}, 7},
        {{F, F, P, Z, F, P, Z, F}, 4},
        {{F, F, P, P, P, P, P, P}, NO_CHANNEL},
        {{F, F, Z, Z, Z, Z, Z, Z}, NO_CHANNEL},
        {{F, F, P, Z, P, Z, P, Z}, NO_CHANNEL},
    };
    for (Row const& row : rows) {
        setStatuses(row.statuses);
        EXPECT_EQ(row.expected, _getFreeChannel());
    }
}

TEST_F(ChannelTableTest, SevenEffectRequests_TheSeventhWaitsForTheFirstChannelToFree)
{
    std::vector<OVTV_CHANNEL> claimed;
    for (int i = 0; i < 6; ++i) {
        OVTV_CHANNEL channel = _getFreeChannel();
        claimed.push_back(channel);
        _setChannelStatus(channel, i % 2 ? CHANNEL_PAUSED : CHANNEL_PLAYING);
    }
    EXPECT_EQ((std::vector<OVTV_CHANNEL>{2, 3, 4, 5, 6, 7}), claimed);
    EXPECT_EQ(NO_CHANNEL, _getFreeChannel());
    // Channel 5 is freed before 3, yet 3 is handed out: the choice goes by number, not by which
    // has been free longest.
    _setChannelStatus(5, CHANNEL_FREE);
    _setChannelStatus(3, CHANNEL_FREE);
    EXPECT_EQ(3, _getFreeChannel());
}

TEST_F(ChannelTableTest, LoopingSound_IsFedInWholeChunksFromTheStartAgain)
{
    struct Row {
        uint32_t size;
        int requests;
        std::vector<long> expectedOffsets;
    };
    uint32_t const C = SOUND_CHUNK_BYTES;
    // A chunk is 6144 bytes and is handed over only if it fits whole. With 3 * C + 100 bytes the
    // offset reaches 18432, where 100 bytes remain, so the next request starts at 0. With 2 * C -
    // 1 bytes a second chunk would end at 12288, one byte past the end, so offset 0 repeats.
    std::vector<Row> rows = {
        {3 * C, 5, {0, 6144, 12288, 0, 6144}},
        {3 * C + 100, 4, {0, 6144, 12288, 0}}, // the last 100 bytes never play
        {C, 3, {0, 0, 0}},
        {C + 1, 3, {0, 0, 0}},
        {2 * C - 1, 2, {0, 0}},
        {C - 1, 3, {}}, // shorter than one chunk: never starts
        {0, 1, {}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.size);
        mMedia.mCalls.clear();
        std::vector<char> data(row.size);
        registerLoop(3, data);
        // A sound without one whole chunk gives -1 on each request, and the platform is not
        // called.
        int expectedResult = row.expectedOffsets.empty() ? -1 : 0;
        for (int i = 0; i < row.requests; ++i)
            EXPECT_EQ(expectedResult, playBufferOnChannel(3));
        EXPECT_EQ(row.expectedOffsets, fedOffsets(data.data()));
        for (MediaCallLog::Call const& call : mMedia.mCalls)
            EXPECT_EQ(3, call.channel);
    }
}

TEST_F(ChannelTableTest, OffsetBeyondTheSound_StartsAgainAtZero)
{
    std::vector<char> longer(6 * SOUND_CHUNK_BYTES);
    registerLoop(2, longer);
    // Five chunks leave the offset at 30720. feed() also empties the log, so the offsets read
    // further down belong to the second sound alone.
    feed(2, 5);
    // A shorter sound registered without a clear finds the offset past its end.
    std::vector<char> data(2 * SOUND_CHUNK_BYTES);
    _setChannelSoundBuffer(2, data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_EQ(5 * SOUND_CHUNK_BYTES, _getChannelOffset(2));
    // 30720 lies past the 12288 bytes now registered, so the chunk at 0 goes out and the offset
    // becomes 6144, not 36864.
    EXPECT_EQ(0, playBufferOnChannel(2));
    EXPECT_EQ((std::vector<long>{0}), fedOffsets(data.data()));
    EXPECT_EQ(SOUND_CHUNK_BYTES, _getChannelOffset(2));
}

TEST_F(ChannelTableTest, ChunkThePlatformRefuses_IsOfferedAgainAndLogged)
{
    std::vector<char> data(3 * SOUND_CHUNK_BYTES);
    registerLoop(4, data);
    EXPECT_EQ(0, playBufferOnChannel(4));
    mMedia.fail("PlayBuffer", 1);
    EXPECT_EQ(-1, playBufferOnChannel(4));
    // The offset moves on after the platform accepts a chunk, not before. A refused chunk is
    // offered again, so the loop has no gap. The log keeps refused calls too, which is why 6144
    // appears twice in the list below.
    EXPECT_EQ(SOUND_CHUNK_BYTES, _getChannelOffset(4));
    EXPECT_EQ(0, playBufferOnChannel(4));
    EXPECT_EQ((std::vector<long>{0, 6144, 6144}), fedOffsets(data.data()));
    EXPECT_TRUE(mLog.contains("media channel 4 refused the chunk at offset 6144"));
}

TEST_F(ChannelTableTest, IgnoredChannel_IsNotFed)
{
    std::vector<char> data(2 * SOUND_CHUNK_BYTES);
    registerLoop(5, data);
    // The flag is raised after registering, because registerLoop() clears the channel and would
    // lower it again.
    _soundCallToBeIgnored[5] = true;
    EXPECT_EQ(-1, playBufferOnChannel(5));
    EXPECT_TRUE(mMedia.mCalls.empty());
    EXPECT_EQ(0u, _getChannelOffset(5));
}

// One pass of an all-channel operation: statuses before, the channels whose
// platform call fails, statuses after and the calls made.
struct AllChannelsRow {
    std::vector<ChannelState> before;
    // A failing channel still has its call in `calls`, but its status in `after` is the one it had
    // before.
    std::vector<OVTV_CHANNEL> failing;
    std::vector<ChannelState> after;
    std::vector<std::string> calls;
};

TEST_F(ChannelTableTest, PauseAll_PausesPlayingVoiceAndEffectChannels)
{
    // In the first row channels 1, 2, 5 and 7 are playing and get a call; channel 4 is paused
    // already and gets none. In the last row the call for channel 3 fails, so it stays listed as
    // playing, and channel 2 is paused all the same.
    std::vector<AllChannelsRow> rows = {
        {{P, P, P, F, Z, P, F, P}, {}, {P, Z, Z, F, Z, Z, F, Z}, {"Pause 1", "Pause 2", "Pause 5", "Pause 7"}},
        {{P, F, F, F, F, F, F, F}, {}, {P, F, F, F, F, F, F, F}, {}}, // music is not touched
        {{P, F, P, P, F, F, F, F}, {3}, {P, F, Z, P, F, F, F, F}, {"Pause 2", "Pause 3"}},
    };
    for (AllChannelsRow const& row : rows) {
        // A log for each row starts with no calls and no failures left over from the row before.
        MediaCallLog media;
        _resetChannelTable();
        setStatuses(row.before);
        for (OVTV_CHANNEL channel : row.failing)
            media.failOn("Pause", channel);
        s3eSoundPauseAllChannels();
        EXPECT_EQ(row.after, statuses());
        EXPECT_EQ(row.calls, media.summary());
        // The snapshot holds the statuses from before the pause, so a channel that was playing is
        // recorded as playing even when its pause failed. Channel 0 plays in each row but is not
        // recorded.
        for (OVTV_CHANNEL channel = 1; channel < CHANNEL_TABLE_SIZE; ++channel)
            EXPECT_EQ(row.before[channel], _getChannelStatusSnap(channel)) << channel;
        EXPECT_EQ(CHANNEL_FREE, _getChannelStatusSnap(0));
    }
    EXPECT_TRUE(mLog.contains("media channel 3 could not be paused"));
}

TEST_F(ChannelTableTest, ResumeAll_ResumesOnlyWhatTheLastPauseAllPaused)
{
    // Snapshot as the pause-all left it, then the current statuses.
    struct Row {
        std::vector<ChannelState> snapshot;
        AllChannelsRow pass;
    };
    // A channel is resumed when the snapshot has it playing and it is paused now. In the first row
    // channel 3 is paused in both and stays so. In the second, channel 2 was playing but is free
    // now, so nothing is sent.
    std::vector<Row> rows = {
        {{F, P, P, Z, F, P, F, P},
         {{P, Z, Z, Z, F, Z, F, Z}, {}, {P, P, P, Z, F, P, F, P}, {"Resume 1", "Resume 2", "Resume 5", "Resume 7"}}},
        // A channel stopped since the pause stays free; music is not touched.
        {{F, F, P, F, F, F, F, F}, {{Z, F, F, F, F, F, F, F}, {}, {Z, F, F, F, F, F, F, F}, {}}},
        {{F, F, P, P, F, F, F, F}, {{F, F, Z, Z, F, F, F, F}, {2}, {F, F, Z, P, F, F, F, F}, {"Resume 2", "Resume 3"}}},
    };
    for (Row const& row : rows) {
        MediaCallLog media;
        _resetChannelTable();
        // A pause-all over the snapshot's statuses leaves that snapshot.
        setStatuses(row.snapshot);
        s3eSoundPauseAllChannels();
        ASSERT_EQ(row.snapshot, snapshot());
        // The pauses that made the snapshot are dropped here, so that the list compared below
        // holds resumes alone.
        media.mCalls.clear();
        setStatuses(row.pass.before);
        for (OVTV_CHANNEL channel : row.pass.failing)
            media.failOn("Resume", channel);
        s3eSoundResumeAllChannels();
        EXPECT_EQ(row.pass.after, statuses());
        EXPECT_EQ(row.pass.calls, media.summary());
    }
    EXPECT_TRUE(mLog.contains("media channel 2 could not be resumed"));
}

TEST_F(ChannelTableTest, PauseAllTwiceThenResumeAll_LeavesEverythingPaused)
{
    setStatuses({F, P, P, F, P, F, F, F});
    s3eSoundPauseAllChannels();
    // The second pass finds the channels paused and records that over the first snapshot. Nothing
    // is then marked as playing, so the resume has nothing to do.
    s3eSoundPauseAllChannels();
    s3eSoundResumeAllChannels();
    EXPECT_EQ((std::vector<ChannelState>{F, Z, Z, F, Z, F, F, F}), statuses());
    EXPECT_TRUE(mMedia.named("Resume").empty());
}

TEST_F(ChannelTableTest, SoundPausedByItself_StaysPausedThroughPauseAllAndResumeAll)
{
    setStatuses({F, F, Z, P, F, F, F, F});
    s3eSoundPauseAllChannels();
    s3eSoundResumeAllChannels();
    EXPECT_EQ((std::vector<ChannelState>{F, F, Z, P, F, F, F, F}), statuses());
    EXPECT_EQ((std::vector<std::string>{"Pause 3", "Resume 3"}), mMedia.summary());
}

TEST_F(ChannelTableTest, StopAll_StopsPlayingAndPausedChannelsButNotTheMusic)
{
    std::vector<AllChannelsRow> rows = {
        {{P, P, Z, F, P, F, F, Z}, {}, {P, F, F, F, F, F, F, F}, {"Stop 1", "Stop 2", "Stop 4", "Stop 7"}},
        {{Z, F, F, F, F, F, F, F}, {}, {Z, F, F, F, F, F, F, F}, {}},
        {{F, F, P, Z, F, F, F, F}, {2, 3}, {F, F, P, Z, F, F, F, F}, {"Stop 2", "Stop 3"}},
    };
    for (AllChannelsRow const& row : rows) {
        MediaCallLog media;
        _resetChannelTable();
        setStatuses(row.before);
        for (OVTV_CHANNEL channel : row.failing)
            media.failOn("Stop", channel);
        s3eSoundStopAllChannels();
        EXPECT_EQ(row.after, statuses());
        EXPECT_EQ(row.calls, media.summary());
        // Every channel asked to stop no longer takes chunks, stopped or not.
        for (OVTV_CHANNEL channel = 0; channel < CHANNEL_TABLE_SIZE; ++channel) {
            // The flag follows the request, not its result. In the last row both stops fail and
            // the statuses stay playing and paused, yet both channels are closed to further
            // chunks.
            bool asked = channel > 0 && row.before[channel] != CHANNEL_FREE;
            EXPECT_EQ(asked, _soundCallToBeIgnored[channel]) << channel;
        }
    }
    EXPECT_TRUE(mLog.contains("media channel 3 could not be stopped"));
}

TEST_F(ChannelTableTest, StopAll_KeepsTheLoopRegisteredButFeedsItNoMore)
{
    std::vector<char> data(2 * SOUND_CHUNK_BYTES);
    registerLoop(6, data);
    _setChannelStatus(6, CHANNEL_PLAYING);
    s3eSoundStopAllChannels();
    EXPECT_EQ(data.data(), _getChannelSoundBuffer(6));
    EXPECT_EQ(2 * SOUND_CHUNK_BYTES, _getChannelSoundBufferSize(6));
    // The data is still registered, so it is the ignore flag that refuses the chunk. Whoever owns
    // the data must still take it off the channel before releasing it.
    EXPECT_EQ(-1, playBufferOnChannel(6));
    EXPECT_TRUE(mMedia.named("PlayBuffer").empty());
}

TEST_F(ChannelTableTest, ForgettingSoundData_TakesItOffEveryChannelThatPointsIntoIt)
{
    std::vector<char> data(2 * SOUND_CHUNK_BYTES);
    std::vector<char> other(2 * SOUND_CHUNK_BYTES);
    registerLoop(2, data);
    registerLoop(4, other);
    registerLoop(7, data);
    _setChannelStatus(2, CHANNEL_PLAYING);
    feed(2, 1);

    // The channels are found by the data's address, so both loops sharing it are detached in one
    // call, while channel 4 with its other buffer plays on. The status is left alone: channel 2
    // still reads as playing.
    _forgetChannelSoundBuffer(data.data());

    for (OVTV_CHANNEL channel : {2, 7}) {
        EXPECT_EQ(nullptr, _getChannelSoundBuffer(channel));
        EXPECT_EQ(0u, _getChannelSoundBufferSize(channel));
        EXPECT_EQ(0u, _getChannelOffset(channel));
        EXPECT_EQ(-1, playBufferOnChannel(channel));
    }
    EXPECT_EQ(CHANNEL_PLAYING, _getChannelStatus(2));
    EXPECT_EQ(other.data(), _getChannelSoundBuffer(4));
    EXPECT_EQ(0, playBufferOnChannel(4));
    // Channels without a sound hold a null pointer themselves; asking to forget null leaves
    // registered loops untouched.
    _forgetChannelSoundBuffer(nullptr);
    EXPECT_EQ(other.data(), _getChannelSoundBuffer(4));
}
