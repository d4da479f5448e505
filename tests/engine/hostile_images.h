// The hostile state images that every way into the state is tried with, and the ranges that a
// loaded state must keep whatever came in. Shared by the engine's and the LV2 face's tests.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "state/state.h"

namespace hostile {

// NaN compares false with any bound, so a clamp made only of "too low" and "too high" tests lets
// it through.
inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

inline bool Terminated(const char* text, size_t capacity)
{
    // The search stops at capacity, where strlen would run on past a text without a terminator.
    return std::memchr(text, 0, capacity) != nullptr;
}

// Bools are read as bytes: a bool byte of 2 must not be read as a bool even here.
inline void ExpectBoolBytes(const void* first, size_t count, const char* what)
{
    // Any object may be inspected through a byte pointer, while reading a bool that holds neither
    // 0 nor 1 is undefined behaviour.
    const auto* bytes = static_cast<const uint8_t*>(first);
    for (size_t i = 0; i < count; ++i) {
        // Stops at the first bad byte, which keeps a large array from flooding the log. It leaves
        // only this helper; the caller's other checks still run.
        ASSERT_LE(bytes[i], 1) << what << " byte " << i;
    }
}

// Both bounds are inclusive, and NaN or an infinity fails.
inline void ExpectFloatIn(float value, float low, float high, const char* what)
{
    EXPECT_TRUE(std::isfinite(value) && value >= low && value <= high) << what << " = " << value;
}

inline void ExpectSoundWithinRanges(const SoundData_v2& sound)
{
    EXPECT_TRUE(Terminated(sound.Name, sizeof sound.Name));
    EXPECT_TRUE(Terminated(sound.WavFile[0], kWavPathSize) && Terminated(sound.WavFile[1], kWavPathSize));
    // Bounds are inclusive. The table lets a failure name the field and its value, and a new
    // integer field needs only one more entry.
    const struct {
        int32_t value, low, high;
        const char* what;
    } ints[] = {
        {sound.Level, 0, 100, "Level"},        {sound.Pan, -100, 100, "Pan"},
        {sound.Pitch, 0, 119, "Pitch"},        {sound.FineTune, -50, 50, "FineTune"},
        {sound.Filter, 0, 100, "Filter"},      {sound.Length, 0, 4000, "Length"},
        {sound.OscLevel, 0, 100, "OscLevel"},  {sound.FeedBack, 0, 99, "FeedBack"},
        {sound.Compress, 0, 99, "Compress"},   {sound.Comb, 0, 99, "Comb"},
        {sound.OscType[0], 0, 4, "OscType"},   {sound.OscType[1], 0, 4, "OscType"},
        {sound.PanEnvAmount, 0, 100, "PanEnvAmount"}, {sound.PitchEnvAmount, 0, 48, "PitchEnvAmount"},
    };
    for (const auto& i : ints) {
        EXPECT_TRUE(i.value >= i.low && i.value <= i.high) << i.what << " = " << i.value;
    }
    ExpectBoolBytes(&sound.Solo, 1, "Solo");
    ExpectBoolBytes(&sound.Mute, 1, "Mute");
    ExpectBoolBytes(&sound.InvertOsc2, 1, "InvertOsc2");
    for (const EnvelopeData& envelope : sound.Envelopes) {
        // Two points are the fewest that make a segment.
        EXPECT_TRUE(envelope.NumPoints >= 2 && envelope.NumPoints <= 16) << envelope.NumPoints;
        // Goes over the full arrays, not just the first NumPoints entries, so unused points must
        // be in range as well.
        for (int i = 0; i < kMaxEnvelopePoints; ++i) {
            ExpectFloatIn(envelope.X[i], 0, 1, "envelope X");
            ExpectFloatIn(envelope.Y[i], 0, 1, "envelope Y");
        }
    }
}

// Meant for a state that has already been through loading; the raw hostile images break these
// ranges on purpose. The checks do not stop at the first failure, so one run reports the bad
// fields together.
inline void ExpectWithinRanges(const ExternalStateData_v2& state)
{
    EXPECT_TRUE(Terminated(state.Name, sizeof state.Name));
    for (const PatternData_v2& pattern : state.Patterns) {
        EXPECT_TRUE(Terminated(pattern.Name, sizeof pattern.Name));
        EXPECT_TRUE(pattern.StepsPerBeat >= 1 && pattern.StepsPerBeat <= 8) << pattern.StepsPerBeat;
        EXPECT_TRUE(pattern.Beats >= 1 && pattern.Beats <= 16) << pattern.Beats;
        EXPECT_TRUE(pattern.ShuffleType == 0 || pattern.ShuffleType == 1);
        ExpectFloatIn(pattern.ShuffleAmount, 0, 1, "ShuffleAmount");
        // The steps of all sounds are checked as one run of bytes, with sizeof covering the whole
        // two-dimensional array.
        ExpectBoolBytes(pattern.Steps, sizeof pattern.Steps, "Steps");
    }
    EXPECT_TRUE(state.CurrentPattern >= 0 && state.CurrentPattern < 32) << state.CurrentPattern;
    ExpectBoolBytes(&state.Sequencer.HostSync, 1, "HostSync");
    ExpectFloatIn(state.Sequencer.BPM, 30, 250, "BPM");
    for (const SoundData_v2& sound : state.Sounds) {
        ExpectSoundWithinRanges(sound);
    }
    ExpectBoolBytes(&state.MIDIMap.Changed, 1, "Changed");
    EXPECT_TRUE(state.MIDIMap.Channel >= -1 && state.MIDIMap.Channel <= 15);
    EXPECT_TRUE(state.WindowSize == 0 || state.WindowSize == 1);
    EXPECT_TRUE(state.SelectedSound >= 0 && state.SelectedSound < 4) << state.SelectedSound;
    ExpectFloatIn(state.DryWet, 0, 1, "DryWet");
    ExpectFloatIn(state.InLevel, 0, 2, "InLevel");
    ExpectFloatIn(state.OutLevel, 0, 2, "OutLevel");
}

using Damage = std::function<void(ExternalStateData_v2&)>;

// The damage is applied in place to a state the caller supplies, so fields that a case leaves
// alone keep the caller's values.
struct HostileCase {
    const char* name;
    Damage damage;
};

// Bytes written straight into the record, as a file would deliver them.
inline void PutByte(void* field, uint8_t value)
{
    // Assigning 2 to a bool would convert it to true and store 1; copying the byte keeps the bad
    // value.
    std::memcpy(field, &value, 1);
}

// The cases mix values one step outside a range, such as SelectedSound 4 where 3 is the last, with
// extremes such as INT_MAX that overflow if used in arithmetic before they are limited.
inline const HostileCase kCases[] = {
    {"pattern_index_high", [](auto& s) { s.CurrentPattern = 99; }},
    {"pattern_index_negative", [](auto& s) { s.CurrentPattern = INT_MIN; }},
    {"steps_and_beats_zero", [](auto& s) { s.getPattern().StepsPerBeat = 0; s.Patterns[3].Beats = 0; }},
    {"steps_and_beats_huge", [](auto& s) { s.getPattern().StepsPerBeat = 1000; s.getPattern().Beats = INT_MAX; }},
    {"steps_negative", [](auto& s) { s.getPattern().StepsPerBeat = -8; s.getPattern().Beats = -16; }},
    {"selected_sound", [](auto& s) { s.SelectedSound = 4; s.WindowSize = 7; }},
    {"envelope_points", [](auto& s) {
         // One bad count per sound, each in a different envelope: below the minimum of 2, one past
         // the 16 points, the largest integer and a negative one.
         s.Sounds[0].Envelopes[ENV_LEVEL].NumPoints = 0;
         s.Sounds[1].Envelopes[ENV_PITCH].NumPoints = 17;
         s.Sounds[2].Envelopes[ENV_FILTER].NumPoints = INT_MAX;
         s.Sounds[3].Envelopes[ENV_PAN].NumPoints = -1;
     }},
    {"tempo_nan", [](auto& s) { s.Sequencer.BPM = kNaN; }},
    {"tempo_infinite_and_levels", [](auto& s) {
         s.Sequencer.BPM = kInf;
         s.DryWet = -kInf;
         s.InLevel = kNaN;
         // Finite but far above the limit of 2, so a test for finite values alone does not catch
         // it.
         s.OutLevel = 1e30f;
     }},
    {"tempo_zero", [](auto& s) { s.Sequencer.BPM = 0.0f; }},
    {"shuffle", [](auto& s) { s.getPattern().ShuffleAmount = kNaN; s.getPattern().ShuffleType = 9; }},
    {"envelope_floats", [](auto& s) {
         for (SoundData_v2& sound : s.Sounds) {
             sound.Envelopes[ENV_LEVEL].X[1] = kNaN;
             sound.Envelopes[ENV_PITCH].Y[0] = kInf;
             sound.Envelopes[ENV_FILTER].Y[1] = -1e9f;
         }
     }},
    {"unterminated_texts", [](auto& s) {
         // Filling the full size leaves no zero byte anywhere in the text.
         std::memset(s.Name, 'n', sizeof s.Name);
         std::memset(s.getPattern().Name, 'p', sizeof s.getPattern().Name);
         for (SoundData_v2& sound : s.Sounds) {
             std::memset(sound.Name, 's', sizeof sound.Name);
             // WavFile holds both paths, so this one call fills the two of them.
             std::memset(sound.WavFile, 'w', sizeof sound.WavFile);
             sound.OscType[1] = OSC_WAV;
         }
     }},
    {"bool_bytes_of_2", [](auto& s) {
         // The bytes differ in their lowest bit: 2 and 0x80 have it clear, 3 and 0xff have it set.
         // Code that looks at one bit and code that tests for non-zero would disagree on the first
         // two.
         PutByte(&s.Sequencer.HostSync, 2);
         PutByte(&s.MIDIMap.Changed, 0xff);
         PutByte(&s.getPattern().Steps[1][0], 2);
         for (SoundData_v2& sound : s.Sounds) {
             PutByte(&sound.Solo, 2);
             PutByte(&sound.Mute, 0x80);
             PutByte(&sound.InvertOsc2, 3);
         }
     }},
    {"runaway_sound", [](auto& s) {
         for (SoundData_v2& sound : s.Sounds) {
             // Only one above the highest allowed feedback of 99, while most values below are far
             // outside.
             sound.FeedBack = 100;
             sound.Comb = 250;
             sound.Filter = -100;
             sound.Length = INT_MAX;
             sound.Pitch = 100000;
             sound.PitchEnvAmount = 1000000;
             sound.Level = 1000;
             sound.OscLevel = 500;
             sound.OscType[0] = 77;
             sound.OscType[1] = -1;
         }
     }},
    {"negative_sound", [](auto& s) {
         for (SoundData_v2& sound : s.Sounds) {
             // INT_MIN has no positive counterpart in an int, so negating it or subtracting from
             // it before limiting overflows.
             sound.Pitch = INT_MIN;
             sound.FineTune = -1000;
             sound.Length = -5;
             sound.Pan = INT_MIN;
             sound.PanEnvAmount = -100;
             sound.Compress = -1;
         }
     }},
    {"midi_map", [](auto& s) {
         // Channels run from -1 to 15 in a loaded state.
         s.MIDIMap.Channel = 99;
         s.MIDIMap.GlobalControl[0] = 4000;
         s.MIDIMap.SoundControl[2][3] = INT_MIN;
     }},
    {"random_bytes", [](auto& s) {
         // The fixed seed gives the same bytes on each run, so a failure can be repeated. Bool
         // fields may now hold any byte, so the record must not be read field by field before it
         // has been loaded.
         std::mt19937 random(2024);
         auto* bytes = reinterpret_cast<uint8_t*>(&s);
         for (size_t i = 0; i < sizeof s; ++i) {
             bytes[i] = static_cast<uint8_t>(random());
         }
     }},
};

}  // namespace hostile
