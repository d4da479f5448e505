/*
 * Builds the pane's controls and carries values between them, the host and the selected sound's
 * record. A control's tag ties everything together: it indexes the layout, picks the adjuster's
 * spec and tells valueChanged which setting was edited. Automated settings are scaled to 0..1 and
 * handed to the owner, and their display returns through setParameter; the others are stored in
 * the record at once. AllValuesChanged reloads everything for the selected sound and needs all
 * controls to exist, so the constructor runs it last.
 */
#include "editor/sound_edit_pane.h"

#include "controls/buttons.h"
#include "controls/int_adjuster.h"
#include "controls/menus.h"
#include "controls/palette.h"
#include "editor/envelope.h"
#include "editor/layout.h"
#include "editor/pane_owner.h"
#include "state/parameter_layout.h"
#include "state/relaxed.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The adjusters, by tag from kLevel: what they show and, for those that are parameters, their
// sound field. A parameter's value is (value - Min) / (Max - Min).
struct AdjusterSpec {
    // Max must be greater than Min for a parameter, since valueChanged divides by their
    // difference.
    int Min;
    int Max;
    const char* Caption;
    const char* Caption2;
    const char* Plural;
    const char* Singular;
    int ValueWidth;
    IntAdjusterType Kind;
    HelpIDEnum Help;
    int Field;  // -1: not a parameter
    // Points to the record's member, which holds the setting in the adjuster's own units, so
    // AllValuesChanged can load it without scaling.
    int32_t SoundData_v2::*Value;
};

// Rows must follow the Tag order from kLevel (9) to kPitchEnvRange (20), because SpecOf looks them
// up by tag - kLevel: kPitch is 11 and takes row 2. A tag inserted in the middle needs its row at
// the same place.
constexpr AdjusterSpec kAdjusters[SoundEditPane::kNumAdjusters] = {
    {0, 100, "vol", "", "%", "%", 60, IA_PLAIN, HELP_SOUND_LEVEL, LEVEL, &SoundData_v2::Level},
    {-100, 100, "pan", "", "", "", 60, IA_PLAIN, HELP_SOUND_PAN, PAN, &SoundData_v2::Pan},
    {0, 119, "pitch", "", "", "", 60, IA_NOTE, HELP_SOUND_PITCH, PITCH, &SoundData_v2::Pitch},
    {-50, 50, "fine tune", "", " cents", " cents", 60, IA_PLAIN, HELP_SOUND_PITCH, -1, &SoundData_v2::FineTune},
    {0, 100, "filter", "width", "%", "%", 60, IA_PLAIN, HELP_SOUND_FILTER, FILTER, &SoundData_v2::Filter},
    {0, 100, "osc level", "", "%", "%", 50, IA_PLAIN, HELP_SOUND_OSC, OSCILLATOR, &SoundData_v2::OscLevel},
    {0, 4000, "length", "", " beats", " beat", 70, IA_THOUSANDTHS, HELP_SOUND_LENGTH, LENGTH, &SoundData_v2::Length},
    {0, 99, "feedback", "", "%", "%", 50, IA_PLAIN, HELP_SOUND_FEEDBACK, FEEDBACK, &SoundData_v2::FeedBack},
    {0, 99, "comb", "", "%", "%", 40, IA_PLAIN, HELP_SOUND_COMB, COMB, &SoundData_v2::Comb},
    {0, 99, "compression", "", "%", "%", 40, IA_PLAIN, HELP_SOUND_COMPRESSION, COMPRESS, &SoundData_v2::Compress},
    {0, 100, "env range", "", "%", "%", 50, IA_PLAIN, HELP_SOUND_PAN, PAN_ENV, &SoundData_v2::PanEnvAmount},
    {0, 48, "env range", "", " s/tones", " s/tone", 54, IA_SEMITONES, HELP_SOUND_PITCH, PITCH_ENV,
     &SoundData_v2::PitchEnvAmount},
};

// Construction order of the adjusters (the order they join the pane).
constexpr int kAdjusterOrder[SoundEditPane::kNumAdjusters] = {
    SoundEditPane::kLevel,    SoundEditPane::kPan,      SoundEditPane::kPanEnvRange, SoundEditPane::kPitch,
    SoundEditPane::kFineTune, SoundEditPane::kPitchEnvRange, SoundEditPane::kFilter, SoundEditPane::kOscLevel,
    SoundEditPane::kLength,   SoundEditPane::kFeedBack, SoundEditPane::kComb,        SoundEditPane::kCompression,
};

// The position in this list is both the menu entry and the stored oscillator type, so it must keep
// the order of the OSC_ values. The last entry starts a file choice instead of naming a waveform.
const char* const kOscNames[] = {"SINE", "SQUARE", "SAW", "NOISE", "LOAD .WAV"};

