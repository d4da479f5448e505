// What a host learns from a loaded plug-in, and the bundle's factory patterns, as text.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "host/factory_patterns.h"
#include "host/plugin_host.h"

void PrintPluginInfo(LoadedPlugin& plugin, std::ostream& out);

// One line per factory pattern: index, file name, and the pattern name or that it is missing; one
// line saying so when the folder holds none.
void PrintFactoryPatterns(const std::vector<FactoryPattern>& patterns, const std::string& folder, std::ostream& out);
