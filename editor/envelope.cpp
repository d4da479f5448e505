/*
 * Converts envelope points between their stored 0..1 coordinates and plot pixels, both to draw
 * them and to edit them with the mouse. A press sets DragPoint by a hit test or by adding a point,
 * moves pass the pointer position to SetControlPointPos, and release sets DragPoint back to -1.
 * EnvData points straight into the shared state, so coordinates are stored with relaxed writes and
 * a changed count with a releasing write once the points are in place. ValueChanged has to run
 * after the selected sound changes, because draw and the mouse handlers use EnvData as it stands.
 */
#include "editor/envelope.h"

#include "controls/palette.h"
#include "gui/draw_context.h"
#include "platform/integer_text.h"
#include "state/relaxed.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr float kLevelFloor = 0.8f;
constexpr int kMinLevelPoints = 3;
constexpr int kHitRadius = 5;

// The 26 pixels on the left hold the two edge labels; the 8 on the other sides leave room for the
// arrow tips and the point circles. A view of 134 by 116 gives a plot of 100 by 100.
CRect PlotOf(const CRect& view)
{
    return CRect(view.left + 26, view.top + 8, view.right - 8, view.bottom - 8);
}

int SelectedSoundOf(const ExternalStateData_v2& state)
{
    return Relaxed(state.SelectedSound);
}

// An out-of-range selection is clamped to the nearest sound, so the pointer stays inside Sounds.
// draw makes its own check and paints nothing in that case.
EnvelopeData* Target(ExternalStateData_v2* state, EnvelopeEnum env)
{
    const int s = std::clamp(SelectedSoundOf(*state), 0, kNumSounds - 1);
    return &state->Sounds[s].Envelopes[env];
}

// Points move as whole pairs; the audio thread reads each coordinate on its own.
void MovePoint(EnvelopeData& e, int to, int from)
{
    SetRelaxed(e.X[to], e.X[from]);
    SetRelaxed(e.Y[to], e.Y[from]);
}

void SwapPoints(EnvelopeData& e, int a, int b)
{
    // Point a is saved first because MovePoint overwrites it with b.
    const float x = e.X[a];
    const float y = e.Y[a];
    MovePoint(e, a, b);
    SetRelaxed(e.X[b], x);
    SetRelaxed(e.Y[b], y);
}

}  // namespace

Envelope::Envelope(CRect size, IControlListener* listener, int tag, ExternalStateData_v2* state, EnvelopeEnum env,
                   ContextMenu* menu, int help)
    : CControl(size, listener, tag),
      RightClickMenu(menu),
      HelpContext(static_cast<HelpIDEnum>(help)),
      PlotRect(PlotOf(size)),
      EnvType(env),
      ExternalState(state),
      EnvData(Target(state, env))
{
}

void Envelope::setViewSize(const CRect& rect, bool invalid)
{
    CControl::setViewSize(rect, invalid);
    setMouseableArea(rect);
    PlotRect = PlotOf(rect);
    DragPoint = -1;
}

void Envelope::ValueChanged()
{
    EnvData = Target(ExternalState, EnvType);
    setDirty(true);
}

// Y grows upwards from the bottom edge while pixels grow downwards, hence the subtraction. The
// casts drop the fraction: in a plot 103 wide, X 0.5 gives 51.5 and lands at left + 51.
void Envelope::GetControlPointPos(CPoint& out, int i) const
{
    const float w = static_cast<float>(PlotRect.getWidth());
    const float h = static_cast<float>(PlotRect.getHeight());
    out.x = PlotRect.left + static_cast<int>(EnvData->X[i] * w);
    out.y = PlotRect.bottom - static_cast<int>(EnvData->Y[i] * h);
}

// The first and last points stay in every envelope type. With three points the level envelope also
// refuses to give up its middle one, while the other types may go down to two.
bool Envelope::IsPointDeletable() const
{
    const int n = EnvData->NumPoints;
    if (DragPoint <= 0 || DragPoint >= n - 1) {
        return false;
    }
    return !(EnvType == ENV_LEVEL && n <= kMinLevelPoints);
}

