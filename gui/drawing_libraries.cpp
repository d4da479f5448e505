/*
 * Defines the cairo, Xlib and fontconfig functions named in three lists as forwarders through one
 * table of function pointers. The same lists generate the table's members and the lookups that
 * fill them, so the two cannot drift apart. The table is filled when LoadDrawingLibraries or the
 * first forwarder asks for it, and both reach the same one. LoadDrawingLibraries has to succeed
 * before a forwarder runs: it can report a failure to its caller, while a forwarder can only end
 * the process.
 */
#include "gui/drawing_libraries.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>

#include "platform/shared_library.h"

namespace {

// Every function of the three libraries that the toolkit calls, each library's in one list.
#define TOLVANE_CAIRO_FUNCTIONS(F) \
    F(cairo_arc) F(cairo_clip) F(cairo_create) F(cairo_destroy) F(cairo_fill) \
    F(cairo_font_extents) F(cairo_font_options_create) F(cairo_font_options_destroy) \
    F(cairo_font_options_set_antialias) F(cairo_font_options_set_hint_metrics) \
    F(cairo_identity_matrix) F(cairo_image_surface_create) F(cairo_image_surface_create_from_png) \
    F(cairo_image_surface_get_data) F(cairo_image_surface_get_height) \
    F(cairo_image_surface_get_stride) F(cairo_image_surface_get_width) F(cairo_line_to) \
    F(cairo_move_to) F(cairo_new_path) F(cairo_paint) F(cairo_paint_with_alpha) F(cairo_rectangle) \
    F(cairo_reset_clip) F(cairo_restore) F(cairo_save) F(cairo_scale) F(cairo_select_font_face) \
    F(cairo_set_antialias) F(cairo_set_dash) F(cairo_set_font_options) F(cairo_set_font_size) \
    F(cairo_set_line_width) F(cairo_set_source_rgba) F(cairo_set_source_surface) \
    F(cairo_show_text) F(cairo_stroke) F(cairo_surface_destroy) F(cairo_surface_flush) \
    F(cairo_surface_status) F(cairo_surface_write_to_png) F(cairo_text_extents) F(cairo_translate)

// Only real functions belong here. Xlib's macros, such as DefaultScreen, which reads the Display
// structure, or XDestroyImage, which calls through a pointer in the image, need no entry.
#define TOLVANE_X_FUNCTIONS(F) \
    F(XCheckTypedWindowEvent) F(XCloseDisplay) F(XCreateColormap) F(XCreateFontCursor) \
    F(XCreateGC) F(XCreateWindow) F(XDefineCursor) F(XDestroyWindow) F(XEventsQueued) F(XFlush) \
    F(XFreeColormap) F(XFreeCursor) F(XFreeGC) F(XGetInputFocus) F(XInitImage) F(XLookupString) \
    F(XMapWindow) F(XMatchVisualInfo) F(XNextEvent) F(XOpenDisplay) F(XPeekEvent) F(XPending) \
    F(XPutImage) F(XResizeWindow) F(XSelectInput) F(XSetErrorHandler) F(XSetInputFocus) F(XSync) \
    F(XUndefineCursor)

// An entry in one of these lists must be a function of that list's library, because each list is
// looked up in one library alone.
#define TOLVANE_FONTCONFIG_FUNCTIONS(F) \
    F(FcConfigSubstitute) F(FcDefaultSubstitute) F(FcFontMatch) F(FcNameParse) F(FcPatternDestroy) \
    F(FcPatternGetString) F(FcStrCmpIgnoreCase)

// For XFlush this gives decltype(&::XFlush) XFlush = nullptr. The type comes from the library's
// own header, so no signature is copied by hand, and the :: picks the global function rather than
// the member of the same name. decltype evaluates nothing, so the line calls for no symbol at link
// time.
#define TOLVANE_DRAWING_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;

// One pointer for each listed function, null until it is looked up. As the members bear the
// functions' own names, Drawing().XFlush(a1) in a forwarder calls through the pointer and not the
// forwarder itself.
struct DrawingFunctions {
    TOLVANE_CAIRO_FUNCTIONS(TOLVANE_DRAWING_FUNCTION_POINTER)
    TOLVANE_X_FUNCTIONS(TOLVANE_DRAWING_FUNCTION_POINTER)
    TOLVANE_FONTCONFIG_FUNCTIONS(TOLVANE_DRAWING_FUNCTION_POINTER)
};

// For XFlush this gives .Find("XFlush", functions.XFlush), so a whole list becomes one chain of
// calls that starts on a temporary SharedLibrary. It works only where a variable called functions
// is in scope.
#define TOLVANE_FIND_DRAWING_FUNCTION(name) .Find(#name, functions.name)

// The names Debian gives the libraries; all three or none.
bool LoadDrawingFunctions(DrawingFunctions& functions, std::string& why)
{
    // && stops at the first library that is not complete: without cairo, neither libX11 nor
    // libfontconfig is tried, and why keeps the reason for the first failure. After false the
    // table may be partly filled and must not be used. The numbers in the names are part of the
    // libraries' runtime names; Debian ships the plain .so names with the development packages.
    return SharedLibrary("libcairo.so.2", "drawing", why) TOLVANE_CAIRO_FUNCTIONS(TOLVANE_FIND_DRAWING_FUNCTION)
               .Complete() &&
           SharedLibrary("libX11.so.6", "X client", why) TOLVANE_X_FUNCTIONS(TOLVANE_FIND_DRAWING_FUNCTION).Complete() &&
           SharedLibrary("libfontconfig.so.1", "font configuration", why)
               TOLVANE_FONTCONFIG_FUNCTIONS(TOLVANE_FIND_DRAWING_FUNCTION)
                   .Complete();
}

// Thread-safe: the first caller loads, any other waits for it.
const DrawingFunctions* LoadedDrawingFunctions(std::string& why)
{
    // This one static serves both LoadDrawingLibraries and Drawing(), so a successful check there
    // is a check of the very table that the forwarders use.
    static const LoadedFunctions<DrawingFunctions> library(LoadDrawingFunctions);
    return library.Get(why);
}

// The toolkit opens no window without the libraries (CFrame::open asks first), so a call to one
// of their functions finds them loaded; a missing library found here instead is a fault of ours.
const DrawingFunctions& Drawing()
{
    // The lambda runs once, at the first forwarded call. Later calls only test that the static is
    // set and return the reference, which keeps the cost low for a function that each forwarder
    // goes through.
    static const DrawingFunctions& functions = []() -> const DrawingFunctions& {
        std::string why;
        const DrawingFunctions* loaded = LoadedDrawingFunctions(why);
        if (!loaded) {
            std::fprintf(stderr, "Tolvane: drawing without its libraries: %s\n", why.c_str());
            // The forwarders have the libraries' return types and no way to hand back an error,
            // and a call through a null pointer would crash without a reason. The message goes out
            // first because abort() does not return.
            std::abort();
        }
        return *loaded;
    }();
    return functions;
}

}  // namespace

