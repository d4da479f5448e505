// An editor stand-in for tests: records every notification the engine sends it, in order. As an
// editor does, it receives them when it delivers the engine's mailbox (its idle); WAV requests
// arrive at once.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"

class RecordingEditor : public EditorNotifications, public WavLocator {
public:
    struct ParameterCall {
        int index;
        float value;
    };
    struct WavRequest {
        Wav* slot;
        std::string path;
    };

    ~RecordingEditor() override { Detach(); }

    std::vector<ParameterCall> parameters;
    std::vector<int> automated;
    std::vector<std::string> errors;  // shown at once
    std::vector<std::string> postedErrors;  // from the audio thread
    std::vector<WavRequest> wavRequests;
    int refreshes = 0;
    int tempoChanges = 0;
    int hostSyncChanges = 0;

    void Attach(Engine& target)
    {
        // What was raised before attaching is in the state this editor starts from.
        engine = &target;
        target.AttachWavLocator(this);
        target.Mailbox().Discard();
    }
    void Detach()
    {
        if (engine) {
            engine->AttachWavLocator(nullptr);
            engine = nullptr;
        }
    }
    // What the engine's mailbox holds, delivered as at an editor's idle.
    void Deliver()
    {
        if (engine) {
            engine->Mailbox().Deliver(*this);
        }
    }

    void AllExternalDataChanged() override { ++refreshes; }
    void setParameter(int index, float value) override { parameters.push_back({index, value}); }
    void BPMChanged() override { ++tempoChanges; }
    void HostSyncChanged() override { ++hostSyncChanges; }
    void PostError(const char* text) override { postedErrors.emplace_back(text); }
    void NotifyMIDIAutomate(int paramNum) override { automated.push_back(paramNum); }
    void ShowError(const char* text) override { errors.emplace_back(text); }
    void BrowseWav(Wav& slot, char* path) override { wavRequests.push_back({&slot, path}); }

private:
    Engine* engine = nullptr;
};
