/*
 * Shows a message over the window and passes the button pressed on to one receiver. The Show
 * methods choose the buttons, then store the receiver and make the overlay visible; a click
 * arrives in valueChanged, which closes the overlay and translates the button's tag into a
 * message. Receiver is a plain pointer, so it must stay alive until the answer or until another
 * call replaces it.
 */
#include "editor/message_dialog.h"

#include "controls/labels.h"
#include "gui/text_button.h"

namespace {
constexpr CCoord kButtonWidth = 80;
constexpr CCoord kButtonHeight = 30;
constexpr CCoord kButtonGap = 5;
constexpr CCoord kBelowBox = 15;
constexpr CCoord kTextMargin = 40;
}

// The children are created with empty rectangles and get their places from the setViewSize call,
// which therefore has to follow their creation. The dialog starts hidden.
MessageDialogFrame::MessageDialogFrame(const CRect& size, CFrame*, CBitmap* background)
    : DialogOverlay(size, background)
{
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

// Leaves the buttons as they were, so the two methods above set them first. A null text is shown
// as an empty message.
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
    // Clearing the receiver means one answer per showing: a further call before the next Show
    // finds none and sends nothing. Hiding also comes before notify, otherwise a dialog shown
    // again by the receiver would be closed at once.
    Receiver = nullptr;
    setVisible(false);
    invalid();
    if (!receiver) {
        return;
    }
    // The tags are those given to the buttons in the constructor: 0 OK, 1 Yes, 2 No.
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
    // Without a box there is nothing to arrange the message and buttons around, so only the
    // container is resized.
    if (!Box) {
        return;
    }
    const CCoord w = rect.getWidth();
    const CRect box = CentreBox(rect, invalidate);
    const CCoord y = box.bottom + kBelowBox;
    Place(OkButton, CRect((w - kButtonWidth) / 2, y, (w - kButtonWidth) / 2 + kButtonWidth, y + kButtonHeight),
          invalidate);
    // Centres Yes and No as a pair around the gap: at a width of 625, x is 230, Yes spans 230 to
    // 310 and No 315 to 395, leaving 230 on each side.
    const CCoord x = (w - 2 * kButtonWidth - kButtonGap) / 2;
    const CRect yes(x, y, x + kButtonWidth, y + kButtonHeight);
    Place(YesButton, yes, invalidate);
    Place(NoButton, CRect(yes).offset(kButtonWidth + kButtonGap, 0), invalidate);
    Place(Message, CRect(box.left, box.top + kTextMargin, box.right, box.bottom - kTextMargin), invalidate);
}

bool ShowQuestionDialog(const char*, const char*)
{
    return false;
}

void ShowInformationDialog(const char*, const char*) {}
