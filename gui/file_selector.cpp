/*
 * Runs a file chooser without blocking: run() records the request and starts a process, and
 * poll(), called later, collects the answer and ends in finish(), which tells the delegate. The
 * pending flag spans that time and answered marks that no process is left to wait for. Two
 * references, on the selector and on its delegate, are taken in run() and given back in either
 * finish() or abandon().
 */
#include "gui/file_selector.h"

#include "gui/frame.h"
#include "platform/chooser_process.h"

#include <sstream>

namespace {
// An empty function, the initial state, means that the real choosers are used.
CNewFileSelector::TestChooser& testChooser()
{
    static CNewFileSelector::TestChooser chooser;
    return chooser;
}

constexpr const char* kNoChooserMessage = "No file chooser found: install zenity or kdialog to open and save files.";
}

const IdStringPtr CNewFileSelector::kSelectEndMessage = "CNewFileSelector Select End Message";

// Null strings become empty ones, since building a std::string from null is undefined.
CFileExtension::CFileExtension(const char* description, const char* extension, const char* mimeType,
                               int32_t macType, const char* uti)
    : description(description ? description : ""),
      extension(extension ? extension : ""),
      mimeType(mimeType ? mimeType : ""),
      macType(macType),
      uti(uti ? uti : "")
{
}

CNewFileSelector::CNewFileSelector(CFrame* frame, Style style) : frame(frame), style(style) {}

// Defined here because destroying the unique_ptr needs the complete ChooserProcess, which the
// header only declares.
CNewFileSelector::~CNewFileSelector() = default;

CNewFileSelector* CNewFileSelector::create(CFrame* frame, Style style)
{
    return frame ? new CNewFileSelector(frame, style) : nullptr;
}

void CNewFileSelector::setTestChooser(TestChooser chooser)
{
    testChooser() = std::move(chooser);
}

std::vector<std::string> CNewFileSelector::chooserCommand(const FileChooserRequest& request)
{
    if (ChooserProcess::installed("zenity")) {
        std::vector<std::string> command{"zenity", "--file-selection", "--title=" + request.title};
        if (request.save) {
            command.push_back("--save");
            command.push_back("--confirm-overwrite");
        }
        for (const CFileExtension& extension : request.extensions) {
            command.push_back("--file-filter=" + extension.description + " | *." + extension.extension);
        }
        command.push_back("--file-filter=All files | *");
        return command;
    }
    if (ChooserProcess::installed("kdialog")) {
        std::string filter;
        for (const CFileExtension& extension : request.extensions) {
            // Extensions wav (Wave) and mid (MIDI) give "*.wav|Wave", a line break, then
            // "*.mid|MIDI".
            filter += (filter.empty() ? "" : "\n") + ("*." + extension.extension + "|" + extension.description);
        }
        return {"kdialog", "--title", request.title, request.save ? "--getsavefilename" : "--getopenfilename", ".",
                filter.empty() ? "*" : filter};
    }
    return {};
}

bool CNewFileSelector::run(CBaseObject* newDelegate)
{
    if (pending || !frame) {
        return false;
    }
    FileChooserRequest request{style == kSelectSaveFile, title, extensions, defaultExtension};
    selected.clear();
    delegate = newDelegate;
    if (delegate) {
        delegate->remember();
    }
    // Both stay alive until the end message has been delivered on an idle.
    remember();
    pending = true;
    frame->addPendingSelector(this);

    // The answer is only stored here; as with a real chooser, the delegate hears of it from
    // poll().
    if (testChooser()) {
        selected = testChooser()(request);
        answered = true;
        return true;
    }
    const std::vector<std::string> command = chooserCommand(request);
    process = std::make_unique<ChooserProcess>();
    // pending stays true although false is returned, so the next poll() still reaches finish(),
    // which notifies the delegate and releases both references.
    if (command.empty() || !process->start(command)) {
        process.reset();
        answered = true;
        frame->showNotice(kNoChooserMessage);
        return false;
    }
    answered = false;
    return true;
}

// The pointer lasts only until the next run() clears the list or the selector is destroyed.
const char* CNewFileSelector::getSelectedFile(int32_t index) const
{
    return index >= 0 && index < getNumSelectedFiles() ? selected[index].c_str() : nullptr;
}

bool CNewFileSelector::poll()
{
    if (!pending) {
        return false;
    }
    if (!answered) {
        if (!process->poll()) {
            return false;
        }
        // Any other status, such as a cancel, leaves the list empty, and the delegate is still
        // told.
        if (process->exitStatus() == 0) {
            std::istringstream lines(process->output());
            std::string line;
            while (std::getline(lines, line)) {
                if (!line.empty()) {
                    selected.push_back(line);
                }
            }
        }
        process.reset();
        answered = true;
    }
    // A saved file without an extension gets the default one, as the user asked for that type.
    if (style == kSelectSaveFile && !defaultExtension.empty()) {
        for (std::string& path : selected) {
            // Only the last path component counts: with default wav, "/tmp/a.b/take" has its last
            // slash at 8, so the name is "take" and ".wav" is added. "/tmp/take.mid" stays as it
            // is.
            const size_t slash = path.find_last_of('/');
            const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
            if (name.find('.') == std::string::npos) {
                path += "." + defaultExtension;
            }
        }
    }
    finish();
    return true;
}

// The state is cleared and the selector taken off the frame before notify(), so the delegate can
// call run() again from inside it. forget() comes last because it may delete this object; poll()
// touches no member afterwards.
void CNewFileSelector::finish()
{
    pending = false;
    frame->removePendingSelector(this);
    CBaseObject* told = delegate;
    delegate = nullptr;
    if (told) {
        told->notify(this, kSelectEndMessage);
        told->forget();
    }
    forget();
}

void CNewFileSelector::abandon()
{
    if (!pending) {
        return;
    }
    pending = false;
    process.reset();
    frame->removePendingSelector(this);
    // Cleared only after the removal above has used it; from here on run() returns false.
    frame = nullptr;
    if (delegate) {
        delegate->forget();
        delegate = nullptr;
    }
    forget();
}
