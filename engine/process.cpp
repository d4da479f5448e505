// The audio callback: step clock, triggering, the voices and the dry/wet blend.
// Audio thread only; nothing here allocates, locks or waits.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/engine.h"
#include "engine/denormals.h"
#include "engine/dsp_util.h"
#include "platform/trace.h"
#include "state/relaxed.h"

namespace {

constexpr uint32_t kHostTimeFields = Transport::kPosition | Transport::kTempo | Transport::kTimeSignature;
constexpr const char* kHostSyncError = "Host syncronisation is not supported\nby this host application!";

// While a loader replaces the state the block carries what a sample without voices carries: the
// input's share of the blend. DryWet is a single field, readable while the rest is being replaced.
void PassDry(float** inputs, float** outputs, int32_t frames, int32_t lastInput, float dryWet)
{
    for (int32_t i = 0; i < frames; ++i) {
        const float left = inputs[0][i];
        const float right = inputs[lastInput][i];
        outputs[0][i] = left * (1.0f - dryWet);
        outputs[1][i] = right * (1.0f - dryWet);
    }
}

}  // namespace

void Engine::processReplacing(float** inputs, float** outputs, int32_t frames)
{
    MarkAudioThread();
    DenormalScope denormals;
    if (!IsResumed()) {
        resume();
    }
    if (!Guard.TryEnterAudio()) {
        PassDry(inputs, outputs, frames, NumInputs - 1, Relaxed(ExternalState.DryWet));
        InternalState.MIDIMap.KeepForNextBlock();
        return;
    }
    process(inputs, outputs, frames);
    if (BlockObserver* observer = Observer.load(std::memory_order_acquire)) {
        observer->BlockEnds(ExternalState);
    }
    Guard.LeaveAudio();
}

void Engine::process(float** inputs, float** outputs, int32_t frames)
{
    if (ShuffleStale.exchange(false, std::memory_order_acquire)) {
        InternalState.GenerateShuffleLookup(ExternalState.getPattern());
    }
    if (BlockObserver* observer = Observer.load(std::memory_order_acquire)) {
        observer->BlockStarts(ExternalState);
    }
    const PatternData_v2& blockPattern = ExternalState.getPattern();
    const int length = blockPattern.Length();
    bool anySolo = false;
    for (const SoundData_v2& sound : ExternalState.Sounds) {
        anySolo = anySolo || Relaxed(sound.Solo);
    }
    sampleRate = SampleRate.load(std::memory_order_relaxed);
    InverseRate = 1.0f / sampleRate;
    DeclickSpan = 0.01f * sampleRate;
    InverseDeclickSpan = 1.0f / DeclickSpan;
    TakeMIDIMapChanges();
    if (Relaxed(ExternalState.Sequencer.HostSync)) {
        SyncToHost(blockPattern);
    }

    const double minuteSamples = 60.0 * sampleRate;
    // The clock's speed in steps per sample, recomputed only when the tempo or the beat changes.
    float speedBPM = 0.0f;
    int speedStepsPerBeat = 0;
    double stepsPerSample = 0.0;
    // Voices that may sound: those sounding now and those a step starts; the rest are skipped.
    bool anySounding = false;
    for (const InternalSoundData& voice : InternalState.Sounds) {
        anySounding = anySounding || voice.Remaining > 0;
    }
    double p = InternalState.Position;
    int current = InternalState.CurrentStep;  // only this callback writes it
    const InternalMIDIMap& midi = InternalState.MIDIMap;
    // The blend, taken once: within a block only MIDI changes it.
    float dryWet = Relaxed(ExternalState.DryWet);
    float wet = dryWet * Relaxed(ExternalState.OutLevel);
    for (int32_t i = 0; i < frames;) {
        // Most samples have no queued event left: the call is skipped for them. Parameters it
        // changes reach voices already taken.
        if (midi.CurrentMidiEvent < midi.NumEvents) {
            const int32_t before = midi.CurrentMidiEvent;
            PollForMIDIAutomation(i);
            if (midi.CurrentMidiEvent != before) {
                if (VoicesTaken) {
                    Voices.Sound.Load(ExternalState);
                }
                dryWet = Relaxed(ExternalState.DryWet);
                wet = dryWet * Relaxed(ExternalState.OutLevel);
            }
        }
        const PatternData_v2& pattern = ExternalState.getPattern();
        // Measured from the block start, in double precision, so the tempo is the same at any block size.
        const float bpm = Relaxed(ExternalState.Sequencer.BPM);
        const int stepsPerBeat = Relaxed(pattern.StepsPerBeat);
        if (bpm != speedBPM || stepsPerBeat != speedStepsPerBeat) {
            speedBPM = bpm;
            speedStepsPerBeat = stepsPerBeat;
            stepsPerSample = static_cast<double>(speedBPM) * speedStepsPerBeat / minuteSamples;
        }
        const bool entered = StepEntered(current, p, length);
        const int step = entered ? (current + 1 >= length ? 0 : current + 1) : current;

        int32_t count = 1;
        LaneMask sounding{};
        if (entered || anySounding) {
            TakeVoices();
            if (entered) {
                for (int s = 0; s < kNumSounds; ++s) {
                    const SoundData_v2& sound = ExternalState.Sounds[s];
                    if (Relaxed(pattern.Steps[s][step]) && !Relaxed(sound.Mute) && (Relaxed(sound.Solo) || !anySolo)) {
                        TriggerLane(s, step);
                    }
                }
            }
            sounding = Voices.Remaining > 0;
            anySounding = Any(sounding);
        }
        if (anySounding) {
            // The voices render a run of samples at once: until a note ends, a step is entered, a
            // MIDI event is due or the block ends, only the voices change.
            count = frames - i;
            if (midi.CurrentMidiEvent < midi.NumEvents) {
                count = MYMIN(count, midi.Events[midi.CurrentMidiEvent].frame - i);
            }
            for (int s = 0; s < kNumLanes; ++s) {
                if (sounding[s]) {
                    count = MYMIN(count, Voices.Remaining[s]);
                }
            }
            count = MYMIN(count, kMaxRun);
            for (int32_t k = 1; k < count; ++k) {
                if (StepEntered(step, ClockAt(i + k, stepsPerSample, length), length)) {
                    count = k;
                    break;
                }
            }
            RenderRun(inputs, outputs, i, count, sounding, dryWet, wet);
            const LaneMask ended = sounding & (Voices.Remaining == 0);
            if (Any(ended)) {
                EndNotes(ended);
                anySounding = Any(Voices.Remaining > 0);
            }
        } else {
            // Both channels are read before either output is written, so in-place buffers work.
            const float dry[2] = {inputs[0][i], inputs[NumInputs - 1][i]};
            outputs[0][i] = dry[0] * (1.0f - dryWet);
            outputs[1][i] = dry[1] * (1.0f - dryWet);
        }
        current = step;
        i += count;
        p = ClockAt(i, stepsPerSample, length);
    }
    InternalState.Position = p;
    SetRelaxed(InternalState.CurrentStep, current);  // the editor shows the playing step
    HandBackVoices();
}

