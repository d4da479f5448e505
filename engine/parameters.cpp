/*
 * Translates between the host's 0..1 parameter values and the fields the engine stores, and
 * supplies the name, value text and unit for a parameter. An index that passes IsParameter
 * addresses a global or current-pattern field when it lies below kNumGlobalParams; otherwise
 * SoundRecordOf picks the sound and SoundFieldOf the field within it. Numeric fields are written
 * and read with relaxed atomics and no lock, while audio may be running. A change of shuffle or
 * pattern also raises ShuffleStale, on which the audio callback rebuilds its lookup. Reading
 * divides by the factor that writing multiplied by, so a range has to change in both places, and
 * in the display limits too.
 */
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "state/relaxed.h"
#include "platform/number_text.h"
#include "engine/dsp_util.h"
#include "platform/trace.h"
#include "platform/integer_text.h"

namespace {

constexpr int kFloatTextLength = 8;
constexpr int kNameCapacity = 16;  // the longest name, "Snd1 Oscillator", and its terminator
// Matches the 119.0f pitch scaling in setParameter and getParameter.
constexpr int kHighestPitch = 119;

// Indexed by parameter number, so the order here and in the labels has to follow cases 0 to 5 of
// the switches below.
const char* const kGlobalNames[kNumGlobalParams] = {"Input Lvl",   "dry<->wet",   "Output Lvl",
                                                    "Shuffle typ", "Shuffle val", "Pattern"};
const char* const kGlobalLabels[kNumGlobalParams] = {"dB", "", "dB", "", "%", ""};

// Indexed by SoundFieldOf, so the order has to follow the values of LEVEL to COMPRESS; the same
// holds for kFieldLabels.
const char* const kFieldNames[kNumSoundParams] = {"Level",  "Pan",        "Pan Env",  "Pitch", "Pitch Env", "Filter",
                                                  "Length", "Oscillator", "FeedBack", "Comb",  "Compress."};
const char* const kFieldLabels[kNumSoundParams] = {"dB",         "",   "%", "", "semitones", "%",
                                                   "beat/1000s", "dB", "%", "%", "%"};

const char* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Hosts send 0..1; anything else, NaN included, is brought to the nearest end first.
float ToUnitRange(float value)
{
    // Written as a negated test because NaN fails every comparison: it lands here and becomes 0,
    // where a plain value < 0 would let it through to the integer conversions.
    if (!(value >= 0.0f)) {
        return 0.0f;
    }
    return value > 1.0f ? 1.0f : value;
}

// Does no checking of its own: the index must have passed IsParameter and must not be a global
// one.
SoundData_v2& SoundOf(ExternalStateData_v2& state, int32_t index)
{
    return state.Sounds[SoundRecordOf(index)];
}

// Integer display, held to the field's range so that no stored value can make a longer text.
void IntegerText(int value, int low, int high, char* text)
{
    myitoa(MYMAX(low, MYMIN(high, value)), text);
}

// Note name and octave, such as C#1; held to 0..119 so that no pitch indexes outside the names.
void NoteText(int pitch, char* text)
{
    const int note = MYMAX(0, MYMIN(kHighestPitch, pitch));
    // Pitch 25 gives 25 % 12 = 1, "C#", then 25 / 12 = 2 is appended over the terminator, making
    // "C#2". The top pitch, 119, gives "B9".
    std::strcpy(text, kNoteNames[note % 12]);
    myitoa(note / 12, text + std::strlen(text));
}

// float2string leaves the buffer alone for values it cannot write.
void FloatText(float value, char* text)
{
    *text = 0;
    FloatToText(value, text, kFloatTextLength);
}

void DecibelText(float value, char* text)
{
    *text = 0;
    DecibelsToText(value, text, kFloatTextLength);
}

}  // namespace

