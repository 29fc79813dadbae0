/*
 * Answers what a shape touches at a given place, either as a number or as script events. Both
 * queries start with Gather, which places the phantom and refills m_collector, and then pass each
 * hit through CountedHit. The collector is shared, so its hits last only until the next Gather.
 * CheckCollisions also sorts, stops at a limit and sends its events once the walk over the hits is
 * done.
 */
#include "engine/physics/PhysicsCollisionPhantom.h"

#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitPhantoms.h"
#include "platform/havok/KitWorld.h"

#include <cmath>
#include <vector>

namespace
{
// Layer 19 (the phantom layer), system group 0.
constexpr hkUint32 PhantomFilterInfo = 19;

// One reciprocal-square-root refinement step over an estimate of 1/|q|.
Quaternion Normalised(const Quaternion& q)
{
    const float lengthSquared = q.Dot(q);
    const float s = 1.0f / std::sqrt(lengthSquared);
    // For a q of length 2, lengthSquared is 4, s is 0.5 and the scale comes to (3 - 1) * 0.5 * 0.5
    // = 0.5.
    const float scale = (3.0f - lengthSquared * s * s) * 0.5f * s;
    return {q.w * scale, q.x * scale, q.y * scale, q.z * scale};
}

bool IsStaticMesh(const CPhysicsEntityInfo& info) { return info.m_ownerKind == CPhysicsEntityInfo::OWNER_STATIC_MESH; }

struct SReport
{
    Vec3 m_position;
    Vec3 m_normal;
    int m_agent;
    int m_bone;
    unsigned m_entity;
};
} // namespace

hkpGroupFilter* CreateCollisionPhantomFilter(unsigned layerMask)
{
    auto* filter = new hkpGroupFilter();
    // -2 is 0xFFFFFFFE, every bit but bit 0. This has to precede the enabling, which it would
    // otherwise wipe out.
    filter->disableCollisionsUsingBitfield(hkUint32(-2), hkUint32(-2));
    filter->enableCollisionsUsingBitfield(EPL_Phantom, layerMask);
    return filter;
}

CCollisionPhantom::CCollisionPhantom(const hkpShape* shape, const Quaternion& rotation, const Vec3& position,
                                     int ignoredAgent, int eventAgent, unsigned layerMask)
    : m_filter(CreateCollisionPhantomFilter(layerMask))
    , m_ignoredAgent(ignoredAgent)
    , m_eventAgent(eventAgent)
{
    m_phantom =
        new hkpSimpleShapePhantom(shape, RotationPositionToHavokTransform(rotation, position), PhantomFilterInfo);
    if (GPhysicsWorld->m_world)
        GPhysicsWorld->m_world->addPhantom(m_phantom);
}

CCollisionPhantom::~CCollisionPhantom()
{
    if (m_phantom)
    {
        // The phantom itself is asked for its world, so one that was never added skips the
        // removal.
        if (m_phantom->getWorld())
            m_phantom->getWorld()->removePhantom(m_phantom);
        m_phantom->removeReference();
    }
    m_filter->removeReference();
}

void CCollisionPhantom::Gather(const Quaternion& rotation, const Vec3& position)
{
    const hkTransformf transform = RotationPositionToHavokTransform(rotation, position);
    // The comparison is with the transform last set, so small moves add up: of three steps of
    // 0.0004 along x, the third (0.0012) moves the phantom.
    if (!m_phantom->getTransform().isApproximatelyEqual(transform, 0.001f))
        m_phantom->setTransform(transform);
    m_phantom->ensureDeterministicOrder();

    // Emptied before the world test, so that a phantom outside any world yields no hits rather
    // than those of an earlier query.
    m_collector.reset();
    hkpWorld* world = m_phantom->getWorld();
    if (!world)
        return;
    // A copy, so the private filter replaces the world's own for this query alone.
    hkpCollisionInput input = *world->getCollisionInput();
    input.m_filter = m_filter;
    m_phantom->getClosestPoints(input, m_collector);
}

const CPhysicsEntityInfo* CCollisionPhantom::CountedHit(const hkpRootCdPoint& hit, int& agent) const
{
    const CPhysicsEntityInfo* info = CPhysicsEntityInfo::FromCollidable(hit.m_rootCollidableB);
    if (!info)
        return nullptr;
    // Returns before the agent lookup: in this mode the ignored agent plays no part and the
    // caller's agent stays as it was.
    if (m_staticOnly)
        return IsStaticMesh(*info) ? info : nullptr;
    agent = info->m_owner ? GetPhysicsWorldHost().GetAgentId(info->m_owner) : -1;
    // An ownerless body has agent -1 too; testing m_ignoredAgent first keeps it counted when no
    // agent is ignored.
    return m_ignoredAgent != -1 && agent == m_ignoredAgent ? nullptr : info;
}

int CCollisionPhantom::GetNumberOfCollisions(const Quaternion& rotation, const Vec3& position)
{
    Gather(rotation, position);
    const IPhysicsWorldHost& host = GetPhysicsWorldHost();
    int count = 0;
    for (const hkpRootCdPoint& hit : m_collector.getHits())
    {
        int agent = -1;
        if (!CountedHit(hit, agent))
            continue;
        if (m_staticOnly || m_skipAttachmentTest || !host.IsRagdollAttachment(unsigned(agent)))
            ++count;
    }
    return count;
}

int CCollisionPhantom::CheckCollisions(const Quaternion& rotation, const Vec3& position, unsigned hitLimit)
{
    Gather(Normalised(rotation), position);
    // Sorting comes before the limit so that the nearest hits survive it: distances 0.3, 0.1, 0.2
    // with a limit of 2 leave 0.1 and 0.2.
    m_collector.sortHits();

    IPhysicsWorldHost& host = GetPhysicsWorldHost();
    std::vector<SReport> reports;
    unsigned count = 0;
    for (const hkpRootCdPoint& hit : m_collector.getHits())
    {
        // Only counted hits use up the limit; skipped ones do not, and a limit of 0 reports
        // nothing.
        if (count >= hitLimit)
            break;
        int agent = -1;
        const CPhysicsEntityInfo* info = CountedHit(hit, agent);
        if (!info)
            continue;
        ++count;
        if (m_staticOnly)
            continue;
        const unsigned entity = info->m_owner ? unsigned(host.GetEntityId(info->m_owner)) : 0;
        reports.push_back({HavokVectorToVec3(hit.m_contact.getPosition()), HavokVectorToVec3(hit.m_contact.getNormal()),
                           agent, int(info->m_partId), entity});
    }
    // The reports are copies, so a handler that queries this phantom again and refills m_collector
    // does not disturb this loop.
    for (const SReport& report : reports)
    {
        CAgentEventArgs args;
        args.Add(unsigned(m_eventAgent)).Add(unsigned(report.m_agent));
        args.Add(report.m_position.x).Add(report.m_position.y).Add(report.m_position.z);
        args.Add(report.m_normal.x).Add(report.m_normal.y).Add(report.m_normal.z);
        args.Add(unsigned(report.m_bone)).Add(report.m_entity);
        host.WorldScriptCall("DirectAgentEvent", args);
    }
    return int(count);
}
