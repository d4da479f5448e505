#include "editor/message_dialog.h"

#include "controls/labels.h"
#include "gui/text_button.h"
#include "gui/text_label.h"

namespace {
constexpr CCoord kButtonWidth = 80;
constexpr CCoord kButtonHeight = 30;
constexpr CCoord kButtonGap = 5;
constexpr CCoord kBelowBox = 15;
constexpr CCoord kTextMargin = 40;
}

MessageDialogFrame::MessageDialogFrame(const CRect& size, CFrame*, CBitmap* background) : CViewContainer(size)
{
    setBackground(background);
    setBackgroundColor(kDialogLayerColour);
    Box = new CTextLabel(CRect(0, 0, 0.8 * size.getWidth(), 0.5 * size.getHeight()));
    Box->setBackColor(kDialogBoxColour);
    Box->setFrameColor(kDialogBoxFrameColour);
    addView(Box);
    Message = new MultiLineLabel(CRect(), nullptr, nullptr, 0);
    Message->setFont(kNormalFontBig);
    Message->setTransparency(true);
    addView(Message);
    OkButton = new CTextButton(CRect(), this, 0, "OK", CTextButton::kKickStyle);
    YesButton = new CTextButton(CRect(), this, 1, "Yes", CTextButton::kKickStyle);
    NoButton = new CTextButton(CRect(), this, 2, "No", CTextButton::kKickStyle);
    addView(OkButton);
    addView(YesButton);
    addView(NoButton);
    setViewSize(size, true);
    setVisible(false);
}

void MessageDialogFrame::ShowOkMessage(const char* text, CBaseObject* receiver)
{
    OkButton->setVisible(true);
    YesButton->setVisible(false);
    NoButton->setVisible(false);
    ShowMessage(receiver, text);
}

void MessageDialogFrame::ShowYesNoMessage(const char* text, CBaseObject* receiver)
{
    OkButton->setVisible(false);
    YesButton->setVisible(true);
    NoButton->setVisible(true);
    ShowMessage(receiver, text);
}

void MessageDialogFrame::ShowMessage(CBaseObject* receiver, const char* text)
{
    Receiver = receiver;
    Message->setText(text ? text : "");
    setVisible(true);
    invalid();
}

void MessageDialogFrame::valueChanged(CControl* control)
{
    // Taken first: the receiver may show the dialog again with a new receiver.
    CBaseObject* receiver = Receiver;
    Receiver = nullptr;
    setVisible(false);
    invalid();
    if (!receiver) {
        return;
    }
    switch (control->getTag()) {
    case 0:
        receiver->notify(this, kMsgOkButtonClicked);
        break;
    case 1:
        receiver->notify(this, kMsgYesButtonClicked);
        break;
    case 2:
        receiver->notify(this, kMsgNoButtonClicked);
        break;
    default:
        break;
    }
}

void MessageDialogFrame::setViewSize(const CRect& rect, bool invalidate)
{
    CViewContainer::setViewSize(rect, invalidate);
    if (!Box) {
        return;
    }
    const CCoord w = rect.getWidth();
    const CCoord h = rect.getHeight();
    CRect box = Box->getViewSize();
    box.moveTo((w - box.getWidth()) / 2, (h - box.getHeight()) / 2);
    Box->setViewSize(box, invalidate);
    Box->setMouseableArea(box);
    const CCoord y = box.bottom + kBelowBox;
    const CRect ok((w - kButtonWidth) / 2, y, (w - kButtonWidth) / 2 + kButtonWidth, y + kButtonHeight);
    OkButton->setViewSize(ok, invalidate);
    OkButton->setMouseableArea(ok);
    const CCoord x = (w - 2 * kButtonWidth - kButtonGap) / 2;
    const CRect yes(x, y, x + kButtonWidth, y + kButtonHeight);
    YesButton->setViewSize(yes, invalidate);
    YesButton->setMouseableArea(yes);
    const CRect no = CRect(yes).offset(kButtonWidth + kButtonGap, 0);
    NoButton->setViewSize(no, invalidate);
    NoButton->setMouseableArea(no);
    const CRect text(box.left, box.top + kTextMargin, box.right, box.bottom - kTextMargin);
    Message->setViewSize(text, invalidate);
    Message->setMouseableArea(text);
}

bool ShowQuestionDialog(const char*, const char*)
{
    return false;
}

void ShowInformationDialog(const char*, const char*) {}
