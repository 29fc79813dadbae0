#pragma once
// CUIControlColorCircle: a colour wheel. A ring of hues surrounds a square
// whose corners are the pure hue, white and black; the square turns with
// the hue so that its saturated corner points at that hue on the ring. A
// press on the ring sets the hue, a press in (or just around) the square
// sets saturation and lightness, and a drag goes on with what the press
// began. The value is the packed colour 0xAARRGGBB (an unsigned control);
// picking never changes its alpha byte.
//
// Hue, saturation and lightness are those of CUIForms::RGB2HSL; the triple
// is kept for the value it was made for (m_hslColor), so a hue set through
// SetColorHSL survives a grey, for which RGB2HSL knows no hue. Directions
// are in global UI pixels, y down: hue 0 points down from the centre, 0.25
// to the right.
//
// Drawing: every frame writes one triangle batch of 12 vertices per
// unit-circle vertex (ring, square, marker disc, hue mark) and one line
// batch of 2 per unit-circle vertex plus 6 (the outlines), straight into
// the line renderer; no skin style. The vertices are made again only when
// what they are made from changed (place, value, triple, radii, output
// height); otherwise the batches are written again from the last frame's.
//
// Failure: nothing is reported; a batch the line renderer cannot take is
// skipped. Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/resource/VertexFormats.h"
#include "engine/ui/UIControl.h"

#include <cstdint>

// v turned by angle radians: (x cos a - y sin a, x sin a + y cos a).
Vec2 Rotate(Vec2 v, float angle);

class CUIControlColorCircle : public CUIControl
{
public:
    // What a drag changes.
    enum EDragMode : int32_t
    {
        DragNone = 0,
        DragHue = 1,
        DragSquare = 2,
    };

    explicit CUIControlColorCircle(unsigned colour);

    const char* GetClassName() const override { return "CUIControlColorCircle"; }
    String GetControlType() override;
    bool OnMouseClicked(Vec2 position, bool down) override;
    bool OnMouseMove(Vec2 position, Vec2 offsetFromPress) override;
    // Preferred 10 and least 6 skin font heights square.
    bool PrecalculateSize() override;
    // The radii for a drawn size; false when neither it nor the version
    // changed.
    bool Precalculate(const Vec2& size) override;
    void Render(Vec2 position, Vec2 size, Rect* clip) override;

    // The value and the triple together; observers are told only when the
    // value changed.
    void SetColorHSL(unsigned colour, float hue, float saturation, float lightness);

    // The packed colour (0 when the value pointer was bound to null).
    unsigned Value() const { return m_uintValue ? *m_uintValue : 0u; }

    // --- Fields ---
    TDynArray<UtilVertex> m_unitCircle; // unit directions and ring colours, the closing copy last
    int32_t m_segmentCount = 0;         // vertices of m_unitCircle
    float m_radius = 0.0f;              // R: half the smaller side drawn
    float m_ringOuterRadius = 0.0f;     // 0.95 R
    float m_ringInnerRadius = 0.0f;     // 0.75 R
    float m_hueMarkRadius = 0.0f;       // 0.7 R, the hue mark's inner end
    float m_squareRadius = 0.0f;        // 0.7 R - 7, centre to the square's corners
    float m_markerRadius = 0.0f;        // 6 once drawn
    Vec2 m_center{0.0f, 0.0f};          // half the drawn size, local
    float m_hue = 0.0f;
    float m_saturation = 0.0f;
    float m_lightness = 0.0f;
    int32_t m_dragMode = DragNone;
    unsigned m_hslColor = 0; // the value the triple is current for

    // The frame's distinct vertices, each made once; the two batches are
    // written from them (a third of their size, so that a grid of wheels
    // reads back less than it writes).
    static constexpr int32_t MaxUnitVertices = 31;
    struct SWheelFrame
    {
        int32_t n = 0; // unit-circle vertices used
        UtilVertex outer[MaxUnitVertices], inner[MaxUnitVertices];
        UtilVertex rim[MaxUnitVertices], rimLine[MaxUnitVertices]; // in the value's colour; in the outline's
        UtilVertex marker, square[4], hueMark[4], hueMarkLine[4];
    };

private:
    // What the drawn vertices were made from (the unit circle is made once,
    // by the constructor).
    struct SDrawnFor
    {
        Vec2 centre;
        float outputHeight;
        unsigned value;
        float hue, saturation, lightness;
        float radii[6];
        int32_t segments;
        bool operator==(const SDrawnFor&) const = default;
    };
    SDrawnFor m_drawnFor{};
    bool m_drawnValid = false;
    SWheelFrame m_drawn{};

    // The value from the triple, the old alpha byte kept, and the notice.
    void TakeTriple();
    void HueFrom(const Vec2& offset);
    void SquareFrom(const Vec2& offset);
};
