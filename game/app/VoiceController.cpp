// The voice-line controller's single instance.
#include "game/app/VoiceController.h"

namespace Varno {

VoiceController* VoiceController::getInstancePtr()
{
    static VoiceController instance;
    return &instance;
}

void VoiceController::stopVoices() {}

} // namespace Varno
