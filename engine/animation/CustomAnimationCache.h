#pragma once
// The custom animation cache (GAnimationCache): animations that slot nodes
// play by name at run time, loaded once and shared. One CAnimationCacheSlot
// per name holds the animation's kit resource and its properties table (the
// value of the properties script, the name followed by ".nut"). Slot nodes
// acquire and release slots; scripts preload and unload animations and
// bracket their loads with a caching round, whose end frees every unused
// slot the round did not ask for.
//
// A slot lives while it has users, and otherwise while it is kept (loaded or
// acquired during the current or last round) and not temporary; slots made
// by acquires are temporary, and a slot once asked for as not temporary
// stays so. Names are exact keys: two spellings of one animation (case,
// "/" against "\") are two slots, each with its own resource reference.
//
// The cache must be emptied (ClearCacheInternal(true)) while the resource
// managers and the script VM still live; its destructor does the same for
// what is left.
//
// Failure: a missing resource logs "Unable to load animation %s!\n" and the
// slot stays without resource; a failing properties script logs "Problem
// loading animation properties %s!\n". Unknown names, releases of null and
// cached-only acquires of unknown names do nothing (the acquire answers null).
//
// Threads: main thread only (script calls and node updates), no locks.

#include "core/base/ArrayMap.h"
#include "core/base/String.h"
#include "squirrel/host/ScriptObject.h"

#include <cstdint>

class CHavokRes;

class CAnimationCacheSlot
{
public:
    // Loads the resource (GHavokRes, the name lower-cased into a path) and
    // runs the properties script inside the sound engine's write bracket.
    CAnimationCacheSlot(const String& name, bool kept, bool temporary);
    // Drops the resource reference and the properties.
    ~CAnimationCacheSlot();
    CAnimationCacheSlot(const CAnimationCacheSlot&) = delete;
    CAnimationCacheSlot& operator=(const CAnimationCacheSlot&) = delete;

    // Runs the properties script when it exists: its value becomes the
    // properties and is handed to the script world's "PrecacheAnimEvent".
    void ReloadEvents();

    const String& GetName() const { return m_name; }
    // Null when loading failed.
    CHavokRes* GetResource() const { return m_resource; }
    // Null without a properties script.
    const CScriptObject& GetProperties() const { return m_properties; }
    int32_t GetUsers() const { return m_users; }
    bool IsKept() const { return m_kept; }
    bool IsTemporary() const { return m_temporary; }

private:
    friend class CCustomAnimationCache;

    String m_name;
    CHavokRes* m_resource = nullptr; // one reference held
    CScriptObject m_properties;
    int32_t m_users = 0; // slot nodes holding the slot
    bool m_kept = false;
    bool m_temporary = false;
};

class CCustomAnimationCache
{
public:
    CCustomAnimationCache() = default;
    ~CCustomAnimationCache();
    CCustomAnimationCache(const CCustomAnimationCache&) = delete;
    CCustomAnimationCache& operator=(const CCustomAnimationCache&) = delete;

    // --- Script functions (class "CCustomAnimationCache"), on GAnimationCache ---
    static void BeginCacheing();
    static void EndCacheing();
    static void LoadAnimation(const char* name, bool temporary);
    static void UnloadAnimation(const char* name);
    static void ClearCache();

    // The slot of the name; made when absent and create is set (kept when a
    // round is running), else null. A found slot becomes kept during a round
    // and stops being temporary when asked for as not temporary.
    CAnimationCacheSlot* LoadAnimationInternal(const String& name, bool temporary, bool create);
    // A temporary load (no new slot with cachedOnly) with one more user; null
    // when there is no slot.
    CAnimationCacheSlot* AcquireAnimationCacheSlot(const String& name, bool cachedOnly);
    // One user less; the last user deletes a temporary or unkept slot.
    void ReleaseAnimationCacheSlot(CAnimationCacheSlot* slot);
    // Unkeeps the slot; deletes it now when unused, else at its last release.
    void UnloadAnimationInternal(const String& name);
    // A round: every slot unkept until a load or acquire keeps it again.
    void BeginCacheingInternal();
    // Deletes every unkept slot without users and ends the round.
    void EndCacheingInternal();
    // all: every slot goes. Otherwise slots in use are unkept (they go at
    // their last release) and the others go now.
    void ClearCacheInternal(bool all);
    // Runs a cached animation's properties script again; an unknown name is
    // tried once more with "\" turned into "/".
    void ReloadEvents(const String& name);

    // --- Queries ---
    // The slot of exactly that name, or null.
    CAnimationCacheSlot* FindSlot(const String& name) const;
    uint32_t GetSlotCount() const { return m_slots.Count(); }
    bool IsCacheing() const { return m_caching; }

private:
    // Deletes the slot and removes its entry.
    void DeleteSlot(CAnimationCacheSlot* slot);

    TArrayMap<String, CAnimationCacheSlot*> m_slots; // owned
    bool m_caching = false;
};

extern CCustomAnimationCache GAnimationCache;

namespace CustomAnimationCacheScript
{
// Registers the script class "CCustomAnimationCache" with its static
// functions in the running VM's root table.
void RegisterClass();
} // namespace CustomAnimationCacheScript
