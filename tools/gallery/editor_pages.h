// The gallery's pictures of the whole editor window, as the plug-in instance builds it:
// "editor-small" and "editor-large", with the red sound selected by a click on its strip and a
// point of its level envelope being dragged. Drawn offscreen only.
#pragma once

#include <string>

bool IsEditorPage(const std::string& name);
// Writes the picture to png; false when the window cannot be opened or the file written.
bool WriteEditorPage(const std::string& name, const std::string& png);
