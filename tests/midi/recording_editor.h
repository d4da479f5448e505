// An editor stand-in that records the notifications the engine sends it, in order.
#pragma once

#include <vector>

#include "engine/editor_notifications.h"

// Appends calls as they arrive and never clears its lists, so a test sees all calls since
// construction, repeats included.
class RecordingEditor : public EditorNotifications {
public:
    struct ParameterCall {
        int index;
        float value;
    };
    std::vector<ParameterCall> parameters;
    // Parameter numbers passed to NotifyMIDIAutomate; no value comes with them, so tests read the
    // values from the plugin's state.
    std::vector<int> automated;

    void AllExternalDataChanged() override {}
    void setParameter(int index, float value) override { parameters.push_back({index, value}); }
    void BPMChanged() override {}
    void HostSyncChanged() override {}
    void PostError(const char*) override {}
    void NotifyMIDIAutomate(int paramNum) override { automated.push_back(paramNum); }
    void ShowError(const char*) override {}
    void BrowseWav(Wav&, char*) override {}
};
