/*
 * Connects a VST 2.4 plug-in and its host in both directions. Load opens the module, runs its
 * entry point and sends effOpen; later calls go out through the effect record, mainly by Dispatch,
 * which counts their time in inside. Calls the plug-in makes arrive at HostCallback, which finds
 * the PluginHost and passes them to its HostCall. The order is Load, Prepare, Resume, processing,
 * Suspend, Close. The PluginHost must outlive the plug-in, because the effect record holds a bare
 * pointer to it.
 */
#include "host/plugin_host.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The host that a callback belongs to. During the entry point the plug-in has no effect record
// yet, so the host being loaded is remembered here; afterwards it sits in the host's field resvd1.
thread_local PluginHost* hostInEntry = nullptr;

// Looks the host up on each call: resvd1 once Open has set it, otherwise this thread's
// hostInEntry. With neither, the plug-in is answered 0.
intptr_t HostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    PluginHost* host = effect && effect->resvd1 ? reinterpret_cast<PluginHost*>(effect->resvd1) : hostInEntry;
    return host ? host->HostCall(effect, opcode, index, value, ptr, opt) : 0;
}

// A text too long for capacity is cut and still terminated; a null ptr is skipped, while HostCall
// returns 1 all the same.
void CopyAnswer(void* ptr, const char* text, size_t capacity)
{
    if (ptr) {
        std::snprintf(static_cast<char*>(ptr), capacity, "%s", text);
    }
}

// What this host does that a plug-in may ask about through canDo.
bool HostCanDo(const char* text)
{
    static const char* const yes[] = {"sendVstEvents",    "sendVstMidiEvent",    "sendVstTimeInfo",
                                      "receiveVstEvents", "receiveVstMidiEvent", "reportConnectionChanges",
                                      "sizeWindow",       "supplyIdle",          "startStopProcess"};
    for (const char* candidate : yes) {
        if (text && std::strcmp(text, candidate) == 0) {
            return true;
        }
    }
    return false;
}

// The validity flags whose fields SetTransport fills. AnswerTime masks requests with it, so a
// plug-in asking for cycle or SMPTE data does not get those flags back.
constexpr int32_t kTimeFlagsKept = kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;

}  // namespace

// Works from tempo, sampleRate and the time signature as they stand now, so change those before
// the call. At 120 bpm and 44100 Hz, beat 6 is sample 132300 and 3e9 ns; in 4/4 its bar starts at
// beat 4. A 6/8 bar is 6 * 4 / 8 = 3 quarter notes long.
void PluginHost::SetTransport(double beat, bool playing, bool moved)
{
    const double beatsPerSample = tempo / (60.0 * sampleRate);
    const double beatsPerBar = timeSigNumerator * 4.0 / timeSigDenominator;
    // Every field given at once: a record cleared and then filled costs a string store a block.
    const double samplePos = beat / beatsPerSample;
    timeInfo = VstTimeInfo{.samplePos = samplePos,
                           .sampleRate = sampleRate,
                           .nanoSeconds = samplePos / sampleRate * 1e9,
                           .ppqPos = beat,
                           .tempo = tempo,
                           .barStartPos = std::floor(beat / beatsPerBar) * beatsPerBar,
                           .cycleStartPos = 0.0,
                           .cycleEndPos = 0.0,
                           .timeSigNumerator = timeSigNumerator,
                           .timeSigDenominator = timeSigDenominator,
                           .smpteOffset = 0,
                           .smpteFrameRate = 0,
                           .samplesToNextClock = 0,
                           .flags = (playing ? kVstTransportPlaying : 0) | kTimeFlagsKept};
    followsTransport = true;
    // Or-ed rather than assigned, so a jump stays pending across blocks in which the plug-in does
    // not ask for the time.
    transportMoved = transportMoved || moved;
}

