// Planted: the engine reaching into the VST face.
#pragma once
#include "engine/lanes.h"
#include "vst/base_dll.h"
