#pragma once
// CHavokRes: the resource of one physics-kit file (".hkt"), kept by
// GHavokRes (ResourceManagers.h) under the file's path without its
// extension. It loads the file into a root-level container and hands out
// what the engine takes from it: the animation container (skeletons,
// animations, bindings, bone attachments, mesh bindings), the scene, the
// skeleton mappers and the physics data with its systems. Every load gives
// each movable rigid body its buoyancy properties (1: volume, 2: square of
// the longest side of its shape's box, 3: the water marker, 0) and takes a
// fresh system group from the physics world's collision filter. A ragdoll
// whose skeleton has more bones than a bone mask holds (32) loads, and the
// load logs it once.
//
// Lifetime: the kit objects live while the resource holds a reference; the
// last release gives the file back to the kit and clears every pointer, and
// the next reference with the load flag loads the file again (with a new
// system group). Pointers handed out before are invalid from then on.
//
// Failure: a missing, unreadable or foreign file logs "Unable to load" and
// Create answers false; contents that are not a root-level container log
// "Unable to get root level container". Getters answer null (counts 0) for
// what the file does not hold or while nothing is loaded.
//
// Threads: no lock of its own; the reference count is atomic. Create runs on
// the thread that first asks for the resource, which must be registered with
// the kit's memory system; the system-group counter is advanced without a
// lock, so loads run on one thread at a time.

#include "engine/resource/EngineRes.h"
#include "engine/resource/PhysicsResource.h"

#include <cstdint>

class hkRootLevelContainer;
class hkaAnimation;
class hkaAnimationBinding;
class hkaAnimationContainer;
class hkaBoneAttachment;
class hkaMeshBinding;
class hkaRagdollInstance;
class hkaSkeleton;
class hkaSkeletonMapper;
class hkpPhysicsData;
class hkpPhysicsSystem;
class hkpShape;
class hkxScene;

class CHavokRes : public CEngineRes
{
public:
    static constexpr const char* HAVOK_EXT = ".hkt";

    explicit CHavokRes(const CPath& path);
    // Gives back a kit file still held (the managers destroy resources at
    // shutdown whatever their counts).
    ~CHavokRes() override;

    // Loads the file; false when it cannot be loaded (logged).
    bool Create() override;
    // A first reference with load true loads the file again.
    int AddRef(bool load, unsigned int owner) override;
    // The last release gives the kit file back and clears every pointer.
    int RemoveRef(unsigned int owner) override;
    // The statistics line, the path padded to column 90.
    void LogStats() override;
    // The base's, with loaded set.
    void GetStats(CResStats& stats) override;

    // Looked up again in the container; the first skeleton's translations
    // are locked before it is returned.
    hkaAnimationContainer* GetAnimationContainer();
    hkxScene* GetHavokScene() const;
    // Looked up again in the container.
    hkpPhysicsData* GetPhysicaData() const;

    // From the animation container found at load; null or 0 without one.
    hkaSkeleton* GetHavokSkeleton(int index) const;
    // The container's animation when it holds exactly one; else null.
    hkaAnimation* GetHavokAnimation() const;
    int GetHavokBindingNum() const;
    // Null for an index out of range.
    hkaAnimationBinding* GetHavokBinding(int index) const;
    // The caller guarantees 0 <= index < GetHavokBindingNum().
    hkaAnimationBinding* GetHavokBindingUnchecked(int index) const;
    int GetHavokAttachmentsNum() const;
    // Index below GetHavokAttachmentsNum().
    hkaBoneAttachment* GetHavokAttachment(int index) const;
    int GetHavokMeshBindingNum() const;
    // Index below GetHavokMeshBindingNum().
    hkaMeshBinding* GetHavokMeshBinding(int index) const;

    // outA: the last mapper whose second skeleton is skeleton; outB: the
    // last whose first skeleton is skeleton; null when none. Both are
    // cleared first; other is not consulted.
    void GetHavokSkeletonMapper(const hkaSkeleton* skeleton, const hkaSkeleton* other, const hkaSkeletonMapper*& outA,
                                const hkaSkeletonMapper*& outB) const;

    // The first ragdoll instance of the file, found by type; null when it
    // holds none. Ragdolls clone it and never change it.
    hkaRagdollInstance* GetHavokRagdollInstance() const;

    // The first physics system; null (logged) when there is none, the first
    // (logged) when there are several.
    hkpPhysicsSystem* GetHavokPhysicalSystem() const;
    // A clone of the first physics system (one reference for the caller)
    // with the breaking thresholds of its breakable constraints as in the
    // file; null when there is no system.
    hkpPhysicsSystem* GetHavokPhysicalSystemInstance() const;

    // Convex debug geometry is not built: these do nothing and answer 0.
    int CreateConvexShapeGeometry() { return 0; }
    int CreateConvexShapeGeometry(const hkpShape*) { return 0; }
    void DestroyConvexShapeGeometry() {}
    void DestroyConvexShapeGeometry(const hkpShape*) {}

    // The collision system group taken at the last load.
    uint32_t GetSystemGroup() const { return m_systemGroup; }
    hkRootLevelContainer* GetRootLevelContainer() const { return m_rootLevelContainer; }

private:
    // Clears every kit pointer and gives the kit file back.
    void ReleaseKitFile();
    // Properties 1, 2 and 3 on every rigid body that is not fixed.
    void SetBuoyancyProperties() const;
    // The first object of the class in the container; null without one.
    void* FindFirst(const char* className) const;

    CPhysicsResource<hkRootLevelContainer> m_kitFile;
    hkRootLevelContainer* m_rootLevelContainer = nullptr;
    hkpPhysicsData* m_physicsData = nullptr;
    hkaAnimationContainer* m_animationContainer = nullptr;
    uint32_t m_systemGroup = 0;
};
