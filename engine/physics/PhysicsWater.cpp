/*
 * Runs the water volumes in one pass per update: they work on the bodies and queue splashes
 * through AddSplashEvent, then the splashes and the locked list of particle hits go out to the
 * agents. The stamp moves on only at the end, so all volumes of a pass share one value, and
 * IsInWater looks for the value before the current one.
 */
#include "engine/physics/PhysicsWater.h"

#include "engine/physics/AgentEvents.h"
#include "engine/physics/PhysicsAgentEventArgs.h"
#include "engine/physics/PhysicsCharacter.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "platform/havok/KitBody.h"

#include <vector>

namespace
{
// Shared by every water simulation for the life of the process.
uint16_t GNextWaterId = 0;

} // namespace

CPhysicsWater::~CPhysicsWater() { Reset(); }

CPhysicsWaterPhantom* CPhysicsWater::CreateWater(const CPhysicsWaterPhantomInfo& info)
{
    // The identifier must fit 16 bits because a water tag keeps it in its upper half. The first
    // volume gets 1, and 65535 is followed by 0.
    const uint16_t id = ++GNextWaterId;
    auto* volume = new CPhysicsWaterPhantom(id, info);
    // An identifier that wrapped onto a living volume replaces it.
    if (CPhysicsWaterPhantom* old = GetWater(id))
        delete old;
    m_volumes[id] = volume;
    return volume;
}

bool CPhysicsWater::DestroyWater(unsigned id)
{
    auto* element = m_volumes.Find(id);
    if (!element)
        return false;
    delete element->second;
    m_volumes.Erase(id);
    return true;
}

CPhysicsWaterPhantom* CPhysicsWater::GetWater(unsigned id) const
{
    const auto* element = m_volumes.Find(id);
    return element ? element->second : nullptr;
}

void CPhysicsWater::Reset()
{
    for (typename decltype(m_volumes)::iterator it(m_volumes); !it.IsEnd(); ++it)
        delete it->second;
    m_volumes.Clear();
    // Only the particle list is shared with other threads, so the volumes above are deleted
    // without the lock.
    CMutex::CScopedLock lock(&m_particleLock);
    m_particleEvents.Clear();
}

void CPhysicsWater::Update()
{
    // Ascending identifiers; the map is not changed while volumes update.
    for (typename decltype(m_volumes)::iterator it(m_volumes); !it.IsEnd(); ++it)
        it->second->Update(this);

    // Events go out after the loop over the volumes, so a receiver that creates or destroys water
    // cannot upset that iteration.
    IPhysicsWorldHost& host = GetPhysicsWorldHost();
    for (const SSplashEvent& splash : m_splashEvents)
    {
        CAgentEventArgs args;
        args.Add("ObjectEnteredPhantom")
            .Add(unsigned(splash.m_bodyAgentId))
            .Add(unsigned(splash.m_bodyEntityId))
            .Add(splash.m_bone)
            .Add(splash.m_speed)
            .Add(splash.m_position.x)
            .Add(splash.m_position.y)
            .Add(splash.m_position.z);
        host.AgentScriptEvent(splash.m_phantomAgentId, GAMEPLAY, args);
    }
    {
        CMutex::CScopedLock lock(&m_particleLock);
        for (const CParticleEvent& hit : m_particleEvents)
        {
            CAgentEventArgs args;
            args.Add("ParticleHitPhantom")
                .Add(unsigned(hit.m_sourceAgentId))
                .Add(hit.m_position.x)
                .Add(hit.m_position.y)
                .Add(hit.m_position.z);
            host.AgentScriptEvent(hit.m_phantomAgentId, GAMEPLAY, args);
        }
        // Cleared under the same lock as the loop, or a hit fired from another thread in between
        // would be lost undelivered.
        m_particleEvents.Clear();
    }
    m_splashEvents.Clear();
    ++m_stamp;
}

void CPhysicsWater::AddSplashEvent(const CPhysicsWaterPhantom* volume, const hkpRigidBody* body)
{
    // For a body without user data the defaults go out: agent -1, entity 0, bone -1.
    SSplashEvent splash;
    splash.m_phantomAgentId = volume->GetAgentId();
    const IPhysicsWorldHost& host = GetPhysicsWorldHost();
    if (const CPhysicsUserData* data = CPhysicsUserData::FromWorldObject(body))
    {
        if (data->m_kind == CPhysicsUserData::KIND_PHYSICS_CHARACTER)
        {
            const CPhysicsCharacter::COwner* owner = static_cast<const CPhysicsCharacter*>(data)->GetOwner();
            host.GetMoveAgentIds(owner ? owner->GetMoveAgent() : nullptr, splash.m_bodyAgentId, splash.m_bodyEntityId);
            splash.m_bone = -1;
        }
        else if (data->m_kind == CPhysicsUserData::KIND_ENTITY_INFO)
        {
            const auto* info = static_cast<const CPhysicsEntityInfo*>(data);
            splash.m_bodyAgentId = info->m_owner ? host.GetAgentId(info->m_owner) : -1;
            splash.m_bodyEntityId = info->m_owner ? uint32_t(host.GetEntityId(info->m_owner)) : 0;
            splash.m_bone = info->m_partId;
        }
    }
    splash.m_speed = body->getLinearVelocity().length3();
    const Vec3 p = HavokVectorToVec3(body->getCenterOfMassInWorld());
    const Vec4& plane = volume->GetSurfacePlane();
    const Vec3 n(plane.x, plane.y, plane.z);
    // Moves the centre of mass along the unit normal onto the surface: with the plane (0, 0, 1,
    // -12) and a centre at z 11.5 the distance is -0.5, which gives z 12.
    splash.m_position = p - n * (Dot(n, p) + plane.w);
    m_splashEvents.PushBack(splash);
}

void CPhysicsWater::FireParticleEvent(const CParticleEvent& event)
{
    CMutex::CScopedLock lock(&m_particleLock);
    m_particleEvents.PushBack(event);
}

bool CPhysicsWater::IsInWater(const hkpRigidBody* body) const
{
    if (!body)
        return false;
    // The mask drops the volume's identifier and leaves the stamp, where 0 counts as not in water.
    // After the first update m_stamp is 2, so a body tagged with 1 is in water.
    const unsigned seen = unsigned(body->getProperty(PROPERTY_WATER_TAG).getInt()) & 0xffffu;
    // The stamp of the last completed update.
    return seen != 0 && seen == uint16_t(m_stamp - 1);
}
