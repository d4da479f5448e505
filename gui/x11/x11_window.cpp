#include "gui/x11/x11_window.h"

#include "gui/frame.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <cairo.h>

#include <cmath>

namespace {
int32_t modifiersOf(unsigned int state)
{
    int32_t buttons = 0;
    if (state & ShiftMask) {
        buttons |= kShift;
    }
    if (state & ControlMask) {
        buttons |= kControl;
    }
    if (state & Mod1Mask) {
        buttons |= kAlt;
    }
    return buttons;
}

int32_t heldButtonsOf(unsigned int state)
{
    int32_t buttons = modifiersOf(state);
    if (state & Button1Mask) {
        buttons |= kLButton;
    }
    if (state & Button2Mask) {
        buttons |= kMButton;
    }
    if (state & Button3Mask) {
        buttons |= kRButton;
    }
    return buttons;
}

int32_t buttonOf(unsigned int button)
{
    switch (button) {
    case Button1:
        return kLButton;
    case Button2:
        return kMButton;
    case Button3:
        return kRButton;
    default:
        return 0;
    }
}

VstKeyCode keyOf(XKeyEvent& event)
{
    char text[8] = {};
    KeySym symbol = NoSymbol;
    XLookupString(&event, text, sizeof text, &symbol, nullptr);
    VstKeyCode key{0, 0, 0};
    if (event.state & ShiftMask) {
        key.modifier |= MODIFIER_SHIFT;
    }
    if (event.state & ControlMask) {
        key.modifier |= MODIFIER_CONTROL;
    }
    if (event.state & Mod1Mask) {
        key.modifier |= MODIFIER_ALTERNATE;
    }
    switch (symbol) {
    case XK_Return: key.virt = VKEY_RETURN; break;
    case XK_KP_Enter: key.virt = VKEY_ENTER; break;
    case XK_Escape: key.virt = VKEY_ESCAPE; break;
    case XK_BackSpace: key.virt = VKEY_BACK; break;
    case XK_Delete: key.virt = VKEY_DELETE; break;
    case XK_Tab: key.virt = VKEY_TAB; break;
    case XK_Left: key.virt = VKEY_LEFT; break;
    case XK_Right: key.virt = VKEY_RIGHT; break;
    case XK_Up: key.virt = VKEY_UP; break;
    case XK_Down: key.virt = VKEY_DOWN; break;
    case XK_Home: key.virt = VKEY_HOME; break;
    case XK_End: key.virt = VKEY_END; break;
    case XK_Page_Up: key.virt = VKEY_PAGEUP; break;
    case XK_Page_Down: key.virt = VKEY_PAGEDOWN; break;
    case XK_space: key.virt = VKEY_SPACE; key.character = ' '; break;
    default:
        // Latin-1 key symbols equal their code points.
        if ((symbol >= 0x20 && symbol <= 0x7e) || (symbol >= 0xa0 && symbol <= 0xff)) {
            key.character = static_cast<int32_t>(symbol);
        }
    }
    return key;
}
}

namespace {
// Xlib has one error handler for the whole process. While our code calls Xlib on the editor's own
// connection a handler of ours is installed that keeps that connection's errors (a host that
// destroyed its window before closing the editor makes our requests fail) and passes any other
// connection's errors on to the handler that was there before; the host's handler is back in place
// when the call returns. Errors of a connection are only read inside calls on that connection, so
// none of ours can reach the host's handler.
class ErrorScope {
public:
    explicit ErrorScope(Display* display) : outer(current)
    {
        current = this;
        own = display;
        previous = XSetErrorHandler(handle);
    }
    ~ErrorScope()
    {
        XSetErrorHandler(previous);
        current = outer;
    }
    ErrorScope(const ErrorScope&) = delete;
    ErrorScope& operator=(const ErrorScope&) = delete;

    bool failed() const { return errors > 0; }

private:
    static int handle(Display* display, XErrorEvent* event)
    {
        for (ErrorScope* scope = current; scope; scope = scope->outer) {
            if (scope->own == display) {
                ++scope->errors;
                return 0;
            }
        }
        return current && current->previous ? current->previous(display, event) : 0;
    }

