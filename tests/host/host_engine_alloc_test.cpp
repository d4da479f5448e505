// Counts every call into the allocation functions made on the audio thread while the loaded
// module processes: the executable's malloc family and operator new replace the library's for
// the whole process, the module included. Not in the sanitizer build, whose runtime owns malloc.
#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "tests/engine/engine_support.h"
#include "tests/host/host_engine_support.h"
#include "tests/midi/midi_events.h"
#include "host/lv2_event_buffer.h"
#include "host/lv2_urid_map.h"
#include "lv2/lv2_face.h"

#ifndef TOLVANE_SANITIZE

extern "C" {
// These are glibc's own entry points. The replacements below forward to them, since calling malloc
// by name would come straight back to the replacement.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace {

// Both variables are touched inside malloc, so reaching them must not allocate; the initial-exec
// model gives them a fixed place in each thread's block. Being per thread, they leave out what
// other threads allocate.
__attribute__((tls_model("initial-exec"))) thread_local bool counting = false;
__attribute__((tls_model("initial-exec"))) thread_local long allocationCalls = 0;

void Count()
{
    if (counting) {
        ++allocationCalls;
    }
}

// Counts the calls made on this thread during its lifetime.
class CountScope {
public:
    // Scopes must not nest, because the inner one's end would stop the count for the outer. The
    // counter is not reset here, so each test sets it back to 0 after reading it.
    CountScope() { counting = true; }
    ~CountScope() { counting = false; }
};

}  // namespace

extern "C" {
void* malloc(size_t size)
{
    Count();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size)
{
    Count();
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size)
{
    Count();
    return __libc_realloc(pointer, size);
}
void free(void* pointer)
{
    // Freeing null does no work and is not counted. A real free is, since it enters the allocator
    // just as malloc does.
    if (pointer) {
        Count();
    }
    __libc_free(pointer);
}
void* memalign(size_t alignment, size_t size)
{
    Count();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size)
{
    Count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** pointer, size_t alignment, size_t size)
{
    Count();
    *pointer = __libc_memalign(alignment, size);
    // posix_memalign reports failure through its return value and not through errno.
    return *pointer ? 0 : ENOMEM;
}
}

// Goes to __libc_malloc and not to malloc above, which would count one new twice. A size of 0
// becomes 1 because new must return a non-null pointer, and running out of memory ends the process
// instead of throwing.
void* operator new(size_t size)
{
    Count();
    void* pointer = __libc_malloc(size ? size : 1);
    if (!pointer) {
        std::abort();
    }
    return pointer;
}
void* operator new[](size_t size)
{
    // The plain form does the counting, so an array new counts once.
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    Count();
    return __libc_malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}
void operator delete(void* pointer) noexcept
{
    // The replaced free counts this call and leaves out null.
    free(pointer);
}
void operator delete[](void* pointer) noexcept
{
    free(pointer);
}
void operator delete(void* pointer, size_t) noexcept
{
    free(pointer);
}
void operator delete[](void* pointer, size_t) noexcept
{
    free(pointer);
}

// Guards the tests below, where a count of 0 would mean nothing if the replacements were not in
// use. One malloc, one free, one new and one delete make 4.
TEST(EngineAllocation, TheCountSeesAllocations)
{
    long calls;
    {
        CountScope scope;
        void* volatile pointer = std::malloc(16);
        std::free(pointer);
        int* volatile number = new int(3);  // volatile, or clang drops the pair as it may
        delete number;
        calls = allocationCalls;
    }
    // The check comes after the scope has ended, so whatever gtest allocates is not counted.
    allocationCalls = 0;
    EXPECT_EQ(calls, 4);
}