// The step clock: the next step's shuffled start is reached, or the position wrapped back. The
// table is read unclamped: current is at least -1, so current + 1 lies in 0..length - 1 where it is read.
bool Engine::StepEntered(int current, double p, int length) const
{
    return (current < length - 1 && p >= InternalState.ShuffleLookup[current + 1]) || static_cast<double>(current) > p;
}

// The position at the start of sample i of the block, in steps.
double Engine::ClockAt(int32_t i, double stepsPerSample, int length) const
{
    if (i == 0) {
        return InternalState.Position;
    }
    const double p = InternalState.Position + static_cast<double>(i) * stepsPerSample;
    return p > length ? p - length : p;
}

void Engine::TakeVoices()
{
    if (!VoicesTaken) {
        Voices.Load(ExternalState, InternalState);
        VoicesTaken = true;
    }
}

void Engine::HandBackVoices()
{
    if (VoicesTaken) {
        Voices.Store(InternalState);
        VoicesTaken = false;
    }
}

void Engine::TriggerLane(int s, int step)
{
    InternalSoundData& voice = InternalState.Sounds[s];
    Voices.StoreVoice(s, voice);
    TriggerVoice(ExternalState.Sounds[s], voice, step);
    Voices.LoadVoice(s, ExternalState.Sounds[s], voice);
}

void Engine::EndNotes(LaneMask ended)
{
    for (int s = 0; s < kNumSounds; ++s) {
        if (ended[s]) {
            InternalSoundData& voice = InternalState.Sounds[s];
            Voices.StoreVoice(s, voice);
            voice.StopNote();
            Voices.LoadVoice(s, ExternalState.Sounds[s], voice);
        }
    }
}

void Engine::TakeMIDIMapChanges()
{
    InternalMIDIMap& map = InternalState.MIDIMap;
    std::atomic_ref<bool> changed(ExternalState.MIDIMap.Changed);
    if (changed.load(std::memory_order_relaxed) && changed.exchange(false, std::memory_order_acquire)) {
        // A compile empties the block's queue, except for events a block that could not run
        // handed on: the load that held that block is what changed the map.
        const int32_t queued = map.NumEvents;
        ExternalState.MIDIMap.CompileInternalMap(&map);
        if (map.KeptForNextBlock) {
            map.NumEvents = queued;
        }
    }
    map.KeptForNextBlock = false;
}

void Engine::SyncToHost(const PatternData_v2& pattern)
{
    const Transport* time = HostTransport.ReadTransport();
    if (!time || (time->valid & kHostTimeFields) == 0) {
        SetRelaxed(ExternalState.Sequencer.HostSync, false);
        Notifications.HostSyncChanged();
        if (SuppressHostSyncError.exchange(false, std::memory_order_relaxed) == false) {
            Notifications.ErrorPosted(kHostSyncError);
        }
        return;
    }
    // A tempo or position that is not a number keeps what is in force.
    if (std::isfinite(time->tempo)) {
        const float tempo = static_cast<float>(std::clamp(time->tempo, 30.0, 250.0));
        if (tempo != Relaxed(ExternalState.Sequencer.BPM)) {
            SetRelaxed(ExternalState.Sequencer.BPM, tempo);
            Notifications.TempoChanged();
        }
    }
    if (std::isfinite(time->position)) {
        // Floored, so that pre-roll before zero keeps the pattern on the host's beat grid.
        const double beats = Relaxed(pattern.Beats);
        double beat = time->position - beats * std::floor(time->position / beats);
        if (!(beat >= 0.0 && beat < beats)) {
            beat = 0.0;
        }
        InternalState.Position = beat * Relaxed(pattern.StepsPerBeat);
    }
}

void Engine::TriggerVoice(const SoundData_v2& sound, InternalSoundData& voice, int step)
{
    if (voice.Remaining > 0) {
        voice.DeclickCount = static_cast<int32_t>(0.01f * sampleRate);
        for (InternalEnvelopeData& follower : voice.Envelopes) {
            follower.DeclickStart = follower.Value;
        }
    }
    voice.StopNote();
    voice.TriggerStep = step;
    voice.NoteLength =
        SaturatedSamples(static_cast<float>(Relaxed(sound.Length)) * 0.06f * sampleRate / Relaxed(ExternalState.Sequencer.BPM)) + 1;
    voice.Remaining = voice.NoteLength;
}
