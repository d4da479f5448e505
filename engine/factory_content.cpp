/*
 * Copies built-in content into the engine's state: a whole preset by way of the Incoming image, or
 * a single sound into the selected slot of ExternalState. Both paths hold LoaderLock from check to
 * finish, so two loads never interleave, and an index that fails its check changes nothing.
 */
#include <cstring>

#include "engine/engine.h"
#include "state/legacy_state.h"
#include "platform/trace.h"
#include "presets/factory_sounds.h"
#include "presets/presets.h"
#include "state/relaxed.h"

void Engine::LoadPresetPatternData(int inPresetIndex)
{
    DoTrace("BaseDLL::LoadPresetPatternData() start, inPresetIndex = %d", inPresetIndex);
    std::lock_guard loader(LoaderLock);
    if (Presets && Presets->HasPreset(inPresetIndex)) {
        SuppressHostSyncError.store(true, std::memory_order_relaxed);
        // The mixer levels are put into the image before it is read, so that no block ever
        // plays the preset's levels in place of the user's.
        ExternalStateData_v2& image = *Incoming;
        // Overwrites all kStateSize bytes of the image, so the three levels have to be written
        // after it.
        std::memcpy(static_cast<void*>(&image), Presets->getPresetData(inPresetIndex), kStateSize);
        image.InLevel = Relaxed(ExternalState.InLevel);
        image.OutLevel = Relaxed(ExternalState.OutLevel);
        image.DryWet = Relaxed(ExternalState.DryWet);
        InstallState(image);
        LoadCurrentExternalState();
    }
    DoTrace("BaseDLL::LoadPresetPatternData() done");
}

void Engine::LoadPresetSoundData(int i)
{
    DoTrace("BaseDLL::LoadPresetSoundData() start i = %d", i);
    std::lock_guard loader(LoaderLock);
    // Read once, so that the value checked against kNumSounds is the one that indexes Sounds, even
    // if the selection changes meanwhile.
    const int s = Relaxed(ExternalState.SelectedSound);
    if (i >= 0 && i < GetNumPresetSounds() && s >= 0 && s < kNumSounds) {
        // Built before Guard is taken, which keeps the locked section down to the copy.
        const SoundData_v2 sound(GetPresetSoundData(i));
        {
            StateGuardLock lock(Guard);
            CopyRelaxed(ExternalState.Sounds[s], sound);
        }
        // Runs once Guard is released but with LoaderLock still held.
        Notifications.StateReplaced();
    }
    DoTrace("BaseDLL::LoadPresetSoundData() done");
}
