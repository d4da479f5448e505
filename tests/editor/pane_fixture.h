// An offscreen frame with a persistent state of its own and a stand-in for the editor window.
#pragma once

#include "tests/controls/controls_fixture.h"
#include "tests/editor/fake_owner.h"

#include <memory>

class PaneTest : public ControlTest {
protected:
    explicit PaneTest(CCoord width = 460, CCoord height = 360) : ControlTest(width, height) {}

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

    // Chooses an entry of the open pop-up list.
    void choose(int entry)
    {
        auto* list = dynamic_cast<MenuPopup*>(frame->getOverlay());
        ASSERT_NE(list, nullptr);
        list->finish(entry);
        frame->idle();
    }

    // The frame point at the centre of a control of a container placed at container.
    static CPoint centreOf(const CView* view, const CRect& container)
    {
        const CRect& r = view->getViewSize();
        return CPoint(container.left + (r.left + r.right) / 2, container.top + (r.top + r.bottom) / 2);
    }

    std::unique_ptr<ExternalStateData_v2> state = std::make_unique<ExternalStateData_v2>();
    FakeOwner owner{*state};
};
