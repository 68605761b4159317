/*
 * Checks how the cursor record is filled from the working directory: the path is that directory
 * plus a fixed image name, or empty with a logged reason when it cannot be built. The other fields
 * get the same values in both cases.
 */
#include "game/app/CustomCursor.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using Varno::CustomCursor;

namespace {

std::string const IMAGE = "/Varno/Cursors/ovtvpg4blankcursor.png";

struct Row {
    char const* what;
    bool pwdSet;
    std::string pwd;
    bool built;
    std::string path;
    char const* diagnostic;
};

TEST(CustomCursorTest, Fill_BuildsThePathOrRefusesWithADiagnostic)
{
    // The path field holds 255 characters and a NUL.
    std::string const longest(255 - IMAGE.size(), 'd');
    // The image name has 37 characters, which leaves 218 for the directory; 219 is the first
    // length refused.
    std::string const oneTooMany(256 - IMAGE.size(), 'd');
    std::vector<Row> const rows = {
        {"normal", true, "/home/tv/app", true, "/home/tv/app" + IMAGE, nullptr},
        {"unset", false, "", false, "", "PWD is not set"},
        {"empty", true, "", false, "", "PWD is not set"},
        {"longest that fits", true, longest, true, longest + IMAGE, nullptr},
        {"one too long", true, oneTooMany, false, "", "more than the 255 that fit"},
        {"far too long", true, std::string(4000, 'x'), false, "", "more than the 255 that fit"},
    };
    for (Row const& row : rows) {
        TestSupport::LogCapture capture;
        OVTV_SYSTEM_CUSTOM_CURSOR record;
        // Fills the record with a non-zero byte, so a field or terminator that fill() does not
        // write shows up.
        std::memset(&record, 0x7f, sizeof(record));
        bool const built = CustomCursor::fill(record, row.pwdSet ? row.pwd.c_str() : nullptr);
        EXPECT_EQ(row.built, built) << row.what;
        // Has to come before the path is read as a string, which would run past the field without
        // a NUL.
        ASSERT_NE(nullptr, std::memchr(record.path, '\0', sizeof(record.path))) << row.what;
        EXPECT_EQ(row.path, std::string(record.path)) << row.what;
        if (row.diagnostic != nullptr)
            EXPECT_TRUE(capture.contains(row.diagnostic)) << row.what;
        else
            EXPECT_TRUE(capture.mLines.empty()) << row.what;
    }
}

TEST(CustomCursorTest, Fill_SetsTheRestOfTheRecordEitherWay)
{
    for (char const* pwd : {"/run", static_cast<char const*>(nullptr)}) {
        OVTV_SYSTEM_CUSTOM_CURSOR record;
        std::memset(&record, 0x7f, sizeof(record));
        CustomCursor::fill(record, pwd);
        EXPECT_EQ(9, record.shape);
        EXPECT_EQ(0, record.hotX);
        EXPECT_EQ(0, record.hotY);
        EXPECT_EQ(1, record.enabled);
        EXPECT_EQ(36, record.width);
        EXPECT_EQ(36, record.height);
    }
}

} // namespace