// Stands outside the unnamed namespace so that other source files can link to it. Null from the
// shared table becomes false, with the reason left in why.
bool LoadDrawingLibraries(std::string& why)
{
    return LoadedDrawingFunctions(why) != nullptr;
}

// The functions by their own names, for the toolkit.
extern "C" {

// This and the definitions below satisfy the declarations in the libraries' headers, so the
// toolkit's calls link to them. Parameter types must match the header exactly: with C linkage a
// different list is a conflict, not an overload. A new function needs both a list entry and a
// forwarder, and a forwarder without its entry does not compile, as the table has no such member.
void cairo_arc(cairo_t* cr, double xc, double yc, double radius, double angle1, double angle2)
{
    Drawing().cairo_arc(cr, xc, yc, radius, angle1, angle2);
}
// Cairo's clip can only narrow. Replacing it, as CDrawContext::setClipRect promises, takes a
// cairo_reset_clip or a cairo_restore first.
void cairo_clip(cairo_t* cr) { Drawing().cairo_clip(cr); }
cairo_t* cairo_create(cairo_surface_t* target) { return Drawing().cairo_create(target); }
void cairo_destroy(cairo_t* cr) { Drawing().cairo_destroy(cr); }
void cairo_fill(cairo_t* cr) { Drawing().cairo_fill(cr); }
void cairo_font_extents(cairo_t* cr, cairo_font_extents_t* extents) { Drawing().cairo_font_extents(cr, extents); }
// Empty parentheses mean no parameters in C++, so this matches the header's (void).
cairo_font_options_t* cairo_font_options_create() { return Drawing().cairo_font_options_create(); }
void cairo_font_options_destroy(cairo_font_options_t* options) { Drawing().cairo_font_options_destroy(options); }
void cairo_font_options_set_antialias(cairo_font_options_t* options, cairo_antialias_t antialias)
{
    Drawing().cairo_font_options_set_antialias(options, antialias);
}
void cairo_font_options_set_hint_metrics(cairo_font_options_t* options, cairo_hint_metrics_t hint_metrics)
{
    Drawing().cairo_font_options_set_hint_metrics(options, hint_metrics);
}
void cairo_identity_matrix(cairo_t* cr) { Drawing().cairo_identity_matrix(cr); }
// On failure cairo returns a surface in an error state, not null, and it is passed on as it is.
// Callers have to ask cairo_surface_status; testing the pointer tells them nothing.
cairo_surface_t* cairo_image_surface_create(cairo_format_t format, int width, int height)
{
    return Drawing().cairo_image_surface_create(format, width, height);
}
// A missing or unreadable file also gives a surface in an error state rather than null.
cairo_surface_t* cairo_image_surface_create_from_png(const char* filename)
{
    return Drawing().cairo_image_surface_create_from_png(filename);
}
// The bytes belong to the surface and go with it. Call cairo_surface_flush before reading them, as
// drawing may still be pending.
unsigned char* cairo_image_surface_get_data(cairo_surface_t* surface)
{
    return Drawing().cairo_image_surface_get_data(surface);
}
int cairo_image_surface_get_height(cairo_surface_t* surface)
{
    return Drawing().cairo_image_surface_get_height(surface);
}
// Step between rows by this value, not by width times pixel size: rows are padded to four bytes,
// so an 8-bit alpha surface 5 pixels wide has a stride of 8.
int cairo_image_surface_get_stride(cairo_surface_t* surface)
{
    return Drawing().cairo_image_surface_get_stride(surface);
}
int cairo_image_surface_get_width(cairo_surface_t* surface) { return Drawing().cairo_image_surface_get_width(surface); }
void cairo_line_to(cairo_t* cr, double x, double y) { Drawing().cairo_line_to(cr, x, y); }
void cairo_move_to(cairo_t* cr, double x, double y) { Drawing().cairo_move_to(cr, x, y); }
void cairo_new_path(cairo_t* cr) { Drawing().cairo_new_path(cr); }
void cairo_paint(cairo_t* cr) { Drawing().cairo_paint(cr); }
void cairo_paint_with_alpha(cairo_t* cr, double alpha) { Drawing().cairo_paint_with_alpha(cr, alpha); }
void cairo_rectangle(cairo_t* cr, double x, double y, double width, double height)
{
    Drawing().cairo_rectangle(cr, x, y, width, height);
}
void cairo_reset_clip(cairo_t* cr) { Drawing().cairo_reset_clip(cr); }
// Each restore needs an earlier save on the same context; an unmatched one puts the context into
// an error state.
void cairo_restore(cairo_t* cr) { Drawing().cairo_restore(cr); }
void cairo_save(cairo_t* cr) { Drawing().cairo_save(cr); }
void cairo_scale(cairo_t* cr, double sx, double sy) { Drawing().cairo_scale(cr, sx, sy); }
void cairo_select_font_face(cairo_t* cr, const char* family, cairo_font_slant_t slant, cairo_font_weight_t weight)
{
    Drawing().cairo_select_font_face(cr, family, slant, weight);
}
void cairo_set_antialias(cairo_t* cr, cairo_antialias_t antialias) { Drawing().cairo_set_antialias(cr, antialias); }
// A num_dashes of 0 turns dashing off, which is the way back to solid lines.
void cairo_set_dash(cairo_t* cr, const double* dashes, int num_dashes, double offset)
{
    Drawing().cairo_set_dash(cr, dashes, num_dashes, offset);
}
void cairo_set_font_options(cairo_t* cr, const cairo_font_options_t* options)
{
    Drawing().cairo_set_font_options(cr, options);
}
void cairo_set_font_size(cairo_t* cr, double size) { Drawing().cairo_set_font_size(cr, size); }
void cairo_set_line_width(cairo_t* cr, double width) { Drawing().cairo_set_line_width(cr, width); }
void cairo_set_source_rgba(cairo_t* cr, double red, double green, double blue, double alpha)
{
    Drawing().cairo_set_source_rgba(cr, red, green, blue, alpha);
}
void cairo_set_source_surface(cairo_t* cr, cairo_surface_t* surface, double x, double y)
{
    Drawing().cairo_set_source_surface(cr, surface, x, y);
}
void cairo_show_text(cairo_t* cr, const char* utf8) { Drawing().cairo_show_text(cr, utf8); }
void cairo_stroke(cairo_t* cr) { Drawing().cairo_stroke(cr); }
void cairo_surface_destroy(cairo_surface_t* surface) { Drawing().cairo_surface_destroy(surface); }
void cairo_surface_flush(cairo_surface_t* surface) { Drawing().cairo_surface_flush(surface); }
cairo_status_t cairo_surface_status(cairo_surface_t* surface) { return Drawing().cairo_surface_status(surface); }
cairo_status_t cairo_surface_write_to_png(cairo_surface_t* surface, const char* filename)
{
    return Drawing().cairo_surface_write_to_png(surface, filename);
}
void cairo_text_extents(cairo_t* cr, const char* utf8, cairo_text_extents_t* extents)
{
    Drawing().cairo_text_extents(cr, utf8, extents);
}
void cairo_translate(cairo_t* cr, double tx, double ty) { Drawing().cairo_translate(cr, tx, ty); }

// Bool and Status are int in Xlib's headers, so the plain int in these forwarders is the same type
// as declared there.
int XCheckTypedWindowEvent(Display* a1, Window a2, int a3, XEvent* a4)
{
    return Drawing().XCheckTypedWindowEvent(a1, a2, a3, a4);
}
int XCloseDisplay(Display* a1) { return Drawing().XCloseDisplay(a1); }
Colormap XCreateColormap(Display* a1, Window a2, Visual* a3, int a4)
{
    return Drawing().XCreateColormap(a1, a2, a3, a4);
}
Cursor XCreateFontCursor(Display* a1, unsigned int a2) { return Drawing().XCreateFontCursor(a1, a2); }
GC XCreateGC(Display* a1, Drawable a2, unsigned long a3, XGCValues* a4) { return Drawing().XCreateGC(a1, a2, a3, a4); }
// Positions are signed but sizes and border width are unsigned, so the mix of int and unsigned int
// has to stay as it is to match the header.
Window XCreateWindow(Display* a1, Window a2, int a3, int a4, unsigned int a5, unsigned int a6, unsigned int a7, int a8,
                     unsigned int a9, Visual* a10, unsigned long a11, XSetWindowAttributes* a12)
{
    return Drawing().XCreateWindow(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12);
}
int XDefineCursor(Display* a1, Window a2, Cursor a3) { return Drawing().XDefineCursor(a1, a2, a3); }
int XDestroyWindow(Display* a1, Window a2) { return Drawing().XDestroyWindow(a1, a2); }
int XEventsQueued(Display* a1, int a2) { return Drawing().XEventsQueued(a1, a2); }
int XFlush(Display* a1) { return Drawing().XFlush(a1); }
int XFreeColormap(Display* a1, Colormap a2) { return Drawing().XFreeColormap(a1, a2); }
int XFreeCursor(Display* a1, Cursor a2) { return Drawing().XFreeCursor(a1, a2); }
int XFreeGC(Display* a1, GC a2) { return Drawing().XFreeGC(a1, a2); }
int XGetInputFocus(Display* a1, Window* a2, int* a3) { return Drawing().XGetInputFocus(a1, a2, a3); }
int XInitImage(XImage* a1) { return Drawing().XInitImage(a1); }
int XLookupString(XKeyEvent* a1, char* a2, int a3, KeySym* a4, XComposeStatus* a5)
{
    return Drawing().XLookupString(a1, a2, a3, a4, a5);
}
int XMapWindow(Display* a1, Window a2) { return Drawing().XMapWindow(a1, a2); }
int XMatchVisualInfo(Display* a1, int a2, int a3, int a4, XVisualInfo* a5)
{
    return Drawing().XMatchVisualInfo(a1, a2, a3, a4, a5);
}
// Blocks while the queue is empty, and so does XPeekEvent. A caller on the GUI thread should see a
// count above zero from XPending first.
int XNextEvent(Display* a1, XEvent* a2) { return Drawing().XNextEvent(a1, a2); }
// Null when no X server can be reached. LoadDrawingLibraries returning true only means that the
// functions exist, so this result still needs its own check.
Display* XOpenDisplay(const char* a1) { return Drawing().XOpenDisplay(a1); }
int XPeekEvent(Display* a1, XEvent* a2) { return Drawing().XPeekEvent(a1, a2); }
int XPending(Display* a1) { return Drawing().XPending(a1); }
int XPutImage(Display* a1, Drawable a2, GC a3, XImage* a4, int a5, int a6, int a7, int a8, unsigned int a9,
              unsigned int a10)
{
    return Drawing().XPutImage(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10);
}
// The sizes are unsigned: a width of -1 arrives as 4294967295. The X server refuses a size of 0,
// so callers have to pass at least 1.
int XResizeWindow(Display* a1, Window a2, unsigned int a3, unsigned int a4)
{
    return Drawing().XResizeWindow(a1, a2, a3, a4);
}
int XSelectInput(Display* a1, Window a2, long a3) { return Drawing().XSelectInput(a1, a2, a3); }
// The handler is one for the whole process, not one per display. The returned previous handler is
// what a caller needs to put things back.
XErrorHandler XSetErrorHandler(XErrorHandler a1) { return Drawing().XSetErrorHandler(a1); }
int XSetInputFocus(Display* a1, Window a2, int a3, Time a4) { return Drawing().XSetInputFocus(a1, a2, a3, a4); }
int XSync(Display* a1, int a2) { return Drawing().XSync(a1, a2); }
int XUndefineCursor(Display* a1, Window a2) { return Drawing().XUndefineCursor(a1, a2); }

FcBool FcConfigSubstitute(FcConfig* config, FcPattern* p, FcMatchKind kind)
{
    return Drawing().FcConfigSubstitute(config, p, kind);
}
void FcDefaultSubstitute(FcPattern* pattern) { Drawing().FcDefaultSubstitute(pattern); }
// Expects a pattern that has already been through FcConfigSubstitute and FcDefaultSubstitute. The
// result is a new pattern, which the caller releases with FcPatternDestroy.
FcPattern* FcFontMatch(FcConfig* config, FcPattern* p, FcResult* result)
{
    return Drawing().FcFontMatch(config, p, result);
}
FcPattern* FcNameParse(const FcChar8* name) { return Drawing().FcNameParse(name); }
void FcPatternDestroy(FcPattern* p) { Drawing().FcPatternDestroy(p); }
// The string put in s points into the pattern: do not free it, and copy it before
// FcPatternDestroy.
FcResult FcPatternGetString(const FcPattern* p, const char* object, int n, FcChar8** s)
{
    return Drawing().FcPatternGetString(p, object, n, s);
}
int FcStrCmpIgnoreCase(const FcChar8* s1, const FcChar8* s2) { return Drawing().FcStrCmpIgnoreCase(s1, s2); }

}  // extern "C"
