/*
 * Fills one option menu for whichever control was pressed and opens it. PopUpContextMenu calls
 * SetContext before popup, because the entries, their positions and the context belong to the last
 * control that asked. Positions are worked out anew each time, since leaving out an entry shifts
 * those after it; -1 stands for an absent entry.
 */
#include "controls/context_menu.h"

#include "gui/frame.h"

ContextMenu::ContextMenu(const CRect& size, IControlListener* listener, int tag)
    : COptionMenu(size, listener, tag, nullptr, nullptr, kNoTextStyle)
{
    setTransparency(true);
    setMouseEnabled(false);
}

void ContextMenu::SetContext(HelpIDEnum help, int paramIndex, bool withSound)
{
    HelpContext = help;
    ParamIndex = paramIndex;
    removeAllEntry();
    int n = 0;
    MapItemIndex = -1;
    if (ParamIndex >= 0) {
        MapItemIndex = n;
        addEntry("Map MIDI control", n++, 0);
    }
    SoundItemIndex = -1;
    if (withSound) {
        // The separator is added only between two entries and takes a position itself: with both
        // present "Sound..." is at 2, alone it is at 0.
        if (n > 0) {
            addEntry("-", n++, 0);
        }
        SoundItemIndex = n;
        addEntry("Sound...", n++, 0);
    }
}

int32_t ContextMenu::getCurrentIndex(bool countSeparator) const
{
    return COptionMenu::getCurrentIndex(countSeparator);
}

CMouseEventResult PopUpContextMenu(CView* control, ContextMenu* menu, const CPoint& where, int helpContext,
                                   int paramIndex, bool withSound)
{
    if (menu) {
        menu->SetContext(static_cast<HelpIDEnum>(helpContext), paramIndex, withSound);
        // localToFrame converts its argument in place, so it gets a copy of the caller's point.
        CPoint point = where;
        control->localToFrame(point);
        menu->popup(control->getFrame(), point, [](COptionMenu*) {});
    }
    return kMouseEventHandled;
}
