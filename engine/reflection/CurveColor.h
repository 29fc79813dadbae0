#pragma once
// CCurveColor: a colour that changes over a parameter in 0..1, made of two
// curves that both use x as time: the colour track (a CCurve4D of
// (time, red, green, blue)) and the alpha track (a CCurve2D of (time, alpha)).
// Lightning, material colour maps, the colour-curve editor and scripts use it;
// its XML form is the `curve_color` element (CurveXML.cpp).
//
// Both tracks live as long as the colour curve and are never replaced; each
// keeps its own change counter and tables. Failure and thread rules are those
// of the tracks: GetValueMT only reads and may run on worker threads;
// everything else belongs to one thread.

#include "core/base/Ptr.h"
#include "core/math/Vector.h"
#include "engine/reflection/Curves.h"

class CCurveColor : public ICurve
{
public:
    // Both tracks with the default sample count, already using x as time.
    CCurveColor();
    ~CCurveColor() override;

    const char* GetClassName() const override { return "CCurveColor"; }

    // (red, green, blue, alpha); each track recalculates when it changed and
    // the alpha is mapped by the alpha track's y range.
    Vec4 GetValue(float t);
    // The same from the tables as they stand; the alpha is not mapped.
    Vec4 GetValueMT(float t) const;

    // Clears the colour track, then the alpha track.
    void Clear() override;
    bool Empty() const override;
    CFileDataSimpleXMLNodePtr GetXML(const String& id) const override;
    // Reads the tracks from the `curve` children whose id is "color" or
    // "alpha" (the last of each wins), then sets use-x-as-time on both.
    bool SetXML(const CFileDataSimpleXMLNodePtr& element) override;

    Ptr<CCurve4D, PtrGuardianMultiThreadsUnsafe> m_colorCurve;
    Ptr<CCurve2D, PtrGuardianMultiThreadsUnsafe> m_alphaCurve;
};
