#pragma once
// The UI clipboard: typed values (not text) that a control copies through
// GUIFormsManager.SetClipboardData, and the observers that hear of every
// change so that they can enable their paste action. Separate from the
// system text clipboard.
//
// Life cycle: an observer asks to be registered when it is built; the event
// bus registers it at its next dispatch, when it hears the current data (or
// null) once. Destroy or the destructor unregisters it and drops a pending
// registration. The forms manager's Shutdown destroys the data and keeps the
// observers.
//
// Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "core/base/RefCounted.h"
#include "core/base/String.h"

class CUIClipboardData : public virtual CRefCountedObject
{
public:
    const char* GetClassName() const override { return "CUIClipboardData"; }
    // The kind of value; a receiver compares it before it casts.
    virtual String GetDataType() = 0;
    // Called when the data is replaced and at shutdown.
    void Destroy() override {}
};

class CUIClipboardObserver
{
public:
    CUIClipboardObserver();
    CUIClipboardObserver(const CUIClipboardObserver&) = delete;
    CUIClipboardObserver& operator=(const CUIClipboardObserver&) = delete;
    virtual ~CUIClipboardObserver();
    // Unregisters; an owner calls it when it goes before its memory does.
    void Destroy();
    virtual void OnClipboardDataChanged(Ptr<CUIClipboardData>) {}
};
