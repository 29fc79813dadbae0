#pragma once
// CUIControlIndicators: a horizontal strip of markers (pins) at relative
// positions 0 to 1. A double click in the strip adds a marker under the
// cursor and selects it, a press on a marker selects it and starts a drag,
// and moving with the left button held drags the selected marker; each
// change of selection, each new marker and each drag step is reported
// through ValueChanged (the control has no value of its own).
//
// Geometry, global UI units: the strip is the rectangle last drawn; the
// positions 0 and 1 lie m_edgeMargin in from its ends. A marker's square is
// written only when it is drawn, so a marker not drawn yet (an empty
// rectangle) is never hit. The pointer is read from the client's
// global mouse position, not from the handlers' arguments.
//
// The pin shape is shared with the colour gradient bar: PinMarker builds its
// segments and square, DrawPinMarker draws the outline closed and the fill.
//
// Failure: unknown ids give -1 or a null reference. Thread-safety: main
// thread only; the marker id counter is a plain static int.

#include "core/base/DynArray.h"
#include "core/base/Pair.h"
#include "core/base/Ptr.h"
#include "core/base/RefCounted.h"
#include "core/base/Set.h"
#include "core/math/Vector.h"
#include "engine/ui/UIControl.h"

#include <cstdint>
#include <limits>

// A pin of width W and height H whose square's top edge is at y, tip down;
// direction -1 mirrors it in its band, so the square lies below and the tip
// at y. The segments: top edge, right edge, right slope, left slope.
struct SPinMarker
{
    TPair<Vec2, Vec2> m_segments[4];
    Vec2 m_rectPos;  // the first segment's start
    Vec2 m_rectSize; // the second segment's end less m_rectPos
};
SPinMarker PinMarker(float x, float y, float width, float height, int direction);
// The outline, converted and closed in one batch; with filled, the inside
// quad between the converted square's corners.
void DrawPinMarker(const SPinMarker& pin, int direction, unsigned outline, bool filled, unsigned fill);

class CUIControlIndicators : public CUIControl
{
public:
    class CControlPoint : public CRefCountedObject
    {
    public:
        CControlPoint(int32_t id, float relativePos)
            : m_id(id)
            , m_relativePos(relativePos)
        {
        }
        const char* GetClassName() const override { return "CControlPoint"; }

        int32_t m_id;
        float m_relativePos;
        // Written by drawing; until then no point lies inside (NaN corner).
        Vec2 m_rectPos{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
        Vec2 m_rectSize{0.0f, 0.0f};
        unsigned m_color = 0xFFFFFFFFu;

        static int32_t m_uniqueId; // the next id
    };

    CUIControlIndicators();

    // --- Virtual operations, in slot order ---
    // The base teardown, then the selected marker and every marker let go;
    // the array keeps its storage, the selected id stays.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIControlIndicators"; }
    String GetControlType() override { return String(); }
    // A double click in the usable strip adds a marker.
    bool OnKeyEvent(int key, bool down) override;
    // A press selects the first marker hit and starts its drag.
    bool OnMouseClicked(Vec2 position, bool down) override;
    // Drags while the left button is held.
    bool OnMouseMove(Vec2 position, Vec2 offsetFromPress) override;
    bool PrecalculateSize() override;
    void Render(Vec2 position, Vec2 size, Rect* clip) override;

    int32_t FindControlPointIndex(int32_t id) const;
    Ptr<CControlPoint> FindControlPoint(int32_t id) const;
    void DrawIndicator(float x, float y, unsigned color, int direction, Ptr<CControlPoint> point);

    // --- Fields, in declaration order ---
    TDynArray<Ptr<CControlPoint>> m_points;
    Vec2 m_stripSize{0.0f, 0.0f};
    Vec2 m_stripPos{0.0f, 0.0f};
    float m_indicatorWidth = 10.0f;
    float m_indicatorHeight = 15.0f;
    float m_edgeMargin = 5.0f;
    int32_t m_selectedId = -1;
    Ptr<CControlPoint> m_selected;
    bool m_dragging = false;
    float m_grabOffset = 0.0f;
    TSet<int32_t> m_hiddenIds; // skipped by drawing and the click test; nothing fills it

private:
    float UsableWidth() const { return m_stripSize.x - 2.0f * m_edgeMargin; }
    // The relative position under the pointer, clamped to 0..1.
    float PositionAt(float x) const;
};
