/*
 * Draws a step grid for the current pattern, one row per sound, and edits its steps with the
 * mouse. Drawing, a press and a drag first call readShape, which caches the beat counts and
 * shuffled positions that getCell turns into rectangles; drawing and hit testing share this
 * geometry, so a click lands on the step that is seen. Steps are read from and written to the
 * external state directly. onIdle compares the internal state's trigger steps with those last
 * drawn and asks for a redraw when they differ.
 */
#include "editor/pattern_editor.h"

#include <algorithm>
#include <cmath>

#include "controls/palette.h"
#include "gui/draw_context.h"
#include "platform/integer_text.h"
#include "state/relaxed.h"

namespace {

constexpr CColor kStepLineGrey{64, 64, 64, 255};

}  // namespace

PatternEditor::PatternEditor(const CRect& size, ExternalStateData_v2* externalState, InternalStateData* internalState,
                             ContextMenu* menu, PatternEditorOwner* owner)
    : CControl(size, nullptr, 0), ExternalState(externalState), InternalState(internalState), RightClickMenu(menu),
      Owner(owner)
{
    setWantsIdle(true);
    setViewSize(size, true);
    readShape();
}

void PatternEditor::setViewSize(const CRect& rect, bool invalid)
{
    CControl::setViewSize(rect, invalid);
    setMouseableArea(rect);
}

void PatternEditor::SetSelSound(int sound)
{
    SelectedSound = sound;
    setDirty(true);
}

void PatternEditor::updateSoundHeight()
{
    // Truncation leaves spare pixels at the bottom: 103 below the header gives rows of 25 and 3
    // left over. A very small view can make this 0, which onMouseDown checks before dividing.
    RowHeight = static_cast<int>((size.getHeight() - kHeaderHeight) / 4);
}

void PatternEditor::readShape()
{
    const PatternData_v2& pattern = ExternalState->getPattern();
    // Loaders keep the counts in range; a grid is drawn whatever they hold.
    Beats = std::clamp(static_cast<int>(Relaxed(pattern.Beats)), 1, 16);
    StepsPerBeat = std::clamp(static_cast<int>(Relaxed(pattern.StepsPerBeat)), 1, 8);
    NumSteps = Beats * StepsPerBeat;
    // Even spacing goes in first, so any entry that FillShuffleLookup does not set stays at its
    // unshuffled place.
    for (int i = 0; i < kMaxSteps; ++i) {
        Shuffle[i] = static_cast<float>(i);
    }
    FillShuffleLookup(pattern, Shuffle);
}

void PatternEditor::getCell(int step, int row, CRect& cell) const
{
    const float k = 1.0f / static_cast<float>(NumSteps);
    const float w = static_cast<float>(size.getWidth());
    const auto edge = [&](int i) {
        // With a width of 320 and 16 steps, an unshuffled step 3 starts 60 from the left, and a
        // Shuffle value of 3.5 would move it to 70. A cell's right edge is computed as the next
        // cell's left one, so neighbours meet without a gap.
        return std::trunc(size.left + std::trunc(Shuffle[std::clamp(i, 0, kMaxSteps - 1)] * w * k));
    };
    cell.left = edge(step);
    cell.right = step + 1 < NumSteps ? edge(step + 1) : std::trunc(size.right);
    cell.top = std::trunc(size.top + row * RowHeight + kHeaderHeight);
    cell.bottom = cell.top + RowHeight;
}

// Only x counts, so row 0 stands for the whole column. A point on a shared edge belongs to the
// cell on its right. A point outside the cells goes to the first or last step, by the half of the
// view it lies in, so a drag past the border still reaches the end of the row.
int PatternEditor::stepFromPoint(const CPoint& point) const
{
    for (int s = 0; s < NumSteps; ++s) {
        CRect cell;
        getCell(s, 0, cell);
        if (cell.left <= point.x && point.x < cell.right) {
            return s;
        }
    }
    return (size.left + size.right) / 2 > point.x ? 0 : NumSteps - 1;
}

int PatternEditor::triggerStep(int row) const
{
    return Relaxed(InternalState->Sounds[row].TriggerStep);
}

void PatternEditor::setStep(int row, int step, bool on)
{
    SetRelaxed(ExternalState->getPattern().Steps[row][step], on);
}

