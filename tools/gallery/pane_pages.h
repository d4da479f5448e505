// The editor's panes on a gallery page: the four mixer strips and the sound edit pane where a
// window size puts them, with sound index 2 selected and a point of its level envelope being
// dragged, on a state of their own that lives as long as the frame.
#pragma once

#include "controls/context_menu.h"
#include "editor/layout.h"
#include "gui/frame.h"

void AddPanes(CFrame& frame, const WindowLayout& at, bool large, ContextMenu* menu);
