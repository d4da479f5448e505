#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "midi/midi_map_file.h"
#include "platform/atomic_file.h"
#include "platform/trace.h"
#include "presets/patch_import.h"
#include "state/legacy_state.h"
#include "state/state_sanitize.h"
#include "state/relaxed.h"

int32_t Engine::getChunk(void** data, bool)
{
    DoTrace("BaseDLL::getChunk() start");
    // The host reads the image after this returns, while blocks and parameter changes go on: it
    // gets a copy, kept whole until the next getChunk (the host's calls on one instance do not
    // overlap), and the loaders' lock keeps loads out while it is taken.
    std::lock_guard loader(LoaderLock);
    CopyRelaxed(*ChunkImage, ExternalState);
    DoTrace("BaseDLL::getChunk() ExternalState.InLevel = %f", ChunkImage->InLevel);
    DoTrace("BaseDLL::getChunk() ExternalState.getPattern().ShuffleAmount = %f", ChunkImage->getPattern().ShuffleAmount);
    DoTrace("BaseDLL::getChunk() ExternalState.OutLevel = %f", ChunkImage->OutLevel);
    DoTrace("BaseDLL::getChunk() ExternalState.InLevel = %f", ChunkImage->InLevel);
    *data = ChunkImage.get();
    DoTrace("BaseDLL::getChunk() done");
    return static_cast<int32_t>(sizeof ExternalState);
}

int32_t Engine::setChunk(const void* data, int32_t byteSize, bool isPreset)
{
    DoTrace("BaseDLL::setChunk() data = %p, byteSize = %d, isPreset = %d", data, byteSize, isPreset ? 1 : 0);
    std::lock_guard loader(LoaderLock);
    if (data && byteSize > 0 && ReadExternalState(data, byteSize)) {
        LoadCurrentExternalState();
        return byteSize;
    }
    DoTrace("BaseDLL::setChunk() done no action");
    return 0;
}

bool Engine::ReadExternalState(const void* data, int32_t size)
{
    DoTrace("BaseDLL::ReadExternalState() inData = %p, inDataSizeBytes = %d", data, size);
    if (!data) {
        return false;
    }
    std::lock_guard loader(LoaderLock);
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
        std::memcpy(static_cast<void*>(Incoming.get()), data, kStateSize);
        InstallState(*Incoming);
        result = true;
    }
    return result;
}

void Engine::InstallState(ExternalStateData_v2& image)
{
    if (SanitizeState(image)) {
        DoTrace("BaseDLL::ReadExternalState() out-of-range values brought into range");
    }
    StateGuardLock lock(Guard);
    CopyRelaxed(ExternalState, image);
    // Built from the pattern it belongs to before any block can play that pattern. A stale mark
    // stays: a parameter may have moved the shuffle since, and a rebuild is cheap.
    InternalState.GenerateShuffleLookup(ExternalState.getPattern());
}

void Engine::LoadCurrentExternalState()
{
    std::lock_guard loader(LoaderLock);
    DoTrace("BaseDLL::LoadCurrentExternalState() ExternalState.InLevel = %f", Relaxed(ExternalState.InLevel));
    DoTrace("BaseDLL::LoadCurrentExternalState() ExternalState.getPattern().ShuffleAmount = %f",
            Relaxed(ExternalState.getPattern().ShuffleAmount));
    DoTrace("BaseDLL::LoadCurrentExternalState() ExternalState.OutLevel = %f", Relaxed(ExternalState.OutLevel));
    DoTrace("BaseDLL::LoadCurrentExternalState() ExternalState.InLevel = %f", Relaxed(ExternalState.InLevel));
    DoTrace("BaseDLL::LoadCurrentExternalState() setting sound");
    for (int i = 0; i < kNumGlobalParams; ++i) {
        DoTrace("BaseDLL::LoadCurrentExternalState() Param[%d] = %d", i, ExternalState.MIDIMap.GlobalControl[i]);
    }
    for (int s = 0; s < kNumSounds; ++s) {
        LoadSoundWavs(s);
    }
    DoTrace("BaseDLL::LoadCurrentExternalState() setting changed");
    // Raised last, once the state is complete: the audio thread takes it with one exchange.
    std::atomic_ref<bool>(ExternalState.MIDIMap.Changed).store(true, std::memory_order_release);
    Notifications.StateReplaced();
    DoTrace("BaseDLL::LoadCurrentExternalState() done");
}

