/*
 * Shares loaded animations by name and decides when each is deleted. Script calls arrive at the
 * static functions and go on to GAnimationCache; node calls use its methods directly. Both find or
 * make slots in LoadAnimationInternal, and removals end in DeleteSlot. Each acquire needs exactly
 * one release, since the user count decides whether a slot may go.
 */
#include "engine/animation/CustomAnimationCache.h"

#include "core/log/Log.h"
#include "engine/animation/AnimationHost.h"
#include "engine/animation/AnimationProperties.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"

CCustomAnimationCache GAnimationCache;

CAnimationCacheSlot::CAnimationCacheSlot(const String& name, bool kept, bool temporary)
    : m_name(name)
    , m_kept(kept)
    , m_temporary(temporary)
{
    // A slot without its resource is cached all the same, so repeated requests do not load and log
    // again while it lives.
    m_resource = GHavokRes.GetRes(name, 0);
    if (!m_resource)
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Unable to load animation %s!\n", name.c_str());
    IAnimationHost& host = AnimationHost();
    host.MarkSoundForWrite();
    ReloadEvents();
    host.UnmarkSoundForWrite();
}

CAnimationCacheSlot::~CAnimationCacheSlot()
{
    if (m_resource)
        m_resource->RemoveRef(0);
}

// When the script is missing or fails, the earlier properties stay and nothing is precached.
void CAnimationCacheSlot::ReloadEvents()
{
    if (RunAnimationProperties(m_name, m_properties))
        AnimationHost().PrecacheAnimEvent(m_properties);
}

CCustomAnimationCache::~CCustomAnimationCache() { ClearCacheInternal(true); }

void CCustomAnimationCache::BeginCacheing() { GAnimationCache.BeginCacheingInternal(); }
void CCustomAnimationCache::EndCacheing() { GAnimationCache.EndCacheingInternal(); }
void CCustomAnimationCache::LoadAnimation(const char* name, bool temporary)
{
    GAnimationCache.LoadAnimationInternal(String(name), temporary, true);
}
void CCustomAnimationCache::UnloadAnimation(const char* name) { GAnimationCache.UnloadAnimationInternal(String(name)); }
void CCustomAnimationCache::ClearCache() { GAnimationCache.ClearCacheInternal(false); }

CAnimationCacheSlot* CCustomAnimationCache::FindSlot(const String& name) const
{
    const auto* found = m_slots.Find(name);
    return found == m_slots.end() ? nullptr : found->second;
}

CAnimationCacheSlot* CCustomAnimationCache::LoadAnimationInternal(const String& name, bool temporary, bool create)
{
    if (CAnimationCacheSlot* slot = FindSlot(name))
    {
        // Outside a round m_caching is false and the flag keeps its value; it is never cleared
        // here.
        slot->m_kept = slot->m_kept || m_caching;
        slot->m_temporary = slot->m_temporary && temporary;
        return slot;
    }
    if (!create)
        return nullptr;
    auto* slot = new CAnimationCacheSlot(name, m_caching, temporary);
    m_slots.Insert(name, slot);
    return slot;
}

CAnimationCacheSlot* CCustomAnimationCache::AcquireAnimationCacheSlot(const String& name, bool cachedOnly)
{
    // Asking as temporary cannot weaken a slot that scripts loaded as not temporary, because the
    // flags are combined with "and".
    CAnimationCacheSlot* slot = LoadAnimationInternal(name, true, !cachedOnly);
    if (slot)
        ++slot->m_users;
    return slot;
}

void CCustomAnimationCache::ReleaseAnimationCacheSlot(CAnimationCacheSlot* slot)
{
    if (!slot)
        return;
    // A kept slot that is not temporary stays at 0 users; others are deleted, and the caller's
    // pointer with them.
    if (--slot->m_users == 0 && (slot->m_temporary || !slot->m_kept))
        DeleteSlot(slot);
}

void CCustomAnimationCache::UnloadAnimationInternal(const String& name)
{
    CAnimationCacheSlot* slot = FindSlot(name);
    if (!slot)
        return;
    slot->m_kept = false;
    if (slot->m_users == 0)
        DeleteSlot(slot);
}

void CCustomAnimationCache::BeginCacheingInternal()
{
    // Only flags change here. Nothing is freed before the round ends, so an animation asked for
    // again is not reloaded.
    for (auto& entry : m_slots)
        entry.second->m_kept = false;
    m_caching = true;
}

void CCustomAnimationCache::EndCacheingInternal()
{
    // Walked from the end: a removal moves only the pairs after it.
    for (uint32_t i = m_slots.Count(); i-- > 0;)
    {
        CAnimationCacheSlot* slot = m_slots.begin()[i].second;
        if (!slot->m_kept && slot->m_users == 0)
            DeleteSlot(slot);
    }
    m_caching = false;
}

void CCustomAnimationCache::ClearCacheInternal(bool all)
{
    // The test comes before the decrement: 3 slots give 2, 1, 0, and an empty map gives no pass.
    for (uint32_t i = m_slots.Count(); i-- > 0;)
    {
        CAnimationCacheSlot* slot = m_slots.begin()[i].second;
        // With all set, slots in use go too, so their holders must not touch or release them
        // afterwards.
        if (all || slot->m_users == 0)
            DeleteSlot(slot);
        else
            slot->m_kept = false;
    }
}

void CCustomAnimationCache::ReloadEvents(const String& name)
{
    if (CAnimationCacheSlot* slot = FindSlot(name))
    {
        slot->ReloadEvents();
        return;
    }
    const String forward = name.ReplaceF(String("\\"), String("/"), 0);
    // Without a backslash the second lookup would repeat the first.
    if (forward == name)
        return;
    if (CAnimationCacheSlot* slot = FindSlot(forward))
        slot->ReloadEvents();
}

void CCustomAnimationCache::DeleteSlot(CAnimationCacheSlot* slot)
{
    // The key passed is the slot's own name, so the entry must go before the slot is deleted.
    m_slots.Erase(slot->m_name);
    delete slot;
}
