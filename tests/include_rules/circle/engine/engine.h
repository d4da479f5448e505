#pragma once
#include "presets/presets.h"
