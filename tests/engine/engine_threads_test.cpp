// The engine under the threads of a real host: one renders blocks while others load states, set
// parameters and read chunks. Run under ThreadSanitizer (make test-tsan) and AddressSanitizer as
// well as in the plain build, where the state check below still catches a mixed block.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "midi/midi_map_file.h"
#include "presets/factory_sounds.h"
#include "presets/presets.h"
#include "tests/engine/engine_support.h"
#include "tests/midi/midi_events.h"
#include "tests/support/recording_editor.h"
#include "vst/base_dll.h"

namespace {

constexpr int kBlock = 128;
constexpr int kMonoFrames = 3000;
constexpr int kStereoFrames = 1500;

// FNV-1a over the bytes given.
class Hash {
public:
    template <typename T>
    Hash& Add(const T& field)
    {
        const auto* byte = reinterpret_cast<const unsigned char*>(&field);
        for (size_t i = 0; i < sizeof field; ++i) {
            value = (value ^ byte[i]) * 1099511628211ull;
        }
        return *this;
    }
    uint64_t value = 14695981039346656037ull;
};

// What only whole-state replacements change, region by region: a sound record, the map, and the
// rest (patterns, window, selection, reserved bytes). Fields that parameters, MIDI, the tempo or
// the program name change one at a time are left out, so that a block sees the same regions from
// its start to its end unless a loader wrote into them meanwhile.
struct Regions {
    uint64_t patterns;
    uint64_t map;
    uint64_t sounds[kNumSounds];

    bool operator==(const Regions&) const = default;
};

uint64_t SoundRegion(const SoundData_v2& sound)
{
    Hash hash;
    hash.Add(sound.Name).Add(sound.FineTune).Add(sound.Solo).Add(sound.Mute).Add(sound.OscType).Add(sound.InvertOsc2);
    hash.Add(sound.WavFile);
    for (const EnvelopeData& envelope : sound.Envelopes) {
        hash.Add(envelope.NumPoints).Add(envelope.X).Add(envelope.Y);
    }
    return hash.value;
}

Regions RegionsOf(const ExternalStateData_v2& state)
{
    Hash patterns;
    for (const PatternData_v2& pattern : state.Patterns) {
        patterns.Add(pattern.Name).Add(pattern.StepsPerBeat).Add(pattern.Beats).Add(pattern.Steps);
    }
    patterns.Add(state.WindowSize).Add(state.SelectedSound).Add(state.Reserved);
    Hash map;
    map.Add(state.MIDIMap.Channel).Add(state.MIDIMap.GlobalControl).Add(state.MIDIMap.SoundControl);
    Regions regions{patterns.value, map.value, {}};
    for (int s = 0; s < kNumSounds; ++s) {
        regions.sounds[s] = SoundRegion(state.Sounds[s]);
    }
    return regions;
}

// Every region that a completed load can leave, gathered by running the loads one at a time.
struct KnownRegions {
    std::set<uint64_t> patterns, maps, sounds;

    void Add(const ExternalStateData_v2& state)
    {
        const Regions regions = RegionsOf(state);
        patterns.insert(regions.patterns);
        maps.insert(regions.map);
        sounds.insert(std::begin(regions.sounds), std::end(regions.sounds));
    }
    // Empty when every region is one some load completed, else the first that is not.
    std::string Unknown(const Regions& regions) const
    {
        if (!patterns.count(regions.patterns)) {
            return "patterns";
        }
        if (!maps.count(regions.map)) {
            return "map";
        }
        for (int s = 0; s < kNumSounds; ++s) {
            if (!sounds.count(regions.sounds[s])) {
                return "sound " + std::to_string(s);
            }
        }
        return "";
    }
};

// On the audio thread: the regions a block starts with must be ones a load completed, and must
// be the ones it ends with. Keeps the first failure.
class BlockCheck : public BlockObserver {
public:
    explicit BlockCheck(const KnownRegions& known) : known(known) {}

    void BlockStarts(const ExternalStateData_v2& state) override { start = RegionsOf(state); }
    void BlockEnds(const ExternalStateData_v2& state) override
    {
        blocks.fetch_add(1, std::memory_order_relaxed);
        if (failed.load(std::memory_order_relaxed)) {
            return;
        }
        const std::string unknown = known.Unknown(start);
        if (!unknown.empty()) {
            Fail("a block started with a " + unknown + " region no load left");
        } else if (!(RegionsOf(state) == start)) {
            Fail("the state changed under a block");
        }
    }