// Does no range check; callers either test IsAdjuster first or loop over the adjuster tags.
const AdjusterSpec& SpecOf(int tag)
{
    return kAdjusters[tag - SoundEditPane::kLevel];
}

bool IsAdjuster(int tag)
{
    return tag >= SoundEditPane::kLevel && tag <= SoundEditPane::kPitchEnvRange;
}

// The envelope whose edge label shows a field, or -1.
int EnvelopeLabelling(int field)
{
    switch (field) {
        case LEVEL: return ENV_LEVEL;
        case PITCH_ENV: return ENV_PITCH;
        case FILTER: return ENV_FILTER;
        default: return -1;
    }
}

}  // namespace

SoundEditPane::SoundEditPane(const CRect& size, ExternalStateData_v2* state, ContextMenu* menu, PaneOwner* owner)
    : CViewContainer(size), RightClickMenu(menu), ExternalState(state), Owner(owner)
{
    setTransparency(true);
    const SoundPaneLayout& layout = SoundPaneLayoutFor(Relaxed(state->WindowSize));
    const int selected = SelectedSound();
    for (int i = 0; i < kNumSounds; ++i) {
        CRect r = layout.Controls[kFirstNameTab + i];
        NameTabs[i] = new SoundNameEdit(r, this, kFirstNameTab + i, i, true, i == selected, menu);
        NameTabs[i]->setText(state->Sounds[i].Name);
        addView(NameTabs[i]);
    }
    for (int e = 0; e < kNumEnvelopes; ++e) {
        // Adding e to HELP_SOUND_LEVEL requires the help ids to run in the same order as the
        // envelopes.
        EnvelopeViews[e] = new Envelope(layout.Controls[kFirstEnvelope + e], this, kFirstEnvelope + e, state,
                                        static_cast<EnvelopeEnum>(e), menu, HELP_SOUND_LEVEL + e);
        addView(EnvelopeViews[e]);
    }
    for (int tag : kAdjusterOrder) {
        const AdjusterSpec& a = SpecOf(tag);
        Adjusters[tag - kLevel] = new IntAdjuster(layout.Controls[tag], this, tag, a.Min, a.Max, a.Caption, a.Caption2,
                                                  a.Plural, a.Singular, a.ValueWidth, a.Kind, menu, a.Help, -1, true);
        addView(Adjuster(tag));
    }
    for (int o = 0; o < 2; ++o) {
        CRect r = layout.Controls[kFirstOscMenu + o];
        OscMenus[o] = new MyOptionMenu(r, this, kFirstOscMenu + o, "", true, o == 0 ? 50 : 0, menu, HELP_SOUND_OSC,
                                       -1, true);
        for (const char* name : kOscNames) {
            OscMenus[o]->addEntry(name);
        }
        addView(OscMenus[o]);
    }
    InvertBox = new CheckBox(layout.Controls[kInvert], this, kInvert, "invert ", menu, HELP_SOUND_OSC, true);
    addView(InvertBox);
    AllValuesChanged();
}

int SoundEditPane::SelectedSound() const
{
    // The result indexes the sound records, the tabs and the colour tables, so a stored value out
    // of range is pulled in: -1 becomes 0 and 7 becomes 3.
    return std::clamp(Relaxed(ExternalState->SelectedSound), 0, kNumSounds - 1);
}

// Refers to the live record of the sound selected at the time of the call; a reference kept across
// a selection change would still point to the former sound.
SoundData_v2& SoundEditPane::Selected() const
{
    return ExternalState->Sounds[SelectedSound()];
}

// Covers each tag from 0 to kInvert without a gap. ApplyLayout dereferences the result unchecked,
// so a new tag needs a branch here as well as a place in the layout.
CControl* SoundEditPane::ControlOf(int tag) const
{
    if (tag >= kFirstNameTab && tag < kFirstNameTab + kNumSounds) {
        return NameTabs[tag - kFirstNameTab];
    }
    if (tag >= kFirstEnvelope && tag < kFirstEnvelope + kNumEnvelopes) {
        return EnvelopeViews[tag - kFirstEnvelope];
    }
    if (IsAdjuster(tag)) {
        return Adjuster(tag);
    }
    if (tag == kFirstOscMenu || tag == kFirstOscMenu + 1) {
        return OscMenus[tag - kFirstOscMenu];
    }
    return tag == kInvert ? InvertBox : nullptr;
}

