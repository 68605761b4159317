// What the widget layer costs a frame and a screen change on the headless
// software GL: loading the sample layout chain (three files, one widget of each
// type), and one update and draw of a manager with 100 labels and buttons with text.
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/BitmapFont.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/TextureManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "platform/PngWriter.h"
#include "support/FileText.h"
#include "support/GLContext.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Tavrin;

namespace {

// A 16 x 16 plain grey texture made straight in GL, so the text and buttons have something to draw
// without an image file. Its constructor calls GL, so a context must be current: build one only
// after prepare() has returned true.
class BenchTexture : public Texture {
public:
    BenchTexture() : Texture("bench", TT_TEXTURE2D)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        // glTexImage2D writes to whichever texture is bound, so the new name has to be bound
        // before the upload.
        GraphicsGL::bindTexture(name);
        std::vector<Color> pixels(16 * 16, Color(200, 200, 200));
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        mGLName = static_cast<int32_t>(name);
        mWidth = mHeight = 16;
        // The image fills the whole texture, so its far corner lies at UV 1, 1.
        mMaxUV = Vector2(1, 1);
    }
    ~BenchTexture() override { _deleteGLTexture(); }
};

// Returns false once the run has been marked as skipped; the caller must then return at once,
// before it touches GL. On success the screen size and viewport agree at 1280 x 720, the size both
// benchmarks also give their WidgetManager.
bool prepare(benchmark::State& state)
{
    TestSupport::GLContext& context = TestSupport::GLContext::shared();
    if (!context.isCurrent()) {
        state.SkipWithError(context.failure().c_str());
        return false;
    }
    ScreenCoord::sScreenSize = Vector2(1280, 720);
    GraphicsGL::setViewport(0, 0, 1280, 720);
    SpriteBatch::setDefaultProjectionMatrix();
    return true;
}

// The sample layouts and their textures in a content folder of their own.
struct SampleContent {
    SampleContent()
    {
        std::string const dir = VARNO_WIDGET_LAYOUTS_DIR;
        for (char const* name : {"Sample.xml", "SampleBase1.xml", "SampleBase2.xml"})
            folder.write(std::string("Sample/") + name, TestSupport::readWholeFile(dir + "/" + name));
        std::ifstream list(dir + "/textures.txt");
        std::string line;
        while (std::getline(list, line)) {
            // Blank lines and lines starting with # carry no texture.
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream fields(line);
            std::string name;
            int r = 0, g = 0, b = 0;
            // A line holds a file name and three colour values: "a.png 120 80 40" gives a brown
            // opaque image. A value missing at the end of the line stays 0.
            fields >> name >> r >> g >> b;
            std::vector<uint8_t> rgba;
            // Sixteen pixels of four bytes make the 64 bytes that a 4 x 4 image needs below.
            for (int i = 0; i < 16; ++i)
                rgba.insert(rgba.end(), {uint8_t(r), uint8_t(g), uint8_t(b), 255});
            std::vector<uint8_t> png = Ovtv::PngWriter::encode(4, 4, rgba.data());
            // The string is built from a range, so zero bytes inside the PNG are kept.
            folder.write("Sample/" + name, std::string(png.begin(), png.end()));
        }
        FileManager* files = FileManager::getInstancePtr();
        // Old prefixes go first, so no folder from an earlier benchmark is searched. The new
        // prefix is the folder's root, which is why the layout is then asked for as
        // "/Sample/Sample.xml".
        files->getDefaultHandler()->clearSearchPrefixes();
        files->getDefaultHandler()->addSearchPrefix(1, folder.path());
    }
    TestSupport::TempDir folder;
};

struct Answer {
    // The parameter is read as a bool without a check, so this may only be given to a loader that
    // passes one.
    void onLoaded(void* parameters) { built = *static_cast<bool*>(parameters); }
    bool built = false;
};

// Microseconds per load of the three-file chain; textures are cached after
// the first load, as they are when a screen is entered again.
void BM_LoadSampleLayoutChain(benchmark::State& state)
{
    if (!prepare(state))
        return;
    SampleContent content;
    WidgetManager manager(nullptr, Vector2(1280, 720));
    Answer answer;
    // Made once, outside the timed loop. It keeps the plain address of answer, so answer is
    // declared first and outlives it.
    SharedPtr<Callback> callback(new MemberCallback<Answer>(&answer, &Answer::onLoaded));
    for (auto _ : state) {
        WidgetHelper::loadWidgetsXML("/Sample/Sample.xml", &manager, callback);
        state.PauseTiming();
        // The check and the clearing run with the clock stopped, so the figure holds the load
        // alone, and each load starts from an empty manager.
        if (!answer.built)
            state.SkipWithError("the sample layout did not build");
        manager.clearAndDestroyAllWidgets();
        state.ResumeTiming();
    }
    // The search prefix is dropped while the content folder still exists, and the textures are
    // reset so that the next run starts with its own first load.
    FileManager::getInstancePtr()->getDefaultHandler()->clearSearchPrefixes();
    TextureManager::getInstancePtr()->reset();
}

