// Brings every image that comes from outside (host chunk, legacy chunk, factory file, imported
// patch, sound file) into the ranges the engine and the editor rely on, before either sees it:
// counts and indexes into range, bool bytes 0 or 1, texts terminated inside their arrays, floats
// that are not finite replaced by their defaults and limited. A valid image passes byte for byte,
// padding and reserved area included. Any thread; touches only the record it is given.
#pragma once

struct ExternalStateData_v1;
struct ExternalStateData_v2;
struct ExternalMIDIMap_v2;
struct SoundData_v2;

// Each returns true when it had to change something.
bool SanitizeState(ExternalStateData_v2& state);
bool SanitizeSound(SoundData_v2& sound);
bool SanitizeMIDIMap(ExternalMIDIMap_v2& map);
// Only what the upgrade reads as bool; the upgraded state then goes through SanitizeState.
bool SanitizeLegacyBools(ExternalStateData_v1& legacy);