void Engine::setParameter(int32_t index, float value)
{
    DoTrace("BaseDLL::setParameter() start index = %d, value = %f", index, static_cast<double>(value));
    // An index that is no parameter changes nothing and notifies nobody.
    if (IsParameter(index)) {
        const float v = ToUnitRange(value);
        PatternData_v2& pattern = ExternalState.getPattern();
        if (index < kNumGlobalParams) {
            switch (index) {
            case 0:
                // The middle of the travel is a factor of 1: 0.5 stores 1.0, and 1 stores 2.0.
                SetRelaxed(ExternalState.InLevel, 2.0f * v);
                break;
            case 1:
                SetRelaxed(ExternalState.DryWet, v);
                break;
            case 2:
                SetRelaxed(ExternalState.OutLevel, 2.0f * v);
                break;
            case 3:
                // The type is truncated to 0 for every v below 1, so the host's own value is kept
                // beside it: after 0.7 the pattern holds type 0, yet getParameter still returns
                // 0.7.
                ShuffleTypeParam.store(v, std::memory_order_relaxed);
                SetRelaxed(pattern.ShuffleType, static_cast<int32_t>(v));
                // Raised after the field is written. The release pairs with the acquiring exchange
                // in FollowPatternAndTempo, so the audio thread that takes the flag also sees the
                // new field when it rebuilds the lookup.
                ShuffleStale.store(true, std::memory_order_release);
                break;
            case 4:
                SetRelaxed(pattern.ShuffleAmount, v);
                ShuffleStale.store(true, std::memory_order_release);
                break;
            case 5:
                SetPattern(v);
                break;
            }
        } else {
            SoundData_v2& sound = SoundOf(ExternalState, index);
            switch (SoundFieldOf(index)) {
            case LEVEL:
                SetRelaxed(sound.Level, static_cast<int32_t>(100.0f * v));
                break;
            case PAN:
                // The conversion truncates towards zero, so the two sides of the centre differ:
                // 0.2525 gives about -49.5 and stores -49, while 0.7475 gives about 49.5 and
                // stores 49.
                SetRelaxed(sound.Pan, static_cast<int32_t>(200.0f * v - 100.0f));
                break;
            case PAN_ENV:
                SetRelaxed(sound.PanEnvAmount, static_cast<int32_t>(100.0f * v));
                break;
            case PITCH:
                // Truncates where the MIDI path rounds: 0.5 gives 59.5 and stores 59 here, but 60
                // through WriteParameter.
                SetRelaxed(sound.Pitch, static_cast<int32_t>(119.0f * v));
                break;
            case PITCH_ENV:
                SetRelaxed(sound.PitchEnvAmount, static_cast<int32_t>(48.0f * v));
                break;
            case FILTER:
                SetRelaxed(sound.Filter, static_cast<int32_t>(100.0f * v));
                break;
            case LENGTH:
                // Linear here, unlike the square law for MIDI: 0.5 stores 2000, where a controller
                // at 0.5 stores 1000.
                SetRelaxed(sound.Length, static_cast<int32_t>(4000.0f * v));
                break;
            case OSCILLATOR:
                SetRelaxed(sound.OscLevel, static_cast<int32_t>(100.0f * v));
                break;
            case FEEDBACK:
                SetRelaxed(sound.FeedBack, static_cast<int32_t>(99.0f * v));
                break;
            case COMB:
                SetRelaxed(sound.Comb, static_cast<int32_t>(99.0f * v));
                break;
            case COMPRESS:
                SetRelaxed(sound.Compress, static_cast<int32_t>(99.0f * v));
                break;
            }
        }
        // Sent after the store, and with the clamped value rather than the one passed in.
        Notifications.ParameterChanged(index, v);
    }
    DoTrace("BaseDLL::setParameter() done");
}

// Returns what the stored field stands for, which may differ from what was set, since integer
// fields lose their fraction: pitch set to 0.5 is held as 59 and reads back as 59 / 119, about
// 0.496.
float Engine::getParameter(int32_t index)
{
    TraceScope scope("getParameter");
    DoTrace("BaseDLL::getParameter() start index = %d, %p", index, static_cast<void*>(this));
    if (!IsParameter(index)) {
        return 0.0f;
    }
    // Any thread: MIDI and other threads set the fields meanwhile, each read whole.
    const PatternData_v2& pattern = ExternalState.getPattern();
    switch (index) {
    case 0:
        return Relaxed(ExternalState.InLevel) / 2.0f;
    case 1:
        return Relaxed(ExternalState.DryWet);
    case 2:
        return Relaxed(ExternalState.OutLevel) / 2.0f;
    case 3:
        return ShuffleTypeParam.load(std::memory_order_relaxed);
    case 4:
        return Relaxed(pattern.ShuffleAmount);
    case 5:
        return static_cast<float>(Relaxed(ExternalState.CurrentPattern)) / 31.0f;
    }
    // Each global index has returned above, so the index belongs to a sound here. A further global
    // would need its own case, or it would be looked up as a sound field.
    const SoundData_v2& sound = SoundOf(ExternalState, index);
    switch (SoundFieldOf(index)) {
    case LEVEL:
        return static_cast<float>(Relaxed(sound.Level)) / 100.0f;
    case PAN:
        return (static_cast<float>(Relaxed(sound.Pan)) + 100.0f) / 200.0f;
    case PAN_ENV:
        return static_cast<float>(Relaxed(sound.PanEnvAmount)) / 100.0f;
    case PITCH:
        return static_cast<float>(Relaxed(sound.Pitch)) / 119.0f;
    case PITCH_ENV:
        return static_cast<float>(Relaxed(sound.PitchEnvAmount)) / 48.0f;
    case FILTER:
        return static_cast<float>(Relaxed(sound.Filter)) / 100.0f;
    case LENGTH:
        return static_cast<float>(Relaxed(sound.Length)) / 4000.0f;
    case OSCILLATOR:
        return static_cast<float>(Relaxed(sound.OscLevel)) / 100.0f;
    case FEEDBACK:
        return static_cast<float>(Relaxed(sound.FeedBack)) / 99.0f;
    case COMB:
        return static_cast<float>(Relaxed(sound.Comb)) / 99.0f;
    default:
        return static_cast<float>(Relaxed(sound.Compress)) / 99.0f;
    }
}

