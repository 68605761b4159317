// How many quads per millisecond the sprite batch records and submits on the
// headless software GL: textured quads over four textures and three layers.
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/SpriteBatch.h"
#include "bench/BenchContext.h"
#include "support/GLContext.h"

#include <benchmark/benchmark.h>

#include <vector>

using Tavrin::Color;
using Tavrin::Rect;
using Tavrin::SharedPtr;
using Tavrin::SpriteBatch;
using Tavrin::Texture;
using Tavrin::Vector2;

namespace {

// A texture uploaded straight from memory, without the file manager.
class BenchTexture : public Texture {
public:
    explicit BenchTexture(Color const& colour) : Texture("bench", TT_TEXTURE2D)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        Tavrin::GraphicsGL::bindTexture(name);
        std::vector<Color> pixels(16 * 16, colour);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        mGLName = static_cast<int32_t>(name);
        mWidth = mHeight = 16;
        mMaxUV = Vector2(1, 1);
    }
    ~BenchTexture() override { _deleteGLTexture(); }
};

bool prepareContext(benchmark::State& state)
{
    if (!Bench::prepareGLContext(state))
        return false;
    SpriteBatch::setDefaultProjectionMatrix();
    return true;
}

// What a measured frame includes beside recording the draw calls.
enum Timed { RECORD_ONLY, SUBMITTED, FINISHED };

// Small 8x8 quads spread over the screen, so the software rasteriser's share
// of the time stays small beside the batch's own.
void batchQuads(benchmark::State& state, SpriteBatch::BatchMode mode, Timed timed)
{
    if (!prepareContext(state))
        return;
    std::vector<SharedPtr<Texture>> textures;
    Color const colours[4] = {Color(255, 0, 0), Color(0, 255, 0), Color(0, 0, 255), Color(255, 255, 0)};
    for (Color const& colour : colours)
        textures.push_back(SharedPtr<Texture>(new BenchTexture(colour)));
    int const quads = static_cast<int>(state.range(0));
    std::vector<Vector2> centres;
    for (int i = 0; i < quads; ++i)
        centres.push_back(Vector2(float(8 + (i * 37) % 1264), float(8 + (i * 53) % 704)));
    Vector2 const size(8, 8);
    SpriteBatch batch;
    for (auto _ : state) {
        batch.start(mode);
        for (int i = 0; i < quads; ++i)
            batch.drawQuad(i % 3, textures[i % 4], centres[i], 0.01f * i, size, Rect::UnitRect, Color::White,
                           Tavrin::VCBM_MODULATE);
        if (timed == RECORD_ONLY)
            state.PauseTiming();
        batch.flush();
        if (timed != SUBMITTED)
            glFinish();
        if (timed == RECORD_ONLY)
            state.ResumeTiming();
    }
    // items_per_second / 1000 is quads per millisecond.
    state.SetItemsProcessed(state.iterations() * quads);
}

// Recording and submission, waiting for GL to finish every frame; rates are
// taken over wall-clock time, since the wait is not the thread's CPU time.
void BM_OptimalLayers_Finished(benchmark::State& state)
{
    batchQuads(state, SpriteBatch::BM_OPTIMAL_LAYERS, FINISHED);
}
void BM_ImmediateLayers_Finished(benchmark::State& state)
{
    batchQuads(state, SpriteBatch::BM_IMMEDIATE_LAYERS, FINISHED);
}
// The batch's CPU side: GL queues the draws without being waited for.
void BM_OptimalLayers_Submitted(benchmark::State& state)
{
    batchQuads(state, SpriteBatch::BM_OPTIMAL_LAYERS, SUBMITTED);
}
// Only the draw calls' recording; the flush runs outside the timing.
void BM_OptimalLayers_RecordOnly(benchmark::State& state)
{
    batchQuads(state, SpriteBatch::BM_OPTIMAL_LAYERS, RECORD_ONLY);
}

} // namespace

#define VARNO_QUAD_COUNTS ->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime()
BENCHMARK(BM_OptimalLayers_Finished) VARNO_QUAD_COUNTS;
BENCHMARK(BM_ImmediateLayers_Finished) VARNO_QUAD_COUNTS;
BENCHMARK(BM_OptimalLayers_Submitted) VARNO_QUAD_COUNTS;
BENCHMARK(BM_OptimalLayers_RecordOnly) VARNO_QUAD_COUNTS;

BENCHMARK_MAIN();
