// The pattern grid on its own records: geometry, drawing, painting steps, the selected row, the
// right-click menu and the playing-step display.
#include <cstring>
#include <memory>

#include "controls/palette.h"
#include "grid_fixture.h"
#include "state/relaxed.h"

namespace {

// Fixture that owns the pattern state and the playing state and lends the grid plain pointers to
// both. Tests change these objects while the grid is open and expect it to follow, so neither may
// be replaced once Grid() has been called.
class PatternGrid : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        // Steps is an array inside the record, so sizeof covers every row and step. The tests
        // compare whole rows, and a step left over from the initial state would break them.
        std::memset(Pattern().Steps, 0, sizeof Pattern().Steps);
    }
    PatternData_v2& Pattern() { return state->getPattern(); }
    // The default amount of 0 leaves the steps evenly spaced. The tests call this before Grid(),
    // so the grid opens with the shape already in place.
    void Shape(int beats, int stepsPerBeat, int type = 1, float amount = 0.0f)
    {
        Pattern().Beats = beats;
        Pattern().StepsPerBeat = stepsPerBeat;
        Pattern().ShuffleType = type;
        Pattern().ShuffleAmount = amount;
    }
    PatternEditor* Grid(const CRect& rect = kSmallGrid) { return Open(state.get(), runtime.get(), rect); }
    // Pixels in a frame rectangle that are not the grid's background.
    int Marks(const CRect& area) const { return (area.getWidth() * area.getHeight()) - count(area, ControlBk); }

    std::unique_ptr<ExternalStateData_v2> state = std::make_unique<ExternalStateData_v2>();
    std::unique_ptr<InternalStateData> runtime = std::make_unique<InternalStateData>();
};

// One window and pattern shape with the row height and the range of column widths they must give.
// A range is needed because the width seldom divides evenly: 515 pixels over 16 steps is 32.19, so
// columns are 32 or 33 wide.
struct GeometryCase {
    int beats;
    int stepsPerBeat;
    CRect rect;
    int rowHeight;
    int narrowest;
    int widest;
};

class GridGeometry : public PatternGrid, public ::testing::WithParamInterface<GeometryCase> {};

}  // namespace

