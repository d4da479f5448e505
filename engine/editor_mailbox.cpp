/*
 * Keeps pending notifications as bits in three atomic words, with parameter values and error texts
 * beside them. Raising stores the payload first and sets its bit last; Deliver empties the words
 * first and reads the payloads afterwards. Discard clears only the bits, since a payload is read
 * only when its bit is set.
 */
#include "engine/editor_mailbox.h"

#include <bit>

namespace {

uint64_t BitOf(int index)
{
    return uint64_t{1} << index;
}

// Calls deliver for every set bit, lowest first.
template <typename Deliver>
void ForEachBit(uint64_t bits, Deliver deliver)
{
    while (bits != 0) {
        const int index = std::countr_zero(bits);
        // Clears the lowest set bit: 10 & 9 leaves 8, so index 1 is followed by index 3.
        bits &= bits - 1;
        deliver(index);
    }
}

}  // namespace

void EditorMailbox::ParameterChanged(int index, float value)
{
    if (!IsParameter(index)) {
        return;
    }
    values[index].store(value, std::memory_order_relaxed);
    // Release pairs with the acquire in Deliver: a delivery that sees the bit also sees this value
    // or a later one.
    changed.fetch_or(BitOf(index), std::memory_order_release);
}

void EditorMailbox::MIDIAutomated(int paramNum)
{
    if (IsParameter(paramNum)) {
        automated.fetch_or(BitOf(paramNum), std::memory_order_release);
    }
}

void EditorMailbox::ErrorShown(const char* text)
{
    shown.store(text, std::memory_order_relaxed);
    Raise(kShown);
}

void EditorMailbox::ErrorPosted(const char* text)
{
    posted.store(text, std::memory_order_relaxed);
    Raise(kPosted);
}

void EditorMailbox::Deliver(EditorNotifications& editor)
{
    // Each exchange reads and clears in one step, so a bit raised after it stays for the next
    // call.
    const uint32_t raised = flags.exchange(0, std::memory_order_acquire);
    const uint64_t parameters = changed.exchange(0, std::memory_order_acquire);
    const uint64_t moved = automated.exchange(0, std::memory_order_acquire);
    if (raised & kStateReplaced) {
        editor.AllExternalDataChanged();
    }
    ForEachBit(parameters, [&](int index) { editor.setParameter(index, values[index].load(std::memory_order_relaxed)); });
    ForEachBit(moved, [&](int index) { editor.NotifyMIDIAutomate(index); });
    if (raised & kTempo) {
        editor.BPMChanged();
    }
    if (raised & kHostSync) {
        editor.HostSyncChanged();
    }
    if (raised & kShown) {
        editor.ShowError(shown.load(std::memory_order_relaxed));
    }
    if (raised & kPosted) {
        editor.PostError(posted.load(std::memory_order_relaxed));
    }
}

void EditorMailbox::Discard()
{
    flags.store(0, std::memory_order_relaxed);
    changed.store(0, std::memory_order_relaxed);
    automated.store(0, std::memory_order_relaxed);
}
