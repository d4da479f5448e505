// WAV files for the oscillators: a state naming a missing file asks in the window whether to
// locate it, a located or chosen file plays and is kept in the state, and the sound edit pane's
// handover loads into the slot it names.
#include "editor/wav_browser.h"

#include <thread>

#include "file_dialog_fixture.h"
#include "gui/text_button.h"
#include "controls/labels.h"
#include "tests/engine/engine_support.h"
#include "tests/engine/persistence_fixture.h"

namespace {
constexpr int kSound = 2;  // the record whose first oscillator plays the sample

// A loud square wave, so that the oscillator playing it cannot be mistaken.
void WriteSquareWav(const std::string& path)
{
    WavFile file;
    for (int i = 0; i < 20000; ++i) {
        const int16_t v = (i / 50) % 2 ? 20000 : -20000;
        file.data.push_back(static_cast<uint8_t>(v & 0xFF));
        file.data.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    file.Write(path);
}
}  // namespace

class WavBrowsingTest : public FileDialogTest {
protected:
    void SetUp() override
    {
        FileDialogTest::SetUp();
        good = Path("kick.wav");
        WriteSquareWav(good);
    }
    Wav& slot(int osc = 0) const { return plugin->GetEngine().GetInternalState()->Sounds[kSound].Wavs[osc]; }
    // The current state with the sound's first oscillator on the file at path, sounding on every
    // step while the others are muted, loaded as a host loads a chunk.
    void loadStateNaming(const std::string& path)
    {
        auto image = std::make_unique<ExternalStateData_v2>(state());
        MakeEveryVoiceSound(*image);
        image->Sequencer.HostSync = false;
        for (int s = 0; s < kNumSounds; ++s) {
            image->Sounds[s].Mute = s != kSound;
            image->Sounds[s].FeedBack = 0;
            image->Sounds[s].OscType[1] = OSC_SINE;
        }
        image->Sounds[kSound].OscType[0] = OSC_WAV;
        std::snprintf(image->Sounds[kSound].WavFile[0], kWavPathSize, "%s", path.c_str());
        ASSERT_GT(plugin->GetEngine().setChunk(image.get(), sizeof *image, false), 0);
    }
    // Two seconds of the state from its start.
    static std::vector<float> Render(Engine& engine)
    {
        engine.suspend();
        engine.resume();
        std::vector<float> out;
        std::vector<float> left(512), right(512);
        for (int block = 0; block < 172; ++block) {
            std::fill(left.begin(), left.end(), 0.0f);
            std::fill(right.begin(), right.end(), 0.0f);
            float* io[] = {left.data(), right.data()};
            engine.BeginEvents();
            engine.processReplacing(io, io, 512);
            out.insert(out.end(), left.begin(), left.end());
        }
        return out;
    }
    static float LargestDifference(const std::vector<float>& a, const std::vector<float>& b)
    {
        float largest = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            largest = std::max(largest, std::abs(a[i] - b[i]));
        }
        return largest;
    }
    void answer(CTextButton* button)
    {
        ASSERT_TRUE(dialog().isVisible());
        ASSERT_TRUE(button->isVisible());
        clickOn(button);
        idle();
    }

    std::string good;
};

TEST_F(WavBrowsingTest, AMissingFileAsksAndNoKeepsTheSlot)
{
    open();
    ASSERT_TRUE(plugin->GetEngine().LoadWav(kSound, 0, good.c_str()));
    const std::string missing = Path("gone.wav");
    loadStateNaming(missing);
    idle();
    ASSERT_TRUE(dialog().isVisible());
    EXPECT_STREQ(dialog().Message->getText(), ("Can't find " + missing + "\nDo you want to locate it?").c_str());
    EXPECT_FALSE(dialog().OkButton->isVisible());
    answer(dialog().NoButton);
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(slot().Loaded);
    EXPECT_EQ(slot().NumFrames, 20000);
    EXPECT_STREQ(state().Sounds[kSound].WavFile[0], missing.c_str());
}

