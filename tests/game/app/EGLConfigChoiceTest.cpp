/*
 * Checks how an EGL configuration is chosen: bits per pixel give colour sizes, these give an
 * attribute list, EGL lists the configurations that fit, and one with exactly those sizes is
 * picked. choose() accepts a replacement for eglChooseConfig, which lets two choosers here act as
 * displays without multisampling or without any configuration. The colour tests need no display;
 * the others use the one made current by the GL fixture.
 */
#include "game/app/EGLConfigChoice.h"

#include "support/GLTest.h"
#include "support/LogCapture.h"

#include <EGL/egl.h>

#include <vector>

using Varno::EGLConfigChoice;

namespace {

typedef EGLConfigChoice::ColourSizes Sizes;

bool sameSizes(Sizes const& a, Sizes const& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

Sizes sizesOf(EGLDisplay display, EGLConfig config)
{
    // -1 is no real size, so an attribute that could not be read never matches an expected one.
    Sizes sizes{-1, -1, -1, -1};
    eglGetConfigAttrib(display, config, EGL_RED_SIZE, &sizes.red);
    eglGetConfigAttrib(display, config, EGL_GREEN_SIZE, &sizes.green);
    eglGetConfigAttrib(display, config, EGL_BLUE_SIZE, &sizes.blue);
    eglGetConfigAttrib(display, config, EGL_ALPHA_SIZE, &sizes.alpha);
    return sizes;
}

EGLint samplesOf(EGLDisplay display, EGLConfig config)
{
    EGLint samples = -1;
    eglGetConfigAttrib(display, config, EGL_SAMPLES, &samples);
    return samples;
}

// A display without multisampled configurations.
EGLBoolean chooseWithoutMultisampling(EGLDisplay display, EGLint const* attributes, EGLConfig* configs,
                                      EGLint capacity, EGLint* count)
{
    // The list holds name and value pairs up to EGL_NONE, so the loop moves two at a time. Zero
    // matches count as success in EGL, which is why this returns EGL_TRUE with a count of 0.
    for (EGLint const* a = attributes; *a != EGL_NONE; a += 2) {
        if (*a == EGL_SAMPLES && a[1] > 0) {
            *count = 0;
            return EGL_TRUE;
        }
    }
    return eglChooseConfig(display, attributes, configs, capacity, count);
}

// A display with no configuration at all.
EGLBoolean chooseNothing(EGLDisplay, EGLint const*, EGLConfig*, EGLint, EGLint* count)
{
    *count = 0;
    return EGL_FALSE;
}

class EGLConfigChoiceTest : public TestSupport::GLTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because it makes the display current. With no array
        // given, eglGetConfigs only reports how many configurations exist, which is enough room
        // for any later list.
        GLTest::SetUp();
        mDisplay = eglGetCurrentDisplay();
        eglGetConfigs(mDisplay, nullptr, 0, &mCapacity);
    }

    EGLDisplay mDisplay = EGL_NO_DISPLAY;
    EGLint mCapacity = 0;
};

TEST(EGLConfigChoiceColourTest, ColourSizes_PerBitsPerPixel)
{
    struct Row {
        int bits;
        Sizes expected;
    };
    std::vector<Row> const rows = {
        {32, {8, 8, 8, 8}}, {24, {8, 8, 8, 0}}, {16, {5, 6, 5, 0}}, {15, {5, 6, 5, 0}}, {0, {5, 6, 5, 0}},
    };
    for (Row const& row : rows)
        EXPECT_TRUE(sameSizes(row.expected, EGLConfigChoice::colourSizes(row.bits))) << row.bits << " bits";
}

TEST(EGLConfigChoiceColourTest, Attributes_AskForSamplesOnlyWhenMultisampling)
{
    Sizes const sizes{8, 8, 8, 8};
    std::vector<EGLint> const plain = EGLConfigChoice::attributes(sizes, EGL_WINDOW_BIT, false);
    std::vector<EGLint> const expected = {EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                          EGL_DEPTH_SIZE, 24, EGL_SURFACE_TYPE, EGL_WINDOW_BIT,
                                          EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_NONE};
    EXPECT_EQ(expected, plain);

    std::vector<EGLint> multisampled = EGLConfigChoice::attributes(sizes, EGL_PBUFFER_BIT, true);
    std::vector<EGLint> expectedMultisampled = expected;
    // Index 11 is the value after EGL_SURFACE_TYPE, the sixth pair. The closing EGL_NONE is then
    // taken off so that the sample pairs can go before a new one.
    expectedMultisampled[11] = EGL_PBUFFER_BIT;
    expectedMultisampled.pop_back();
    expectedMultisampled.insert(expectedMultisampled.end(), {EGL_SAMPLE_BUFFERS, 1, EGL_SAMPLES, 4, EGL_NONE});
    EXPECT_EQ(expectedMultisampled, multisampled);
}

