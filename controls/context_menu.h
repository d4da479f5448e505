// The right-click menu that every control shares: "Map MIDI control" for a control with an
// automation parameter and "Sound..." where the control offers it, with the help context of the
// control that opened it. GUI thread only.
#pragma once

#include "gui/option_menu.h"

// Help contexts of the editor's controls.
enum HelpIDEnum : int {
    HELP_GENERAL = 0,
    HELP_PATTERN_GRID = 1,
    HELP_LEVELS = 2,
    HELP_SHUFFLE = 3,
    HELP_PATTERN = 4,
    HELP_TEMPO = 5,
    HELP_MIXER_COMB = 6,
    HELP_MIXER_COMP = 7,
    HELP_MIXER_PAN = 8,
    HELP_MIXER_PITCH = 9,
    HELP_MIXER_LENGTH = 10,
    HELP_MIXER_FILTER = 11,
    HELP_MIXER_FEED = 12,
    HELP_MIXER_OSC = 13,
    HELP_MIXER_LEVEL = 14,
    HELP_MUTE_SOLO = 15,
    HELP_SOUND_LEVEL = 17,
    HELP_SOUND_PAN = 18,
    HELP_SOUND_PITCH = 19,
    HELP_SOUND_FILTER = 20,
    HELP_SOUND_OSC = 21,
    HELP_SOUND_LENGTH = 22,
    HELP_SOUND_FEEDBACK = 23,
    HELP_SOUND_COMB = 24,
    HELP_SOUND_COMPRESSION = 25,
    HELP_SOUND_NAME = 26,
};

class ContextMenu : public COptionMenu {
public:
    ContextMenu(const CRect& size, IControlListener* listener, int tag);

    // Rebuilds the entries for the control about to open the menu.
    void SetContext(HelpIDEnum help, int paramIndex, bool withSound);
    int32_t getCurrentIndex(bool countSeparator = false) const override;
    CBaseObject* newCopy() const override { return new ContextMenu(*this); }

    int MapItemIndex = -1;
    int SoundItemIndex = -1;
    HelpIDEnum HelpContext = HELP_GENERAL;
    int ParamIndex = -1;
};

// The controls' side of the right-click protocol: sets the context, pops the menu up on the
// control's frame at the click (in the control's parent coordinates) and reports the press handled.
// Without a menu or a frame nothing opens, and the press is still taken.
CMouseEventResult PopUpContextMenu(CView* control, ContextMenu* menu, const CPoint& where, int helpContext,
                                   int paramIndex, bool withSound);
