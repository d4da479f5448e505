/*
 * Builds a table of factory sounds in the legacy record layout from literals. GetPresetSoundData
 * builds the whole table on its first call, and later calls return references into the same table.
 * BuildPresetSounds makes its records with MakeSound, except two that are copies of the sound
 * before them with a few fields changed, so an edit to a copied sound reaches its copy as well.
 * One name array fixes which index belongs to which sound.
 */
#include "presets/factory_sounds.h"

#include <array>
#include <cstring>

#include "state/legacy_state.h"

namespace {

// Sizes both the name list and the record table. A slot added here without a name would hold a
// null pointer, and BuildPresetSounds must fill the new index too.
constexpr int kNumPresetSounds = 14;

const char* const PresetSoundName[kNumPresetSounds] = {
    "QuikKick", "BigKick", "DeepKick", "ShortSnare", "LongSnare", "HatsClosed", "HatsOpen",
    "Crash", "SoftNote", "HiSwish", "HiPanning", "Stab1", "Stab2", "Bwong",
};

// Rows in the table fill this by position, so the field order matters: {100, 0, 12, 100, 108, 0,
// 24, 80, 0, 0, false, 100, 12} gives Pitch 12, Length 108, FeedBack 24, Compress 80 and
// PitchEnvAmount 12.
struct Settings {
    int Level, Pan, Pitch, Filter, Length, OscLevel, FeedBack, Compress, Osc1, Osc2;
    bool InvertOsc2;
    int PanEnvAmount, PitchEnvAmount;
};

// Each envelope's points as x0, y0, x1, y1, ... in EnvelopeEnum order.
SoundData_v1 MakeSound(const char* name, const Settings& v, std::initializer_list<float> level,
                       std::initializer_list<float> pan, std::initializer_list<float> pitch,
                       std::initializer_list<float> filter, std::initializer_list<float> oscMix)
{
    SoundData_v1 sound;
    // Also clears padding and the bytes behind each text, and supplies the terminator that the
    // strncpy below may not write.
    std::memset(static_cast<void*>(&sound), 0, sizeof sound);
    // At most 11 characters go into the 12-byte field, so its last byte stays 0; "ShortSnare"
    // takes 10.
    std::strncpy(sound.Name, name, sizeof sound.Name - 1);
    sound.Level = v.Level;
    sound.Pan = v.Pan;
    sound.Pitch = v.Pitch;
    sound.FineTune = 0;
    sound.Filter = v.Filter;
    sound.Length = v.Length;
    sound.OscLevel = v.OscLevel;
    sound.FeedBack = v.FeedBack;
    sound.Compress = v.Compress;
    sound.Solo = false;
    sound.Mute = false;
    sound.OscType[0] = v.Osc1;
    sound.OscType[1] = v.Osc2;
    sound.InvertOsc2 = v.InvertOsc2;
    // Both paths are the same for each sound; no row of the table sets them.
    std::strcpy(sound.WavFile[0], "c:\\somefileorother.wav");
    std::strcpy(sound.WavFile[1], "ping.wav");
    // Values go in pairs, so {0, 0.5f, 1, 0.5f} is two points of equal height, a flat line at 0.5.
    sound.Envelopes[ENV_LEVEL].Set(level);
    sound.Envelopes[ENV_PAN].Set(pan);
    sound.Envelopes[ENV_PITCH].Set(pitch);
    sound.Envelopes[ENV_FILTER].Set(filter);
    sound.Envelopes[ENV_OSC_MIX].Set(oscMix);
    sound.PanEnvAmount = v.PanEnvAmount;
    sound.PitchEnvAmount = v.PitchEnvAmount;
    return sound;
}

std::array<SoundData_v1, kNumPresetSounds> BuildPresetSounds()
{
    const char* const* n = PresetSoundName;
    std::array<SoundData_v1, kNumPresetSounds> s;
    // The level envelope has four points: 0 at the start, 1 at about x 0.01, still 1 at about x
    // 0.99, and 0 at the end.
    s[0] = MakeSound(n[0], {100, 0, 12, 100, 108, 0, 24, 80, 0, 0, false, 100, 12},
                     {0, 0, 0.009803922f, 1, 0.98571426f, 1, 1, 0}, {0, 0.5f, 1, 0.5f}, {0, 0.5f, 1, 0.5f},
                     {0, 1, 0.3243243f, 0.22857143f, 1, 0.9714286f}, {0, 0.5f, 1, 0.5f});
    s[1] = MakeSound(n[1], {95, 1, 22, 80, 804, 0, 91, 40, 0, 1, true, 100, 12},
                     {0, 0, 0.009803922f, 1, 0.98571426f, 1, 1, 0}, {0, 0.5f, 1, 0.5f},
                     {0, 0.6060606f, 0.6621622f, 0.18181819f, 1, 0.045454547f}, {0, 1, 1, 0.6857143f},
                     {0, 0.98571426f, 1, 0});
    s[2] = MakeSound(n[2], {88, 0, 9, 100, 428, 0, 27, 70, 1, 0, true, 100, 48},
                     {0, 0, 0.028571429f, 0.9878049f, 1, 0}, {0, 0.5f, 1, 0.5f},
                     {0, 0.8939394f, 0.43243244f, 0.5f, 1, 0.5f},
                     {0, 1, 0.2972973f, 0.6857143f, 1, 0.54285717f}, {0, 1, 1, 0});
    s[3] = MakeSound(n[3], {67, 33, 64, 100, 270, 0, 89, 80, 3, 1, false, 100, 12},
                     {0, 0, 0.009803922f, 1, 0.15714286f, 0.5f, 0.47142857f, 0.24390244f, 1, 0},
                     {0, 0.5f, 1, 0.5f}, {0, 0.6969697f, 1, 0.33333334f},
                     {0, 1, 0.5945946f, 0.78571427f, 1, 1}, {0, 0.8857143f, 0.15714286f, 0.9142857f, 1, 1});
    // The long snare is the short one, panned the other way and held longer.
    s[4] = s[3];
    std::strcpy(s[4].Name, n[4]);
    // The copied values were 33 for Pan and 270 for Length; the envelopes stay those of the short
    // snare.
    s[4].Pan = -24;
    s[4].Length = 1527;
    s[5] = MakeSound(n[5], {66, 33, 119, 18, 327, 0, 69, 80, 3, 1, false, 100, 12},
                     {0, 0, 0.009803922f, 1, 0.25714287f, 0.5731707f, 0.5714286f, 0.23170732f, 1, 0},
                     {0, 0.5f, 1, 0.5f}, {0, 0.6969697f, 1, 0.33333334f},
                     {0, 0.4f, 0.5945946f, 0.78571427f, 1, 1}, {0, 0.8857143f, 0.15714286f, 0.9142857f, 1, 1});
    // The open hats hold their level where the closed ones fall away.
    s[6] = s[5];
    // The shorter name leaves the old final "d" behind its terminator, which does no harm because
    // the upgrade to SoundData_v2 stops copying at the terminator.
    std::strcpy(s[6].Name, n[6]);
    // The fourth point moves from about (0.57, 0.23) to (0.89, 0.57), level with the third, so the
    // drop comes after x 0.89.
    s[6].Envelopes[ENV_LEVEL].Set({0, 0, 0.009803922f, 1, 0.25714287f, 0.5731707f, 0.8857143f, 0.5731707f, 1, 0});
    s[7] = MakeSound(n[7], {95, -4, 119, 88, 4000, 0, 69, 80, 3, 1, false, 100, 48},
                     {0, 0, 0.009803922f, 1, 0.25714287f, 0.5731707f, 0.5714286f, 0.23170732f, 1, 0},
                     {0, 0.5f, 1, 0.5f}, {0, 0.969697f, 0.13513513f, 0.4848485f, 1, 0.4848485f},
                     {0, 1, 0.21621622f, 0.114285715f, 0.5945946f, 0.78571427f, 1, 1},
                     {0, 0.8857143f, 0.15714286f, 0.9142857f, 1, 1});
    s[8] = MakeSound(n[8], {75, 1, 86, 100, 1449, 0, 75, 30, 3, 1, false, 100, 48},
                     {0, 0, 0.028571429f, 0.9756098f, 1, 0}, {0, 0.5f, 1, 0.5f}, {0, 0.5f, 1, 0.15151516f},
                     {0, 0.78571427f, 1, 1}, {0, 1, 1, 1});
    // The pan envelope goes from 0 at the start to 1 at the end, where the sound before it stays
    // at 0.5.
    s[9] = MakeSound(n[9], {100, 0, 104, 67, 1916, 0, 88, 30, 2, 1, true, 100, 36},
                     {0, 0, 0.02f, 1, 0.5f, 1, 1, 0}, {0, 0, 1, 1},
                     {0, 0.37878788f, 0.4864865f, 1, 1, 0.46969697f}, {0, 0.014285714f, 1, 0.98571426f},
                     {0, 0.51428574f, 1, 0});
    // The six pan points swing from side to side: 0.5, 0.08, 0.78, 0.19, 0.82 and back to 0.5.
    s[10] = MakeSound(n[10], {100, 6, 106, 22, 791, 0, 81, 30, 3, 1, false, 100, 48},
                      {0, 0, 0.02f, 1, 0.5f, 1, 1, 0},
                      {0, 0.5f, 0.2f, 0.07692308f, 0.42857143f, 0.78205127f, 0.64285713f, 0.1923077f,
                       0.74285716f, 0.82051283f, 1, 0.5f},
                      {0, 1, 1, 0}, {0, 0, 1, 1},
                      {0, 0.9142857f, 0.6857143f, 0.55714285f, 0.7285714f, 0.9142857f, 0.87142855f, 0.51428574f,
                       0.9142857f, 0.9285714f, 1, 0.5f});
    s[11] = MakeSound(n[11], {50, -36, 61, 80, 145, 0, 0, 30, 3, 1, false, 100, 48}, {0, 0, 0.02f, 1, 1, 0},
                      {0, 0.5f, 1, 0.5f}, {0, 0.5f, 1, 0.15151516f}, {0, 1, 1, 1}, {0, 1, 1, 1});
    s[12] = MakeSound(n[12], {56, 30, 106, 81, 52, 0, 0, 30, 3, 1, false, 100, 12}, {0, 0, 0.02f, 1, 0.5f, 1, 1, 0},
                      {0, 0.5f, 1, 0.5f}, {0, 0.5f, 1, 0.5f}, {0, 0, 1, 1}, {0, 0.9142857f, 1, 0.5f});
    s[13] = MakeSound(n[13], {84, -3, 59, 100, 500, 0, 88, 30, 3, 1, true, 100, 36}, {0, 0, 0.02f, 1, 0.5f, 1, 1, 0},
                      {0, 0.47435898f, 1, 0.47435898f}, {0, 0.46969697f, 0.25675675f, 0.09090909f, 1, 0},
                      {0, 1, 0.43243244f, 0.21428572f, 1, 0.78571427f}, {0, 1, 0.62857145f, 0.4857143f, 1, 0});
    return s;
}

}  // namespace

int GetNumPresetSounds()
{
    return kNumPresetSounds;
}

const char* GetPresetSoundName(int i)
{
    // The result points to a literal, so callers need neither copy nor free it.
    return PresetSoundName[i];
}

const SoundData_v1& GetPresetSoundData(int i)
{
    // The language runs this initialiser once even when several threads arrive together; the
    // others wait for it, so an early call can block.
    static const std::array<SoundData_v1, kNumPresetSounds> sounds = BuildPresetSounds();
    return sounds[i];
}
