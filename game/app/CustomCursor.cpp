// The custom cursor record and its path.
#include "game/app/CustomCursor.h"

#include "engine/core/Logger.h"

#include <cstring>

OVTV_SYSTEM_CUSTOM_CURSOR cc = {};

namespace Varno {

char const* const CustomCursor::IMAGE_NAME = "/Varno/Cursors/ovtvpg4blankcursor.png";

bool CustomCursor::fill(OVTV_SYSTEM_CUSTOM_CURSOR& record, char const* workingFolder)
{
    // Clearing the record first is what leaves path empty on both failure returns below. The
    // shape, size and enabled fields are filled in by then, so a caller has to go by the return
    // value.
    std::memset(&record, 0, sizeof(record));
    record.shape = OVTV_CURSOR_SHAPE_CUSTOM;
    record.hotX = 0;
    record.hotY = 0;
    record.enabled = 1;
    record.width = 36;
    record.height = 36;

    // An empty folder would turn the name into one at the file-system root.
    if (workingFolder == nullptr || workingFolder[0] == '\0') {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "PWD is not set: the custom cursor is not installed");
        return false;
    }
    size_t const folderLength = std::strlen(workingFolder);
    size_t const nameLength = std::strlen(IMAGE_NAME);
    // Using >= keeps one byte for the terminator: if path held 256 bytes, a joined length of 255
    // would pass and 256 would be refused.
    if (folderLength + nameLength >= sizeof(record.path)) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "the cursor path would take %zu characters, more than the %zu that fit: "
                               "the custom cursor is not installed",
                               folderLength + nameLength, sizeof(record.path) - 1);
        return false;
    }
    std::memcpy(record.path, workingFolder, folderLength);
    // The extra byte copies IMAGE_NAME's terminator, which ends the joined path, since the folder
    // was copied without its own.
    std::memcpy(record.path + folderLength, IMAGE_NAME, nameLength + 1);
    return true;
}

} // namespace Varno
