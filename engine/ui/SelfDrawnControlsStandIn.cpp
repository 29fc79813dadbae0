// The gradient bar's stand-in: construction with the real control's value
// type.
#include "engine/ui/SelfDrawnControlsStandIn.h"

#include "engine/ui/UIControlCatalogue.h"

CUIControlColorCurve::CUIControlColorCurve()
    : CUIControl(ValueTypeNone)
{
}
