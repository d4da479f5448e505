// The MIDI map editor: a panel over the whole window with a controller menu for each of the 50
// parameters, in a column per sound and two rows of global ones, and the MIDI input channel. Its
// menus hold the user's choices until "OK" hands them all to the writer at once; "Cancel" hides it,
// "Clear all" sets every menu to unassigned without writing. GUI thread only.
#pragma once

#include <functional>

#include "gui/control.h"
#include "gui/view_container.h"
#include "state/midi_map.h"

class CBitmap;
class CFrame;
class COptionMenu;
class CTextButton;
class CTextLabel;
class MidiMappingFrame;

// Short names of the 128 control-change numbers; empty where none is usual.
extern const char* const StandardControllerDesc_v2[128];
// "---", "P-BEND", then "N name" for control change N = 0..127: entry index = ControlNum + 1.
void FillOptionsMenuWithControllerDescriptions(COptionMenu* menu);

// One sound row's eleven controller menus, under its title "SOUND n".
class MidiMappingSoundFrame : public CViewContainer, public IControlListener {
public:
    MidiMappingSoundFrame(const CRect& rect, MidiMappingFrame* owner, int soundIndex, CFrame* frame, CBitmap* bitmap);
    ~MidiMappingSoundFrame() override = default;

    void ReadValues();
    void WriteValues(ExternalMIDIMap_v2& map) const;
    void Clear();
    void PopUpParamMenu(int field);

    void setViewSize(const CRect& rect, bool invalid = true) override;
    void valueChanged(CControl*) override {}

    MidiMappingFrame* Owner;
    CTextLabel* Title = nullptr;
    CTextLabel* Labels[kNumSoundParams] = {};
    COptionMenu* Menus[kNumSoundParams] = {};
    int SoundIndex;  // the sound row: the sound the user knows as SoundIndex + 1
};

class MidiMappingFrame : public CViewContainer, public IControlListener {
public:
    // Installs the menus' map in place of the state's (the editor takes the loaders' lock and the
    // guard, and marks the map changed).
    using MapWriter = std::function<void(const ExternalMIDIMap_v2&)>;

    enum Tag : int { kChannelTag = 6, kClearTag = 7, kCancelTag = 8, kOkTag = 9 };

    MidiMappingFrame(const CRect& rect, const ExternalMIDIMap_v2* map, MapWriter writer, CFrame* frame,
                     CBitmap* bitmap);
    ~MidiMappingFrame() override = default;

    // Every menu from the map.
    void ReadValues();
    // Every menu into a copy of the map, handed to the writer.
    void WriteValues();
    // Every menu to its first entry; the map is untouched.
    void Clear();
    // Reads the map again and shows the panel, so that it never shows stale choices.
    void Show();
    // Opens the controller menu of parameter paramNum (0..49) as a click on it would; nothing for
    // other numbers.
    void PopUpParamMenu(int paramNum);
    const ExternalMIDIMap_v2* GetMidiMap() const { return Map; }

    void setViewSize(const CRect& rect, bool invalid = true) override;
    void valueChanged(CControl* control) override;

    COptionMenu* ChannelMenu = nullptr;
    CTextLabel* ChannelLabel = nullptr;
    CTextButton* ClearButton = nullptr;
    CTextButton* OkButton = nullptr;
    CTextButton* CancelButton = nullptr;
    MidiMappingSoundFrame* SoundFrames[kNumSoundRows] = {};
    CTextLabel* GlobalLabels[kNumGlobalParams] = {};
    COptionMenu* GlobalMenus[kNumGlobalParams] = {};

private:
    const ExternalMIDIMap_v2* Map;
    MapWriter Writer;
};
