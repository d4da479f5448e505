// An offscreen frame with a persistent state of its own and a stand-in for the editor window.
#pragma once

#include "controls/context_menu.h"
#include "tests/editor/fake_owner.h"
#include "gui/menu_popup.h"
#include "state/state.h"
#include "tests/gui/gui_fixture.h"

#include <memory>

class PaneTest : public FrameTest {
protected:
    explicit PaneTest(CCoord width = 460, CCoord height = 360) : FrameTest(width, height) {}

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

    MixerChannelEditor* addStrip(const CRect& rect, int sound)
    {
        auto* strip = new MixerChannelEditor(rect, sound, sound == state->SelectedSound, menu, &owner, state.get());
        owner.strips.push_back(strip);
        return add(strip);
    }
    SoundEditPane* addPane(const CRect& rect, bool large = false)
    {
        auto* pane = new SoundEditPane(rect, state.get(), menu, &owner);
        pane->setViewSize(rect);
        large ? pane->SetLargeSize() : pane->SetSmallSize();
        owner.pane = pane;
        return add(pane);
    }

    // The entries of the right-click menu while it is open, else nothing.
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
    // Chooses an entry of the open pop-up list.
    void choose(int entry)
    {
        auto* list = dynamic_cast<MenuPopup*>(frame->getOverlay());
        ASSERT_NE(list, nullptr);
        list->finish(entry);
        frame->idle();
    }

    // A frame point of a control's rectangle inside a container at origin.
    static CPoint centreOf(const CView* view, const CRect& container)
    {
        const CRect& r = view->getViewSize();
        return CPoint(container.left + (r.left + r.right) / 2, container.top + (r.top + r.bottom) / 2);
    }

    std::unique_ptr<ExternalStateData_v2> state = std::make_unique<ExternalStateData_v2>();
    FakeOwner owner{*state};
    RecordingListener listener;
    ContextMenu* menu = nullptr;
};