TEST_F(WavBrowsingTest, ALocatedFilePlaysAndIsSavedWithTheState)
{
    open();
    loadStateNaming(Path("gone.wav"));
    Engine& engine = plugin->GetEngine();
    const std::vector<float> without = Render(engine);
    idle();

    // A chosen file that is no WAV leads back to the question, now naming it.
    const std::string text = Path("notes.wav");
    WriteFile(text, Bytes(100, 'x'));
    answers.push_back({text});
    answer(dialog().YesButton);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "LOAD .WAV");
    EXPECT_FALSE(requests[0].save);
    ASSERT_EQ(requests[0].extensions.size(), 1u);
    EXPECT_EQ(requests[0].extensions[0].description, "WAV");
    EXPECT_EQ(requests[0].extensions[0].mimeType, "audio/wav");
    EXPECT_EQ(requests[0].defaultExtension, "wav");
    ASSERT_TRUE(dialog().isVisible());
    EXPECT_STREQ(dialog().Message->getText(), ("Can't find " + text + "\nDo you want to locate it?").c_str());

    answers.push_back({good});
    answer(dialog().YesButton);
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_TRUE(slot().Loaded);
    EXPECT_STREQ(state().Sounds[kSound].WavFile[0], good.c_str());
    const std::vector<float> with = Render(engine);
    EXPECT_GT(LargestDifference(with, without), 0.05f);

    // Saved with the state: another instance restores the chunk and plays the same.
    void* chunk = nullptr;
    const int32_t size = engine.getChunk(&chunk, false);
    const std::vector<uint8_t> saved(static_cast<uint8_t*>(chunk), static_cast<uint8_t*>(chunk) + size);
    auto* other = static_cast<BaseDLL*>(createEffectInstance(JournalHost));
    ASSERT_GT(other->GetEngine().setChunk(saved.data(), size, false), 0);
    EXPECT_TRUE(other->GetEngine().GetInternalState()->Sounds[kSound].Wavs[0].Loaded);
    EXPECT_EQ(LargestDifference(Render(other->GetEngine()), with), 0.0f);
    other->getAeffect()->dispatcher(other->getAeffect(), effClose, 0, 0, nullptr, 0);
}

TEST_F(WavBrowsingTest, AStateLoadedOnAHostThreadAsksAtTheNextIdle)
{
    open();
    std::thread hostThread([&] { loadStateNaming(Path("gone.wav")); });
    hostThread.join();
    EXPECT_FALSE(dialog().isVisible());  // nothing of the window is touched off its thread
    idle();
    ASSERT_TRUE(dialog().isVisible());
    EXPECT_STREQ(dialog().Message->getText(), ("Can't find " + Path("gone.wav") + "\nDo you want to locate it?").c_str());
}

TEST_F(WavBrowsingTest, NoQuestionWhileTheWindowIsClosedOrAfterItCloses)
{
    loadStateNaming(Path("gone.wav"));
    open();
    idle();
    EXPECT_FALSE(dialog().isVisible());

    // A question open when the window closes is dropped with it, and not asked again at the next open.
    loadStateNaming(Path("gone too.wav"));
    idle();
    ASSERT_TRUE(dialog().isVisible());
    close();
    open();
    idle();
    EXPECT_FALSE(dialog().isVisible());

    // A question that an error message replaces counts as no, and the next question follows it.
    ExternalStateData_v2& s = state();
    s.Sounds[kSound].OscType[1] = OSC_WAV;
    std::snprintf(s.Sounds[kSound].WavFile[1], kWavPathSize, "%s", Path("second.wav").c_str());
    auto image = std::make_unique<ExternalStateData_v2>(s);
    ASSERT_GT(plugin->GetEngine().setChunk(image.get(), sizeof *image, false), 0);
    idle();
    ASSERT_TRUE(dialog().isVisible());
    editor().ShowError("Something else");
    idle();
    answer(dialog().OkButton);
    ASSERT_TRUE(dialog().isVisible());
    EXPECT_STREQ(dialog().Message->getText(),
                 ("Can't find " + Path("second.wav") + "\nDo you want to locate it?").c_str());
    answer(dialog().NoButton);
    EXPECT_FALSE(dialog().isVisible());
}

TEST_F(WavBrowsingTest, TheSoundPanesChoiceLoadsIntoItsSlot)
{
    open();
    std::vector<std::string> loaded;
    const auto heardLoad = [&](const char* path) { loaded.emplace_back(path); };
    const int32_t typeBefore = state().Sounds[kSound].OscType[1];
    editor().BrowseForWav(kSound, 1, heardLoad);
    idle();
    idle();
    EXPECT_TRUE(loaded.empty());  // cancelled
    EXPECT_FALSE(slot(1).Loaded);
    EXPECT_EQ(state().Sounds[kSound].OscType[1], typeBefore);

    answers.push_back({good});
    editor().BrowseForWav(kSound, 1, heardLoad);
    idle();
    ASSERT_EQ(loaded, std::vector<std::string>{good});
    EXPECT_TRUE(slot(1).Loaded);
    EXPECT_STREQ(state().Sounds[kSound].WavFile[1], good.c_str());
    idle();
    EXPECT_FALSE(dialog().isVisible());
}
