// The UI clipboard's observers and data in the forms manager.
#include "engine/ui/UIClipboard.h"

#include "core/messaging/EventManager.h"
#include "engine/ui/UIFormsManager.h"
#include "game/GlobalNames.h"

CUIClipboardObserver::CUIClipboardObserver() { GUIFormsManager.AddClipboardObserver(this); }

// An owner may already have called Destroy; the second removal then finds index -1 and changes
// nothing.
CUIClipboardObserver::~CUIClipboardObserver() { Destroy(); }

void CUIClipboardObserver::Destroy()
{
    GUIFormsManager.RemoveClipboardObserver(this);
    GEventManager.RemoveEventsWithData(this);
}

void CUIFormsManager::AddClipboardObserver(CUIClipboardObserver* observer)
{
    // Queued because the caller is the observer's base constructor: a direct
    // OnClipboardDataChanged there would run the empty base version, not the derived override.
    GEventManager.AsyncEvent(GEventAddClipboardObserver, observer);
}

void CUIFormsManager::RemoveClipboardObserver(CUIClipboardObserver* observer)
{
    const int32_t index = m_clipboardObservers.FindIndex(observer);
    if (index >= 0)
        m_clipboardObservers.RemoveAt(static_cast<uint32_t>(index));
}

void CUIFormsManager::SetClipboardData(Ptr<CUIClipboardData> data)
{
    // Setting the same object again must stop here, or it would be destroyed below and then handed
    // out as current.
    if (data == m_clipboardData)
        return;
    if (m_clipboardData)
        m_clipboardData->Destroy();
    m_clipboardData = data;
    for (uint32_t i = 0; i < m_clipboardObservers.Count(); ++i)
        m_clipboardObservers[i]->OnClipboardDataChanged(data);
}
