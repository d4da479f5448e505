/*
 * Builds one sound's mixer strip and keeps its controls in step with the sound record. The
 * controls sit in an array indexed by tag, and a table turns a tag into a sound field, which
 * decides the path of an edit. Controls with a field send their value to the owner as an
 * automation parameter, and setParameter brings a parameter's new value back to the control. Solo,
 * Mute and the name have no parameter and are written straight into the record. AllValuesChanged
 * reloads the controls from the record and needs the array to be filled.
 */
#include "editor/mixer_channel_editor.h"

#include "controls/buttons.h"
#include "controls/knob.h"
#include "controls/menus.h"
#include "controls/palette.h"
#include "controls/sliders.h"
#include "editor/layout.h"
#include "editor/pane_owner.h"
#include "gui/draw_context.h"
#include "platform/trace.h"
#include "state/parameter_layout.h"
#include "state/relaxed.h"

namespace {

struct KnobSpec {
    MixerChannelEditor::Tag Tag;
    const char* Name;
    HelpIDEnum Help;
};

// The order here is free, since the constructor stores each knob by its tag, but a knob dropped
// from the list leaves a null pointer in Controls that AllValuesChanged would dereference.
constexpr KnobSpec kKnobs[] = {
    {MixerChannelEditor::kComb, "Comb", HELP_MIXER_COMB},       {MixerChannelEditor::kComp, "Comp", HELP_MIXER_COMP},
    {MixerChannelEditor::kPan, "Pan", HELP_MIXER_PAN},          {MixerChannelEditor::kPitch, "Pitch", HELP_MIXER_PITCH},
    {MixerChannelEditor::kFilter, "Filter", HELP_MIXER_FILTER}, {MixerChannelEditor::kLen, "Len", HELP_MIXER_LENGTH},
    {MixerChannelEditor::kOsc, "OSC", HELP_MIXER_OSC}, {MixerChannelEditor::kFeed, "Feed", HELP_MIXER_FEED},
};

// The sound field of each control with a parameter, by tag; -1 for the others.
constexpr int kFieldOfTag[MixerChannelEditor::kNumControls] = {LEVEL,  COMB,   COMPRESS,   PAN, PITCH, FILTER,
                                                                LENGTH, OSCILLATOR, FEEDBACK, -1,  -1,    -1};

// The control value of each field, 0..1, as its parameter has it.
float ParameterValue(const SoundData_v2& sound, int field)
{
    // Each divisor is the field value that gives 1, except for Pan, which is shifted first: -100
    // gives 0, 0 gives 0.5 and 100 gives 1. A Length of 1000 gives 0.25. Nothing is clamped, so a
    // field outside its range gives a value outside 0..1.
    switch (field) {
        case LEVEL: return Relaxed(sound.Level) / 100.0f;
        case PAN: return (Relaxed(sound.Pan) + 100) / 200.0f;
        case PITCH: return Relaxed(sound.Pitch) / 119.0f;
        case FILTER: return Relaxed(sound.Filter) / 100.0f;
        case LENGTH: return Relaxed(sound.Length) / 4000.0f;
        case OSCILLATOR: return Relaxed(sound.OscLevel) / 100.0f;
        case FEEDBACK: return Relaxed(sound.FeedBack) / 99.0f;
        case COMB: return Relaxed(sound.Comb) / 99.0f;
        case COMPRESS: return Relaxed(sound.Compress) / 99.0f;
        default: return 0.0f;
    }
}

}  // namespace

