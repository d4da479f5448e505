/*
 * Upgrades the older state layout to the current one, record by record. The state constructor
 * first runs the default one, then overwrites what the legacy state can supply: map, sounds,
 * sequencer, levels and its single pattern, which becomes pattern 0. Other patterns keep their
 * defaults.
 */
#include "state/legacy_state.h"

#include <cstring>

namespace {

// A legacy text may lack its terminator: copy up to it, never past either array.
template <size_t To, size_t From>
void CopyLegacyText(char (&destination)[To], const char (&source)[From])
{
    size_t length = 0;
    // The + 1 keeps room for the terminator: a 12-byte destination takes at most 11 characters.
    while (length + 1 < To && length < From && source[length] != 0) {
        ++length;
    }
    std::memcpy(destination, source, length);
    destination[length] = 0;
}

}  // namespace

// Sets every field itself: an upgraded sound is not a new one and takes no creation number.
SoundData_v2::SoundData_v2(const SoundData_v1& legacy)
{
    // Also zeroes padding and the bytes behind each text, which the assignments below do not
    // reach.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    CopyLegacyText(Name, legacy.Name);
    Level = legacy.Level;
    Pan = legacy.Pan;
    Pitch = legacy.Pitch;
    FineTune = legacy.FineTune;
    Filter = legacy.Filter;
    Length = legacy.Length;
    OscLevel = legacy.OscLevel;
    Compress = legacy.Compress;
    FeedBack = legacy.FeedBack;
    // The older sound has no such field; the shift it causes in the layout is why the record is
    // not copied as one block.
    Comb = 0;
    Solo = legacy.Solo;
    Mute = legacy.Mute;
    OscType[0] = legacy.OscType[0];
    OscType[1] = legacy.OscType[1];
    for (int o = 0; o < 2; ++o) {
        CopyLegacyText(WavFile[o], legacy.WavFile[o]);
    }
    InvertOsc2 = legacy.InvertOsc2;
    PanEnvAmount = legacy.PanEnvAmount;
    PitchEnvAmount = legacy.PitchEnvAmount;
    // The size comes from the destination, so both records must keep the same envelope layout.
    std::memcpy(static_cast<void*>(Envelopes), legacy.Envelopes, sizeof Envelopes);
}

PatternData_v2::PatternData_v2(const ExternalStateData_v1& legacy) : PatternData_v2()
{
    StepsPerBeat = legacy.Pattern.StepsPerBeat;
    Beats = legacy.Pattern.Beats;
    ShuffleType = 1;
    ShuffleAmount = 0.0f;
    for (int s = 0; s < kNumSounds; ++s) {
        for (int step = 0; step < kMaxSteps; ++step) {
            Steps[s][step] = legacy.Pattern.Steps[s][step];
        }
    }
    // The older pattern has no name of its own and takes the state's, which is why this
    // constructor gets the whole legacy state.
    CopyLegacyText(Name, legacy.Name);
}

ExternalStateData_v2::ExternalStateData_v2(const ExternalStateData_v1& legacy)
    : ExternalStateData_v2()
{
    MIDIMap = ExternalMIDIMap_v2(legacy.MIDIMap);
    CurrentPattern = 0;
    CopyLegacyText(Name, legacy.Name);
    for (int s = 0; s < kNumSounds; ++s) {
        Sounds[s] = SoundData_v2(legacy.Sounds[s]);
    }
    Patterns[0] = PatternData_v2(legacy);
    std::memcpy(static_cast<void*>(&Sequencer), &legacy.Sequencer, sizeof Sequencer);
    WindowSize = legacy.WindowSize;
    SelectedSound = legacy.SelectedSound;
    DryWet = legacy.DryWet;
    InLevel = legacy.InLevel;
    OutLevel = legacy.OutLevel;
    std::memset(Reserved, 0, sizeof Reserved);
}
