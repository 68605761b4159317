/*
 * Feeds system information strings to the chip check and verifies the flag and tile speeds it
 * writes into global settings.
 */
#include "game/app/ChipFamily.h"

#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"

#include <gtest/gtest.h>

#include <vector>

using Tavrin::Vector2;

namespace {

class ChipFamilyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These are globals shared with other tests in the process, so they are saved here and put
        // back in TearDown().
        mLines = GC::LINES_TILE_SPEED;
        mTube = GC::TUBE_TILE_SPEED;
        mIsQ17 = Varno::GameSettings::isQ17;
    }
    void TearDown() override
    {
        GC::LINES_TILE_SPEED = mLines;
        GC::TUBE_TILE_SPEED = mTube;
        Varno::GameSettings::isQ17 = mIsQ17;
    }

    Vector2 mLines;
    Vector2 mTube;
    bool mIsQ17 = false;
};

TEST_F(ChipFamilyTest, SystemInformation_SelectsTheFamilyAndItsTileSpeeds)
{
    struct Row {
        char const* info;
        bool faster;
    };
    // The match is a case-sensitive search for ov908t anywhere in the text; the upper-case form, a
    // shortened one, empty text and null do not match.
    std::vector<Row> const rows = {
        {"model OV-TV 2014; soc ov908t rev 2", true},
        {"ov908t", true},
        {"Varno stand-in television; chip generic; backend headless", false},
        {"soc OV908T", false},
        {"soc ov908", false},
        {"", false},
        {nullptr, false},
    };
    for (Row const& row : rows) {
        Vector2 const defaultLines(0.001f, -0.0005f);
        GC::LINES_TILE_SPEED = defaultLines;
        GC::TUBE_TILE_SPEED = Vector2(0.0f, 0.0025f);
        // Starts as the opposite of the expected value, so the call has to write the flag in both
        // directions.
        Varno::GameSettings::isQ17 = !row.faster;
        Varno::ChipFamily::applySystemInfo(row.info);
        char const* what = row.info != nullptr ? row.info : "(null)";
        EXPECT_EQ(row.faster, Varno::GameSettings::isQ17) << what;
        Vector2 const lines = row.faster ? Vector2(0.0004f, -0.0002f) : defaultLines;
        // The tube speed changes in both cases, from 0.0025 to 0.0005 or 0.001, while the line
        // speed is left alone unless the chip matches.
        Vector2 const tube = row.faster ? Vector2(0.0f, 0.0005f) : Vector2(0.0f, 0.001f);
        EXPECT_FLOAT_EQ(lines.x, GC::LINES_TILE_SPEED.x) << what;
        EXPECT_FLOAT_EQ(lines.y, GC::LINES_TILE_SPEED.y) << what;
        EXPECT_FLOAT_EQ(tube.x, GC::TUBE_TILE_SPEED.x) << what;
        EXPECT_FLOAT_EQ(tube.y, GC::TUBE_TILE_SPEED.y) << what;
    }
}

} // namespace
