// Planted: midi -> engine -> presets -> midi.
#pragma once
#include "state/state.h"
#include "engine/engine.h"
