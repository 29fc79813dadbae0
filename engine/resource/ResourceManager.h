#pragma once
// CResourceManager<T>: maps paths to the resources of one type. Asked for a
// path, it hands out the registered resource with one more reference, or
// creates, registers and references a new one. When creation fails it hands
// out its default resource (made from the default path on first need) and
// registers it under the requested path, so the failed path is not tried
// again; without a default path it returns null and registers nothing.
// Registered resources are only destroyed by Shutdown.
//
// Names given as text are lower-cased (ASCII letters) before they become a
// path; paths given as CPath are taken as they are.
//
// Failure: null or the default resource, as above; the manager logs only the
// resources still referenced at Shutdown.
//
// Thread safety: none of its own. Lookups, creation and shutdown of one
// manager must not run on two threads at once. GetRes may be re-entered from a
// resource's first AddRef (the outer resource is registered after it).

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Path.h"
#include "core/base/String.h"
#include "core/log/Log.h"
#include "core/memory/Memory.h"
#include "engine/resource/ResStats.h"

#include <cstdint>

// What the statistics reports ask of every manager.
class IResourceManager
{
public:
    // Appends one record per registered path, in key order.
    virtual void GetMemStats(TDynArray<CResStats>& stats) = 0;

protected:
    ~IResourceManager() = default;
};

template <class T>
class CResourceManager : public IResourceManager
{
public:
    using ResourceMap = TMap<CPath, T*, TaggedAllocator<MEMTAG_RESOURCE>>;
    using AutoTickList = TDynArray<T*, TaggedAllocator<MEMTAG_RESOURCE>>;

    // defaultPath is read with CPath::Set ('/' as '\', case kept); empty means
    // no default resource.
    explicit CResourceManager(const String& defaultPath) { m_defaultPath.Set(defaultPath); }
    // Frees the map and the list; deletes no resource (Shutdown does).
    ~CResourceManager() = default;
    CResourceManager(const CResourceManager&) = delete;
    CResourceManager& operator=(const CResourceManager&) = delete;

    // The resource of the lower-cased name, with one reference for owner.
    T* GetRes(const String& name, unsigned int owner)
    {
        CPath path;
        path.Set(name.GetBuffer().ToLower().c_str());
        return GetRes(path, owner);
    }

    // The resource of the path, with one reference for owner; null when it
    // cannot be created and there is no default.
    T* GetRes(const CPath& path, unsigned int owner)
    {
        if (const auto* entry = m_resources.Find(path))
        {
            entry->second->AddRef(true, owner);
            return entry->second;
        }
        if (T* resource = Create(path))
        {
            resource->AddRef(false, owner);
            m_resources.Insert(path, resource);
            if (resource->IsAutoTickable())
                m_autoTick.PushBack(resource);
            return resource;
        }
        // The caller's owner tag does not go to the default.
        T* fallback = GetDefaultRes();
        if (fallback)
            m_resources.Insert(path, fallback);
        return fallback;
    }

    // A new resource of the path with count 0, not registered; null when its
    // Create fails (the object is deleted).
    T* Create(const CPath& path)
    {
        T* resource = new T(path);
        if (resource->Create())
            return resource;
        delete resource;
        return nullptr;
    }

    // The default resource with one new reference, created on first need;
    // null (no reference) without a default path or when it cannot be made.
    T* GetDefaultRes()
    {
        if (!m_default)
        {
            if (m_defaultPath.GetComponentCount() == 0)
                return nullptr;
            m_default = Create(m_defaultPath);
            if (!m_default)
                return nullptr;
        }
        m_default->AddRef(false, 0);
        return m_default;
    }

    bool IsDefaultRes(const T* resource) const { return m_default && resource == m_default; }

    // The resource registered under exactly this path, or null; no reference.
    T* FindRes(const CPath& path) const
    {
        const auto* entry = m_resources.Find(path);
        return entry ? entry->second : nullptr;
    }

    const AutoTickList& GetAutoTickList() const { return m_autoTick; }
    const ResourceMap& GetResources() const { return m_resources; }
    const CPath& GetDefaultPath() const { return m_defaultPath; }

    void GetMemStats(TDynArray<CResStats>& stats) override
    {
        for (const auto& entry : m_resources)
        {
            CResStats record;
            entry.second->GetStats(record);
            stats.PushBack(record);
        }
    }

    // Destroys every resource whatever its counts, logging those still
    // referenced, then the default; empties the map and the list.
    void Shutdown()
    {
        for (const auto& entry : m_resources)
        {
            T* resource = entry.second;
            if (resource == m_default)
                continue;
            if (resource->GetRefCount() != 0 || resource->GetScriptRefCount() != 0)
            {
                GLogSystem.PrintF(nullptr, LOG_ERROR, "Resource with references: %s (%i refs, %i script refs)\n",
                                  entry.first.AsString().c_str(), resource->GetRefCount(),
                                  resource->GetScriptRefCount());
            }
            resource->Destroy();
            delete resource;
        }
        if (m_default)
        {
            m_default->Destroy();
            delete m_default;
            m_default = nullptr;
        }
        m_resources.Clear();
        m_autoTick = AutoTickList();
    }

    // Load (Create, and GPULoad when referenced) on every entry's resource, in
    // key order; for rendering resources only.
    void LoadAll()
    {
        for (const auto& entry : m_resources)
            entry.second->Load();
    }

private:
    ResourceMap m_resources;
    AutoTickList m_autoTick; // resources that asked to be ticked, in creation order
    T* m_default = nullptr;  // owned; not itself a key
    CPath m_defaultPath;
};
