#include "engine/base_dll.h"

// PLACEHOLDER until the sound engine lands: passes the input through.
void BaseDLL::processReplacing(float** inputs, float** outputs, int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i) {
        outputs[0][i] = inputs[0][i];
        outputs[1][i] = inputs[1][i];
    }
}
