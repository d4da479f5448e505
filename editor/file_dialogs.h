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

// What the three receivers share: the one chosen path goes to HandleFile; every other message,
// a cancel included, goes to the base object.
class FileReceiver : public CBaseObject {
public:
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;
    CBaseObject* newCopy() const override { return nullptr; }

protected:
    virtual void HandleFile(const char* path) = 0;
};

// Sound files: the engine's sound loader or saver, for the selected sound.
class BaseDllFileReceiver : public FileReceiver {
public:
    BaseDllFileReceiver(Engine* plugin, bool save) : Plugin(plugin), SaveMode(save) {}
    Engine* Plugin;
    bool SaveMode;

protected:
    void HandleFile(const char* path) override;
};

// Map files: the editor's HandleSaveMidiMap or HandleLoadMidiMap.
class EditorFileReceiver : public FileReceiver {
public:
    EditorFileReceiver(Editor* owner, bool save) : Owner(owner), SaveMode(save) {}
    Editor* Owner;
    bool SaveMode;

protected:
    void HandleFile(const char* path) override;
};

// A patch of an older version: the editor's importLegacyPatch.
class EditorFileReceiverForLegacy : public FileReceiver {
public:
    explicit EditorFileReceiverForLegacy(Editor* owner) : Owner(owner) {}
    Editor* Owner;

protected:
    void HandleFile(const char* path) override;
};
