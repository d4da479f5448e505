#include "engine/engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/trace.h"
#include "presets/presets.h"
#include "state/relaxed.h"

namespace {

constexpr float kLowestRate = 1000.0f;
constexpr float kHighestRate = 1536000.0f;

}  // namespace

Engine::Engine(TransportSource& transport)
    : HostTransport(transport),
      ChunkImage(std::make_unique<ExternalStateData_v2>(ExternalState)),
      Incoming(std::make_unique<ExternalStateData_v2>(ExternalState))
{
    InternalState.SetGuard(&Guard);
    Presets = CreatePresets();
    suspend();
    DoTrace("BaseDLL::BaseDLL() load preset pattern");
    LoadPresetPatternData(0);
    ShuffleTypeParam.store(static_cast<float>(ExternalState.getPattern().ShuffleType), std::memory_order_relaxed);
}

Engine::~Engine()
{
    delete Presets;
    Presets = nullptr;
}

void Engine::suspend()
{
    TraceScope scope("suspend");
    // A host may suspend while its audio thread is still in a block: the voices and filters are
    // reset between blocks.
    std::lock_guard loader(LoaderLock);
    StateGuardLock lock(Guard);
    InternalState.Reset();
    Clock = StepClock{};
    BandPassFilter.Reset();
    Compressor.Reset();
    Resumed.store(false, std::memory_order_relaxed);
}

void Engine::resume()
{
    Resumed.store(true, std::memory_order_relaxed);
}

void Engine::setSampleRate(float rate)
{
    if (std::isnan(rate)) {
        return;
    }
    SampleRate.store(std::clamp(rate, kLowestRate, kHighestRate), std::memory_order_relaxed);
}

void Engine::setProgramName(const char* name)
{
    DoTrace("BaseDLL::setProgramName() start");
    // The audio thread never reads the name: the loaders' lock keeps it whole against chunk copies.
    std::lock_guard loader(LoaderLock);
    CopyText(ExternalState.Name, sizeof ExternalState.Name, name);
    DoTrace("BaseDLL::setProgramName() done");
}

void Engine::getProgramName(char* name)
{
    DoTrace("BaseDLL::getProgramName() start");
    std::lock_guard loader(LoaderLock);
    CopyText(name, sizeof ExternalState.Name, ExternalState.Name);
    DoTrace("BaseDLL::getProgramName() done");
}

void Engine::Randomize()
{
    TraceScope scope("Randomize");
    std::lock_guard loader(LoaderLock);
    // Drawn aside, so that parameters set meanwhile race with no half-drawn record.
    CopyRelaxed(*Incoming, ExternalState);
    Incoming->Randomize();
    {
        StateGuardLock lock(Guard);
        CopyRelaxed(ExternalState, *Incoming);
        InternalState.GenerateShuffleLookup(ExternalState.getPattern());
    }
    Notifications.StateReplaced();
}
