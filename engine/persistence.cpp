#include "engine/base_dll.h"

// PLACEHOLDER until persistence lands.
int32_t BaseDLL::getChunk(void** data, bool)
{
    *data = &ExternalState;
    return static_cast<int32_t>(sizeof ExternalState);
}

int32_t BaseDLL::setChunk(void*, int32_t, bool)
{
    return 0;
}

bool BaseDLL::ReadExternalState(const void*, int32_t)
{
    return false;
}

void BaseDLL::LoadCurrentExternalState() {}
void BaseDLL::LoadSoundData(const char*) {}
void BaseDLL::SaveSoundData(const char*) {}
