// The pipes' pictures the build draws load as the game asks for them: the
// straight texture of a pipe's default and the level edges' JPEG end cap.
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "support/FileSearchScope.h"
#include "support/GLTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Loads real built textures through the shared texture manager and checks name, size and GL
// handle. The search scope points file lookups at the content build folder, and the manager is
// reset on both sides of each test because it is a singleton that other tests use too.
class ShippedPipeTexturesTest : public TestSupport::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        search.reset(new TestSupport::FileSearchScope(VARNO_CONTENT_BUILD_DIR, {""}));
        Tavrin::TextureManager::getInstancePtr()->reset();
    }
    void TearDown() override
    {
        Tavrin::TextureManager::getInstancePtr()->reset();
        search.reset();
    }
    std::unique_ptr<TestSupport::FileSearchScope> search;
};

TEST_F(ShippedPipeTexturesTest, ThePipeAndEndCapTexturesLoadAtTheirOwnSize)
{
    struct Row {
        char const* file;
        float w, h;
    };
    std::vector<Row> const rows = {
        {"/Varno/Textures/pipes_texture.png", 128, 64},
        {"/Varno/Textures/obj_endcap.jpg", 256, 64},
        {"/Varno/Textures/pipe_elbow_45.png", 64, 64},
        {"/Varno/Textures/pipe_elbow_90.png", 64, 64},
        {"/Varno/Textures/pipe_elbow_135.png", 64, 64},
        {"/Varno/Textures/track_stud.png", 64, 64},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.file);
        Tavrin::SharedPtr<Tavrin::Texture> texture = Tavrin::TextureManager::getInstancePtr()->getTexture(row.file);
        // Fatal on purpose: the checks below dereference the texture.
        ASSERT_FALSE(texture.isNull());
        EXPECT_EQ(std::string(row.file), texture->getFileName());
        // Width and height are the picture's own in pixels, so a file built at another size fails
        // here.
        EXPECT_EQ(Tavrin::Vector2(row.w, row.h), texture->getContentSize());
        // GL reserves the name 0 for no texture object, so a nonzero name shows that one was
        // created.
        EXPECT_NE(0, texture->getGLName());
    }
}

} // namespace
