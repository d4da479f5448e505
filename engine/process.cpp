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
    if (BlockObserver* observer = Observer.load(std::memory_order_acquire)) {
        observer->BlockStarts(ExternalState);
    }
    bool anySolo = false;
    for (const SoundData_v2& sound : ExternalState.Sounds) {
        anySolo = anySolo || Relaxed(sound.Solo);
    }
    sampleRate = SampleRate.load(std::memory_order_relaxed);
    InverseRate = 1.0f / sampleRate;
    DeclickSpan = 0.01f * sampleRate;
    InverseDeclickSpan = 1.0f / DeclickSpan;
    TakeMIDIMapChanges();
    int current = InternalState.CurrentStep;  // only this callback writes it
    bool standing = false;
    if (Relaxed(ExternalState.Sequencer.HostSync)) {
        standing = SyncToHost(current);
    } else {
        Clock.heardHost = false;
        Clock.standing = false;
        FollowPatternAndTempo(0, current);
    }

    // Voices that may sound: those sounding now and those a step starts; the rest are skipped.
    bool anySounding = false;
    for (const InternalSoundData& voice : InternalState.Sounds) {
        anySounding = anySounding || voice.Remaining > 0;
    }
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
        FollowPatternAndTempo(i, current);
        const PatternData_v2& pattern = *Clock.pattern;
        const int length = Clock.length;
        if (Clock.RawAt(i) >= length) {
            Clock.Anchor(i, Clock.At(i));  // a new cycle of the pattern
        }
        const bool entered = StepEntered(current, Clock.RawAt(i), length);
        const int step = entered ? (current + 1 >= length ? 0 : current + 1) : current;
        const bool plays = entered && !standing;

        LaneMask sounding{};
        if (plays || anySounding) {
            TakeVoices();
            if (plays) {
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
        // A run of samples in which only the voices change: until a note ends, a step is entered,
        // the pattern wraps, a MIDI event is due or the block ends. Its length bounds how late a
        // change from another thread is seen.
        int32_t count = MYMIN(frames - i, kMaxRun);
        if (midi.CurrentMidiEvent < midi.NumEvents) {
            count = MYMIN(count, midi.Events[midi.CurrentMidiEvent].frame - i);
        }
        if (anySounding) {
            for (int s = 0; s < kNumLanes; ++s) {
                if (sounding[s]) {
                    count = MYMIN(count, Voices.Remaining[s]);
                }
            }
        }
        count = StepHeldFor(i, step, length, count);
        if (anySounding) {
            RenderRun(inputs, outputs, i, count, sounding, dryWet, wet);
            const LaneMask ended = sounding & (Voices.Remaining == 0);
            if (Any(ended)) {
                EndNotes(ended);
                anySounding = Any(Voices.Remaining > 0);
            }
        } else {
            for (int32_t k = i; k < i + count; ++k) {
                // Both channels are read before either output is written, so in-place buffers work.
                const float dry[2] = {inputs[0][k], inputs[NumInputs - 1][k]};
                outputs[0][k] = dry[0] * (1.0f - dryWet);
                outputs[1][k] = dry[1] * (1.0f - dryWet);
            }
        }
        current = step;
        i += count;
    }
    InternalState.Position = Clock.At(frames);
    SetRelaxed(InternalState.CurrentStep, current);  // the editor shows the playing step
    Clock.origin -= frames;
    HandBackVoices();
}

