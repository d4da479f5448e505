// Where the mixer strips and the sound edit pane put their controls, for the editor's two window
// sizes. Rectangles are left, top, right, bottom in the pane's own coordinates. Any thread.
#pragma once

#include "gui/geometry.h"

// The sound edit pane's controls, indexed by their tags (SoundEditPane::Tag).
inline constexpr int kNumSoundPaneControls = 24;
struct SoundPaneLayout {
    CCoord Width;
    CCoord Height;
    CRect Controls[kNumSoundPaneControls];
};

// windowSize 1 is the large window; anything else the small one.
const SoundPaneLayout& SoundPaneLayoutFor(int windowSize);

// The rectangle of a mixer strip's control, by its tag (MixerChannelEditor::Tag), in a strip of
// the given size; empty for an unknown tag.
CRect MixerStripControlRect(int tag, CCoord width, CCoord height);
