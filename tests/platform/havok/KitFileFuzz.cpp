// Fuzz target of the kit file reader: any bytes either are refused or load
// into objects that can be used (posed, cloned, stepped) and that save into a
// file which loads again and saves to as many bytes. (Not always the same
// ones: a body keeps its rotation as a matrix, so a rotation that is not
// quite of unit length comes back in other low bits.)
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitFile.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitPhysicsData.h"
#include "platform/havok/KitWorld.h"
#include "tools/kitwriter/KitWriter.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
hkResource* FuzzLoad(const std::vector<uint8_t>& bytes)
{
    return hkSerializeUtil::load(bytes.data(), static_cast<int>(bytes.size()));
}

// A clone of the system in a world of its own, stepped once, as the engine
// uses what it loads.
void FuzzStep(const hkpPhysicsSystem& system)
{
    hkpWorldCinfo info;
    auto* world = new hkpWorld(info);
    hkpPhysicsSystem* copy = system.clone();
    for (hkpRigidBody* body : copy->getRigidBodies())
        world->addEntity(body);
    for (hkpConstraintInstance* constraint : copy->getConstraints())
        world->addConstraint(constraint);
    world->stepDeltaTime(1.0f / 30.0f);
    world->removeReference();
    copy->removeReference();
}

// Touches what the engine reads of the loaded objects.
void FuzzUse(const hkRootLevelContainer& container)
{
    for (const hkRootLevelContainer::NamedVariant& entry : container.m_namedVariants)
    {
        if (entry.m_className == hkaSkeleton::staticClass().getName())
        {
            hkaPose pose(static_cast<const hkaSkeleton*>(entry.m_variant));
            pose.getSyncedPoseModelSpace();
        }
        else if (entry.m_className == hkaRagdollInstance::staticClass().getName())
        {
            const auto* ragdoll = static_cast<const hkaRagdollInstance*>(entry.m_variant);
            for (int bone = 0; bone < ragdoll->getNumBones(); ++bone)
                ragdoll->getBoneIndexOfRigidBody(ragdoll->getRigidBodyOfBone(bone));
        }
        else if (entry.m_className == hkpPhysicsData::staticClass().getName())
        {
            for (const hkpPhysicsSystem* system :
                 static_cast<const hkpPhysicsData*>(entry.m_variant)->getPhysicsSystems())
                FuzzStep(*system);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    hkResource* resource = hkSerializeUtil::load(data, static_cast<int>(size));
    if (!resource)
        return 0;
    const hkRootLevelContainer& container = *resource->getContents<hkRootLevelContainer>();
    FuzzUse(container);
    const std::vector<uint8_t> saved = KitWriter::SaveToBytes(container);
    resource->removeReference();
    hkResource* again = FuzzLoad(saved);
    if (!again)
        std::abort();
    if (KitWriter::SaveToBytes(*again->getContents<hkRootLevelContainer>()).size() != saved.size())
        std::abort();
    again->removeReference();
    return 0;
}
