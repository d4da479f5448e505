// The shuffle menu, the pattern menu and the previous/next buttons: they follow the current
// pattern. The pattern commands (rename, clear, copy, paste) join the pattern menu here.
#include "controls/buttons.h"
#include "controls/menus.h"
#include "editor/editor.h"
#include "engine/editor_host.h"
#include "platform/trace.h"
#include "state/relaxed.h"
#include "state/state.h"

#include <cstdio>

void Editor::PopulateShuffleMenu()
{
    TraceScope scope("PopulateShuffleMenu");
    if (!ShuffleMenu) {
        return;
    }
    ShuffleMenu->removeAllEntry();
    ShuffleMenu->addEntry("Beat");
    ShuffleMenu->addEntry("Step");
    // Any stored type other than 1 is shown as "Beat".
    ShuffleMenu->setCurrent(Relaxed(ExternalState->getPattern().ShuffleType) == 1 ? 1 : 0);
}

void Editor::PopulatePatternMenu()
{
    TraceScope scope("PopulatePatternMenu");
    if (!PatternMenu) {
        return;
    }
    PatternMenu->removeAllEntry();
    for (int i = 0; i < kNumPatterns; ++i) {
        char entry[40];
        // Patterns are numbered from 1 for the user, so index 0 reads "1: " and its name. snprintf
        // cuts a text that would not fit the 40 bytes, terminator included.
        std::snprintf(entry, sizeof entry, "%d: %s", i + 1, ExternalState->Patterns[i].Name);
        PatternMenu->addEntry(entry);
    }
    const int current = Relaxed(ExternalState->CurrentPattern);
    // One entry was added per pattern in index order, so the pattern index is also the entry's
    // position.
    PatternMenu->setCurrent(current);
    char title[40];
    std::snprintf(title, sizeof title, "%d: %s", current + 1, ExternalState->Patterns[current].Name);
    PatternMenu->SetText(title);
    PatternMenu->setDirty(true);
}

void Editor::SetPatternSpinEnables()
{
    // If either button is missing, the other keeps its state too.
    if (!PrevPatternButton || !NextPatternButton) {
        return;
    }
    const int current = Relaxed(ExternalState->CurrentPattern);
    PrevPatternButton->Enable(current > 0);
    NextPatternButton->Enable(current < kNumPatterns - 1);
}

void Editor::SetSelectedPattern(float value)
{
    TraceScope scope("SetSelectedPattern");
    // Parameter 5 is the pattern. The menu and the buttons are not touched here.
    Automate(5, value);
}
