// The rolling-contact listener. A tracked body has rolling settings in its
// entity info, this listener among its contact listeners and an entry in the
// map under (agent id, part id); the three come and go together.
#include "engine/physics/PhysicsContactListener.h"

#include "core/log/Log.h"
#include "engine/physics/AgentEvents.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitShapes.h"

#include <cmath>

namespace
{
// A point farther away than this does not count as contact; one at exactly this distance still
// does.
constexpr float kMaxPointDistance = 0.025f;
constexpr float kRollingNormalSpeed = 0.05f;
constexpr float kSameSpeedTolerance = 0.2f;

int OwnerAgent(const CPhysicsEntityInfo& info)
{
    return info.m_owner ? GetPhysicsWorldHost().GetAgentId(info.m_owner) : -1;
}

// The world axis of the largest absolute component; the highest on a tie.
int DominantAxis(const Vec3& v)
{
    // Starting at z and going down with a strict comparison is what gives the tie to the higher
    // axis: (3, -3, 1) moves from 2 to 1 and stays there. A zero vector gives 2.
    int axis = 2;
    for (int i = 1; i >= 0; --i)
    {
        if (std::fabs(v[i]) > std::fabs(v[axis]))
            axis = i;
    }
    return axis;
}

// The tolerance is relative: a stored speed of 5 accepts 4 to 6. A stored speed of 0 accepts only
// exactly 0.
bool WithinTolerance(float value, float stored) { return std::fabs(value - stored) <= kSameSpeedTolerance * stored; }

// Whether the body turns about the chosen body axis rather than another one.
bool TurnsAboutAxis(const hkpRigidBody& body, CPhysicsContactEvents::AXIS axis, const Vec3& angularVelocity)
{
    // This exit also keeps AXIS_ANY, which is 0, away from the index axis - 1 below.
    if (axis == CPhysicsContactEvents::AXIS_ANY)
        return true;
    hkVector4f local(0.0f, 0.0f, 0.0f);
    local.m_quad[axis - 1] = 1.0f;
    hkVector4f world;
    world.setRotatedDir(body.getRotation(), local);
    // Only the dominant world axes are compared, so the sense of the spin does not matter: a body
    // axis at (0, -0.9, 0.4) and a spin of (1, 6, 2) both give 1.
    return DominantAxis(HavokVectorToVec3(world)) == DominantAxis(angularVelocity);
}
} // namespace

CPhysicsContactListener::~CPhysicsContactListener()
{
    for (CPhysicsContactEvents* settings : m_settings)
        delete settings;
}

// Every refusal comes before the first change to the body, its info or the listener, so a false
// result leaves them as they were. A body without an entity info is refused without a warning.
bool CPhysicsContactListener::AddToListener(hkpRigidBody* body, float minDistance, float secondThreshold,
                                            signed char flags, float minAngularSpeed, CPhysicsContactEvents::AXIS axis)
{
    CPhysicsEntityInfo* info = CPhysicsEntityInfo::FromWorldObject(body);
    if (!info)
        return false;
    const char* name = body->getName();
    if (info->m_rollingSettings)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Failed to create contact info for %s. Reason: already exists.\n",
                          name);
        return false;
    }
    // The agent id is half of the map key. Bodies without an agent would all have -1 there and
    // share an entry whenever their part ids match.
    const int agent = OwnerAgent(*info);
    if (agent == -1)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Failed to create contact info for %s. Reason: no agent.\n", name);
        return false;
    }
    if ((flags & CPhysicsContactEvents::EVENT_ROLLING) && !Debug_CanRoll(body->getShape()))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, " This shape can't roll. %s\n", name);
        // Only the rolling bit is dropped for a shape that cannot roll. Flags of 3 go on as 2 and
        // track separation alone; flags of 1 leave nothing and are refused.
        if ((flags & ~CPhysicsContactEvents::EVENT_ROLLING) == 0)
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Failed to create contact info for %s. Reason: no valid events.\n",
                              name);
            return false;
        }
        flags = static_cast<signed char>(flags & ~CPhysicsContactEvents::EVENT_ROLLING);
    }

    CPhysicsContactEvents* settings = new CPhysicsContactEvents;
    settings->m_minDistance = minDistance;
    settings->m_secondThreshold = secondThreshold;
    settings->m_minAngularSpeed = minAngularSpeed;
    settings->m_eventFlags = static_cast<uint8_t>(flags);
    settings->m_axis = axis;
    m_settings.PushBack(settings);
    info->m_rollingSettings = settings;
    m_contacts.Insert(Id{agent, info->m_partId}, ContactEvent());
    // FireEvents takes a step without a touch as the end of the contact, so the callback has to
    // come in each step and not only every few.
    body->setContactPointCallbackDelay(0);
    body->addContactListener(this);
    return true;
}

