// The controls' stand-in: the line edit's kind.
#include "engine/ui/UIControlsStandIn.h"

#include "game/GlobalNames.h"

String CUIControlLineEdit::GetControlType() { return GUIControlTypeLineEdit; }
