// A push button with a title: pressed while the mouse is down on it; releasing it inside tells the
// listener (value 1 on the press's release, then back to 0). GUI thread only.
#pragma once

#include "gui/control.h"
#include "gui/font.h"

#include <string>

class CTextButton : public CControl {
public:
    enum Style { kKickStyle = 0, kOnOffStyle };

    CTextButton(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1,
                const char* title = nullptr, Style style = kKickStyle);
    CTextButton(const CTextButton& other) = default;

    void setTitle(const char* newTitle);
    const std::string& getTitle() const { return title; }
    void setFont(CFontRef newFont);
    void setTextColor(const CColor& colour);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CBaseObject* newCopy() const override { return new CTextButton(*this); }

private:
    std::string title;
    Style style;
    CFontRef font;
    CColor textColor = kBlackCColor;
    bool pressed = false;
    float valueAtPress = 0;
};
