/*
 * Binds random numbers, random directions and decals to Squirrel. A script fills a CDecalInfo,
 * whose memory is taken and given back by the constructor and release hook here, and passes it to
 * a spawn function with a contact or a position. Decals on static meshes become world entities,
 * known by their id and removed through Destroy. Decals on skinned meshes belong to the mesh and
 * are addressed through Command1F by mesh and decal id. Entity pointers that come from scripts or
 * contacts go through LiveEntity before their type is read.
 */
#include "squirrel/bind/RandomAndDecals.h"

#include "core/log/Log.h"
#include "core/math/Random.h"
#include "engine/effects/DecalManager.h"
#include "engine/effects/decals/EntityDecal.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/World.h"
#include "squirrel/bind/EntitiesManager.h"
#include "squirrel/host/SqPlusDispatch.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace SquirrelBind
{
namespace
{
// Empty tag type: it only gives the class template a distinct type to register under, as
// SDecalClass does for QDecal.
struct SRandomClass
{
};
struct SDecalClass
{
};

// One draw of the C library's generator in [0, 1).
float UnitRand() { return static_cast<float>(std::rand()) * (1.0f / 2147483648.0f); }

// Turns an entity pointer into a skinned mesh, or null. LiveEntity comes first because the type
// field may only be read from an entity that still exists.
CEntitySkinnedMesh* LiveSkinnedMesh(CEntity* entity)
{
    constexpr uint32_t MaskSkinnedMesh = CEntity::TYPE_MESH | CEntity::TYPE_SKINNEDMESH;
    entity = CEntitiesManager::LiveEntity(entity);
    // Both bits must be set. A test for "not zero" would also accept an entity that carries
    // TYPE_MESH alone or with another mesh type, and the cast would then be wrong.
    return entity && (static_cast<uint32_t>(entity->m_type) & MaskSkinnedMesh) == MaskSkinnedMesh
               ? static_cast<CEntitySkinnedMesh*>(entity)
               : nullptr;
}

Vec3 Xyz(const Vec4& v) { return Vec3(v.x, v.y, v.z); }
} // namespace

namespace CRandom
{
int Hash() { return static_cast<int>(GRand.BRandom()); }
// Uses only the lowest bit of the draw: odd is true, even is false.
bool RandomBool() { return (GRand.BRandom() & 1u) != 0; }
int Random(int minimum, int maximum) { return GRand.IRandom(minimum, maximum); }
float RandomFloat() { return GRand.Random(); }
// Linear between the two ends: a = 2, b = 6 and a draw of 0.25 give 3. The ends may come in either
// order, and equal ends give that value.
float RandomFloatRange(float a, float b) { return a + (b - a) * GRand.Random(); }

// Builds one rotation out of a tilt and a turn and applies it to the normal, which should have
// unit length. Example: the normal (0, 0, 1) with a tilt of 90 degrees and no turn becomes (-1, 0,
// 0); with a turn of 90 degrees as well it becomes (0, 1, 0).
Vec3 RandomVecFromNormalNative(const Vec3& normal, float minTilt, float maxTilt, float minTurn, float maxTurn)
{
    const float u1 = UnitRand();
    const float u2 = UnitRand();
    const float tilt = minTilt + u1 * (maxTilt - minTilt);
    const float turn = minTurn + u2 * (maxTurn - minTurn);

    // The axis of the normal's smallest component; x only when strictly
    // below both others.
    const float ax = std::fabs(normal.x);
    const float ay = std::fabs(normal.y);
    const float az = std::fabs(normal.z);
    Vec3 w(0.0f, 0.0f, 1.0f);
    // Taking the smallest component keeps w away from the normal's own direction, where the cross
    // product below would be zero. For (0, 0, 1), x and y tie at 0, so y is chosen.
    if (ax < ay && ax < az)
        w = Vec3(1.0f, 0.0f, 0.0f);
    else if (ay < az)
        w = Vec3(0.0f, 1.0f, 0.0f);
    // For a unit normal this is w without its part along the normal, hence perpendicular to it:
    // (0, 0, 1) with w = (0, 1, 0) gives (0, 1, 0).
    const Vec3 axis = Cross(Cross(normal, w), normal);

    // q = q1 q2 with q1 about the tilt axis and q2 about the normal.
    const float s = std::cos(tilt * 0.5f);
    const Vec3 p = axis * std::sin(tilt * 0.5f);
    const float t = std::cos(turn * 0.5f);
    const Vec3 q = normal * std::sin(turn * 0.5f);
    const float qw = s * t - Dot(p, q);
    const Vec3 qv = q * s + p * t + Cross(p, q);

    // Applies the conjugate of q, not q itself, and this makes the tilt act before the turn. The
    // other way round the turn would act first, about the normal itself, and change nothing.
    const Vec3 nv = Cross(normal, qv);
    return normal + nv * (2.0f * qw) + Cross(nv, qv) * 2.0f;
}

Vec3 RandomVecFromNormal(float x, float y, float z, float minTilt, float maxTilt, float minTurn, float maxTurn)
{
    return RandomVecFromNormalNative(Vec3(x, y, z), minTilt, maxTilt, minTurn, maxTurn);
}
} // namespace CRandom

namespace CDecal
{
// The owner kind of the contact picks the route: a skinned mesh takes the decal itself, a static
// mesh gets a decal entity in the world, and other owners get nothing.
unsigned Spawn(CDecalInfo* info, CPhysicsContactInfo* contact)
{
    if (!info || !contact)
        return 0;
    const CPhysicsEntityInfo& owner = contact->m_entity;
    if (owner.m_ownerKind == CPhysicsEntityInfo::OWNER_SKINNED_MESH)
    {
        // The owner may be gone since the cast; then no decal is made. The mesh's own decal id is
        // dropped here; SpawnFromPosForSkinnedMesh is the call that returns it.
        if (CEntitySkinnedMesh* mesh = LiveSkinnedMesh(owner.m_owner))
            mesh->SpawnDecal(*info, Xyz(contact->m_position), Xyz(contact->m_normal), owner.m_partId);
        return 0;
    }
    if (owner.m_ownerKind != CPhysicsEntityInfo::OWNER_STATIC_MESH)
        return 0;
    // Zero and negative sizes are both refused. The skinned-mesh route has already returned, so
    // these checks apply to world decals only. Width is tested first, so an info with both sizes 0
    // logs just the width.
    if (info->m_sizeX <= 0.0f)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "ERROR: decal sizeX %s = 0\n", info->m_name.c_str());
        return 0;
    }
    if (info->m_sizeY <= 0.0f)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "ERROR: decal sizeY %s = 0\n", info->m_name.c_str());
        return 0;
    }
    // Asked before the entity is created, so a refused contact leaves nothing to undo.
    if (!CEntityDecal::CanSpawn(*contact))
        return 0;
    auto* decal = new CEntityDecal();
    if (decal->Spawn(*info, *contact))
        return static_cast<unsigned>(decal->GetId());
    // A decal that failed to spawn is removed through the world instead of with a plain delete.
    GWorld->DestroyEntity(decal);
    return 0;
}