    static inline ErrorScope* current = nullptr;
    ErrorScope* outer;
    Display* own = nullptr;
    XErrorHandler previous = nullptr;
    int errors = 0;
};
}

std::unique_ptr<X11Window> X11Window::create(uintptr_t parent, int width, int height)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return nullptr;
    }
    const int screen = DefaultScreen(display);
    const Window parentWindow = parent ? static_cast<Window>(parent) : RootWindow(display, screen);
    // A 24-bit true-colour window whatever the host's window is, since the back buffer is in that
    // layout; its own colormap lets it sit in a parent of another depth.
    XVisualInfo visual{};
    if (!XMatchVisualInfo(display, screen, 24, TrueColor, &visual)) {
        XCloseDisplay(display);
        return nullptr;
    }
    XSetWindowAttributes attributes{};
    Window window = 0;
    {
        // A parent window id that does not exist is then a failed open instead of an error that
        // ends the host.
        ErrorScope errors(display);
        attributes.colormap = XCreateColormap(display, RootWindow(display, screen), visual.visual, AllocNone);
        attributes.border_pixel = 0;
        // No server-side background: the server never clears what the back buffer will cover.
        attributes.background_pixmap = None;
        window = XCreateWindow(display, parentWindow, 0, 0, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 0, 24, InputOutput, visual.visual,
                               CWColormap | CWBorderPixel | CWBackPixmap, &attributes);
        XSync(display, False);
        if (errors.failed()) {
            XFreeColormap(display, attributes.colormap);
            XSync(display, False);
            XCloseDisplay(display);
            return nullptr;
        }
    }
    auto created = std::unique_ptr<X11Window>(new X11Window(display, window, width, height));
    created->colormap = attributes.colormap;
    return created;
}

