// A block's MIDI events laid out as a host hands them to processEvents: a VstEvents header
// followed by as many event pointers as there are events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vst/aeffect.h"

class MidiBlock {
public:
    void Add(int32_t deltaFrames, uint8_t status, uint8_t data1, uint8_t data2)
    {
        VstMidiEvent event{};
        event.type = kVstMidiType;
        event.byteSize = sizeof(VstMidiEvent);
        event.deltaFrames = deltaFrames;
        event.midiData[0] = static_cast<char>(status);
        event.midiData[1] = static_cast<char>(data1);
        event.midiData[2] = static_cast<char>(data2);
        events.push_back(event);
    }
    // A record of another kind, such as system exclusive, in the same list.
    void AddOfType(int32_t type, int32_t deltaFrames)
    {
        Add(deltaFrames, 0xB0, 7, 127);
        events.back().type = type;
    }
    // A null entry in the pointer list.
    void AddNull() { events.push_back(VstMidiEvent{-1, 0, 0, 0, 0, 0, {}, 0, 0, 0, 0}); }
    void Clear() { events.clear(); }
    size_t Size() const { return events.size(); }

    // Valid until the block changes.
    VstEvents* Events()
    {
        const size_t slots = events.size() < 2 ? 2 : events.size();
        storage.assign((offsetof(VstEvents, events) + slots * sizeof(VstEvent*)) / sizeof(intptr_t), 0);
        auto* header = reinterpret_cast<VstEvents*>(storage.data());
        header->numEvents = static_cast<int32_t>(events.size());
        auto** list = reinterpret_cast<VstEvent**>(reinterpret_cast<char*>(storage.data()) + offsetof(VstEvents, events));
        for (size_t i = 0; i < events.size(); ++i) {
            list[i] = events[i].type == -1 ? nullptr : reinterpret_cast<VstEvent*>(&events[i]);
        }
        return header;
    }

private:
    std::vector<VstMidiEvent> events;
    std::vector<intptr_t> storage;
};
