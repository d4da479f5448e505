// The editor's file dialogs through the chooser's test seam: what each asks for, that a cancel
// changes nothing, sound and map files saved and loaded back, and patches of older versions.
#include "editor/file_dialogs.h"
#include "editor/midi_mapping_frame.h"
#include "controls/labels.h"
#include "controls/sliders.h"
#include "gui/text_button.h"
#include "file_dialog_fixture.h"
#include "presets/presets.h"
#include "tests/engine/persistence_fixture.h"

namespace {
// One menu entry that opens a file dialog, with the request it should produce. The menu is a
// pointer to a member, so the table can be built before an editor exists and is resolved against
// the open one.
struct DialogCase {
    const char* name;
    MyOptionMenu* Editor::*menu;
    int entry;  // -1: the last entry
    bool save;
    const char* title;
    const char* description;
    const char* extension;
};

const DialogCase kDialogs[] = {
    {"load sound", &Editor::SoundMenu, 2, false, "LOAD SOUND PARAMETERS", "TVS", "tvs"},
    {"save sound", &Editor::SoundMenu, 3, true, "SAVE SOUND PARAMETERS", "TVS", "tvs"},
    {"load map", &Editor::MidiMenu, 2, false, "LOAD MIDI MAP", "TVM", "tvm"},
    {"save map", &Editor::MidiMenu, 3, true, "SAVE MIDI MAP", "TVM", "tvm"},
    {"import", &Editor::PresetsMenu, -1, false, "Import Patch from another version of Tolvane",
     "Legacy Tolvane patches (*.FXP)", "fxp"},
};
}  // namespace

TEST_F(FileDialogTest, EachDialogAsksForItsFileTypeAndACancelChangesNothing)
{
    open();
    // The whole state as raw bytes, so a change to any field shows up, not just to those a dialog
    // is meant to load.
    const std::vector<uint8_t> before = stateBytes();
    for (const DialogCase& c : kDialogs) {
        requests.clear();
        COptionMenu* menu = editor().*c.menu;
        // No answer is queued, so the test chooser returns an empty list, which stands for a
        // cancel.
        choose(menu, c.entry < 0 ? menu->getNbEntries() - 1 : c.entry);
        ASSERT_EQ(requests.size(), 1u) << c.name;
        const FileChooserRequest& request = requests[0];
        EXPECT_EQ(request.save, c.save) << c.name;
        EXPECT_EQ(request.title, c.title) << c.name;
        ASSERT_EQ(request.extensions.size(), 1u) << c.name;
        EXPECT_EQ(request.extensions[0].description, c.description) << c.name;
        EXPECT_EQ(request.extensions[0].extension, c.extension) << c.name;
        EXPECT_EQ(request.defaultExtension, c.extension) << c.name;
        // A further idle gives work put off by the cancel a chance to run before the state is
        // compared.
        idle();
        EXPECT_EQ(stateBytes(), before) << c.name;
        EXPECT_FALSE(dialog().isVisible()) << c.name;
        EXPECT_FALSE(editor().MidiMapFrame->isVisible()) << c.name;
    }
    // The sound pop-up offers the same two sound dialogs.
    requests.clear();
    editor().SoundPopup->setCurrent(3);
    editor().valueChanged(editor().SoundPopup);
    // No idle is needed here: the request is recorded while valueChanged() runs, and just the
    // answer comes later.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "SAVE SOUND PARAMETERS");
    // Without the window the dialogs open nothing.
    close();
    // Drops the pop-up's request, so that the list can be filled only by the two calls below.
    requests.clear();
    editor().ShowSaveSoundFileDialog();
    editor().ShowImportDialog();
    EXPECT_TRUE(requests.empty());
}

TEST_F(FileDialogTest, AnEndMessageWithoutExactlyOneFileGoesToTheBase)
{
    open();
    CNewFileSelector* selector = CNewFileSelector::create(editor().getFrame());
    auto* receiver = new EditorFileReceiver(&editor(), false);
    // This selector was never run and holds no file, so the receiver has nothing to load or save.
    // A null selector must end the same way.
    EXPECT_EQ(receiver->notify(selector, CNewFileSelector::kSelectEndMessage), kMessageUnknown);
    EXPECT_EQ(receiver->notify(nullptr, CNewFileSelector::kSelectEndMessage), kMessageUnknown);
    EXPECT_EQ(receiver->newCopy(), nullptr);
    // Neither object was handed to anyone, so the test gives up both references itself.
    receiver->forget();
    selector->forget();
}

