/*
 * Loads a Havok kit file on the first loading reference, releases it with the last, and hands out
 * the animation and physics objects inside. Create finds the root container, caches the animation
 * container and physics data, gives moving bodies their buoyancy properties and takes a collision
 * group. Some getters read the cached pointers, others search the root container again through
 * FindFirst. What they return, apart from the system cloned by GetHavokPhysicalSystemInstance,
 * belongs to the kit file and must not be used after ReleaseKitFile.
 */
#include "engine/resource/HavokRes.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsWaterPhantom.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitAnimationContainer.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitPhysicsData.h"
#include "platform/havok/KitRootLevelContainer.h"
#include "platform/havok/KitShapes.h"

#include <algorithm>

namespace
{
// The buoyancy properties the water simulation reads.
constexpr hkUint32 PropertyVolume = 1;
constexpr hkUint32 PropertyLongestSideSquared = 2;
constexpr hkUint32 PropertyWaterMarker = 3;
// The bones a ragdoll's bone mask holds.
constexpr int RagdollMaskBones = 32;

// A float property: its bits in the low half of the kit's value.
void AddFloatProperty(hkpRigidBody* body, hkUint32 key, float value)
{
    hkpPropertyValue property;
    property.setReal(value);
    body->addProperty(key, property);
}

// Sampling keeps the first skeleton's bone translations (all but the roots')
// at their reference values.
void LockFirstSkeleton(hkaAnimationContainer* container)
{
    // A container without skeletons, such as one that holds animations alone, is left as it is.
    if (container && container->m_skeletons.getSize() > 0)
        hkaSkeletonUtils::lockTranslations(*container->m_skeletons[0], true);
}
} // namespace

CHavokRes::CHavokRes(const CPath& path)
    : CEngineRes(path)
{
}

CHavokRes::~CHavokRes() { ReleaseKitFile(); }

bool CHavokRes::Create()
{
    // Create may run again on the same object; releasing first means a failed load leaves no
    // pointers into the earlier file.
    ReleaseKitFile();
    const String path = GetPath().AsString();
    Ptr<CFileReaderContainer> file = GFileSystem.OpenFileForRead(path + HAVOK_EXT, true);
    if (!m_kitFile.Load(file))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Unable to load '%s'\n", path.c_str());
        return false;
    }
    m_rootLevelContainer = m_kitFile.GetContents();
    if (!m_rootLevelContainer)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Unable to get root level container in '%s'\n", path.c_str());
        return false;
    }

    // FindFirst returns an untyped pointer, so the cast is right only while the class name asked
    // for and the cast's type are the same.
    m_animationContainer =
        static_cast<hkaAnimationContainer*>(FindFirst(hkaAnimationContainer::staticClass().getName()));
    LockFirstSkeleton(m_animationContainer);

    m_physicsData = static_cast<hkpPhysicsData*>(FindFirst(hkpPhysicsData::staticClass().getName()));
    // SetBuoyancyProperties reads m_physicsData without a test, so it may run only when the file
    // holds physics data.
    if (m_physicsData)
        SetBuoyancyProperties();

    // Bone masks are 32 bits wide: bones beyond them cannot be masked.
    const hkaRagdollInstance* ragdoll = GetHavokRagdollInstance();
    // A ragdoll of 40 bones still loads, with a warning that bones 32 to 39 are in no mask.
    if (ragdoll && ragdoll->getSkeleton() && ragdoll->getNumBones() > RagdollMaskBones)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING,
                          "Ragdoll in '%s' has %d bones: bones from %d on are left out of every bone mask\n",
                          path.c_str(), ragdoll->getNumBones(), RagdollMaskBones);
    }

    // Groups are never given back: every load takes the next one. Without a
    // physics world (tools, early start-up) there is no counter: group 0.
    m_systemGroup = 0;
    // The resource takes the counter's present value and moves it on: at 7, this load gets group 7
    // and the next one 8. Loading the same file again therefore gives it a different group.
    if (GPhysicsWorld && GPhysicsWorld->m_collisionFilter)
        m_systemGroup = GPhysicsWorld->m_collisionFilter->m_nextSystemGroup++;
    return true;
}

