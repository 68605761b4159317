/*
 * Checks how the sound manager files the sounds and music tracks of an XML list into groups, how
 * it reads sound data and answers load requests, and how it takes in files that turn up later. A
 * file's presence must be settled before the list is read or addSound is called, because that
 * decides whether the entry is available or waiting. Tests that loop over rows tear the manager
 * down and fetch it again, since its groups grow with every reading. Reads finish inside the call
 * that starts them, except where a holding source keeps one open and the test then completes it by
 * hand through _loadSoundFileRead.
 */
#include "engine/sound/SoundManager.h"

#include "engine/core/FileManager.h"
#include "engine/core/MemberCallback.h"
#include "engine/sound/ChannelTable.h"
#include "SoundManagerFixture.h"
#include "support/FileSearchFront.h"
#include "support/HoldingHandler.h"
#include "support/LogCapture.h"
#include "support/MediaCallLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tavrin;

namespace {

// The fixture's readSoundList writes to this same path, so within a test a later list overwrites
// an earlier one on disk, while the groups already declared stay in the manager.
const char* const LIST = "/Varno/Audio/sounds.xml";

// Collects what the load callback delivers. Entries stay in order of arrival, which lets a test
// check both how many requests were answered and in what order.
struct Received {
    std::vector<SoundManager::SoundEffectInstanceLoadedParameters> loaded;
    void got(void* parameters)
    {
        // The callback passes an untyped pointer, so the cast must name the type the manager sends
        // for a loaded sound. The parameters are copied so that they can be examined after the
        // callback has returned.
        loaded.push_back(*static_cast<SoundManager::SoundEffectInstanceLoadedParameters*>(parameters));
    }
};

class SoundListTest : public SoundManagerFixture {
protected:
    // Writing the list and reading it are separate steps, so a test can change files in between or
    // read the same list twice.
    void list(std::string const& body) { mDir->write(LIST, body); }
    void initList() { mManager->init(LIST, 16000); }
    std::string data(SoundManager::SoundInfo const& info)
    {
        if (info.resource.isNull() || info.resource->getData() == nullptr)
            return "<none>";
        // The size is passed along because sound data is raw bytes with no closing zero to stop
        // at.
        return std::string(info.resource->getData(), info.resource->getSize());
    }
    // The callback is given the address of received, so that object must outlive any request that
    // may still be answered.
    SharedPtr<Callback> callback(Received& received)
    {
        return static_pointer_cast<Callback>(
            SharedPtr<MemberCallback<Received>>(new MemberCallback<Received>(&received, &Received::got)));
    }

};

} // namespace

TEST_F(SoundListTest, GroupAttributes_SetLoopVoiceMusicAndMemory)
{
    struct Row {
        std::string attributes;
        bool loop, isMusic, isVoice, inMemory;
    };
    // The loop attribute is judged by its value: "yes" and "TRUE" turn it on, "1" and "on" do not.
    // The other three count as set by being there, so isVO="false" still makes a voice and
    // alwaysInMemory="false" still loads the group at once.
    std::vector<Row> rows = {
        {"", false, false, false, false},
        {"loop=\"yes\"", true, false, false, false},
        {"loop=\"TRUE\"", true, false, false, false},
        {"loop=\"1\"", false, false, false, false},
        {"loop=\"on\"", false, false, false, false},
        {"isVO=\"false\"", false, false, true, false},
        {"isMusic=\"no\"", false, true, false, false},
        {"alwaysInMemory=\"false\"", false, false, false, true},
    };
    for (Row const& row : rows) {
        // A new manager for each row keeps group 2 down to this row's sound; otherwise the second
        // row would find two. The pointer has to be fetched again after the teardown.
        SoundManager::teardown();
        mManager = SoundManager::getInstancePtr();
        mDir->write("/a.raw", "abcd");
        list("<SoundList><Group id=\"2\" " + row.attributes + "><Sound filename=\"/a.raw\"/></Group></SoundList>");
        initList();
        // This has to be an ASSERT, because the next line takes element 0 and must not run on an
        // empty list.
        ASSERT_EQ(1u, mManager->getSoundGroups().at(2).available.size()) << row.attributes;
        SoundManager::SoundInfo const& sound = mManager->getSoundGroups().at(2).available[0];
        EXPECT_EQ(row.loop, sound.loop) << row.attributes;
        EXPECT_EQ(row.isMusic, sound.isMusic) << row.attributes;
        EXPECT_EQ(row.isVoice, sound.isVoice) << row.attributes;
        EXPECT_EQ(row.inMemory, mManager->getAlwaysInMemoryGroups().count(2) == 1) << row.attributes;
        // Only always-in-memory groups are read at once.
        EXPECT_EQ(row.inMemory ? "abcd" : "<none>", data(sound)) << row.attributes;
    }
}

