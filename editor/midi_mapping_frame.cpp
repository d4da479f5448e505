/*
 * Builds a panel of drop-down menus that edits a map from parameters to MIDI controllers. The
 * outer frame creates one nested frame per sound, and these read the map through their owner.
 * Values go from the map into the menus in ReadValues and back in WriteValues, which fills a local
 * copy and passes it to the writer callback, so the source map is only read here. Menu entries are
 * one higher than the stored numbers, which leaves entry 0 for -1, unassigned. Child views start
 * with empty rectangles, and setViewSize places them at the end of construction.
 */
#include "editor/midi_mapping_frame.h"

#include <cstdio>
#include <string>

#include "gui/option_menu.h"
#include "gui/text_button.h"
#include "gui/text_label.h"
#include "state/relaxed.h"

// clang-format off
const char* const StandardControllerDesc_v2[128] = {
    "Bank", "Mod", "Breath", "", "Pedal", "Porta", "Data", "Vol",  // 0..7
    "Bal", "", "Pan", "Exp", "Eff1", "Eff2", "", "",  // 8..15
    "Gen1", "Gen2", "Gen3", "Gen4", "", "", "", "",  // 16..23
    "", "", "", "", "", "", "", "",  // 24..31
    "BSel", "Mod", "Breath", "", "Pedal", "Porta", "Data", "Vol",  // 32..39
    "Bal", "", "Pan", "Exp", "Eff1", "Eff2", "", "",  // 40..47
    "", "", "", "", "", "", "", "",  // 48..55
    "", "", "", "", "", "", "", "",  // 56..63
    "", "", "", "", "", "", "Var", "Tmbre",  // 64..71
    "Rel", "Att", "Bright", "Snd6", "Snd7", "Snd8", "Snd9", "Snd10",  // 72..79
    "", "", "", "", "", "", "", "",  // 80..87
    "", "", "", "Effs", "Trem", "Chor", "Clst", "Phase",  // 88..95
    "", "", "", "", "", "", "", "",  // 96..103
    "", "", "", "", "", "", "", "",  // 104..111
    "", "", "", "", "", "", "", "",  // 112..119
    "", "", "", "", "", "", "", "",  // 120..127
};
// clang-format on

namespace {
constexpr CColor kPanelColour{9, 5, 60, 215};
constexpr CCoord kRowHeight = 30;
constexpr CCoord kInset = 3;
constexpr CCoord kButtonWidth = 60;

// Indexed like GlobalControl and GlobalMenus, so the captions have to stay in the order of the
// global parameter numbers; a swap here would label a menu with another parameter's name.
const char* const PARAM_CAPTIONS[kNumGlobalParams] = {"input volume", "dry/wet slider", "output volume",
                                                      "shuffle type", "shuffle amount", "pattern change"};
const char* const FIELD_CAPTIONS[kNumSoundParams] = {"volume", "pan",      "pan env.", "pitch", "pitch env.",
                                                     "filter", "length",   "oscillator", "feedback", "comb",
                                                     "compression"};

CTextLabel* Caption(const char* text, CHoriTxtAlign align)
{
    auto* label = new CTextLabel(CRect(), text);
    label->setTransparency(true);
    label->setHoriAlign(align);
    return label;
}

COptionMenu* ControllerMenu(IControlListener* listener, int tag)
{
    auto* menu = new COptionMenu(CRect(), listener, tag);
    menu->setFrameColor(kWhiteCColor);
    menu->setBackColor(kBlackCColor);
    FillOptionsMenuWithControllerDescriptions(menu);
    return menu;
}

// The menu entry of a stored controller number; numbers that drive nothing show as unassigned.
int32_t EntryOf(int32_t controlNum)
{
    // Stored -1 gives entry 0, "---"; 0 gives 1, "P-BEND"; 8 gives 9, "7 Vol", because two entries
    // stand before control change 0.
    return controlNum >= 0 && controlNum < kNumControllers ? controlNum + 1 : 0;
}

void Place(CView* view, const CRect& rect, bool invalid)
{
    view->setViewSize(rect, invalid);
    view->setMouseableArea(rect);
}
}  // namespace

void FillOptionsMenuWithControllerDescriptions(COptionMenu* menu)
{
    // These two entries have to come first and in this order, because EntryOf and the WriteValues
    // methods go by an entry's position and not by its text.
    menu->addEntry("---");
    menu->addEntry("P-BEND");
    for (int n = 0; n < 128; ++n) {
        menu->addEntry((std::to_string(n) + " " + StandardControllerDesc_v2[n]).c_str());
    }
}