void PatternEditor::draw(CDrawContext* context)
{
    updateSoundHeight();
    readShape();
    context->setLineWidth(1);
    context->setFillColor(ControlBk);
    context->setFrameColor(ControlBk);
    context->drawRect(size, kDrawFilledAndStroked);

    CRect first;
    getCell(0, 0, first);
    context->setFrameColor(kWhiteCColor);
    context->drawLine(CPoint(first.left, size.top + 15), CPoint(size.right, size.top + 15));

    context->setFont(kNormalFont);
    context->setFontColor(kWhiteCColor);
    for (int b = 0; b < Beats; ++b) {
        CRect cell;
        getCell(b * StepsPerBeat, 0, cell);
        char number[12];
        myitoa(b + 1, number);
        context->drawString(number, CRect(cell.left, size.top, cell.right + 20, size.top + kHeaderHeight), kLeftText,
                            true);
    }

    for (int row = 0; row < kNumSounds; ++row) {
        // Remembers what this draw shows, so that onIdle can tell when it is out of date.
        LitStep[row] = triggerStep(row);
        for (int step = 0; step < NumSteps; ++step) {
            CRect cell;
            drawelement(context, cell, step, row);
        }
    }
    setDirty(false);
}

void PatternEditor::drawelement(CDrawContext* context, CRect& cell, int step, int row)
{
    getCell(step, row, cell);
    context->setFillColor(ControlBk);
    context->drawRect(cell, kDrawFilled);

    context->setFrameColor(step % StepsPerBeat == 0 ? kWhiteCColor : kStepLineGrey);
    context->drawLine(CPoint(cell.left, cell.top), CPoint(cell.left, cell.bottom));

    const bool selected = row == SelectedSound;
    const CColor line = selected ? SoundCol[row] : DarkSoundCol[row];
    CColor fill = selected ? LightSoundCol[row] : SoundCol[row];
    const CCoord middle = std::trunc((cell.top + cell.bottom) / 2);
    context->setFrameColor(line);
    context->drawLine(CPoint(step == 0 ? cell.left + 3 : cell.left, middle), CPoint(cell.right, middle));

    if (Relaxed(ExternalState->getPattern().Steps[row][step])) {
        // The note this step started is still sounding.
        if (LitStep[row] == step) {
            fill = selected ? kWhiteCColor : VeryLightSoundCol[row];
        }
        // Half the cell but at least 4 pixels, so that blocks in narrow cells stay visible: a cell
        // of 20 gives 10 and one of 6 gives 4.
        const CCoord width = std::max(std::trunc(cell.getWidth() / 2), CCoord{4});
        context->setFillColor(fill);
        context->drawRect(CRect(cell.left, cell.top + 3, cell.left + width, cell.bottom - 3), kDrawFilled);
    }
}

void PatternEditor::onIdle()
{
    if (isDirty()) {
        return;
    }
    for (int row = 0; row < kNumSounds; ++row) {
        if (triggerStep(row) != LitStep[row]) {
            setDirty(true);
            return;
        }
    }
    CControl::onIdle();
}

CMouseEventResult PatternEditor::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    updateSoundHeight();
    readShape();
    const CCoord y = where.y - (size.top + kHeaderHeight);
    const int step = stepFromPoint(CPoint(where.x, y));
    // With rows of 25, y = 60 is row 2. A click in the header gives a negative y and goes to row
    // 0, and one below the grid goes to the last row.
    const int row = RowHeight > 0 ? std::clamp(static_cast<int>(y / RowHeight), 0, kNumSounds - 1) : 0;
    if (Owner) {
        Owner->HandleSelectedSoundChanged(row);
    }
    if (buttons.isLeftButton()) {
        if (step < 0 || step >= NumSteps) {
            return kMouseEventNotHandled;
        }
        // The press flips one step and keeps the resulting value for the drag, which paints it
        // instead of toggling, so crossing a step twice does not undo it.
        DragValue = !Relaxed(ExternalState->getPattern().Steps[row][step]);
        setStep(row, step, DragValue);
        DragStep = step;
        DragRow = row;
        setDirty(true);
        return kMouseEventHandled;
    }
    if (buttons.isRightButton()) {
        return PopUpContextMenu(this, RightClickMenu, where, HELP_PATTERN_GRID, -1, true);
    }
    return kMouseEventNotHandled;
}

CMouseEventResult PatternEditor::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (buttons.isLeftButton() && DragRow >= 0) {
        readShape();
        const int step = stepFromPoint(where);
        const PatternData_v2& pattern = ExternalState->getPattern();
        // The pattern may have been shortened under the drag by the host.
        DragStep = std::min(DragStep, NumSteps - 1);
        bool changed = false;
        // Covers the whole span since the last event, because a fast mouse can jump over cells:
        // moving from step 2 to 5 sets 2, 3, 4 and 5, in the row where the press began.
        for (int s = std::min(step, DragStep); s <= std::max(step, DragStep); ++s) {
            if (Relaxed(pattern.Steps[DragRow][s]) != DragValue) {
                setStep(DragRow, s, DragValue);
                changed = true;
            }
        }
        DragStep = step;
        if (changed) {
            setDirty(true);
        }
    }
    return kMouseEventHandled;
}

CMouseEventResult PatternEditor::onMouseUp(CPoint&, const CButtonState&)
{
    // Ends the drag, as onMouseMoved paints only while DragRow is 0 or more.
    DragRow = -1;
    return kMouseEventHandled;
}
