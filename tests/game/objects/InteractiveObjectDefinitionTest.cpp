// Definition files: polygons, sprites and defaults read from the file, the
// level's properties over them, one completion report, and the fallbacks
// for files that cannot be used.
#include "engine/graphics/Sprite.h"
#include "game/objects/InteractiveObject.h"
#include "game/objects/ObjectTestSupport.h"
#include "support/LogCapture.h"
#include "support/TextureFixture.h"

#include <gtest/gtest.h>

using namespace ObjectTests;
using Varno::InteractiveObject;

namespace {

// Loads definition files from a content folder that the tests fill and checks what the object
// makes of them. SetUp writes the chain a sprite needs, from sprite file to image list to a 4 by 2
// picture. load() writes a definition under a fixed path, runs init on it and returns the object,
// with the completion reports gathered in the fixture; Defaults gathers the answers of
// getDefaultProperties, which needs no object. Results are read right after the call, so both have
// to report before they return.
std::string const SPRITE_FILE = "<Sprite><Animation name=\"IDLE\" atlas=\"/tex/obj.imagelist\" fps=\"1\" "
                                "textureBasePath=\"/tex/\"><Frame name=\"wide.png\"/></Animation></Sprite>";

struct Defaults {
    void onDefaults(void* p)
    {
        auto* record = static_cast<InteractiveObject::GotPropertyListCallbackParameters*>(p);
        answers.push_back(record->properties);
        paths.push_back(record->path);
    }
    Tavrin::SharedPtr<Tavrin::Callback> callback()
    {
        return Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Defaults>(this, &Defaults::onDefaults));
    }
    std::vector<Tavrin::PropertyList> answers;
    std::vector<std::string> paths;
};

class InteractiveObjectDefinitionTest : public TestSupport::TextureFixture {
protected:
    void SetUp() override
    {
        TextureFixture::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this check the
        // writes would go on in a broken fixture.
        if (HasFatalFailure())
            return;
        writePng("/tex/obj.png", 4, 2, picture(4, 2));
        writePng("/tex/NO_TEX.png", 1, 1, TestSupport::Colors(1, Tavrin::Color(0, 0, 255)));
        writeText("/tex/obj.imagelist", "<ImageList file=\"/tex/obj.png\" imgSize=\"4 2\" textureBasePath=\"/tex/\">"
                                        "<Image name=\"wide.png\" rect=\"0 0 4 2\" offset=\"0 0\"/></ImageList>");
        writeText("/spr/wide.xml", SPRITE_FILE);
    }

    // An object at (1, 0) of scale 0.5, loaded from text put under /obj/.
    std::unique_ptr<InteractiveObject> load(std::string const& text, Tavrin::PropertyList const& level)
    {
        // An empty text means that no file is written, which is how a row asks for a missing file;
        // a file left from an earlier load would be read instead.
        if (!text.empty())
            writeText("/obj/thing.hs", text);
        std::unique_ptr<InteractiveObject> object(
            new InteractiveObject(Vector2(1, 0), 0.0f, Vector2(0.5f, 0.5f), true, false));
        object->init("/obj/thing.hs", level, completion.callback());
        return object;
    }

    Completion completion;
};

} // namespace

TEST_F(InteractiveObjectDefinitionTest, File_GivesPolygonsSpritesAndDefaultsUnderTheLevelsValues)
{
    std::unique_ptr<InteractiveObject> object = load(
        "<InteractiveObject>"
        "<Shapes><Shape><Point pos=\"0 0\"/><Point pos=\"0 2\"/><Point pos=\"2 2\"/><Point pos=\"2 0\"/></Shape>"
        "<Shape/></Shapes>"
        "<Sprites>"
        "<Sprite filename=\"/spr/wide.xml\" pos=\"1 1\" angle=\"90\" gridSize=\"8 2\" drawLayer=\"FRONT\"/>"
        "<Sprite filename=\"/spr/wide.xml\" isBackground=\"yes\" drawLayer=\"mid\" visible=\"false\" gridSize=\"8 2\"/>"
        "<Sprite filename=\"/spr/wide.xml\" isBackground=\"1\" drawLayer=\"back\"/>"
        "</Sprites>"
        "<DefaultProperties><Property name=\"VelDamping\" value=\"0.5\"/>"
        "<Property name=\"Mute\" value=\"1\"/></DefaultProperties>"
        "<DefaultProperties><Property name=\"OmegaDamping\" value=\"0.25\"/></DefaultProperties>"
        "</InteractiveObject>",
        props({{"VelDamping", "0.75"}}));
    ASSERT_EQ(1u, completion.objects.size());
    EXPECT_TRUE(object->isComplete());
    ASSERT_EQ(2u, object->getShapes().size());
    // Corner (2, 2) at scale 0.5 and position (1, 0): 1 + 2 * 0.5 = 2 and 0 + 2 * 0.5 = 1.
    EXPECT_EQ(Vector2(2, 1), object->getShapes()[0][2]);
    // An empty Shape keeps its place as an empty polygon, so code that walks the shapes must
    // expect one without points.
    EXPECT_TRUE(object->getShapes()[1].empty());
    // The level's 0.75 wins over the file's 0.5. OmegaDamping stands in a second DefaultProperties
    // block, so both blocks are read.
    EXPECT_FLOAT_EQ(0.75f, object->getVelDamping());
    EXPECT_FLOAT_EQ(0.25f, object->getOmegaDamping());
    EXPECT_TRUE(object->isMute());

    // The value yes marks a background sprite and 1 does not: the hidden second sprite goes to the
    // background list, while the third lands in the main list at index 1.
    ASSERT_EQ(2u, object->getSpriteCount());
    ASSERT_EQ(1u, object->getBackgroundSpriteCount());
    EXPECT_EQ(InteractiveObject::DL_FRONT, object->getSpriteLayer(0));
    EXPECT_EQ(InteractiveObject::DL_BACK, object->getSpriteLayer(1));
    EXPECT_FALSE(object->getBackgroundSpriteAt(0)->isVisible());
    // gridSize 8 x 2 on an object of scale 0.5; a background sprite comes first.
    Vector2 const size = object->getSpriteWorldSizeAt(0);
    // The picture is 4 by 2, yet 8 * 0.5 = 4 and 2 * 0.5 = 1 come out, so gridSize sets the size
    // and does not multiply the picture's; that would give 16 by 2.
    EXPECT_NEAR(4.0f, size.x, 1e-4f);
    EXPECT_NEAR(1.0f, size.y, 1e-4f);
    EXPECT_NEAR(1.5708f, object->getSpriteAt(0)->getLocalAngle(), 1e-4f);
}

