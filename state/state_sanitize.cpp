/*
 * Checks records field by field and repairs in place what is out of range. One Sanitizer goes over
 * one record: its basic checks for integers, floats, bool bytes and texts are combined into those
 * for envelopes, sounds, patterns and the MIDI map. Every repair sets the same flag, which the
 * public functions return. The limits for sounds, patterns and envelopes repeat the ranges noted
 * at the fields in state/state.h, so the two have to change together.
 */
#include "state/state_sanitize.h"

#include <cmath>
#include <cstring>

#include "state/legacy_state.h"
#include "state/state.h"

namespace {

// Sanitising never rewrites a value that is already valid, so a valid image stays byte for byte.
class Sanitizer {
public:
    bool Changed() const { return changed; }

    // Moves the value to the nearer limit: a Pan of 140 becomes 100, and -300 becomes -100.
    void Int(int32_t& value, int32_t low, int32_t high)
    {
        if (value < low || value > high) {
            value = value < low ? low : high;
            changed = true;
        }
    }

    // A value outside low..high stands for "none" (an unassigned controller, MIDI off).
    void IntOrNone(int32_t& value, int32_t low, int32_t high, int32_t none)
    {
        if (value != none && (value < low || value > high)) {
            value = none;
            changed = true;
        }
    }

    void Float(float& value, float low, float high, float fallback)
    {
        // This test has to be explicit, because NaN compares false with both limits and would pass
        // the range check below. Infinity takes the fallback too, not the limit: a BPM of NaN or
        // infinity becomes 120, while 10 becomes 30.
        if (!std::isfinite(value)) {
            value = fallback;
            changed = true;
        }
        if (value < low || value > high) {
            value = value < low ? low : high;
            changed = true;
        }
    }

    // Reads the byte itself: a bool holding anything but 0 or 1 must never be read as a bool.
    void Bools(void* first, size_t count)
    {
        unsigned char* bytes = static_cast<unsigned char*>(first);
        for (size_t i = 0; i < count; ++i) {
            // Any other non-zero byte counts as true, so 255 becomes 1 and a switch that was on
            // stays on.
            if (bytes[i] > 1) {
                bytes[i] = 1;
                changed = true;
            }
        }
    }

    void Text(char* text, size_t capacity)
    {
        // The search stops at the end of the array, so a text without a terminator is not read
        // past it. Only then is the last character given up for one.
        if (std::memchr(text, 0, capacity) == nullptr) {
            text[capacity - 1] = 0;
            changed = true;
        }
    }

    void Envelope(EnvelopeData& envelope)
    {
        Int(envelope.NumPoints, 2, kMaxEnvelopePoints);
        // All 16 slots are checked, not just those under NumPoints, so a bad float in an unused
        // slot is repaired and reported as well.
        for (int i = 0; i < kMaxEnvelopePoints; ++i) {
            Float(envelope.X[i], 0.0f, 1.0f, 0.0f);
            Float(envelope.Y[i], 0.0f, 1.0f, 0.0f);
        }
    }

    void Sound(SoundData_v2& sound)
    {
        Text(sound.Name, sizeof sound.Name);
        Int(sound.Level, 0, 100);
        Int(sound.Pan, -100, 100);
        Int(sound.Pitch, 0, 119);
        Int(sound.FineTune, -50, 50);
        Int(sound.Filter, 0, 100);
        Int(sound.Length, 0, 4000);
        Int(sound.OscLevel, 0, 100);
        Int(sound.FeedBack, 0, 99);
        Int(sound.Compress, 0, 99);
        Int(sound.Comb, 0, 99);
        Bools(&sound.Solo, 1);
        Bools(&sound.Mute, 1);
        for (int32_t& type : sound.OscType) {
            Int(type, OSC_SINE, OSC_WAV);
        }
        Bools(&sound.InvertOsc2, 1);
        for (auto& path : sound.WavFile) {
            Text(path, sizeof path);
        }
        for (EnvelopeData& envelope : sound.Envelopes) {
            Envelope(envelope);
        }
        Int(sound.PanEnvAmount, 0, 100);
        Int(sound.PitchEnvAmount, 0, 48);
    }

    void Pattern(PatternData_v2& pattern)
    {
        Text(pattern.Name, sizeof pattern.Name);
        // The two limits belong together: 8 steps times 16 beats is 128, exactly kMaxSteps, so
        // Length() cannot run past a row of Steps.
        Int(pattern.StepsPerBeat, 1, 8);
        Int(pattern.Beats, 1, 16);
        Int(pattern.ShuffleType, 0, 1);
        Float(pattern.ShuffleAmount, 0.0f, 1.0f, 0.0f);
        Bools(pattern.Steps, sizeof pattern.Steps);
    }

    void Map(ExternalMIDIMap_v2& map)
    {
        Bools(&map.Changed, 1);
        // Out of range means off here, not the nearest limit: channel 16 becomes -1, since moving
        // it to 15 would make the map listen to a channel nobody chose.
        IntOrNone(map.Channel, 0, 15, -1);
        for (int32_t& control : map.GlobalControl) {
            IntOrNone(control, 0, kNumControllers - 1, -1);
        }
        for (auto& row : map.SoundControl) {
            for (int32_t& control : row) {
                IntOrNone(control, 0, kNumControllers - 1, -1);
            }
        }
    }

private:
    // Once set it stays set, so each public function starts with a fresh Sanitizer to get an
    // answer for its own record alone.
    bool changed = false;
};

}  // namespace

bool SanitizeSound(SoundData_v2& sound)
{
    Sanitizer check;
    check.Sound(sound);
    return check.Changed();
}

bool SanitizeMIDIMap(ExternalMIDIMap_v2& map)
{
    Sanitizer check;
    check.Map(map);
    return check.Changed();
}

bool SanitizeState(ExternalStateData_v2& state)
{
    Sanitizer check;
    check.Text(state.Name, sizeof state.Name);
    for (PatternData_v2& pattern : state.Patterns) {
        check.Pattern(pattern);
    }
    // getPattern() uses this as an array index without a check of its own.
    check.Int(state.CurrentPattern, 0, kNumPatterns - 1);
    check.Bools(&state.Sequencer.HostSync, 1);
    check.Float(state.Sequencer.BPM, 30.0f, 250.0f, 120.0f);
    for (SoundData_v2& sound : state.Sounds) {
        check.Sound(sound);
    }
    check.Map(state.MIDIMap);
    check.Int(state.WindowSize, 0, 1);
    check.Int(state.SelectedSound, 0, kNumSounds - 1);
    check.Float(state.DryWet, 0.0f, 1.0f, 0.5f);
    check.Float(state.InLevel, 0.0f, 2.0f, 1.6666f);
    check.Float(state.OutLevel, 0.0f, 2.0f, 1.6666f);
    return check.Changed();
}

// Has to run before the upgrading constructor copies these fields, because reading a bool whose
// byte is neither 0 nor 1 is undefined.
bool SanitizeLegacyBools(ExternalStateData_v1& legacy)
{
    Sanitizer check;
    check.Bools(legacy.Pattern.Steps, sizeof legacy.Pattern.Steps);
    check.Bools(&legacy.Sequencer.HostSync, 1);
    for (SoundData_v1& sound : legacy.Sounds) {
        check.Bools(&sound.Solo, 1);
        check.Bools(&sound.Mute, 1);
        check.Bools(&sound.InvertOsc2, 1);
    }
    check.Bools(&legacy.MIDIMap.Changed, 1);
    return check.Changed();
}