TEST_F(EGLConfigChoiceTest, Choose_TakesExactlyTheColourSizesAskedFor)
{
    for (int bits : {32, 24, 16}) {
        Sizes const sizes = EGLConfigChoice::colourSizes(bits);
        for (bool multisampling : {false, true}) {
            EGLConfig config = nullptr;
            // Starts as the opposite of the request, so that choose() has to write it.
            bool multisampled = !multisampling;
            ASSERT_TRUE(EGLConfigChoice::choose(mDisplay, mCapacity, sizes, EGL_PBUFFER_BIT, multisampling, config,
                                                multisampled))
                << bits << " bits";
            // 16 bits must never come back with alpha, nor 24 with it.
            EXPECT_TRUE(sameSizes(sizes, sizesOf(mDisplay, config))) << bits << " bits";
            if (!multisampling) {
                EXPECT_FALSE(multisampled);
            }
            // A display may have no multisampled configuration, so the fallback is accepted here
            // and the sample count is checked only when multisampling was granted.
            if (multisampled) {
                EXPECT_EQ(4, samplesOf(mDisplay, config)) << bits << " bits";
            }
        }
    }
}

TEST_F(EGLConfigChoiceTest, Choose_FallsBackToNoMultisamplingWithADiagnostic)
{
    TestSupport::LogCapture capture;
    EGLConfig config = nullptr;
    bool multisampled = true;
    Sizes const sizes = EGLConfigChoice::colourSizes(32);
    // The attempt that asks for samples gets an empty list; the one without them goes through to
    // the real eglChooseConfig.
    ASSERT_TRUE(EGLConfigChoice::choose(mDisplay, mCapacity, sizes, EGL_PBUFFER_BIT, true, config, multisampled,
                                        chooseWithoutMultisampling));
    EXPECT_FALSE(multisampled);
    EXPECT_TRUE(sameSizes(sizes, sizesOf(mDisplay, config)));
    EXPECT_EQ(0, samplesOf(mDisplay, config));
    EXPECT_TRUE(capture.contains("without multisampling"));
}

TEST_F(EGLConfigChoiceTest, Choose_FailsWhenNothingFits)
{
    TestSupport::LogCapture capture;
    EGLConfig config = nullptr;
    bool multisampled = true;
    EXPECT_FALSE(EGLConfigChoice::choose(mDisplay, mCapacity, EGLConfigChoice::colourSizes(32), EGL_PBUFFER_BIT,
                                         true, config, multisampled, chooseNothing));
    EXPECT_FALSE(multisampled);
    // With a capacity of 0 there is no room for a result, so even the real chooser cannot help.
    EXPECT_FALSE(EGLConfigChoice::choose(mDisplay, 0, EGLConfigChoice::colourSizes(32), EGL_PBUFFER_BIT, false,
                                         config, multisampled));
    EXPECT_TRUE(capture.contains("no EGL configuration"));
}

TEST_F(EGLConfigChoiceTest, PickExact_SkipsDeeperConfigurationsInTheList)
{
    // Asking for 5-6-5 lists deeper configurations first.
    Sizes const sizes = EGLConfigChoice::colourSizes(16);
    std::vector<EGLint> const list = EGLConfigChoice::attributes(sizes, EGL_PBUFFER_BIT, false);
    std::vector<EGLConfig> configs(static_cast<size_t>(mCapacity));
    EGLint count = 0;
    ASSERT_TRUE(eglChooseConfig(mDisplay, list.data(), configs.data(), mCapacity, &count));
    // EGL fills only the first count entries; the rest are cut off so that no null configuration
    // is queried.
    configs.resize(static_cast<size_t>(count));
    ASSERT_FALSE(configs.empty());
    std::vector<EGLConfig> deeperOnly;
    for (EGLConfig config : configs) {
        if (!sameSizes(sizes, sizesOf(mDisplay, config)))
            deeperOnly.push_back(config);
    }
    if (deeperOnly.empty())
        GTEST_SKIP() << "this display lists no deeper configuration";

    EGLConfig chosen = nullptr;
    // EGL treats colour sizes as minimums, so 8-8-8 also answers a request for 5-6-5. Taking the
    // first entry would therefore give the wrong depth; without an exact match nothing is picked.
    EXPECT_FALSE(EGLConfigChoice::pickExact(mDisplay, deeperOnly, sizes, chosen));
    ASSERT_TRUE(EGLConfigChoice::pickExact(mDisplay, configs, sizes, chosen));
    EXPECT_TRUE(sameSizes(sizes, sizesOf(mDisplay, chosen)));
}

} // namespace
