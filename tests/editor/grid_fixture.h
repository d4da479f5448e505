// A pattern grid in an editor-sized offscreen frame, over records of its own or an engine's.
#pragma once

#include <memory>
#include <vector>

#include "editor/pattern_editor.h"
#include "tests/controls/controls_fixture.h"
#include "vst/aeffect.h"

// The grid's rectangles in the two window sizes.
inline const CRect kSmallGrid(54, 25, 569, 137);
inline const CRect kLargeGrid(54, 25, 726, 178);

// A host that answers only the version, for plug-in instances made in the test's process.
inline intptr_t QuietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

struct RecordingGridOwner : PatternEditorOwner {
    void HandleSelectedSoundChanged(int sound) override { selected.push_back(sound); }
    std::vector<int> selected;
};

class GridTest : public ControlTest {
protected:
    GridTest() : ControlTest(780, 588) {}

    // A grid over the given records, added to the frame and drawn.
    PatternEditor* Open(ExternalStateData_v2* external, InternalStateData* internal, const CRect& rect = kSmallGrid)
    {
        return add(new PatternEditor(rect, external, internal, menu, &owner));
    }

    CRect Cell(PatternEditor* grid, int step, int row) const
    {
        CRect cell;
        grid->getCell(step, row, cell);
        return cell;
    }
    // A point inside a cell, off its middle line and its block.
    CPoint Inside(PatternEditor* grid, int step, int row) const
    {
        const CRect cell = Cell(grid, step, row);
        return CPoint(cell.left + 1, cell.top + 1);
    }
    // The colour of a cell's block (also where no block is drawn: then the background).
    CColor BlockColour(PatternEditor* grid, int step, int row) const
    {
        const CRect cell = Cell(grid, step, row);
        return pixel(int(cell.left) + 2, int(cell.top) + 4);
    }

    RecordingGridOwner owner;
};
