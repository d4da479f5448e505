// The audio libraries, loaded when first used: a library that is missing or lacks a function the
// host calls is one clear reason, naming it.
#include "host/sound_libraries.h"

#include <gtest/gtest.h>

TEST(SoundLibraries, AreSharedWhileHeldWithEveryFunction)
{
    std::string why;
    const std::shared_ptr<const SoundFileFunctions> sound = SoundFileLibrary(why);
    ASSERT_NE(sound, nullptr) << why;
    EXPECT_EQ(SoundFileLibrary(why).get(), sound.get());
    EXPECT_STREQ(sound->errorNumberText(SF_ERR_NO_ERROR), "No Error.");
    const SampleRateFunctions* rates = SampleRateLibrary(why);
    ASSERT_NE(rates, nullptr) << why;
    EXPECT_NE(rates->errorText(1), nullptr);
}

TEST(SoundLibraries, SayWhichLibraryCannotBeLoadedOrLacksWhat)
{
    std::string why;
    SoundFileFunctions sound;
    EXPECT_FALSE(LoadSoundFileFunctions("libtolvane-missing.so.1", sound, why));
    EXPECT_EQ(why.rfind("the audio file library libtolvane-missing.so.1 cannot be loaded: ", 0), 0u) << why;
    EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    // A real library that is another one.
    EXPECT_FALSE(LoadSoundFileFunctions("libsamplerate.so.0", sound, why));
    EXPECT_EQ(why, "the audio file library libsamplerate.so.0 has no sf_open");
    SampleRateFunctions rates;
    EXPECT_FALSE(LoadSampleRateFunctions("libsndfile.so.1", rates, why));
    EXPECT_EQ(why, "the sample rate conversion library libsndfile.so.1 has no src_simple");
}