    std::atomic<int> blocks{0};
    std::atomic<bool> failed{false};
    std::string failure;  // written once, before failed is raised

private:
    void Fail(const std::string& text)
    {
        failure = text;
        failed.store(true, std::memory_order_release);
    }

    const KnownRegions& known;
    Regions start{};
};

// Small WAV files, states whose oscillators play them, sound files and map files, all different
// from one another and from the factory content.
class ThreadFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        WavFile mono;
        for (int i = 0; i < kMonoFrames; ++i) {
            const auto value = static_cast<int16_t>(std::lround(12000.0 * std::sin(i * 0.05)));
            mono.data.push_back(static_cast<uint8_t>(value));
            mono.data.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8));
        }
        mono.Write(wavPaths[0]);
        WavFile stereo;
        stereo.channels = 2;
        stereo.bits = 8;
        for (int i = 0; i < kStereoFrames * 2; ++i) {
            stereo.data.push_back(static_cast<uint8_t>(128 + (i % 64) - 32));
        }
        stereo.Write(wavPaths[1]);

        for (int k = 0; k < 3; ++k) {
            images.push_back(Image(k));
        }
        for (int k = 0; k < 2; ++k) {
            SoundData_v2 sound = images[k]->Sounds[k];
            sound.SetSoundName(k == 0 ? "file one" : "file two");
            sound.Envelopes[ENV_PITCH].Set({0.0f, 0.2f, 0.3f, 0.9f, 1.0f, 0.4f});
            WavFile::Write(soundPaths[k], std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&sound),
                                                               reinterpret_cast<uint8_t*>(&sound) + kSoundSize));
            ExternalMIDIMap_v2 map = images[k]->MIDIMap;
            map.GlobalControl[SHUFFLE_TYPE] = 20 + k;
            map.SoundControl[2][COMB] = 30 + k;
            ASSERT_TRUE(SaveMidiMapFile(map, mapPaths[k].c_str()));
        }
    }

    // State k: its own steps, envelopes and names, every oscillator a WAV file, MIDI on channel 1
    // with the controllers that renderBlocks sends mapped to shuffle, pattern and sound fields.
    std::unique_ptr<ExternalStateData_v2> Image(int k)
    {
        auto state = std::make_unique<ExternalStateData_v2>();
        std::snprintf(state->Name, sizeof state->Name, "image %d", k);
        state->Sequencer.HostSync = false;
        state->Sequencer.BPM = 180.0f;
        state->SelectedSound = k;
        state->Reserved[k * 100] = static_cast<uint8_t>(k + 1);
        for (int p = 0; p < kNumPatterns; ++p) {
            PatternData_v2& pattern = state->Patterns[p];
            std::snprintf(pattern.Name, sizeof pattern.Name, "image %d pattern %d", k, p);
            pattern.Beats = 2 + k;
            pattern.StepsPerBeat = 4;
            for (int s = 0; s < kNumSounds; ++s) {
                for (int i = 0; i < pattern.Length(); ++i) {
                    pattern.Steps[s][i] = (i + s + k) % 3 == 0;
                }
            }
        }
        for (int s = 0; s < kNumSounds; ++s) {
            SoundData_v2& sound = state->Sounds[s];
            std::snprintf(sound.Name, sizeof sound.Name, "i%d s%d", k, s);
            sound.OscType[0] = OSC_WAV;
            sound.OscType[1] = OSC_WAV;
            sound.OscLevel = 80;
            sound.Length = 300 + 100 * s;
            CopyText(sound.WavFile[0], kWavPathSize, wavPaths[(s + k) % 2].c_str());
            CopyText(sound.WavFile[1], kWavPathSize, wavPaths[(s + k + 1) % 2].c_str());
            sound.Envelopes[ENV_LEVEL].Set({0.0f, 0.0f, 0.1f * (k + 1), 1.0f, 1.0f, 0.0f});
        }
        ExternalMIDIMap_v2& map = state->MIDIMap;
        map.Channel = 0;
        map.GlobalControl[DRY_WET] = 8;
        map.GlobalControl[SHUFFLE_AMOUNT] = 11 + k;
        map.GlobalControl[PATTERN] = 15;
        map.SoundControl[k][LEVEL] = 12;
        map.SoundControl[3][LENGTH] = 13;
        return state;
    }

    // What each load can leave, from the loads run one at a time on an instance of its own.
    KnownRegions Known()
    {
        BaseDLL reference(nullptr);
        KnownRegions known;
        known.Add(*reference.GetEngine().GetExternalState());
        Engine& engine = reference.GetEngine();
        for (const auto& image : images) {
            engine.setChunk(image.get(), kStateSize, false);
            known.Add(*engine.GetExternalState());
            for (const std::string& path : soundPaths) {
                engine.LoadSoundData(path.c_str());
                known.Add(*engine.GetExternalState());
            }
            for (const std::string& path : mapPaths) {
                engine.LoadMidiMap(path.c_str());
                known.Add(*engine.GetExternalState());
            }
        }
        for (int p = 0; p < kNumFactoryPatterns; ++p) {
            engine.LoadPresetPatternData(p);
            known.Add(*engine.GetExternalState());
        }
        for (int i = 0; i < GetNumPresetSounds(); ++i) {
            engine.LoadPresetSoundData(i);
            known.Add(*engine.GetExternalState());
        }
        return known;
    }

    std::string TempPath(const std::string& name) const { return ::testing::TempDir() + "threads_" + name; }

    const std::string wavPaths[2] = {TempPath("mono.wav"), TempPath("stereo.wav")};
    const std::string soundPaths[2] = {TempPath("one.snd"), TempPath("two.snd")};
    const std::string mapPaths[2] = {TempPath("one.map"), TempPath("two.map")};
    std::vector<std::unique_ptr<ExternalStateData_v2>> images;
};

