// What a host learns from a loaded plug-in, as text.
#pragma once

#include <ostream>

#include "host/plugin_host.h"

void PrintPluginInfo(LoadedPlugin& plugin, std::ostream& out);