bool CPhysicsContactListener::RemoveFromListener(hkpRigidBody* body)
{
    CPhysicsEntityInfo* info = CPhysicsEntityInfo::FromWorldObject(body);
    if (!info || !info->m_rollingSettings)
        return false;
    body->removeContactListener(this);
    body->setContactPointCallbackDelay(-1);
    // The pointer leaves the list before the delete, or the destructor would free the settings a
    // second time. The null set afterwards is what marks the body as untracked for the callback
    // and for a later AddToListener.
    m_settings.Remove(info->m_rollingSettings);
    delete info->m_rollingSettings;
    info->m_rollingSettings = nullptr;
    m_contacts.Erase(Id{OwnerAgent(*info), info->m_partId});
    return true;
}

void CPhysicsContactListener::ChangeAgentId(hkpRigidBody* body, int oldAgentId, int newAgentId)
{
    if (newAgentId == -1)
    {
        RemoveFromListener(body);
        return;
    }
    const CPhysicsEntityInfo* info = CPhysicsEntityInfo::FromWorldObject(body);
    if (!info || !info->m_rollingSettings)
        return;
    const Id oldId{oldAgentId, info->m_partId};
    if (const auto* element = m_contacts.Find(oldId))
    {
        // The entry is copied out first because the erase ends the life of the element. It moves
        // whole, so a contact that started under the old agent sends its stop to the new one.
        const ContactEvent moved = element->second;
        m_contacts.Erase(oldId);
        m_contacts.Insert(Id{newAgentId, info->m_partId}, moved);
    }
}

bool CPhysicsContactListener::Debug_CanRoll(const hkpShape* shape)
{
    if (!shape)
        return false;
    switch (shape->getType())
    {
        case hkcdShapeType::SPHERE:
        case hkcdShapeType::CYLINDER:
        case hkcdShapeType::CAPSULE:
        case hkcdShapeType::MULTI_SPHERE: return true;
        case hkcdShapeType::LIST:
        {
            const hkpShapeContainer* children = shape->getContainer();
            // One child that can roll is enough for the whole list, and children may be lists or
            // transforms themselves: a list holding a box and a transformed capsule can roll.
            for (hkpShapeKey key = children->getFirstKey(); key != HK_INVALID_SHAPE_KEY;
                 key = children->getNextKey(key))
            {
                if (Debug_CanRoll(children->getChildShape(key)))
                    return true;
            }
            return false;
        }
        case hkcdShapeType::TRANSFORM:
            return Debug_CanRoll(static_cast<const hkpTransformShape*>(shape)->getChildShape());
        // Any other type counts as unable to roll, even a wrapper around a sphere.
        default: return false;
    }
}

