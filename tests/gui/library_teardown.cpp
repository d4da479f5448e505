// Frees the font caches that cairo and fontconfig keep for the process, so that the leak checker
// sees only what the toolkit itself leaves behind.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace {
class FontCacheTeardown : public ::testing::Environment {
public:
    void TearDown() override
    {
        cairo_debug_reset_static_data();
        FcFini();
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new FontCacheTeardown);
}
