// What the engine tells its editor. The editor implements EditorNotifications; the engine never
// calls it directly: notifications go into the EditorMailbox (engine/editor_mailbox.h), which the
// editor drains on the GUI thread at the start of its idle call, so every call below arrives on
// the GUI thread.
#pragma once

class Wav;

class EditorNotifications {
public:
    virtual ~EditorNotifications() = default;

    // The whole state was replaced; refresh every control.
    virtual void AllExternalDataChanged() = 0;
    // A parameter changed through setParameter, to the value given.
    virtual void setParameter(int index, float value) = 0;
    // Parameter paramNum was moved by MIDI.
    virtual void NotifyMIDIAutomate(int paramNum) = 0;
    // The host tempo changed BPM; host sync switched itself off.
    virtual void BPMChanged() = 0;
    virtual void HostSyncChanged() = 0;
    // An error for the user, and one the audio thread posted (shown later, if at all).
    virtual void ShowError(const char* text) = 0;
    virtual void PostError(const char* text) = 0;
};

// The editor side of loading a state's WAV oscillators. Host or GUI thread, under the loaders' lock:
// load path into slot, asking the user to locate it when it cannot be read.
class WavLocator {
public:
    virtual ~WavLocator() = default;
    virtual void BrowseWav(Wav& slot, char* path) = 0;
};
