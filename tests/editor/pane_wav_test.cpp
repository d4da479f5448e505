// "LOAD .WAV" in the sound edit pane: the desktop's chooser (answered by the test seam) picks the
// file; a cancelled choice changes nothing, a file that loads makes the oscillator play it.
#include "controls/menus.h"
#include "editor/sound_edit_pane.h"
#include "file_dialog_fixture.h"
#include "tests/engine/engine_support.h"

namespace {
constexpr int kSound = 1;

void WriteClickWav(const std::string& path)
{
    WavFile file;
    for (int i = 0; i < 4000; ++i) {
        const int16_t v = i % 100 == 0 ? 30000 : 0;
        file.data.push_back(static_cast<uint8_t>(v & 0xFF));
        file.data.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    file.Write(path);
}
}  // namespace

TEST_F(FileDialogTest, LoadWavInThePaneKeepsTheTypeUntilAFileLoads)
{
    SetRelaxed(state().SelectedSound, kSound);
    SetRelaxed(state().Sounds[kSound].OscType[1], OSC_TRIANGLE);
    open();
    SoundEditPane* pane = editor().SoundPane;
    MyOptionMenu* menu = pane->OscMenus[1];
    ASSERT_STREQ(menu->Title, "SAW");
    const auto chooseLoadWav = [&] {
        menu->setCurrent(OSC_WAV);
        pane->valueChanged(menu);
        idle();
        idle();
    };

    chooseLoadWav();  // the chooser is cancelled
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(state().Sounds[kSound].OscType[1], OSC_TRIANGLE);
    EXPECT_STREQ(menu->Title, "SAW");

    const std::string file = Path("rimshot-tight.wav");
    WriteClickWav(file);
    answers.push_back({file});
    chooseLoadWav();
    EXPECT_EQ(state().Sounds[kSound].OscType[1], OSC_WAV);
    EXPECT_STREQ(state().Sounds[kSound].WavFile[1], file.c_str());
    EXPECT_TRUE(plugin->GetEngine().GetInternalState()->Sounds[kSound].Wavs[1].Loaded);
    EXPECT_STREQ(menu->Title, "rimshot-");
}