// The result counts within the mesh and fits Command1F's decalId. It is not a world entity id like
// the one from Spawn, so it must not be passed to Destroy.
int SpawnFromPosForSkinnedMesh(CEntity* entity, CDecalInfo* info, CScriptObject position, CScriptObject direction,
                               int bone)
{
    CEntitySkinnedMesh* mesh = LiveSkinnedMesh(entity);
    if (!mesh || !info)
        return -1;
    return mesh->SpawnDecal(*info, position.GetVector(), direction.GetVector(), bone);
}

float Command1F(CEntity* entity, int decalId, const char* command, float value)
{
    CEntitySkinnedMesh* mesh = LiveSkinnedMesh(entity);
    if (!mesh)
        return -1.0f;
    return GDecalManager.Command1F(mesh, decalId, command ? command : "", value);
}

void Destroy(unsigned id, float fadeTime)
{
    CEntity* entity = GWorld->GetEntity(static_cast<int>(id));
    // Scripts can pass any number, so unknown ids and entities of other types are ignored; the
    // cast below needs the decal bit.
    if (!entity || !(static_cast<uint32_t>(entity->m_type) & CEntity::TYPE_DECAL))
        return;
    static_cast<CEntityDecal*>(entity)->Destroy(fadeTime);
    // With a positive time the entity stays in the world to fade. Otherwise it goes at once, and
    // it is detached before the world destroys it.
    if (fadeTime <= 0.0f)
    {
        if (entity->IsAttached())
            entity->Detach(GWorld);
        GWorld->DestroyEntity(entity);
    }
}
} // namespace CDecal

namespace
{
// Where a member lies in the record (it holds texts, so offsetof does not
// apply).
template <class M>
size_t DecalInfoOffset(M CDecalInfo::*member)
{
    // A default record serves as the ruler, and the member pointer picks the field, so one
    // template covers the int, float and bool members.
    const CDecalInfo probe;
    return static_cast<size_t>(reinterpret_cast<const char*>(&(probe.*member)) - reinterpret_cast<const char*>(&probe));
}
} // namespace

// Undoes ConstructCDecalInfo step by step: the destructor runs by hand, then the block returns to
// Squirrel's allocator with the size it was requested with. A plain delete would not match
// sq_malloc.
SQInteger ReleaseCDecalInfo(SQUserPointer record, SQInteger)
{
    if (record)
    {
        static_cast<CDecalInfo*>(record)->~CDecalInfo();
        sq_free(record, sizeof(CDecalInfo));
    }
    return 0;
}

