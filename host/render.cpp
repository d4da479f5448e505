#include "host/render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "host/render_options.h"

namespace {

// The events of one block, laid out as processEvents expects them.
class BlockEvents {
public:
    explicit BlockEvents(size_t capacity) : events(capacity), list(sizeof(VstEvents) + capacity * sizeof(VstEvent*)) {}

    // The messages in [start, start + frames) from next on, which moves past them; null when none.
    VstEvents* Collect(const std::vector<TimedMidiMessage>& messages, size_t& next, long long start, int frames)
    {
        auto* header = reinterpret_cast<VstEvents*>(list.data());
        header->numEvents = 0;
        header->reserved = 0;
        for (; next < messages.size() && messages[next].frame < start + frames; ++next) {
            if (static_cast<size_t>(header->numEvents) == events.size()) {
                Grow();
                header = reinterpret_cast<VstEvents*>(list.data());
            }
            VstMidiEvent& event = events[static_cast<size_t>(header->numEvents)];
            event = VstMidiEvent{};
            event.type = kVstMidiType;
            event.byteSize = sizeof(VstMidiEvent);
            event.deltaFrames = static_cast<int32_t>(std::max(0LL, messages[next].frame - start));
            for (int i = 0; i < 3; ++i) {
                event.midiData[i] = static_cast<char>(messages[next].bytes[i]);
            }
            EventEntries(*header)[header->numEvents++] = reinterpret_cast<VstEvent*>(&event);
        }
        return header->numEvents > 0 ? header : nullptr;
    }

private:
    void Grow()
    {
        const int32_t count = reinterpret_cast<VstEvents*>(list.data())->numEvents;
        events.resize(events.size() * 2);
        list.assign(sizeof(VstEvents) + events.size() * sizeof(VstEvent*), 0);
        auto* header = reinterpret_cast<VstEvents*>(list.data());
        header->numEvents = count;
        for (int32_t i = 0; i < count; ++i) {
            EventEntries(*header)[i] = reinterpret_cast<VstEvent*>(&events[static_cast<size_t>(i)]);
        }
    }

    std::vector<VstMidiEvent> events;
    std::vector<unsigned char> list;  // VstEvents with its pointer array
};

}  // namespace

bool RenderBlocks(LoadedPlugin& plugin, PluginHost& host, InputSignal& input, const RenderJob& job,
                  const BlockSink& sink, ProgressBar& progress, const BlockPlace& place)
{
    const AEffect* effect = plugin.Effect();
    const auto block = static_cast<size_t>(job.blockSize);
    // At least a stereo pair each way; extra inputs get silence, extra outputs are not heard.
    std::vector<std::vector<float>> inputs(static_cast<size_t>(std::max(2, effect->numInputs)),
                                           std::vector<float>(block));
    std::vector<std::vector<float>> outputs(static_cast<size_t>(std::max(2, effect->numOutputs)),
                                            std::vector<float>(block));
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    for (auto& channel : inputs) {
        inputPointers.push_back(channel.data());
    }
    for (auto& channel : outputs) {
        outputPointers.push_back(channel.data());
    }
    // A signal the same on both channels reaches both inputs through one buffer, filled once a
    // block: a plug-in reads its inputs, and one that writes into them hears the signal again at
    // the next block all the same.
    if (input.Mono()) {
        inputPointers[1] = inputPointers[0];
    }
    std::minstd_rand blockRandom(job.seed);
    std::uniform_int_distribution<int> randomSize(1, job.blockSize);
    BlockEvents blockEvents(256);
    static const std::vector<TimedMidiMessage> noMessages;
    const std::vector<TimedMidiMessage>& messages = job.midi ? *job.midi : noMessages;
    size_t nextMessage = 0;

    RenderTransport transport(job.transport);

    for (long long done = 0; done < job.frames;) {
        const int wanted = job.randomBlocks ? randomSize(blockRandom) : job.blockSize;
        const int frames = transport.Begin(done, static_cast<int>(std::min<long long>(wanted, job.frames - done)));
        host.SetTransport(transport.Beat(), transport.Playing(), transport.Moved());
        if (transport.Stopped()) {
            // A stopped transport still runs the plug-in, on silence, and nobody hears it.
            for (auto& channel : inputs) {
                std::fill(channel.begin(), channel.begin() + frames, 0.0f);
            }
            plugin.ProcessReplacing(inputPointers.data(), outputPointers.data(), frames);
            transport.End();
            continue;
        }
        input.Fill(inputPointers[0], inputPointers[1], frames);
        if (VstEvents* events = blockEvents.Collect(messages, nextMessage, done, frames)) {
            plugin.ProcessEvents(events);
        }
        // The heard channels go straight where the sink gathers them, which saves a copy a block;
        // a plug-in without outputs is heard as the silence of the render's own buffers.
        float* heard[2] = {outputs[0].data(), outputs[1].data()};
        if (place && effect->numOutputs > 0) {
            place(frames, heard[0], heard[1]);
        }
        outputPointers[0] = heard[0];
        outputPointers[1] = heard[1];
        plugin.ProcessReplacing(inputPointers.data(), outputPointers.data(), frames);
        outputPointers[0] = outputs[0].data();
        outputPointers[1] = outputs[1].data();
        transport.End();
        if (!sink(heard[0], effect->numOutputs > 1 ? heard[1] : heard[0], frames)) {
            return false;
        }
        done += frames;
        progress.Update(done);
    }
    return true;
}

void LevelMeter::Add(const float* left, const float* right, int frames)
{
    for (int i = 0; i < frames; ++i) {
        for (const float value : {left[i], right[i]}) {
            peak = std::max(peak, static_cast<double>(std::fabs(value)));
            sumOfSquares += static_cast<double>(value) * value;
        }
    }
    samples += 2LL * frames;
}

std::string DecibelText(double level)
{
    char text[32];
    if (level <= 0.0) {
        return "-inf dBFS";
    }
    std::snprintf(text, sizeof text, "%.2f dBFS", 20.0 * std::log10(level));
    return text;
}

double LevelMeter::Rms() const
{
    return samples > 0 ? std::sqrt(sumOfSquares / static_cast<double>(samples)) : 0.0;
}

bool ReadRenderInputs(const RenderOptions& options, std::vector<TimedMidiMessage>& midi, InputSignal& input,
                      std::string& error)
{
    if (!options.midiPath.empty() && !ReadMidiFile(options.midiPath, options.sampleRate, midi, error)) {
        return false;
    }
    return input.Open(options.input, options.sampleRate, options.seed, error);
}
