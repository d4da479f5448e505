// The editor's own message box: a translucent layer over the whole window with a grey box, a
// message of one or more lines, and an "OK" button or "Yes" and "No" buttons. The answer reaches
// the receiver through notify with one of the three message constants. GUI thread only.
#pragma once

#include "gui/control.h"
#include "gui/view_container.h"

class CFrame;
class CTextButton;
class CTextLabel;
class MultiLineLabel;

class MessageDialogFrame : public CViewContainer, public IControlListener {
public:
    static constexpr const char* kMsgOkButtonClicked = "kMsgOkButtonClicked";
    static constexpr const char* kMsgYesButtonClicked = "kMsgYesButtonClicked";
    static constexpr const char* kMsgNoButtonClicked = "kMsgNoButtonClicked";

    // size is the window's full rectangle; the box is sized from it once, for the dialog's life.
    MessageDialogFrame(const CRect& size, CFrame* frame, CBitmap* background);
    ~MessageDialogFrame() override = default;

    // Show the dialog and return at once; the receiver (may be null, never owned) hears the answer.
    // Showing it again replaces the text, the buttons and the receiver.
    void ShowOkMessage(const char* text, CBaseObject* receiver);
    void ShowYesNoMessage(const char* text, CBaseObject* receiver);
    void ShowMessage(CBaseObject* receiver, const char* text);

    void valueChanged(CControl* control) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;

    CTextLabel* Box = nullptr;
    MultiLineLabel* Message = nullptr;
    CTextButton* OkButton = nullptr;
    CTextButton* YesButton = nullptr;
    CTextButton* NoButton = nullptr;
    CBaseObject* Receiver = nullptr;
};

// Platform dialog hooks: a question box answers no and shows nothing; an information box does
// nothing. Any thread.
bool ShowQuestionDialog(const char* text, const char* title);
void ShowInformationDialog(const char* text, const char* title);

// The colours that the message box and the about box share.
inline constexpr CColor kDialogLayerColour{9, 5, 60, 215};
inline constexpr CColor kDialogBoxColour{95, 95, 95, 255};
inline constexpr CColor kDialogBoxFrameColour{142, 142, 142, 255};