SQInteger ConstructCDecalInfo(HSQUIRRELVM vm)
{
    // A stack of 1 holds just the new instance, so any argument makes it larger and raises the
    // error before memory is taken.
    if (sq_gettop(vm) != 1)
        return sq_throwerror(vm, "Invalid CDecalInfo Constructor arguments");
    auto* record = new (sq_malloc(sizeof(CDecalInfo))) CDecalInfo();
    sq_setinstanceup(vm, 1, record);
    // The hook ties the record's life to the instance: when Squirrel releases the instance, the
    // record is freed too.
    sq_setreleasehook(vm, 1, &ReleaseCDecalInfo);
    return 0;
}

// Several script names differ from the C++ ones: Random is Dice, RandomBool is Coin and
// RandomFloatRange is DiceFloat.
void RegisterRandom()
{
    SqPlus::SQClassDefNoConstructor<SRandomClass>("QRandom")
        .StaticFunc(&CRandom::Hash, "Hash")
        .StaticFunc(&CRandom::Random, "Dice")
        .StaticFunc(&CRandom::RandomBool, "Coin")
        .StaticFunc(&CRandom::RandomFloat, "Float")
        .StaticFunc(&CRandom::RandomFloatRange, "DiceFloat")
        .StaticFunc(&CRandom::RandomVecFromNormal, "DiceVecFromNormal");
}

void RegisterDecals()
{
    // The class's own constructor stays: it makes an empty object that no
    // method reads.
    SqPlus::SQClassDef<SDecalClass>("QDecal")
        .StaticFunc(&CDecal::Spawn, "Spawn")
        .StaticFunc(&CDecal::SpawnFromPosForSkinnedMesh, "SpawnFromPosForSkinnedMesh")
        .StaticFunc(&CDecal::Destroy, "Destroy")
        .StaticFunc(&CDecal::Command1F, "Command1F");
}

void RegisterDecalInfo()
{
    using T = CDecalInfo;
    // An offset carries no type, so the type given to Var must be kept equal to the member's by
    // hand; a mismatch would compile and read or write the wrong bytes. The raw constructor
    // supplies the record that these offsets apply to.
    SqPlus::SQClassDefNoConstructor<T>("CDecalInfo")
        .RawFunc(&ConstructCDecalInfo, "constructor", "*")
        .Var<int>(DecalInfoOffset(&T::m_type), "m_type")
        .Var<float>(DecalInfoOffset(&T::m_sizeX), "m_sizeX")
        .Var<float>(DecalInfoOffset(&T::m_sizeY), "m_sizeY")
        .Var<float>(DecalInfoOffset(&T::m_imageSizeX), "m_imageSizeX")
        .Var<float>(DecalInfoOffset(&T::m_imageSizeY), "m_imageSizeY")
        .Var<float>(DecalInfoOffset(&T::m_centerX), "m_centerX")
        .Var<float>(DecalInfoOffset(&T::m_centerY), "m_centerY")
        .Var<bool>(DecalInfoOffset(&T::m_DecalGenerateBloodFootsteps), "m_DecalGenerateBloodFootsteps")
        .Var<float>(DecalInfoOffset(&T::m_upX), "m_upX")
        .Var<float>(DecalInfoOffset(&T::m_upY), "m_upY")
        .Var<float>(DecalInfoOffset(&T::m_upZ), "m_upZ")
        .Var<float>(DecalInfoOffset(&T::m_alphaTestRefVal), "m_alphaTestRefVal")
        .Var<float>(DecalInfoOffset(&T::m_envMapMultiplier), "m_envMapMultiplier")
        .Var<int>(DecalInfoOffset(&T::m_envMapSource), "m_envMapSource")
        .Var<float>(DecalInfoOffset(&T::m_emissiveMultiplier), "m_emissiveMultiplier")
        .Var<float>(DecalInfoOffset(&T::m_emissiveBlendOutTime), "m_emissiveBlendOutTime")
        .Var<float>(DecalInfoOffset(&T::m_emissiveBlendOutDelay), "m_emissiveBlendOutDelay")
        .Var<float>(DecalInfoOffset(&T::m_animationTime), "m_animationTime")
        .Var<float>(DecalInfoOffset(&T::m_animationExponent), "m_animationExponent")
        .Var<bool>(DecalInfoOffset(&T::m_randomizeRotation), "m_randomizeRotation")
        .Var<bool>(DecalInfoOffset(&T::m_useNormal), "m_useNormal")
        .Var<bool>(DecalInfoOffset(&T::m_ignoreEmissive), "m_ignoreEmissive")
        .Var<bool>(DecalInfoOffset(&T::m_randomHorizontalFlip), "m_randomHorizontalFlip")
        .Var<bool>(DecalInfoOffset(&T::m_useAngleFadeOut), "m_useAngleFadeOut")
        .Func(&T::GetNameAsChar, "GetName")
        .Func(&T::SetDirection, "SetDirection")
        .Func(&T::SetName, "SetName")
        .Func(&T::SetEnvMap, "SetEnvMap");
}
} // namespace SquirrelBind