TEST_F(InteractiveObjectDefinitionTest, File_UnusableStillCompletesOnceWithTheLevelsProperties)
{
    struct Row {
        char const* name;
        std::string text;
        char const* logged;
    };
    for (Row const& row : std::vector<Row>{
             {"missing", "", "cannot be read"},
             {"not xml", "this is { not xml", "is not an InteractiveObject"},
             {"wrong root", "<Thing><Shapes/></Thing>", "is not an InteractiveObject"},
             {"sprite without filename",
              "<InteractiveObject><Sprites><Sprite pos=\"1 1\"/></Sprites></InteractiveObject>", "without filename"},
             {"empty sprites", "<InteractiveObject><Sprites/></InteractiveObject>", nullptr},
             {"missing sprite file",
              "<InteractiveObject><Sprites><Sprite filename=\"/spr/none.xml\" gridSize=\"3 5\"/></Sprites>"
              "</InteractiveObject>",
              "not found"}}) {
        SCOPED_TRACE(row.name);
        // Writing first makes sure there is a file to remove, so each row starts without the
        // definition of the row before.
        content.write("/obj/thing.hs", "");
        std::remove(content.file("/obj/thing.hs").c_str());
        TestSupport::LogCapture log;
        completion.objects.clear();
        std::unique_ptr<InteractiveObject> object = load(row.text, props({{"Interactive", "1"}}));
        EXPECT_EQ(1u, completion.objects.size());
        EXPECT_TRUE(object->isInteractive());
        if (row.logged != nullptr) {
            EXPECT_TRUE(log.contains(row.logged));
        }
    }
}

TEST_F(InteractiveObjectDefinitionTest, Sprite_WithoutAFrameSizeKeepsItsAddedScale)
{
    std::unique_ptr<InteractiveObject> object =
        load("<InteractiveObject><Sprites><Sprite filename=\"/spr/none.xml\" gridSize=\"3 5\"/></Sprites>"
             "</InteractiveObject>",
             props({}));
    ASSERT_EQ(1u, object->getSpriteCount());
    // The sprite file does not exist, so there is no frame size to turn gridSize into a scale. The
    // sprite is kept all the same with 3 by 5 as its plain scale, and its world size is zero.
    EXPECT_EQ(Vector2(3, 5), object->getSpriteAt(0)->getLocalScale());
    EXPECT_EQ(Vector2(0, 0), object->getSpriteWorldSizeAt(0));
}

TEST_F(InteractiveObjectDefinitionTest, DefaultProperties_CollectedForTheEditorOrEmptyWhenUnusable)
{
    writeText("/obj/editor.hs", "<InteractiveObject><DefaultProperties><Property name=\"A\" value=\"1\"/>"
                                "</DefaultProperties><DefaultProperties><Property name=\"B\" value=\"2\"/>"
                                "</DefaultProperties></InteractiveObject>");
    writeText("/obj/broken.hs", "<Other/>");
    Defaults defaults;
    InteractiveObject::getDefaultProperties("/obj/editor.hs", defaults.callback());
    InteractiveObject::getDefaultProperties("/obj/broken.hs", defaults.callback());
    InteractiveObject::getDefaultProperties("/obj/missing.hs", defaults.callback());
    // An unusable or missing file is answered too, with an empty list, so a caller that waits for
    // its answer gets one per request, in the order asked.
    ASSERT_EQ(3u, defaults.answers.size());
    EXPECT_EQ("1", defaults.answers[0].getValueForKey("A")->asString());
    EXPECT_EQ("2", defaults.answers[0].getValueForKey("B")->asString());
    EXPECT_EQ("/obj/editor.hs", defaults.paths[0]);
    EXPECT_TRUE(defaults.answers[1].getEntries().empty());
    EXPECT_TRUE(defaults.answers[2].getEntries().empty());
}