int SoundEditPane::getParameterIndex(int tag, int sound)
{
    // Fine tune is an adjuster but has no parameter field, so it yields -1 like the menus and
    // tabs. valueChanged uses that to decide between the host and a direct store.
    if (!IsAdjuster(tag) || SpecOf(tag).Field < 0 || sound < 0 || sound >= kNumSounds) {
        return -1;
    }
    return SoundRecordParam(sound, SpecOf(tag).Field);
}

void SoundEditPane::valueChanged(CControl* control)
{
    const int s = SelectedSound();
    SoundData_v2& sound = Selected();
    const int tag = control->getTag();
    if (const int p = getParameterIndex(tag, s); p >= 0) {
        // The display comes back through setParameter.
        const AdjusterSpec& a = SpecOf(tag);
        // Maps the adjuster's range onto 0..1: pan 50 gives (50 + 100) / 200 = 0.75.
        Owner->AutomateParameter(p, (control->getValue() - a.Min) / static_cast<float>(a.Max - a.Min));
    } else if (tag == kFineTune) {
        // With no parameter behind it, this setting gets no setParameter call to refresh it, hence
        // the store and the redraw here.
        SetRelaxed(sound.FineTune, static_cast<int32_t>(control->getValue()));
        control->setDirty(true);
    } else if (tag == kFirstOscMenu || tag == kFirstOscMenu + 1) {
        const int o = tag - kFirstOscMenu;
        const int chosen = OscMenus[o]->getCurrentIndex();
        if (chosen == OSC_WAV) {
            // The record is left alone for now. The type becomes OSC_WAV in OscillatorWavLoaded,
            // so giving up the file choice keeps the oscillator as it was.
            Owner->BrowseWavForOscillator(s, o);
        } else if (chosen >= OSC_SINE && chosen < OSC_WAV) {
            SetRelaxed(sound.OscType[o], chosen);
            UpdateOscName(o);
        }
        control->setDirty(true);
    } else if (tag == kInvert) {
        SetRelaxed(sound.InvertOsc2, InvertBox->MyGetValue());
        control->setDirty(true);
    } else if (tag >= kFirstNameTab && tag < kFirstNameTab + kNumSounds) {
        // A tab opens for typing only while its sound is selected, so the tab names its own sound.
        const int named = tag - kFirstNameTab;
        SetRelaxedText(ExternalState->Sounds[named].Name, NameTabs[named]->getText());
        Owner->HandleSoundNameChanged(named);
    }
}

void SoundEditPane::controlBeginEdit(CControl* control)
{
    // Begin and end both work out the index from the selected sound, so they name the same
    // parameter as long as the selection holds during the gesture. Controls without a parameter
    // pass -1.
    Owner->BeginGesture(getParameterIndex(control->getTag(), SelectedSound()));
}

void SoundEditPane::controlEndEdit(CControl* control)
{
    Owner->EndGesture(getParameterIndex(control->getTag(), SelectedSound()));
}

void SoundEditPane::setParameter(int index, float value)
{
    // Global parameters belong to no sound record, so they and invalid indexes are turned away
    // before SoundRecordOf is asked.
    if (index < kNumGlobalParams || !IsParameter(index) || SoundRecordOf(index) != SelectedSound()) {
        return;
    }
    const int field = SoundFieldOf(index);
    for (int tag = kLevel; tag <= kPitchEnvRange; ++tag) {
        const AdjusterSpec& a = SpecOf(tag);
        // The reverse of the scaling in valueChanged: for pan, 0.75 gives 200 × 0.75 - 100 = 50,
        // plus the offset. Fine tune's -1 matches no parameter's field.
        if (a.Field == field) {
            // The small offset lands the whole-number display on the integer the value stands for.
            Adjuster(tag)->setValue(static_cast<float>(a.Max - a.Min) * value + static_cast<float>(a.Min) + 0.0005f);
            Adjuster(tag)->setDirty(true);
        }
    }
    // Some envelopes print a parameter on their edge, so a change of level, pitch range or filter
    // has to redraw the envelope as well as the adjuster.
    if (const int e = EnvelopeLabelling(field); e >= 0) {
        EnvelopeViews[e]->setDirty(true);
    }
}

