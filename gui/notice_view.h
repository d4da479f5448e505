// A short message shown over the window until the user clicks or presses a key. GUI thread only.
#pragma once

#include "gui/view.h"

#include <string>

class NoticeView : public CView {
public:
    NoticeView(CFrame* frame, const char* text);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;
    const std::string& getText() const { return text; }

private:
    CFrame* noticeFrame;
    std::string text;
};
