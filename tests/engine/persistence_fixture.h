// Shared by the persistence tests: an instance without a host and an editor stand-in that records
// what the instance tells it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vst/base_dll.h"
#include "engine/editor_notifications.h"
#include "state/legacy_state.h"
#include "presets/factory_sounds.h"
#include "tests/support/recording_editor.h"

using Bytes = std::vector<uint8_t>;

// Copies the object as raw memory, padding included, so comparing two results is stricter than
// comparing field by field.
inline Bytes BytesOf(const void* data, size_t size)
{
    const auto* first = static_cast<const uint8_t*>(data);
    return Bytes(first, first + size);
}

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    // Truncation matters where a test writes the same path repeatedly: no tail of an earlier,
    // longer file may remain.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(const std::string& path)
{
    // A file that cannot be opened gives an empty result, not an error, so a caller that needs the
    // file must check the content.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override { editor.Attach(plugin->GetEngine()); }

    // The live state, not a copy: a test's writes through it change the instance directly.
    // StateBytes below takes a snapshot instead, for comparing before and after.
    ExternalStateData_v2& State() { return *plugin->GetEngine().GetExternalState(); }
    Bytes StateBytes() { return BytesOf(plugin->GetEngine().GetExternalState(), sizeof(ExternalStateData_v2)); }
    std::string TempPath(const std::string& name) { return ::testing::TempDir() + "persistence_" + name; }

    // Declared before the editor, so it is destroyed after it and the engine outlives the editor
    // attached to it.
    std::unique_ptr<BaseDLL> plugin = std::make_unique<BaseDLL>(nullptr);
    RecordingEditor editor;
};

// A program file with an opaque chunk, header integers big-endian.
inline Bytes ProgramFile(const Bytes& chunk, const char* chunkMagic = "CcnK", const char* fxMagic = "FPCh",
                         const char* id = "Tlvn", std::optional<int32_t> declaredSize = std::nullopt)
{
    // The chunk starts at byte 60. Header bytes not written below stay zero.
    Bytes file(60 + chunk.size(), 0);
    // Most significant byte first: 50 is stored as 00 00 00 32 in hexadecimal.
    auto put = [&](size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            file[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
        }
    };
    auto putText = [&](size_t offset, const char* text) { std::memcpy(file.data() + offset, text, 4); };
    putText(0, chunkMagic);
    // Counts what follows this field: the whole file is 60 bytes plus the chunk, less the 8 bytes
    // of the magic and the field itself.
    put(4, static_cast<uint32_t>(52 + chunk.size()));
    putText(8, fxMagic);
    put(12, 1);
    putText(16, id);
    put(20, 1);
    put(24, 50);
    // Six bytes, so the terminator is copied with the five letters.
    std::memcpy(file.data() + 28, "patch", 6);
    // A caller may declare a length that differs from the bytes really present; without one the
    // true chunk size is written.
    put(56, static_cast<uint32_t>(declaredSize.value_or(static_cast<int32_t>(chunk.size()))));
    std::copy(chunk.begin(), chunk.end(), file.begin() + 60);
    return file;
}

// An older program's state: one pattern, sounds without comb, a smaller map behind a pointer slot.
inline std::unique_ptr<ExternalStateData_v1> LegacyImage(uint8_t pointerByte)
{
    auto legacy = std::make_unique<ExternalStateData_v1>();
    std::memset(static_cast<void*>(legacy.get()), 0, sizeof *legacy);
    std::memset(legacy->Name, 'L', sizeof legacy->Name);  // no terminator
    legacy->Pattern.StepsPerBeat = 2;
    legacy->Pattern.Beats = 3;
    legacy->Pattern.Steps[2][5] = true;
    legacy->Sequencer.HostSync = false;
    legacy->Sequencer.BPM = 97.0f;
    for (int s = 0; s < kNumSounds; ++s) {
        legacy->Sounds[s] = GetPresetSoundData(s + 3);
    }
    // Set after the loop, which would overwrite them with the preset's own values.
    legacy->Sounds[1].Compress = 45;
    legacy->Sounds[1].FeedBack = 12;
    // Two images made with different bytes here differ in the pointer slot alone.
    std::memset(legacy->MIDIMap.Pointer, pointerByte, sizeof legacy->MIDIMap.Pointer);
    legacy->MIDIMap.Channel = 4;
    const int32_t global[3] = {5, -1, 9};
    std::memcpy(legacy->MIDIMap.GlobalControl, global, sizeof global);
    // The clearing above left zeros here. With every cell at -1, the entry of 20 set afterwards is
    // the only one that stands out.
    for (auto& row : legacy->MIDIMap.SoundControl) {
        for (int32_t& control : row) {
            control = -1;
        }
    }
    legacy->MIDIMap.SoundControl[0][8] = 20;
    legacy->WindowSize = 1;
    legacy->SelectedSound = 2;
    legacy->DryWet = 0.3f;
    legacy->InLevel = 1.2f;
    legacy->OutLevel = 0.9f;
    return legacy;
}