// Reads the map through owner during construction, so the owner must have set its map pointer
// before it creates this frame; MidiMappingFrame does so in its initializer list.
MidiMappingSoundFrame::MidiMappingSoundFrame(const CRect& rect, MidiMappingFrame* owner, int soundIndex, CFrame*,
                                             CBitmap* bitmap)
    : CViewContainer(rect), Owner(owner), SoundIndex(soundIndex)
{
    setBackground(bitmap);
    setTransparency(true);
    char title[24];
    std::snprintf(title, sizeof title, "SOUND %d", soundIndex + 1);
    Title = Caption(title, kCenterText);
    addView(Title);
    for (int f = 0; f < kNumSoundParams; ++f) {
        Labels[f] = Caption(FIELD_CAPTIONS[f], kRightText);
        addView(Labels[f]);
        Menus[f] = ControllerMenu(this, f);
        addView(Menus[f]);
    }
    ReadValues();
    setViewSize(rect);
}

void MidiMappingSoundFrame::ReadValues()
{
    const ExternalMIDIMap_v2& map = *Owner->GetMidiMap();
    for (int f = 0; f < kNumSoundParams; ++f) {
        Menus[f]->setCurrent(EntryOf(Relaxed(map.SoundControl[SoundIndex][f])));
    }
}

// Fills only this sound's row of the caller's map. The subtraction undoes EntryOf, so entry 0
// becomes -1; a stored number that was out of range is shown as entry 0 and therefore also comes
// back as -1.
void MidiMappingSoundFrame::WriteValues(ExternalMIDIMap_v2& map) const
{
    for (int f = 0; f < kNumSoundParams; ++f) {
        map.SoundControl[SoundIndex][f] = Menus[f]->getCurrentIndex(true) - 1;
    }
}

void MidiMappingSoundFrame::Clear()
{
    for (COptionMenu* menu : Menus) {
        menu->setCurrent(0);
    }
}

void MidiMappingSoundFrame::PopUpParamMenu(int field)
{
    if (field >= 0 && field < kNumSoundParams) {
        Menus[field]->popup();
    }
}

void MidiMappingSoundFrame::setViewSize(const CRect& rect, bool invalid)
{
    CViewContainer::setViewSize(rect, invalid);
    // Before the constructor has added views, Title, Labels and Menus hold null, so only the
    // container itself is resized.
    if (getNbViews() > 0) {
        const CCoord w = rect.getWidth();
        const CCoord h = rect.getHeight();
        // The title takes a twelfth of the height and the eleven fields share the rest, which
        // makes twelve equal rows: a height of 360 gives 30 for the title and 330 / 11 = 30 per
        // field.
        const CCoord t = h / 12;
        const CCoord r = (h - t) / kNumSoundParams;
        Title->setViewSize(CRect(0, 0, w, t), invalid);
        for (int f = 0; f < kNumSoundParams; ++f) {
            const CCoord y = t + f * r;
            Labels[f]->setViewSize(CRect(0, y, w / 2, y + r), invalid);
            Place(Menus[f], CRect(w / 2 + kInset, y + kInset, w - kInset, y + r - kInset), invalid);
        }
    }
    setMouseableArea(rect);
}

MidiMappingFrame::MidiMappingFrame(const CRect& rect, const ExternalMIDIMap_v2* map, MapWriter writer, CFrame* frame,
                                   CBitmap* bitmap)
    : CViewContainer(rect), Map(map), Writer(std::move(writer))
{
    setBackground(bitmap);
    setBackgroundColor(kPanelColour);
    setMouseEnabled(true);

    ChannelLabel = Caption("MIDI INPUT CHANNEL", kCenterText);
    addView(ChannelLabel);
    ChannelMenu = new COptionMenu(CRect(), this, kChannelTag);
    ChannelMenu->setFrameColor(kWhiteCColor);
    ChannelMenu->setBackColor(kBlackCColor);
    // Position carries the meaning here too: entry 0 is stored as -1 and entry n as n - 1, so
    // channel 10 is stored as 9.
    ChannelMenu->addEntry("<off>");
    for (int n = 1; n <= 16; ++n) {
        ChannelMenu->addEntry(std::to_string(n).c_str());
    }
    addView(ChannelMenu);

    for (int k = 0; k < kNumSoundRows; ++k) {
        SoundFrames[k] = new MidiMappingSoundFrame(CRect(), this, k, frame, nullptr);
        addView(SoundFrames[k]);
    }
    for (int i = 0; i < kNumGlobalParams; ++i) {
        GlobalLabels[i] = Caption(PARAM_CAPTIONS[i], kRightText);
        addView(GlobalLabels[i]);
        // Tags 0 to 5 stay below kChannelTag, so valueChanged cannot take one of these menus for a
        // button.
        GlobalMenus[i] = ControllerMenu(this, i);
        addView(GlobalMenus[i]);
    }
    ClearButton = new CTextButton(CRect(), this, kClearTag, "Clear all");
    CancelButton = new CTextButton(CRect(), this, kCancelTag, "Cancel");
    OkButton = new CTextButton(CRect(), this, kOkTag, "OK");
    addView(ClearButton);
    addView(CancelButton);
    addView(OkButton);

    ReadValues();
    setViewSize(rect);
}

