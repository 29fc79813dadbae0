// The classes the layer loads: those of kit file entries and of shape cache
// blocks.
#include "platform/havok/KitTypeRegistry.h"

#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitAnimationContainer.h"
#include "platform/havok/KitPhysicsData.h"
#include "platform/havok/KitRootLevelContainer.h"
#include "platform/havok/KitScene.h"
#include "platform/havok/KitShapes.h"

#include <cstring>

namespace
{
// Both registries answer through this one lookup, so isKnown is true for exactly the names
// getClassByName resolves.
const hkClass* KitRegistryFind(const char* className)
{
    // Filled on the first call rather than at program start; a class left out of this table is
    // unknown to both registries.
    static const hkClass* const classes[] = {
        &hkRootLevelContainer::staticClass(),
        &hkaSkeleton::staticClass(),
        &hkaSkeletonMapper::staticClass(),
        &hkaRagdollInstance::staticClass(),
        &hkpPhysicsData::staticClass(),
        &hkaAnimationContainer::staticClass(),
        &hkpMoppCode::staticClass(),
        &hkpExtendedMeshShape::staticClass(),
        &hkxScene::staticClass(),
    };
    // strcmp needs a real string, so a null name counts as unknown.
    if (!className)
        return nullptr;
    // Compares whole names, case included; the first match wins.
    for (const hkClass* known : classes)
        if (std::strcmp(known->getName(), className) == 0)
            return known;
    return nullptr;
}
} // namespace

bool hkTypeInfoRegistry::isKnown(const char* className) const { return KitRegistryFind(className) != nullptr; }

const hkClass* hkClassNameRegistry::getClassByName(const char* className) const { return KitRegistryFind(className); }

hkBuiltinTypeRegistry& hkBuiltinTypeRegistry::getInstance()
{
    // The getters hand out pointers to this object's members, so it must outlive the call.
    static hkBuiltinTypeRegistry registry;
    return registry;
}
