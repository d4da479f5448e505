// File choosers. run() starts the desktop's chooser (zenity, else kdialog) as a child process and
// returns at once; the frame's idle reads its answer and then notifies the delegate with
// kSelectEndMessage, after which getNumSelectedFiles and getSelectedFile tell the choice. The
// selector and the delegate are kept alive until then. GUI thread only.
#pragma once

#include "gui/base_object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CFrame;
class ChooserProcess;

struct CFileExtension {
    std::string description;
    std::string extension;
    std::string mimeType;
    int32_t macType = 0;
    std::string uti;

    CFileExtension(const char* description, const char* extension, const char* mimeType = "",
                   int32_t macType = 0, const char* uti = "");
};

// What a chooser is asked; the test seam receives it.
struct FileChooserRequest {
    bool save = false;
    std::string title;
    std::vector<CFileExtension> extensions;
    std::string defaultExtension;
};

class CNewFileSelector : public CBaseObject {
public:
    enum Style { kSelectFile = 0, kSelectSaveFile, kSelectDirectory };

    // Compared by address, like every toolkit message: one object for the whole program.
    static const IdStringPtr kSelectEndMessage;

    // Null without a frame.
    static CNewFileSelector* create(CFrame* frame, Style style = kSelectFile);
    ~CNewFileSelector() override;

    void setTitle(const char* newTitle) { title = newTitle ? newTitle : ""; }
    void addFileExtension(const CFileExtension& extension) { extensions.push_back(extension); }
    void setDefaultExtension(const CFileExtension& extension) { defaultExtension = extension.extension; }

    // Starts the chooser; false when one is already running or none could be started (the user
    // then gets a message in the window and the delegate still gets kSelectEndMessage, with no file).
    bool run(CBaseObject* delegate);

    int32_t getNumSelectedFiles() const { return static_cast<int32_t>(selected.size()); }
    // Null past the number of selected files.
    const char* getSelectedFile(int32_t index) const;

    // Called by the frame on idle: reads the chooser's answer; true once the selection ended and the
    // delegate was told.
    bool poll();
    // The frame is going away: ends the chooser and drops the selection without telling anyone.
    void abandon();

    // Tests answer in place of a chooser process: the seam returns the chosen paths (none for a
    // cancel). Null restores the real choosers.
    using TestChooser = std::function<std::vector<std::string>(const FileChooserRequest&)>;
    static void setTestChooser(TestChooser chooser);

    // The chooser's command line, or empty when neither chooser is installed.
    static std::vector<std::string> chooserCommand(const FileChooserRequest& request);

private:
    CNewFileSelector(CFrame* frame, Style style);
    void finish();

    CFrame* frame;
    Style style;
    std::string title;
    std::vector<CFileExtension> extensions;
    std::string defaultExtension;
    std::vector<std::string> selected;
    CBaseObject* delegate = nullptr;
    std::unique_ptr<ChooserProcess> process;
    bool pending = false;
    bool answered = false;
};
