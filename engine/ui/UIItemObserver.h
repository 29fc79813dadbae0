#pragma once
// The two listener interfaces of the toolkit: CUIItemObserver for item and
// control events, CUIWindowObserver for windows. Every operation is empty by
// default; a listener derives beside its other bases and overrides what it
// needs. Items and windows do not own their observers.
//
// Thread-safety: main thread only, like the whole toolkit.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/math/Vector.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIItem.h"

class CGraphBlock;
class CGraphItem;

// The listener of item and control events; every operation is empty by
// default.
class CUIItemObserver
{
public:
    virtual void OnControlValueChanged(Ptr<CUIControl>) {}
    virtual void OnItemGotFocus(Ptr<CUIItem>) {}
    virtual void OnItemLostFocus(Ptr<CUIItem>) {}
    virtual void OnControlMouseClicked(Ptr<CUIControl>, Vec2, bool) {}
    virtual void OnControlClicked(Ptr<CUIControl>) {}
    virtual void OnControlCharEvent(Ptr<CUIControl>, int) {}
    virtual void OnControlKeyEvent(Ptr<CUIControl>, int, bool) {}
    virtual void OnTreeControlExpand(Ptr<CUIControl>, int, bool) {}
    virtual void OnGraphSelectionChanged(Ptr<CUIControl>, unsigned) {}
    virtual void OnGraphCreateConnection(Ptr<CUIControl>, CGraphBlock*, CGraphBlock*) {}
    virtual void OnGraphDeleteItems(Ptr<CUIControl>, const TDynArray<CGraphItem*>&) {}
    virtual void OnComboListClosed(Ptr<CUIControl>) {}
};

// The listener of windows; every operation is empty by default.
class CUIWindowObserver
{
public:
    virtual void OnWindowLostFocus(Ptr<CUIWindow>) {}
    virtual void OnWindowGotFocus(Ptr<CUIWindow>) {}
    virtual void OnWindowVisibilityChanged(Ptr<CUIWindow>) {}
    virtual void OnWindowDestroyed(Ptr<CUIWindow>) {}
};