TEST_F(FileDialogTest, ASavedSoundLoadsBackIntoTheSelectedSoundOnly)
{
    open();
    SetRelaxed(state().SelectedSound, 2);
    state().Sounds[2].Level = 37;
    // Copied before the save, to serve as the reference for the file's contents and for the sound
    // after loading.
    const SoundData_v2 saved = state().Sounds[2];
    // A name typed without its extension gets the file type's.
    answers.push_back({Path("snare")});
    choose(editor().SoundMenu, 3);
    // The file is the bare record, byte for byte, with no header around it.
    ASSERT_EQ(FileBytes(Path("snare.tvs")), Bytes(reinterpret_cast<const uint8_t*>(&saved),
                                                  reinterpret_cast<const uint8_t*>(&saved) + sizeof saved));

    // Both levels change after the save. Loading must bring sound 2 back from 90 to 37 and leave
    // sound 1 at 11, though it was not selected.
    state().Sounds[2].Level = 90;
    state().Sounds[1].Level = 11;
    answers.push_back({Path("snare.tvs")});
    choose(editor().SoundMenu, 2);
    idle();
    EXPECT_EQ(std::memcmp(&state().Sounds[2], &saved, sizeof saved), 0);
    EXPECT_EQ(state().Sounds[1].Level, 11);
    EXPECT_FALSE(dialog().isVisible());

    // A file that is not a whole sound shows the loader's message and keeps the sound.
    WriteFile(Path("short.tvs"), Bytes(100, 0));
    answers.push_back({Path("short.tvs")});
    choose(editor().SoundMenu, 2);
    idle();
    // Still equal to the saved sound: the refused file has not overwritten part of the record.
    EXPECT_EQ(std::memcmp(&state().Sounds[2], &saved, sizeof saved), 0);
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_STREQ(dialog().Message->getText(), "Error loading sound parameters");
}

TEST_F(FileDialogTest, ASavedMapLoadsBackAndShowsTheMapEditor)
{
    open();
    // Sets one field of each kind: the channel, a global control and a control of a single sound.
    // The 0 checks that a zero value survives the trip as well.
    ExternalMIDIMap_v2 map;
    map.Channel = 4;
    map.GlobalControl[1] = 8;
    map.SoundControl[3][10] = 0;
    plugin->GetEngine().SetMidiMap(map);
    answers.push_back({Path("map.tvm")});
    choose(editor().MidiMenu, 3);
    ASSERT_EQ(FileBytes(Path("map.tvm")).size(), 208u);

    // Back to the defaults, so the values found later must come from the file.
    plugin->GetEngine().SetMidiMap(ExternalMIDIMap_v2());
    // Cleared after the reset above, so that a set flag afterwards is the work of the load.
    std::atomic_ref<bool>(state().MIDIMap.Changed).store(false);
    answers.push_back({Path("map.tvm")});
    choose(editor().MidiMenu, 2);
    const ExternalMIDIMap_v2& loaded = state().MIDIMap;
    EXPECT_TRUE(loaded.IsChanged());
    EXPECT_EQ(loaded.Channel, 4);
    EXPECT_EQ(loaded.GlobalControl[1], 8);
    EXPECT_EQ(loaded.SoundControl[3][10], 0);
    MidiMappingFrame* panel = editor().MidiMapFrame;
    EXPECT_TRUE(panel->isVisible());
    // The menus show the stored value plus one: channel 4 is entry 5, control 8 is entry 9, and
    // control 0 is entry 1.
    EXPECT_EQ(panel->ChannelMenu->getCurrentIndex(true), 5);
    EXPECT_EQ(panel->GlobalMenus[1]->getCurrentIndex(true), 9);
    EXPECT_EQ(panel->SoundFrames[3]->Menus[10]->getCurrentIndex(true), 1);
    // Hidden again, so that the check after the short file can tell whether that load opened the
    // panel.
    panel->setVisible(false);

    // A file cut short changes nothing and says nothing; a save that cannot be made says so.
    WriteFile(Path("short.tvm"), Bytes(207, 0));
    answers.push_back({Path("short.tvm")});
    choose(editor().MidiMenu, 2);
    // The short file holds 207 zero bytes, one fewer than a whole map. The channel would read 0
    // instead of 4 if they had been copied in.
    EXPECT_EQ(state().MIDIMap.Channel, 4);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(dialog().isVisible());
    // The fixture creates just the test's own folder, so this path has no directory to write into.
    answers.push_back({Path("no/such/folder/map.tvm")});
    choose(editor().MidiMenu, 3);
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_STREQ(dialog().Message->getText(), "Error saving MIDI map");
}

