/*
 * Drives an effect the way a host does, through the dispatcher function in its AEffect, and
 * watches both directions of the traffic. Opcodes sent with Dispatch end in the overrides of
 * ProbeEffect and ProbeEditor, which note what reached them. Calls from the effect to the host
 * land in RecordingHost, which appends them to the global hostCalls. The tests that read that list
 * clear it first, since it outlives a single test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vst/aeff_editor.h"
#include "vst/audio_effect.h"

namespace {

// One call from the effect to the host, without its effect and pointer arguments.
struct HostCall {
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float opt;
};
std::vector<HostCall> hostCalls;

// Answers the version query with 2400 and anything else with 0, as a host that supports nothing
// more would.
intptr_t RecordingHost(AEffect*, int32_t opcode, int32_t index, intptr_t value, void*, float opt)
{
    hostCalls.push_back({opcode, index, value, opt});
    return opcode == audioMasterVersion ? 2400 : 0;
}

// One program and three parameters, so an index must stay within 0..2, the size of the parameters
// array. The events list keeps the order of suspend and resume.
class ProbeEffect : public AudioEffectX {
public:
    explicit ProbeEffect(audioMasterCallback master) : AudioEffectX(master, 1, 3) {}
    void processReplacing(float**, float**, int32_t) override {}
    void suspend() override { events.push_back("suspend"); }
    void resume() override
    {
        // The base still does its own work on resume; the event is noted once that has returned.
        AudioEffectX::resume();
        events.push_back("resume");
    }
    void setParameter(int32_t index, float value) override { parameters[index] = value; }
    float getParameter(int32_t index) override { return parameters[index]; }
    std::vector<std::string> events;
    float parameters[3] = {};
};

// The destroyed counter is static because it has to be read after the editor itself is gone.
class ProbeEditor : public AEffEditor {
public:
    explicit ProbeEditor(AudioEffect* effect) : AEffEditor(effect) {}
    ~ProbeEditor() override { ++destroyed; }
    void idle() override { ++idles; }
    bool onKeyDown(VstKeyCode& key) override
    {
        // Copied, as the reference need not outlive the call.
        lastKey = key;
        return true;
    }
    int idles = 0;
    VstKeyCode lastKey{};
    static inline int destroyed = 0;
};

intptr_t Dispatch(AEffect* e, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                  float opt = 0.0f)
{
    return e->dispatcher(e, opcode, index, value, ptr, opt);
}

}  // namespace

TEST(Dispatcher, BaseAnswersAndLifeCycle)
{
    hostCalls.clear();
    // Allocated with new and never deleted here, because effClose at the end deletes it. Neither
    // effect nor e may be used after that.
    auto* effect = new ProbeEffect(RecordingHost);
    AEffect* e = effect->getAeffect();
    EXPECT_EQ(e->magic, kEffectMagic);
    EXPECT_EQ(e->object, effect);
    EXPECT_EQ(Dispatch(e, effGetVstVersion), 2400);
    EXPECT_EQ(Dispatch(e, effGetPlugCategory), kPlugCategEffect);
    EXPECT_EQ(Dispatch(e, effCanBeAutomated, 2), 1);
    EXPECT_EQ(Dispatch(e, effGetVendorVersion), 0);
    // An opcode the dispatcher does not know answers 0.
    EXPECT_EQ(Dispatch(e, 9999), 0);

    Dispatch(e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    Dispatch(e, effSetSampleRate, 0, 0, nullptr, 0.0f);  // a scanner's zero keeps the rate
    EXPECT_EQ(effect->getSampleRate(), 48000.0f);
    Dispatch(e, effSetBlockSize, 0, 256);
    EXPECT_EQ(effect->getBlockSize(), 256);

    // A value of 1 resumes the effect, 0 suspends it.
    Dispatch(e, effMainsChanged, 0, 1);
    Dispatch(e, effMainsChanged, 0, 0);
    EXPECT_EQ(effect->events, (std::vector<std::string>{"resume", "suspend"}));
    bool askedForMidi = false;
    // Searches the whole list, so the request may stand anywhere among the other host calls.
    for (const HostCall& call : hostCalls) {
        askedForMidi |= call.opcode == audioMasterWantMidi && call.value == 1;
    }
    EXPECT_TRUE(askedForMidi);

    // Opcodes that need a pointer answer 0 without one.
    EXPECT_EQ(Dispatch(e, effGetEffectName), 0);
    EXPECT_EQ(Dispatch(e, effCanDo), 0);
    // A size of 10 does not help while the data pointer is null.
    EXPECT_EQ(Dispatch(e, effSetChunk, 0, 10), 0);
    EXPECT_EQ(Dispatch(e, effGetChunk), 0);
    Dispatch(e, effClose);  // deletes the effect
}

TEST(Dispatcher, SetParameterAutomatedTellsTheHost)
{
    // Cleared before the effect is built, so the count of 1 below also shows that construction
    // calls no host function.
    hostCalls.clear();
    ProbeEffect effect(RecordingHost);
    effect.setParameterAutomated(2, 0.75f);
    // The effect's own value changes as well as the host being told.
    EXPECT_EQ(effect.parameters[2], 0.75f);
    ASSERT_EQ(hostCalls.size(), 1u);
    EXPECT_EQ(hostCalls[0].opcode, audioMasterAutomate);
    EXPECT_EQ(hostCalls[0].index, 2);
    EXPECT_EQ(hostCalls[0].opt, 0.75f);

    hostCalls.clear();
    effect.beginEdit(1);
    effect.endEdit(1);
    effect.sizeWindow(780, 588);
    ASSERT_EQ(hostCalls.size(), 3u);
    EXPECT_EQ(hostCalls[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(hostCalls[1].opcode, audioMasterEndEdit);
    EXPECT_EQ(hostCalls[2].opcode, audioMasterSizeWindow);
    // The width travels as the index and the height as the value.
    EXPECT_EQ(hostCalls[2].index, 780);
    EXPECT_EQ(hostCalls[2].value, 588);
}

TEST(Dispatcher, SilentOrMissingHostIsSafe)
{
    ProbeEffect effect(nullptr);
    EXPECT_EQ(effect.getTimeInfo(kVstTempoValid), nullptr);
    effect.setParameterAutomated(0, 0.5f);
    EXPECT_FALSE(effect.beginEdit(0));
    // Has no result to compare; the check is that it returns without a host callback to call.
    effect.resume();
}

TEST(Dispatcher, EditorOpcodesReachTheRegisteredEditor)
{
    ProbeEditor::destroyed = 0;
    {
        // The inner scope ends the effect's life before the destroyed count is read.
        ProbeEffect effect(RecordingHost);
        AEffect* e = effect.getAeffect();
        EXPECT_EQ(Dispatch(e, effEditOpen, 0, 0, reinterpret_cast<void*>(0x1234)), 0);  // no editor yet
        // Registers itself with the effect from its constructor and is deleted along with it, so
        // the test must not delete it.
        auto* editor = new ProbeEditor(&effect);
        EXPECT_EQ(effect.getEditor(), editor);
        EXPECT_TRUE(e->flags & effFlagsHasEditor);

        ERect* rect = nullptr;
        EXPECT_EQ(Dispatch(e, effEditGetRect, 0, 0, &rect), 1);
        EXPECT_NE(rect, nullptr);
        EXPECT_EQ(Dispatch(e, effEditOpen, 0, 0, reinterpret_cast<void*>(0x1234)), 1);
        EXPECT_TRUE(editor->isOpen());
        Dispatch(e, effEditIdle);
        Dispatch(e, effEditIdle);
        EXPECT_EQ(editor->idles, 2);
        // The character arrives in the index and the modifier in the float, here 1.0 for modifier
        // 1.
        EXPECT_EQ(Dispatch(e, effEditKeyDown, 'a', 0, nullptr, 1.0f), 1);
        EXPECT_EQ(editor->lastKey.character, 'a');
        EXPECT_EQ(editor->lastKey.modifier, 1);
        Dispatch(e, effEditClose);
        EXPECT_FALSE(editor->isOpen());
    }
    EXPECT_EQ(ProbeEditor::destroyed, 1);
}