// Turns the contact points of one event into at most one pending start per tracked body. It only
// writes to the body's entry; FireEvents later reads and resets the marks and sends the events.
void CPhysicsContactListener::contactProcessCallback(hkpContactProcessEvent& event)
{
    // Both bodies of a contact may be tracked, so the event is examined once from each side.
    for (int side = 0; side < 2; ++side)
    {
        hkpRigidBody* body = event.getBody(side);
        const CPhysicsEntityInfo* info = CPhysicsEntityInfo::FromWorldObject(body);
        // A body that is not active leaves its entry untouched, so a running contact gets its stop
        // at the next FireEvents.
        if (!info || !info->m_rollingSettings || !body->isActive())
            continue;
        const CPhysicsContactEvents& settings = *info->m_rollingSettings;
        ContactEvent* entry;
        {
            // The lock ends before the entry is used, so the pointer depends on inserts for other
            // bodies leaving existing entries where they are.
            CMutex::CScopedLock lock(&m_mutex);
            entry = &m_contacts[Id{OwnerAgent(*info), info->m_partId}];
        }
        // The first matching point of the step settles it; later callbacks for this body are
        // ignored until FireEvents clears the mark.
        if (entry->m_touched)
            continue;

        const hkpRigidBody* other = event.getBody(1 - side);
        const float s = HavokVectorToVec3(body->getLinearVelocity()).Length();
        const Vec3 angularVelocity = HavokVectorToVec3(body->getAngularVelocity());
        const float w = angularVelocity.Length();
        for (int i = 0; i < event.m_numContactPoints; ++i)
        {
            const hkContactPoint& point = event.m_contactPoints[i];
            if (point.getDistance() > kMaxPointDistance)
                continue;
            // A and B follow the order in the event and not the tracked side, so r has the same
            // sign from both sides.
            const hkpRigidBody* bodyA = side == 0 ? body : other;
            const hkpRigidBody* bodyB = side == 0 ? other : body;
            const Vec3 normal = HavokVectorToVec3(point.getNormal());
            // A missing body counts as standing still.
            const Vec3 velocityA =
                bodyA ? HavokVectorToVec3(bodyA->getPointVelocity(point.getPosition())) : Vec3(0, 0, 0);
            const Vec3 velocityB =
                bodyB ? HavokVectorToVec3(bodyB->getPointVelocity(point.getPosition())) : Vec3(0, 0, 0);
            // r is positive when A moves along the normal relative to B. With B at rest and a
            // normal of (0, 1, 0), A moving at (4, 0.2, 0) gives 0.2 and counts as separating.
            // There is no lower limit, so a body pressing into the other with r = -3 still passes
            // as rolling.
            const float r = Dot(velocityA - velocityB, normal);

            int32_t type;
            if ((settings.m_eventFlags & CPhysicsContactEvents::EVENT_ROLLING) && r < kRollingNormalSpeed &&
                w >= settings.m_minAngularSpeed)
            {
                // A spin about another axis does not touch the entry, so a rolling contact that
                // changes its axis ends unless another point matches.
                if (!TurnsAboutAxis(*body, settings.m_axis, angularVelocity))
                    continue;
                type = CONTACT_ROLLING;
            }
            else if ((settings.m_eventFlags & CPhysicsContactEvents::EVENT_SEPARATING) && r >= kRollingNormalSpeed)
                type = CONTACT_SEPARATING;
            else
                continue;

            // Set before the repeat checks below, because a contact that merely goes on must still
            // count as touched; otherwise FireEvents would send a stop.
            entry->m_touched = true;
            const Vec3 position = HavokVectorToVec3(point.getPosition());
            // m_type keeps its value after a stop. A change of type while active skips the repeat
            // checks and sends a new start with no stop in between.
            if (type == entry->m_type)
            {
                // The distance is taken from the last noted start, not from the last step. With a
                // minimum of 0.5 and a start at x = 0, a point at 0.3 is passed over and one at
                // 0.6 starts anew.
                if ((position - entry->m_position).Length() < settings.m_minDistance)
                    continue;
                // Without a minimum distance the speeds decide: while both stay within tolerance
                // of those of the last start, nothing new is sent.
                if (settings.m_minDistance <= 0.0f && entry->m_active && WithinTolerance(s, entry->m_linearSpeed) &&
                    WithinTolerance(w, entry->m_angularSpeed))
                    continue;
            }
            entry->m_linearSpeed = s;
            entry->m_angularSpeed = w;
            entry->m_position = position;
            // The normal is turned round for the second body, so its direction relative to the
            // tracked body is the same from either side.
            entry->m_normal = side == 0 ? normal : -normal;
            entry->m_type = type;
            entry->m_active = true;
            entry->m_startPending = true;
            // Leaves only the point loop; the other body still gets its turn.
            break;
        }
    }
}

// The walk goes over the keys as they were before delivery: a handler may
// untrack bodies or move their keys, so each entry is looked up again and
// changed before its event is sent.
void CPhysicsContactListener::FireEvents()
{
    TDynArray<Id> keys;
    keys.Reserve(m_contacts.Count());
    for (typename TMap<Id, ContactEvent>::iterator it(m_contacts); !it.IsEnd(); ++it)
        keys.PushBack(it->first);

    IPhysicsWorldHost& host = GetPhysicsWorldHost();
    for (const Id& key : keys)
    {
        auto* element = m_contacts.Find(key);
        if (!element)
            continue;
        ContactEvent& entry = element->second;
        CAgentEventArgs args;
        if (entry.m_touched)
        {
            // Cleared even when no start is pending, so the next step has to touch the entry again
            // to keep the contact alive.
            entry.m_touched = false;
            if (!entry.m_startPending)
                continue;
            entry.m_startPending = false;
            // A start carries eleven values and a stop four, without the part id, so a handler has
            // to read the leading bool first.
            args.Add(true)
                .Add(entry.m_linearSpeed)
                .Add(entry.m_angularSpeed)
                .Add(entry.m_position.x)
                .Add(entry.m_position.y)
                .Add(entry.m_position.z)
                .Add(entry.m_normal.x)
                .Add(entry.m_normal.y)
                .Add(entry.m_normal.z)
                .Add(static_cast<int>(key.m_partId))
                .Add(static_cast<int>(entry.m_type));
        }
        else if (entry.m_active)
        {
            // The speeds sent with a stop are those of the last start, since the callback stores
            // them only then.
            entry.m_active = false;
            args.Add(false).Add(entry.m_linearSpeed).Add(entry.m_angularSpeed).Add(static_cast<int>(entry.m_type));
        }
        else
            continue;
        host.AgentScriptEvent(key.m_agentId, EVENT_PHYSICS_ROTATION, args);
    }
}