// A missing volume means full volume, while text that is not a number gives 0. The sound with
// volume "loud" is therefore still listed, but silent.
TEST_F(SoundListTest, SoundVolume_DefaultsToOneAndNonNumbersGiveZero)
{
    mDir->write("/a.raw", "ab");
    list("<SoundList><Group id=\"1\"><Sound filename=\"/a.raw\"/><Sound filename=\"/a.raw\" volume=\"loud\"/>"
         "<Sound filename=\"/a.raw\" volume=\"0.25\"/></Group></SoundList>");
    initList();
    std::vector<SoundManager::SoundInfo> const& sounds = mManager->getSoundGroups().at(1).available;
    ASSERT_EQ(3u, sounds.size());
    EXPECT_FLOAT_EQ(1.0f, sounds[0].baseVolume);
    EXPECT_FLOAT_EQ(0.0f, sounds[1].baseVolume);
    EXPECT_FLOAT_EQ(0.25f, sounds[2].baseVolume);
    EXPECT_EQ(16000u, mManager->getSampleRate());
}

TEST_F(SoundListTest, MissingSoundFile_WaitsAndLaterSoundsTakeTheNextIndex)
{
    mDir->write("/one.raw", "1");
    mDir->write("/three.raw", "3");
    // /two.raw has no file, so /three.raw gets index 1 rather than 2. Indexes count the available
    // sounds and not the positions in the list. The Other element takes no index either, and the
    // single warning counted below belongs to /two.raw.
    list("<SoundList><Group id=\"4\"><Sound filename=\"/one.raw\"/><Sound filename=\"/two.raw\"/>"
         "<Other/><Sound filename=\"/three.raw\"/></Group></SoundList>");
    initList();
    SoundManager::SoundGroup const& group = mManager->getSoundGroups().at(4);
    ASSERT_EQ(2u, group.available.size());
    EXPECT_EQ("/one.raw", group.available[0].filename);
    EXPECT_EQ("/three.raw", group.available[1].filename);
    ASSERT_EQ(1u, group.waiting.size());
    EXPECT_EQ("/two.raw", group.waiting[0].filename);
    // A warning, so the default log level shows it.
    ASSERT_EQ(1u, mLog.countAtLeast(Tavrin::Logger::LOG_WARNING));
    EXPECT_TRUE(mLog.contains("sound /two.raw not found; it waits"));
}

TEST_F(SoundListTest, SameIdGroupsAppendAndReadingTwiceDoublesEverySound)
{
    mDir->write("/a.raw", "a");
    mDir->write("/b.raw", "b");
    // The loop attribute belongs to the Group element and not to the id: both elements feed group
    // 1, yet /b.raw does not inherit the loop of /a.raw.
    list("<SoundList><Group id=\"1\" loop=\"yes\"><Sound filename=\"/a.raw\"/></Group>"
         "<Group id=\"1\"><Sound filename=\"/b.raw\"/></Group></SoundList>");
    initList();
    // Reading again appends instead of replacing, so the two sounds become four, with the second
    // pair after the first in the same order.
    initList();
    std::vector<SoundManager::SoundInfo> const& sounds = mManager->getSoundGroups().at(1).available;
    ASSERT_EQ(4u, sounds.size());
    std::vector<std::string> names;
    for (auto const& sound : sounds)
        names.push_back(sound.filename + (sound.loop ? "+loop" : ""));
    EXPECT_EQ((std::vector<std::string>{"/a.raw+loop", "/b.raw", "/a.raw+loop", "/b.raw"}), names);
}