TEST_P(GridGeometry, CellsTileTheWidthWithoutShuffle)
{
    const GeometryCase& c = GetParam();
    Shape(c.beats, c.stepsPerBeat);
    PatternEditor* grid = Grid(c.rect);
    EXPECT_EQ(grid->RowHeight, c.rowHeight);
    const int n = c.beats * c.stepsPerBeat;
    for (int row = 0; row < kNumSounds; ++row) {
        for (int s = 0; s < n; ++s) {
            const CRect cell = Cell(grid, s, row);
            // The first 16 pixels are the header with the beat numbers. In the small window, with
            // rows of 24, row 2 starts 16 + 48 = 64 pixels below the grid's top.
            EXPECT_EQ(cell.top, c.rect.top + 16 + row * c.rowHeight);
            EXPECT_EQ(cell.getHeight(), c.rowHeight);
            EXPECT_GE(cell.getWidth(), c.narrowest) << s;
            EXPECT_LE(cell.getWidth(), c.widest) << s;
            // Each column must begin exactly where the one before ends. Rounding may change a
            // width but may not leave a gap or an overlap, which would make a point belong to no
            // step or to two.
            EXPECT_EQ(cell.left, s == 0 ? c.rect.left : Cell(grid, s - 1, row).right) << s;
        }
        // The last column reaches the right edge, so the rounding remainder is spread and not
        // lost: 515 = 16 × 32 + 3, which takes three columns of 33 and thirteen of 32.
        EXPECT_EQ(Cell(grid, n - 1, row).right, c.rect.right);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, GridGeometry,
                         ::testing::Values(GeometryCase{4, 4, kSmallGrid, 24, 32, 33},
                                           GeometryCase{16, 8, kSmallGrid, 24, 4, 5},
                                           GeometryCase{4, 4, kLargeGrid, 34, 42, 42},
                                           GeometryCase{1, 1, kSmallGrid, 24, 515, 515}));

TEST_F(PatternGrid, ShuffleWidensTheCellsAsTheSequencerPlaysThem)
{
    // Two beats of four, shuffled by beat at full amount: steps start at 0, 2.5, 3, 3.5, 4, ...
    Shape(2, 4, 0, 1.0f);
    PatternEditor* grid = Grid();
    EXPECT_EQ(Cell(grid, 0, 0).getWidth(), 160);  // trunc(2.5 × 515 / 8)
    EXPECT_EQ(Cell(grid, 1, 0).left, 54 + 160);
    EXPECT_EQ(Cell(grid, 2, 0).left, 54 + 193);  // trunc(3 × 515 / 8)
    // The second beat starts at trunc(4 × 515 / 8) = 257, just where it would without shuffle: the
    // delay stays inside a beat.
    EXPECT_EQ(Cell(grid, 4, 0).left, 54 + 257);
    // A click lands in the widened cell.
    input->click(54 + 150, Inside(grid, 0, 1).y);
    EXPECT_TRUE(Pattern().Steps[1][0]);
}

TEST_F(PatternGrid, BeatNumbersAndBeatLinesStandAtTheBeats)
{
    // The shape is not set here, so the test counts on a fresh pattern having four beats of four
    // steps.
    PatternEditor* grid = Grid();
    const CCoord top = kSmallGrid.top;
    for (int b = 0; b < 4; ++b) {
        SCOPED_TRACE(b);
        const CRect beat = Cell(grid, 4 * b, 0);
        EXPECT_GT(Marks(CRect(beat.left + 1, top, beat.left + 12, top + 15)), 0) << "the number";
        // Past the number the header stays blank up to the end of the beat's last step, so steps
        // inside a beat get no number of their own.
        EXPECT_EQ(Marks(CRect(beat.left + 14, top, Cell(grid, 4 * b + 3, 0).right, top + 15)), 0);
    }
    // Offset 15 is the last pixel line of the 16-pixel header; a white line there divides it from
    // the rows.
    EXPECT_EQ(pixel(300, int(top) + 15), kWhiteCColor);
    for (int s = 0; s < 16; ++s) {
        const CRect cell = Cell(grid, s, 2);
        EXPECT_EQ(pixel(int(cell.left), int(cell.top) + 1), s % 4 == 0 ? kWhiteCColor : CColor(64, 64, 64, 255)) << s;
    }
}

TEST_F(PatternGrid, BlocksShowTheStepsInTheRowColours)
{
    Shape(16, 8);
    Pattern().Steps[1][100] = true;
    Pattern().Steps[3][0] = true;
    PatternEditor* grid = Grid();
    grid->SetSelSound(3);
    // SetSelSound changes what should be shown, and the idle gives the frame its chance to repaint
    // before pixels are read.
    frame->idle();
    // 128 columns in the small window: cells of 4 or 5 pixels still show a block 4 pixels wide.
    const CRect cell = Cell(grid, 100, 1);
    const int y = int(cell.top) + 5;
    for (int x = int(cell.left); x < int(cell.left) + 4; ++x) {
        EXPECT_EQ(pixel(x, y), SoundCol[1]) << x;
    }
    // In a cell 5 pixels wide the block still takes 4, so a column of background remains and
    // neighbouring steps can be told apart.
    if (cell.getWidth() == 5) {
        EXPECT_EQ(pixel(int(cell.left) + 4, y), ControlBk);
    }
    EXPECT_EQ(BlockColour(grid, 0, 3), LightSoundCol[3]) << "the selected row";
    EXPECT_EQ(BlockColour(grid, 1, 3), ControlBk);
    const CRect row1 = Cell(grid, 5, 1);
    // An empty cell carries a line along the middle of its row, in the sound's dark colour; the
    // selected row's line is one shade up, in the plain colour.
    EXPECT_EQ(pixel(int(row1.left) + 2, int((row1.top + row1.bottom) / 2)), DarkSoundCol[1]);
    const CRect row3 = Cell(grid, 5, 3);
    EXPECT_EQ(pixel(int(row3.left) + 2, int((row3.top + row3.bottom) / 2)), SoundCol[3]);
}

TEST_F(PatternGrid, AClickFlipsAStepAndSelectsItsRow)
{
    PatternEditor* grid = Grid();
    const CPoint p = Inside(grid, 6, 2);
    input->click(p.x, p.y);
    EXPECT_TRUE(Pattern().Steps[2][6]);
    // The block has the plain colour and not the light one of a selected row: the press reports
    // the row to the owner, and the owner in this test only records it.
    EXPECT_EQ(BlockColour(grid, 6, 2), SoundCol[2]);
    input->click(p.x, p.y);
    EXPECT_FALSE(Pattern().Steps[2][6]);
    EXPECT_EQ(BlockColour(grid, 6, 2), ControlBk);
    // Both presses are reported, although the second names the row already chosen.
    EXPECT_EQ(owner.selected, (std::vector<int>{2, 2}));
}

TEST_F(PatternGrid, ADragPaintsTheStateOfItsFirstCellAlongItsRow)
{
    PatternEditor* grid = Grid();
    const CCoord y = Inside(grid, 0, 1).y;
    // Right over five cells, then back over them: all five set.
    input->press(Inside(grid, 3, 1).x, y);
    for (int s = 4; s <= 7; ++s) {
        input->move(Inside(grid, s, 1).x, y, kLButton);
    }
    // Step 4 is passed a second time. Painting writes the state fixed at the press instead of
    // flipping, so going back does not undo it.
    input->move(Inside(grid, 4, 1).x, y, kLButton);
    input->release(Inside(grid, 4, 1).x, y);
    for (int s = 0; s < 16; ++s) {
        EXPECT_EQ(Pattern().Steps[1][s], s >= 3 && s <= 7) << s;
    }
    // Started on a set cell, a drag empties what it passes, crossing into other rows or not.
    input->press(Inside(grid, 7, 1).x, y);
    // The row is fixed at the press too. The pointer ends over row 3, yet steps 7, 6 and 5 are
    // emptied in row 1, leaving 3 and 4 set, and row 3 stays empty.
    input->move(Inside(grid, 5, 3).x, Inside(grid, 5, 3).y, kLButton);
    input->release(Inside(grid, 5, 3).x, Inside(grid, 5, 3).y);
    for (int s = 0; s < 16; ++s) {
        EXPECT_EQ(Pattern().Steps[1][s], s >= 3 && s <= 4) << s;
        EXPECT_FALSE(Pattern().Steps[3][s]) << s;
    }
    // Moves after the release paint nothing.
    input->move(Inside(grid, 12, 1).x, y, kLButton);
    EXPECT_FALSE(Pattern().Steps[1][12]);
}

TEST_F(PatternGrid, AFastDragFillsTheStepsItSkipped)
{
    PatternEditor* grid = Grid();
    const CCoord y = Inside(grid, 0, 0).y;
    input->press(Inside(grid, 2, 0).x, y);
    // A single move jumps from step 2 to step 9, so steps 3 to 8 get no mouse event of their own
    // and have to be filled in between.
    input->move(Inside(grid, 9, 0).x, y, kLButton);
    input->release(Inside(grid, 9, 0).x, y);
    for (int s = 0; s < 16; ++s) {
        EXPECT_EQ(Pattern().Steps[0][s], s >= 2 && s <= 9) << s;
    }
}

TEST_F(PatternGrid, TheHeaderCountsAsTheTopRowAndPointsBesideTheColumnsAsTheEndSteps)
{
    PatternEditor* grid = Grid();
    input->click(Inside(grid, 10, 0).x, kSmallGrid.top + 5);
    EXPECT_TRUE(Pattern().Steps[0][10]);
    EXPECT_EQ(owner.selected, (std::vector<int>{0}));

    // The frame never sends points outside the grid; the grid still answers them.
    CPoint right(kSmallGrid.right + 30, Inside(grid, 0, 3).y);
    // Named points are used because the mouse handlers take the position by non-const reference.
    // Each press below is paired with a release, so that no drag is still open when the next one
    // starts.
    CPoint left(kSmallGrid.left - 30, Inside(grid, 0, 2).y);
    CPoint below(kSmallGrid.left + 100, kSmallGrid.bottom + 40);
    EXPECT_EQ(grid->onMouseDown(right, CButtonState(kLButton)), kMouseEventHandled);
    grid->onMouseUp(right, CButtonState(kLButton));
    EXPECT_EQ(grid->onMouseDown(left, CButtonState(kLButton)), kMouseEventHandled);
    grid->onMouseUp(left, CButtonState(kLButton));
    grid->onMouseDown(below, CButtonState(kLButton));
    grid->onMouseUp(below, CButtonState(kLButton));
    EXPECT_TRUE(Pattern().Steps[3][15]);
    EXPECT_TRUE(Pattern().Steps[2][0]);
    // The column still follows x when y is below the grid: 100 pixels in, at about 32.2 per step,
    // is step 3, and the row is held at the last one.
    EXPECT_TRUE(Pattern().Steps[3][grid->stepFromPoint(below)]);
    EXPECT_EQ(owner.selected, (std::vector<int>{0, 3, 2, 3}));
}

TEST_F(PatternGrid, ARightClickSelectsTheRowAndOpensTheMenuWithSoundOnly)
{
    PatternEditor* grid = Grid();
    const CPoint p = Inside(grid, 5, 1);
    input->click(p.x, p.y, kRButton);
    EXPECT_EQ(openMenu(), (std::vector<std::string>{"Sound..."}));
    EXPECT_EQ(menu->HelpContext, HELP_PATTERN_GRID);
    // An index of -1 stands for no parameter: a step is not something the host can automate.
    EXPECT_EQ(menu->ParamIndex, -1);
    EXPECT_EQ(owner.selected, (std::vector<int>{1}));
    EXPECT_FALSE(Pattern().Steps[1][5]);
    closeMenu();
    // Other buttons select the row and do nothing else.
    CPoint middle = p;
    EXPECT_EQ(grid->onMouseDown(middle, CButtonState(kMButton)), kMouseEventNotHandled);
    EXPECT_FALSE(Pattern().Steps[1][5]);
}

TEST_F(PatternGrid, ThePlayingStepLightsUntilItsNoteEnds)
{
    Pattern().Steps[2][5] = true;
    PatternEditor* grid = Grid();
    // The count is taken once the grid is up, so any later increase would come from the two idles
    // alone.
    const int quiet = input->window().presentedCount();
    frame->idle();
    frame->idle();
    EXPECT_EQ(input->window().presentedCount(), quiet) << "no note change, no redraw";

    struct Case {
        int selected;
        int trigger;
        CColor block;
    };
    // The cases build on each other, with one grid and one playing state throughout. Step 5 of
    // sound 2 is lit while the trigger is 5, white in the selected row and very light elsewhere,
    // and falls back to its normal shade on -1 or when another step plays.
    for (const Case& c : {Case{0, 5, VeryLightSoundCol[2]}, Case{2, 5, kWhiteCColor}, Case{2, -1, LightSoundCol[2]},
                          Case{0, -1, SoundCol[2]}, Case{0, 4, SoundCol[2]}}) {
        SCOPED_TRACE(c.trigger);
        grid->SetSelSound(c.selected);
        SetRelaxed(runtime->Sounds[2].TriggerStep, c.trigger);
        frame->idle();
        EXPECT_EQ(BlockColour(grid, 5, 2), c.block);
    }
    // Step 4 holds no note, yet the grid remembers it as the lit one: LitStep follows the trigger,
    // not the pattern's contents.
    EXPECT_EQ(grid->LitStep[2], 4);
}
