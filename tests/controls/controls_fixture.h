// An offscreen frame for the controls, with the shared right-click menu and pixel helpers.
#pragma once

#include "controls/context_menu.h"
#include "gui/menu_popup.h"
#include "tests/gui/gui_fixture.h"

class ControlTest : public FrameTest {
protected:
    explicit ControlTest(CCoord width = 300, CCoord height = 200) : FrameTest(width, height) {}

    void SetUp() override
    {
        FrameTest::SetUp();
        menu = new ContextMenu(CRect(), &listener, 21);
    }
    void TearDown() override
    {
        frame->closeOverlay(frame->getOverlay());
        menu->forget();
        FrameTest::TearDown();
    }

    // The entries of the right-click menu if it is open, else nothing.
    std::vector<std::string> openMenu() const
    {
        std::vector<std::string> titles;
        if (dynamic_cast<MenuPopup*>(frame->getOverlay())) {
            for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
                titles.push_back(menu->getEntry(i)->getTitle());
            }
        }
        return titles;
    }
    void closeMenu()
    {
        if (auto* list = dynamic_cast<MenuPopup*>(frame->getOverlay())) {
            list->finish(-1);
        }
        frame->idle();
    }

    // Pixels of colour in a frame rectangle.
    // Pixels of text drawn in colour on black, anti-aliased edges included: channels where the
    // colour is dark stay dark, the others are well lit.
    int countInk(const CRect& area, CColor colour) const
    {
        const auto near = [](uint8_t channel, uint8_t wanted) { return wanted == 0 ? channel < 40 : channel > 100; };
        int n = 0;
        for (int y = int(area.top); y < int(area.bottom); ++y) {
            for (int x = int(area.left); x < int(area.right); ++x) {
                const CColor p = pixel(x, y);
                n += near(p.red, colour.red) && near(p.green, colour.green) && near(p.blue, colour.blue);
            }
        }
        return n;
    }

    int count(const CRect& area, CColor colour) const
    {
        int n = 0;
        for (int y = int(area.top); y < int(area.bottom); ++y) {
            for (int x = int(area.left); x < int(area.right); ++x) {
                n += pixel(x, y) == colour;
            }
        }
        return n;
    }

    RecordingListener listener;
    ContextMenu* menu = nullptr;
};
