// Where things live on this desktop. Any non-audio thread.
#pragma once

#include <string>

// The user's desktop folder: XDG_DESKTOP_DIR of ~/.config/user-dirs.dirs, else ~/Desktop when it
// exists, else the home folder.
std::string DesktopFolder();

// The bundle's resources folder: resources/ beside the module that holds this code.
std::string BundleResourceFolder();
