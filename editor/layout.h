// Where the editor window puts its controls, for each of its two sizes: the one table that the
// editor, the gallery and the tests read. Rectangles are left, top, right, bottom in window pixels,
// those inside the mixer strips and the sound edit pane in the pane's own. Any thread.
#pragma once

#include "gui/geometry.h"

struct WindowLayout {
    int BackgroundId;  // the bundle bitmap that is the window's background and fixes its size
    CRect Window;
    CRect PatternView;
    CRect FirstMixer;  // the leftmost strip, which is sound index 3
    CCoord MixerStep;  // how much further right each next strip sits
    CRect MixControl;
    CRect BeatsAdjuster;
    CRect StepsAdjuster;
    CRect BPMAdjuster;
    CRect HostSyncBox;
    CRect InLevelSlider;
    CRect OutLevelSlider;
    CRect ShuffleMenu;
    CRect ShuffleControl;
    CRect PatternMenu;  // also the pattern name field
    CRect PrevPatternButton;
    CRect NextPatternButton;
    CRect SoundPane;
    CRect LogoButton;

    // The strip of a sound index 0..3: strips run 3, 2, 1, 0 from the left.
    CRect Mixer(int sound) const;
};

// windowSize 1 is the large window; anything else the small one.
const WindowLayout& LayoutFor(int windowSize);

// The row of menus along the top edge: the same rectangles in both sizes.
struct TopMenuPlace {
    const char* Title;
    CRect Rect;
};
inline constexpr int kNumTopMenus = 5;
extern const TopMenuPlace kTopMenus[kNumTopMenus];

// Where the pattern menu is first made, from the background's size; equal to its row in the
// tables for both backgrounds.
CRect PatternMenuCreationRect(CCoord width, CCoord height);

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
