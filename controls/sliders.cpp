/*
 * Draws four sliders and turns mouse positions into their values. A left press begins an edit
 * gesture and passes the same point to onMouseMoved, so the value jumps at once; later moves go
 * the same way through follow, and the release ends the gesture. Each onMouseMoved inverts the
 * thumb placement in its draw, so the margins and thumb sizes in the two must change together. The
 * other buttons open the context menu with the parameter that the slider stands for. Each slider
 * holds a counted reference to its thumb bitmap, which copies share.
 */
#include "controls/sliders.h"

#include "controls/palette.h"
#include "gui/draw_context.h"
#include "state/parameter_layout.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr CColor kNavy{9, 5, 60, 255};
constexpr CColor kGrooveEdge{62, 60, 91, 255};
constexpr CColor kGroove{127, 127, 127, 255};

void fill(CDrawContext* context, const CRect& rect, const CColor& colour)
{
    context->setFillColor(colour);
    context->drawRect(rect, kDrawFilled);
}

// The value follows the pointer; the listener hears of it only when it differs from what is drawn.
CMouseEventResult follow(CControl* slider, float value)
{
    // Dragging past an end stays at the minimum or maximum instead of passing on a value out of
    // range.
    slider->setValue(std::clamp(value, slider->getMin(), slider->getMax()));
    // Each draw ends with setDirty(false), which makes the current value the drawn one; this test
    // relies on that.
    if (slider->isDirty()) {
        slider->valueChanged();
    }
    return kMouseEventHandled;
}

// Adds the reference that the copy's destructor gives back with forget. Copying the bare pointer
// would let the first slider destroyed release the bitmap that the other still draws.
CBitmap* share(CBitmap* bitmap)
{
    bitmap->remember();
    return bitmap;
}
}

// The bitmap is created with one reference, owned by this slider until its destructor.
IOSlider::IOSlider(CRect& size, IControlListener* listener, int tag, bool isOutput, ContextMenu* menu)
    : CControl(size, listener, tag), RightClickMenu(menu), IsOutput(isOutput), Thumb(new CBitmap(CResourceDescription(113)))
{
    // The range is 0 to 2, so 1 lies in the middle of the track. The editor halves the value
    // before it automates the parameter.
    vmax = 2;
    value = 0;
    // The base constructor cannot reach this override, and draw and onMouseMoved need TrackRect
    // and LabelRect.
    setViewSize(size, true);
}

// Written out because Thumb needs a reference of its own; a new field must be added to this list
// by hand.
IOSlider::IOSlider(const IOSlider& other)
    : CControl(other),
      RightClickMenu(other.RightClickMenu),
      Dragging(other.Dragging),
      IsOutput(other.IsOutput),
      TrackRect(other.TrackRect),
      LabelRect(other.LabelRect),
      Thumb(share(other.Thumb))
{
}

IOSlider::~IOSlider()
{
    Thumb->forget();
}

// The top 12 pixels hold the label and the rest is the track: a view from 0 to 112 gives a track
// from 12 to 112. Mouse positions are measured against the track only.
void IOSlider::setViewSize(const CRect& rect, bool invalid)
{
    CControl::setViewSize(rect, invalid);
    setMouseableArea(rect);
    LabelRect = CRect(rect.left, rect.top, rect.right, rect.top + 12);
    TrackRect = CRect(rect.left, rect.top + 12, rect.right, rect.bottom);
}

void IOSlider::draw(CDrawContext* context)
{
    const CRect& v = size;
    const CRect& t = TrackRect;
    const CCoord cx = v.left + v.getWidth() / 2;
    fill(context, v, kNavy);
    fill(context, CRect(cx - 3, t.top, cx + 3, t.bottom), kGrooveEdge);
    fill(context, CRect(cx - 2, t.top + 1, cx + 2, t.bottom - 1), kGroove);
    // The thumb is 12 high, so its top travels the track's height less 12. On a track 100 high,
    // value 1 lifts it by 44, and it spans 56 to 44 above the bottom, with its centre at 50.
    const CCoord y = t.bottom - std::trunc(value * (t.getHeight() - 12) / 2) - 12;
    Thumb->draw(context, CRect(cx - 10, y, cx + 10, y + 12));
    context->setFont(kNormalFontSmall);
    context->setFontColor(CColor{171, 155, 129, 255});
    context->drawString(IsOutput ? "OUT" : "IN", LabelRect, kCenterText, true);
    setDirty(false);
}