TEST_F(SoundListTest, MusicTracks_AreFiledByWhetherTheirFileExists)
{
    mDir->write("/m/here.ogg", "x");
    // The last Group has no id, so its track is filed nowhere and no second music group appears.
    // It adds no warning either: the one counted below is for /m/gone.ogg.
    list("<SoundList><Music><Group id=\"3\"><Track filename=\"/m/here.ogg\"/><Track filename=\"/m/gone.ogg\"/>"
         "</Group><Group><Track filename=\"/m/here.ogg\"/></Group></Music></SoundList>");
    initList();
    ASSERT_EQ(1u, mManager->getMusicGroups().size());
    SoundManager::MusicGroup const& music = mManager->getMusicGroups().at(3);
    ASSERT_EQ(1u, music.tracks.size());
    // A track that was found is stored with the folder it was found in, so the test looks for the
    // listed path inside the entry instead of comparing the whole string.
    EXPECT_NE(std::string::npos, music.tracks[0].find("/m/here.ogg"));
    ASSERT_EQ(1u, music.waitingTracks.size());
    EXPECT_NE(std::string::npos, music.waitingTracks[0].find("gone.ogg"));
    ASSERT_EQ(1u, mLog.countAtLeast(Tavrin::Logger::LOG_WARNING));
    EXPECT_TRUE(mLog.contains("music track /m/gone.ogg not found; it waits"));
}

// An id past an int read as 2 on a 64-bit processor and as INT_MAX on a 32-bit one.
TEST_F(SoundListTest, GroupIdsThatAreNotWholeNumbersAnIntHolds_SkipTheirGroupAndSaySo)
{
    mDir->write("/a.raw", "a");
    mDir->write("/m/here.ogg", "x");
    // The large ids are chosen for what they become when cut to 32 bits: 4294967298 is 2^32 + 2
    // and would turn into 2, and -4294967293 is -2^32 + 3 and would turn into 3. "7x" starts with
    // a number but has a character left over, and the empty id has no digits at all. Groups 5 and
    // 4 show that reading goes on after a skipped group.
    list("<SoundList><Group id=\"4294967298\"><Sound filename=\"/a.raw\"/></Group>"
         "<Group id=\"7x\"><Sound filename=\"/a.raw\"/></Group>"
         "<Group id=\"5\"><Sound filename=\"/a.raw\"/></Group>"
         "<Music><Group id=\"-4294967293\"><Track filename=\"/m/here.ogg\"/></Group>"
         "<Group id=\"\"><Track filename=\"/m/here.ogg\"/></Group>"
         "<Group id=\"4\"><Track filename=\"/m/here.ogg\"/></Group></Music></SoundList>");
    initList();
    ASSERT_EQ(1u, mManager->getSoundGroups().size());
    EXPECT_EQ(1u, mManager->getSoundGroups().count(5));
    ASSERT_EQ(1u, mManager->getMusicGroups().size());
    EXPECT_EQ(1u, mManager->getMusicGroups().count(4));
    EXPECT_TRUE(mLog.contains("a Group with id \"4294967298\" is skipped"));
    EXPECT_TRUE(mLog.contains("a Group with id \"7x\" is skipped"));
    EXPECT_TRUE(mLog.contains("a music Group with id \"-4294967293\" is skipped"));
    EXPECT_TRUE(mLog.contains("a music Group with id \"\" is skipped"));
}

TEST_F(SoundListTest, UnusableSoundList_DeclaresNothingAndSaysWhy)
{
    struct Row {
        bool write;
        std::string body;
    };
    // The rows are a missing file, XML that breaks off inside a tag, well-formed XML with the
    // wrong root element, and an empty file. The third row names a sound that does exist, so its
    // empty result comes from the root element and not from the sound.
    std::vector<Row> rows = {
        {false, ""},
        {true, "<SoundList><Group id="},
        {true, "<Sounds><Group id=\"1\"><Sound filename=\"/a.raw\"/></Group></Sounds>"},
        {true, ""},
    };
    mDir->write("/a.raw", "a");
    for (Row const& row : rows) {
        SoundManager::teardown();
        mManager = SoundManager::getInstancePtr();
        // The file is written even for the row that wants none, so that the removal below has
        // something to delete.
        mDir->write(LIST, row.body);
        if (!row.write)
            std::remove(mDir->file(LIST).c_str());
        // Without this, a message left by an earlier row would satisfy the log check for this one.
        mLog.mLines.clear();
        initList();
        EXPECT_TRUE(mManager->getSoundGroups().empty()) << row.body;
        EXPECT_TRUE(mLog.contains("sound list")) << row.body;
        // With no music group declared, asking for group 0 has to fail cleanly and return false.
        EXPECT_FALSE(mManager->playMusicFromGroup(0, true)) << row.body;
    }
}

