// Text views: a display base with font, colours, alignment and style bits, the one-line label and
// the multi-line label. GUI thread only.
#pragma once

#include "gui/control.h"
#include "gui/draw_context.h"

#include <string>
#include <vector>

enum CParamDisplayStyle : int32_t {
    k3DIn = 1 << 0,
    k3DOut = 1 << 1,
    kShadowText = 1 << 2,
    kNoTextStyle = 1 << 3,
    kNoDrawStyle = 1 << 4,
    kRoundRectStyle = 1 << 5,
    kNoFrame = 1 << 6,
};

class CParamDisplay : public CControl {
public:
    CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);
    CParamDisplay(const CParamDisplay& other);

    void setFont(CFontRef newFont);
    CFontRef getFont() const { return font; }
    void setFontColor(const CColor& colour);
    CColor getFontColor() const { return fontColor; }
    void setBackColor(const CColor& colour);
    CColor getBackColor() const { return backColor; }
    void setFrameColor(const CColor& colour);
    CColor getFrameColor() const { return frameColor; }
    void setShadowColor(const CColor& colour);
    CColor getShadowColor() const { return shadowColor; }
    void setHoriAlign(CHoriTxtAlign align);
    CHoriTxtAlign getHoriAlign() const { return horiAlign; }
    void setTextInset(const CPoint& inset);
    CPoint getTextInset() const { return textInset; }
    void setStyle(int32_t newStyle);
    int32_t getStyle() const { return style; }
    void setAntialias(bool state) { antialias = state; }
    bool getAntialias() const { return antialias; }

    void draw(CDrawContext* context) override;

protected:
    // The background colour (unless transparent), the bitmap and the frame.
    void drawBack(CDrawContext* context);
    // One line of text in the view rectangle less the inset, shadowed when the style asks.
    void drawPlainText(CDrawContext* context, const char* text);
    // The text that draw() shows: the value, by default.
    virtual std::string displayText() const;

    CFontRef font;
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CColor shadowColor = kBlackCColor;
    CHoriTxtAlign horiAlign = kCenterText;
    CPoint textInset;
    int32_t style;
    bool antialias = true;
};

class CTextLabel : public CParamDisplay {
public:
    CTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr, int32_t style = 0);
    CTextLabel(const CTextLabel& other) = default;

    virtual void setText(const char* text);
    const char* getText() const { return text.c_str(); }

    void draw(CDrawContext* context) override;
    // The text part of the drawing; labels of other shapes draw their text here.
    virtual void drawText(CDrawContext* context, const char* text);
    CBaseObject* newCopy() const override { return new CTextLabel(*this); }

protected:
    std::string text;
};

// A label whose text runs over several lines, cut at line breaks; the lines start at the top.
class CMultiLineTextLabel : public CTextLabel {
public:
    CMultiLineTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr, int32_t style = 0);

    void drawText(CDrawContext* context, const char* text) override;
    CBaseObject* newCopy() const override { return new CMultiLineTextLabel(*this); }
};
