// The blank pointer cursor the game installs on the television: its image
// lives below the working folder, so its path is built from "PWD".
#pragma once

#include "platform/ovtv.h"

namespace Varno {

class CustomCursor {
public:
    // Appended to the working folder.
    static char const* const IMAGE_NAME;

    // Builds the record handed to the platform: the image path, shape 9,
    // hot spot (0, 0), enabled, 36 x 36. False, with a diagnostic and an
    // empty path, when the working folder is unknown or the path would not
    // fit the record, so no one is handed a cut-off or unterminated name.
    static bool fill(OVTV_SYSTEM_CUSTOM_CURSOR& record, char const* workingFolder);
};

} // namespace Varno

// The record handed to the platform; kept for the whole run.
extern OVTV_SYSTEM_CUSTOM_CURSOR cc;