TEST_F(FileDialogTest, APatchOfAnOlderVersionImportsThroughTheDialog)
{
    open();
    // Differs from the 0.3 in the patch, so the check below cannot pass on a value that was there
    // before.
    state().DryWet = 0.9f;
    const auto legacy = LegacyImage(0x42);
    WriteFile(Path("legacy.fxp"), ProgramFile(BytesOf(legacy.get(), sizeof *legacy)));
    answers.push_back({Path("legacy.fxp")});
    choose(editor().PresetsMenu, editor().PresetsMenu->getNbEntries() - 1);
    idle();
    EXPECT_EQ(state().DryWet, 0.3f);  // unlike a factory pattern, the levels come along
    EXPECT_EQ(state().Patterns[0].Beats, 3);
    EXPECT_EQ(state().MIDIMap.Channel, 4);
    // The control is checked besides the state, since an import must also refresh what the open
    // editor shows.
    EXPECT_EQ(editor().MixControl->getValue(), 0.3f);
    EXPECT_FALSE(dialog().isVisible());
}

TEST_F(FileDialogTest, ARefusedPatchShowsItsMessageAndKeepsTheState)
{
    open();
    const auto legacy = LegacyImage(0);
    const Bytes chunk = BytesOf(legacy.get(), sizeof *legacy);
    const Bytes whole = ProgramFile(chunk);
    // Apart from the missing file, the cases start from a valid patch and spoil one thing: the
    // outer magic, the program type, the plug-in's ID, the size, or the length. The cut at 30
    // bytes falls inside the header, while the last case lacks just the final byte of the chunk.
    const struct {
        const char* name;
        Bytes file;  // empty: no file at all
        const char* message;
    } cases[] = {
        {"missing.fxp", {}, "Can't find the specified file"},
        {"riff.fxp", ProgramFile(chunk, "RIFF"), "This is not a valid VST patch file"},
        {"bank.fxp", ProgramFile(chunk, "CcnK", "FBCh"), "This is not a valid VST patch file"},
        {"other.fxp", ProgramFile(chunk, "CcnK", "FPCh", "Xyzw"), "This is not an Tolvane patch file"},
        {"size.fxp", ProgramFile(chunk, "CcnK", "FPCh", "Tlvn", 5000), "This is not an Tolvane patch file"},
        {"header.fxp", Bytes(whole.begin(), whole.begin() + 30),
         "This is not a valid VST patch file"},
        {"cut.fxp", Bytes(whole.begin(), whole.end() - 1), "This is not a valid VST patch file"},
    };
    // Taken once for the whole loop: as no case may change the state, a later one can be compared
    // with the same bytes.
    const std::vector<uint8_t> before = stateBytes();
    for (const auto& c : cases) {
        if (!c.file.empty()) {
            WriteFile(Path(c.name), c.file);
        }
        answers.push_back({Path(c.name)});
        choose(editor().PresetsMenu, editor().PresetsMenu->getNbEntries() - 1);
        idle();
        EXPECT_EQ(stateBytes(), before) << c.name;
        EXPECT_TRUE(dialog().isVisible()) << c.name;
        EXPECT_STREQ(dialog().Message->getText(), c.message) << c.name;
        EXPECT_TRUE(dialog().OkButton->isVisible()) << c.name;
        // Closing the message here means that a visible dialog in the next round belongs to that
        // round's file.
        clickOn(dialog().OkButton);
        EXPECT_FALSE(dialog().isVisible()) << c.name;
    }
}
