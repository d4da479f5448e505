// What the message box and the about box share: a translucent dark layer over the whole window
// and a grey box of fixed size centred in it. GUI thread only.
#pragma once

#include "gui/control.h"
#include "gui/view_container.h"

class CTextLabel;

class DialogOverlay : public CViewContainer, public IControlListener {
public:
    ~DialogOverlay() override;

    // The grey box behind the texts: a label with no text, 0.8 × 0.5 of size, for the overlay's life.
    CTextLabel* Box = nullptr;

protected:
    DialogOverlay(const CRect& size, CBitmap* background);
    // Centres the box in rect (the overlay's new size) and gives its rectangle.
    CRect CentreBox(const CRect& rect, bool invalidate);
    // The view's rectangle and mouse area both.
    static void Place(CView* view, const CRect& rect, bool invalidate);
};