MixerChannelEditor::MixerChannelEditor(const CRect& size, int sound, bool highlighted, ContextMenu* menu,
                                       PaneOwner* owner, ExternalStateData_v2* state)
    : CViewContainer(size), RightClickMenu(menu), Owner(owner), ExternalState(state), SoundIndex(sound)
{
    setTransparency(true);
    auto place = [&](int tag) { return MixerStripControlRect(tag, size.getWidth(), size.getHeight()); };
    CRect r = place(kLevel);
    Controls[kLevel] = new LevelSlider(r, this, kLevel, sound, highlighted, menu);
    for (const KnobSpec& knob : kKnobs) {
        r = place(knob.Tag);
        Controls[knob.Tag] = new Knob(r, this, knob.Tag, sound, knob.Name, "", highlighted, menu, knob.Help,
                                      GetMixerParamIndex(knob.Tag));
    }
    Controls[kSolo] = new LightUpBox(place(kSolo), this, kSolo, "Solo", sound, highlighted, menu, true);
    Controls[kMute] = new LightUpBox(place(kMute), this, kMute, "Mute", sound, highlighted, menu, false);
    r = place(kName);
    Controls[kName] = new SoundNameEdit(r, this, kName, sound, false, highlighted, menu);
    // Has to run after the last control is created, because it dereferences every entry of
    // Controls.
    AllValuesChanged();
    for (CControl* control : Controls) {
        addView(control);
    }
}

int MixerChannelEditor::GetMixerParamIndex(int tag) const
{
    if (tag < 0 || tag >= kNumControls || kFieldOfTag[tag] < 0) {
        return -1;
    }
    return SoundRecordParam(SoundIndex, kFieldOfTag[tag]);
}

LightUpBox* MixerChannelEditor::Box(int tag) const
{
    // Valid for kSolo and kMute only: the cast is unchecked, and those two entries hold a
    // LightUpBox.
    return static_cast<LightUpBox*>(Controls[tag]);
}

SoundNameEdit* MixerChannelEditor::NameField() const
{
    return static_cast<SoundNameEdit*>(Controls[kName]);
}

void MixerChannelEditor::valueChanged(CControl* control)
{
    SoundData_v2& sound = GetSound();
    const int tag = control->getTag();
    if (tag == kSolo || tag == kMute) {
        // Solo and mute of one sound are never both on through the strip.
        const bool on = Box(tag)->MyGetValue();
        const int other = tag == kSolo ? kMute : kSolo;
        SetRelaxed(tag == kSolo ? sound.Solo : sound.Mute, on);
        bool& otherFlag = tag == kSolo ? sound.Mute : sound.Solo;
        // Only switching on clears the other flag; switching off leaves it alone, so both may be
        // off. With Mute on, pressing Solo sets Solo, clears Mute and turns the Mute box off to
        // match.
        if (on && otherFlag) {
            SetRelaxed(otherFlag, false);
            Box(other)->MySetValue(false);
        }
    } else if (tag == kName) {
        // The record must hold the new name before the owner is told, since the owner's reaction
        // is to have the name read again.
        SetRelaxedText(sound.Name, NameField()->getText());
        Owner->HandleSoundNameChanged(SoundIndex);
    } else if (const int p = GetMixerParamIndex(tag); p >= 0) {
        // The record is not written here: the change goes out through the owner, and setParameter
        // is the way a parameter's value comes back to the control.
        Owner->AutomateParameter(p, control->getValue());
    }
}

void MixerChannelEditor::controlBeginEdit(CControl* control)
{
    Owner->BeginGesture(GetMixerParamIndex(control->getTag()));
}

void MixerChannelEditor::controlEndEdit(CControl* control)
{
    Owner->EndGesture(GetMixerParamIndex(control->getTag()));
}

void MixerChannelEditor::setParameter(int index, float value)
{
    // Global parameters and unknown numbers are refused first, so SoundRecordOf is consulted only
    // for a sound parameter.
    if (index < kNumGlobalParams || !IsParameter(index) || SoundRecordOf(index) != SoundIndex) {
        return;
    }
    const int field = SoundFieldOf(index);
    DoTrace("MixerChannelEditor::setParameter() mSoundIndex = %d, parameter = %d, value = %f", SoundIndex, field,
            value);
    // Searches the table backwards, from field to tag. A field without a control on the strip
    // matches nothing, and the record itself is left untouched.
    for (int tag = 0; tag < kNumControls; ++tag) {
        if (kFieldOfTag[tag] == field) {
            Controls[tag]->setValue(value);
            Controls[tag]->setDirty(true);
        }
    }
}

