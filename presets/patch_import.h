// The file side of importing a patch saved by an older version: reads and checks the program
// file at path, then hands its chunk to the instance's chunk loader, which replaces the whole
// state (mixer levels and MIDI map included). Host or GUI thread.
#pragma once

class BaseDLL;

// Null when the patch was loaded; otherwise the message for the user, and the state is unchanged.
const char* ImportLegacyPatch(BaseDLL& plugin, const char* path);
