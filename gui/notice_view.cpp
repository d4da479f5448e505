/*
 * Darkens the window, draws a message box in its middle and closes on a click or key. The view
 * takes the frame's size once, at construction, and draw lays everything out from that rectangle.
 * Both input handlers pass the view to the frame's closeOverlay and report the event as handled.
 */
#include "gui/notice_view.h"

#include "gui/draw_context.h"
#include "gui/frame.h"

#include <algorithm>

NoticeView::NoticeView(CFrame* frame, const char* message) : CView(frame->getSize()), noticeFrame(frame), text(message)
{
}

void NoticeView::draw(CDrawContext* context)
{
    context->setFillColor(CColor{0, 0, 0, 150});
    context->drawRect(size, kDrawFilled);
    // The box is the text width plus 40, capped at 20 less than the view: in a view 300 wide, a
    // text of 250 gives min(280, 290) = 280.
    const CCoord width = std::min(size.getWidth() - 20, CDrawContext::measureString(kNormalFont, text.c_str()) + 40);
    CRect box(0, 0, width, 60);
    box.offset(size.left + (size.getWidth() - width) / 2, size.top + (size.getHeight() - 60) / 2);
    context->setFillColor(CColor{230, 230, 230, 255});
    context->setFrameColor(kBlackCColor);
    context->setLineWidth(1);
    context->drawRect(box, kDrawFilledAndStroked);
    context->setFont(kNormalFont);
    context->setFontColor(kBlackCColor);
    context->drawString(text.c_str(), CRect(box).setHeight(40), kCenterText);
    context->setFont(kNormalFontVerySmall);
    context->setFontColor(CColor{90, 90, 90, 255});
    context->drawString("Click to close", CRect(box.left, box.top + 36, box.right, box.bottom - 4), kCenterText);
    setDirty(false);
}

CMouseEventResult NoticeView::onMouseDown(CPoint&, const CButtonState&)
{
    noticeFrame->closeOverlay(this);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

int32_t NoticeView::onKeyDown(VstKeyCode&)
{
    noticeFrame->closeOverlay(this);
    return 1;
}
