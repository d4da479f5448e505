// The about overlay: the message box's translucent layer with a grey box holding the product
// title, the credits and a link to the web site, and an "OK" button that hides it. GUI thread only.
#pragma once

#include "editor/dialog_overlay.h"

class CFrame;
class CMultiLineTextLabel;
class CTextButton;
class CTextLabel;
class HyperlinkButton;

class AboutFrame : public DialogOverlay {
public:
    static constexpr const char* kTitle = "Tolvane VST plug-in v3.0.0";
    static constexpr const char* kCredits =
        "Sound engine and editor first written by the original Tolvane author\n"
        "Later versions by the Tolvane developers\n"
        "\n"
        "VST Plug-In Technology by Steinberg Media Technologies";

    AboutFrame(const CRect& size, CFrame* frame, CBitmap* background);
    ~AboutFrame() override = default;

    // OK (tag 0) hides the box; the link (tag 1) opens the web address and leaves it open.
    void valueChanged(CControl* control) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;

    CTextLabel* Title = nullptr;
    CMultiLineTextLabel* Credits = nullptr;
    CTextButton* OkButton = nullptr;
    HyperlinkButton* Link = nullptr;
};
