// The self-drawn controls' stand-in: construction with the value types of
// the real controls.
#include "engine/ui/SelfDrawnControlsStandIn.h"

#include "engine/ui/UIControlCatalogue.h"

namespace
{
constexpr CUIControl::EValueType NoValue = ValueTypeNone;
} // namespace

CUIControlSimpleCurveEditor::CUIControlSimpleCurveEditor(bool sortedInsert)
    : CUIControl(NoValue)
    , m_sortedInsert(sortedInsert)
{
}

CUIControlSimpleTree::CUIControlSimpleTree()
    : CUIControl(VALUE_TYPE_INT)
{
    m_ownInt = -1;
}

CUIControlColorCurve::CUIControlColorCurve()
    : CUIControl(NoValue)
{
}

CUIControlIndicators::CUIControlIndicators()
    : CUIControl(NoValue)
{
}
