// The LV2 face's URIs: the plug-in, its UI and the keys of its own state properties. Shared with the
// render host, which knows Tolvane's state by them.
#pragma once

#define TOLVANE_LV2_URI "urn:merrowby:tolvane"
#define TOLVANE_LV2_UI_URI TOLVANE_LV2_URI "#ui"                  // the X11 UI around the editor
#define TOLVANE_LV2_STATE_KEY TOLVANE_LV2_URI "#state"             // the whole state record, an atom:Chunk
#define TOLVANE_LV2_PATTERN_KEY TOLVANE_LV2_URI "#factoryPattern"  // a factory pattern's index, an atom:Int
