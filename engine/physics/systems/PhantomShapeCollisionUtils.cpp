/*
 * Puts query shapes into the physics world as Havok phantoms and reports what lies closest to them
 * to a script callback. Creation pairs each phantom with a filter of its own, and a query swaps
 * that filter into a copy of the world's collision input. The hits are gathered first and handed
 * out afterwards, so the static collector has to stay filled until the last callback has returned.
 * Destruction works for phantoms inside and outside a world alike.
 */
#include "engine/physics/systems/PhantomShapeCollisionUtils.h"

#include "engine/physics/PhysicsCollisionPhantom.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitPhantoms.h"
#include "platform/havok/KitShapes.h"
#include "platform/havok/KitWorld.h"
#include "squirrel/host/ScriptCall.h"

std::optional<CPhysicsClosestPerOwnerCdPointCollector> CPhantomShapeCollisionUtils::s_collector;

namespace
{
// Layer 19 (the phantom layer), system group 0.
constexpr hkUint32 PhantomFilterInfo = 19;
} // namespace

CPhantomShapeCollisionUtils::CPhantom* CPhantomShapeCollisionUtils::CreateShapePhantom(hkpShape* shape,
                                                                                       const hkVector4f& position,
                                                                                       const hkQuaternionf& rotation,
                                                                                       int layerMask)
{
    auto* phantom = new CPhantom();
    phantom->m_filter = CreateCollisionPhantomFilter(unsigned(layerMask));
    phantom->m_phantom = new hkpSimpleShapePhantom(shape, hkTransformf(rotation, position), PhantomFilterInfo);
    if (GPhysicsWorld->m_world)
        GPhysicsWorld->m_world->addPhantom(phantom->m_phantom);
    return phantom;
}

void CPhantomShapeCollisionUtils::DestroyPhantom(CPhantom* phantom)
{
    if (!phantom)
        return;
    if (phantom->m_phantom)
    {
        // The phantom itself is asked for its world, so one that was never added skips the
        // removal. It has to leave the world before the reference held here is dropped.
        if (phantom->m_phantom->getWorld())
            phantom->m_phantom->getWorld()->removePhantom(phantom->m_phantom);
        phantom->m_phantom->removeReference();
    }
    if (phantom->m_filter)
        phantom->m_filter->removeReference();
    delete phantom;
}

void CPhantomShapeCollisionUtils::GetClosestPoints(CPhantom* phantom, const CScriptObject& callback, int ignoredAgent,
                                                   int hitLimit)
{
    hkpWorld* world = phantom->m_phantom->getWorld();
    if (!world)
        return;
    // With a limit the order decides which hits are reported and which are cut off, so it is made
    // repeatable first.
    if (hitLimit > 0)
        phantom->m_phantom->ensureDeterministicOrder();
    // A copy, so that the exchanged filter applies to this query alone and the world's own input
    // stays unchanged.
    hkpCollisionInput input = *world->getCollisionInput();
    input.m_filter = phantom->m_filter;
    s_collector.emplace();
    s_collector->reset();
    phantom->m_phantom->getClosestPoints(input, *s_collector);

    const IPhysicsWorldHost& host = GetPhysicsWorldHost();
    int calls = 0;
    for (const hkpRootCdPoint& hit : s_collector->getHits())
    {
        const CPhysicsEntityInfo* info = CPhysicsEntityInfo::FromCollidable(hit.m_rootCollidableB);
        if (!info)
            continue;
        // Objects without an owner count as agent -1, so passing -1 as the ignored agent leaves
        // them out.
        const int agent = info->m_owner ? host.GetAgentId(info->m_owner) : -1;
        if (agent == ignoredAgent)
            continue;
        const hkContactPoint& contact = hit.m_contact;
        const hkVector4f& at = contact.getPosition();
        const hkVector4f& normal = contact.getNormal();
        const bool stop = CScriptCallObject(callback)
                              .Call()
                              .Argument(agent)
                              .Argument(contact.getDistance())
                              .Argument(at.m_quad[0])
                              .Argument(at.m_quad[1])
                              .Argument(at.m_quad[2])
                              .Argument(normal.m_quad[0])
                              .Argument(normal.m_quad[1])
                              .Argument(normal.m_quad[2])
                              .ReturnValue()
                              .GetBool();
        // Only hits that reached the callback count, not the skipped ones. With a hitLimit of 2
        // the loop ends after the second call.
        if (stop || (hitLimit > 0 && ++calls >= hitLimit))
            break;
    }
    s_collector.reset();
}

CPhantomShapeCollisionUtils::CPhantom* CPhantomShapeCollisionUtils::Script_CreateSphere(float x, float y, float z,
                                                                                        float radius, int layerMask)
{
    hkpSphereShape* sphere = new hkpSphereShape(radius);
    CPhantom* phantom = CreateShapePhantom(sphere, hkVector4f(x, y, z), hkQuaternionf::getIdentity(), layerMask);
    // The new shape starts with one reference and the phantom takes another. Dropping the first
    // leaves the phantom as its holder, and the shape goes when the phantom does.
    sphere->removeReference();
    return phantom;
}
