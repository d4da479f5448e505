// The widget layer's drawing costs: a full redraw of a large window full of controls, and the idle
// call of a window where nothing changed (what the host pays many times a second).
#include "gui/bitmap.h"
#include "gui/frame.h"
#include "gui/text_label.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {
// A control with a face, a frame, a bar and a text, like the editor's own.
class Gauge : public CControl {
public:
    explicit Gauge(const CRect& size) : CControl(size) {}
    void draw(CDrawContext* context) override
    {
        context->setFillColor(CColor{95, 95, 95, 255});
        context->setFrameColor(CColor{64, 64, 64, 255});
        context->drawRect(size, kDrawFilledAndStroked);
        context->setFillColor(CColor{0, 220, 0, 255});
        context->drawRect(CRect(size).inset(3, size.getHeight() / 3).setWidth((size.getWidth() - 6) * value), kDrawFilled);
        context->setFont(kNormalFontSmall);
        context->setFontColor(CColor{255, 255, 255, 255});
        context->drawString("42 %", size, kCenterText);
        setDirty(false);
    }
};

// 780 × 588 with its background bitmap and 200 controls in a 20 × 10 grid.
CFrame* largeWindow()
{
    toolkit::init(std::string(TOLVANE_BUNDLE_DIR) + "/resources");
    auto* frame = new CFrame(CRect(0, 0, 780, 588), nullptr);
    frame->open(nullptr, PlatformType::kOffscreen);
    auto* background = new CBitmap(CResourceDescription(129));
    frame->setBackground(background);
    background->forget();
    for (int i = 0; i < 200; ++i) {
        const CCoord x = 4 + (i % 20) * 38.8;
        const CCoord y = 4 + (i / 20) * 58;
        auto* gauge = new Gauge(CRect(x, y, x + 36, y + 54));
        gauge->setValue(static_cast<float>(i % 10) / 10);
        frame->addView(gauge);
    }
    frame->idle();
    return frame;
}
}

static void BM_FullRedraw780x588With200Controls(benchmark::State& state)
{
    CFrame* frame = largeWindow();
    for (auto _ : state) {
        frame->invalidRect(frame->getSize());
        frame->idle();
    }
    frame->forget();
}
BENCHMARK(BM_FullRedraw780x588With200Controls)->Unit(benchmark::kMillisecond);

static void BM_IdleWithNothingDirty(benchmark::State& state)
{
    CFrame* frame = largeWindow();
    for (auto _ : state) {
        frame->idle();
    }
    frame->forget();
}
BENCHMARK(BM_IdleWithNothingDirty)->Unit(benchmark::kMicrosecond);

static void BM_OneControlChanged(benchmark::State& state)
{
    CFrame* frame = largeWindow();
    auto* gauge = static_cast<CControl*>(frame->getView(100));
    float value = 0;
    for (auto _ : state) {
        value = value > 0.9f ? 0 : value + 0.1f;
        gauge->setValue(value);
        frame->idle();
    }
    frame->forget();
}
BENCHMARK(BM_OneControlChanged)->Unit(benchmark::kMicrosecond);
