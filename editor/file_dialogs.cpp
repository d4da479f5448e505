// The editor's file dialogs: sound files, map files and the import of older patches.
#include "editor/file_dialogs.h"

#include <cstring>

#include "editor/editor.h"
#include "editor/midi_mapping_frame.h"
#include "engine/engine.h"
#include "platform/trace.h"

namespace {
const CFileExtension kSoundType("TVS", "tvs");
const CFileExtension kMapType("TVM", "tvm");
const CFileExtension kLegacyType("Legacy Tolvane patches (*.FXP)", "fxp");
}  // namespace

// Acts as the filter for every receiver: a cancelled chooser has no selected file and so yields
// null. The cast also yields null for a sender that is not a file selector, before anything is
// read from it.
const char* SelectedFileOf(CBaseObject* sender, IdStringPtr message)
{
    auto* selector = dynamic_cast<CNewFileSelector*>(sender);
    if (message != CNewFileSelector::kSelectEndMessage || !selector || selector->getNumSelectedFiles() != 1) {
        return nullptr;
    }
    return selector->getSelectedFile(0);
}

// When no selector can be created the receiver is never called. The caller keeps its own reference
// in either case and must release it.
void RunFileSelector(CFrame* frame, CNewFileSelector::Style style, const char* title, const CFileExtension& type,
                     CBaseObject* receiver)
{
    CNewFileSelector* selector = CNewFileSelector::create(frame, style);
    if (!selector) {
        return;
    }
    selector->setTitle(title);
    selector->addFileExtension(type);
    selector->setDefaultExtension(type);
    selector->run(receiver);
    // The selector keeps itself and the receiver until it has delivered its end message.
    selector->forget();
}

// Reports the message as handled only when a path was found; HandleFile is where the derived
// receivers differ.
CMessageResult FileReceiver::notify(CBaseObject* sender, IdStringPtr message)
{
    const char* path = SelectedFileOf(sender, message);
    if (!path) {
        return CBaseObject::notify(sender, message);
    }
    HandleFile(path);
    return kMessageNotified;
}

void BaseDllFileReceiver::HandleFile(const char* path)
{
    if (SaveMode) {
        Plugin->SaveSoundData(path);
    } else {
        Plugin->LoadSoundData(path);
    }
}

// Goes through the editor and not straight to the engine, because the editor shows the error or
// opens the map frame afterwards. Owner is a plain pointer, so the editor must still exist when
// the chooser ends.
void EditorFileReceiver::HandleFile(const char* path)
{
    if (SaveMode) {
        Owner->HandleSaveMidiMap(path);
    } else {
        Owner->HandleLoadMidiMap(path);
    }
}

void EditorFileReceiverForLegacy::HandleFile(const char* path)
{
    Owner->importLegacyPatch(path);
}

// The receiver starts with one reference, owned here. The selector holds its own until the end
// message, so the forget below does not destroy a receiver still in use, and it frees the receiver
// at once if no selector was created.
void Editor::ShowLoadSoundFileDialog()
{
    TraceScope scope("ShowLoadSoundFileDialog");
    auto* receiver = new BaseDllFileReceiver(&engine, false);
    RunFileSelector(frame, CNewFileSelector::kSelectFile, "LOAD SOUND PARAMETERS", kSoundType, receiver);
    receiver->forget();
}

void Editor::ShowSaveSoundFileDialog()
{
    TraceScope scope("ShowSaveSoundFileDialog");
    // The flag must agree with the selector style: true makes HandleFile save, and kSelectSaveFile
    // lets the user name a new file.
    auto* receiver = new BaseDllFileReceiver(&engine, true);
    RunFileSelector(frame, CNewFileSelector::kSelectSaveFile, "SAVE SOUND PARAMETERS", kSoundType, receiver);
    receiver->forget();
}

void Editor::ShowLoadMidiSettingsFileDialog()
{
    TraceScope scope("ShowLoadMidiSettingsFileDialog");
    auto* receiver = new EditorFileReceiver(this, false);
    RunFileSelector(frame, CNewFileSelector::kSelectFile, "LOAD MIDI MAP", kMapType, receiver);
    receiver->forget();
}

void Editor::ShowSaveMidiSettingsFileDialog()
{
    TraceScope scope("ShowSaveMidiSettingsFileDialog");
    auto* receiver = new EditorFileReceiver(this, true);
    RunFileSelector(frame, CNewFileSelector::kSelectSaveFile, "SAVE MIDI MAP", kMapType, receiver);
    receiver->forget();
}

void Editor::ShowImportDialog()
{
    TraceScope scope("ShowImportDialog");
    auto* receiver = new EditorFileReceiverForLegacy(this);
    RunFileSelector(frame, CNewFileSelector::kSelectFile, "Import Patch from another version of Tolvane", kLegacyType,
                    receiver);
    receiver->forget();
}

// The engine returns null on success and otherwise the text to show to the user.
void Editor::importLegacyPatch(const char* path)
{
    TraceScope scope("importLegacyPatch");
    if (const char* failure = engine.ImportLegacyPatch(path)) {
        ShowError(failure);
    }
}

void Editor::HandleSaveMidiMap(const char* path)
{
    TraceScope scope("HandleSaveMidiMap");
    // A map that silently stays unsaved is lost work: the user hears of it.
    if (!engine.SaveMidiMap(path)) {
        ShowError("Error saving MIDI map");
    }
}

// The map frame opens only after a successful load, so the user sees the mapping that was just
// read.
void Editor::HandleLoadMidiMap(const char* path)
{
    TraceScope scope("HandleLoadMidiMap");
    if (engine.LoadMidiMap(path)) {
        ShowMidiMapFrame();
    }
}

void Editor::ShowMidiMapFrame()
{
    // Without a map frame the loaded map still applies; there is just nothing to show.
    if (MidiMapFrame) {
        MidiMapFrame->Show();
    }
}
