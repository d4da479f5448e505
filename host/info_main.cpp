// tolvane-info PLUGIN.so: prints what a host learns from a VST 2.4 plug-in.
#include <iostream>

#include "host/plugin_info.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: tolvane-info PLUGIN.so\n";
        return 2;
    }
    PluginHost host;
    std::string error;
    auto plugin = LoadedPlugin::Load(argv[1], host, error);
    if (!plugin) {
        std::cerr << "tolvane-info: " << error << "\n";
        return 3;
    }
    PrintPluginInfo(*plugin, std::cout);
    return 0;
}
