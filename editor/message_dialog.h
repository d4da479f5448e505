// The editor's own message box: a translucent layer over the whole window with a grey box, a
// message of one or more lines, and an "OK" button or "Yes" and "No" buttons. The answer reaches
// the receiver through notify with one of the three message constants. GUI thread only.
#pragma once

#include "editor/dialog_overlay.h"

class CFrame;
class CTextButton;
class MultiLineLabel;

class MessageDialogFrame : public DialogOverlay {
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
