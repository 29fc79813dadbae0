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
#include "engine/world/Entity.h"
#include "engine/world/World.h"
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
TDynArray<CPhysicsContactInfo>& Hits()
{
    static TDynArray<CPhysicsContactInfo> hits;
    return hits;
}

Vec4 Point(float x, float y, float z) { return Vec4(x, y, z, 0.0f); }

int CastMulti(float x1, float y1, float z1, float x2, float y2, float z2, unsigned mask, bool materials)
{
    TDynArray<CPhysicsContactInfo>& hits = Hits();
    hits.Clear();
    if (GPhysicsWorld)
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
        return Dot(da, da) < Dot(db, db);
    }
};

// --- Script side ---
SQInteger ReleaseRecord(SQUserPointer record, SQInteger)
{
    delete static_cast<CPhysicsContactInfo*>(record);
    return 0;
}

// Pushes a new CPhysicsContactInfo instance that owns a copy of record.
SQInteger PushRecord(HSQUIRRELVM vm, const CPhysicsContactInfo& record)
{
    auto* copy = new CPhysicsContactInfo(record);
    if (CreateNativeClassInstance(vm, "CPhysicsContactInfo", copy, &ReleaseRecord))
        return 1;
    delete copy;
    return 0;
}

SQInteger ScriptTrace(HSQUIRRELVM vm)
{
    return PushRecord(vm, Trace(SqPlus::Arg<float>::Read(vm, 2), SqPlus::Arg<float>::Read(vm, 3),
                                SqPlus::Arg<float>::Read(vm, 4), SqPlus::Arg<float>::Read(vm, 5),
                                SqPlus::Arg<float>::Read(vm, 6), SqPlus::Arg<float>::Read(vm, 7),
                                SqPlus::Arg<unsigned>::Read(vm, 8), SqPlus::Arg<bool>::Read(vm, 9)));
}

SQInteger ScriptTraceWater(HSQUIRRELVM vm)
{
    CPhysicsContactInfo record;
    const Vec3 from(SqPlus::Arg<float>::Read(vm, 2), SqPlus::Arg<float>::Read(vm, 3), SqPlus::Arg<float>::Read(vm, 4));
    const Vec3 to(SqPlus::Arg<float>::Read(vm, 5), SqPlus::Arg<float>::Read(vm, 6), SqPlus::Arg<float>::Read(vm, 7));
    record.m_hit = GPhysicsWorld && GPhysicsWorld->TraceWater(from, to, record, false);
    return PushRecord(vm, record);
}

SQInteger ScriptGetTraceMultiContactInfo(HSQUIRRELVM vm)
{
    const int index = SqPlus::Arg<int>::Read(vm, 2);
    const TDynArray<CPhysicsContactInfo>& hits = Hits();
    if (index < 0 || static_cast<unsigned>(index) >= hits.Count())
        return PushRecord(vm, CPhysicsContactInfo());
    return PushRecord(vm, hits[static_cast<unsigned>(index)]);
}

// The record of the instance at idx, else null.
CPhysicsContactInfo* RecordAt(HSQUIRRELVM vm, SQInteger idx)
{
    return SqPlus::Arg<CPhysicsContactInfo*>::Read(vm, idx);
}

// The record's own position as a CContactPosition instance that holds the
// record's instance in its hidden slot.
SQInteger ScriptHitPos(HSQUIRRELVM vm)
{
    CPhysicsContactInfo* record = RecordAt(vm, 2);
    if (!record)
        return sq_throwerror(vm, "Invalid Instance Type");
    if (!CreateNativeClassInstance(vm, "CContactPosition", &record->m_position, nullptr))
        return 0;
    CScriptObject position = CScriptObject::CopyFromStack(-1);
    position.SetValue("_record", CScriptObject::CopyFromStack(2));
    return 1;
}

float HitFraction(CPhysicsContactInfo* record) { return record ? record->m_fraction : 0.0f; }

CScriptObject HitNormalVector(CPhysicsContactInfo* record)
{
    CScriptObject vector = CScriptObject::CreateTable();
    const Vec4 normal = record ? record->m_normal : Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    vector.Set("X", normal.x);
    vector.Set("Y", normal.y);
    vector.Set("Z", normal.z);
    return vector;
}

CScriptObject HitNormal(CPhysicsContactInfo* record)
{
    const Vec4 normal = record ? record->m_normal : Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    const Quaternion q = QuaternionFromNormal(normal.x, normal.y, normal.z);
    CScriptObject rotation = CScriptObject::CreateTable();
    rotation.Set("W", q.w);
    rotation.Set("X", q.x);
    rotation.Set("Y", q.y);
    rotation.Set("Z", q.z);
    return rotation;
}