CMouseEventResult IOSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons.isLeftButton()) {
        beginEdit();
        // Must come before the call below, since onMouseMoved ignores moves while Dragging is
        // false.
        Dragging = true;
        return onMouseMoved(where, buttons);
    }
    // 2 and 0 are the output and input level's parameter numbers, as in
    // Editor::GetParameterIndexForControl.
    return PopUpContextMenu(this, RightClickMenu, where, HELP_LEVELS, IsOutput ? 2 : 0, false);
}

CMouseEventResult IOSlider::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton() || !Dragging) {
        return kMouseEventHandled;
    }
    const CRect& t = TrackRect;
    // The 6 is half the thumb's height. On a track 100 high, a pointer 50 above the bottom gives 2
    // * 44 / 88 = 1.
    return follow(this, static_cast<float>(2 * (t.bottom - 6 - where.y) / (t.getHeight() - 12)));
}

CMouseEventResult IOSlider::onMouseUp(CPoint&, const CButtonState&)
{
    Dragging = false;
    endEdit();
    return kMouseEventHandled;
}

// The index is clamped because draw uses it to index the colour tables and the context menu works
// out a parameter number from it.
LevelSlider::LevelSlider(CRect& size, IControlListener* listener, int tag, int soundIndex, bool highlighted,
                         ContextMenu* menu)
    : CControl(size, listener, tag),
      RightClickMenu(menu),
      SoundIndex(std::clamp(soundIndex, 0, 3)),
      Highlighted(highlighted),
      Thumb(new CBitmap(CResourceDescription(112)))
{
    value = 0;
}

// As with IOSlider, each field is copied by hand so that the shared bitmap gains a reference.
LevelSlider::LevelSlider(const LevelSlider& other)
    : CControl(other),
      IHighlightableControl(other),
      RightClickMenu(other.RightClickMenu),
      SoundIndex(other.SoundIndex),
      Highlighted(other.Highlighted),
      Thumb(share(other.Thumb))
{
}

LevelSlider::~LevelSlider()
{
    Thumb->forget();
}

void LevelSlider::setViewSize(const CRect& rect, bool invalid)
{
    CControl::setViewSize(rect, invalid);
    setMouseableArea(rect);
}

// Redraws only on a real change, so the editor can set the highlight of every strip without
// needless painting.
void LevelSlider::SetHighlight(bool on)
{
    if (Highlighted != on) {
        Highlighted = on;
        setDirty(true);
    }
}

void LevelSlider::draw(CDrawContext* context)
{
    const CRect& v = size;
    const CCoord cx = v.left + v.getWidth() / 2;
    fill(context, v, ControlBk);
    // The bar behind the groove shows the selection, in the bright or the dark shade of the same
    // sound.
    fill(context, CRect(cx - 6, v.top, cx + 6, v.bottom), Highlighted ? SoundCol[SoundIndex] : DarkSoundCol[SoundIndex]);
    fill(context, CRect(cx - 2, v.top + 5, cx + 2, v.bottom - 5), kBlackCColor);
    // The thumb is 16 high, which leaves the view's height less 16 for its travel.
    const CCoord y = std::trunc(v.bottom - std::trunc(value * (v.getHeight() - 16)) - 16 + 1);
    Thumb->draw(context, CRect(cx - 20, y, cx + 20, y + 16));
    setDirty(false);
}

CMouseEventResult LevelSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons.isLeftButton()) {
        beginEdit();
        return onMouseMoved(where, buttons);
    }
    return PopUpContextMenu(this, RightClickMenu, where, HELP_MIXER_LEVEL, SoundRecordParam(SoundIndex, LEVEL), true);
}

CMouseEventResult LevelSlider::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton()) {
        return CControl::onMouseMoved(where, buttons);
    }
    // Measured from the top, so it is subtracted from 1. In a view 116 high, a pointer 58 below
    // the top gives 1 - 50 / 100 = 0.5; the 8 is half the thumb.
    return follow(this, static_cast<float>(1 - (where.y - size.top - 8) / (size.getHeight() - 16)));
}

CMouseEventResult LevelSlider::onMouseUp(CPoint&, const CButtonState&)
{
    endEdit();
    return kMouseEventHandled;
}

MixSlider::MixSlider(CRect& size, IControlListener* listener, int tag, CFrame&, ContextMenu* menu)
    : CControl(size, listener, tag), RightClickMenu(menu), Thumb(new CBitmap(CResourceDescription(111)))
{
    value = 0;
}

MixSlider::MixSlider(const MixSlider& other)
    : CControl(other), RightClickMenu(other.RightClickMenu), Thumb(share(other.Thumb))
{
}

MixSlider::~MixSlider()
{
    Thumb->forget();
}

void MixSlider::setViewSize(const CRect& rect, bool invalid)
{
    CControl::setViewSize(rect, invalid);
    setMouseableArea(rect);
}

