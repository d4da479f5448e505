#include "engine/base_dll.h"

// PLACEHOLDER until factory presets land.
void BaseDLL::LoadPresetPatternData(int) {}
void BaseDLL::LoadPresetSoundData(int) {}