// Microseconds of CPU per frame: the manager's update and its draw calls,
// with the batch's submission to GL timed too or left out.
void updateAndDraw100TextWidgets(benchmark::State& state, bool timeSubmission)
{
    if (!prepare(state))
        return;
    TestSupport::TempDir fonts;
    // The font file names no page image and describes just the space. That is enough to register
    // the font; the glyphs that get drawn are added by hand below.
    fonts.write("Blocks.fnt", "<?xml version=\"1.0\"?><font><info face=\"Blocks\" size=\"20\"/>"
                              "<common lineHeight=\"20\" base=\"16\" scaleW=\"16\" scaleH=\"16\" pages=\"0\"/>"
                              "<pages/><chars count=\"1\"><char id=\"32\" x=\"0\" y=\"0\" width=\"0\" height=\"0\""
                              " xoffset=\"0\" yoffset=\"0\" xadvance=\"10\" page=\"0\" chnl=\"15\"/></chars></font>");
    FileManager* files = FileManager::getInstancePtr();
    files->getDefaultHandler()->clearSearchPrefixes();
    files->getDefaultHandler()->addSearchPrefix(1, fonts.path());
    FontManager::getInstancePtr()->removeAllFonts();
    FontManager::getInstancePtr()->addFont("normal", "/Blocks.fnt");
    BitmapFont* font = FontManager::getInstancePtr()->getFont("normal");
    SharedPtr<Texture> page(new BenchTexture());
    // All 63 characters share one 8 x 16 cell of the grey page, so every letter costs the same to
    // draw. The cast keeps a character code from turning negative where char is signed.
    for (char c : std::string("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 "))
        font->addGlyphKey(static_cast<unsigned char>(c), Rect(0, 0, 8, 16), Vector2(8, 16), Vector2(), 9, page);
    SharedPtr<Texture> buttonTexture(new BenchTexture());
    {
        // This scope destroys the widgets and the batch before the fonts they use are removed.
        WidgetManager manager(nullptr, Vector2(1280, 720));
        for (int i = 0; i < 50; ++i) {
            // Ten columns and five rows: i = 27 is column 7, row 2, so its label is at (910, 320)
            // and its button 60 lower at (910, 380).
            Vector2 const at(float(70 + (i % 10) * 120), float(40 + (i / 10) * 140));
            manager.addWidget(new Widget_Label(i, at, Vector2(110, 30), SharedPtr<Texture>(), "Label number " + std::to_string(i),
                                               "normal", 0.05f, Widget_Label::VA_CENTER, Widget_Label::HA_CENTER),
                              1);
            // Button ids start at 100, clear of the label ids 0 to 49.
            manager.addWidget(new Widget_PushButton(100 + i, at + Vector2(0, 60), Vector2(110, 50), buttonTexture, false,
                                                    "Press " + std::to_string(i), "normal"),
                              0);
        }
        SpriteBatch batch;
        for (auto _ : state) {
            manager.update(1.0f / 60.0f);
            batch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
            manager.drawAll(batch);
            if (!timeSubmission)
                state.PauseTiming();
            // The flush runs in both variants, since every frame has to close the batch that
            // start() opened; only its place in the timing differs.
            batch.flush();
            if (!timeSubmission)
                state.ResumeTiming();
        }
        // Waits for outstanding GL work after the timed loop, while the textures are still alive.
        // The frames themselves are not waited for one by one.
        glFinish();
    }
    FontManager::getInstancePtr()->removeAllFonts();
    files->getDefaultHandler()->clearSearchPrefixes();
}

void BM_UpdateAndDraw100TextWidgets_Submitted(benchmark::State& state)
{
    updateAndDraw100TextWidgets(state, true);
}
// Compared with the submitted variant, this tells the cost of recording from that of the flush.
// Stopping and starting the clock each frame adds a little overhead of its own.
void BM_UpdateAndDraw100TextWidgets_RecordOnly(benchmark::State& state)
{
    updateAndDraw100TextWidgets(state, false);
}

} // namespace

BENCHMARK(BM_LoadSampleLayoutChain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateAndDraw100TextWidgets_Submitted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateAndDraw100TextWidgets_RecordOnly)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