TEST(EngineAllocation, ProcessingAllocatesNothing)
{
    PluginHost host;
    host.timeInfo.flags = kVstPpqPosValid | kVstTempoValid;
    host.timeInfo.tempo = 128.0;
    auto plugin = LoadEngine(host);
    ASSERT_TRUE(plugin);
    BaseDLL& instance = InstanceIn(*plugin);
    ExternalStateData_v2& state = *instance.GetEngine().GetExternalState();
    MakeEveryVoiceSound(state);
    state.Sequencer.HostSync = true;
    // The flag is set here and must be clear after the loop, so the engine takes up the changed
    // map inside the counted blocks.
    state.MIDIMap.Changed = true;

    // WAV oscillators on two sounds, mono and stereo, longer than the test runs.
    const auto folder = std::filesystem::path(TOLVANE_BINARY_DIR) / "test-home" / "host_engine_alloc";
    std::filesystem::create_directories(folder);
    for (int s = 0; s < 2; ++s) {
        WavFile file;
        file.channels = static_cast<uint16_t>(s + 1);
        // Two bytes for each sample and channel, so the stereo file holds twice the data of the
        // mono one.
        file.data.assign(static_cast<size_t>(kMaxWavFrames) * 2 * file.channels, 0x11);
        const std::string path = (folder / ("sample" + std::to_string(s) + ".wav")).string();
        file.Write(path);
        // Loading happens before the count starts, so only playing the samples is measured.
        ASSERT_TRUE(instance.GetEngine().GetInternalState()->Sounds[s].Wavs[0].Load(path.c_str()));
        state.Sounds[s].OscType[0] = OSC_WAV;
    }

    // 200 mapped MIDI events per block: control change 7 moves the levels and the shuffle, pitch
    // bend the pan, pitch and filter of every sound.
    state.MIDIMap.Channel = 0;
    for (int i : {0, 1, 2, 4}) {
        // The map holds the controller number plus one: 8 answers to control change 7, and the 0
        // below stands for pitch bend.
        state.MIDIMap.GlobalControl[i] = 8;
    }
    for (auto& row : state.MIDIMap.SoundControl) {
        row[PAN] = row[PITCH] = row[FILTER] = 0;
    }
    MidiBlock midi;
    for (int i = 0; i < 200; ++i) {
        // Even events are control changes and odd ones pitch bends. Their offsets run from 0 to
        // 398 in steps of 2, all inside the 512-frame block.
        midi.Add(i * 2, i % 2 ? 0xE0 : 0xB0, i % 2 ? static_cast<uint8_t>(i % 128) : 7, static_cast<uint8_t>(i % 128));
    }
    VstEvents* events = midi.Events();

    Block block(512);
    long calls;
    int blocks = 0;
    {
        CountScope scope;
        // 2000 blocks of 512 frames are 1,024,000 frames, about 23 seconds at 44100 Hz.
        for (; blocks < 2000; ++blocks) {
            // Moves the host's position on by one block, about 0.025 quarter notes at 128 BPM, as
            // a playing host would.
            host.timeInfo.ppqPos += 512 * 128.0 / 60.0 / 44100.0;
            plugin->Dispatch(effProcessEvents, 0, 0, events);
            block.Process(plugin->Effect());
        }
        calls = allocationCalls;
    }
    allocationCalls = 0;
    EXPECT_EQ(calls, 0) << "allocation calls in " << blocks << " blocks";
    EXPECT_TRUE(state.Sequencer.HostSync);
    EXPECT_FALSE(state.MIDIMap.Changed);
    // The last control change is event 198, and 198 % 128 = 70.
    EXPECT_FLOAT_EQ(state.DryWet, 70 / 127.0f);  // the block's last control change was applied
    for (int s = 0; s < 4; ++s) {
        // Sounds that are still playing show that the count of 0 does not come from an idle
        // engine.
        EXPECT_GT(instance.GetEngine().GetInternalState()->Sounds[s].Remaining, 0) << s;
    }
}

#else

// Keeps the test's name in the sanitizer build, where it reports a skip instead of vanishing.
TEST(EngineAllocation, ProcessingAllocatesNothing)
{
    GTEST_SKIP() << "the sanitizer runtime owns malloc";
}

#endif

#ifndef TOLVANE_SANITIZE