// Until the first SetTransport, timeInfo goes out exactly as set by hand, flags included.
// Afterwards a separate copy is returned, so masking the flags for one request does not alter the
// stored transport. The pointer stays valid as long as the host, but the next request overwrites
// its contents.
const VstTimeInfo* PluginHost::AnswerTime(int32_t requestedFlags)
{
    ++timeRequests;
    if (!followsTransport) {
        return &timeInfo;
    }
    // The record holds everything the transport knows; the flags say which of it was asked for.
    answer = timeInfo;
    answer.flags = (timeInfo.flags & kVstTransportPlaying) | (requestedFlags & kTimeFlagsKept) |
                   (transportMoved ? kVstTransportChanged : 0);
    // Cleared after being reported, so a second request in the same block no longer sees
    // TransportChanged.
    transportMoved = false;
    return &answer;
}

intptr_t PluginHost::HostCall(AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case audioMasterVersion:
        return 2400;
    case audioMasterAutomate:
        automation.push_back({index, opt});
        return 0;
    case audioMasterGetTime:
        // For getTime, value carries the flags the plug-in asks for. A null answer is not counted
        // in timeRequests.
        return givesTime ? reinterpret_cast<intptr_t>(AnswerTime(static_cast<int32_t>(value))) : 0;
    case audioMasterGetSampleRate:
        return static_cast<intptr_t>(sampleRate);
    case audioMasterGetBlockSize:
        return blockSize;
    case audioMasterGetCurrentProcessLevel:
        return processLevel;
    case audioMasterGetVendorString:
        CopyAnswer(ptr, "Tolvane", 64);
        return 1;
    case audioMasterGetProductString:
        CopyAnswer(ptr, "tolvane-render", 64);
        return 1;
    case audioMasterGetVendorVersion:
        return 1100;
    case audioMasterCanDo:
        return HostCanDo(static_cast<const char*>(ptr)) ? 1 : 0;
    case audioMasterBeginEdit:
        // The added 1 keeps parameter 0 distinguishable: its begin is 1 and its end -1, where a
        // plain index would give 0 for both.
        editBrackets.push_back(index + 1);
        return 1;
    case audioMasterEndEdit:
        editBrackets.push_back(-(index + 1));
        return 1;
    case audioMasterWantMidi:
    case audioMasterIOChanged:
    case audioMasterSizeWindow:
    case audioMasterUpdateDisplay:
        return 1;
    default:
        return 0;
    }
}

// The time spent in Open is gathered in a local, as there is no LoadedPlugin to hold it yet. The
// clock is copied along with it so that inside stays in ticks of one clock, and both are set
// before effOpen is dispatched and timed.
std::unique_ptr<LoadedPlugin> LoadedPlugin::Load(const std::string& path, PluginHost& host, std::string& error)
{
    const CallClock clock;
    uint64_t loading = 0;
    std::unique_ptr<LoadedPlugin> plugin = Open(path, host, error, clock, loading);
    if (plugin) {
        plugin->clock = clock;
        plugin->inside += loading;
        plugin->Dispatch(effOpen);
    }
    return plugin;
}

std::unique_ptr<LoadedPlugin> LoadedPlugin::Open(const std::string& path, PluginHost& host, std::string& error,
                                                 const CallClock& clock, uint64_t& loading)
{
    const TimedCall timed(clock, loading);
    // Kept mapped after it is closed: the libraries a plug-in brings with it (a drawing library, an
    // X client) may keep process-wide state that must not be unmapped from under its owners.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!module) {
        const char* why = dlerror();
        error = "cannot load plug-in " + path + ": " + (why ? why : "unknown error");
        return nullptr;
    }
    using Entry = AEffect* (*)(audioMasterCallback);
    auto entry = reinterpret_cast<Entry>(dlsym(module, "VSTPluginMain"));
    if (!entry) {
        entry = reinterpret_cast<Entry>(dlsym(module, "main"));
    }
    if (!entry) {
        dlclose(module);
        error = "not a VST 2.4 plug-in (no entry point): " + path;
        return nullptr;
    }
    // The entry point may already call back, for example to ask for the host version, and passes
    // no usable effect record then. The pointer is cleared straight afterwards so that later calls
    // cannot reach this host by way of it.
    hostInEntry = &host;
    AEffect* effect = entry(HostCallback);
    hostInEntry = nullptr;
    if (!effect || effect->magic != kEffectMagic) {
        dlclose(module);
        error = "the plug-in's entry point gave no effect: " + path;
        return nullptr;
    }
    // From here on callbacks find the host through the record. This must come before effOpen,
    // during which a plug-in may ask for rate or block size.
    effect->resvd1 = reinterpret_cast<intptr_t>(&host);
    return std::unique_ptr<LoadedPlugin>(new LoadedPlugin(module, effect));
}