TEST_F(SoundListTest, FolderMappings_SkipUnknownLanguagesAndLaterOnesReplace)
{
    // "french" and "FRENCH" name the same language, so the folder fr replaces f1. The unknown
    // language is logged and skipped, and the mapping without a language adds no entry, which
    // leaves two.
    list("<SoundList><FolderMappings><Mapping language=\"french\" folder=\"f1\"/>"
         "<Mapping language=\"klingon\" folder=\"k\"/><Mapping language=\"german\" folder=\"de\"/>"
         "<Mapping language=\"FRENCH\" folder=\"fr\"/><Mapping folder=\"x\"/></FolderMappings></SoundList>");
    initList();
    EXPECT_EQ((std::map<Language, std::string>{{LANGUAGE_FRENCH_NTSC, "fr"}, {LANGUAGE_GERMAN, "de"}}),
              mManager->getFolderMappings());
    EXPECT_TRUE(mLog.contains("klingon"));
}

TEST_F(SoundListTest, LanguageFolder_IsReadFirstAndThePlainFileWhenItIsMissing)
{
    struct Row {
        Language language;
        bool localFileExists;
        std::string expected;
    };
    // The mapped folder goes between the directory and the file name: /dir/sub/name.raw is looked
    // for as /dir/sub/fr/name.raw. Italian has no mapping, so it gets the plain file although the
    // French one exists.
    std::vector<Row> rows = {
        {LANGUAGE_FRENCH_NTSC, true, "french"},
        {LANGUAGE_FRENCH_NTSC, false, "plain"},
        {LANGUAGE_ITALIAN, true, "plain"},
    };
    for (Row const& row : rows) {
        SoundManager::teardown();
        mManager = SoundManager::getInstancePtr();
        // The language must be set before addSound below, because the sound is read during that
        // call and the language decides which file is opened.
        TextManager::setCurrentLanguage(row.language);
        mapFrenchToFr();
        mDir->write("/dir/sub/name.raw", "plain");
        // The temp folder lasts for the whole test, so the French file of the first row must go
        // before the second row can test the fallback.
        std::remove(mDir->file("/dir/sub/fr/name.raw").c_str());
        if (row.localFileExists)
            mDir->write("/dir/sub/fr/name.raw", "french");
        // The first true asks for the sound to be kept in memory. That makes addSound read it
        // right away, so the bytes can be checked with no _loadSound call and nothing is left
        // pending.
        mManager->addSound(1, "/dir/sub/name.raw", false, 1.0f, true, false, false);
        ASSERT_EQ(1u, mManager->getSoundGroups().at(1).available.size());
        EXPECT_EQ(row.expected, data(mManager->getSoundGroups().at(1).available[0])) << row.expected;
        EXPECT_TRUE(mManager->getPendingSoundCount() == 0);
    }
}

