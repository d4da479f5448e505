// Saves that lose nothing when they fail. The content goes to a new file in the target's folder,
// is flushed to the disk, and replaces the target with one rename only once it is complete; on any
// failure the new file is removed and the target stays as it was, byte for byte.
// Any thread but the audio thread; blocks on the disk.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

enum class SaveResult {
    Saved,
    CannotCreate,  // no new file can be made there: no folder, no permission, a folder in the way
    CannotWrite,   // the content did not reach the disk whole: a full disk, an I/O error
};

// write gets the new file's stream and returns false when it could not write everything.
// A target that exists but is no regular file (a device, a pipe) is written in place, and a
// symbolic link is followed, so that the file it names is the one replaced.
SaveResult SaveFileAtomically(const std::string& path, const std::function<bool(FILE*)>& write);

// The same in steps, for outputs that must all succeed before any replaces its target, and for
// libraries that write to a descriptor: Write (or Create, write, Finish), then Replace.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();  // removes a new file that did not replace its target
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Opens the new file for writing through Stream() or Descriptor().
    SaveResult Create(const std::string& path);
    FILE* Stream() const { return stream; }
    int Descriptor() const { return stream ? fileno(stream) : -1; }

    // Flushes the new file to the disk and closes it; on failure it is removed.
    SaveResult Finish();

    // Create, write, Finish.
    SaveResult Write(const std::string& path, const std::function<bool(FILE*)>& write);

    // Renames the finished file over the target; true when there was nothing to replace.
    bool Replace();

    // Removes the new file; the target is left alone.
    void Discard();

    // Why the last step failed, as the system says it.
    std::string ErrorText() const;

private:
    SaveResult Fail(SaveResult result, int code);

    std::string target;     // symbolic links resolved
    std::string temporary;  // empty when the target is written in place
    FILE* stream = nullptr;
    bool finished = false;
    int error = 0;
};
