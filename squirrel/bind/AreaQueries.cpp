// The physics manager's area queries and explosions over the agents
// manager's X-sorted agents and its entities map.
#include "squirrel/bind/AreaQueries.h"

#include "core/math/Box.h"
#include "core/math/Geometry3D.h"
#include "engine/blendtree/BlendTreeCamera.h"
#include "engine/input/Client.h"
#include "engine/movement/AgentsManager.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/MovementBehavior.h"
#include "engine/physics/ForceInfo.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/world/TransformManager.h"
#include "engine/world/Entity.h"
#include "engine/world/EntitiesMap.h"
#include "engine/world/World.h"
#include "engine/world/AreaTrigger.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/physics/objects/PhysicsObject.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/physics/PhysicsConversions.h"
#include "platform/havok/KitBody.h"
#include "engine/physics/systems/PhysicsSystemController.h"
#include "engine/world/EntityProxy.h"
#include "engine/physics/PhysicsConstraintListener.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "squirrel/bind/EntitiesManagerShared.h"
#include "squirrel/bind/ScriptMethods.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/SqPlusDispatch.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace SquirrelBind
{
namespace CPhysicsManager
{
namespace
{
// DoExplosion tests this bit in its last pass only. Agents from the script's list are damaged
// whether or not they carry it.
constexpr unsigned CollisionEffectedByExplosions = 256;
// The limit applies in the order the map hands objects over, not by nearness, so in a crowded area
// a close object can be dropped while a farther one is kept.
constexpr size_t MaxCollected = 256;

// Holds the agent's id instead of a pointer, because a script function may delete agents between
// two entries. The pointer is fetched again by id when an entry's turn comes.
struct STouched
{
    int m_id;
    // Measured to the agent's cylinder, not to its centre, and zero when the point is inside.
    // Queries that report no distance store 0 here.
    float m_distance;
};

// The listed agents whose X lies in [low, high], in X order.
template <class TVisit>
void WalkAgents(float low, float high, TVisit&& visit)
{
    // The loop relies on GetFirstIndex to fill this in. Left at 0, no agent would be visited.
    unsigned count = 0;
    for (unsigned i = GAgentsManager.GetFirstIndex(low, count); i < count; ++i)
    {
        CMoveAgent* agent = GAgentsManager.GetListedAgent(i);
        // The list is sorted by X, so the first agent beyond high ends the walk; one exactly at
        // high is still visited. The visitors passed in only collect, and scripts run after the
        // walk, so the list does not change underneath it.
        if (agent->GetPosition().x > high)
            break;
        visit(*agent);
    }
}

// The map objects overlapping the box; none before the map is set up.
template <class TVisit>
void VisitMapObjects(const Box& query, TVisit&& visit)
{
    if (GAgentsManager.m_entitiesMap.IsInitialized())
        GAgentsManager.m_entitiesMap.VisitObjects(query, visit);
}

// Null means the agent is gone. Call it again after anything that ran a script, rather than keep
// the pointer.
CMoveAgent* FindAgent(int id) { return GWorld->GetAgent(id); }

float CylinderBottom(const CMoveAgent& agent) { return agent.GetPosition().z + agent.GetCollisionVerticalOffset(); }

// Distance from the point to the agent's upright cylinder. The third argument is the top as an
// absolute z, not a height: a bottom at 2 with a height of 1.8 passes 3.8.
float CylinderDistance(const CMoveAgent& agent, const Vec3& point)
{
    const Vec3& p = agent.GetPosition();
    const Vec3 base(p.x, p.y, CylinderBottom(agent));
    return Math::DistancePointAndAACylinder3D(point, base, base.z + agent.GetHeight(), agent.GetRadius());
}

float LengthSq(const Vec3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// The agents whose collision flags hold every required bit, touched as
// EffectActors says; collected before any call.
std::vector<STouched> TouchedActors(unsigned flags, const Vec3& point, float range, unsigned required)
{
    std::vector<STouched> touched;
    // Agents are listed by their centre but touched at their surface, so the search window is 5
    // wider than the range. This covers agent radii up to 5. A range of 10 around x = 100 walks
    // the positions from 85 to 115.
    const float window = range + 5.0f;
    WalkAgents(point.x - window, point.x + window,
               [&](const CMoveAgent& agent)
               {
                   const Vec3& p = agent.GetPosition();
                   // The list is sorted in X only, so Y has to be tested agent by agent.
                   if (p.y < point.y - window || p.y > point.y + window)
                       return;
                   if ((agent.GetCollisionFlags() & required) != required)
                       return;
                   if (flags & EFFECT_3D)
                   {
                       const float bottom = CylinderBottom(agent);
                       // Cheap rejection by height before the exact cylinder distance: the agent's
                       // vertical span must meet the point's z ± range.
                       if (bottom > point.z + range || bottom + agent.GetHeight() < point.z - range)
                           return;
                       const float d = CylinderDistance(agent, point);
                       if (d <= range)
                           touched.push_back({agent.GetId(), d});
                       // The 3D test ends here, hit or miss. The flat test below is for calls
                       // without EFFECT_3D.
                       return;
                   }
                   // The flat test ignores height except for this band on the agent's own z: for a
                   // point at z = 10, positions from 9.5 to 12.5 pass.
                   if (p.z < point.z - 0.5f || p.z > point.z + 2.5f)
                       return;
                   const float dx = p.x - point.x;
                   const float dy = p.y - point.y;
                   const float f = dx * dx + dy * dy;
                   const float reach = agent.GetRadius() + range;
                   // Squares are compared so that the root is taken for hits only. With radius 0.5
                   // and range 3 the reach is 3.5: a centre 3.2 away gives 10.24 against 12.25, a
                   // hit at distance 2.7. A centre 0.3 away would give -0.2, which the max turns
                   // into 0.
                   if (reach * reach >= f)
                       touched.push_back({agent.GetId(), std::max(0.0f, std::sqrt(f) - agent.GetRadius())});
               });
    return touched;
}

void CallForTouched(const CScriptObject& function, const std::vector<STouched>& touched, bool passDistance)
{
    for (const STouched& t : touched)
    {
        if (!FindAgent(t.m_id))
            continue;
        // The function gets one argument or two depending on passDistance, so a script callback
        // must accept the count that its flags ask for.
        CScriptCall call = CScriptCallObject(function).Call();
        call.Argument(t.m_id);
        if (passDistance)
            call.Argument(t.m_distance);
    }
}

// One map object found by CollectObjects. The entity is held as a raw pointer, and a script call
// made for an earlier entry may end its life.
struct SCollected
{
    CEntity* m_entity;
    // -1 stands for the whole object. Other values are handed to ObjectPosition as a ragdoll bone
    // index.
    int m_privateId;
    // Squared distance from the query point to the object's cached box. Callers take the root when
    // they need it.
    float m_distanceSq;
};

// The map objects whose box overlaps the point ± range and lies within the
// range, at most MaxCollected.
std::vector<SCollected> CollectObjects(const Vec3& point, float range)
{
    std::vector<SCollected> collected;
    // The map is asked with a cube, which reaches past the sphere at its corners, so the distance
    // test below is still needed. With range 3, a box whose nearest point is 2.5 away in both x
    // and y overlaps the cube, but 12.5 is above 9 and it is dropped.
    const Box query(point - Vec3(range, range, range), point + Vec3(range, range, range));
    VisitMapObjects(query,
                    [&](const CEntityMapObject* object)
                    {
                        const float d = object->GetCachedBBox().DistanceToSq(point);
                        if (d <= range * range && collected.size() < MaxCollected)
                            collected.push_back({object->InternalGetEntity(), object->InternalGetPrivateId(), d});
                    });
    return collected;
}

// Where an explosion pushes a map object from: a ragdoll bone's body for a
// bone object, else the entity's centre of mass.
Vec3 ObjectPosition(CEntity& entity, int bone)
{
    auto* mesh =
        bone >= 0 ? CEntitiesManager::LiveAs<CEntitySkinnedMesh>(&entity, CEntitiesManager::MaskSkinnedMesh) : nullptr;
    CPhysicsRagdoll* ragdoll = mesh ? mesh->GetRagdoll() : nullptr;
    // A negative bone, a mesh that is not skinned, a missing ragdoll or a bone without a body all
    // fall through to the entity's centre of mass.
    if (const hkpRigidBody* body = ragdoll ? ragdoll->GetRigidBodyForRagdollBone(bone) : nullptr)
        return HavokVectorToVec3(body->getPosition());
    return entity.GetCenterOfMass();
}

CScriptObject RootFunction(const char* name) { return GetScriptHostRootTable().GetSubElement(name); }

// The root script's CForceInfo(EXPLOSION, push) with its hit position and
// range set.
CScriptObject ExplosionForce(const Vec3& push, const Vec3& centre, float radius, CEntity* entity, int bone)
{
    CScriptObject force = CScriptCallObject(RootFunction("CForceInfo"))
                              .Call()
                              .Argument(static_cast<int>(EXPLOSION))
                              .Argument(push.x)
                              .Argument(push.y)
                              .Argument(push.z)
                              .ReturnValue();
    // GetInstanceUP gives the native record behind the script instance. If the result is null, the
    // force is returned with only what the script's constructor put in it.
    if (auto* record = static_cast<CForceInfo*>(force.GetInstanceUP(SqPlus::ClassType<CForceInfo>::Get())))
    {
        record->m_pos.x = centre.x;
        record->m_pos.y = centre.y;
        record->m_pos.z = centre.z;
        record->m_fRange = radius;
        // Only map objects name what was hit. DamageAgent passes null and -1, which leaves both
        // fields as constructed.
        if (entity)
        {
            record->m_entityHit = entity;
            record->m_boneHit = bone;
        }
    }
    return force;
}

// Builds the script's QDamageInfo. The second code goes before the first one, here and in the
// script call, so take care not to swap two arguments of the same type.
CScriptObject DamageInfo(float damage, unsigned secondCode, unsigned firstCode, float extra)
{
    return CScriptCallObject(RootFunction("QDamageInfo"))
        .Call()
        .Argument(damage)
        .Argument(secondCode)
        .Argument(firstCode)
        .Argument(extra)
        .ReturnValue();
}

// A vector of the given length pointing from the centre to the target. From (3, 4, 0) with the
// centre at the origin and amount 10, the length is 5 and the push is (6, 8, 0).
Vec3 Push(const Vec3& from, const Vec3& centre, float amount)
{
    Vec3 d = from - centre;
    const float length = std::sqrt(LengthSq(d));
    // A target at the centre has no direction. Skipping the division leaves the push close to zero
    // instead of infinite or NaN.
    if (length > 1e-7f)
        d = d * (1.0f / length);
    return d * amount;
}

// The settings of one explosion, so that the listed agents and the nearby ones are damaged by the
// same code. DoExplosion fills it by position, so the field order must match its initialiser.
struct SExplosion
{
    Vec3 m_centre;
    float m_damage;
    float m_radius;
    float m_force;
    unsigned m_firstCode;
    // Null means no filter. Otherwise a true result from it spares the agent.
    CScriptObject m_agentFilter;
    unsigned m_secondCode;
    // Null means that AddExplosionBurn is not called.
    CScriptObject m_burn;
    float m_extra;

    // Damages the agent at distance s unless the filter takes it out.
    void DamageAgent(int id, float s) const
    {
        // The filter is given the full damage and force, before any falloff, along with the
        // distance s.
        if (!m_agentFilter.IsNull() && CScriptCallObject(m_agentFilter)
                                           .Call()
                                           .Argument(id)
                                           .Argument(m_radius)
                                           .Argument(s)
                                           .Argument(m_damage)
                                           .Argument(m_force)
                                           .Argument(m_firstCode)
                                           .ReturnValue()
                                           .GetBool())
            return;
        // Looked up only after the filter has run, because the filter is script code and may have
        // removed the agent.
        const CMoveAgent* agent = FindAgent(id);
        CScriptObject object = agent ? agent->GetScriptObject() : CScriptObject();
        if (object.IsNull())
            return;
        // Linear falloff: with radius 10, s = 0 gives 1, s = 3 gives 0.7 and s = 10 gives 0. The
        // same factor scales both damage and push.
        const float f = 1.0f - s / m_radius;
        const Vec3 push = Push(agent->GetCenterOfMass(), m_centre, f * m_force);
        CScriptCallObject(object)
            .CallMethod("ApplyDamage")
            .Argument(DamageInfo(m_damage * f, m_secondCode, m_firstCode, m_extra))
            .Argument(ExplosionForce(push, m_centre, m_radius, nullptr, -1))
            .Argument(true);
        // ApplyDamage may have removed the agent, so the id is checked again and the earlier
        // pointer is not used past this point.
        if (!m_burn.IsNull() && FindAgent(id))
            CScriptCallObject(object)
                .CallMethod("AddExplosionBurn")
                .Argument(static_cast<int>(m_firstCode))
                .Argument(CScriptObject(m_centre))
                .Argument(m_burn);
    }
};
} // namespace

void EffectActors(CScriptObject function, unsigned flags, float x, float y, float z, float range)
{
    // A required mask of 0 asks for no bit, so the flag test passes for each agent.
    CallForTouched(function, TouchedActors(flags, Vec3(x, y, z), range, 0), (flags & EFFECT_PASS_DISTANCE) != 0);
}

void EffectActorsByFlags(CScriptObject function, unsigned flags, float x, float y, float z, float range,
                         unsigned required)
{
    CallForTouched(function, TouchedActors(flags, Vec3(x, y, z), range, required), (flags & EFFECT_PASS_DISTANCE) != 0);
}

// Works on the whole creature list with no position test. Ids are gathered first, because the
// function could change the list while it is being walked.
void EffectAllCreaturesByFlags(CScriptObject function, unsigned required)
{
    std::vector<STouched> touched;
    for (const CMoveAgent* agent : GAgentsManager.GetCreatures())
        if ((agent->GetCollisionFlags() & required) == required)
            touched.push_back({agent->GetId(), 0.0f});
    CallForTouched(function, touched, false);
}

// The pickup volume is an upright capsule of radius 1 around the segment from z to z + 1. The walk
// and the box tests only narrow the candidates; the squared distance to that segment decides.
void CheckPickup(CScriptObject function, float x, float y, float z)
{
    std::vector<STouched> touched;
    WalkAgents(x - 1.0f, x + 1.0f,
               [&](const CMoveAgent& agent)
               {
                   const Vec3& p = agent.GetPosition();
                   if (!(agent.GetCollisionFlags() & COLLISION_IS_PICKABLE) || p.y < y - 1.0f || p.y > y + 1.0f)
                       return;
                   const float bottom = CylinderBottom(agent);
                   if (bottom < z - 1.0f || bottom > z + 2.0f)
                       return;
                   const float dx = p.x - x;
                   const float dy = p.y - y;
                   float d = dx * dx + dy * dy;
                   // Only height outside the segment adds to the distance. With z = 10 and a
                   // horizontal distance of 0.8, an agent at 11.5 gives 0.64 + 0.25 = 0.89 and is
                   // reported, while one at 11.7 gives 0.64 + 0.49 = 1.13 and is not.
                   if (p.z < z)
                       d += (p.z - z) * (p.z - z);
                   else if (p.z > z + 1.0f)
                       d += (p.z - z - 1.0f) * (p.z - z - 1.0f);
                   if (d <= 1.0f)
                       touched.push_back({agent.GetId(), 0.0f});
               });
    CallForTouched(function, touched, false);
}

namespace
{
// The creatures' middle points and the map objects' centres of mass in the
// box that accept takes, reported as FindObjectsInRange says; each agent is
// looked up again before its call.
template <class TAccept>
void FindObjects(const CScriptObject& function, const Box& query, unsigned excludedId, TAccept&& accept)
{
    std::vector<STouched> agents;
    WalkAgents(query.min.x, query.max.x,
               [&](const CMoveAgent& agent)
               {
                   const Vec3& p = agent.GetPosition();
                   const float bottom = CylinderBottom(agent);
                   // The box's z range is tested against the bottom of the cylinder, while accept
                   // is given its middle. A creature whose bottom lies outside the box is dropped
                   // even if its middle would pass.
                   if (!CMovementBehavior::IsCreature(agent.GetBehaviorType()) || p.y < query.min.y ||
                       p.y > query.max.y || bottom < query.min.z || bottom > query.max.z ||
                       static_cast<unsigned>(agent.GetId()) == excludedId)
                       return;
                   if (accept(Vec3(p.x, p.y, bottom + 0.5f * agent.GetHeight())))
                       agents.push_back({agent.GetId(), 0.0f});
               });
    // The first argument tells the script what was found: 0 for a creature, with -1 in place of
    // the entity and private ids, and 1 for a map object, with all three ids filled in.
    for (const STouched& t : agents)
        if (FindAgent(t.m_id))
            CScriptCallObject(function).Call().Argument(0).Argument(t.m_id).Argument(-1).Argument(-1);

    // Ids are copied out during the walk, so no entity pointer is needed once script functions
    // start running.
    struct SFound
    {
        int m_agentId;
        int m_entityId;
        int m_privateId;
    };
    std::vector<SFound> objects;
    // This walk starts after the agent calls are done, so it sees whatever they moved, created or
    // removed.
    VisitMapObjects(query,
                    [&](const CEntityMapObject* object)
                    {
                        const CEntity* entity = object->InternalGetEntity();
                        if (!entity)
                            return;
                        const int k = entity->GetAgent();
                        // An excludedId with all bits set excludes no map object. Without the
                        // first test, an entity whose agent id is -1 would match it after the
                        // cast.
                        if (excludedId != 0xFFFFFFFFu && static_cast<unsigned>(k) == excludedId)
                            return;
                        if (accept(entity->GetCenterOfMass()))
                            objects.push_back({k, entity->GetId(), object->InternalGetPrivateId()});
                    });
    for (const SFound& o : objects)
        CScriptCallObject(function)
            .Call()
            .Argument(1)
            .Argument(o.m_agentId)
            .Argument(o.m_entityId)
            .Argument(o.m_privateId);
}
} // namespace

void FindObjectsInRange(CScriptObject function, float x, float y, float z, float minRange, float maxRange,
                        unsigned excludedId)
{
    const Vec3 point(x, y, z);
    const float minSq = minRange * minRange;
    const float maxSq = maxRange * maxRange;
    const Box query(point - Vec3(maxRange, maxRange, maxRange), point + Vec3(maxRange, maxRange, maxRange));
    FindObjects(function, query, excludedId,
                [&](const Vec3& q)
                {
                    // Both ends of the shell are inclusive and compared as squares: for ranges 2
                    // and 5 the bounds are 4 and 25, so a point 3 away gives 9 and passes.
                    const float d = LengthSq(q - point);
                    return d >= minSq && d <= maxSq;
                });
}

// The test is made from the cone's apex: a point passes when its distance lies between those of
// the near and far ends and its angle to the axis is within the half angle. Both ends are
// therefore parts of spheres, not flat discs.
void FindObjectsInCone(CScriptObject function, float x, float y, float z, float length, float dx, float dy, float dz,
                       float nearRadius, float farRadius, unsigned excludedId)
{
    // A far radius not above the near one makes no cone (its apex would lie
    // at infinity or ahead): nothing is reported.
    if (!(farRadius > nearRadius) || !(length > 0.0f))
        return;
    const Vec3 origin(x, y, z);
    Vec3 u(dx, dy, dz);
    // The direction need not have unit length. A zero direction stays zero, and the angle test
    // then accepts nothing.
    const float uLength = std::sqrt(LengthSq(u));
    if (uLength > 1e-7f)
        u = u * (1.0f / uLength);
    // The apex lies g behind the origin; the half angle's tangent is
    // nearRadius / g, that is (farRadius - nearRadius) / length, which holds
    // for a pointed cone (near radius 0) too.
    const float g = length * nearRadius / (farRadius - nearRadius);
    // For length 10 and radii 1 and 3, g is 10 * 1 / 2 = 5: the apex lies 5 behind the origin and
    // accepted distances from it run from 5 to 15.
    const Vec3 apex = origin - u * g;
    // The cosine of the half angle, so that each point needs only a dot product and no inverse
    // cosine. With the numbers above the tangent is 0.2 and the limit about 0.98; a larger cosine
    // means closer to the axis.
    const float limit = std::cos(std::atan((farRadius - nearRadius) / length));
    const Vec3 farCentre = apex + u * (length + g);
    // The box spans the axis from the origin to the far centre and is widened on all sides by both
    // radii. From the origin along x, with length 10 and radii 1 and 3, it covers x from -4 to 14
    // and y and z from -4 to 4.
    const float widen = farRadius + nearRadius;
    const Vec3 low(std::min(origin.x, farCentre.x), std::min(origin.y, farCentre.y), std::min(origin.z, farCentre.z));
    const Vec3 high(std::max(origin.x, farCentre.x), std::max(origin.y, farCentre.y), std::max(origin.z, farCentre.z));
    const Box query(low - Vec3(widen, widen, widen), high + Vec3(widen, widen, widen));
    const float innerSq = g * g;
    const float outerSq = (length + g) * (length + g);
    FindObjects(function, query, excludedId,
                [&](const Vec3& q)
                {
                    const Vec3 d = q - apex;
                    const float distanceSq = LengthSq(d);
                    if (distanceSq < innerSq || distanceSq > outerSq)
                        return false;
                    const float distance = std::sqrt(distanceSq);
                    // With a near radius of 0 the inner bound is 0 and the apex itself gets this
                    // far, so the distance is tested before dividing by it.
                    return distance > 0.0f && (d.x * u.x + d.y * u.y + d.z * u.z) / distance >= limit;
                });
}

void EffectPhysicsObjects(CScriptObject function, float x, float y, float z, float range)
{
    // The collection is complete before the first call. Each entity is then checked with
    // LiveEntity before it is dereferenced, as an earlier call may have deleted it.
    for (const SCollected& c : CollectObjects(Vec3(x, y, z), range))
        if (CEntitiesManager::LiveEntity(c.m_entity))
            CScriptCallObject(function)
                .Call()
                .Argument(c.m_entity->GetId())
                .Argument(c.m_entity->GetAgent())
                .Argument(c.m_privateId)
                .Argument(std::sqrt(c.m_distanceSq));
}

void EffectPhysicsObjectsInTrigger(CScriptObject function, CAreaTrigger* trigger)
{
    constexpr size_t MaxInTrigger = 512;
    if (!CAreaTrigger::IsLive(trigger))
        return;
    // A reference into the trigger, used only during the walk. The calls below could delete the
    // trigger, so do not read the bounds there.
    const Box& bounds = trigger->GetBounds();
    std::vector<CEntity*> inside;
    VisitMapObjects(bounds,
                    [&](const CEntityMapObject* object)
                    {
                        CEntity* entity = object->InternalGetEntity();
                        if (!entity || object->InternalGetPrivateId() != -1 || inside.size() >= MaxInTrigger)
                            return;
                        // The map matches by overlapping boxes, but here the entity's own position
                        // must be inside. Bounds limit all three axes first; the trigger's own
                        // check then refines x and y only, so height is decided by the bounds
                        // alone.
                        const Vec3 p = entity->GetWorldPosition();
                        if (p.x >= bounds.min.x && p.x <= bounds.max.x && p.y >= bounds.min.y && p.y <= bounds.max.y &&
                            p.z >= bounds.min.z && p.z <= bounds.max.z && trigger->InsideInternalCheck(Vec2(p.x, p.y)))
                            inside.push_back(entity);
                    });
    for (CEntity* entity : inside)
        if (CEntitiesManager::LiveEntity(entity))
            CScriptCallObject(function).Call().Argument(entity->GetId()).Argument(entity->GetAgent());
}

float DistanceFromAgentCapsule(int agentId, float x, float y, float z)
{
    const CMoveAgent* agent = FindAgent(agentId);
    // -1 cannot be mistaken for a distance, so scripts can use it to recognise a missing agent.
    if (!agent)
        return -1.0f;
    const Vec3& p = agent->GetPosition();
    // This cylinder starts at the agent's position, without the vertical offset that
    // CylinderDistance adds, so the two differ for an agent with an offset.
    return Math::DistancePointAndAACylinder3D(Vec3(x, y, z), p, p.z + agent->GetHeight(), agent->GetRadius());
}

// Runs three passes in a fixed order: the agents listed by the script, the map objects, then
// nearby agents that carry the explosion flag. Each pass gathers its candidates before its first
// script call, and later passes see the effects of earlier ones.
void DoExplosion(float x, float y, float z, float damage, float radius, float force, unsigned firstCode,
                 CScriptObject agentFilter, CScriptObject objectFilter, unsigned secondCode, CScriptObject listed,
                 CScriptObject burn, float extra)
{
    const SExplosion explosion{Vec3(x, y, z), damage, radius, force, firstCode, agentFilter, secondCode, burn, extra};
    const Vec3& o = explosion.m_centre;

    // Listed agents: damaged within the radius; their template hears of
    // the explosion either way.
    std::vector<int> listedIds;
    // The ids are copied out first, since a script called below could change the array. Anything
    // but an array counts as an empty list.
    if (listed.IsArray())
        for (int i = 0; i < listed.GetSize(); ++i)
            listedIds.push_back(listed.GetSubElement(i).GetInt());
    for (int id : listedIds)
    {
        const CMoveAgent* agent = FindAgent(id);
        CScriptObject object = agent ? agent->GetScriptObject() : CScriptObject();
        if (object.IsNull())
            continue;
        CScriptObject templ = object.GetSubElement("qm_Template");
        CScriptObject received = templ.IsNull() ? CScriptObject() : templ.GetSubElement("DamageReceivedRadius");
        // The template must give a radius for the agent to take part at all. Without one it gets
        // neither damage nor the OnExplosionDamage call.
        if (received.IsNull())
            continue;
        const float m = received.GetFloat();
        const Vec3& p = agent->GetPosition();
        const float h = (p.x - o.x) * (p.x - o.x) + (p.y - o.y) * (p.y - o.y);
        // Horizontal overlap of two circles, the explosion's and the template's. With radius 5, m
        // = 1 and a horizontal distance of 4, 36 is above 16, so s is 4 - 1 = 3 and the factor in
        // DamageAgent is 0.4.
        if ((radius + m) * (radius + m) > h)
        {
            const float height = templ.GetSubElement("DamageReceivedHeight").GetFloat();
            // The agent's span from p.z up by the template's height must overlap the centre's z ±
            // radius. A centre within m horizontally counts as distance 0, which gives full
            // damage.
            if (p.z < o.z + radius && p.z + height > o.z - radius)
                explosion.DamageAgent(id, h <= m * m ? 0.0f : std::sqrt(h) - m);
        }
        // Not sent if the damage above has removed the agent.
        if (FindAgent(id))
            CScriptCallObject(templ)
                .CallMethod("OnExplosionDamage")
                .Argument(CScriptObject(o))
                .Argument(radius)
                .Argument(damage)
                .Argument(object)
                .Argument(firstCode);
    }

    // Map objects, collected before any call.
    for (const SCollected& c : CollectObjects(o, radius))
    {
        if (!c.m_entity || (GWorld->GetEntity(c.m_entity->GetId()) != c.m_entity))
            continue;
        // Map objects are damaged through the script object of the agent their entity belongs to;
        // those without one are left alone.
        CScriptObject object = CMoveAgent::GetScriptObject(c.m_entity->GetAgent());
        if (object.IsNull())
            continue;
        // Unlike the agent filter, this one gets the script object itself plus the entity and
        // private ids. True again means spare it.
        if (!objectFilter.IsNull() && CScriptCallObject(objectFilter)
                                          .Call()
                                          .Argument(object)
                                          .Argument(c.m_entity->GetId())
                                          .Argument(c.m_privateId)
                                          .Argument(force)
                                          .Argument(radius)
                                          .ReturnValue()
                                          .GetBool())
            continue;
        const Vec3 p = ObjectPosition(*c.m_entity, c.m_privateId);
        // A whole object is measured to its box, so a large one close by is hit hard even if its
        // centre is far. A bone is measured to the position ObjectPosition found for it.
        const float distance = c.m_privateId == -1 ? std::sqrt(c.m_distanceSq) : std::sqrt(LengthSq(p - o));
        // Candidates were chosen by their box, so a bone's position can lie beyond the radius. At
        // 12 with radius 10 the factor would be -0.2; it is held at 0, and ApplyDamage is still
        // called with zero damage.
        const float f = std::max(0.0f, 1.0f - distance / radius);
        CScriptObject templ = object.GetSubElement("qm_Template");
        // The template can switch off the push only; the damage still applies.
        const bool ignoreForce = !templ.IsNull() && templ.GetSubElement("IgnoreExplosionForce").GetBool();
        const Vec3 push = ignoreForce || force == 0.0f ? Vec3(0.0f, 0.0f, 0.0f) : Push(p, o, f * force);
        CScriptCallObject(object)
            .CallMethod("ApplyDamage")
            .Argument(DamageInfo(damage * f, secondCode, firstCode, extra))
            .Argument(ExplosionForce(push, o, radius, c.m_entity, c.m_privateId));
    }

    // Agents near the centre that explosions reach.
    std::vector<STouched> nearby;
    // Same margin as in TouchedActors, for the same reason. This walk runs after the scripts
    // above, so it uses positions as they are now.
    const float window = radius + 5.0f;
    WalkAgents(o.x - window, o.x + window,
               [&](const CMoveAgent& agent)
               {
                   const Vec3& p = agent.GetPosition();
                   // One flag bit is enough to qualify. The height and cylinder tests that follow
                   // match the EFFECT_3D case of TouchedActors.
                   if (!(agent.GetCollisionFlags() & CollisionEffectedByExplosions) || p.y < o.y - window ||
                       p.y > o.y + window)
                       return;
                   const float bottom = CylinderBottom(agent);
                   if (bottom > o.z + radius || bottom + agent.GetHeight() < o.z - radius)
                       return;
                   const float d = CylinderDistance(agent, o);
                   if (d <= radius)
                       nearby.push_back({agent.GetId(), d});
               });
    for (const STouched& t : nearby)
        if (FindAgent(t.m_id))
            explosion.DamageAgent(t.m_id, t.m_distance);
}

Vec3 GetPhysicObjectPos(CEntity* entity)
{
    // The parameter is replaced by what LiveEntity returns, so the code below works only with an
    // entity it has accepted.
    if (!(entity = CEntitiesManager::LiveEntity(entity)))
        return Vec3(0.0f, 0.0f, 0.0f);
    auto* mesh = CEntitiesManager::LiveAs<CEntityStaticMesh>(entity, CEntitiesManager::MaskStaticMesh);
    if (const CPhysicsObject* object = mesh ? mesh->GetPhysicsObject() : nullptr)
        return object->GetCenterOfMass();
    return entity->GetWorldPosition();
}

bool TrackConstraintsOfBone(CEntity* entity, const char* boneName, float minInterval, float speedThreshold,
                            bool reportReversal, bool angular)
{
    auto* mesh = CEntitiesManager::LiveAs<CEntitySkinnedMesh>(entity, CEntitiesManager::MaskSkinnedMesh);
    CPhysicsRagdoll* ragdoll = mesh ? mesh->GetRagdoll() : nullptr;
    if (!ragdoll || !boneName || !GPhysicsWorld->m_constraintListener)
        return false;
    // A negative index means no bone of that name, and it must be ruled out before asking for the
    // constraint. A bone without a constraint also returns false.
    const short bone = ragdoll->GetBoneByName(String(boneName));
    hkpConstraintInstance* constraint = bone >= 0 ? ragdoll->GetConstraintForBone(bone) : nullptr;
    if (!constraint)
        return false;
    GPhysicsWorld->m_constraintListener->AddToListener(constraint, minInterval, speedThreshold, reportReversal,
                                                       angular);
    return true;
}

void Roll(float roll)
{
    if (GCameraBlendTree)
        GCameraBlendTree->SetRoll(roll);
}

void Shake(float strength, float radius, float x, float y, float z, int shakeId)
{
    // The cast turns a negative id into a large one: -1 arrives as 4294967295.
    if (GCameraBlendTree)
        GCameraBlendTree->NoticeShake(strength, radius, Vec3(x, y, z), static_cast<unsigned>(shakeId));
}

// Swaps the input's y and z and flips the sign of z: a move of (1, 0, -1) comes out as (1, 1, 0).
Vec3 GetPlayerControlState() { return Vec3(GClient.m_move.x, -GClient.m_move.z, GClient.m_move.y); }

Vec3 GetMouseMoveDelta()
{
    // One degree in radians, so dividing by it turns radians into degrees. X and y are swapped as
    // well: a d.y of about 0.0349 becomes 2 in the first component.
    constexpr float Degree = 0.017453292f;
    const Vec3& d = GClient.m_lookDelta;
    return Vec3(d.y / Degree, d.x / Degree, d.z / Degree);
}

Vec3 GetWorldPosition(unsigned id)
{
    Vec3 position(0.0f, 0.0f, 0.0f);
    Quaternion rotation(1.0f, 0.0f, 0.0f, 0.0f);
    // The id is unsigned, so a script's -1 becomes a huge number and fails this test, leaving the
    // zero vector set above.
    if (id < GTransformManager->GetIdCount())
        GTransformManager->GetWorldTransform(static_cast<int>(id), position, rotation);
    return position;
}

Quaternion GetWorldRotation(unsigned id)
{
    // The same bound as in GetWorldPosition; the identity quaternion has its 1 in the first
    // component.
    return id < GTransformManager->GetIdCount() ? GTransformManager->GetWorldRotation(static_cast<int>(id))
                                                : Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
}

float GetPhysicsDelta() { return GPhysicsWorld->m_simulatedTime; }
float GetCorrectedPhysicsDelta() { return GPhysicsWorld->m_simulatedTime * GPhysicsWorld->m_slowdownRatio; }

void SetGravity(float gravity) { GPhysicsWorld->SetGravity(gravity); }

// The physics world has no read or write marks to take.
void MarkForRead(bool) {}
void MarkForWrite(bool) {}
} // namespace CPhysicsManager
} // namespace SquirrelBind