TEST_F(SoundListTest, LoadSound_HandsEachRequestItsOwnInstanceOfTheKindTheSoundHas)
{
    struct Row {
        bool isMusic, isVoice;
        SoundEffectInstance::ChannelGroupType kind;
    };
    // The last row sets both flags to show which one wins: music takes precedence over voice.
    std::vector<Row> rows = {{false, false, SoundEffectInstance::CGT_EFFECTS},
                             {false, true, SoundEffectInstance::CGT_VOICE},
                             {true, true, SoundEffectInstance::CGT_MUSIC}};
    mDir->write("/s.raw", "wxyz");
    for (Row const& row : rows) {
        SoundManager::teardown();
        mManager = SoundManager::getInstancePtr();
        mManager->addSound(6, "/s.raw", true, 0.5f, false, row.isMusic, row.isVoice);
        Received received;
        PropertyList mark;
        mark.setValueForKey("who", Property(7));
        mManager->_loadSound(6, 0, callback(received), mark);
        // The group holds one sound, so index 3 is out of range. That request gets no callback,
        // which is why one result is expected for two calls.
        mManager->_loadSound(6, 3, callback(received), mark);
        ASSERT_EQ(1u, received.loaded.size());
        SoundManager::SoundEffectInstanceLoadedParameters& got = received.loaded[0];
        EXPECT_EQ(6, got.group);
        EXPECT_EQ(0, got.index);
        EXPECT_EQ(row.kind, got.instance->getKind());
        EXPECT_FLOAT_EQ(0.5f, got.instance->getStoredVolume());
        EXPECT_EQ(SoundEffectInstance::PLAY_LOOP, got.instance->getPlayMode());
        // The caller's property list comes back with the result, so a caller can tell which of its
        // requests was answered.
        EXPECT_EQ(7, got.userData["who"].asInt());
        // The instance points at the group's own resource, so the sound's bytes are shared and not
        // read again for it.
        EXPECT_EQ(mManager->getSoundGroups().at(6).available[0].resource.get(), got.instance->getResource().get());
        EXPECT_EQ("wxyz", data(mManager->getSoundGroups().at(6).available[0]));
    }
}

TEST_F(SoundListTest, RequestsForASoundBeingRead_ShareOneReadAndAreServedInOrder)
{
    mDir->write("/s.raw", "ab");
    mManager->addSound(1, "/s.raw", false, 1.0f, false, false, false);
    Received received;
    PropertyList first, second;
    first.setValueForKey("n", Property(1));
    second.setValueForKey("n", Property(2));
    // A read under way for (1, 0): the holding source keeps it.
    TestSupport::HoldingHandler holding;
    // Position 0 puts the holding source ahead of the others, so it receives the read and keeps it
    // unfinished.
    FileManager::getInstancePtr()->addFileHandler(0, &holding);
    mManager->_loadSound(1, 0, callback(received), first);
    mManager->_loadSound(1, 0, callback(received), second);
    // The holding source is a local object, so it must be taken out of the file manager before it
    // goes out of scope.
    FileManager::getInstancePtr()->removeFileHandler(&holding);
    EXPECT_EQ(1u, holding.held.size()) << "one read for both requests";
    // The pending count is of requests and not of reads: two are waiting here on a single read.
    EXPECT_EQ(2u, mManager->getPendingSoundCount());
    EXPECT_TRUE(received.loaded.empty());
    EXPECT_TRUE(mManager->getSoundGroups().at(1).available[0].resource.isNull());

    // These properties travel with a read and tell the manager on its return which sound the bytes
    // belong to: group 1, index 0, not looped.
    PropertyList readData;
    readData.setValueForKey("group", Property(1));
    readData.setValueForKey("id", Property(0));
    readData.setValueForKey("loop", Property(0));
    // The bytes are "qr" while the file holds "ab", so the check on the data below proves that
    // they came from this completed read and not from a second look at the file.
    FileManager::ReadFileCallbackParameters read{"/s.raw", new char[2]{'q', 'r'}, 2, "", "FILE_SYSTEM", &readData};
    mManager->_loadSoundFileRead(&read);
    ASSERT_EQ(2u, received.loaded.size());
    EXPECT_EQ(1, received.loaded[0].userData["n"].asInt());
    EXPECT_EQ(2, received.loaded[1].userData["n"].asInt());
    // The sound data is shared, but each request gets an instance of its own.
    EXPECT_NE(received.loaded[0].instance.get(), received.loaded[1].instance.get());
    EXPECT_EQ("qr", data(mManager->getSoundGroups().at(1).available[0]));
    EXPECT_TRUE(mManager->getPendingSoundCount() == 0);
}

