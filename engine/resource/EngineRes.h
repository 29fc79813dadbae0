#pragma once
// CEngineRes: the base of everything the engine loads by path. Its manager
// (ResourceManager.h) creates one object per path; users share it through the
// reference count and it lives until the managers shut down. A resource whose
// count falls to 0 stays registered and keeps what Create built; the next
// reference brings it back.
//
// The resources a resource took references on for its own use are its
// dependencies: each entry owns one reference, handed back on the last
// release of the resource.
//
// Failure: Create answers false when the data cannot be built; the manager
// then discards the object. Nothing here logs except LogStats.
//
// Thread safety: the reference count is the only synchronised field. Its
// atomic step returns the old value, so exactly one caller sees each 0 to 1
// and 1 to 0 transition and runs the work that goes with it, without a lock.
// The other fields belong to the thread that creates, reloads or holds that
// transition.

#include "core/base/DynArray.h"
#include "core/base/Path.h"
#include "core/memory/Memory.h"
#include "core/system/Atomic.h"
#include "engine/resource/ResStats.h"

#include <cstddef>
#include <cstdint>

class CEngineRes
{
public:
    using Dependencies = TDynArray<CEngineRes*, TaggedAllocator<MEMTAG_RESOURCE>>;

    explicit CEngineRes(const CPath& path);
    // Frees the path and the dependency list without giving back the
    // references its entries own: only managers destroy resources, at shutdown.
    virtual ~CEngineRes();
    CEngineRes(const CEngineRes&) = delete;
    CEngineRes& operator=(const CEngineRes&) = delete;

    // Resources live in the resource memory group.
    static void* operator new(size_t size) { return GMallocTagged(size, MEMTAG_RESOURCE); }
    static void operator delete(void* block) { GFree(block); }

    // --- Operations a resource type fills in ---
    // Builds the resource's data; false when it cannot.
    virtual bool Create() { return true; }
    // Releases what Create built.
    virtual void Destroy() {}
    // Whether the source changed since the data was built.
    virtual bool CheckTimeStamp() { return true; }
    // registered is true when the reference is handed out for a lookup hit;
    // owner identifies the holder and is not interpreted. Returns the new
    // count. On a first reference of a registered resource the dependencies
    // are referenced again.
    virtual int AddRef(bool registered, unsigned int owner);
    // Returns the new count. The last release gives back the dependencies'
    // references and empties the list.
    virtual int RemoveRef(unsigned int owner);
    // Destroy and Create again when CheckTimeStamp says the source changed.
    virtual void Reload();
    virtual void ReloadGlobalMaterials() {}
    // One information line: path, counts, memory.
    virtual void LogStats();
    // Game time in seconds, for resources on their manager's auto-tick list.
    virtual void Tick(float) {}
    virtual bool IsAutoTickable() const { return false; }
    virtual void UpdateRenderData() {}
    // Name, counts and memory 0; loaded and note are left as they are.
    virtual void GetStats(CResStats& stats);

    // --- Fields ---
    const CPath& GetPath() const { return m_path; }
    int32_t GetRefCount() const { return QZSys::AtomicLoadRelaxed(&m_refCount); }
    int32_t GetScriptRefCount() const { return m_scriptRefCount; }
    // The script interface counts the references it hands to scripts.
    void AddScriptRef() { ++m_scriptRefCount; }
    void RemoveScriptRef() { --m_scriptRefCount; }
    const Dependencies& GetDependencies() const { return m_dependencies; }
    // Appends a resource on which the caller has already taken a reference;
    // the entry owns it from now on.
    void AddDependency(CEngineRes* resource) { m_dependencies.PushBack(resource); }
    uint64_t GetTimeStamp() const { return m_timeStamp; }
    void SetTimeStamp(uint64_t timeStamp) { m_timeStamp = timeStamp; }

protected:
    // The list itself, for resources that build and release it in steps.
    Dependencies& GetDependencyList() { return m_dependencies; }
    // The statistics line of LogStats with the given memory figure; state is
    // printed between the counts and the memory when not null.
    void PrintStatsLine(const char* state, uint32_t memory) const;

private:
    int32_t m_refCount;           // atomic increments and decrements only
    int32_t m_scriptRefCount = 0; // plain: reported, never acted on
    Dependencies m_dependencies;
    uint64_t m_timeStamp = 0; // source last-write time, for types that reload
    const CPath m_path;
};
