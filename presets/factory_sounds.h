// The 14 factory sounds, compiled in as legacy sound records. Any thread; the table is built on
// first use and never changes. Lookups do not check their index: callers take it from menus built
// with GetNumPresetSounds().
#pragma once

struct SoundData_v1;

int GetNumPresetSounds();
const char* GetPresetSoundName(int i);
const SoundData_v1& GetPresetSoundData(int i);
