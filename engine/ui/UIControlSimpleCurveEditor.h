#pragma once
// CUIControlSimpleCurveEditor: edits a 2D key-framed curve in a unit square
// drawn with a cross and a frame. Points are selected by a press (shift
// adds, a press on nothing starts a rubber band), dragged with their axis
// locks and a 0.01 snap, nudged with ctrl and the arrows, deleted, inserted
// by double click; ctrl and a double click toggle a point's Bezier segment,
// whose handles drag too. It converts to and from CCurve2D and reports edits
// through the hooks OnSelectionChanged and CurveChanged (empty here).
//
// Frames: curve space (0..1, y up); area space, pixels from the top-left of
// the curve area (the control inset by m_margin), y down, W x H; local
// space, area plus m_margin (the handlers' positions). A point p lies at
// (p.x W, (1 - p.y) H) in area space.
//
// Safety: every index in m_selection and m_dragIndex (when 0 or more) names
// a point: SetCurve and delete drop the ones past the end. Drags, double
// clicks and nudges change nothing while W, H or the drawn width is 0 or
// less (before the first Render, or drawn 24 pixels or less), so no
// infinite or NaN value reaches the curve.
//
// Failure: nothing is reported. Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/Set.h"
#include "core/math/Vector.h"
#include "engine/reflection/Curves.h"
#include "engine/ui/UIControl.h"

#include <cstdint>

// Whether value lies in [min(a, b) - tolerance, max(a, b) + tolerance].
bool IsBetween(float value, float a, float b, float tolerance);

class CUIControlSimpleCurveEditor : public CUIControl
{
public:
    struct SPoint
    {
        Vec2 position{0.0f, 0.0f};       // curve space
        Vec2 screenPosition{0.0f, 0.0f}; // area space, cached
        float positionTime = -1.0f;
        bool bezier = false;     // the segment to the next point is a cubic
        bool smooth = false;     // a handle drag mirrors the other handle
        bool breakAfter = false; // the segment to the next point is not drawn
        Vec2 handleIn{0.0f, 0.0f};
        Vec2 handleOut{0.0f, 0.0f};
        Vec2 screenHandleIn{0.0f, 0.0f}; // drawn offsets from the point, cached
        Vec2 screenHandleOut{0.0f, 0.0f};
        bool lockX = false;
        bool lockY = false;
    };

    explicit CUIControlSimpleCurveEditor(bool sortedInsert);

    // --- Virtual operations, in slot order ---
    const char* GetClassName() const override { return "CUIControlCurveEditor"; }
    String GetControlType() override { return String(); }
    bool OnCharEvent(int character) override;
    bool OnKeyEvent(int key, bool down) override;
    bool OnMouseClicked(Vec2 position, bool down) override;
    bool OnMouseMove(Vec2 position, Vec2 offsetFromPress) override;
    bool PrecalculateSize() override;
    bool Precalculate(const Vec2& size) override;
    void Render(Vec2 position, Vec2 size, Rect* clip) override;
    virtual void OnSelectionChanged() {}
    virtual void CurveChanged() {}

    // --- Data ---
    // Appends a point with zero handles; a new layout, then CurveChanged.
    void AddPoint(const Vec2& position, bool lockX, bool lockY);
    Ptr<CCurve2D, PtrGuardianMultiThreadsUnsafe> GetCurve() const;
    void SetCurve(Ptr<CCurve2D, PtrGuardianMultiThreadsUnsafe> curve);
    // Default handles: 0.1 towards the neighbours, (-+0.05, 0) at the ends.
    void InitBezier(int32_t index, bool initIn, bool initOut);
    // Collinear handles for an inner point.
    void SetSmooth(int32_t index);

    // --- Fields, in declaration order ---
    TDynArray<SPoint> m_curvePoints;
    Vec2 m_viewPos{0.0f, 0.0f};
    Vec2 m_viewSize{0.0f, 0.0f};
    Vec2 m_fixedSize{-1.0f, -1.0f};
    Vec2 m_pointHalfSize{7.0f, 7.0f};
    Vec2 m_handleHalfSize{5.0f, 5.0f};
    Vec2 m_grabOffset{0.0f, 0.0f};
    float m_handleScale = 1.5f;
    TSet<int32_t> m_selection;
    int32_t m_dragIndex = -1;  // -1 idle, -2 rubber band, else the grabbed point
    float m_dragHandle = 0.0f; // 0 the point, -1 its in-handle, +1 its out-handle
    bool m_sortedInsert;
    Vec2 m_margin{12.0f, 12.0f};
    float m_snapStep = 0.01f;
    bool m_bezierEditing = true;
    bool m_closeLine = false;

private:
    float AreaWidth() const { return m_viewSize.x - 2.0f * m_margin.x; }
    float AreaHeight() const { return m_viewSize.y - 2.0f * m_margin.y; }
    // W, H and the drawn width are all above 0.
    bool CanEdit() const;
    void RefreshCache(SPoint& point) const;
    float Snap(float c) const;
    int32_t HitPoint(const Vec2& area) const;
    // Drops selected indices and a drag past the end of the points.
    void DropStaleIndices();
    void SelectOnly(int32_t index);
    void Nudge(const Vec2& direction);
    void DeleteSelected();
    bool DoubleClick();
    void Insert(const Vec2& area);
};
