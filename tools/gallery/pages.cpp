/*
 * Fills a frame with sample controls for the gallery: either the editor window's widgets, placed
 * by a WindowLayout, or a fixed sheet of toolkit views. The caller asks GalleryPageSize for the
 * frame's size, opens the frame and then calls BuildGalleryPage, which picks the page; some views
 * open popups or receive mouse input while the page is being built. Views are handed over to the
 * frame with addView. Controls that report changes do so to one static listener, which outlasts
 * the frame.
 */
#include "tools/gallery/pages.h"

#include "tools/gallery/pane_pages.h"

#include "controls/buttons.h"
#include "controls/int_adjuster.h"
#include "controls/knob.h"
#include "controls/labels.h"
#include "controls/menus.h"
#include "controls/palette.h"
#include "controls/sliders.h"
#include "editor/layout.h"
#include "gui/bitmap.h"
#include "gui/option_menu.h"
#include "gui/text_button.h"
#include "gui/text_edit.h"

#include <memory>

namespace {
// Hears the controls so that they behave as they will in the editor; changes are not kept.
class Listener : public IControlListener {
public:
    // Nothing else answers a change here, so the control is marked for redrawing to show its new
    // value.
    void valueChanged(CControl* control) override { control->setDirty(true); }
};

Listener listener;

// Callers only borrow the result, and pass the same menu to many controls.
ContextMenu* sharedMenu(CFrame& frame)
{
    // Lives as long as the frame: kept as a hidden child so that the frame releases it.
    auto* menu = new ContextMenu(CRect(), &listener, 21);
    menu->setVisible(false);
    frame.addView(menu);
    return menu;
}

void windowPage(CFrame& frame, const WindowLayout& at)
{
    auto* background = new CBitmap(CResourceDescription(at.BackgroundId));
    frame.setBackground(background);
    // The frame holds its own reference by now, so the one from new can go.
    background->forget();
    ContextMenu* menu = sharedMenu(frame);

    for (int i = 0; i < kNumTopMenus; ++i) {
        CRect r = kTopMenus[i].Rect;
        auto* item = new MyOptionMenu(r, &listener, 8 + i, kTopMenus[i].Title, true, 0, nullptr, HELP_GENERAL, 0, false);
        item->addEntry("Entry");
        frame.addView(item);
    }
    const auto adjuster = [&](const CRect& r, int tag, int minimum, int maximum, const char* plural,
                              const char* singular, int width, int value) {
        auto* control = new IntAdjuster(r, &listener, tag, minimum, maximum, "", nullptr, plural, singular, width, IA_PLAIN,
                                        menu, HELP_TEMPO, -1, false);
        control->setValue(static_cast<float>(value));
        frame.addView(control);
    };
    // These ranges are the ones ParsePatternSource accepts: up to 16 beats, up to 8 steps per beat
    // and a tempo of 30 to 250.
    adjuster(at.BeatsAdjuster, 2, 1, 16, " Beats", " Beat", 50, 4);
    adjuster(at.StepsAdjuster, 1, 1, 8, " Substeps", " Substep", 65, 4);
    adjuster(at.BPMAdjuster, 3, 30, 250, " BPM", " BPM", 46, 120);
    auto* sync = new CheckBox(at.HostSyncBox, &listener, 4, "Host Sync", menu, HELP_TEMPO, false);
    sync->SetColor(ControlBk, ControlBk, kWhiteCColor);
    sync->MySetValue(true);
    frame.addView(sync);

    CRect in = at.InLevelSlider;
    CRect out = at.OutLevelSlider;
    auto* inSlider = new IOSlider(in, &listener, 5, false, menu);
    auto* outSlider = new IOSlider(out, &listener, 6, true, menu);
    inSlider->setValue(1.f);
    outSlider->setValue(1.4f);
    frame.addView(inSlider);
    frame.addView(outSlider);
    CRect mixRect = at.MixControl;
    auto* mix = new MixSlider(mixRect, &listener, 0, frame, menu);
    mix->setValue(0.7f);
    frame.addView(mix);
    CRect shuffleMenuRect = at.ShuffleMenu;
    auto* shuffleMenu = new MyOptionMenu(shuffleMenuRect, &listener, 15, "Shuffle", true, 0, menu, HELP_SHUFFLE, 3, false);
    frame.addView(shuffleMenu);
    CRect shuffleRect = at.ShuffleControl;
    auto* shuffle = new ShuffleSlider(shuffleRect, &listener, 16, frame, menu);
    shuffle->setValue(0.3f);
    frame.addView(shuffle);
    CRect patternRect = at.PatternMenu;
    frame.addView(new MyOptionMenu(patternRect, &listener, 17, "1: Basic Rock", true, 0, menu, HELP_PATTERN, 5, false));
    auto* prev = new SpinButton(at.PrevPatternButton, &listener, 19, true, menu, HELP_PATTERN, 5);
    auto* next = new SpinButton(at.NextPatternButton, &listener, 20, false, menu, HELP_PATTERN, 5);
    // Only the next button is enabled, in keeping with the menu showing pattern 1, which has none
    // before it.
    next->Enable(true);
    frame.addView(prev);
    frame.addView(next);

    // The size is told by address, so at must be the very object that LayoutFor returns, as
    // BuildGalleryPage passes it; a copy of the large layout would count as small. The panes come
    // last because AddPanes finishes by sending mouse events through the frame.
    AddPanes(frame, at, &at == &LayoutFor(1), menu);
}

// Frames, fills, ellipses, points and lines of several widths and styles.
class Primitives : public CView {
public:
    using CView::CView;
    // Colours, line width, style and mode stay set on the context from one call to the next, so
    // the order of the steps matters. Coordinates count from the view's top left corner and fit
    // the 280 by 100 view that toolkitPage makes.
    void draw(CDrawContext* context) override
    {
        context->setFillColor(CColor{28, 28, 38, 255});
        context->drawRect(size, kDrawFilled);
        const CCoord x = size.left;
        const CCoord y = size.top;
        context->setLineWidth(1);
        context->setFrameColor(kWhiteCColor);
        context->drawRect(CRect(x + 10, y + 10, x + 50, y + 40), kDrawStroked);
        context->setFillColor(SoundCol[2]);
        context->drawRect(CRect(x + 60, y + 10, x + 100, y + 40), kDrawFilledAndStroked);
        context->setFillColor(LightSoundCol[3]);
        context->drawEllipse(CRect(x + 110, y + 10, x + 140, y + 40), kDrawFilled);
        context->setLineWidth(3);
        context->setFrameColor(SoundCol[1]);
        context->drawEllipse(CRect(x + 150, y + 10, x + 180, y + 40), kDrawStroked);
        for (int i = 0; i < 10; ++i) {
            context->drawPoint(CPoint(x + 195 + 3 * i, y + 25), kWhiteCColor);
        }
        // Back from the ring's width of 3, or the lines below would be thick too.
        context->setLineWidth(1);
        context->setFrameColor(kWhiteCColor);
        context->drawLine(CPoint(x + 10, y + 55), CPoint(x + 270, y + 55));
        context->setLineStyle(kLineOnOffDash);
        context->drawLine(CPoint(x + 10, y + 65), CPoint(x + 270, y + 65));
        // Ends the dash pattern, which would otherwise carry over to the slanted lines.
        context->setLineStyle(kLineSolid);
        CPoint from(x + 10, y + 90);
        CPoint to(x + 90, y + 72);
        DrawThickLine(context, from, to, 3, SoundCol[0]);
        context->setDrawMode(kAntiAliasing);
        context->drawLine(CPoint(x + 100, y + 90), CPoint(x + 180, y + 72));
        // Smoothing applies to the one slanted line above and is switched off again for the rest.
        context->setDrawMode(kAliasing);
        context->setFont(kNormalFontSmall);
        context->setFontColor(kWhiteCColor);
        context->drawString("left", CRect(x + 190, y + 70, x + 270, y + 80), kLeftText);
        context->drawString("right", CRect(x + 190, y + 82, x + 270, y + 92), kRightText);
        // The view is up to date now; a flag left set would ask for another drawing.
        setDirty(false);
    }
};

// Places views by fixed coordinates within the 620 by 468 frame that GalleryPageSize gives for
// this page. Tags repeat, as 1 does for Yes and the link, which works because Listener never looks
// at them.
void toolkitPage(CFrame& frame)
{
    frame.setBackgroundColor(CColor{40, 40, 52, 255});
    const auto caption = [&frame](const CRect& r, const char* text) {
        auto* label = new CTextLabel(r, text);
        label->setTransparency(true);
        label->setFontColor(CColor{171, 155, 129, 255});
        label->setHoriAlign(kLeftText);
        frame.addView(label);
    };
    caption(CRect(20, 10, 600, 26), "CTextLabel, CTextButton, CTextEdit, PopupNameEdit (open for typing)");
    auto* label = new CTextLabel(CRect(20, 30, 200, 50), "A plain label");
    label->setBackColor(ControlBk);
    label->setFrameColor(kBlackCColor);
    frame.addView(label);
    auto* shadow = new CTextLabel(CRect(210, 30, 400, 50), "Shadowed text", nullptr, kShadowText);
    shadow->setFont(kNormalFontBig);
    shadow->setBackColor(CColor{60, 60, 80, 255});
    shadow->setShadowColor(kBlackCColor);
    frame.addView(shadow);
    frame.addView(new CTextButton(CRect(20, 60, 100, 90), &listener, 0, "OK"));
    frame.addView(new CTextButton(CRect(110, 60, 190, 90), &listener, 1, "Yes"));
    auto* edit = new CTextEdit(CRect(210, 65, 400, 85), &listener, 2, "Pattern name");
    edit->setBackColor(CColor{20, 20, 30, 255});
    frame.addView(edit);
    CRect renameRect(410, 65, 600, 85);
    auto* rename = new PopupNameEdit(renameRect, &listener, 18, nullptr);
    rename->setText("Pattern being renamed");
    rename->setBackColor(CColor{20, 20, 30, 255});
    frame.addView(rename);
    // Comes after setText and addView, so the field opens with its text in place and already
    // inside the frame.
    rename->popup();

    caption(CRect(20, 100, 600, 116), "CMultiLineTextLabel, MultiLineLabel, HyperlinkButton");
    auto* credits = new CMultiLineTextLabel(CRect(20, 120, 200, 190), "Lines from the top\nof a multi-line label\n"
                                                                       "cut at line breaks");
    credits->setBackColor(CColor{200, 200, 200, 255});
    credits->setFontColor(kBlackCColor);
    frame.addView(credits);
    auto* message = new MultiLineLabel(CRect(210, 120, 400, 190), "A message of\nseveral lines,\ncentred as a block",
                                       nullptr, 0);
    message->setFont(kNormalFontBig);
    message->setBackColor(CColor{128, 128, 128, 255});
    frame.addView(message);
    auto* link = new HyperlinkButton(CRect(410, 140, 600, 170), &listener, 1, "www.example.org", nullptr, 0);
    link->setFontColor(kBlueCColor);
    link->setBackColor(CColor{220, 220, 230, 255});
    frame.addView(link);

    caption(CRect(20, 200, 300, 216), "COptionMenu, with its list open");
    auto* menu = new COptionMenu(CRect(20, 220, 180, 236), &listener, 4);
    menu->setBackColor(ControlBk);
    for (const char* entry : {"Small <-", "Large", "-", "Help", "About..."}) {
        menu->addEntry(entry);
    }
    menu->setCurrent(0);
    frame.addView(menu);
    auto* controllers = new COptionMenu(CRect(220, 220, 380, 236), &listener, 5);
    for (int i = 0; i < 130; ++i) {
        // Entry 0 is the pitch bend and entry i is controller i - 1, so entry 1 reads CC 0 and the
        // last, 129, reads CC 128. The temporary string lives until addEntry returns.
        controllers->addEntry(i == 0 ? "Pitch bend" : ("CC " + std::to_string(i - 1)).c_str());
    }
    controllers->setCurrent(0);
    controllers->setBackColor(ControlBk);
    frame.addView(controllers);
    // The point is the lower left corner of the menu's own rectangle, so the list opens right
    // beneath it.
    menu->popup(&frame, CPoint(20, 236));

    caption(CRect(20, 330, 300, 346), "CDrawContext primitives");
    frame.addView(new Primitives(CRect(20, 350, 300, 450)));

    caption(CRect(320, 330, 600, 346), "Palette: sound, dark, light, very light, saturated");
    auto* palette = new CViewContainer(CRect(320, 350, 600, 450));
    palette->setBackgroundColor(ControlBk);
    frame.addView(palette);
    // In the order in which the caption above names them.
    const CColor* rows[5] = {SoundCol, DarkSoundCol, LightSoundCol, VeryLightSoundCol, SaturatedSoundCol};
    for (int row = 0; row < 5; ++row) {
        for (int s = 0; s < 4; ++s) {
            // Positions count from the palette's corner, not the frame's. Columns are 66 apart and
            // rows 19, each swatch 60 by 16, so the last one ends at 268, 98 inside the
            // container's 280 by 100.
            auto* swatch = new CViewContainer(CRect(10 + s * 66, 6 + row * 19, 70 + s * 66, 22 + row * 19));
            swatch->setBackgroundColor(rows[row][s]);
            palette->addView(swatch);
        }
    }
}
}

// Other names must be refused before the two functions below are called, as both would treat them
// as the small page.
bool IsGalleryPage(const std::string& name)
{
    return name == "small" || name == "large" || name == "toolkit";
}

CRect GalleryPageSize(const std::string& name)
{
    if (name == "large") {
        return LayoutFor(1).Window;
    }
    return name == "toolkit" ? CRect(0, 0, 620, 468) : LayoutFor(0).Window;
}

void BuildGalleryPage(const std::string& name, CFrame& frame)
{
    if (name == "toolkit") {
        toolkitPage(frame);
    } else {
        windowPage(frame, LayoutFor(name == "large" ? 1 : 0));
    }
}
