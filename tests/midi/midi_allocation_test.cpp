#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "tests/support/recording_editor.h"
#include "vst/base_dll.h"
#include "tests/midi/midi_events.h"
#include "engine/editor_notifications.h"

// Every allocation made by this test program is counted while the counting thread asks for it.
namespace {
thread_local bool counting = false;
std::atomic<long> allocations{0};

void* Allocate(std::size_t size)
{
    if (counting) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// Counts notifications without allocating, as the real editor must.

TEST(MidiAllocation, TheMidiPathAllocatesNothing)
{
    BaseDLL plugin(nullptr);
    RecordingEditor editor;
    editor.Attach(plugin.GetEngine());
    ExternalStateData_v2& state = *plugin.GetEngine().GetExternalState();
    state.MIDIMap.Channel = 0;
    // Control change 7 drives the six globals, pattern and shuffle among them, and one level; pitch
    // bend as many sound fields as one controller may drive.
    for (int32_t& control : state.MIDIMap.GlobalControl) {
        control = 8;
    }
    for (auto& row : state.MIDIMap.SoundControl) {
        for (int32_t& control : row) {
            control = 0;
        }
    }
    state.MIDIMap.SoundControl[0][0] = 8;

    constexpr int kFrames = 512;
    std::vector<float> in(kFrames, 0.25f), outLeft(kFrames), outRight(kFrames);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    MidiBlock blocks[2];
    for (int i = 0; i < 200; ++i) {
        blocks[0].Add(i * 2, 0xB0, 0x07, static_cast<uint8_t>(i % 128));
        blocks[1].Add(i * 2 + 1, 0xE0, static_cast<uint8_t>(i % 128), static_cast<uint8_t>(127 - i % 128));
    }
    VstEvents* lists[2] = {blocks[0].Events(), blocks[1].Events()};

    state.MIDIMap.MarkChanged();
    counting = true;
    plugin.processReplacing(inputs, outputs, kFrames);  // compiles the map
    for (int n = 0; n < 200; ++n) {
        plugin.processEvents(lists[n % 2]);
        plugin.processReplacing(inputs, outputs, kFrames);
    }
    counting = false;

    EXPECT_EQ(allocations.load(), 0);
    // The mailbox holds each moved parameter once: the six globals, the level and the 20 bent fields.
    editor.Deliver();
    EXPECT_EQ(editor.automated.size(), 7u + 20u);
}

}  // namespace