TEST_F(SoundListTest, SoundFileGoneAtReadTime_StillServesAnInstanceWithoutData)
{
    std::string const path = mDir->write("/s.raw", "ab");
    mManager->addSound(1, "/s.raw", false, 1.0f, false, false, false);
    // The file must exist when the sound is added, or it would be filed as waiting. It is deleted
    // afterwards so that the read itself fails.
    std::remove(path.c_str());
    Received received;
    mManager->_loadSound(1, 0, callback(received), PropertyList());
    ASSERT_EQ(1u, received.loaded.size());
    // After a failed read the callback still comes, and the resource is there but its data pointer
    // is null. Code that uses a loaded sound has to check the data and not just the resource.
    ASSERT_FALSE(received.loaded[0].instance->getResource().isNull());
    EXPECT_EQ(nullptr, received.loaded[0].instance->getResource()->getData());
    EXPECT_TRUE(mLog.contains("/s.raw"));
}

TEST_F(SoundListTest, ReadForARemovedGroup_IsDiscardedAndDoesNotBlockLaterReads)
{
    mDir->write("/s.raw", "ab");
    Received received;
    // A request for (9, 0) waits on its read while the group goes.
    mManager->addSound(9, "/s.raw", false, 1.0f, false, false, false);
    {
        TestSupport::HoldingHandler holding;
        FileManager::getInstancePtr()->addFileHandler(0, &holding);
        mManager->_loadSound(9, 0, callback(received), PropertyList());
        FileManager::getInstancePtr()->removeFileHandler(&holding);
    }
    mManager->removeGroup(9);
    // Removing a group does not drop the requests made for it; they stay pending until their read
    // comes back.
    ASSERT_EQ(1u, mManager->getPendingSoundCount());
    PropertyList readData;
    readData.setValueForKey("group", Property(9));
    readData.setValueForKey("id", Property(0));
    FileManager::ReadFileCallbackParameters read{"/s.raw", new char[2](), 2, "", "FILE_SYSTEM", &readData};
    // The read returns for a group that is gone, so its bytes have no place to go: the waiting
    // request gets no callback and the log says why.
    mManager->_loadSoundFileRead(&read);
    EXPECT_TRUE(received.loaded.empty());
    EXPECT_TRUE(mLog.contains("no longer exists"));
    // The same group and index are used again on purpose. A leftover mark of a read under way
    // would give no callback here, and a leftover request would give two, so exactly one shows
    // that both were cleared.
    mManager->addSound(9, "/s.raw", false, 1.0f, false, false, false);
    mManager->_loadSound(9, 0, callback(received), PropertyList());
    EXPECT_EQ(1u, received.loaded.size());
}

namespace {

// Lists the file names in stored order, so a comparison checks positions as well as contents.
std::vector<std::string> names(std::vector<SoundManager::SoundInfo> const& sounds)
{
    std::vector<std::string> result;
    for (auto const& sound : sounds)
        result.push_back(sound.filename);
    return result;
}

} // namespace

