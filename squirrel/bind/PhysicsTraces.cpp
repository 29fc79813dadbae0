// The physics manager's ray casts and the contact record's readers.
#include "squirrel/bind/PhysicsTraces.h"

#include "core/base/Sort.h"
#include "core/base/String.h"
#include "core/log/Log.h"
#include "core/math/Quaternion.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/movement/MoveAgent.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/world/AreaTrigger.h"
#include "engine/world/Entity.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/World.h"
#include "squirrel/bind/AreaQueries.h"
#include "squirrel/bind/EntitiesManager.h"
#include "squirrel/bind/PhysicsQueries.h"
#include "squirrel/bind/VectorTypes.h"
#include "squirrel/host/SqPlusDispatch.h"

#include <cctype>
#include <cmath>

namespace SquirrelBind
{
namespace CPhysicsManager
{
namespace
{
// The one hit list behind the multi-hit casts and GetTraceMultiContactInfo. It is built on the
// first call and lives until the program ends, so a reference to it stays valid while its contents
// change with the next CastMulti.
TDynArray<CPhysicsContactInfo>& Hits()
{
    static TDynArray<CPhysicsContactInfo> hits;
    return hits;
}

Vec4 Point(float x, float y, float z) { return Vec4(x, y, z, 0.0f); }

// TraceMulti and TraceMultiSorted both fill the shared list here. It is cleared first, so hits of
// an earlier cast cannot pass for results of this one. The obstacle layer is added with OR, so a
// mask of 0 still tests it. The hits stay in the order in which the physics world delivered them.
int CastMulti(float x1, float y1, float z1, float x2, float y2, float z2, unsigned mask, bool materials)
{
    TDynArray<CPhysicsContactInfo>& hits = Hits();
    hits.Clear();
    GPhysicsWorld->Trace(Point(x1, y1, z1), Point(x2, y2, z2), mask | EPL_LevelStaticObstacles, hits, materials);
    return static_cast<int>(hits.Count());
}

// Orders hits by their squared distance from the cast's start.
struct SSortHits
{
    Vec4 m_from;
    bool operator()(const CPhysicsContactInfo& a, const CPhysicsContactInfo& b) const
    {
        const Vec4 da = a.m_position - m_from;
        const Vec4 db = b.m_position - m_from;
        // Squared lengths sort like lengths and save the square roots: hits 3 and 4 units away
        // compare as 9 < 16. Equal distances give false both ways round, as a strict ordering
        // needs.
        return Dot(da, da) < Dot(db, db);
    }
};

// --- Script side ---
// The record's own position as a CContactPosition instance (a CPPVec over
// the record's first three floats) that holds the record's instance in its
// hidden slot, so the view never outlives the record.
SQInteger ScriptHitPos(HSQUIRRELVM vm)
{
    // Slot 1 holds the object the function is called on, so the record is the first argument, in
    // slot 2.
    auto* record = SqPlus::Arg<CPhysicsContactInfo*>::Read(vm, 2);
    if (!record)
        return sq_throwerror(vm, "Invalid Instance Type");
    // The instance gets the address of m_position, not a copy. Returning 0 from a raw function
    // gives the script null.
    if (!CreateNativeClassInstance(vm, "CContactPosition", &record->m_position, nullptr))
        return 0;
    // The new instance is on top of the stack and has to be there again at the end: returning 1
    // makes Squirrel take the top value as the result.
    CScriptObject position = CScriptObject::CopyFromStack(-1);
    position.SetValue("_record", CScriptObject::CopyFromStack(2));
    return 1;
}

// The hit flag's offset within the record.
size_t HitOffset()
{
    // RegisterTraces needs a byte offset to bind Hit as a plain variable. The offset is the same
    // in every record, so it can be measured on a throwaway one.
    CPhysicsContactInfo probe;
    return static_cast<size_t>(reinterpret_cast<char*>(&probe.m_hit) - reinterpret_cast<char*>(&probe));
}

// The native side of a record's position view.
struct SContactPosition
{
};
} // namespace

float TraceHitFraction(const CPhysicsContactInfo& record) { return record.m_fraction; }

Vec3 TraceHitNormalVector(const CPhysicsContactInfo& record)
{
    return Vec3(record.m_normal.x, record.m_normal.y, record.m_normal.z);
}

Quaternion TraceHitNormal(const CPhysicsContactInfo& record)
{
    return QuaternionFromNormal(record.m_normal.x, record.m_normal.y, record.m_normal.z);
}

// Works in place, so later calls of HitNormal and HitNormalVector see the flipped normal, and a
// second call restores it. The position and the fraction stay as they were.
void ReverseNormal(CPhysicsContactInfo& record)
{
    record.m_normal = Vec4(-record.m_normal.x, -record.m_normal.y, -record.m_normal.z, -record.m_normal.w);
}

// The result points into a static String that the next call overwrites, whatever record that call
// is for. A caller that needs two names at once must copy the first.
const char* TraceHitMaterial(const CPhysicsContactInfo& record)
{
    static String lower;
    // The second material name wins when it is not empty; otherwise the first one is used.
    const String& name =
        record.m_secondMaterialName.c_str()[0] == 0 ? record.m_materialName : record.m_secondMaterialName;
    std::string text = name.c_str();
    // tolower is undefined for negative values other than EOF, and a plain char above 127 may be
    // negative, hence the cast to unsigned char.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    lower = text.c_str();
    return lower.c_str();
}

int TraceChildHit(const CPhysicsContactInfo& record) { return record.m_index0; }

// Reads the same m_index0 as TraceChildHit, only as unsigned: a stored -1 arrives as 4294967295.
unsigned TraceWaterAgentHit(const CPhysicsContactInfo& record) { return static_cast<unsigned>(record.m_index0); }

// The owner pointer goes through LiveEntity instead of being returned as stored, and the result
// can be null. The id, OID and agent readers build on this function, so they share that check.
CEntity* TraceEntityHit(const CPhysicsContactInfo& record)
{
    return CEntitiesManager::LiveEntity(record.m_entity.m_owner);
}

unsigned TraceEntityIdHit(const CPhysicsContactInfo& record)
{
    const CEntity* entity = TraceEntityHit(record);
    return entity ? static_cast<unsigned>(entity->GetId()) : 0u;
}

// -1 stands for "no agent" and is also the answer when there is no entity; TraceAgentHit relies on
// that value.
int TraceOID(const CPhysicsContactInfo& record)
{
    const CEntity* entity = TraceEntityHit(record);
    return entity ? entity->GetAgent() : -1;
}

// Goes from the record to its entity, from there to the agent number, and then to the world's
// agent. The world is asked only when the number is not -1.
CMoveAgent* TraceAgentHit(const CPhysicsContactInfo& record)
{
    const int agent = TraceOID(record);
    return agent != -1 ? GWorld->GetAgent(agent) : nullptr;
}

// CDecal::Spawn passes this same m_partId to a skinned mesh as the bone.
int TraceBoneHit(const CPhysicsContactInfo& record) { return record.m_entity.m_partId; }

CPhysicsContactInfo TraceWater(float x1, float y1, float z1, float x2, float y2, float z2, bool)
{
    CPhysicsContactInfo record;
    // The water cast reports a hit through its return value, so the flag is stored by hand after
    // the call. Trace below ignores the return value and relies on the record it passed in.
    record.m_hit = GPhysicsWorld->TraceWater(Vec3(x1, y1, z1), Vec3(x2, y2, z2), record, false);
    return record;
}

CPhysicsContactInfo GetTraceMultiContactInfo(int index)
{
    const TDynArray<CPhysicsContactInfo>& hits = Hits();
    // With 3 hits the valid indices are 0 to 2. The negative test comes before the cast to
    // unsigned, which would turn -1 into a huge number.
    if (index < 0 || static_cast<unsigned>(index) >= hits.Count())
        return CPhysicsContactInfo();
    // Returned by value, so the script's record keeps its contents when a later cast refills the
    // list.
    return hits[static_cast<unsigned>(index)];
}

CPhysicsContactInfo Trace(float x1, float y1, float z1, float x2, float y2, float z2, unsigned mask, bool materials)
{
    CPhysicsContactInfo record;
    // Passing a single record instead of a list selects the single-hit form of the world's Trace.
    GPhysicsWorld->Trace(Point(x1, y1, z1), Point(x2, y2, z2), mask | EPL_LevelStaticObstacles, record, materials);
    return record;
}

int TraceMulti(float x1, float y1, float z1, float x2, float y2, float z2, unsigned mask, bool materials)
{
    return CastMulti(x1, y1, z1, x2, y2, z2, mask, materials);
}

int TraceMultiSorted(float x1, float y1, float z1, float x2, float y2, float z2, unsigned mask, bool materials)
{
    const int count = CastMulti(x1, y1, z1, x2, y2, z2, mask, materials);
    // Sorts the shared list itself, so index 0 of GetTraceMultiContactInfo is the nearest hit from
    // now on. Sorting moves hits without adding or dropping one, so the count taken before still
    // holds.
    SortHits(Hits(), Vec3(x1, y1, z1));
    return count;
}

// Hands out the list itself, not a copy: the next multi-hit cast changes what the caller is
// looking at.
const TDynArray<CPhysicsContactInfo>& ContactInfos() { return Hits(); }

void SortHits(TDynArray<CPhysicsContactInfo>& hits, const Vec3& from)
{
    // Lists of 0 or 1 hits are already in order and are left alone. Heap sort does not keep the
    // order of equal elements, so hits at the same distance may come out either way round.
    if (hits.Count() > 1)
        HeapSort(hits.Data(), hits.Data() + hits.Count(), SSortHits{Vec4(from.x, from.y, from.z, 0.0f)});
}

void RegisterTraces()
{
    // HitPos is bound raw because it works on the VM stack itself; the other readers are ordinary
    // functions that take the record as an argument. Hit is read straight from the record's memory
    // at the measured offset.
    SqPlus::SQClassDef<CPhysicsContactInfo>("CPhysicsContactInfo")
        .Var<bool>(HitOffset(), "Hit")
        .RawFunc(&ScriptHitPos, "HitPos", "*")
        .StaticFunc(&TraceHitFraction, "HitFraction")
        .StaticFunc(&TraceHitNormal, "HitNormal")
        .StaticFunc(&ReverseNormal, "ReverseNormal")
        .StaticFunc(&TraceHitMaterial, "TraceHitMaterial")
        .StaticFunc(&TraceHitNormalVector, "HitNormalVector")
        .StaticFunc(&TraceChildHit, "ChildHit")
        .StaticFunc(&TraceWaterAgentHit, "WaterAgentHit")
        .StaticFunc(&TraceAgentHit, "AgentHit")
        .StaticFunc(&TraceOID, "OIDHit")
        .StaticFunc(&TraceEntityHit, "EntityHit")
        .StaticFunc(&TraceEntityIdHit, "EntityIdHit")
        .StaticFunc(&TraceBoneHit, "BoneHit");
    // The position view of a record: a CPPVec over the record's own floats.
    SqPlus::SQClassDefNoConstructor<SContactPosition> position("CContactPosition", "CPPVec");
    // Squirrel instances cannot gain slots that their class lacks, so the class must declare
    // _record before ScriptHitPos stores the record's instance in it.
    position.m_class.SetNull("_record");

    // Scripts find the functions by these strings, not by their C++ names; GetMouseMoveDelta, for
    // one, is published as GetPlayerViewState.
    SqPlus::SQClassDefNoConstructor<SPhysicClass>("QPhysic")
        .StaticFunc(&GetWorldPosition, "GetWorldPosition")
        .StaticFunc(&GetWorldRotation, "GetWorldRotation")
        .StaticFunc(&GetPhysicObjectPos, "GetPhysicObjectPos")
        .StaticFunc(&DistanceFromAgentCapsule, "DistanceFromAgentCapsule")
        .StaticFunc(&Shake, "Shake")
        .StaticFunc(&Roll, "Roll")
        .StaticFunc(&EffectActors, "EffectActors")
        .StaticFunc(&DoExplosion, "DoExplosion")
        .StaticFunc(&CheckPickup, "CheckPickup")
        .StaticFunc(&EffectAllCreaturesByFlags, "EffectAllCreaturesByFlags")
        .StaticFunc(&EffectActorsByFlags, "EffectActorsByFlags")
        .StaticFunc(&EffectPhysicsObjects, "EffectPhysicsObjects")
        .StaticFunc(&FindObjectsInCone, "FindObjectsInCone")
        .StaticFunc(&FindObjectsInRange, "FindObjectsInRange")
        .StaticFunc(&SetGravity, "SetGravity")
        .StaticFunc(&Trace, "Trace")
        .StaticFunc(&TraceWater, "TraceWater")
        .StaticFunc(&TraceMulti, "TraceMulti")
        .StaticFunc(&TraceMultiSorted, "TraceMultiSorted")
        .StaticFunc(&GetTraceMultiContactInfo, "GetTraceMultiContactInfo")
        .StaticFunc(&MarkForWrite, "MarkForWrite")
        .StaticFunc(&MarkForRead, "MarkForRead")
        .StaticFunc(&TestLine, "TestLine")
        .StaticFunc(&TestLocation, "TestLocation")
        .StaticFunc(&GetSafePosition, "GetSafePosition")
        .StaticFunc(&GetSafePositionFailed, "GetSafePositionFailed")
        .StaticFunc(&SpawnMetaConnection, "SpawnMetaConnection")
        .StaticFunc(&DestroyMetaConnection, "DestroyMetaConnection")
        .StaticFunc(&GetAccessiblePointAroundPeremiter, "GetAccessiblePointAroundPeremiter")
        .StaticFunc(&GetRandomAccessiblePointNotVisibleFrom, "GetRandomAccessiblePointNotVisibleFrom")
        .StaticFunc(&GetRandomAccessiblePointInRange, "GetRandomAccessiblePointInRange")
        .StaticFunc(&GetRandomAccessiblePointInTrigger, "GetRandomAccessiblePointInTrigger")
        .StaticFunc(&GetClosestPathPoint, "GetClosestPathPoint")
        .StaticFunc(&GetClosestAccessiblePosition, "GetClosestAccessiblePosition")
        .StaticFunc(&GetClosestAccessibleRandomizedPosition, "GetClosestAccessibleRandomizedPosition")
        .StaticFunc(&IsOnNavgraph, "IsOnNavgraph")
        .StaticFunc(&GetPlayerControlState, "GetPlayerControlState")
        .StaticFunc(&GetMouseMoveDelta, "GetPlayerViewState")
        .StaticFunc(&GetPhysicsDelta, "GetPhysicsDelta")
        .StaticFunc(&GetCorrectedPhysicsDelta, "GetCorrectedPhysicsDelta")
        .StaticFunc(&TrackConstraintsOfBone, "TrackConstraintsOfBone");
}
} // namespace CPhysicsManager
} // namespace SquirrelBind
