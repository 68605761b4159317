// The definition file writer: the document it writes, the sprite elements it
// keeps, the store path guard, the write that keeps the old file on failure,
// and every shipped definition file written, read back and written again.
#include "game/screens/editor/ObjectDefinitionWriter.h"

#include "engine/core/StringHelper.h"
#include "game/app/GameSettings.h"
#include "game/objects/InteractiveObject.h"
#include "game/screens/editor/Screen_Editor.h"
#include "support/FileSearchFront.h"
#include "support/FileText.h"
#include "support/GameMessageLog.h"
#include "support/LogCapture.h"
#include "support/ShippedContentScope.h"
#include "support/TempDir.h"
#include "support/TextureFixture.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tavrin::PropertyList;
using Tavrin::Vector2;
using Varno::ObjectDefinitionWriter;
// Checks ObjectDefinitionWriter at three depths. The first tests work on strings alone, through
// format and readSpriteAttributes. The store tests point the global UserStoreBasePath at a temp
// folder and look at the files and messages that save leaves behind. The last one loads real
// definitions as objects and compares the text written from them before and after a reload.
// Sprites travel beside the object throughout: they are read from the file's text as lists of
// attributes and handed to format together with the shapes and properties.
typedef ObjectDefinitionWriter::SpriteAttributes SpriteAttributes;

// Stores each value as a string Property, so format gets the text exactly as the test spells it.
PropertyList props(std::vector<std::pair<std::string, std::string>> const& entries)
{
    PropertyList list;
    for (auto const& entry : entries)
        list.setValueForKey(entry.first, Tavrin::Property(entry.second));
    return list;
}

std::vector<SpriteAttributes> spritesOf(std::string const& text)
{
    return ObjectDefinitionWriter::readSpriteAttributes(text.data(), unsigned(text.size()));
}

// Only the sprites are taken from the file text; the points and properties are passed by hand.
// Sprites and their attributes keep the file's order and spelling, so "0 0.4" stays as it is,
// while points are printed anew with six decimals and properties come out sorted by name. The &
// handed over unescaped must be escaped again on writing.
TEST(ObjectDefinitionWriterTest, UneditedObjectKeepsPointsSpritesInOrderAndSortsProperties)
{
    std::string const file =
        "<InteractiveObject><Shapes><Shape><Point pos=\"1 -2\"/><Point pos=\"0.5 3\"/></Shape></Shapes>"
        "<Sprites><Sprite filename=\"/Varno/Sprites/b.xml\" pos=\"0 0.4\" gridSize=\"3.2 0.8\"/>"
        "<Sprite gridSize=\"4 4\" filename=\"/Varno/Sprites/a.xml\" drawLayer=\"mid\"/></Sprites>"
        "<DefaultProperties><Property name=\"Zeta\" value=\"1\"/><Property name=\"Alpha\" value=\"0 -2.8\"/>"
        "<Property name=\"Mid\" value=\"text &amp; more\"/></DefaultProperties></InteractiveObject>";
    std::vector<SpriteAttributes> const sprites = spritesOf(file);
    std::string const text = ObjectDefinitionWriter::format({{Vector2(1, -2), Vector2(0.5f, 3)}}, sprites,
                                                            props({{"Zeta", "1"}, {"Alpha", "0 -2.8"}, {"Mid", "text & more"}}));
    // The whole document is compared, so a change of indentation, line ends or element order fails
    // here too.
    EXPECT_EQ("<?xml version=\"1.0\"?>\n"
              "<InteractiveObject>\n"
              "  <Shapes>\n"
              "    <Shape>\n"
              "      <Point pos=\"1.000000 -2.000000\"/>\n"
              "      <Point pos=\"0.500000 3.000000\"/>\n"
              "    </Shape>\n"
              "  </Shapes>\n"
              "  <Sprites>\n"
              "    <Sprite filename=\"/Varno/Sprites/b.xml\" pos=\"0 0.4\" gridSize=\"3.2 0.8\"/>\n"
              "    <Sprite gridSize=\"4 4\" filename=\"/Varno/Sprites/a.xml\" drawLayer=\"mid\"/>\n"
              "  </Sprites>\n"
              "  <DefaultProperties>\n"
              "    <Property name=\"Alpha\" value=\"0 -2.8\"/>\n"
              "    <Property name=\"Mid\" value=\"text &amp; more\"/>\n"
              "    <Property name=\"Zeta\" value=\"1\"/>\n"
              "  </DefaultProperties>\n"
              "</InteractiveObject>\n",
              text);
}

