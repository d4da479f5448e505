/*
 * Puts a factory pattern or a factory sound into the plug-in's live state. A pattern is copied to
 * a separate image, given the current mixer levels and handed to ReadExternalState;
 * LoadCurrentExternalState follows only when that accepts the image. A sound replaces just the
 * selected sound record, under the state guard, after which an open editor is told.
 */
#include <cstring>
#include <memory>

#include "engine/base_dll.h"
#include "engine/legacy_state.h"
#include "engine/trace.h"
#include "presets/factory_sounds.h"
#include "presets/presets.h"

void BaseDLL::LoadPresetPatternData(int inPresetIndex)
{
    DoTrace("BaseDLL::LoadPresetPatternData() start, inPresetIndex = %d", inPresetIndex);
    if (Presets && Presets->HasPreset(inPresetIndex)) {
        SuppressHostSyncError = true;
        // The mixer levels are put into the image before it is read, so that no block ever
        // plays the preset's levels in place of the user's.
        auto image = std::make_unique<ExternalStateData_v2>(ExternalState);
        std::memcpy(static_cast<void*>(image.get()), Presets->getPresetData(inPresetIndex), kStateSize);
        image->InLevel = ExternalState.InLevel;
        image->OutLevel = ExternalState.OutLevel;
        image->DryWet = ExternalState.DryWet;
        if (ReadExternalState(image.get(), static_cast<int32_t>(kStateSize))) {
            LoadCurrentExternalState();
        }
    }
    DoTrace("BaseDLL::LoadPresetPatternData() done");
}

void BaseDLL::LoadPresetSoundData(int i)
{
    DoTrace("BaseDLL::LoadPresetSoundData() start i = %d", i);
    const int s = ExternalState.SelectedSound;
    if (i >= 0 && i < GetNumPresetSounds() && s >= 0 && s < kNumSounds) {
        // The legacy record is upgraded to the current layout before the lock is taken, so the
        // guarded part is one assignment.
        const SoundData_v2 sound(GetPresetSoundData(i));
        {
            StateGuardLock lock(Guard);
            ExternalState.Sounds[s] = sound;
        }
        if (Editor) {
            Editor->AllExternalDataChanged();
        }
    }
    DoTrace("BaseDLL::LoadPresetSoundData() done");
}
