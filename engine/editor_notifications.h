// What the engine tells its editor. The editor object implements it; the engine calls it only
// when an editor exists. Calls marked audio thread must only store values and set flags: the
// editor applies them on its idle call.
#pragma once

class Wav;

class EditorNotifications {
public:
    virtual ~EditorNotifications() = default;

    // Host or GUI thread: the whole state was replaced; refresh every control.
    virtual void AllExternalDataChanged() = 0;
    // Host thread: a parameter changed through setParameter.
    virtual void setParameter(int index, float value) = 0;
    // Audio thread: the host tempo changed BPM; host sync switched itself off; an error to show later.
    virtual void BPMChanged() = 0;
    virtual void HostSyncChanged() = 0;
    virtual void PostError(const char* text) = 0;
    // Audio thread: parameter paramNum was moved by MIDI.
    virtual void NotifyMIDIAutomate(int paramNum) = 0;
    // Host or GUI thread: an error for the user, shown at once in the window.
    virtual void ShowError(const char* text) = 0;
    // Host or GUI thread: load path into slot, asking the user to locate it when it cannot.
    virtual void BrowseWav(Wav& slot, char* path) = 0;
};