// Turns a pixel position back into 0..1 and clamps it to the plot. End points keep their X, and
// those of the level envelope keep their Y as well. A DragPoint outside the current count changes
// nothing.
void Envelope::SetControlPointPos(const CPoint& where)
{
    EnvelopeData& e = *EnvData;
    const int n = e.NumPoints;
    int d = DragPoint;
    if (d < 0 || d >= n) {
        return;
    }
    // The level envelope keeps a point at 80 % or more: the only such point stops there.
    float floor = 0.0f;
    // With level points at Y 0, 0.9 and 0.3, dragging the middle one down to 0.5 finds no other at
    // 0.8 or more, so it stops at 0.8. If another point were at 0.85, the floor would be 0 and the
    // drag would go through.
    if (EnvType == ENV_LEVEL && e.Y[d] >= kLevelFloor) {
        bool another = false;
        for (int i = 0; i < n; ++i) {
            another = another || (i != d && e.Y[i] >= kLevelFloor);
        }
        floor = another ? 0.0f : kLevelFloor;
    }
    const bool inner = d > 0 && d < n - 1;
    if (inner) {
        const float x = static_cast<float>(where.x - PlotRect.left) / static_cast<float>(PlotRect.getWidth());
        SetRelaxed(e.X[d], std::clamp(x, 0.0f, 1.0f));
    }
    if (EnvType != ENV_LEVEL || inner) {
        const float y = static_cast<float>(PlotRect.bottom - where.y) / static_cast<float>(PlotRect.getHeight());
        SetRelaxed(e.Y[d], std::clamp(y, floor, 1.0f));
    }
    // Restores ascending X by walking the moved point past its neighbours. With X at 0, 0.3, 0.6
    // and 1, dragging point 1 to 0.7 swaps it with point 2 and d becomes 2. The comparison is
    // strict, so points with equal X keep their order, and an inner point clamped to 0..1 cannot
    // pass ends lying at 0 and 1.
    while (d < n - 1 && e.X[d] > e.X[d + 1]) {
        SwapPoints(e, d, d + 1);
        ++d;
    }
    while (d > 0 && e.X[d - 1] > e.X[d]) {
        SwapPoints(e, d - 1, d);
        --d;
    }
    DragPoint = d;
}

// Needs a free slot at index n, which onMouseDown checks against kMaxEnvelopePoints. With four
// points, point 3 is copied to slot 4 and remains the end, while slot 3 becomes the new point and
// is walked left to its place. DragPoint stays on it, so the same press can go on dragging it.
void Envelope::AddPointAt(const CPoint& where)
{
    // The copy of the last point is written before the count that covers it is published.
    EnvelopeData& e = *EnvData;
    const int n = e.NumPoints;
    MovePoint(e, n, n - 1);
    DragPoint = n - 1;
    // The count must rise before SetControlPointPos runs: under the old count slot n - 1 would
    // still be the end point and would keep its X.
    SetReleased(e.NumPoints, n + 1);
    SetControlPointPos(where);
}

// The caller must have asked IsPointDeletable first. With five points and DragPoint 2, point 3
// moves to slot 2 and point 4 to slot 3, then the count becomes 4; slot 4 keeps its old values
// beyond the count.
void Envelope::DeleteDragPoint()
{
    // The later points move down first, so the old count still covers only written points, and
    // the lower count is published after them.
    EnvelopeData& e = *EnvData;
    const int n = e.NumPoints;
    for (int i = DragPoint; i < n - 1; ++i) {
        MovePoint(e, i, i + 1);
    }
    SetReleased(e.NumPoints, n - 1);
}

CMouseEventResult Envelope::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    DragPoint = -1;
    // The search stops at the first hit, so of overlapping points the one with the lowest index is
    // taken.
    for (int i = 0; i < EnvData->NumPoints && DragPoint < 0; ++i) {
        CPoint p;
        GetControlPointPos(p, i);
        const CCoord dx = p.x - where.x;
        const CCoord dy = p.y - where.y;
        // Compares squared distances, which avoids a root: an offset of (3, 4) gives 25 and hits,
        // (4, 4) gives 32 and misses.
        if (dx * dx + dy * dy <= kHitRadius * kHitRadius) {
            DragPoint = i;
        }
    }
    if (DragPoint >= 0) {
        // A right press on a point that may not be deleted does nothing; the context menu opens
        // only away from the points.
        if (buttons.isRightButton()) {
            if (IsPointDeletable()) {
                DeleteDragPoint();
                setDirty(true);
            }
        } else {
            // The point jumps to the pointer at once, even when the press was a few pixels off its
            // centre.
            SetControlPointPos(where);
            setDirty(true);
        }
    } else if (buttons.isLeftButton()) {
        if (EnvData->NumPoints < kMaxEnvelopePoints && PlotRect.pointInside(where)) {
            AddPointAt(where);
            setDirty(true);
        }
    } else {
        PopUpContextMenu(this, RightClickMenu, where, HelpContext, -1, true);
    }
    return kMouseEventHandled;
}

CMouseEventResult Envelope::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (buttons.isLeftButton() && DragPoint >= 0 && DragPoint < EnvData->NumPoints) {
        const float x = EnvData->X[DragPoint];
        const float y = EnvData->Y[DragPoint];
        SetControlPointPos(where);
        // DragPoint may have changed during the call, but it still names the same point, so this
        // compares that point's old and new place. A drag held against a limit causes no redraw.
        if (x != EnvData->X[DragPoint] || y != EnvData->Y[DragPoint]) {
            setDirty(true);
        }
    }
    return kMouseEventHandled;
}