// The elements for shapes and properties are written even when empty, but the one for sprites is
// left out altogether.
TEST(ObjectDefinitionWriterTest, NoShapesNoSpritesNoPropertiesGiveEmptyElementsAndNoSprites)
{
    std::string const text = ObjectDefinitionWriter::format({}, {}, PropertyList());
    EXPECT_EQ("<?xml version=\"1.0\"?>\n<InteractiveObject>\n  <Shapes/>\n  <DefaultProperties/>\n</InteractiveObject>\n",
              text);
}

TEST(ObjectDefinitionWriterTest, NewTriangleIsWrittenWithSixDecimals)
{
    std::string const text =
        ObjectDefinitionWriter::format({{Vector2(0, 2), Vector2(2, -2), Vector2(-2, -2)}}, {}, PropertyList());
    size_t const first = text.find("pos=\"0.000000 2.000000\"");
    size_t const second = text.find("pos=\"2.000000 -2.000000\"");
    size_t const third = text.find("pos=\"-2.000000 -2.000000\"");
    // npos is the largest size_t, so a missing first or second text fails one of the comparisons
    // or this check. A missing third would pass as larger than the second, which is why it has a
    // check of its own at the end.
    ASSERT_NE(std::string::npos, first);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_NE(std::string::npos, third);
}

// A point far out keeps every digit, as the level writer keeps a position: a
// text cut at 30 bytes read 1e9 back as 1e8.
TEST(ObjectDefinitionWriterTest, FarPointsAreWrittenWholeAsTheLevelWriterWritesPositions)
{
    // The last x is near the largest float, about 3.4e38, and takes 39 digits before the point, so
    // a fixed buffer sized for ordinary coordinates would cut it.
    for (Vector2 const point : {Vector2(-123456789.0f, -123456789.0f), Vector2(1.0e9f, -2.5e9f), Vector2(3.0e38f, 0.5f)}) {
        SCOPED_TRACE(Varno::Screen_Editor::formatPosition(point));
        std::string const text = ObjectDefinitionWriter::format({{point}}, {}, PropertyList());
        EXPECT_NE(std::string::npos, text.find("pos=\"" + Varno::Screen_Editor::formatPosition(point) + "\"")) << text;
        float x = 0.0f;
        float y = 0.0f;
        // Skips the five characters of pos=" to land on the first digit or sign. The document
        // holds a single point, so the first match is the right one.
        size_t const start = text.find("pos=\"") + 5;
        ASSERT_EQ(2, std::sscanf(text.c_str() + start, "%f %f", &x, &y));
        // Exact equality is meant: the full decimal text of a float must read back as the same
        // float.
        EXPECT_EQ(point.x, x);
        EXPECT_EQ(point.y, y);
    }
    // Floats of this size are 8 apart, so -123456789 is already held as -123456792 before it is
    // written. The digits differ from the literal for that reason, not because of the writer.
    EXPECT_NE(std::string::npos, ObjectDefinitionWriter::format({{Vector2(-123456789.0f, -123456789.0f)}}, {}, PropertyList())
                                     .find("pos=\"-123456792.000000 -123456792.000000\""));
}