TEST_F(SoundListTest, RefreshSound_TakesTheFirstMatchAvailableBeforeWaitingInAscendingGroups)
{
    struct Row {
        std::string path;
        bool reload;
        // The group to search, with -1 for all of them in ascending id order.
        int group;
        // Expected afterwards, in groups 2 and 5.
        std::vector<std::string> available2, waiting2, available5, waiting5;
        // Which group's last available sound holds data afterwards (-1: none read).
        int readGroup;
        size_t readIndex;
    };
    std::vector<Row> rows = {
        // Already available: read again whatever reload says.
        {"/a.raw", false, -1, {"/a.raw"}, {"/w.raw"}, {"/a.raw"}, {"/w.raw", "/v.raw"}, 2, 0},
        {"/a.raw", false, 5, {"/a.raw"}, {"/w.raw"}, {"/a.raw"}, {"/w.raw", "/v.raw"}, 5, 0},
        // Waiting: moved to the end of the available sounds, read only on reload.
        {"/w.raw", false, -1, {"/a.raw", "/w.raw"}, {}, {"/a.raw"}, {"/w.raw", "/v.raw"}, -1, 0},
        {"/w.raw", true, -1, {"/a.raw", "/w.raw"}, {}, {"/a.raw"}, {"/w.raw", "/v.raw"}, 2, 1},
        {"/w.raw", true, 5, {"/a.raw"}, {"/w.raw"}, {"/a.raw", "/w.raw"}, {"/v.raw"}, 5, 1},
        {"/v.raw", false, -1, {"/a.raw"}, {"/w.raw"}, {"/a.raw", "/v.raw"}, {"/w.raw"}, -1, 0},
        // Exact bytes only; a group without the sound; an unknown group.
        {"a.raw", true, -1, {"/a.raw"}, {"/w.raw"}, {"/a.raw"}, {"/w.raw", "/v.raw"}, -1, 0},
        {"/v.raw", true, 2, {"/a.raw"}, {"/w.raw"}, {"/a.raw"}, {"/w.raw", "/v.raw"}, -1, 0},
        {"/a.raw", true, 7, {"/a.raw"}, {"/w.raw"}, {"/a.raw"}, {"/w.raw", "/v.raw"}, -1, 0},
    };
    // Each file contains its own name, so comparing a sound's data with its filename shows that
    // the right file was read.
    mDir->write("/a.raw", "/a.raw");
    for (Row const& row : rows) {
        std::string const label = row.path + " " + std::to_string(row.reload) + " " + std::to_string(row.group);
        SoundManager::teardown();
        mManager = SoundManager::getInstancePtr();
        // Group 5: /a.raw there, /w.raw and /v.raw waiting; group 2: /a.raw there, /w.raw waiting.
        std::remove(mDir->file("/w.raw").c_str());
        // The files must be absent while the list is read, so that their sounds are filed as
        // waiting. They are written afterwards, before refreshSound is called.
        std::remove(mDir->file("/v.raw").c_str());
        // Group 5 is declared before group 2, so a match found in group 2 first shows that ids set
        // the order and not the list.
        readSoundList("<SoundList><Group id=\"5\"><Sound filename=\"/a.raw\"/><Sound filename=\"/w.raw\"/>"
                      "<Sound filename=\"/v.raw\"/></Group><Group id=\"2\"><Sound filename=\"/a.raw\"/>"
                      "<Sound filename=\"/w.raw\"/></Group></SoundList>");
        for (char const* name : {"/w.raw", "/v.raw"})
            mDir->write(name, name);
        mManager->refreshSound(row.path, row.reload, row.group);
        EXPECT_EQ(row.available2, names(mManager->getSoundGroups().at(2).available)) << label;
        EXPECT_EQ(row.waiting2, names(mManager->getSoundGroups().at(2).waiting)) << label;
        EXPECT_EQ(row.available5, names(mManager->getSoundGroups().at(5).available)) << label;
        EXPECT_EQ(row.waiting5, names(mManager->getSoundGroups().at(5).waiting)) << label;
        // Goes through every available sound in every group, so a read of a second match is caught
        // too. For /a.raw with group -1, the sound in group 2 must hold data and the one in group
        // 5 must not.
        int loaded = 0;
        for (auto const& entry : mManager->getSoundGroups())
            for (size_t i = 0; i < entry.second.available.size(); ++i)
                if (!entry.second.available[i].resource.isNull()) {
                    ++loaded;
                    EXPECT_EQ(row.readGroup, static_cast<int>(entry.first)) << label;
                    EXPECT_EQ(row.readIndex, i) << label;
                    EXPECT_EQ(entry.second.available[i].filename, data(entry.second.available[i])) << label;
                }
        EXPECT_EQ(row.readGroup == -1 ? 0 : 1, loaded) << label;
    }
}

