#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/base_dll.h"
#include "engine/legacy_state.h"
#include "engine/state_sanitize.h"
#include "engine/trace.h"
#include "platform/atomic_file.h"

int32_t BaseDLL::getChunk(void** data, bool)
{
    DoTrace("BaseDLL::getChunk() start");
    DoTrace("BaseDLL::getChunk() ExternalState.InLevel = %f", ExternalState.InLevel);
    DoTrace("BaseDLL::getChunk() ExternalState.getPattern().ShuffleAmount = %f",
            ExternalState.getPattern().ShuffleAmount);
    DoTrace("BaseDLL::getChunk() ExternalState.OutLevel = %f", ExternalState.OutLevel);
    DoTrace("BaseDLL::getChunk() ExternalState.InLevel = %f", ExternalState.InLevel);
    *data = &ExternalState;
    DoTrace("BaseDLL::getChunk() done");
    return static_cast<int32_t>(sizeof ExternalState);
}

int32_t BaseDLL::setChunk(void* data, int32_t byteSize, bool isPreset)
{
    DoTrace("BaseDLL::setChunk() data = %p, byteSize = %d, isPreset = %d", data, byteSize, isPreset ? 1 : 0);
    if (data && byteSize > 0 && ReadExternalState(data, byteSize)) {
        LoadCurrentExternalState();
        return byteSize;
    }
    DoTrace("BaseDLL::setChunk() done no action");
    return 0;
}

bool BaseDLL::ReadExternalState(const void* data, int32_t size)
{
    DoTrace("BaseDLL::ReadExternalState() inData = %p, inDataSizeBytes = %d", data, size);
    if (!data) {
        return false;
    }
    bool result = false;
    if (static_cast<size_t>(size) == kLegacyStateSize) {
        DoTrace("BaseDLL::ReadExternalState() loading from v1");
        auto legacy = std::make_unique<ExternalStateData_v1>();
        std::memcpy(static_cast<void*>(legacy.get()), data, kLegacyStateSize);
        SanitizeLegacyBools(*legacy);  // before the upgrade reads them as bools
        const auto upgraded = std::make_unique<ExternalStateData_v2>(*legacy);
        DoTrace("BaseDLL::ReadExternalState() recursing");
        result = ReadExternalState(upgraded.get(), static_cast<int32_t>(kStateSize));
    }
    if (!result && static_cast<size_t>(size) == kStateSize) {
        DoTrace("BaseDLL::ReadExternalState() loading from v2");
        // Checked in a copy, so that neither a damaged image nor a half-copied one reaches the engine.
        auto incoming = std::make_unique<ExternalStateData_v2>(ExternalState);
        std::memcpy(static_cast<void*>(incoming.get()), data, kStateSize);
        if (SanitizeState(*incoming)) {
            DoTrace("BaseDLL::ReadExternalState() out-of-range values brought into range");
        }
        StateGuardLock lock(Guard);
        std::memcpy(static_cast<void*>(&ExternalState), incoming.get(), kStateSize);
        result = true;
    }
    return result;
}

void BaseDLL::LoadCurrentExternalState()
{
    DoTrace("BaseDLL::LoadCurrentExternalState() ExternalState.InLevel = %f", ExternalState.InLevel);
    DoTrace("BaseDLL::LoadCurrentExternalState() ExternalState.getPattern().ShuffleAmount = %f",
            ExternalState.getPattern().ShuffleAmount);
    DoTrace("BaseDLL::LoadCurrentExternalState() ExternalState.OutLevel = %f", ExternalState.OutLevel);
    DoTrace("BaseDLL::LoadCurrentExternalState() ExternalState.InLevel = %f", ExternalState.InLevel);
    DoTrace("BaseDLL::LoadCurrentExternalState() setting sound");
    for (int i = 0; i < kNumGlobalParams; ++i) {
        DoTrace("BaseDLL::LoadCurrentExternalState() Param[%d] = %d", i, ExternalState.MIDIMap.GlobalControl[i]);
    }
    for (int s = 0; s < kNumSounds; ++s) {
        LoadSoundWavs(s);
    }
    DoTrace("BaseDLL::LoadCurrentExternalState() setting changed");
    {
        StateGuardLock lock(Guard);
        InternalState.GenerateShuffleLookup(ExternalState.getPattern());
    }
    // Raised last, once the state is complete: the audio thread takes it with one exchange.
    std::atomic_ref<bool>(ExternalState.MIDIMap.Changed).store(true, std::memory_order_release);
    if (Editor) {
        Editor->AllExternalDataChanged();
    }
    DoTrace("BaseDLL::LoadCurrentExternalState() InternalState.MIDIMap.CurrentMidiEvent = %d",
            InternalState.MIDIMap.CurrentMidiEvent);
    DoTrace("BaseDLL::LoadCurrentExternalState() done");
}

void BaseDLL::LoadSoundWavs(int s)
{
    SoundData_v2& sound = ExternalState.Sounds[s];
    for (int o = 0; o < 2; ++o) {
        if (sound.OscType[o] != OSC_WAV) {
            continue;
        }
        Wav& slot = InternalState.Sounds[s].Wavs[o];
        if (Editor) {
            Editor->BrowseWav(slot, sound.WavFile[o]);
        } else {
            slot.Load(sound.WavFile[o]);
        }
    }
}

void BaseDLL::ShowError(const char* text)
{
    DoTrace("BaseDLL::ShowError() %s", text);
    if (Editor) {
        Editor->ShowError(text);
    }
}

void BaseDLL::LoadSoundData(const char* path)
{
    TraceScope scope("LoadSoundData");
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        ShowError("Error opening sound parameters");
        return;
    }
    const int s = ExternalState.SelectedSound;
    if (s < 0 || s >= kNumSounds) {
        std::fclose(file);
        return;
    }
    // Read into a copy first (copied, not constructed, so no sound is numbered): a short file
    // leaves the selected sound as it was.
    SoundData_v2 incoming = ExternalState.Sounds[s];
    const size_t read = std::fread(static_cast<void*>(&incoming), 1, kSoundSize, file);
    std::fclose(file);
    if (read != kSoundSize) {
        ShowError("Error loading sound parameters");
        return;
    }
    SanitizeSound(incoming);
    {
        StateGuardLock lock(Guard);
        std::memcpy(static_cast<void*>(&ExternalState.Sounds[s]), &incoming, kSoundSize);
    }
    LoadSoundWavs(s);
    if (Editor) {
        Editor->AllExternalDataChanged();
    }
}

void BaseDLL::SaveSoundData(const char* path)
{
    TraceScope scope("SaveSoundData");
    const int s = ExternalState.SelectedSound;
    if (s < 0 || s >= kNumSounds) {
        return;
    }
    const SaveResult saved = SaveFileAtomically(path, [&](FILE* file) {
        return std::fwrite(&ExternalState.Sounds[s], 1, kSoundSize, file) == kSoundSize;
    });
    if (saved == SaveResult::CannotCreate) {
        ShowError("Error opening sound parameters file for writing");
    } else if (saved == SaveResult::CannotWrite) {
        ShowError("Error saving sound parameters");
    }
}
