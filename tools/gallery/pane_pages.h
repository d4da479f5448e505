// The gallery's pages of the editor's panes: "panes-small" and "panes-large" show the four mixer
// strips and the sound edit pane where the window sizes put them, on their backgrounds, with sound
// index 2 selected and a point of its level envelope being dragged.
#pragma once

#include "gui/frame.h"

#include <string>

bool IsPanePage(const std::string& name);
CRect PanePageSize(const std::string& name);
void BuildPanePage(const std::string& name, CFrame& frame);
