/*
 * Draws a rotary control and turns vertical drags into values from 0 to 1. A left press records
 * the height and value it starts from and opens an edit, moves are measured from that fixed start,
 * and the release closes the edit. The text under the face comes from the two-argument setValue; a
 * drag changes the number alone, so ValueText stays as it was until the next such call. The
 * bitmaps are reference-counted and shared between copies.
 */
#include "controls/knob.h"

#include "controls/palette.h"
#include "gui/draw_context.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
constexpr CColor kIndicator{42, 42, 42, 255};
}

void DrawThickLine(CDrawContext* context, CPoint& from, CPoint& to, double width, const CColor& colour)
{
    context->setFillColor(colour);
    context->setFrameColor(colour);
    const CCoord remembered = context->getLineWidth();
    context->setLineWidth(width);
    context->drawLine(from, to);
    context->setLineWidth(remembered);
}

// Creates both faces at once, because draw chooses between them by the current width. Each starts
// with one reference, which the destructor gives back.
Knob::Knob(CRect& size, IControlListener* listener, int tag, int soundIndex, const char* name, const char* units,
           bool highlighted, ContextMenu* menu, int helpContext, int paramIndex)
    : CControl(size, listener, tag),
      RightClickMenu(menu),
      SoundIndex(soundIndex),
      HelpContext(helpContext),
      ParamIndex(paramIndex),
      Highlighted(highlighted),
      SmallFace(new CBitmap(CResourceDescription(114))),
      LargeFace(new CBitmap(CResourceDescription(115)))
{
    CopyText(Name, name);
    CopyText(Units, units);
}

Knob::Knob(const Knob& other)
    : CControl(other),
      IHighlightableControl(other),
      RightClickMenu(other.RightClickMenu),
      SoundIndex(other.SoundIndex),
      HelpContext(other.HelpContext),
      ParamIndex(other.ParamIndex),
      TextHeight(other.TextHeight),
      Dragging(other.Dragging),
      DragStartY(other.DragStartY),
      DragStartValue(other.DragStartValue),
      Highlighted(other.Highlighted),
      SmallFace(other.SmallFace),
      LargeFace(other.LargeFace)
{
    std::memcpy(DisplayText, other.DisplayText, sizeof DisplayText);
    std::memcpy(Name, other.Name, sizeof Name);
    std::memcpy(Units, other.Units, sizeof Units);
    std::memcpy(ValueText, other.ValueText, sizeof ValueText);
    // The copy points at the same bitmaps and so needs a reference of its own; without it, the
    // first knob destroyed could free faces that another still draws.
    SmallFace->remember();
    LargeFace->remember();
}

Knob::~Knob()
{
    SmallFace->forget();
    LargeFace->forget();
}

void Knob::setValue(float newValue, const char* text)
{
    CControl::setValue(newValue);
    // A null text counts as empty, and draw then leaves out the value line along with its units.
    // Text beyond 19 characters is cut.
    CopyText(ValueText, text);
}

void Knob::draw(CDrawContext* context)
{
    const CRect& v = size;
    const CCoord w = v.getWidth();
    const CCoord t = TextHeight;
    context->setFillColor(ControlBk);
    context->drawRect(v, kDrawFilled);
    context->setFont(kNormalFontSmall);
    context->setFontColor(kWhiteCColor);
    context->drawString(Name, CRect(v.left, v.top, v.right, v.top + t), kCenterText, true);

    // The choice is made at each draw, so a resize across a width of 30 switches the face.
    CBitmap* face = w > 30 ? LargeFace : SmallFace;
    const CCoord bw = face->getWidth();
    const CCoord bh = face->getHeight();
    face->draw(context, CRect(v.left + w / 2 - bw / 2, v.top + t, v.left + w / 2 + bw / 2, v.top + t + bh));

    const float pi = 3.14159265f;
    // Maps the value to three quarters of a turn, measured from straight up: 0 gives -135 degrees,
    // 0.5 gives 0 and 1 gives 135.
    const float angle = (2 * value - 1) * pi * 3 / 4;
    // The pivot lies 11/20 down the face, a little below its middle: 22 pixels down a face 40
    // high.
    CPoint centre(v.left + w / 2, v.top + t + bh * 11 / 20);
    const CCoord radius = bw / 2 - 3;
    // Because the angle starts at the top, sine gives the sideways part and cosine the height,
    // subtracted as y grows downwards.
    CPoint tip(centre.x + std::sin(angle) * radius, centre.y - std::cos(angle) * radius);
    DrawThickLine(context, centre, tip, 3, kIndicator);

    if (ValueText[0]) {
        // Built afresh from ValueText for each draw, otherwise the units would be appended again
        // every time.
        CopyText(DisplayText, ValueText);
        if (Units[0]) {
            const size_t used = std::strlen(DisplayText);
            // used is at most 19 of the 20 bytes, so the remaining size is never 0, and units that
            // do not fit are cut.
            std::snprintf(DisplayText + used, sizeof DisplayText - used, " %s", Units);
        }
        context->setFontColor(kIndicator);
        context->drawString(DisplayText, CRect(v.left, v.bottom - t, v.right, v.bottom), kCenterText, true);
    }
    setDirty(false);
}

CMouseEventResult Knob::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons.isLeftButton()) {
        DragStartY = static_cast<int>(where.y);
        DragStartValue = value;
        beginEdit();
        Dragging = true;
        return kMouseEventHandled;
    }
    return PopUpContextMenu(this, RightClickMenu, where, HelpContext, ParamIndex, true);
}

CMouseEventResult Knob::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (Dragging && buttons.isLeftButton() && where.y != DragStartY) {
        // Moving up raises the value: 40 pixels up from 0.5 gives 0.75. Measuring from the start
        // of the drag, not from the last move, keeps rounding and clamping from adding up.
        const float moved = DragStartValue + static_cast<float>(DragStartY - where.y) / 160.f;
        CControl::setValue(std::clamp(moved, 0.f, 1.f));
        valueChanged();
        setDirty(true);
    }
    return kMouseEventHandled;
}

CMouseEventResult Knob::onMouseUp(CPoint&, const CButtonState&)
{
    Dragging = false;
    endEdit();
    return kMouseEventHandled;
}

void Knob::setViewSize(const CRect& rect, bool invalid)
{
    CControl::setViewSize(rect, invalid);
    setMouseableArea(rect);
}

void Knob::SetHighlight(bool on)
{
    if (Highlighted != on) {
        Highlighted = on;
        setDirty(true);
    }
}
