// Bitmaps from a resources folder: the size is known at once, the pixels only once drawn, and a
// missing or damaged file draws nothing.
#include <cairo.h>

#include <filesystem>
#include <fstream>

#include "gui/bitmap.h"
#include "gui/view.h"
#include "gui_fixture.h"

namespace {

const CColor kInk{200, 40, 10, 255};

// A view that draws one bitmap at its origin; it owns the bitmap.
class Picture : public CView {
public:
    explicit Picture(CBitmap* bitmap) : CView(CRect(0, 0, 200, 200)), bitmap(bitmap) {}
    // The view holds the reference that creating the bitmap gave, and gives it up here.
    ~Picture() override { bitmap->forget(); }
    void draw(CDrawContext* context) override
    {
        bitmap->draw(context, CRect(0, 0, bitmap->getWidth(), bitmap->getHeight()));
        setDirty(false);
    }

private:
    CBitmap* bitmap;
};

// Points the toolkit at a temporary resources folder with one valid image and lets each test add
// damaged ones.
class BitmapTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // The process number keeps test runs going on at the same time out of each other's
        // folders.
        folder = std::filesystem::temp_directory_path() / ("tolvane-bitmaps-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        toolkit::init(folder.string());
        // 30 x 20 of one colour.
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 30, 20);
        cairo_t* cr = cairo_create(image);
        cairo_set_source_rgb(cr, kInk.red / 255.0, kInk.green / 255.0, kInk.blue / 255.0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(image, (folder / "bmp00001.png").c_str());
        cairo_surface_destroy(image);
    }
    void TearDown() override
    {
        // The toolkit outlasts the test, so it is pointed back at the real resources before the
        // folder disappears.
        toolkit::init(std::string(TOLVANE_BUNDLE_DIR) + "/resources");
        std::filesystem::remove_all(folder);
        FrameTest::TearDown();
    }
    std::string bytesOf(const std::string& name)
    {
        std::ifstream in(folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void write(const std::string& name, const std::string& bytes)
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a bitmap reads it.
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }

    std::filesystem::path folder;
};

}  // namespace

TEST_F(BitmapTest, ASizeIsKnownAtOnceAndThePixelsAreDecodedWhenFirstDrawn)
{
    auto* bitmap = new CBitmap(CResourceDescription(1));
    EXPECT_TRUE(bitmap->isLoaded());
    EXPECT_EQ(bitmap->getWidth(), 30);
    EXPECT_EQ(bitmap->getHeight(), 20);
    EXPECT_FALSE(bitmap->isDecoded());
    // The view is expected to have been drawn by the time add returns, which is what triggers the
    // decoding.
    add(new Picture(bitmap));
    EXPECT_TRUE(bitmap->isDecoded());
    EXPECT_EQ(pixel(0, 0), kInk);
    // The last pixel inside the 30 by 20 image; the next check lies one column beyond it.
    EXPECT_EQ(pixel(29, 19), kInk);
    EXPECT_EQ(pixel(30, 19), kBlackCColor) << "the frame's own ground beside it";
}

TEST_F(BitmapTest, MissingAndDamagedFilesGiveEmptyBitmapsThatDrawNothing)
{
    const std::string png = bytesOf("bmp00001.png");
    // The header whole but the pixel data cut off: the size is read, the decoding fails later.
    write("bmp00002.png", png.substr(0, 40));
    write("bmp00003.png", "GIF89a not a PNG at all, but long enough");
    // Ten bytes hold the 8-byte signature and little more, so the size cannot be read.
    write("bmp00004.png", png.substr(0, 10));
    std::string wide = png;
    // Byte 16 is the top byte of the width: it follows the signature, the first chunk's length and
    // its type, and PNG integers are big-endian.
    wide[16] = 0x7f;  // a width of about two billion
    write("bmp00005.png", wide);
    struct Case {
        int id;
        bool sizeKnown;
    };
    // Nothing was written for number 9, which stands for the missing file.
    for (const Case c : {Case{2, true}, Case{3, false}, Case{4, false}, Case{5, false}, Case{9, false}}) {
        SCOPED_TRACE(c.id);
        auto* bitmap = new CBitmap(CResourceDescription(c.id));
        EXPECT_EQ(bitmap->isLoaded(), c.sizeKnown);
        EXPECT_EQ(bitmap->getWidth(), c.sizeKnown ? 30 : 0);
        auto* picture = add(new Picture(bitmap));
        // Drawing tries to decode the pixels. For case 2 this turns a bitmap that knew its size
        // into an empty one, while the others were empty from the start.
        EXPECT_FALSE(bitmap->isLoaded());
        EXPECT_EQ(bitmap->getWidth(), 0);
        EXPECT_EQ(bitmap->getSurface(), nullptr);
        EXPECT_EQ(pixel(0, 0), kBlackCColor);
        // Removed last, because the view owns the bitmap examined above, and so that the next case
        // is drawn on a clear frame.
        frame->removeView(picture);
    }
}
