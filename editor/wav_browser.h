// Fills an oscillator's WAV slot from a file for the rest of the editor: loads a given path and,
// when it cannot, asks in the window whether to locate the file; or lets the user choose one in
// the desktop's chooser. The question and the chooser answer later, so a browser lives until the
// user has answered (the editor holds it meanwhile). A chosen file that loads becomes the sound's
// WavFile. GUI thread only.
#pragma once

#include <functional>
#include <string>

#include "gui/base_object.h"

class CFrame;
class Engine;
class MessageDialogFrame;

class WavBrowser : public CBaseObject {
public:
    // Told the path of each file that loaded.
    using LoadedCallback = std::function<void(const char* path)>;

    // Oscillator osc of sound record sound; frame and dialog are null while the window is closed,
    // and then no question is asked and no chooser opens.
    WavBrowser(Engine& engine, int sound, int osc, CFrame* frame, MessageDialogFrame* dialog,
               LoadedCallback onLoaded = nullptr);
    ~WavBrowser() override = default;

    // Loads path; when it cannot, asks "locate it?" and on yes opens the chooser. Returns IsLoaded,
    // which a file located later sets.
    bool LoadWithMessage(const char* path);
    // Opens the chooser; a file chosen there is loaded as LoadWithMessage loads it.
    void BrowseForWav();
    bool GetIsLoaded() const { return IsLoaded; }

    // The question or the chooser is open.
    bool IsWaiting() const { return waiting != Waiting::Nothing; }
    bool IsAsking() const { return waiting == Waiting::Answer; }
    // The question was taken off the screen unanswered: taken as no.
    void QuestionWithdrawn() { waiting = Waiting::Nothing; }

    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;
    CBaseObject* newCopy() const override { return nullptr; }

    static std::string QuestionText(const char* path);

private:
    enum class Waiting { Nothing, Answer, File };

    Engine& engine;
    int sound;
    int osc;
    CFrame* frame;
    MessageDialogFrame* dialog;
    LoadedCallback onLoaded;
    bool IsLoaded = false;
    Waiting waiting = Waiting::Nothing;
};
