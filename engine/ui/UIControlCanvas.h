#pragma once
// CUIControlCanvas: a zoomable, pannable 2D drawing surface for a subclass.
// The canvas keeps its own units (one unit a pixel at zoom 1), fills its
// area with the skin's focus colour, and calls OnRender under a scissor
// that keeps to its visible part; the subclass draws there with the
// primitives below, whose positions, directions and sizes are canvas units.
// Rectangles and texts wholly outside the visible part are skipped; lines,
// circles, curves and arrows are left to the scissor. The canvas holds no
// value and takes no input of its own: a subclass zooms (ScaleInPoint) and
// hit-tests (WindowToCanvas, GetTextSize).
//
// Coordinates: canvas c to global g = (c + pan) * zoom + origin; to the
// viewport by GlobalToViewportPosition (floored, y up). A pixel p from the
// canvas's top-left corner is the canvas point p / zoom - pan. Origin, size
// and the visible rectangle are those of the last Render, so conversions in
// input handlers use the last frame's.
//
// Failure: a zoom of 0 or below (or NaN) is ignored. Thread-safety: main
// thread only.

#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "engine/ui/UIControl.h"

#include <cstdint>

class CUIControlCanvas : public CUIControl
{
public:
    CUIControlCanvas();

    const char* GetClassName() const override { return "CUIControlCanvas"; }
    String GetControlType() override;
    // Background, scissor, OnRender, scissor off; the last drawn position
    // of the item is not recorded.
    void Render(Vec2 position, Vec2 size, Rect* clip) override;
    // The subclass's drawing; nothing in the canvas itself.
    virtual void OnRender() {}

    // --- Coordinates ---
    Vec2 WindowToCanvas(const Vec2& pixel) const;
    Vec2 CanvasToViewport(const Vec2& position) const;
    // Scaled and y flipped, not moved.
    Vec2 CanvasToViewportVector(const Vec2& vector) const;
    // Scaled, not flipped.
    Vec2 CanvasToViewportSize(const Vec2& size) const;
    // Zoom keeping the canvas point at the area's centre, or under the
    // pixel, where it was.
    void ScaleInCenter(float zoom);
    void ScaleInPoint(float zoom, const Vec2& pixel);
    // Width and font height at scale 1 in the skin font.
    Vec2 GetTextSize(const String& text);

    // --- Drawing, from OnRender ---
    void DrawOutlinedRectangle(unsigned fill, unsigned outline, const Vec2& a, const Vec2& b);
    void DrawOutlinedCircle(unsigned fill, unsigned outline, const Vec2& centre, float radius);
    void DrawLine(unsigned colour, const Vec2& from, const Vec2& to);
    void DrawBezier(unsigned colour, const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, unsigned count,
                    float arrowT, const Vec2& arrowSize);
    void DrawCatmullRom(unsigned colour, const Vec2& start, const Vec2& end, const Vec2& startTangent,
                        const Vec2& endTangent, unsigned count, float arrowT, const Vec2& arrowSize);
    void DrawArrow(unsigned colour, const Vec2& position, const Vec2& direction, const Vec2& size);
    // Scaled with the zoom only when scale is set.
    void DrawText(unsigned colour, const Vec2& position, const char* text, bool scale);

    // --- Fields ---
    Vec2 m_origin{0.0f, 0.0f}; // global top-left as last drawn
    Vec2 m_size{1.0f, 1.0f};   // as last drawn
    Vec2 m_pan{0.0f, 0.0f};    // canvas units added before zooming
    float m_zoom = 1.0f;       // pixels per canvas unit
    // The visible part in viewport pixels, inclusive; empty (min above max)
    // when the canvas is wholly clipped.
    int32_t m_visibleMinX = 0, m_visibleMinY = 0, m_visibleMaxX = -1, m_visibleMaxY = -1;
    unsigned m_backgroundColor; // the skin's focus colour at construction

private:
    bool Visible(const Vec2& viewport) const;
};
