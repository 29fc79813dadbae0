#pragma once
// CAnimConstraintCache (global GAnimConstraintCache): the bone-constraint
// lists of skeleton resources, made once from a script table of constraint
// tables and shared by every animated skeleton of that resource. Entries are
// keyed by the resource's path and counted by the skeletons that hold their
// list; level loads run caching rounds: BeginCacheing, CreateSkeletonConstraints
// for what the level needs (kept), EndCacheing drops what is neither kept nor
// used.
//
// Constraint tables: "Target" (bone name) and "Type" (EAnimConstraintType)
// are required, the rest is the constraint's own (AnimBoneConstraint.h).
// Elements without them, with a target bone the skeleton lacks or another
// type are skipped silently. A second table for a skeleton that has an entry
// is ignored: the first list stays.
//
// Failure: nothing throws; a name that names no skeleton resource creates
// nothing.
//
// Threads: no locks; used by the threads that run scripts and build, destroy
// and tick skeletons, one at a time. A list lives while a skeleton counts on
// it.

#include "core/base/ArrayMap.h"
#include "core/base/String.h"
#include "engine/console/CVar.h"

class CAnimAnimatedSkeleton;
class CEntitySkinnedMesh;
class CScriptObject;
class IAnimConstraint;

// "a_constraints_enabled": skeletons apply their constraints while it is not
// 0 (defined with the other variables in the game's globals).
extern CVar VAnimConstraintsEnabled;

// One constraint of a list and the bone it writes.
struct SAnimConstraintNode
{
    int m_targetBone;
    IAnimConstraint* m_constraint; // owned by the cache
    SAnimConstraintNode* m_next;
};

class CAnimConstraintCache
{
public:
    class CAnimSkeletonConstraints
    {
    public:
        bool m_kept = false;
        int m_refCount = 0; // skeletons holding the list
        SAnimConstraintNode* m_first = nullptr;
        SAnimConstraintNode* m_last = nullptr;
    };

    CAnimConstraintCache() = default;
    // Destroys every entry, used or not.
    ~CAnimConstraintCache();
    CAnimConstraintCache(const CAnimConstraintCache&) = delete;
    CAnimConstraintCache& operator=(const CAnimConstraintCache&) = delete;

    // Clears every entry's kept flag.
    void BeginCacheing();
    // Removes the entries neither kept nor used.
    void EndCacheing();
    // The skeleton's entry from the table unless it has one; kept either way.
    void CreateSkeletonConstraints(const char* skeletonName, const CScriptObject& table);
    // Removes every unused entry (kept or not); clears the others' kept flags.
    void ClearCache();
    // The skeleton's entry (not kept) unless it has one, then the skeleton
    // takes its list.
    void AcquireSkeletonConstraints(CAnimAnimatedSkeleton* skeleton, const CScriptObject& table);
    // The same for the mesh's skeleton; nothing for a null mesh. Compiled
    // with the world (AnimConstraintCacheWorld.cpp).
    void AcquireSkeletonConstraints(CEntitySkinnedMesh* mesh, const CScriptObject& table);
    // The entry's first node with one more user; null when there is no entry.
    SAnimConstraintNode* AcquireConstraintNode(const String& path);
    // One user less; an entry not kept goes with its last user.
    void ReleaseConstraintNode(String path);

    // Null when the path has no entry.
    const CAnimSkeletonConstraints* GetEntry(const String& path) const;
    unsigned GetEntryCount() const { return m_entries.Count(); }

private:
    void CreateSkeletonConstraintsInternal(const char* skeletonName, const CScriptObject& table, bool keep);
    static void Destroy(CAnimSkeletonConstraints& entry);
    // Removes the entries that answer true, destroying their constraints.
    template <class F>
    void RemoveIf(F remove);

    TArrayMap<String, CAnimSkeletonConstraints> m_entries;
};

extern CAnimConstraintCache GAnimConstraintCache;