// Runs body on a thread of its own until stop is raised, counting its rounds.
class Worker {
public:
    template <typename Body>
    Worker(const std::atomic<bool>& stop, Body body)
        : thread([&stop, body, this]() mutable {
              while (!stop.load(std::memory_order_relaxed)) {
                  body(rounds.load(std::memory_order_relaxed));
                  rounds.fetch_add(1, std::memory_order_relaxed);
              }
          })
    {
    }
    ~Worker() { Join(); }
    int Rounds() const { return rounds.load(std::memory_order_relaxed); }
    int Join()
    {
        if (thread.joinable()) {
            thread.join();
        }
        return Rounds();
    }

private:
    std::atomic<int> rounds{0};
    std::thread thread;
};

// Lets the workers run for the time given and until each has done a few rounds, however slow the
// machine (a sanitizer build on a busy one), then stops them.
void RunFor(std::chrono::milliseconds time, std::initializer_list<const Worker*> workers, std::atomic<bool>& stop)
{
    const auto start = std::chrono::steady_clock::now();
    auto slowest = [&] {
        int fewest = INT32_MAX;
        for (const Worker* worker : workers) {
            fewest = std::min(fewest, worker->Rounds());
        }
        return fewest;
    };
    while (std::chrono::steady_clock::now() - start < time ||
           (slowest() < 3 && std::chrono::steady_clock::now() - start < 30 * time)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop = true;
}

// The audio thread as a host runs it: an event list, then the block.
void RenderBlock(BaseDLL& plugin, MidiBlock& events, int round, std::vector<float>& out, bool& finite)
{
    const uint8_t value = static_cast<uint8_t>((round * 37) % 128);
    events.Clear();
    events.Add(0, 0xB0, 7, value);  // dry/wet
    events.Add(17, 0xB0, 10 + round % 4, value);  // shuffle amount of one state or another
    events.Add(40, 0xB0, 11, static_cast<uint8_t>(127 - value));  // a sound's level
    events.Add(60, 0xB0, 19 + round % 2, value);  // the shuffle type, once a map file mapped it
    events.Add(90, 0xB0, 12, value);  // a length
    if (round % 50 == 0) {
        events.Add(100, 0xB0, 14, value);  // the pattern
    }
    plugin.processEvents(events.Events());
    std::vector<float> input(kBlock, 0.25f);
    float* inputs[] = {input.data(), input.data()};
    float* outputs[] = {out.data(), out.data() + kBlock};
    plugin.processReplacing(inputs, outputs, kBlock);
    for (float sample : out) {
        finite = finite && std::isfinite(sample);
    }
}

TEST_F(ThreadFixture, TheCheckSeesAHalfCopiedState)
{
    const KnownRegions known = Known();
    ExternalStateData_v2 torn = *images[0];
    std::memcpy(&torn.Sounds[1].Envelopes[ENV_LEVEL], &images[1]->Sounds[1].Envelopes[ENV_LEVEL], sizeof(EnvelopeData));
    EXPECT_EQ(known.Unknown(RegionsOf(*images[0])), "");
    EXPECT_EQ(known.Unknown(RegionsOf(torn)), "sound 1");
    torn = *images[0];
    std::memcpy(&torn.Patterns[20], &images[2]->Patterns[20], sizeof(PatternData_v2));
    EXPECT_EQ(known.Unknown(RegionsOf(torn)), "patterns");
}

// Every block plays one whole state while loaders replace it from three threads, parameters
// change, chunks, displays and names are read and the instance is suspended and resumed; under
// ThreadSanitizer nothing races.
TEST_F(ThreadFixture, BlocksPlayWholeStatesWhileHostAndEditorThreadsLoad)
{
    const KnownRegions known = Known();
    BaseDLL plugin(nullptr);
    Engine& engine = plugin.GetEngine();
    plugin.setSampleRate(44100.0f);
    plugin.resume();
    engine.setChunk(images[0].get(), kStateSize, false);
    BlockCheck check(known);
    engine.ObserveBlocks(&check);
    RecordingEditor editor;  // delivered to, not attached: the WAV files load without asking it

    std::atomic<bool> stop{false};
    bool finite = true;
    std::atomic<int> unknownChunks{0};
    {
        MidiBlock events;
        std::vector<float> out(2 * kBlock);
        Worker audio(stop, [&](int round) { RenderBlock(plugin, events, round, out, finite); });
        Worker chunks(stop, [&](int round) {
            plugin.setChunk(images[round % 3].get(), kStateSize, false);
            void* data = nullptr;
            ASSERT_EQ(plugin.getChunk(&data, false), static_cast<int32_t>(kStateSize));
            auto copy = std::make_unique<ExternalStateData_v2>(*static_cast<ExternalStateData_v2*>(data));
            if (!known.Unknown(RegionsOf(*copy)).empty()) {
                unknownChunks.fetch_add(1);
            }
            char name[] = "renamed";
            plugin.setProgramName(name);
            if (round % 10 == 9) {
                plugin.suspend();  // a host that stops the instance while its audio thread runs on
                plugin.resume();
            }
        });
        Worker factory(stop, [&](int round) {
            engine.LoadPresetPatternData(round % kNumFactoryPatterns);
            engine.LoadPresetSoundData(round % GetNumPresetSounds());
        });
        Worker files(stop, [&](int round) {
            engine.LoadSoundData(soundPaths[round % 2].c_str());
            engine.LoadMidiMap(mapPaths[round % 2].c_str());
            engine.setChunk(images[(round + 1) % 3].get(), kStateSize, false);
        });
        Worker parameters(stop, [&](int round) {
            char text[64];
            for (int index = 0; index < kNumParams; ++index) {
                plugin.setParameter(index, static_cast<float>((round + index) % 11) / 10.0f);
                EXPECT_GE(plugin.getParameter(index), 0.0f);
                plugin.getParameterDisplay(index, text);
            }
            plugin.getProgramName(text);
        });
        Worker gui(stop, [&](int) {
            engine.Mailbox().Deliver(editor);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        RunFor(std::chrono::seconds(2), {&audio, &chunks, &factory, &files, &parameters}, stop);
        const int blocks = audio.Join();
        const int loads[] = {chunks.Join(), factory.Join(), files.Join(), parameters.Join()};
        gui.Join();
        for (int rounds : loads) {
            EXPECT_GT(rounds, 0);
        }
        EXPECT_GT(blocks, 0);
        EXPECT_GT(check.blocks.load(), 0) << "no block ran with the state";
        std::printf("%d blocks, %d with the state; %d, %d, %d, %d rounds of loads\n", blocks, check.blocks.load(),
                    loads[0], loads[1], loads[2], loads[3]);
    }
    engine.ObserveBlocks(nullptr);
    EXPECT_FALSE(check.failed.load(std::memory_order_acquire)) << check.failure;
    EXPECT_EQ(unknownChunks.load(), 0) << "getChunk handed out a state no load left";
    EXPECT_TRUE(finite);
}

// Two threads replace states whose oscillators are WAV files, and load WAV slots directly, against
// each other while blocks play them: every sample buffer is freed once (AddressSanitizer aborts on
// a second free), and every slot ends up holding one whole file.
TEST_F(ThreadFixture, TwoLoadersNeverFreeOneSampleTwice)
{
    BaseDLL plugin(nullptr);
    Engine& engine = plugin.GetEngine();
    plugin.resume();
    std::atomic<bool> stop{false};
    {
        MidiBlock events;
        std::vector<float> out(2 * kBlock);
        bool finite = true;
        Worker audio(stop, [&](int round) { RenderBlock(plugin, events, round, out, finite); });
        Worker first(stop, [&](int round) {
            engine.setChunk(images[round % 3].get(), kStateSize, false);
            engine.LoadWav(round % kNumSounds, 0, wavPaths[round % 2].c_str());
        });
        Worker second(stop, [&](int round) {
            engine.setChunk(images[(round + 1) % 3].get(), kStateSize, false);
            engine.LoadSoundData(soundPaths[round % 2].c_str());
            engine.LoadWav(round % kNumSounds, 1, wavPaths[(round + 1) % 2].c_str());
        });
        RunFor(std::chrono::seconds(1), {&audio, &first, &second}, stop);
        EXPECT_GT(first.Join(), 1);
        EXPECT_GT(second.Join(), 1);
        audio.Join();
        EXPECT_TRUE(finite);
    }
    for (const InternalSoundData& voice : engine.GetInternalState()->Sounds) {
        for (const Wav& slot : voice.Wavs) {
            ASSERT_TRUE(slot.Loaded);
            EXPECT_TRUE((slot.NumChannels == 1 && slot.NumFrames == kMonoFrames) ||
                        (slot.NumChannels == 2 && slot.NumFrames == kStereoFrames))
                << slot.NumChannels << " channels, " << slot.NumFrames << " frames";
        }
    }
}

// The editor's pattern work while blocks play: steps painted one at a time as the grid paints them,
// the playing steps read as the grid's idle reads them, copies, pastes, clears, renames and new
// shapes, against host threads that switch patterns, move the shuffle and load whole states.
// Every paste leaves the whole copy in the pattern it went to.
TEST_F(ThreadFixture, TheEditorPaintsPastesAndClearsWhileBlocksPlay)
{
    BaseDLL plugin(nullptr);
    Engine& engine = plugin.GetEngine();
    ExternalStateData_v2& state = *engine.GetExternalState();
    plugin.resume();
    engine.setChunk(images[0].get(), kStateSize, false);
    std::atomic<bool> stop{false};
    std::atomic<int> mismatchedPastes{0};
    {
        MidiBlock events;
        std::vector<float> out(2 * kBlock);
        bool finite = true;
        Worker audio(stop, [&](int round) { RenderBlock(plugin, events, round, out, finite); });
        Worker gui(stop, [&](int round) {
            PatternData_v2& pattern = state.getPattern();
            const int length = Relaxed(pattern.Beats) * Relaxed(pattern.StepsPerBeat);
            for (int i = 0; i < length; ++i) {
                SetRelaxed(pattern.Steps[round % kNumSounds][i], (i + round) % 2 == 0);
            }
            int lit = 0;
            for (const InternalSoundData& voice : engine.GetInternalState()->Sounds) {
                lit += Relaxed(voice.TriggerStep) >= 0;
            }
            EXPECT_LE(lit, kNumSounds);
            switch (round % 5) {
            case 0:
                engine.CopyPattern();
                break;
            case 1: {
                // Held from the paste to the look, so that no state load lands between them. The
                // pattern may have been switched since; no other thread writes steps or names.
                std::lock_guard loader(engine.GetLoaderLock());
                if (engine.PastePattern()) {
                    const PatternData_v2& copy = engine.GetInternalState()->CopyBuffer;
                    bool found = false;
                    for (const PatternData_v2& candidate : state.Patterns) {
                        found = found || (std::memcmp(&candidate.Steps, &copy.Steps, sizeof copy.Steps) == 0 &&
                                          std::strcmp(candidate.Name, copy.Name) == 0);
                    }
                    if (!found) {
                        mismatchedPastes.fetch_add(1);
                    }
                }
                break;
            }
            case 2:
                engine.ClearPattern();
                break;
            case 3:
                engine.RenamePattern(round % 2 ? "painted" : "a name longer than the field can hold");
                break;
            default:
                SetRelaxed(pattern.Beats, 1 + round % 16);
                engine.ShuffleChanged();
                break;
            }
        });
        Worker host(stop, [&](int round) {
            plugin.setParameter(PATTERN, static_cast<float>(round % 4) / 31.0f);
            plugin.setParameter(SHUFFLE_AMOUNT, static_cast<float>(round % 10) / 10.0f);
            plugin.setParameter(SHUFFLE_TYPE, static_cast<float>(round % 2));
            if (round % 20 == 19) {
                engine.setChunk(images[round % 3].get(), kStateSize, false);
            }
        });
        RunFor(std::chrono::seconds(1), {&audio, &gui, &host}, stop);
        EXPECT_GT(audio.Join(), 0);
        EXPECT_GT(gui.Join(), 5);
        EXPECT_GT(host.Join(), 0);
        EXPECT_TRUE(finite);
    }
    EXPECT_EQ(mismatchedPastes.load(), 0);
}

}  // namespace