// Works on the file's own bodies, before any instance is cloned from them in
// GetHavokPhysicalSystemInstance. Fixed bodies and shapes without a positive volume get none of
// the three properties.
void CHavokRes::SetBuoyancyProperties() const
{
    for (const hkpPhysicsSystem* system : m_physicsData->getPhysicsSystems())
    {
        for (hkpRigidBody* body : system->getRigidBodies())
        {
            if (body->getMotionType() == hkpMotion::MOTION_FIXED)
                continue;
            hkpRigidBodyCinfo info;
            body->getCinfo(info);
            const float volume = CPhysicsWaterPhantom::ComputeVolume(info.m_shape);
            if (!(volume > 0.0f)) // also a volume that is not a number
                continue;
            hkAabb box;
            // The identity transform and zero tolerance give the box in the shape's own space,
            // independent of where the body stands.
            info.m_shape->getAabb(hkTransformf::getIdentity(), 0.0f, box);
            float longestHalf = 0.0f;
            for (int axis = 0; axis < 3; ++axis)
                longestHalf = std::max(longestHalf, (box.m_max(axis) - box.m_min(axis)) * 0.5f);
            // A box of 2 by 1 by 4 has half sides 1, 0.5 and 2, so the longest side is 4 and the
            // stored square is 16.
            const float longestSide = 2.0f * longestHalf;
            AddFloatProperty(body, PropertyVolume, volume);
            AddFloatProperty(body, PropertyLongestSideSquared, longestSide * longestSide);
            // Added last, so a body marked here also carries its volume and side length.
            body->addProperty(PropertyWaterMarker, hkpPropertyValue(0));
        }
    }
}

int CHavokRes::AddRef(bool load, unsigned int owner)
{
    const int count = CEngineRes::AddRef(load, owner);
    // Only the reference that brings the count to 1 reads the file. Create's result is not passed
    // on: after a failed load the caller still gets the count, and the lookups answer null.
    if (count == 1 && load)
        Create();
    return count;
}

int CHavokRes::RemoveRef(unsigned int owner)
{
    const int count = CEngineRes::RemoveRef(owner);
    // Objects fetched through the getters die here, so users of them must hold a reference for as
    // long as they keep the pointers.
    if (count == 0)
        ReleaseKitFile();
    return count;
}

// Runs from the destructor, at the start of Create and when the last reference goes, so it must
// stay harmless when nothing is loaded.
void CHavokRes::ReleaseKitFile()
{
    // The kit frees every object of the file with it: none may be reached.
    m_rootLevelContainer = nullptr;
    m_physicsData = nullptr;
    m_animationContainer = nullptr;
    m_kitFile.Release();
}

void CHavokRes::LogStats()
{
    CResStats stats;
    GetStats(stats);
    PrintStatsLine(nullptr, stats.memory);
}

void CHavokRes::GetStats(CResStats& stats)
{
    CEngineRes::GetStats(stats);
    // Set whether or not a kit file is held at the moment.
    stats.loaded = true;
}

// Holds the null test for the root container, so lookups made through it answer null before a load
// and after a release.
void* CHavokRes::FindFirst(const char* className) const
{
    return m_rootLevelContainer ? m_rootLevelContainer->findObjectByType(className) : nullptr;
}

// Searches the file afresh instead of using m_animationContainer, and locks the first skeleton's
// translations again, so the caller gets it locked even if it was unlocked in between.
hkaAnimationContainer* CHavokRes::GetAnimationContainer()
{
    hkaAnimationContainer* container =
        static_cast<hkaAnimationContainer*>(FindFirst(hkaAnimationContainer::staticClass().getName()));
    LockFirstSkeleton(container);
    return container;
}

hkxScene* CHavokRes::GetHavokScene() const
{
    // Our kit files carry no scene: the lookup finds none.
    return static_cast<hkxScene*>(FindFirst("hkxScene"));
}

hkpPhysicsData* CHavokRes::GetPhysicaData() const
{
    return static_cast<hkpPhysicsData*>(FindFirst(hkpPhysicsData::staticClass().getName()));
}

// Answers the first skeleton whatever the argument is.
hkaSkeleton* CHavokRes::GetHavokSkeleton(int) const
{
    if (!m_animationContainer || m_animationContainer->m_skeletons.getSize() == 0)
        return nullptr;
    return m_animationContainer->m_skeletons[0];
}

hkaAnimation* CHavokRes::GetHavokAnimation() const
{
    // Exactly one animation is required: a file with none or with two gives null rather than an
    // arbitrary pick.
    if (!m_animationContainer || m_animationContainer->m_animations.getSize() != 1)
        return nullptr;
    return m_animationContainer->m_animations[0];
}

int CHavokRes::GetHavokBindingNum() const
{
    return m_animationContainer ? m_animationContainer->m_bindings.getSize() : 0;
}

hkaAnimationBinding* CHavokRes::GetHavokBinding(int index) const
{
    // The count is 0 without an animation container, so this range test also keeps the null
    // pointer from being read.
    if (index < 0 || index >= GetHavokBindingNum())
        return nullptr;
    return m_animationContainer->m_bindings[index];
}

// The caller must have checked that index lies from 0 to GetHavokBindingNum() - 1; that also
// ensures there is a container.
hkaAnimationBinding* CHavokRes::GetHavokBindingUnchecked(int index) const
{
    return m_animationContainer->m_bindings[index];
}