void Engine::FollowPatternAndTempo(int32_t i, int& current)
{
    if (ShuffleStale.load(std::memory_order_relaxed) && ShuffleStale.exchange(false, std::memory_order_acquire)) {
        InternalState.GenerateShuffleLookup(ExternalState.getPattern());
    }
    const PatternData_v2& pattern = ExternalState.getPattern();
    const float bpm = Relaxed(ExternalState.Sequencer.BPM);
    // Loaders keep the counts in range; the tables must never be read past their ends regardless.
    const int stepsPerBeat = std::clamp(Relaxed(pattern.StepsPerBeat), 1, kMaxSteps);
    const int length = stepsPerBeat * std::clamp(Relaxed(pattern.Beats), 1, kMaxSteps / stepsPerBeat);
    const bool samePattern = &pattern == Clock.pattern && length == Clock.length && stepsPerBeat == Clock.stepsPerBeat;
    if (samePattern && bpm == Clock.bpm && sampleRate == Clock.sampleRate) {
        return;
    }
    // The new stretch starts where the clock stands, at the same place in the beat: for a new
    // pattern under host sync, the host's place, so that the next block finds the clock where the
    // host is. After a reset it starts at the pattern's start.
    const bool reseat = Clock.length > 0 && !samePattern;
    double position = Clock.length > 0 ? Clock.At(i) : InternalState.Position;
    if (reseat && Clock.heardHost) {
        const double hostBeat = Clock.hostBeat + static_cast<double>(i) * Clock.stepsPerSample / Clock.stepsPerBeat;
        position = FlooredModulo(hostBeat, length / stepsPerBeat) * stepsPerBeat;
    } else if (Clock.stepsPerBeat > 0 && stepsPerBeat != Clock.stepsPerBeat) {
        position = position / Clock.stepsPerBeat * stepsPerBeat;
    }
    position = FlooredModulo(position, length);
    Clock.pattern = &pattern;
    Clock.length = length;
    Clock.stepsPerBeat = stepsPerBeat;
    Clock.bpm = bpm;
    Clock.sampleRate = sampleRate;
    Clock.stepsPerSample = static_cast<double>(bpm) * stepsPerBeat / (60.0 * sampleRate);
    Clock.Anchor(i, position);
    // The old step means nothing in another pattern: no step beyond its length may follow it.
    if (reseat) {
        current = SeatClock(position, length);
    }
}

// The step clock: the next step's shuffled start is reached, or the position wrapped back. The
// table is read unclamped: current is at least -1, so current + 1 lies in 0..length - 1 where it is read.
bool Engine::StepEntered(int current, double p, int length) const
{
    return (current < length - 1 && p >= InternalState.ShuffleLookup[current + 1] - kTieSteps) ||
           p < static_cast<double>(current) - kTieSteps;
}

// How many of the samples from i on, at most count, the clock stays in the step: those before it
// wraps or leaves the step. The position only grows, so once the clock does not leave at the
// second sample it leaves where it first reaches the next start or the pattern's end: that sample
// is worked out, then checked against its neighbours as the clock computes them.
int32_t Engine::StepHeldFor(int32_t i, int step, int length, int32_t count) const
{
    const auto leaves = [&](int32_t k) {
        const double p = Clock.RawAt(i + k);
        return p >= length || StepEntered(step, p, length);
    };
    if (count <= 1 || leaves(1)) {
        return std::min(count, 1);
    }
    const double next = step < length - 1 ? std::min<double>(length, InternalState.ShuffleLookup[step + 1] - kTieSteps)
                                          : length;
    const double reached = std::ceil((next - Clock.anchor) / Clock.stepsPerSample) + static_cast<double>(Clock.origin - i);
    int32_t k = reached >= 1.0 ? (reached < count ? static_cast<int32_t>(reached) : count) : 1;
    while (k > 1 && leaves(k - 1)) {
        --k;
    }
    while (k < count && !leaves(k)) {
        ++k;
    }
    return k;
}

// The step whose shuffled start is the last one at or before p.
int Engine::StepHolding(double p, int length) const
{
    int k = 0;
    while (k + 1 < length && p >= InternalState.ShuffleLookup[k + 1] - kTieSteps) {
        ++k;
    }
    return k;
}

