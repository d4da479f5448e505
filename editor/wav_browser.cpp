/*
 * Loads WAV files into oscillators and, when a load fails, lets the user look for the file. Each
 * WavBrowser is a small state machine: waiting records whether a file selector or a yes/no answer
 * is due, and notify moves it on, possibly back to a new question if the chosen file fails too.
 * Editor::BrowseWav queues failed loads in an inbox under LocateMutex. ServeWavLocates drains it
 * on the GUI thread, releases browsers that are done and starts the next question.
 */
#include "editor/wav_browser.h"

#include <cstring>

#include "editor/editor.h"
#include "editor/file_dialogs.h"
#include "editor/message_dialog.h"
#include "engine/engine.h"
#include "platform/trace.h"
#include "state/relaxed.h"

WavBrowser::WavBrowser(Engine& engine, int sound, int osc, CFrame* frame, MessageDialogFrame* dialog,
                       LoadedCallback onLoaded)
    : engine(engine), sound(sound), osc(osc), frame(frame), dialog(dialog), onLoaded(std::move(onLoaded))
{
}

std::string WavBrowser::QuestionText(const char* path)
{
    return std::string("Can't find ") + (path ? path : "") + "\nDo you want to locate it?";
}

bool WavBrowser::LoadWithMessage(const char* path)
{
    IsLoaded = false;
    // A null path counts as a failed load and leads to the question with an empty name.
    if (path && engine.LoadWav(sound, osc, path)) {
        IsLoaded = true;
        if (onLoaded) {
            onLoaded(path);
        }
        return true;
    }
    // The window's message box asks; without the window the answer is no.
    if (dialog && frame) {
        // Set before the box is shown, because notify ignores an answer unless this state is
        // already in place.
        waiting = Waiting::Answer;
        dialog->ShowYesNoMessage(QuestionText(path).c_str(), this);
    }
    return IsLoaded;
}

void WavBrowser::BrowseForWav()
{
    if (!frame) {
        return;
    }
    waiting = Waiting::File;
    RunFileSelector(frame, CNewFileSelector::kSelectFile, "LOAD .WAV", CFileExtension("WAV", "wav", "audio/wav"), this);
}

CMessageResult WavBrowser::notify(CBaseObject* sender, IdStringPtr message)
{
    if (message == CNewFileSelector::kSelectEndMessage && waiting == Waiting::File) {
        // Cleared before loading: LoadWithMessage may set Answer for a new question, and clearing
        // afterwards would lose it. If no file was picked, the browser is left with nothing to
        // wait for.
        waiting = Waiting::Nothing;
        if (const char* path = SelectedFileOf(sender, message)) {
            const std::string chosen = path;  // the selector's text, kept while the load may ask again
            LoadWithMessage(chosen.c_str());
            return kMessageNotified;
        }
        return CBaseObject::notify(sender, message);
    }
    if (waiting == Waiting::Answer && message &&
        (std::strcmp(message, MessageDialogFrame::kMsgYesButtonClicked) == 0 ||
         std::strcmp(message, MessageDialogFrame::kMsgNoButtonClicked) == 0)) {
        // Cleared first for the same reason, as BrowseForWav sets File when the answer is yes.
        waiting = Waiting::Nothing;
        if (std::strcmp(message, MessageDialogFrame::kMsgYesButtonClicked) == 0) {
            BrowseForWav();
        }
        return kMessageNotified;
    }
    return CBaseObject::notify(sender, message);
}

void Editor::BrowseWav(Wav& slot, char* path)
{
    // Host or GUI thread, under the loaders' lock: the slot is loaded here; the question waits for
    // the GUI thread's next idle, and is asked only while the window is open.
    DoTrace("Editor::BrowseWav() %s", path);
    if (slot.Load(path) || !WindowOpen.load(std::memory_order_acquire)) {
        return;
    }
    for (int s = 0; s < kNumSounds; ++s) {
        for (int o = 0; o < 2; ++o) {
            // The slot carries no indexes, so its sound and oscillator are found by comparing
            // addresses. A slot that matches none queues no question.
            if (&InternalState->Sounds[s].Wavs[o] == &slot) {
                std::lock_guard lock(LocateMutex);
                LocateInbox.push_back({s, o, path});
            }
        }
    }
}

void Editor::BrowseForWav(int sound, int osc, std::function<void(const char* path)> onLoaded)
{
    TraceScope scope("BrowseForWav");
    if (!frame || sound < 0 || sound >= kNumSounds || osc < 0 || osc > 1) {
        return;
    }
    // The new object's reference belongs to WavBrowsers and is given up with forget() in
    // ServeWavLocates or DropWavBrowsers.
    auto* browser = new WavBrowser(engine, sound, osc, frame, MessageDialog, std::move(onLoaded));
    browser->BrowseForWav();
    WavBrowsers.push_back(browser);
}

void Editor::ServeWavLocates()
{
    {
        // The lock covers just the move out of the inbox, so a loading thread is not held up while
        // questions are prepared. LocateQueue itself is used without it.
        std::lock_guard lock(LocateMutex);
        LocateQueue.insert(LocateQueue.end(), LocateInbox.begin(), LocateInbox.end());
        LocateInbox.clear();
    }
    for (auto it = WavBrowsers.begin(); it != WavBrowsers.end();) {
        WavBrowser* browser = *it;
        // Once the box serves another receiver, this browser's answer can no longer come. Left
        // waiting, it would stay in the list and block the questions behind it.
        if (browser->IsAsking() && MessageDialog->Receiver != browser) {
            browser->QuestionWithdrawn();
        }
        if (browser->IsWaiting()) {
            ++it;
            continue;
        }
        browser->forget();
        it = WavBrowsers.erase(it);
    }
    // One question at a time, and none over another message.
    while (WavBrowsers.empty() && !LocateQueue.empty() && !MessageDialog->isVisible()) {
        const LocateRequest request = LocateQueue.front();
        LocateQueue.pop_front();
        // A later load may have changed the oscillator since: ask only for what the state still names.
        const SoundData_v2& sound = ExternalState->Sounds[request.Sound];
        {
            std::lock_guard loader(engine.GetLoaderLock());
            if (Relaxed(sound.OscType[request.Osc]) != OSC_WAV || request.Path != sound.WavFile[request.Osc]) {
                continue;
            }
        }
        TraceScope scope("BrowseWav");
        auto* browser = new WavBrowser(engine, request.Sound, request.Osc, frame, MessageDialog);
        // Tries the load again before asking; if it now succeeds, no question appears and a later
        // call releases the browser.
        browser->LoadWithMessage(request.Path.c_str());
        WavBrowsers.push_back(browser);
    }
}

void Editor::DropWavBrowsers()
{
    for (WavBrowser* browser : WavBrowsers) {
        browser->forget();
    }
    WavBrowsers.clear();
    // Requests not yet asked are dropped from both lists, so none of them surfaces later. The
    // inbox is the one shared with loading threads and needs the lock.
    LocateQueue.clear();
    std::lock_guard lock(LocateMutex);
    LocateInbox.clear();
}