int CHavokRes::GetHavokAttachmentsNum() const
{
    return m_animationContainer ? m_animationContainer->m_attachments.getSize() : 0;
}

// Index must be below GetHavokAttachmentsNum, which is 0 without a container, so a loop over that
// count never reaches a null pointer.
hkaBoneAttachment* CHavokRes::GetHavokAttachment(int index) const { return m_animationContainer->m_attachments[index]; }

int CHavokRes::GetHavokMeshBindingNum() const
{
    return m_animationContainer ? m_animationContainer->m_skins.getSize() : 0;
}

// The same rule holds here with GetHavokMeshBindingNum.
hkaMeshBinding* CHavokRes::GetHavokMeshBinding(int index) const { return m_animationContainer->m_skins[index]; }

// Sorts the file's mappers by the side on which skeleton appears. Given one mapper from S to R and
// one from R to S, asking for S puts the first in outB and the second in outA. An output without a
// match stays null, and of several matches the last one found wins.
void CHavokRes::GetHavokSkeletonMapper(const hkaSkeleton* skeleton, const hkaSkeleton*, const hkaSkeletonMapper*& outA,
                                       const hkaSkeletonMapper*& outB) const
{
    outA = nullptr;
    outB = nullptr;
    if (!m_rootLevelContainer)
        return;
    const char* className = hkaSkeletonMapper::staticClass().getName();
    // Passing the previous find makes the search go on behind it, until null ends the loop.
    for (const void* found = m_rootLevelContainer->findObjectByType(className); found;
         found = m_rootLevelContainer->findObjectByType(className, found))
    {
        const hkaSkeletonMapper* mapper = static_cast<const hkaSkeletonMapper*>(found);
        if (mapper->m_mapping.m_skeletonA == skeleton)
            outB = mapper;
        if (mapper->m_mapping.m_skeletonB == skeleton)
            outA = mapper;
    }
}

hkaRagdollInstance* CHavokRes::GetHavokRagdollInstance() const
{
    return static_cast<hkaRagdollInstance*>(FindFirst(hkaRagdollInstance::staticClass().getName()));
}

hkpPhysicsSystem* CHavokRes::GetHavokPhysicalSystem() const
{
    // Missing physics data counts as zero systems, so both cases share the warning and the null
    // answer.
    const int count = m_physicsData ? m_physicsData->getPhysicsSystems().getSize() : 0;
    if (count == 0)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Unable to find physics system in '%s'", GetPath().AsString().c_str());
        return nullptr;
    }
    // More than one system is not a failure: with three, the warning reports 3 and the first is
    // still returned.
    if (count > 1)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Getting 1st physics system from '%s'. Found: %d physics systems\n",
                          GetPath().AsString().c_str(), count);
    }
    return m_physicsData->getPhysicsSystems()[0];
}

// Each call makes a new clone, so changes to one instance's breakable thresholds do not reach the
// file's system or other instances.
hkpPhysicsSystem* CHavokRes::GetHavokPhysicalSystemInstance() const
{
    const hkpPhysicsSystem* source = GetHavokPhysicalSystem();
    if (!source)
        return nullptr;
    hkpPhysicsSystem* clone = source->clone(hkpPhysicsSystem::CLONE_DEFAULT);
    // A clone's breakable constraints need not carry their thresholds over.
    const hkArray<hkpConstraintInstance*>& sourceConstraints = source->getConstraints();
    const hkArray<hkpConstraintInstance*>& cloneConstraints = clone->getConstraints();
    // Constraints are paired by position, which relies on the clone keeping their order; the
    // smaller count keeps the index inside both lists.
    const int count = std::min(sourceConstraints.getSize(), cloneConstraints.getSize());
    for (int i = 0; i < count; ++i)
    {
        hkpConstraintData* data = cloneConstraints[i]->getData();
        const hkpConstraintData* original = sourceConstraints[i]->getData();
        // Both sides must be breakable before the casts below, since the type value is the only
        // evidence of the class behind the pointer.
        if (!data || !original || data->getType() != hkpConstraintData::CONSTRAINT_TYPE_BREAKABLE ||
            original->getType() != hkpConstraintData::CONSTRAINT_TYPE_BREAKABLE)
            continue;
        hkpBreakableConstraintData* breakable = static_cast<hkpBreakableConstraintData*>(data);
        const float threshold = static_cast<const hkpBreakableConstraintData*>(original)->getThreshold();
        // Written only when it differs: a source threshold of 50 against 0 in the clone sets 50,
        // while equal values leave the clone's data alone.
        if (breakable->getThreshold() != threshold)
            breakable->setThreshold(threshold);
    }
    return clone;
}
