// The step grid at the top of the editor: one row per sound record (index 0 at the top), one column
// per step of the current pattern with the beat numbers above. Columns are as wide as their steps
// last after shuffling, computed from the pattern with the sequencer's own shuffle arithmetic. A
// click flips a step, a drag along the starting row paints the clicked state, and the step that
// started each voice's current note is lit while it sounds. GUI thread only.
#pragma once

#include "controls/context_menu.h"
#include "engine/runtime_state.h"
#include "gui/control.h"
#include "state/state.h"

// What the grid asks of the editor.
class PatternEditorOwner {
public:
    virtual ~PatternEditorOwner() = default;
    // A click in the grid selected the sound of its row (a sound record index, 0 to 3).
    virtual void HandleSelectedSoundChanged(int sound) = 0;
};

class PatternEditor : public CControl {
public:
    // The records are the engine's: steps are written whole, the voices' TriggerStep only read.
    PatternEditor(const CRect& size, ExternalStateData_v2* externalState, InternalStateData* internalState,
                  ContextMenu* menu, PatternEditorOwner* owner);
    PatternEditor(const PatternEditor& other) = default;

    CBaseObject* newCopy() const override { return new PatternEditor(*this); }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;
    // Marks a redraw when a voice's note started or ended since the last drawing.
    void onIdle() override;

    // The row drawn as selected; redraws.
    void SetSelSound(int sound);
    void updateSoundHeight();
    // The rectangle of a cell, in the parent's coordinates, for the shape last read from the pattern.
    void getCell(int step, int row, CRect& cell) const;
    // The step under a point (only x counts): the column holding it, else the first or last step.
    int stepFromPoint(const CPoint& point) const;
    void drawelement(CDrawContext* context, CRect& cell, int step, int row);

    static constexpr int kHeaderHeight = 16;

    ExternalStateData_v2* ExternalState;
    InternalStateData* InternalState;
    ContextMenu* RightClickMenu;
    PatternEditorOwner* Owner;
    int SelectedSound = -1;
    int DragRow = -1;
    int DragStep = -1;
    bool DragValue = false;
    int RowHeight = 0;
    int LitStep[kNumSounds] = {-1, -1, -1, -1};

private:
    // Reads the current pattern's shape and shuffle into the cell geometry.
    void readShape();
    // The voice of a row as the audio thread last published it.
    int triggerStep(int row) const;
    void setStep(int row, int step, bool on);

    int NumSteps = 16;
    int StepsPerBeat = 4;
    int Beats = 4;
    float Shuffle[kMaxSteps];
};