// Close comes first because effClose runs code of the module and the effect record belongs to the
// plug-in.
LoadedPlugin::~LoadedPlugin()
{
    Close();
    dlclose(module);
}

// Safe to repeat, since closed stops a second effClose. Dispatch itself does not check closed, so
// nothing may be sent to the effect after this.
void LoadedPlugin::Close()
{
    if (closed) {
        return;
    }
    Suspend();
    Dispatch(effClose);
    closed = true;
}

intptr_t LoadedPlugin::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    const TimedCall timed(clock, inside);
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

// The buffer starts zeroed, so a query the plug-in ignores gives an empty string. The last byte is
// forced to zero to end the text within the buffer.
std::string LoadedPlugin::DispatchText(int32_t opcode, int32_t index)
{
    char text[256] = {};
    Dispatch(opcode, index, 0, text);
    text[sizeof text - 1] = 0;
    return text;
}

int32_t LoadedPlugin::CanDo(const char* text)
{
    return static_cast<int32_t>(Dispatch(effCanDo, 0, 0, const_cast<char*>(text)));
}

// The rate travels in opt as a float and the block size in value, as the two opcodes expect.
void LoadedPlugin::Prepare(double sampleRate, int32_t maxBlockSize)
{
    Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    Dispatch(effSetBlockSize, 0, maxBlockSize);
}

void LoadedPlugin::Resume()
{
    if (!resumed) {
        Dispatch(effMainsChanged, 0, 1);
        Dispatch(effStartProcess);
        resumed = true;
    }
}

// Undoes Resume in reverse order. The resumed flag keeps the pairs balanced when either method is
// called twice.
void LoadedPlugin::Suspend()
{
    if (resumed) {
        Dispatch(effStopProcess);
        Dispatch(effMainsChanged, 0, 0);
        resumed = false;
    }
}

// Goes straight to the record's function pointer, as SetParameter does, so neither adds to inside.
float LoadedPlugin::GetParameter(int32_t index)
{
    return effect->getParameter(effect, index);
}

void LoadedPlugin::SetParameter(int32_t index, float value)
{
    effect->setParameter(effect, index, value);
}

// The plug-in owns the memory behind data, so the bytes are copied out at once. No pointer or a
// size of zero or less gives an empty vector.
std::vector<unsigned char> LoadedPlugin::GetChunk()
{
    void* data = nullptr;
    const intptr_t size = Dispatch(effGetChunk, 1, 0, &data);
    if (!data || size <= 0) {
        return {};
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

// The plug-in gets a writable pointer to this call's own copy, which is gone after the return.
bool LoadedPlugin::SetChunk(std::vector<unsigned char> chunk)
{
    return Dispatch(effSetChunk, 1, static_cast<intptr_t>(chunk.size()), chunk.data()) != 0;
}

// Needs both the flag and the function pointer for the replacing call. With neither call available
// the outputs are left untouched, so the caller cannot count on silence.
void LoadedPlugin::ProcessReplacing(float** inputs, float** outputs, int32_t frames)
{
    const TimedCall timed(clock, inside);
    if (effect->flags & effFlagsCanReplacing && effect->processReplacing) {
        effect->processReplacing(effect, inputs, outputs, frames);
        return;
    }
    if (!effect->process) {
        return;
    }
    // The deprecated accumulating call adds into the outputs.
    for (int32_t channel = 0; channel < effect->numOutputs; ++channel) {
        std::memset(outputs[channel], 0, sizeof(float) * static_cast<size_t>(frames));
    }
    effect->process(effect, inputs, outputs, frames);
}

// Takes the highest byte first: 0x56737450 gives "VstP". Bytes outside printable ASCII become '?',
// so the result is four characters long for any code.
std::string FourCharText(int32_t code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<uint32_t>(code) >> shift) & 0xFF);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}