// The search goes down into each child before moving to the next, so the Sprites inside Extra win
// over the later one directly under the root, and the two are not merged. A Sprite without
// attributes still counts and gives an empty list, which keeps its place in the order. A wrong
// root, broken XML or a missing element gives no sprites.
TEST(ObjectDefinitionWriterTest, SpritesComeFromTheFirstSpritesElementDepthFirstOnly)
{
    struct Case {
        char const* name;
        std::string file;
        std::vector<SpriteAttributes> expected;
    };
    std::vector<Case> const cases = {
        {"nested first", "<InteractiveObject><Extra><Sprites><Sprite a=\"1\"/></Sprites></Extra>"
                         "<Sprites><Sprite b=\"2\"/></Sprites></InteractiveObject>",
         {{{"a", "1"}}}},
        {"other children skipped", "<InteractiveObject><Sprites><Sprite x=\"1\" y=\"2\"/><Other z=\"3\"/>"
                                   "<Sprite/></Sprites></InteractiveObject>",
         {{{"x", "1"}, {"y", "2"}}, {}}},
        {"other root", "<Object><Sprites><Sprite a=\"1\"/></Sprites></Object>", {}},
        {"not XML", "<InteractiveObject><Sprites>", {}},
        {"no sprites", "<InteractiveObject><Shapes/></InteractiveObject>", {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::LogCapture log;
        EXPECT_EQ(c.expected, spritesOf(c.file));
    }
    // A null pointer with length zero must give an empty result too.
    EXPECT_TRUE(ObjectDefinitionWriter::readSpriteAttributes(nullptr, 0).empty());
}

// The store is a subfolder of the temp folder, not the temp folder itself. A name that climbs one
// level out of the store therefore still lands inside the temp folder, where a test can look for
// it and where it is cleared away with the rest. SetUp only sets the path: the store folder does
// not exist until a test or save makes it.
class ObjectDefinitionStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path is global to the program, so the old value has to be kept before it is
        // replaced. TearDown puts it back even after a failed assertion, or later tests would
        // write to a folder that is gone.
        mSavedStore = Varno::GameSettings::UserStoreBasePath;
        Varno::GameSettings::UserStoreBasePath = mStore.path() + "/store";
    }
    void TearDown() override { Varno::GameSettings::UserStoreBasePath = mSavedStore; }

    std::string storeFile(std::string const& relative) const { return mStore.path() + "/store/" + relative; }

    TestSupport::TempDir mStore;
    std::string mSavedStore;
};

// A leading slash makes no difference to the path. Two dots are refused as a whole path part but
// allowed inside a name, so a..b.hs passes. A name that is empty or ends in a slash names no file,
// and an empty path is the answer for each refusal.
TEST_F(ObjectDefinitionStoreTest, NamesThatLeaveTheStoreOrNameNoFileGiveNoPath)
{
    std::string const base = Varno::GameSettings::UserStoreBasePath;
    struct Case {
        std::string name;
        std::string path;
    };
    // The last name is built with its length, 13, because a plain literal would end at the zero
    // byte and the case would test only "/Varno/a". File functions that take C strings would stop
    // there in the same way and open another file than the one named.
    std::vector<Case> const cases = {
        {"/Varno/Objects/spout.hs", base + "/Varno/Objects/spout.hs"},
        {"Varno/Objects/spout.hs", base + "/Varno/Objects/spout.hs"},
        {"/Varno/Objects/a..b.hs", base + "/Varno/Objects/a..b.hs"},
        {"/Varno/../../outside.hs", ""},
        {"../outside.hs", ""},
        {"/Varno/Objects/..", ""},
        {"/Varno/Objects/", ""},
        {"", ""},
        {std::string("/Varno/a\0b.hs", 13), ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.path, ObjectDefinitionWriter::userStorePath(c.name));
    }
    EXPECT_EQ("Content/Varno/Objects/spout.hs", ObjectDefinitionWriter::contentPath("/Varno/Objects/spout.hs"));
}

