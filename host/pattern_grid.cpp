/*
 * Copies the current pattern of a state chunk into a PatternGrid, working out byte offsets from
 * the record layout and reading each field on its own. The chunk size, the pattern index and the
 * pattern's dimensions are checked in that order, and the grid is first written after all three
 * pass, so a refused chunk leaves the caller's grid as it was.
 */
#include "host/pattern_grid.h"

#include <cstring>

namespace {

// memcpy allows a field at any alignment in the byte vector. The caller must keep offset plus
// sizeof(T) within the chunk.
template <typename T>
T ReadField(const std::vector<unsigned char>& chunk, size_t offset)
{
    T value;
    std::memcpy(&value, chunk.data() + offset, sizeof value);
    return value;
}

}  // namespace

bool ReadPatternGrid(const std::vector<unsigned char>& chunk, PatternGrid& grid)
{
    if (chunk.size() != kStateSize) {
        return false;
    }
    // Offsets from the record layout itself; the chunk is read as bytes, never as a record, so
    // that a damaged chunk can only give a wrong picture.
    const auto current = ReadField<int32_t>(chunk, offsetof(ExternalStateData_v2, CurrentPattern));
    if (current < 0 || current >= kNumPatterns) {
        return false;
    }
    const size_t pattern =
        offsetof(ExternalStateData_v2, Patterns) + static_cast<size_t>(current) * sizeof(PatternData_v2);
    const auto stepsPerBeat = ReadField<int32_t>(chunk, pattern + offsetof(PatternData_v2, StepsPerBeat));
    const auto beats = ReadField<int32_t>(chunk, pattern + offsetof(PatternData_v2, Beats));
    if (stepsPerBeat < 1 || stepsPerBeat > 8 || beats < 1 || beats > 16) {
        return false;
    }
    const char* name = reinterpret_cast<const char*>(chunk.data() + pattern + offsetof(PatternData_v2, Name));
    // strnlen stops at the field's end, so a name that fills it without a terminator stays within
    // bounds.
    grid.name.assign(name, strnlen(name, sizeof PatternData_v2::Name));
    grid.stepsPerBeat = stepsPerBeat;
    grid.beats = beats;
    const size_t steps = pattern + offsetof(PatternData_v2, Steps);
    for (int sound = 0; sound < kNumSounds; ++sound) {
        for (int step = 0; step < kMaxSteps; ++step) {
            grid.steps[sound][step] = chunk[steps + static_cast<size_t>(sound * kMaxSteps + step)] != 0;
        }
    }
    const size_t sequencer = offsetof(ExternalStateData_v2, Sequencer);
    grid.hostSync = chunk[sequencer + offsetof(SequencerData, HostSync)] != 0;
    const auto bpm = ReadField<float>(chunk, sequencer + offsetof(SequencerData, BPM));
    // NaN fails both comparisons, so it falls back to 120 just as 0 or 300 does.
    grid.bpm = bpm >= 30.0f && bpm <= 250.0f ? bpm : 120.0;
    return true;
}
