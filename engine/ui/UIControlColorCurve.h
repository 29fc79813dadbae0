#pragma once
// CUIControlColorCurve: edits a colour gradient and its alpha ramp as two
// bars, the alpha bar (a grey ramp, its markers above pointing down) over the
// colour bar (its markers below pointing up). Markers drag along their bar,
// a double click in a bar adds a point with the gradient's value there, the
// delete key removes the current point, and a double click on the current
// marker opens the value dialog (alpha) or the colour dialog (HDR colour),
// which answer through the CUIDialogObserver base. It converts to and from
// CCurveColor, adding and dropping the end nodes at 0 and 1.
//
// Layout, global units from the control's top, I the marker height, B the
// bar height (drawn height - 2 I - 4) / 2: alpha markers 0 to I, alpha bar
// 1 + I to 1 + I + B, colour bar 3 + I + B to 3 + I + 2B, colour markers
// below. The positions 0 and 1 lie m_edgeMargin in from the ends. The
// pointer is read from the client's global mouse position.
//
// A marker not drawn yet is never hit. SetCurve keeps at least one point of
// a track that has nodes (a constant track (0, c), (1, c) keeps its point at
// 0).
//
// Failure: nothing is reported. Thread-safety: main thread only; the point
// id counter is a plain static int.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/RefCounted.h"
#include "core/math/Vector.h"
#include "engine/reflection/CurveColor.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIDialog.h"

#include <cstdint>
#include <limits>

class CUIControlColorCurve : public CUIControl, public CUIDialogObserver
{
public:
    class CControlPoint : public CRefCountedObject
    {
    public:
        enum EType : int32_t
        {
            Colour = 0,
            Alpha = 1,
        };
        CControlPoint(float relativePos, const Vec3& color, int32_t type)
            : m_relativePos(relativePos)
            , m_color(color)
            , m_id(m_uniqueId++)
            , m_type(type)
        {
        }
        const char* GetClassName() const override { return "CControlPoint"; }

        float m_relativePos;
        Vec3 m_color; // an alpha point: (alpha, 0, 0)
        int32_t m_id;
        int32_t m_type;
        // Written by drawing; until then no point lies inside (NaN corner).
        Vec2 m_rectPos{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
        Vec2 m_rectSize{0.0f, 0.0f};

        static int32_t m_uniqueId; // the next id
    };
    using TPoints = TDynArray<Ptr<CControlPoint>>;

    // Position first, then id.
    struct CControlPointSort
    {
        bool operator()(const Ptr<CControlPoint>& a, const Ptr<CControlPoint>& b) const
        {
            return a->m_relativePos < b->m_relativePos || (a->m_relativePos == b->m_relativePos && a->m_id < b->m_id);
        }
    };

    CUIControlColorCurve();

    // --- Virtual operations, in slot order ---
    // The base teardown, then both lists let go (their storage stays); the
    // current point stays.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIControlColorCurveBar"; }
    String GetControlType() override { return String(); }
    // Delete, and the double click that adds a point or opens a dialog.
    bool OnKeyEvent(int key, bool down) override;
    // A press makes the marker under the pointer current and drags it.
    bool OnMouseClicked(Vec2 position, bool down) override;
    bool OnMouseMove(Vec2 position, Vec2 offsetFromPress) override;
    virtual void OnCurrentChanged(int) {}
    void OnDialogColorChanging(int, const ColorHDR& colour) override;
    void OnDialogColorChanged(int, const ColorHDR& colour) override;
    void OnDialogValueChanging(int, Ptr<CUIControl> control) override;
    void OnDialogValueChanged(int, Ptr<CUIControl> control) override;
    bool PrecalculateSize() override;
    void Render(Vec2 position, Vec2 size, Rect* clip) override;

    float GetBarHeight() const { return (m_viewSize.y - 2.0f * m_indicatorHeight - 4.0f) * 0.5f; }
    void DrawIndicator(float x, float y, unsigned color, int direction, Ptr<CControlPoint> point);
    Ptr<CControlPoint> FindControlPoint(int32_t id) const;
    // The list's value at t (its current order, sorted by Render).
    static Vec3 GetValueAt(const TPoints& points, float t);
    Ptr<CCurveColor, PtrGuardianMultiThreadsUnsafe> GetCurve() const;
    void SetCurve(Ptr<CCurveColor, PtrGuardianMultiThreadsUnsafe> curve);

    // --- Fields, in declaration order ---
    TPoints m_colorPoints;
    TPoints m_alphaPoints;
    Vec2 m_viewSize{0.0f, 0.0f};
    Vec2 m_viewPos{0.0f, 0.0f};
    float m_indicatorWidth = 10.0f;
    float m_indicatorHeight = 15.0f;
    float m_edgeMargin = 5.0f;
    int32_t m_currentId = -1;
    Ptr<CControlPoint> m_current;
    bool m_dragging = false;
    float m_grabOffset = 0.0f;

private:
    float UsableWidth() const { return m_viewSize.x - 2.0f * m_edgeMargin; }
    float PositionAt(float x) const;
    // One bar's fill and markers; the HDR marks' places for the colour bar.
    void DrawBar(TPoints& points, const Vec2& pos, const Vec2& size, float fillTop, float fillBottom, float markerY,
                 int direction, TDynArray<Vec2>* hdrMarks);
    bool DoubleClick();
};
