#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/editor_mailbox.h"

namespace {

// Every delivery in arrival order, with the threads they arrived on.
class DeliveryLog : public EditorNotifications {
public:
    std::vector<std::string> calls;
    std::set<std::thread::id> threads;

    void AllExternalDataChanged() override { Note("state"); }
    void setParameter(int index, float value) override
    {
        Note("parameter " + std::to_string(index) + " " + std::to_string(value));
    }
    void NotifyMIDIAutomate(int paramNum) override { Note("midi " + std::to_string(paramNum)); }
    void BPMChanged() override { Note("tempo"); }
    void HostSyncChanged() override { Note("host sync"); }
    void ShowError(const char* text) override { Note(std::string("show ") + text); }
    void PostError(const char* text) override { Note(std::string("post ") + text); }

private:
    void Note(const std::string& call)
    {
        calls.push_back(call);
        threads.insert(std::this_thread::get_id());
    }
};

// Raised twice or more each, from an audio and a host thread and out of the delivery order: each
// kind arrives once, with its latest value, on the thread that delivers, in the documented order.
TEST(EditorMailbox, DeliversEachKindOnceOnTheDeliveringThreadInItsOrder)
{
    EditorMailbox mailbox;
    std::thread audio([&] {
        mailbox.ErrorPosted("first posted");
        mailbox.HostSyncChanged();
        mailbox.MIDIAutomated(7);
        mailbox.TempoChanged();
        mailbox.MIDIAutomated(2);
        mailbox.MIDIAutomated(7);
        mailbox.ErrorPosted("posted");
        mailbox.TempoChanged();
        mailbox.MIDIAutomated(kNumParams);
    });
    std::thread host([&] {
        mailbox.ErrorShown("first shown");
        mailbox.ParameterChanged(30, 0.25f);
        mailbox.ParameterChanged(4, 0.5f);
        mailbox.StateReplaced();
        mailbox.ParameterChanged(30, 0.75f);
        mailbox.ErrorShown("shown");
        mailbox.StateReplaced();
        mailbox.ParameterChanged(-1, 1.0f);
    });
    audio.join();
    host.join();

    DeliveryLog log;
    std::thread::id gui;
    std::thread idle([&] {
        gui = std::this_thread::get_id();
        mailbox.Deliver(log);
    });
    idle.join();
    const std::vector<std::string> expected = {"state",     "parameter 4 0.500000", "parameter 30 0.750000",
                                               "midi 2",    "midi 7",               "tempo",
                                               "host sync", "show shown",           "post posted"};
    EXPECT_EQ(log.calls, expected);
    EXPECT_EQ(log.threads, std::set<std::thread::id>{gui});

    DeliveryLog again;
    mailbox.Deliver(again);
    EXPECT_TRUE(again.calls.empty()) << "nothing twice";

    // An editor that attaches reads the state whole and forgets what was raised before.
    mailbox.StateReplaced();
    mailbox.ParameterChanged(1, 0.5f);
    mailbox.MIDIAutomated(3);
    mailbox.Discard();
    mailbox.Deliver(again);
    EXPECT_TRUE(again.calls.empty());
}

}  // namespace
