// The top of the view tree, opened in a window (a child of the host's window, or an offscreen image
// for tests). The frame owns every view added to it, redraws dirty views on idle, routes mouse and
// key events, keeps the keyboard focus, and carries edit gestures to the editor. GUI thread only.
#pragma once

#include "gui/view_container.h"

#include <memory>
#include <vector>

class CNewFileSelector;
class COptionMenu;
class IPlatformWindow;

// The editor side of a frame: gesture brackets with the control's tag.
class VSTGUIEditorInterface {
public:
    virtual ~VSTGUIEditorInterface() = default;
    virtual void beginEdit(int32_t index) = 0;
    virtual void endEdit(int32_t index) = 0;
};

enum class PlatformType {
    kDefaultNative,  // X11, unless offscreen frames were chosen for the process (tests)
    kX11Window,
    kOffscreen,
};

class CFrame : public CViewContainer {
public:
    CFrame(const CRect& size, VSTGUIEditorInterface* editor);
    ~CFrame() override;

    // parent is the host's X11 window id for X11; ignored offscreen. False when no window could be
    // made (no display).
    bool open(void* parent, PlatformType type = PlatformType::kDefaultNative);
    void close();
    bool isOpen() const { return window != nullptr; }
    IPlatformWindow* getPlatformWindow() const { return window.get(); }
    // Makes kDefaultNative mean offscreen for the whole process.
    static void setDefaultPlatform(PlatformType type);

    bool setSize(CCoord width, CCoord height);
    bool getSize(CRect& rect) const;
    const CRect& getSize() const { return size; }
    VSTGUIEditorInterface* getEditor() const { return editor; }

    // Reads window events, runs the views' idle work and redraws what is dirty.
    void idle();
    // Redraws every dirty view now (idle does this).
    void redrawDirty();
    // Marks a frame rectangle for redraw on the next idle.
    void invalidRect(const CRect& rect);

    // Keys reach the focus view only while no opaque view added above it covers it.
    void setFocusView(CView* view);
    CView* getFocusView() const { return focusView; }
    CPoint& getCurrentMouseLocation(CPoint& where) const;
    int32_t getCurrentModifiers() const { return modifiers; }
    void setCursor(CCursorType cursor);
    CCursorType getCursor() const { return cursor; }

    // Gestures from controls, passed on to the editor.
    void beginEdit(int32_t tag);
    void endEdit(int32_t tag);

    // A view drawn over all others that takes every event until it closes (menu lists, notices).
    void showOverlay(CView* overlay);
    void closeOverlay(CView* overlay);
    CView* getOverlay() const { return overlay; }
    // A short message drawn in the window until the user clicks or presses a key.
    void showNotice(const char* text);

    // File selectors waiting for their chooser's answer; polled on idle.
    void addPendingSelector(CNewFileSelector* selector);
    void removePendingSelector(CNewFileSelector* selector);

    // Entry points of the platform window (frame coordinates).
    void platformMouseDown(const CPoint& where, const CButtonState& buttons);
    void platformMouseMoved(const CPoint& where, const CButtonState& buttons);
    void platformMouseUp(const CPoint& where, const CButtonState& buttons);
    void platformMouseExited();
    bool platformKeyDown(VstKeyCode key);
    bool platformKeyUp(VstKeyCode key);

    // Called when a view leaves the tree, so that no pointer to it is kept.
    void viewRemoved(CView* view);


private:
    bool isCovered(const CView* view) const;
    void updateHover(const CPoint& where, const CButtonState& buttons);
    std::vector<CView*> viewsUnder(const CPoint& where) const;
    void collectDirty(CViewContainer* container, const CPoint& origin, std::vector<CRect>& rects,
                      std::vector<CView*>& views);
    void runIdle(CView* view);

    VSTGUIEditorInterface* editor;
    std::unique_ptr<IPlatformWindow> window;
    CView* focusView = nullptr;
    CView* overlay = nullptr;
    std::vector<CView*> hovered;  // outermost first; each holds a reference
    std::vector<CNewFileSelector*> selectors;
    std::vector<CRect> invalidRects;
    CPoint mouseLocation;
    int32_t modifiers = 0;
    CCursorType cursor = kCursorDefault;
    bool mouseDown = false;
};