void SoundEditPane::AllValuesChanged()
{
    const int s = SelectedSound();
    const SoundData_v2& sound = Selected();
    for (int i = 0; i < kNumSounds; ++i) {
        ReadSoundName(i);
        NameTabs[i]->SetHighlight(i == s);
        NameTabs[i]->setDirty(true);
    }
    for (Envelope* envelope : EnvelopeViews) {
        envelope->ValueChanged();
    }
    for (int tag = kLevel; tag <= kPitchEnvRange; ++tag) {
        IntAdjuster* adjuster = Adjuster(tag);
        // The record holds plain units, so the value goes in as it is, unlike the 0..1 value that
        // setParameter receives.
        adjuster->setValue(static_cast<float>(Relaxed(sound.*SpecOf(tag).Value)));
        adjuster->SetColor(SaturatedSoundCol[s], DarkSoundCol[s], LightSoundCol[s]);
        adjuster->setDirty(true);
    }
    for (int o = 0; o < 2; ++o) {
        UpdateOscName(o);
        OscMenus[o]->SetColor(SaturatedSoundCol[s], DarkSoundCol[s], LightSoundCol[s]);
        OscMenus[o]->setDirty(true);
    }
    InvertBox->MySetValue(Relaxed(sound.InvertOsc2));
    InvertBox->SetColor(SaturatedSoundCol[s], DarkSoundCol[s], LightSoundCol[s]);
    InvertBox->setDirty(true);
}

void SoundEditPane::ReadSoundName(int sound)
{
    if (sound < 0 || sound >= kNumSounds) {
        return;
    }
    NameTabs[sound]->setText(ExternalState->Sounds[sound].Name);
    NameTabs[sound]->setDirty(true);
}

// Sets the text only; the callers here mark the menu for redrawing. A type outside the known
// values leaves the previous text standing.
void SoundEditPane::UpdateOscName(int osc)
{
    if (osc < 0 || osc > 1) {
        return;
    }
    const SoundData_v2& sound = Selected();
    const int type = Relaxed(sound.OscType[osc]);
    if (type == OSC_WAV) {
        SetMenuFromFileName(OscMenus[osc], sound.WavFile[osc]);
    } else if (type >= OSC_SINE && type < OSC_WAV) {
        OscMenus[osc]->SetText(kOscNames[type]);
    }
}

void SoundEditPane::OscillatorWavLoaded(int s, int osc, const char* path)
{
    if (s < 0 || s >= kNumSounds || osc < 0 || osc > 1 || !path) {
        return;
    }
    // Addressed by s and not through Selected(), because another sound may have been selected
    // while the file was being chosen. The menu is touched only if this sound is still on show.
    SoundData_v2& sound = ExternalState->Sounds[s];
    SetRelaxedText(sound.WavFile[osc], path);
    SetRelaxed(sound.OscType[osc], OSC_WAV);
    if (s == SelectedSound()) {
        UpdateOscName(osc);
        OscMenus[osc]->setDirty(true);
    }
}

// "/kits/LongKick909.wav" loses its last four characters, then everything up to the last slash,
// then all beyond eight characters, leaving "LongKick". A null path gives an empty text.
void SetMenuFromFileName(MyOptionMenu* menu, const char* path)
{
    // Stored paths come from this system ('/') and from states saved elsewhere ('\\').
    std::string name = path ? path : "";
    // Cuts four characters whatever they are; a path shorter than that is kept whole.
    if (name.size() >= 4) {
        name.resize(name.size() - 4);
    }
    if (const size_t slash = name.find_last_of("/\\"); slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    // The minimum matters: resizing a shorter name to 8 would pad it with null characters.
    name.resize(std::min<size_t>(name.size(), 8));
    menu->SetText(name.c_str());
}

void SoundEditPane::ApplyLayout(int windowSize)
{
    const SoundPaneLayout& layout = SoundPaneLayoutFor(windowSize);
    for (int tag = 0; tag < kNumControls; ++tag) {
        ControlOf(tag)->setViewSize(layout.Controls[tag], true);
    }
}

void SoundEditPane::SetSmallSize()
{
    // 0 and 1 are the same size numbers the constructor takes from the state's WindowSize.
    ApplyLayout(0);
}

void SoundEditPane::SetLargeSize()
{
    ApplyLayout(1);
}

void SoundEditPane::setViewSize(const CRect& rect, bool invalid)
{
    CViewContainer::setViewSize(rect, invalid);
    // The area that accepts clicks is kept apart from the view's rectangle and has to be moved
    // along with it.
    setMouseableArea(rect);
}

CMouseEventResult SoundEditPane::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // A tab of another sound only selects it; the selected sound's tab opens for typing.
    CPoint local = where;
    // The tabs' rectangles are relative to the pane's corner: with the pane's left edge at 100, a
    // click at x 130 is tested at 30.
    local.offset(-size.left, -size.top);
    for (int i = 0; i < kNumSounds; ++i) {
        SoundNameEdit* tab = NameTabs[i];
        if (tab->isVisible() && tab->getMouseEnabled() && tab->getMouseableArea().pointInside(local) &&
            i != SelectedSound()) {
            Owner->HandleSelectedSoundChanged(i);
            // Returning before the container passes the click on keeps the newly selected tab from
            // opening for typing on the same click.
            return kMouseEventNotHandled;
        }
    }
    return CViewContainer::onMouseDown(where, buttons);
}