CMouseEventResult Envelope::onMouseUp(CPoint&, const CButtonState&)
{
    DragPoint = -1;
    return kMouseEventHandled;
}

void DrawArrow(CDrawContext* context, const CPoint& origin, int dx, int dy, const CColor& colour, int size)
{
    context->setLineStyle(kLineSolid);
    context->setFrameColor(colour);
    const CPoint tip(origin.x + dx, origin.y + dy);
    context->drawLine(origin, tip);
    // a and b are size with the sign of dx and dy; the max avoids a division by zero on an
    // axis-parallel arrow. For dx 50, dy 0 and size 3, a is 3 and b is 0, so the strokes end 3
    // pixels behind the tip, 3 above and 3 below it.
    const int a = dx * size / std::max(1, std::abs(dx));
    const int b = dy * size / std::max(1, std::abs(dy));
    context->drawLine(tip, CPoint(tip.x - a + b, tip.y - b - a));
    context->drawLine(tip, CPoint(tip.x - a - b, tip.y - b + a));
}

void Envelope::DrawLabels(CDrawContext* context, int s) const
{
    const SoundData_v2& sound = ExternalState->Sounds[s];
    char top[16] = {};
    char bottom[16] = {};
    switch (EnvType) {
        case ENV_LEVEL:
        case ENV_FILTER:
            myitoa(Relaxed(EnvType == ENV_LEVEL ? sound.Level : sound.Filter), top);
            std::strcat(top, "%");
            std::strcpy(bottom, "0%");
            break;
        case ENV_PAN:
            std::strcpy(top, "L");
            std::strcpy(bottom, "R");
            break;
        case ENV_PITCH:
            // The number is written after the sign, then the copy gets its first character
            // replaced: an amount of 12 gives "+12" and "-12".
            top[0] = '+';
            myitoa(Relaxed(sound.PitchEnvAmount), top + 1);
            std::strcpy(bottom, top);
            bottom[0] = '-';
            break;
        case ENV_OSC_MIX:
            std::strcpy(top, "osc1");
            std::strcpy(bottom, "osc2");
            break;
    }
    context->setFont(kNormalFontVerySmall);
    context->setFontColor(LightSoundCol[s]);
    context->drawString(top, CRect(size.left, PlotRect.top, PlotRect.left, PlotRect.top + 10), kCenterText, true);
    context->drawString(bottom, CRect(size.left, PlotRect.bottom - 10, PlotRect.left, PlotRect.bottom), kCenterText,
                        true);
}

void Envelope::draw(CDrawContext* context)
{
    const int s = SelectedSoundOf(*ExternalState);
    // The colour tables and Sounds are indexed with s below, so an invalid selection must leave
    // here. The dirty flag is cleared on this path too.
    if (s < 0 || s >= kNumSounds) {
        setDirty(false);
        return;
    }
    context->setFillColor(SaturatedSoundCol[s]);
    context->drawRect(size, kDrawFilled);
    context->setFillColor(DarkSoundCol[s]);
    context->drawRect(PlotRect, kDrawFilled);

    const int w = static_cast<int>(PlotRect.getWidth());
    const int h = static_cast<int>(PlotRect.getHeight());
    // Level and filter run from 0 upwards, so their axes start in the bottom left corner. The
    // other types are centred on Y 0.5, so the horizontal axis sits at half height and arrows go
    // both up and down.
    if (EnvType == ENV_LEVEL || EnvType == ENV_FILTER) {
        const CPoint origin(PlotRect.left, PlotRect.bottom);
        DrawArrow(context, origin, w + 6, 0, SoundCol[s], 3);
        DrawArrow(context, origin, 0, -h - 8, SoundCol[s], 3);
    } else {
        const CPoint origin(PlotRect.left, PlotRect.top + PlotRect.getHeight() / 2);
        DrawArrow(context, origin, static_cast<int>(size.right - PlotRect.left), 0, SoundCol[s], 3);
        DrawArrow(context, origin, 0, static_cast<int>(PlotRect.getHeight() / 2 + 8), SoundCol[s], 3);
        DrawArrow(context, origin, 0, static_cast<int>(-PlotRect.getHeight() / 2 - 8), SoundCol[s], 3);
    }
    DrawLabels(context, s);

    context->setFillColor(LightSoundCol[s]);
    context->setFrameColor(LightSoundCol[s]);
    CPoint previous;
    for (int i = 0; i < EnvData->NumPoints; ++i) {
        CPoint p;
        GetControlPointPos(p, i);
        // The circle's radius of 5 equals kHitRadius, so the area that reacts to a press is the
        // one drawn.
        context->drawEllipse(CRect(p.x - 5, p.y - 5, p.x + 5, p.y + 5), kDrawFilled);
        if (i > 0) {
            context->drawLine(previous, p);
        }
        previous = p;
    }
    setDirty(false);
}
