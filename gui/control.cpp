/*
 * Keeps a control's value within its range and reports user gestures. Dirtiness follows from
 * comparing value with oldValue, so a change of value needs no explicit mark, and returning to the
 * drawn value before a redraw takes it back.
 */
#include "gui/control.h"

#include "gui/frame.h"

#include <algorithm>

CControl::CControl(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag)
{
    if (background) {
        setBackground(background);
    }
}

CControl::CControl(const CControl& other)
    : CView(other),
      listener(other.listener),
      tag(other.tag),
      value(other.value),
      oldValue(other.oldValue),
      vmin(other.vmin),
      vmax(other.vmax),
      defaultValue(other.defaultValue)
{
}

void CControl::setValue(float newValue)
{
    // std::clamp needs a low bound no greater than the high one, which may not hold while a range
    // is being set: with vmin 5 and vmax still 1, the upper bound becomes 5.
    value = std::clamp(newValue, vmin, std::max(vmin, vmax));
}

void CControl::setMin(float minimum)
{
    vmin = minimum;
    setValue(value);
}

void CControl::setMax(float maximum)
{
    vmax = maximum;
    setValue(value);
}

void CControl::valueChanged()
{
    if (listener) {
        listener->valueChanged(this);
    }
}

void CControl::beginEdit()
{
    // Nested calls are counted; just the step from 0 to 1 is reported.
    if (++editing != 1) {
        return;
    }
    if (listener) {
        listener->controlBeginEdit(this);
    }
    if (CFrame* frame = getFrame()) {
        frame->beginEdit(tag);
    }
}

void CControl::endEdit()
{
    if (editing == 0 || --editing != 0) {
        return;
    }
    // The reverse of the order in beginEdit, so the listener's calls enclose the editor's.
    if (CFrame* frame = getFrame()) {
        frame->endEdit(tag);
    }
    if (listener) {
        listener->controlEndEdit(this);
    }
}

void CControl::setDirty(bool state)
{
    CView::setDirty(state);
    if (!state) {
        oldValue = value;
    }
}

bool CControl::isDirty() const
{
    return CView::isDirty() || oldValue != value;
}

void CControl::removed(CViewContainer* parent)
{
    // A control leaving the window mid-gesture still closes the host's gesture, so the host never
    // waits for it; the listener may be going away with the window and is not called.
    if (editing > 0) {
        editing = 0;
        if (CFrame* frame = getFrame()) {
            frame->endEdit(tag);
        }
    }
    CView::removed(parent);
}