void ReverseNormal(CPhysicsContactInfo* record)
{
    if (record)
        record->m_normal = Vec4(-record->m_normal.x, -record->m_normal.y, -record->m_normal.z, -record->m_normal.w);
}

const char* TraceHitMaterial(CPhysicsContactInfo* record)
{
    static String lower;
    if (!record)
        return "";
    const String& name =
        record->m_secondMaterialName.c_str()[0] == 0 ? record->m_materialName : record->m_secondMaterialName;
    std::string text = name.c_str();
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    lower = text.c_str();
    return lower.c_str();
}

int ChildHit(CPhysicsContactInfo* record) { return record ? record->m_index0 : -1; }

CEntity* EntityHit(CPhysicsContactInfo* record)
{
    return record ? CEntitiesManager::LiveEntity(record->m_entity.m_owner) : nullptr;
}

unsigned EntityIdHit(CPhysicsContactInfo* record)
{
    const CEntity* entity = EntityHit(record);
    return entity ? static_cast<unsigned>(entity->GetId()) : 0u;
}

int OIDHit(CPhysicsContactInfo* record)
{
    const CEntity* entity = EntityHit(record);
    return entity ? entity->GetAgent() : -1;
}

CMoveAgent* AgentHit(CPhysicsContactInfo* record)
{
    const int agent = OIDHit(record);
    return agent != -1 && GWorld ? GWorld->GetAgent(agent) : nullptr;
}

int BoneHit(CPhysicsContactInfo* record) { return record ? record->m_entity.m_partId : -1; }

// The hit flag's offset within the record.
size_t HitOffset()
{
    CPhysicsContactInfo probe;
    return static_cast<size_t>(reinterpret_cast<char*>(&probe.m_hit) - reinterpret_cast<char*>(&probe));
}
} // namespace

CPhysicsContactInfo Trace(float x1, float y1, float z1, float x2, float y2, float z2, unsigned mask, bool materials)
{
    CPhysicsContactInfo record;
    if (GPhysicsWorld)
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
    SortHits(Hits(), Vec3(x1, y1, z1));
    return count;
}

const TDynArray<CPhysicsContactInfo>& ContactInfos() { return Hits(); }

void SortHits(TDynArray<CPhysicsContactInfo>& hits, const Vec3& from)
{
    if (hits.Count() > 1)
        HeapSort(hits.Data(), hits.Data() + hits.Count(), SSortHits{Vec4(from.x, from.y, from.z, 0.0f)});
}

void RegisterTraces()
{
    SqPlus::SQClassDef<CPhysicsContactInfo>("CPhysicsContactInfo")
        .Var<bool>(HitOffset(), "Hit")
        .RawFunc(&ScriptHitPos, "HitPos", "*")
        .StaticFunc(&HitFraction, "HitFraction")
        .StaticFunc(&HitNormal, "HitNormal")
        .StaticFunc(&HitNormalVector, "HitNormalVector")
        .StaticFunc(&ReverseNormal, "ReverseNormal")
        .StaticFunc(&TraceHitMaterial, "TraceHitMaterial")
        .StaticFunc(&ChildHit, "ChildHit")
        .StaticFunc(&ChildHit, "WaterAgentHit")
        .StaticFunc(&EntityHit, "EntityHit")
        .StaticFunc(&EntityIdHit, "EntityIdHit")
        .StaticFunc(&OIDHit, "OIDHit")
        .StaticFunc(&AgentHit, "AgentHit")
        .StaticFunc(&BoneHit, "BoneHit");
    // The position view of a record: X, Y, Z over the record's own floats.
    SqPlus::SQClassDefNoConstructor<Vec4> position("CContactPosition");
    position.Var<float>(0, "X").Var<float>(sizeof(float), "Y").Var<float>(2 * sizeof(float), "Z");
    position.m_class.SetNull("_record");
    TPhysicClass physic("QPhysic");
    physic.RawFunc(&ScriptTrace, "Trace", "*")
        .StaticFunc(&TraceMulti, "TraceMulti")
        .StaticFunc(&TraceMultiSorted, "TraceMultiSorted")
        .RawFunc(&ScriptGetTraceMultiContactInfo, "GetTraceMultiContactInfo", "*")
        .RawFunc(&ScriptTraceWater, "TraceWater", "*");
    RegisterQueries(physic);
}
} // namespace CPhysicsManager
} // namespace SquirrelBind
