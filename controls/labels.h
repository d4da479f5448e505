// Text views of the dialogs: a label of several lines, and a label that acts as a link.
// GUI thread only.
#pragma once

#include "gui/text_label.h"

#include <string>
#include <vector>

// Lines cut at line breaks, centred as a block in the view; lines that do not fit are clipped.
class MultiLineLabel : public CTextLabel {
public:
    MultiLineLabel(const CRect& size, const char* text, CBitmap* background, int style);
    MultiLineLabel(const MultiLineLabel& other) = default;

    void setText(const char* text) override;
    void drawText(CDrawContext* context, const char* text) override;
    CBaseObject* newCopy() const override { return new MultiLineLabel(*this); }

    std::vector<std::string> Lines;

private:
    void split(const char* text);
};

// A hand cursor over it, its text in the highlight colour while hovered, every press reported to
// its listener.
class HyperlinkButton : public CTextLabel {
public:
    HyperlinkButton(const CRect& size, IControlListener* listener, int tag, const char* text, CBitmap* background,
                    int style);

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    void drawText(CDrawContext* context, const char* text) override;
    CBaseObject* newCopy() const override { return new HyperlinkButton(*this); }

    // Shows on the next redraw.
    void SetHighlightTextColor(const CColor& colour) { HighlightColour = colour; }
    void SetCursor();

    bool MouseOver = false;
    CColor HighlightColour = kBlueCColor;
};
