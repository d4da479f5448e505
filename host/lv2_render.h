// tolvane-render's LV2 side (--lv2 URI|BUNDLE): loads the plug-in through lilv, sets its start
// state, plays the input through it with the same transport, MIDI and block sizes as a VST 2.4
// render, and writes the same outputs. Main thread.
#pragma once

#include "host/render_options.h"

// The whole run, after the options were checked and the outputs found writable; the exit code.
int RenderLv2(const RenderOptions& options);