void MixSlider::draw(CDrawContext* context)
{
    const CRect& v = size;
    const CCoord w = v.getWidth();
    const CCoord h = v.getHeight();
    const CCoord cy = v.top + h / 2;
    fill(context, v, kNavy);
    fill(context, CRect(v.left + 50, cy - 3, v.right - 50, cy + 3), kGrooveEdge);
    fill(context, CRect(v.left + 51, cy - 2, v.right - 51, cy + 2), kGroove);
    // The travel is the width less two label areas of 50 and the thumb's 40. At width 340, value
    // 0.5 puts the thumb from 150 to 190.
    const CCoord x = std::trunc(v.left + 50 + std::trunc(value * (w - 140)));
    // The thumb is up to 20 high around the middle but stays a pixel inside the view: a height of
    // 30 gives 5 to 25, and a height of 16 gives 1 to 15.
    const CCoord top = v.top + std::max(1.0, std::trunc(h / 2 - 10));
    const CCoord bottom = std::min(std::trunc(v.bottom) - 1, std::trunc(std::trunc(v.top) + h / 2 + 10));
    Thumb->draw(context, CRect(x, top, x + 40, bottom));
    context->setFont(kNormalFontVeryBig);
    context->setFontColor(CColor{208, 190, 145, 255});
    context->drawString("DRY", CRect(v.left, v.top, v.left + 50, v.bottom), kCenterText, true);
    context->drawString("WET", CRect(v.right - 50, v.top, v.right, v.bottom), kCenterText, true);
    setDirty(false);
}

CMouseEventResult MixSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons.isLeftButton()) {
        beginEdit();
        return onMouseMoved(where, buttons);
    }
    return PopUpContextMenu(this, RightClickMenu, where, HELP_LEVELS, 1, false);
}

CMouseEventResult MixSlider::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton()) {
        return CControl::onMouseMoved(where, buttons);
    }
    // 70 is the label's 50 plus half the thumb. At width 340, a pointer at 170 gives 100 / 200 =
    // 0.5.
    return follow(this, static_cast<float>((where.x - size.left - 70) / (size.getWidth() - 140)));
}

CMouseEventResult MixSlider::onMouseUp(CPoint&, const CButtonState&)
{
    endEdit();
    return kMouseEventHandled;
}

ShuffleSlider::ShuffleSlider(CRect& size, IControlListener* listener, int tag, CFrame&, ContextMenu* menu)
    : CControl(size, listener, tag), RightClickMenu(menu), Thumb(new CBitmap(CResourceDescription(117)))
{
    value = 0;
}

ShuffleSlider::ShuffleSlider(const ShuffleSlider& other)
    : CControl(other), RightClickMenu(other.RightClickMenu), Thumb(share(other.Thumb))
{
}

ShuffleSlider::~ShuffleSlider()
{
    Thumb->forget();
}

void ShuffleSlider::setViewSize(const CRect& rect, bool invalid)
{
    CControl::setViewSize(rect, invalid);
    setMouseableArea(rect);
}

void ShuffleSlider::draw(CDrawContext* context)
{
    const CRect& v = size;
    const CCoord cy = v.top + v.getHeight() / 2;
    fill(context, v, CColor{95, 95, 95, 255});
    fill(context, CRect(v.left + 5, cy - 3, v.right - 5, cy + 3), CColor{180, 180, 180, 255});
    fill(context, CRect(v.left + 6, cy - 2, v.right - 6, cy + 2), kNavy);
    // The 17 is a margin of 5 at either end plus the thumb's 7. At width 117, value 0.5 places the
    // thumb from 55 to 62.
    const CCoord x = std::trunc(v.left + 5 + std::trunc(value * (v.getWidth() - 17)));
    Thumb->draw(context, CRect(x, v.top + 1, x + 7, v.bottom));
    setDirty(false);
}

CMouseEventResult ShuffleSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons.isLeftButton()) {
        beginEdit();
        return onMouseMoved(where, buttons);
    }
    return PopUpContextMenu(this, RightClickMenu, where, HELP_SHUFFLE, 4, false);
}

CMouseEventResult ShuffleSlider::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton()) {
        return CControl::onMouseMoved(where, buttons);
    }
    // 8 is the margin of 5 plus half the thumb, rounded down: at width 117, a pointer at 58 gives
    // 50 / 100 = 0.5.
    return follow(this, static_cast<float>((where.x - size.left - 8) / (size.getWidth() - 17)));
}

CMouseEventResult ShuffleSlider::onMouseUp(CPoint&, const CButtonState&)
{
    endEdit();
    return kMouseEventHandled;
}
