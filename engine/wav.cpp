#include "engine/wav.h"

// PLACEHOLDER until the sound engine lands.
Wav::Wav() : Loaded(false), NumChannels(0), NumFrames(0), Data{nullptr, nullptr} {}

Wav::~Wav()
{
    delete[] Data[0];
    delete[] Data[1];
}

bool Wav::Load(const char*, const char**)
{
    return false;
}
