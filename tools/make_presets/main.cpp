// make_presets OUTPUT_FOLDER SOURCE...: writes OUTPUT_FOLDER/NAME.fxp for every NAME.pattern source.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "platform/atomic_file.h"
#include "tools/make_presets/pattern_source.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: make_presets OUTPUT_FOLDER SOURCE.pattern...\n";
        return 2;
    }
    const std::string folder = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string source = argv[i];
        std::ifstream in(source, std::ios::binary);
        if (!in) {
            std::cerr << source << ": cannot be read\n";
            return 1;
        }
        std::ostringstream text;
        text << in.rdbuf();
        // Factory patterns follow the host like a new state does; with no transport to follow they
        // fall back to their own tempo, and the plug-in stays quiet about it after a factory load.
        auto state = std::make_unique<ExternalStateData_v2>();
        std::string error;
        if (!ParsePatternSource(text.str(), source, *state, error)) {
            std::cerr << error << "\n";
            return 1;
        }
        const size_t slash = source.find_last_of('/');
        const std::string name = source.substr(slash == std::string::npos ? 0 : slash + 1);
        const std::string output = folder + "/" + name.substr(0, name.rfind('.')) + ".fxp";
        const std::vector<uint8_t> file = MakeProgramFile(*state);
        // A build that fails here leaves the previous file, never a cut one that looks up to date.
        if (SaveFileAtomically(output, [&](FILE* out) {
                return std::fwrite(file.data(), 1, file.size(), out) == file.size();
            }) != SaveResult::Saved) {
            std::cerr << output << ": cannot be written\n";
            return 1;
        }
    }
    return 0;
}