void MidiMappingFrame::ReadValues()
{
    for (MidiMappingSoundFrame* sound : SoundFrames) {
        sound->ReadValues();
    }
    for (int i = 0; i < kNumGlobalParams; ++i) {
        GlobalMenus[i]->setCurrent(EntryOf(Relaxed(Map->GlobalControl[i])));
    }
    const int32_t channel = Relaxed(Map->Channel);
    ChannelMenu->setCurrent(channel >= 0 && channel < 16 ? channel + 1 : 0);
}

void MidiMappingFrame::WriteValues()
{
    ExternalMIDIMap_v2 map;
    // Starting from the current map keeps whatever has no menu here, and the writer gets one
    // complete map instead of a series of single changes.
    CopyRelaxed(map, *Map);
    for (const MidiMappingSoundFrame* sound : SoundFrames) {
        sound->WriteValues(map);
    }
    for (int i = 0; i < kNumGlobalParams; ++i) {
        map.GlobalControl[i] = GlobalMenus[i]->getCurrentIndex(true) - 1;
    }
    map.Channel = ChannelMenu->getCurrentIndex(true) - 1;
    // An empty std::function would throw when called, so without a writer the choices are simply
    // not stored.
    if (Writer) {
        Writer(map);
    }
}

void MidiMappingFrame::Clear()
{
    for (MidiMappingSoundFrame* sound : SoundFrames) {
        sound->Clear();
    }
    for (COptionMenu* menu : GlobalMenus) {
        menu->setCurrent(0);
    }
    ChannelMenu->setCurrent(0);
}

void MidiMappingFrame::Show()
{
    ReadValues();
    setVisible(true);
    invalid();
}

void MidiMappingFrame::PopUpParamMenu(int paramNum)
{
    if (paramNum < 0 || paramNum >= kNumParams) {
        return;
    }
    if (paramNum < kNumGlobalParams) {
        GlobalMenus[paramNum]->popup();
        return;
    }
    SoundFrames[SoundRowOf(paramNum)]->PopUpParamMenu(SoundFieldOf(paramNum));
}

void MidiMappingFrame::valueChanged(CControl* control)
{
    switch (control->getTag()) {
    case kClearTag:
        Clear();
        break;
    case kOkTag:
        // OK stores first and then falls through to the hiding that Cancel does. Cancel leaves the
        // menus as they are; it is the reread in Show that discards the abandoned choices.
        WriteValues();
        [[fallthrough]];
    case kCancelTag:
        setVisible(false);
        invalid();
        break;
    default:
        break;
    }
}

void MidiMappingFrame::setViewSize(const CRect& rect, bool invalid)
{
    CViewContainer::setViewSize(rect, invalid);
    if (getNbViews() > 0) {
        const CCoord w = rect.getWidth();
        const CCoord h = rect.getHeight();
        ChannelLabel->setViewSize(CRect(0, 0, 150, kRowHeight), invalid);
        Place(ChannelMenu, CRect(153, kInset, 207, kRowHeight - kInset), invalid);
        for (int k = 0; k < kNumSoundRows; ++k) {
            // Neighbouring columns compute their common edge with the same expression, so no gap
            // opens between them. The 3 * kRowHeight left free below holds two rows of global
            // menus and the buttons.
            Place(SoundFrames[k], CRect(k * w / 4, kRowHeight, (k + 1) * w / 4, h - 3 * kRowHeight), invalid);
        }
        for (int i = 0; i < kNumGlobalParams; ++i) {
            // Three cells per row, with the caption in the left half and the menu in the right.
            // With w = 600 and h = 480, i = 4 gives x = 200 and y = 420, so the caption spans 200
            // to 300 and the menu 303 to 397.
            const CCoord x = (i % 3) * w / 3;
            const CCoord y = h - 3 * kRowHeight + (i / 3) * kRowHeight;
            GlobalLabels[i]->setViewSize(CRect(x, y, x + w / 6, y + kRowHeight), invalid);
            Place(GlobalMenus[i], CRect(x + w / 6 + kInset, y + kInset, x + w / 3 - kInset, y + kRowHeight - kInset),
                  invalid);
        }
        const CCoord top = h - kRowHeight + kInset;
        const CCoord bottom = h - kInset;
        Place(ClearButton, CRect(kInset, top, kInset + kButtonWidth, bottom), invalid);
        Place(CancelButton, CRect(w - 2 * kButtonWidth - 2 * kInset, top, w - kButtonWidth - 2 * kInset, bottom),
              invalid);
        Place(OkButton, CRect(w - kButtonWidth - kInset, top, w - kInset, bottom), invalid);
    }
    setMouseableArea(rect);
}
