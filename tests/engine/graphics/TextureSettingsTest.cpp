/*
 * Pins the values of a default-constructed TextureSettings and the numbers behind the colour
 * formats, which the parser tests take as their starting point.
 */
#include "engine/graphics/TextureSettings.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

TEST(TextureSettings, DefaultsAreStraightAlphaRgba8888LinearAndClamped)
{
    Tavrin::TextureSettings settings;
    EXPECT_FALSE(settings.needsReload);
    EXPECT_FALSE(settings.needsApply);
    EXPECT_FALSE(settings.alwaysInMemory);
    EXPECT_FALSE(settings.premultiplyAlpha);
    EXPECT_FALSE(settings.greyscale);
    EXPECT_EQ(1.0f, settings.alphaScale);
    EXPECT_EQ(Tavrin::TIMC_RGBA_8888, settings.colorspace);
    EXPECT_EQ(GL_LINEAR, settings.minFilter);
    EXPECT_EQ(GL_LINEAR, settings.magFilter);
    EXPECT_EQ(GL_CLAMP_TO_EDGE, settings.wrapU);
    EXPECT_EQ(GL_CLAMP_TO_EDGE, settings.wrapV);
    EXPECT_EQ("", settings.uncompressedExt);
}

// Compares with literal numbers, so reordering the enumerators or inserting one between them fails
// here instead of changing how stored bytes are read.
TEST(TextureSettings, ColorspaceValuesAreTheRawFileBytes)
{
    EXPECT_EQ(0, Tavrin::TIMC_RGBA_8888);
    EXPECT_EQ(1, Tavrin::TIMC_RGB_565);
    EXPECT_EQ(2, Tavrin::TIMC_RGBA_5551);
    EXPECT_EQ(3, Tavrin::TIMC_RGBA_4444);
}
