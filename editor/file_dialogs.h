// The receivers of the editor's file dialogs: each hands the one chosen path to its file
// operation once the chooser ends; a cancelled chooser or any other selection does nothing. The
// dialogs themselves are the editor's Show...Dialog operations. GUI thread only.
#pragma once

#include "gui/base_object.h"
#include "gui/file_selector.h"

class Editor;
class Engine;

// The one file a selector's end message carries, or null (another message, sender or count).
const char* SelectedFileOf(CBaseObject* sender, IdStringPtr message);

// Opens the chooser on frame with one file type, added and made the default, delivering to
// receiver; nothing without a frame.
void RunFileSelector(CFrame* frame, CNewFileSelector::Style style, const char* title, const CFileExtension& type,
                     CBaseObject* receiver);

// Sound files: the engine's sound loader or saver, for the selected sound.
class BaseDllFileReceiver : public CBaseObject {
public:
    BaseDllFileReceiver(Engine* plugin, bool save) : Plugin(plugin), SaveMode(save) {}
    ~BaseDllFileReceiver() override = default;
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;
    CBaseObject* newCopy() const override { return nullptr; }

    Engine* Plugin;
    bool SaveMode;
};

// Map files: the editor's HandleSaveMidiMap or HandleLoadMidiMap.
class EditorFileReceiver : public CBaseObject {
public:
    EditorFileReceiver(Editor* owner, bool save) : Owner(owner), SaveMode(save) {}
    ~EditorFileReceiver() override = default;
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;
    CBaseObject* newCopy() const override { return nullptr; }

    Editor* Owner;
    bool SaveMode;
};

// A patch of an older version: the editor's importLegacyPatch.
class EditorFileReceiverForLegacy : public CBaseObject {
public:
    explicit EditorFileReceiverForLegacy(Editor* owner) : Owner(owner) {}
    ~EditorFileReceiverForLegacy() override = default;
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;
    CBaseObject* newCopy() const override { return nullptr; }

    Editor* Owner;
};
