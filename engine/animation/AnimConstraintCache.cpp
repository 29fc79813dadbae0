// The constraint cache: entries per skeleton resource, their rounds and
// counts, and building a list from a script table.
#include "engine/animation/AnimConstraintCache.h"

#include "core/base/DynArray.h"
#include "engine/animation/AnimBoneConstraint.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "platform/havok/KitAnimation.h"
#include "squirrel/host/ScriptObject.h"

// Builds, shares and frees the constraint lists of skeleton resources. Both ways of creating an
// entry meet in CreateSkeletonConstraintsInternal, which turns a script table into a linked list
// once per resource path. Skeletons then take the list with AcquireConstraintNode and give it back
// with ReleaseConstraintNode. The kept flag and the user count decide when an entry goes:
// EndCacheing and the last release spare kept entries, while ClearCache spares only those in use.
CAnimConstraintCache GAnimConstraintCache;

CAnimConstraintCache::~CAnimConstraintCache()
{
    for (auto& pair : m_entries)
        Destroy(pair.second);
}

// Skeletons hold plain pointers into the list, so apart from the destructor callers pass only
// entries whose count is 0.
void CAnimConstraintCache::Destroy(CAnimSkeletonConstraints& entry)
{
    for (SAnimConstraintNode* node = entry.m_first; node;)
    {
        SAnimConstraintNode* next = node->m_next;
        delete node->m_constraint;
        delete node;
        node = next;
    }
    entry.m_first = entry.m_last = nullptr;
}

template <class F>
void CAnimConstraintCache::RemoveIf(F remove)
{
    TDynArray<String> gone;
    for (auto& pair : m_entries)
        if (remove(pair.second))
        {
            Destroy(pair.second);
            gone.PushBack(pair.first);
        }
    // Erased in a second pass so that the map does not change while the loop above walks it.
    for (const String& path : gone)
        m_entries.Erase(path);
}

void CAnimConstraintCache::BeginCacheing()
{
    for (auto& pair : m_entries)
        pair.second.m_kept = false;
}

void CAnimConstraintCache::EndCacheing()
{
    RemoveIf([](const CAnimSkeletonConstraints& entry) { return !entry.m_kept && entry.m_refCount == 0; });
}

void CAnimConstraintCache::ClearCache()
{
    RemoveIf([](const CAnimSkeletonConstraints& entry) { return entry.m_refCount == 0; });
    // The entries left have users; without the flag, the last release removes them.
    for (auto& pair : m_entries)
        pair.second.m_kept = false;
}

void CAnimConstraintCache::CreateSkeletonConstraints(const char* skeletonName, const CScriptObject& table)
{
    CreateSkeletonConstraintsInternal(skeletonName, table, true);
}

void CAnimConstraintCache::AcquireSkeletonConstraints(CAnimAnimatedSkeleton* skeleton, const CScriptObject& table)
{
    if (!skeleton || !skeleton->GetResource())
        return;
    CreateSkeletonConstraintsInternal(skeleton->GetResource()->GetPath().AsString().c_str(), table, false);
    // Has to follow the creation, because the skeleton takes nothing while its path has no entry.
    skeleton->AcquireConstraints();
}

void CAnimConstraintCache::CreateSkeletonConstraintsInternal(const char* skeletonName, const CScriptObject& table,
                                                             bool keep)
{
    CHavokRes* resource = skeletonName ? GHavokRes.GetRes(String(skeletonName), 0) : nullptr;
    if (!resource)
        return;
    // Keyed by the resource's own path, not the name passed in, since skeletons look their list up
    // by that path.
    const String path = resource->GetPath().AsString();
    auto* found = m_entries.Find(path);
    if (found != m_entries.end())
    {
        if (keep)
            found->second.m_kept = true;
        // Pairs with GetRes above; a new return past the null check has to give the reference back
        // too.
        resource->RemoveRef(0);
        return;
    }
    CAnimSkeletonConstraints entry;
    entry.m_kept = keep;
    const hkaSkeleton* skeleton = resource->GetHavokSkeleton(0);
    const int count = table.GetSize();
    // Without a skeleton the loop is skipped, yet an empty entry is still inserted and later
    // tables for the path are ignored.
    for (int i = 0; skeleton && i < count; ++i)
    {
        const CScriptObject element = table.GetSubElement(i);
        if (!element.Exist("Target") || !element.Exist("Type"))
            continue;
        const char* target = element.GetString("Target");
        const int bone = target ? hkaSkeletonUtils::findBoneWithName(*skeleton, target) : -1;
        if (bone < 0)
            continue;
        IAnimConstraint* constraint = nullptr;
        switch (element.GetInt("Type"))
        {
            case AC_TRANSLATION: constraint = new CAnimConstraintTranslation(); break;
            case AC_ROTATION: constraint = new CAnimConstraintRotation(); break;
            case AC_ROTATION_EULER: constraint = new CAnimConstraintEulerRotation(); break;
            // Goes on with the next element before any node is made.
            default: continue;
        }
        constraint->ReadDefinition(element, resource);
        auto* node = new SAnimConstraintNode{bone, constraint, nullptr};
        // Appended at the tail, so constraints are applied in table order and later ones see the
        // results of earlier ones.
        if (entry.m_last)
            entry.m_last->m_next = node;
        else
            entry.m_first = node;
        entry.m_last = node;
    }
    // The map's copy takes over the nodes; the local entry has no destructor that would free them.
    m_entries.Insert(path, entry);
    resource->RemoveRef(0);
}

SAnimConstraintNode* CAnimConstraintCache::AcquireConstraintNode(const String& path)
{
    auto* found = m_entries.Find(path);
    if (found == m_entries.end())
        return nullptr;
    // An entry with an empty list is counted as well, though the returned first node is null.
    ++found->second.m_refCount;
    return found->second.m_first;
}

// The path is taken by value, so it stays valid while Erase removes the entry and its key.
void CAnimConstraintCache::ReleaseConstraintNode(String path)
{
    auto* found = m_entries.Find(path);
    if (found == m_entries.end() || found->second.m_refCount <= 0)
        return;
    if (--found->second.m_refCount == 0 && !found->second.m_kept)
    {
        Destroy(found->second);
        m_entries.Erase(path);
    }
}

const CAnimConstraintCache::CAnimSkeletonConstraints* CAnimConstraintCache::GetEntry(const String& path) const
{
    const auto* found = m_entries.Find(path);
    return found == m_entries.end() ? nullptr : &found->second;
}
