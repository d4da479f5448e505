// The hand-over from the audio and host threads to the editor: raising a notification only stores
// a value and sets a flag, so any thread may do it, the audio thread included, without locking or
// allocating. The editor delivers what is pending on the GUI thread at the start of its idle call.
// A kind raised several times before a delivery arrives once, with its latest value.
//
// The editor's life, all on the GUI thread:
// - Attach, when the editor opens: Engine::AttachWavLocator(editor), then Discard, then read the
//   state whole (what was raised before is in what it reads).
// - While attached: the audio and host threads go on raising at any time and never wait for the
//   editor; only the GUI thread delivers, once at the start of each idle, before the toolkit's
//   idle, and every notification call arrives inside that delivery. The editor writes single fields
//   of the state with SetRelaxed and envelope points through EnvelopeData's own calls, reads single
//   fields with Relaxed, and reads texts and whole records holding Engine::GetLoaderLock(), since a
//   load on a host thread may replace them at any moment; it replaces state only through the
//   engine's loaders. A WAV request (WavLocator::BrowseWav) reaches it on the thread that loads,
//   under the loaders' lock; it must not wait for the GUI thread, which may be waiting for that lock.
// - Detach, before the editor is destroyed: Engine::AttachWavLocator(nullptr), which waits for a
//   load in progress, so no request can reach the editor after it returns; then no more delivery.
//   Notifications raised meanwhile wait in the mailbox and the next attach discards them.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/editor_notifications.h"
#include "state/parameter_layout.h"

class EditorMailbox {
public:
    // Any thread, real-time safe. Texts must outlive their delivery (the engine's are literals).
    void StateReplaced() { Raise(kStateReplaced); }
    void ParameterChanged(int index, float value);
    void MIDIAutomated(int paramNum);
    void TempoChanged() { Raise(kTempo); }
    void HostSyncChanged() { Raise(kHostSync); }
    void ErrorShown(const char* text);
    void ErrorPosted(const char* text);

    // GUI thread: delivers what is pending, each kind once, in this order: the whole state, the
    // parameters and then the MIDI-moved parameters by ascending number, tempo, host sync, the
    // error to show, the posted error.
    void Deliver(EditorNotifications& editor);
    // GUI thread: forgets what is pending, for an editor that attaches to a state it reads whole.
    void Discard();

private:
    enum Flag : uint32_t { kStateReplaced = 1, kTempo = 2, kHostSync = 4, kShown = 8, kPosted = 16 };
    void Raise(Flag flag) { flags.fetch_or(flag, std::memory_order_release); }

    std::atomic<uint32_t> flags{0};
    std::atomic<uint64_t> changed{0};
    std::atomic<uint64_t> automated{0};
    std::atomic<float> values[kNumParams]{};
    std::atomic<const char*> shown{nullptr};
    std::atomic<const char*> posted{nullptr};
};

static_assert(kNumParams <= 64, "one bit per parameter");
static_assert(std::atomic<uint64_t>::is_always_lock_free && std::atomic<float>::is_always_lock_free);
