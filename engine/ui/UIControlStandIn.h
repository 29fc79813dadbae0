#pragma once
// Stand-in for the UI controls until they are built: the control base under
// its real name, so that the observer interface can name it and the toolkit
// can tell a control from a container. A control is a single control. The
// controls subsystem replaces this file.

#include "engine/ui/UIItem.h"

class CUIControl : public virtual CUIItem
{
public:
    const char* GetClassName() const override { return "CUIControl"; }
    bool IsSingleControl() override { return true; }
};