void Engine::LoadSoundWavs(int s)
{
    SoundData_v2& sound = ExternalState.Sounds[s];
    for (int o = 0; o < 2; ++o) {
        if (sound.OscType[o] != OSC_WAV) {
            continue;
        }
        Wav& slot = InternalState.Sounds[s].Wavs[o];
        if (WavLocator* locator = Locator.load(std::memory_order_acquire)) {
            locator->BrowseWav(slot, sound.WavFile[o]);
        } else {
            slot.Load(sound.WavFile[o]);
        }
    }
}

void Engine::ShowError(const char* text)
{
    DoTrace("BaseDLL::ShowError() %s", text);
    Notifications.ErrorShown(text);
}

void Engine::LoadSoundData(const char* path)
{
    TraceScope scope("LoadSoundData");
    std::lock_guard loader(LoaderLock);
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        ShowError("Error opening sound parameters");
        return;
    }
    const int s = Relaxed(ExternalState.SelectedSound);
    if (s < 0 || s >= kNumSounds) {
        std::fclose(file);
        return;
    }
    // Read into a copy first (the loaders' own record, so no sound is constructed and numbered):
    // a short file leaves the selected sound as it was.
    SoundData_v2& incoming = Incoming->Sounds[s];
    CopyRelaxed(incoming, ExternalState.Sounds[s]);
    const size_t read = std::fread(static_cast<void*>(&incoming), 1, kSoundSize, file);
    std::fclose(file);
    if (read != kSoundSize) {
        ShowError("Error loading sound parameters");
        return;
    }
    SanitizeSound(incoming);
    {
        StateGuardLock lock(Guard);
        CopyRelaxed(ExternalState.Sounds[s], incoming);
    }
    LoadSoundWavs(s);
    Notifications.StateReplaced();
}

void Engine::SaveSoundData(const char* path)
{
    TraceScope scope("SaveSoundData");
    std::lock_guard loader(LoaderLock);
    const int s = Relaxed(ExternalState.SelectedSound);
    if (s < 0 || s >= kNumSounds) {
        return;
    }
    // Written from a copy: parameters and MIDI go on changing the live record.
    SoundData_v2& sound = Incoming->Sounds[s];
    CopyRelaxed(sound, ExternalState.Sounds[s]);
    const SaveResult saved =
        SaveFileAtomically(path, [&](FILE* file) { return std::fwrite(&sound, 1, kSoundSize, file) == kSoundSize; });
    if (saved == SaveResult::CannotCreate) {
        ShowError("Error opening sound parameters file for writing");
    } else if (saved == SaveResult::CannotWrite) {
        ShowError("Error saving sound parameters");
    }
}

bool Engine::LoadMidiMap(const char* path)
{
    std::lock_guard loader(LoaderLock);
    // Read into a copy, so that the audio thread never compiles a half-read map.
    ExternalMIDIMap_v2 incoming;
    CopyRelaxed(incoming, ExternalState.MIDIMap);
    if (!LoadMidiMapFile(incoming, path)) {
        return false;
    }
    SetMidiMap(incoming);
    return true;
}

void Engine::SetMidiMap(const ExternalMIDIMap_v2& map)
{
    std::lock_guard loader(LoaderLock);
    {
        StateGuardLock lock(Guard);
        CopyRelaxed(ExternalState.MIDIMap, map);
    }
    ExternalState.MIDIMap.MarkChanged();
}

bool Engine::SaveMidiMap(const char* path)
{
    std::lock_guard loader(LoaderLock);
    ExternalMIDIMap_v2 map;
    CopyRelaxed(map, ExternalState.MIDIMap);
    return SaveMidiMapFile(map, path);
}

const char* Engine::ImportLegacyPatch(const char* path)
{
    std::vector<uint8_t> chunk;
    const char* failure = ReadLegacyPatch(path, chunk);
    if (!failure) {
        setChunk(chunk.data(), static_cast<int32_t>(chunk.size()), false);
    }
    return failure;
}

bool Engine::LoadWav(int s, int o, const char* path, const char** failure)
{
    if (s < 0 || s >= kNumSounds || o < 0 || o > 1) {
        return false;
    }
    // A path the sound cannot hold whole would play now and be lost at the next load.
    if (!path || std::strlen(path) >= kWavPathSize) {
        if (failure) {
            *failure = nullptr;
        }
        return false;
    }
    std::lock_guard loader(LoaderLock);
    if (!InternalState.Sounds[s].Wavs[o].Load(path, failure)) {
        return false;
    }
    StateGuardLock lock(Guard);
    std::memcpy(ExternalState.Sounds[s].WavFile[o], path, std::strlen(path) + 1);
    return true;
}
