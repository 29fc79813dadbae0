// The self-drawn controls' stand-in: construction with the value types of
// the real controls.
#include "engine/ui/SelfDrawnControlsStandIn.h"

#include "engine/ui/UIControlCatalogue.h"

CUIControlSimpleCurveEditor::CUIControlSimpleCurveEditor(bool sortedInsert)
    : CUIControl(ValueTypeNone)
    , m_sortedInsert(sortedInsert)
{
}

CUIControlSimpleTree::CUIControlSimpleTree()
    : CUIControl(VALUE_TYPE_INT)
{
    m_ownInt = -1;
}

CUIControlColorCurve::CUIControlColorCurve()
    : CUIControl(ValueTypeNone)
{
}

CUIControlIndicators::CUIControlIndicators()
    : CUIControl(ValueTypeNone)
{
}