void MixerChannelEditor::AllValuesChanged()
{
    const SoundData_v2& sound = GetSound();
    for (int tag = 0; tag < kNumControls; ++tag) {
        if (kFieldOfTag[tag] >= 0) {
            Controls[tag]->setValue(ParameterValue(sound, kFieldOfTag[tag]));
        }
    }
    Box(kSolo)->MySetValue(Relaxed(sound.Solo));
    Box(kMute)->MySetValue(Relaxed(sound.Mute));
    ReadSoundName();
    for (CControl* control : Controls) {
        control->setDirty(true);
    }
    Highlighted = Relaxed(ExternalState->SelectedSound) == SoundIndex;
}

void MixerChannelEditor::SetHighlight(bool on)
{
    if (Highlighted == on) {
        return;
    }
    Highlighted = on;
    for (CControl* control : Controls) {
        if (auto* highlightable = dynamic_cast<IHighlightableControl*>(control)) {
            highlightable->SetHighlight(on);
        }
    }
    invalid();
}

void MixerChannelEditor::ReadSoundName()
{
    NameField()->setText(GetSound().Name);
    NameField()->setDirty(true);
}

void MixerChannelEditor::drawRect(CDrawContext* context, const CRect& updateRect)
{
    CViewContainer::drawRect(context, updateRect);
    const CCoord lineWidth = context->getLineWidth();
    const CColor frameColour = context->getFrameColor();
    CRect clip;
    context->getClipRect(clip);
    // Keeps the outline inside the strip while respecting the clip already in force. The children
    // are drawn before it, so the outline lies on top of them, and the saved line width, frame
    // colour and clip are put back at the end for whatever is drawn next.
    context->setClipRect(CRect(size).intersected(clip));

    const int s = SoundIndex;
    context->setLineWidth(3);
    context->setFrameColor(Highlighted ? SoundCol[s] : DarkSoundCol[s]);
    context->drawRect(size, kDrawStroked);
    context->setLineWidth(1);
    context->setFrameColor(Highlighted ? LightSoundCol[s] : SoundCol[s]);
    context->drawRect(CRect(size).inset(2, 2), kDrawStroked);

    context->setLineWidth(lineWidth);
    context->setFrameColor(frameColour);
    context->setClipRect(clip);
    setDirty(false);
}

void MixerChannelEditor::setViewSize(const CRect& rect, bool invalid)
{
    CViewContainer::setViewSize(rect, invalid);
    setMouseableArea(rect);
    if (getNbViews() == 0) {
        return;
    }
    for (int tag = 0; tag < kNumControls; ++tag) {
        Controls[tag]->setViewSize(MixerStripControlRect(tag, rect.getWidth(), rect.getHeight()), invalid);
    }
}

CMouseEventResult MixerChannelEditor::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // A press of any button selects the strip. Apart from the name field, the control under the
    // mouse still gets the same click, so one press can both select the sound and start turning a
    // knob.
    if (Relaxed(ExternalState->SelectedSound) != SoundIndex) {
        Owner->HandleSelectedSoundChanged(SoundIndex);
        // The name field of a strip that was not selected only selects: it opens on the next click.
        CPoint local = where;
        // The click comes in the parent's coordinates while the controls use the strip's own: with
        // the strip at left = 300, x = 310 becomes 10. Working on a copy keeps where intact for
        // the base class.
        local.offset(-size.left, -size.top);
        CView* name = Controls[kName];
        if (name->isVisible() && name->getMouseEnabled() && name->getMouseableArea().pointInside(local)) {
            return kMouseEventNotHandled;
        }
    }
    return CViewContainer::onMouseDown(where, buttons);
}