void Engine::SetPattern(float value)
{
    TraceScope scope("SetPattern");
    const float v = ToUnitRange(value);
    // The small addition keeps a pattern number from slipping down one when k / 31 * 31 comes out
    // just under k in floating point. It cannot overshoot: 1 gives 31.005, which still truncates
    // to 31.
    SetRelaxed(ExternalState.CurrentPattern, static_cast<int32_t>(v * 31.0f + 0.005f));
    ShuffleStale.store(true, std::memory_order_release);
}

void Engine::getParameterName(int32_t index, char* text)
{
    TraceScope scope("getParameterName");
    *text = 0;
    if (!IsParameter(index)) {
        return;
    }
    if (index < kNumGlobalParams) {
        std::strcpy(text, kGlobalNames[index]);
        return;
    }
    // The number shown comes from SoundRowOf, whereas values are stored in the record
    // SoundRecordOf gives; the two mappings are not interchangeable. A text longer than 15
    // characters would be cut.
    std::snprintf(text, kNameCapacity, "Snd%d %s", SoundRowOf(index) + 1, kFieldNames[SoundFieldOf(index)]);
}

void Engine::getParameterDisplay(int32_t index, char* text)
{
    TraceScope scope("getParameterDisplay");
    *text = 0;
    if (!IsParameter(index)) {
        return;
    }
    const PatternData_v2& pattern = ExternalState.getPattern();
    switch (index) {
    case 0:
        DecibelText(Relaxed(ExternalState.InLevel), text);
        return;
    case 1:
        FloatText(Relaxed(ExternalState.DryWet), text);
        return;
    case 2:
        DecibelText(Relaxed(ExternalState.OutLevel), text);
        return;
    case 3:
        std::strcpy(text, Relaxed(pattern.ShuffleType) == 0 ? "Beats" : "Steps");
        return;
    case 4:
        FloatText(Relaxed(pattern.ShuffleAmount), text);
        return;
    case 5: {
        // A text, which loaders replace under their lock.
        std::lock_guard loader(LoaderLock);
        // The pattern is fetched again under the lock, as the current one may have changed during
        // the wait. The limit is the size of Name, so the caller's buffer must hold at least that
        // much.
        CopyText(text, sizeof pattern.Name, ExternalState.getPattern().Name);
        return;
    }
    }
    const SoundData_v2& sound = SoundOf(ExternalState, index);
    switch (SoundFieldOf(index)) {
    case LEVEL:
        // Level is stored as 0..100 and converted to a factor first, so 50 is passed on as 0.5.
        DecibelText(static_cast<float>(Relaxed(sound.Level)) / 100.0f, text);
        break;
    case PAN:
        // Shown on the host's 0..1 scale, not as the stored -100..100: a centred pan of 0 reads as
        // 0.5.
        FloatText((static_cast<float>(Relaxed(sound.Pan)) + 100.0f) / 200.0f, text);
        break;
    case PAN_ENV:
        IntegerText(Relaxed(sound.PanEnvAmount), 0, 100, text);
        break;
    case PITCH:
        NoteText(Relaxed(sound.Pitch), text);
        break;
    case PITCH_ENV:
        IntegerText(Relaxed(sound.PitchEnvAmount), 0, 48, text);
        break;
    case FILTER:
        IntegerText(Relaxed(sound.Filter), 0, 100, text);
        break;
    case LENGTH:
        IntegerText(Relaxed(sound.Length), 0, 4000, text);
        break;
    case OSCILLATOR:
        DecibelText(static_cast<float>(Relaxed(sound.OscLevel)) / 100.0f, text);
        break;
    case FEEDBACK:
        IntegerText(Relaxed(sound.FeedBack), 0, 99, text);
        break;
    case COMB:
        IntegerText(Relaxed(sound.Comb), 0, 99, text);
        break;
    case COMPRESS:
        IntegerText(Relaxed(sound.Compress), 0, 99, text);
        break;
    }
}

void Engine::getParameterLabel(int32_t index, char* text)
{
    TraceScope scope("getParameterLabel");
    *text = 0;
    if (!IsParameter(index)) {
        return;
    }
    // A parameter without a unit gets an empty text, as does an invalid index.
    std::strcpy(text, index < kNumGlobalParams ? kGlobalLabels[index] : kFieldLabels[SoundFieldOf(index)]);
}
