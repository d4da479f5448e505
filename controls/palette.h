// The editor's colours. The per-sound colours are indexed by sound index 0 to 3 (green, yellow,
// red, blue). Any thread.
#pragma once

#include "gui/geometry.h"

inline constexpr CColor ControlBk{95, 95, 95, 255};
inline constexpr CColor SoundCol[4] = {{0, 220, 0, 255}, {200, 200, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}};
inline constexpr CColor DarkSoundCol[4] = {{0, 128, 0, 255}, {104, 104, 0, 255}, {128, 0, 0, 255}, {0, 0, 128, 255}};
inline constexpr CColor LightSoundCol[4] = {
    {196, 235, 196, 255}, {255, 255, 160, 255}, {255, 196, 196, 255}, {196, 196, 255, 255}};
inline constexpr CColor VeryLightSoundCol[4] = {
    {220, 255, 220, 255}, {255, 255, 200, 255}, {255, 220, 220, 255}, {220, 220, 255, 255}};
inline constexpr CColor SaturatedSoundCol[4] = {{64, 96, 64, 255}, {84, 84, 64, 255}, {96, 64, 64, 255}, {64, 64, 96, 255}};