X11Window::X11Window(Display* display, unsigned long newWindow, int newWidth, int newHeight)
    : connection(display), window(newWindow), width(newWidth), height(newHeight)
{
    ErrorScope errors(connection);
    XSelectInput(connection, window,
                 ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                     LeaveWindowMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XMapWindow(connection, window);
    gc = XCreateGC(connection, window, 0, nullptr);
    back = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // Mapped when the open returns: what the host does next on its own connection (a click, a
    // focus change) meets the window in place.
    XSync(connection, False);
}

X11Window::~X11Window()
{
    ErrorScope errors(connection);
    setKeyboardFocus(false);
    cairo_surface_destroy(back);
    XFreeGC(connection, static_cast<GC>(gc));
    if (handCursor) {
        XFreeCursor(connection, handCursor);
    }
    // The host may have destroyed its window, and ours with it, before closing the editor: what
    // the server already destroyed is not destroyed again.
    XSync(connection, False);
    XEvent event;
    while (!destroyed && XCheckTypedWindowEvent(connection, window, DestroyNotify, &event)) {
        destroyed = event.xdestroywindow.window == window;
    }
    if (!destroyed) {
        XDestroyWindow(connection, window);
    }
    XFreeColormap(connection, colormap);
    XSync(connection, False);
    XCloseDisplay(connection);
}

void X11Window::processEvents(CFrame& frame)
{
    ErrorScope errors(connection);
    std::vector<CRect> exposed;
    while (!destroyed && XPending(connection) > 0) {
        XEvent event;
        XNextEvent(connection, &event);
        switch (event.type) {
        case Expose:
            exposed.emplace_back(event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                                 event.xexpose.y + event.xexpose.height);
            break;
        case DestroyNotify:
            destroyed = destroyed || event.xdestroywindow.window == window;
            break;
        case ButtonPress:
            if (const int32_t button = buttonOf(event.xbutton.button)) {
                frame.platformMouseDown(CPoint(event.xbutton.x, event.xbutton.y),
                                        CButtonState(button | modifiersOf(event.xbutton.state)));
            }
            break;
        case ButtonRelease:
            if (const int32_t button = buttonOf(event.xbutton.button)) {
                frame.platformMouseUp(CPoint(event.xbutton.x, event.xbutton.y),
                                      CButtonState(button | modifiersOf(event.xbutton.state)));
            }
            break;
        case MotionNotify:
            // Only the latest position of a burst of motion matters. The burst ends at any other
            // event, so that a drag's moves stay between its press and its release.
            while (XEventsQueued(connection, QueuedAlready) > 0) {
                XEvent next;
                XPeekEvent(connection, &next);
                if (next.type != MotionNotify || next.xmotion.window != window) {
                    break;
                }
                XNextEvent(connection, &event);
            }
            frame.platformMouseMoved(CPoint(event.xmotion.x, event.xmotion.y),
                                     CButtonState(heldButtonsOf(event.xmotion.state)));
            break;
        case EnterNotify:
            frame.platformMouseMoved(CPoint(event.xcrossing.x, event.xcrossing.y),
                                     CButtonState(heldButtonsOf(event.xcrossing.state)));
            break;
        case LeaveNotify:
            frame.platformMouseExited();
            break;
        case KeyPress:
            frame.platformKeyDown(keyOf(event.xkey));
            break;
        case KeyRelease:
            frame.platformKeyUp(keyOf(event.xkey));
            break;
        default:
            break;
        }
    }
    if (!exposed.empty()) {
        present(exposed);
    }
}

void X11Window::setKeyboardFocus(bool take)
{
    if (take == hasKeyboard || destroyed) {
        return;
    }
    ErrorScope errors(connection);
    if (take) {
        int revert = 0;
        XGetInputFocus(connection, &focusBefore, &revert);
        XSetInputFocus(connection, window, RevertToParent, CurrentTime);
    } else if (!giveBackTo(focusBefore)) {
        XSetInputFocus(connection, PointerRoot, RevertToNone, CurrentTime);
    }
    // The host reads the focus on a connection of its own, which the server need not serve after
    // ours: the change is waited for, so that it is in force when the host's call returns.
    XSync(connection, False);
    hasKeyboard = take;
}

bool X11Window::giveBackTo(unsigned long previous)
{
    if (previous == None || previous == PointerRoot || previous == window) {
        return false;
    }
    // Errors of earlier requests are not the focus change's.
    XSync(connection, False);
    ErrorScope errors(connection);
    XSetInputFocus(connection, previous, RevertToParent, CurrentTime);
    XSync(connection, False);
    // The window that had the keyboard may be gone or hidden meanwhile.
    return !errors.failed();
}

void X11Window::present(const std::vector<CRect>& rects)
{
    if (destroyed) {
        return;
    }
    ErrorScope errors(connection);
    // The back buffer's 32-bit pixels are the layout of a 24-bit true-colour visual, so its
    // rectangles go to the window as they are.
    cairo_surface_flush(back);
    XImage image{};
    image.width = width;
    image.height = height;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(cairo_image_surface_get_data(back));
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = 24;
    image.bytes_per_line = cairo_image_surface_get_stride(back);
    image.bits_per_pixel = 32;
    image.red_mask = 0xff0000;
    image.green_mask = 0x00ff00;
    image.blue_mask = 0x0000ff;
    if (!XInitImage(&image)) {
        return;
    }
    for (const CRect& rect : rects) {
        const CRect clipped = rect.intersected(CRect(0, 0, width, height));
        if (clipped.isEmpty()) {
            continue;
        }
        const int x = static_cast<int>(clipped.left);
        const int y = static_cast<int>(clipped.top);
        XPutImage(connection, window, static_cast<GC>(gc), &image, x, y, x, y,
                  static_cast<unsigned>(std::ceil(clipped.right) - x), static_cast<unsigned>(std::ceil(clipped.bottom) - y));
    }
    XFlush(connection);
}

void X11Window::resize(int newWidth, int newHeight)
{
    width = newWidth;
    height = newHeight;
    ErrorScope errors(connection);
    XResizeWindow(connection, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    cairo_surface_t* resized = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(resized);
    cairo_set_source_surface(cr, back, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(back);
    back = resized;
    XFlush(connection);
}

void X11Window::setCursor(CCursorType cursor)
{
    if (destroyed) {
        return;
    }
    ErrorScope errors(connection);
    if (cursor == kCursorHand) {
        if (!handCursor) {
            handCursor = XCreateFontCursor(connection, XC_hand2);
        }
        XDefineCursor(connection, window, handCursor);
    } else {
        XUndefineCursor(connection, window);
    }
    XFlush(connection);
}
