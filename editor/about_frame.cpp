/*
 * Builds the about overlay's texts, link and button once, then only shows, hides and lays them
 * out. The views start with empty rectangles, and setViewSize places them around the centred box.
 * The link and the button report to valueChanged, which tells them apart by tag.
 */
#include "editor/about_frame.h"

#include "controls/labels.h"
#include "editor/settings.h"
#include "gui/text_button.h"
#include "gui/text_label.h"
#include "platform/open_url.h"

namespace {
constexpr CCoord kStrip = 40;  // the title's and the link's height at the box's top and bottom
}

AboutFrame::AboutFrame(const CRect& size, CFrame*, CBitmap* background) : DialogOverlay(size, background)
{

    Title = new CTextLabel(CRect(), kTitle);
    // On the shared font: every user of the very big font draws bold from here on.
    kNormalFontVeryBig->setStyle(kBoldFace);
    Title->setFont(kNormalFontVeryBig);
    Title->setFontColor(CColor{175, 0, 0, 255});
    // Lets the grey box behind the text show through.
    Title->setTransparency(true);
    addView(Title);

    Credits = new CMultiLineTextLabel(CRect(), kCredits);
    Credits->setHoriAlign(kCenterText);
    Credits->setFont(kNormalFontBig);
    Credits->setTransparency(true);
    addView(Credits);

    Link = new HyperlinkButton(CRect(), this, 1, kProductWebAddress, nullptr, 0);
    Link->setFontColor(CColor{0, 0, 255, 255});
    Link->SetHighlightTextColor(CColor{255, 255, 255, 255});
    Link->setTransparency(true);
    addView(Link);

    OkButton = new CTextButton(CRect(), this, 0, "OK", CTextButton::kKickStyle);
    addView(OkButton);
    // Only after all four views exist, since setViewSize places each of them without a null check.
    setViewSize(size, true);
    setVisible(false);
}

// The tags are those given to the link and the button in the constructor.
void AboutFrame::valueChanged(CControl* control)
{
    switch (control->getTag()) {
    case 0:
        setVisible(false);
        invalid();
        break;
    case 1:
        OpenUrl(kProductWebAddress);
        break;
    default:
        break;
    }
}

void AboutFrame::setViewSize(const CRect& rect, bool invalidate)
{
    CViewContainer::setViewSize(rect, invalidate);
    // The layout starts from the box's rectangle, so without a box there is nothing to place.
    if (!Box) {
        return;
    }
    const CCoord w = rect.getWidth();
    const CRect box = CentreBox(rect, invalidate);
    // Centred on the overlay's width, 15 below the box: at width 600 the button runs from 260 to
    // 340.
    Place(OkButton, CRect((w - 80) / 2, box.bottom + 15, (w - 80) / 2 + 80, box.bottom + 45), invalidate);
    Place(Title, CRect(box.left, box.top, box.right, box.top + kStrip), invalidate);
    // The credits get what the two strips leave: 120 of a box 200 high.
    Place(Credits, CRect(box.left, box.top + kStrip, box.right, box.bottom - kStrip), invalidate);
    Place(Link, CRect(box.left, box.bottom - kStrip, box.right, box.bottom), invalidate);
}