// The store starts without any folders, so save has to make the whole chain. The file must hold
// just what format gives for the same input, and a single message then names the file in the store
// as source and the content path as destination.
TEST_F(ObjectDefinitionStoreTest, SaveWritesInTheStoreMakingItsFoldersThenAsksForTheCopy)
{
    TestSupport::GameMessageLog messages;
    ASSERT_TRUE(ObjectDefinitionWriter::save("/Varno/Objects/thing.hs", {{Vector2(1, 2)}}, {}, props({{"A", "1"}})));
    std::string const path = storeFile("Varno/Objects/thing.hs");
    EXPECT_EQ(ObjectDefinitionWriter::format({{Vector2(1, 2)}}, {}, props({{"A", "1"}})), TestSupport::readWholeFile(path));
    // This must stop the test on failure, because the next lines index the first message.
    ASSERT_EQ(std::vector<int>{ObjectDefinitionWriter::COPY_FILE_MESSAGE}, messages.ids);
    EXPECT_EQ(path, messages.lists[0].getValueForKey("src")->asString());
    EXPECT_EQ("Content/Varno/Objects/thing.hs", messages.lists[0].getValueForKey("dest")->asString());
    struct stat info;
    // stat returns 0 for something that exists, so this says that no temporary file stays behind
    // after a good save.
    EXPECT_NE(0, stat((path + ".part").c_str(), &info));
}

