// Bitmaps read from the bundle's resources folder by number ("bmpNNNNN.png"). GUI thread only.
#pragma once

#include "gui/base_object.h"
#include "gui/geometry.h"

#include <string>

typedef struct _cairo_surface cairo_surface_t;
class CDrawContext;

// Where bitmaps are read from: the plug-in bundle's resources folder, set when the toolkit starts.
namespace toolkit {
void init(const std::string& resourceFolder);
void exit();
const std::string& resourceFolder();
}

struct CResourceDescription {
    int32_t id;
    CResourceDescription(int32_t id) : id(id) {}
};

class CBitmap : public CBaseObject {
public:
    // Reads only the file's size now; the pixels are decoded when first drawn, so that an editor
    // whose window never opens holds none. A missing file or one that is no PNG gives an empty
    // bitmap (width and height 0) that draws nothing; so does one whose pixels fail to decode,
    // from then on.
    explicit CBitmap(const CResourceDescription& resource);
    // A blank bitmap of the given size, for drawing into.
    CBitmap(CCoord width, CCoord height);
    ~CBitmap() override;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    CCoord getWidth() const;
    CCoord getHeight() const;
    bool isLoaded() const { return width > 0 && height > 0; }
    // True once the pixels are in memory.
    bool isDecoded() const { return surface != nullptr; }
    int32_t getResourceId() const { return resourceId; }

    // Draws the part of the bitmap at offset into rect, clipped to rect.
    void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(), float alpha = 1.f);

    // The pixels, decoded now if they were not yet; null for an empty bitmap.
    cairo_surface_t* getSurface();

private:
    void ReadSize();

    std::string path;  // the file still to decode; empty once decoded or for a blank bitmap
    cairo_surface_t* surface = nullptr;
    int32_t resourceId = -1;
    int width = 0;
    int height = 0;
};