TEST_F(SoundListTest, RefreshStreamedTrack_ReplacesTheFirstMatchWaitingBeforePresent)
{
    struct Row {
        std::string path;
        int group;
        std::vector<std::string> tracks3, waiting3, tracks8, waiting8;
    };
    // The search uses the part of the given path after its last slash. In the first row x.ogg
    // matches the waiting track of group 3 before that of group 8; the waiting entry is removed
    // and /store/x.ogg is added at the end of the tracks, while the present /m/x.ogg stays.
    std::vector<Row> rows = {
        {"/store/x.ogg", -1, {"/m/x.ogg", "/store/x.ogg"}, {"/m/y.ogg"}, {"/m/z.ogg"}, {"/m/x.ogg"}},
        {"/store/x.ogg", 8, {"/m/x.ogg"}, {"/m/x.ogg", "/m/y.ogg"}, {"/m/z.ogg", "/store/x.ogg"}, {}},
        {"/store/y.ogg", -1, {"/m/x.ogg", "/store/y.ogg"}, {"/m/x.ogg"}, {"/m/z.ogg"}, {"/m/x.ogg"}},
        // Present tracks match when no waiting one does; the path goes to the end.
        {"/store/z.ogg", -1, {"/m/x.ogg"}, {"/m/x.ogg", "/m/y.ogg"}, {"/store/z.ogg"}, {"/m/x.ogg"}},
        // The name may sit anywhere after the entry's last slash, never before it.
        {"z", 3, {"/m/x.ogg"}, {"/m/x.ogg", "/m/y.ogg"}, {"/m/z.ogg"}, {"/m/x.ogg"}},
        {"m", -1, {"/m/x.ogg"}, {"/m/x.ogg", "/m/y.ogg"}, {"/m/z.ogg"}, {"/m/x.ogg"}},
        {"y.og", -1, {"/m/x.ogg", "y.og"}, {"/m/x.ogg"}, {"/m/z.ogg"}, {"/m/x.ogg"}},
        {"/store/q.ogg", -1, {"/m/x.ogg"}, {"/m/x.ogg", "/m/y.ogg"}, {"/m/z.ogg"}, {"/m/x.ogg"}},
    };
    // Tracks found are kept with the folder they were found in; the rows name them without it.
    auto plain = [this](std::vector<std::string> tracks) {
        // Works on a copy of the list and cuts the temp folder off the front of an entry. Waiting
        // tracks and refreshed paths do not start with it and pass through unchanged.
        for (std::string& track : tracks)
            if (track.compare(0, mDir->path().size(), mDir->path()) == 0)
                track.erase(0, mDir->path().size());
        return tracks;
    };
    for (Row const& row : rows) {
        std::string const label = row.path + " " + std::to_string(row.group);
        SoundManager::teardown();
        mManager = SoundManager::getInstancePtr();
        // Group 3: /m/w.ogg and /m/x.ogg found, /m/x.ogg and /m/y.ogg waiting; group 8: /m/z.ogg found, /m/x.ogg waiting.
        mDir->write("/m/w.ogg", "w");
        // Written again for each row, because the previous row deleted it between its two
        // readings.
        mDir->write("/m/x.ogg", "x");
        mDir->write("/m/z.ogg", "z");
        // The list is read twice to get /m/x.ogg into group 3 both ways: the first reading finds
        // the file and files it as present, and the second, after the deletion, appends it as
        // waiting.
        readSoundList("<SoundList><Music><Group id=\"8\"><Track filename=\"/m/z.ogg\"/></Group><Group id=\"3\">"
                      "<Track filename=\"/m/w.ogg\"/><Track filename=\"/m/x.ogg\"/></Group></Music></SoundList>");
        std::remove(mDir->file("/m/x.ogg").c_str());
        readSoundList("<SoundList><Music><Group id=\"8\"><Track filename=\"/m/x.ogg\"/></Group><Group id=\"3\">"
                      "<Track filename=\"/m/x.ogg\"/><Track filename=\"/m/y.ogg\"/></Group></Music></SoundList>");
        // Track 1 is /m/x.ogg, with /m/w.ogg in front of it as track 0. The check on currentTrack
        // can therefore tell an index that was kept from one that was reset to 0.
        ASSERT_TRUE(mManager->playSpecificMusicFromGroup(3, 1));
        mManager->refreshStreamedTrack(row.path, row.group);
        std::vector<std::string> tracks3 = row.tracks3;
        // /m/w.ogg matches none of the refreshed paths, so it stays first in group 3; the rows
        // leave it out and it is put back here.
        tracks3.insert(tracks3.begin(), "/m/w.ogg");
        EXPECT_EQ(tracks3, plain(mManager->getMusicGroups().at(3).tracks)) << label;
        EXPECT_EQ(row.waiting3, plain(mManager->getMusicGroups().at(3).waitingTracks)) << label;
        EXPECT_EQ(row.tracks8, plain(mManager->getMusicGroups().at(8).tracks)) << label;
        EXPECT_EQ(row.waiting8, plain(mManager->getMusicGroups().at(8).waitingTracks)) << label;
        EXPECT_EQ(1, mManager->getMusicGroups().at(3).currentTrack) << label;
        // Ends the playback this row started before the next row tears the manager down.
        mManager->stopMusic();
    }
}