TEST_F(ObjectDefinitionStoreTest, FailedWriteIsReportedKeepsTheOldFileAndAsksNoCopy)
{
    std::string const path = storeFile("Varno/Objects/thing.hs");
    // Written before the mkdir below, which makes one folder only and needs Varno/Objects to be
    // there already.
    mStore.write("store/Varno/Objects/thing.hs", "old");
    // A folder where the temporary goes: the write cannot start.
    ASSERT_EQ(0, mkdir((path + ".part").c_str(), 0755));
    mStore.write("store/Varno/File", "a file where a folder should be");
    struct Case {
        std::string name;
        std::string oldFile;
    };
    // The three names fail at different points: the temporary cannot be opened, a folder cannot be
    // made where a file stands, and the path guard gives no path. For the third no old file exists
    // at the target, so an unrelated file stands in to show that nothing else was touched.
    std::vector<Case> const cases = {
        {"/Varno/Objects/thing.hs", path},
        {"/Varno/File/thing.hs", storeFile("Varno/File")},
        {"/Varno/../../thing.hs", storeFile("Varno/File")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const before = TestSupport::readWholeFile(c.oldFile);
        // Made anew for each case, so the counts below belong to one failed save: one error, not
        // several for the same cause, and no request to copy.
        TestSupport::LogCapture log;
        TestSupport::GameMessageLog messages;
        EXPECT_FALSE(ObjectDefinitionWriter::save(c.name, {{Vector2(1, 2)}}, {}, PropertyList()));
        EXPECT_EQ(1u, log.countAtLeast(Tavrin::Logger::LOG_ERROR));
        EXPECT_TRUE(messages.ids.empty());
        EXPECT_EQ(before, TestSupport::readWholeFile(c.oldFile));
    }
    struct stat info;
    // Where "/Varno/../../thing.hs" would end up if the name were followed: one level above the
    // store.
    EXPECT_NE(0, stat(mStore.file("thing.hs").c_str(), &info));
}

// Every shipped definition file, loaded as an object, written, loaded from
// what was written and written again.
class ShippedDefinitionRoundTripTest : public TestSupport::GLTest {
protected:
    // One definition in the three forms the test compares: the live object, its sprite attributes
    // as text, and the document written from both.
    struct Loaded {
        std::unique_ptr<Varno::InteractiveObject> object;
        std::vector<SpriteAttributes> sprites;
        std::string written;
    };

    // The file is reached in two ways: its text is read straight from mSearch for the sprites,
    // while init finds the object by its content name. Both must lead to the same file, or the
    // sprites of one definition would be written with the shapes of another.
    Loaded load(std::string const& contentName)
    {
        Loaded loaded;
        std::string const text = TestSupport::readWholeFile(mSearch + contentName);
        loaded.sprites = spritesOf(text);
        loaded.object.reset(new Varno::InteractiveObject(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false));
        loaded.object->init(contentName, PropertyList(), Tavrin::SharedPtr<Tavrin::Callback>());
        loaded.written = ObjectDefinitionWriter::format(*loaded.object, loaded.sprites);
        return loaded;
    }

    // The folder load reads sprite text from. It has to be switched along with the file being
    // loaded.
    std::string mSearch = VARNO_CONTENT_BUILD_DIR;
};

TEST_F(ShippedDefinitionRoundTripTest, EveryShippedFileReloadsIdenticallyAndSavesAgainByteForByte)
{
    std::vector<std::string> names;
    DIR* folder = opendir((std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Objects").c_str());
    ASSERT_NE(nullptr, folder);
    while (dirent* entry = readdir(folder)) {
        std::string const name = entry->d_name;
        if (Tavrin::StringHelper::getExtension(name) == ".hs")
            names.push_back(name);
    }
    closedir(folder);
    // readdir gives names in no fixed order; sorting keeps the order of failures the same from run
    // to run.
    std::sort(names.begin(), names.end());
    // Without a lower bound, an empty or wrong folder would let the loop below run over nothing
    // and pass.
    ASSERT_GE(names.size(), 30u);

    // The order matters at the end as well: locals are destroyed in reverse, so the front is taken
    // down while its folder and the shipped scope are still there.
    TestSupport::ShippedContentScope shipped(VARNO_CONTENT_BUILD_DIR);
    TestSupport::TempDir saved;
    TestSupport::FileSearchFront front(saved.path());
    for (std::string const& name : names) {
        SCOPED_TRACE(name);
        Loaded original = load("/Varno/Objects/" + name);
        ASSERT_TRUE(original.object->isComplete());
        // The save lands in a folder searched before the shipped one.
        saved.write("/Saved/" + name, original.written);
        // Moved to the temp folder for the reload only. It must go back before the next round,
        // whose "/Varno/Objects/" file is found in the shipped folder and not here.
        mSearch = saved.path();
        Loaded again = load("/Saved/" + name);
        mSearch = VARNO_CONTENT_BUILD_DIR;
        ASSERT_TRUE(again.object->isComplete());
        // The second text is compared with the first, not with the shipped file, whose layout and
        // number format may differ. What counts is that saving again changes nothing.
        EXPECT_EQ(original.written, again.written);
        EXPECT_EQ(original.sprites, again.sprites);
        // The loop below walks the original's entries only, so a property that appeared in the
        // reloaded object would go unnoticed without this check of the sizes.
        EXPECT_EQ(original.object->getProperties().getEntries().size(), again.object->getProperties().getEntries().size());
        for (auto const& entry : original.object->getProperties())
            EXPECT_EQ(entry.second.asString(), again.object->getProperties()[entry.first].asString()) << entry.first;
        // The vacuum shape is made again from the properties, not read back.
        auto const& before = original.object->getLocalShapes();
        auto const& after = again.object->getLocalShapes();
        EXPECT_EQ(original.object->getVacuumShapeIndex(), again.object->getVacuumShapeIndex());
        ASSERT_EQ(before.size(), after.size());
        for (size_t s = 0; s < before.size(); ++s) {
            // Checked for each shape before its points are indexed, since a shorter reloaded shape
            // would be read past its end.
            ASSERT_EQ(before[s].size(), after[s].size());
            for (size_t p = 0; p < before[s].size(); ++p) {
                // Six decimals move a coordinate by up to half a millionth: 0.1234567 is written
                // as 0.123457, which is 0.0000003 off. The tolerance leaves room for that and
                // little more.
                EXPECT_NEAR(before[s][p].x, after[s][p].x, 1e-6f);
                EXPECT_NEAR(before[s][p].y, after[s][p].y, 1e-6f);
            }
        }
    }
}

} // namespace