// The LV2 face's run, through its descriptor: a position and 200 mapped MIDI events in every
// block's sequence, and control ports that move every block.
TEST(EngineAllocation, Lv2RunAllocatesNothing)
{
    const std::string bundle = std::string(TOLVANE_BINARY_DIR) + "/Tolvane.lv2/";
    void* module = dlopen((bundle + "Tolvane.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(module) << dlerror();
    const auto entry = reinterpret_cast<const LV2_Descriptor* (*)(uint32_t)>(dlsym(module, "lv2_descriptor"));
    ASSERT_TRUE(entry);
    const LV2_Descriptor* descriptor = entry(0);
    Lv2UridMap urids;
    const LV2_Feature* features[] = {&urids.mapFeature, nullptr};
    LV2_Handle handle = descriptor->instantiate(descriptor, 44100.0, bundle.c_str(), features);
    ASSERT_TRUE(handle);
    Engine& engine = static_cast<Lv2Face*>(handle)->GetEngine();
    ExternalStateData_v2& state = *engine.GetExternalState();
    MakeEveryVoiceSound(state);
    state.Sequencer.HostSync = true;
    state.MIDIMap.Channel = 0;
    for (int i : {0, 1, 2, 4}) {
        state.MIDIMap.GlobalControl[i] = 8;
    }
    state.MIDIMap.MarkChanged();

    std::vector<float> controls(kNumParams);
    for (int i = 0; i < kNumParams; ++i) {
        // Each port starts at the engine's present value, so connecting it does not alter the
        // sound set up above. The ports keep these addresses, so controls must not be resized
        // afterwards.
        controls[static_cast<size_t>(i)] = lv2ports::ToPort(i, engine.getParameter(i));
        descriptor->connect_port(handle, static_cast<uint32_t>(i), &controls[static_cast<size_t>(i)]);
    }
    Block block(512);
    descriptor->connect_port(handle, lv2ports::kInputLeft, block.left.data());
    descriptor->connect_port(handle, lv2ports::kInputRight, block.right.data());
    descriptor->connect_port(handle, lv2ports::kOutputLeft, block.outLeft.data());
    descriptor->connect_port(handle, lv2ports::kOutputRight, block.outRight.data());
    Lv2EventBuffer events(urids, 1 << 16);
    Lv2Position position;
    position.beatsPerMinute = 128.0f;
    events.AddPosition(0, position);
    for (int i = 0; i < 200; ++i) {
        const uint8_t message[3] = {0xB0, 7, static_cast<uint8_t>(i % 128)};
        events.AddMidi(i * 2, message, 3);
    }
    position.beat = 1.5;
    events.AddPosition(450, position);  // and a locate inside the block
    descriptor->connect_port(handle, lv2ports::kEvents, events.Sequence());
    descriptor->activate(handle);
    descriptor->run(handle, 512);  // compiles the map

    long calls;
    int blocks = 0;
    {
        CountScope scope;
        for (; blocks < 2000; ++blocks) {
            // The pan moves through 0/7 to 6/7 on each of the four sounds in turn, while the
            // pattern port cycles through 1, 2 and 3.
            controls[SoundParam(blocks % 4, PAN)] = (blocks % 7) / 7.0f;
            controls[PATTERN] = static_cast<float>(1 + blocks % 3);
            descriptor->run(handle, 512);
        }
        calls = allocationCalls;
    }
    allocationCalls = 0;
    EXPECT_EQ(calls, 0) << "allocation calls in " << blocks << " blocks";
    EXPECT_TRUE(state.Sequencer.HostSync);
    EXPECT_EQ(state.Sequencer.BPM, 128.0f);
    // Here every event is a control change, so the last is event 199, and 199 % 128 = 71.
    EXPECT_FLOAT_EQ(state.DryWet, 71 / 127.0f);  // the block's last control change was applied
    descriptor->deactivate(handle);
    descriptor->cleanup(handle);
    // The module goes last, because the code of deactivate and cleanup lives in it.
    dlclose(module);
}

#endif
