// The pattern menu's commands. The copy buffer is the editor's alone; the current pattern is read by
// the audio thread, so whole-pattern writes wait for the block in flight and keep loaders out.
#include <cstring>

#include "engine/engine.h"
#include "platform/trace.h"

void Engine::ClearPattern()
{
    TraceScope scope("ClearPattern");
    std::lock_guard loader(LoaderLock);
    {
        StateGuardLock lock(Guard);
        ExternalState.getPattern().Clear();
    }
    ShuffleChanged();
}

void Engine::CopyPattern()
{
    TraceScope scope("copyPattern");
    std::lock_guard loader(LoaderLock);
    InternalState.copyPattern(ExternalState.getPattern());
}

bool Engine::PastePattern()
{
    TraceScope scope("PastePattern");
    std::lock_guard loader(LoaderLock);
    if (!InternalState.HasCopy) {
        return false;
    }
    {
        StateGuardLock lock(Guard);
        CopyRelaxed(ExternalState.getPattern(), InternalState.CopyBuffer);
    }
    ShuffleChanged();
    return true;
}

void Engine::RenamePattern(const char* name)
{
    TraceScope scope("RenamePattern");
    // Under the loaders' lock, so that a chunk saved meanwhile never holds half a name.
    std::lock_guard loader(LoaderLock);
    PatternData_v2& pattern = ExternalState.getPattern();
    CopyText(pattern.Name, sizeof pattern.Name, name);
    // A cut inside a UTF-8 sequence would leave a name that cannot be drawn: the partial sequence goes.
    size_t length = std::strlen(pattern.Name);
    if ((static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) {
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) {
            --length;
        }
        pattern.Name[length] = 0;
    }
}
