// The gallery's pages: each fills a frame with views to look at.
#pragma once

#include "gui/frame.h"

#include <string>

// The page names: "small" and "large" show the custom controls where the two window sizes put them,
// on their backgrounds; "toolkit" shows the widget layer's own views.
bool IsGalleryPage(const std::string& name);
CRect GalleryPageSize(const std::string& name);
// Fills the frame; the returned object keeps what the page's views need and goes with the frame.
void BuildGalleryPage(const std::string& name, CFrame& frame);
