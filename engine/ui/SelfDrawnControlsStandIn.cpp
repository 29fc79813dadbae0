// The self-drawn controls' stand-in: construction with the value types of
// the real controls.
#include "engine/ui/SelfDrawnControlsStandIn.h"

#include "engine/ui/UIControlCatalogue.h"

CUIControlSimpleCurveEditor::CUIControlSimpleCurveEditor(bool sortedInsert)
    : CUIControl(ValueTypeNone)
    , m_sortedInsert(sortedInsert)
{
}

CUIControlColorCurve::CUIControlColorCurve()
    : CUIControl(ValueTypeNone)
{
}
