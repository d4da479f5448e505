#include "engine/base_dll.h"

// PLACEHOLDER until MIDI control lands.
int32_t BaseDLL::processEvents(VstEvents*)
{
    return 1;
}

void BaseDLL::PollForMIDIAutomation(int) {}
