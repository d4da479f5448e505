#include "engine/runtime_state.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/dsp_util.h"
#include "state/relaxed.h"

void InternalEnvelopeData::Reset()
{
    Segment = 0;
    Value = 0.0f;
    DeclickStart = 0.0f;
}

namespace {

// Memory the system hands over zeroed, page by page as it is first written: a voice's memories
// are 770 KB, of which its notes may never reach most.
StereoSample* ZeroedSlots(size_t count)
{
    void* slots = std::calloc(count, sizeof(StereoSample));
    if (!slots) {
        throw std::bad_alloc();
    }
    return static_cast<StereoSample*>(slots);
}

}  // namespace

InternalSoundData::InternalSoundData()
    : FeedbackBuf(ZeroedSlots(kFeedbackBufferSize)), CombBuf(ZeroedSlots(kCombBufferSize)), FeedbackUsed(0),
      CombUsed(false), NoiseState(0x9E3779B9u)
{
    Reset();
}

InternalSoundData::~InternalSoundData()
{
    std::free(FeedbackBuf);
    std::free(CombBuf);
}

void InternalSoundData::Reset()
{
    SetRelaxed(TriggerStep, -1);
    Remaining = 0;
    CombPos = 0;
    Phase = 0.0f;
    NoteLength = 0;
    for (InternalEnvelopeData& envelope : Envelopes) {
        envelope.Reset();
    }
    // Only what the voice may have written: the rest is zero already.
    std::memset(FeedbackBuf, 0, sizeof(StereoSample) * static_cast<size_t>(FeedbackUsed));
    FeedbackUsed = 0;
    if (CombUsed) {
        std::memset(CombBuf, 0, sizeof(StereoSample) * kCombBufferSize);
        CombUsed = false;
    }
    DeclickCount = 0;
}

void InternalSoundData::StopNote()
{
    SetRelaxed(TriggerStep, -1);
    for (InternalEnvelopeData& envelope : Envelopes) {
        envelope.Segment = 0;
    }
}

InternalStateData::InternalStateData() : HasCopy(false)
{
    Reset();
    for (int i = 0; i < kNumNotes; ++i) {
        FreqTable[i] = 32.7031975f * powf(2.0f, static_cast<float>(i) / 12.0f);
    }
    for (int i = 0; i < kMaxSteps; ++i) {
        ShuffleLookup[i] = static_cast<float>(i);
    }
    // Distinct noise per voice, so that sounds triggered together do not add up coherently.
    for (int s = 0; s < kNumSounds; ++s) {
        Sounds[s].NoiseState = 0x9E3779B9u * static_cast<uint32_t>(s + 1);
    }
}

void InternalStateData::Reset()
{
    Position = 0.0;
    CurrentStep = -1;
    for (InternalSoundData& voice : Sounds) {
        voice.Reset();
    }
}

void FillShuffleLookup(const PatternData_v2& pattern, float* lookup)
{
    // Host, GUI and MIDI threads set the fields whole while blocks run; each is read once.
    const float amount = Relaxed(pattern.ShuffleAmount);
    const float s = amount * amount * 0.5f;
    const int stepsPerBeat = Relaxed(pattern.StepsPerBeat);
    const int beats = Relaxed(pattern.Beats);
    // Loaders keep the counts in range; the table must never be written past its end regardless.
    if (stepsPerBeat < 1 || beats < 1 || stepsPerBeat * beats > kMaxSteps) {
        return;
    }
    if (Relaxed(pattern.ShuffleType) == 1) {
        for (int i = 0; i < beats * stepsPerBeat; ++i) {
            lookup[i] = static_cast<float>(i) + (i % 2 == 1 ? s : 0.0f);
        }
        return;
    }
    const float t = 1.0f - s;
    int k = 0;
    for (int b = 0; b < beats; ++b) {
        lookup[k] = static_cast<float>(k);
        ++k;
        for (int j = stepsPerBeat - 1; j >= 1; --j) {
            lookup[k] = static_cast<float>((b + 1) * stepsPerBeat) - static_cast<float>(j) * t;
            ++k;
        }
    }
}

void InternalStateData::GenerateShuffleLookup(const PatternData_v2& pattern)
{
    FillShuffleLookup(pattern, ShuffleLookup);
}

void InternalStateData::copyPattern(const PatternData_v2& pattern)
{
    // The live pattern, whose fields other threads set one at a time meanwhile.
    CopyRelaxed(CopyBuffer, pattern);
    HasCopy = true;
    char name[64];
    std::snprintf(name, sizeof name, "copy of %.23s", pattern.Name);
    CopyText(CopyBuffer.Name, sizeof CopyBuffer.Name, name);
}

void InternalStateData::SetGuard(StateGuard* guard)
{
    for (InternalSoundData& voice : Sounds) {
        for (Wav& slot : voice.Wavs) {
            slot.SetGuard(guard);
        }
    }
}