int Engine::SeatClock(double p, int length) const
{
    const int k = StepHolding(p, length);
    // The sample before lay short of the step's start: the step starts at this sample.
    const bool atStart = p - Clock.stepsPerSample < InternalState.ShuffleLookup[k] - kTieSteps;
    return atStart ? k - 1 : k;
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

bool Engine::SyncToHost(int& current)
{
    const Transport* time = HostTransport.ReadTransport();
    if (!time || (time->valid & kHostTimeFields) == 0) {
        SetRelaxed(ExternalState.Sequencer.HostSync, false);
        Notifications.HostSyncChanged();
        if (SuppressHostSyncError.exchange(false, std::memory_order_relaxed) == false) {
            Notifications.ErrorPosted(kHostSyncError);
        }
        Clock.heardHost = false;
        Clock.standing = false;
        FollowPatternAndTempo(0, current);
        return false;
    }
    // A tempo or position that is not a number keeps what is in force.
    if (std::isfinite(time->tempo)) {
        const float tempo = static_cast<float>(std::clamp(time->tempo, 30.0, 250.0));
        if (tempo != Relaxed(ExternalState.Sequencer.BPM)) {
            SetRelaxed(ExternalState.Sequencer.BPM, tempo);
            Notifications.TempoChanged();
        }
    }
    if (!(time->valid & Transport::kPosition) || !std::isfinite(time->position)) {
        Clock.heardHost = false;
        Clock.standing = false;
        FollowPatternAndTempo(0, current);
        return false;
    }
    const bool heard = Clock.heardHost;
    const double previousBeat = Clock.hostBeat;
    Clock.heardHost = true;
    Clock.hostBeat = time->position;
    FollowPatternAndTempo(0, current);
    // Floored, so that pre-roll before zero keeps the pattern on the host's beat grid.
    const double place = FlooredModulo(time->position, Clock.length / Clock.stepsPerBeat) * Clock.stepsPerBeat;
    const double drift = std::remainder(place - Clock.At(0), static_cast<double>(Clock.length));
    const bool agrees = std::fabs(drift) <= Clock.stepsPerSample;

    // A transport stands when it says it is stopped and its position has not moved since the
    // previous block. A host that has said it plays is believed when it says it stopped: it may
    // stop where the clock is, or be located while stopped. A host never heard saying it plays
    // plays once its position moves on with the clock; from then on its jumps play and so does its
    // first block after a resume, which otherwise has nothing to compare with and counts as standing.
    const double halfSample = 0.5 * Clock.stepsPerSample / Clock.stepsPerBeat;
    const bool still = heard && std::fabs(time->position - previousBeat) < halfSample;
    if (time->playing) {
        HostPlayingFlag = PlayingFlag::Reported;
    } else if (HostPlayingFlag == PlayingFlag::Unknown && heard && !still && agrees) {
        HostPlayingFlag = PlayingFlag::Omitted;
    }
    const bool standing = !time->playing && (still || HostPlayingFlag != PlayingFlag::Omitted);
    const bool moving = Clock.standing && !standing;
    Clock.standing = standing;
    if (standing) {
        // Parked on the host's place: the step it lies in counts as entered, so none fires.
        Clock.Anchor(0, place);
        current = StepHolding(place, Clock.length);
        return true;
    }
    // The clock keeps its own anchor while it agrees with the host, so that the block size
    // cannot change a position; a start or a jump re-seats it on the host's place.
    if (moving || !agrees) {
        Clock.Anchor(0, place);
        current = SeatClock(place, Clock.length);
    }
    return false;
}

void Engine::TriggerVoice(const SoundData_v2& sound, InternalSoundData& voice, int step)
{
    if (voice.Remaining > 0) {
        voice.DeclickCount = SaturatedSamples(0.01f * sampleRate);
        for (InternalEnvelopeData& follower : voice.Envelopes) {
            follower.DeclickStart = follower.Value;
        }
    }
    voice.StopNote();
    SetRelaxed(voice.TriggerStep, step);
    voice.NoteLength =
        SaturatedSamples(static_cast<float>(Relaxed(sound.Length)) * 0.06f * sampleRate / Relaxed(ExternalState.Sequencer.BPM)) + 1;
    voice.Remaining = voice.NoteLength;
}
