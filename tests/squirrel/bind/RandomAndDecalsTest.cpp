// QRandom and QDecal: closed ranges, the direction around a normal and its
// tilt axis, and decals on world geometry and skinned meshes with their size
// errors and removal.
#include "engine/effects/DecalManager.h"
#include "engine/effects/decals/EntityDecal.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/EntityStaticMesh.h"
#include "squirrel/bind/RandomAndDecals.h"
#include "tests/squirrel/bind/ManagersFixture.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace
{
using RandomAndDecalsTest = ScriptManagersTest;
namespace CRandom = SquirrelBind::CRandom;
namespace CDecal = SquirrelBind::CDecal;

void ExpectNear(const Vec3& actual, const Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

CPhysicsContactInfo Contact(CEntity* owner, uint8_t kind)
{
    CPhysicsContactInfo contact;
    contact.m_hit = true;
    contact.m_position = Vec4(1.0f, 2.0f, 3.0f, 0.0f);
    contact.m_normal = Vec4(0.0f, 0.0f, 1.0f, 0.0f);
    contact.m_entity.m_owner = owner;
    contact.m_entity.m_ownerKind = kind;
    return contact;
}
} // namespace

TEST_F(RandomAndDecalsTest, RangesThatHoldOneValue)
{
    for (int n : {-7, 0, 1, 100})
        EXPECT_EQ(ScriptValue("QRandom.Dice(" + std::to_string(n) + ", " + std::to_string(n) + ")").GetInt(), n);
    EXPECT_FLOAT_EQ(ScriptValue("QRandom.DiceFloat(2.5, 2.5)").GetFloat(), 2.5f);
    for (int i = 0; i < 20; ++i)
    {
        const float value = ScriptValue("QRandom.Float()").GetFloat();
        EXPECT_GE(value, 0.0f);
        EXPECT_LT(value, 1.0f);
    }
    EXPECT_TRUE(ScriptValue("typeof QRandom.Coin()").GetText() == String("bool"));
}

TEST_F(RandomAndDecalsTest, DirectionsAroundANormal)
{
    std::srand(7);
    // No angles: the normal itself, whatever rand gives.
    for (const Vec3& normal : {Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0.6f, 0.8f, 0.0f), Vec3(0, -1, 0)})
        ExpectNear(CRandom::RandomVecFromNormalNative(normal, 0, 0, 0, 0), normal);

    // For (0, 0, 1) the smallest component is taken as y (x only when
    // strictly below both), so the tilt axis is y and the normal tilts
    // towards x.
    const Vec3 tilted = CRandom::RandomVecFromNormalNative(Vec3(0, 0, 1), 0.5f, 0.5f, 0, 0);
    EXPECT_NEAR(std::fabs(tilted.x), std::sin(0.5f), 1e-5f);
    EXPECT_NEAR(tilted.y, 0.0f, 1e-5f);
    EXPECT_NEAR(tilted.z, std::cos(0.5f), 1e-5f);
    // A turn about the normal leaves it where it is.
    ExpectNear(CRandom::RandomVecFromNormalNative(Vec3(0, 0, 1), 0, 0, 1.0f, 1.0f), Vec3(0, 0, 1));

    // The script form hands a vector back.
    const CScriptObject v = ScriptValue("QRandom.DiceVecFromNormal(0, 1, 0, 0, 0, 0, 0)");
    EXPECT_FLOAT_EQ(v.GetFloat("Y"), 1.0f);
}

TEST_F(RandomAndDecalsTest, WorldDecalsSizeErrorsAndRemoval)
{
    CTestWorld world;
    auto* mesh = new CEntityStaticMesh();
    const CPhysicsContactInfo contact = Contact(mesh, CPhysicsEntityInfo::OWNER_STATIC_MESH);
    const uint32_t slots = world->GetEntityTableSize();

    struct SCase
    {
        float sizeX;
        float sizeY;
        const char* line;
    };
    const SCase refused[] = {{0.0f, 1.0f, "ERROR: decal sizeX blood = 0\n"},
                             {-1.0f, 0.0f, "ERROR: decal sizeX blood = 0\n"},
                             {1.0f, 0.0f, "ERROR: decal sizeY blood = 0\n"}};
    for (const SCase& c : refused)
    {
        CDecalInfo info;
        info.m_name = String("blood");
        info.m_sizeX = c.sizeX;
        info.m_sizeY = c.sizeY;
        CPhysicsContactInfo hit = contact;
        CWarningLog log;
        EXPECT_EQ(CDecal::Spawn(&info, &hit), 0u);
        EXPECT_EQ(log.m_lines, std::vector<std::string>{c.line});
        EXPECT_EQ(world->GetEntityTableSize(), slots);
    }

    // A contact on no chunk takes no decal, and no entity is left.
    CDecalInfo info;
    info.m_name = String("scorch");
    CPhysicsContactInfo hit = contact;
    EXPECT_EQ(CDecal::Spawn(&info, &hit), 0u);
    EXPECT_EQ(world->GetEntityTableSize(), slots);

    // Two decals cut from a quad facing up and put in the world.
    TDynArray<Vec3> quad;
    for (const Vec3& p :
         {Vec3(-1, -1, 0), Vec3(1, -1, 0), Vec3(1, 1, 0), Vec3(-1, -1, 0), Vec3(1, 1, 0), Vec3(-1, 1, 0)})
        quad.PushBack(p);
    auto place = [&]()
    {
        auto* decal = new CEntityDecal();
        const Matrix frame = CEntityDecal::PlaceFrame(info, Vec3(0, 0, 0), Vec3(0, 0, 1));
        EXPECT_TRUE(decal->CutTriangles(info, frame, Matrix::Identity(), quad));
        decal->Attach(world.Get());
        return decal;
    };
    CEntityDecal* decal = place();
    const unsigned fading = unsigned(decal->GetId());
    const unsigned removed = unsigned(place()->GetId());

    CDecal::Destroy(fading, 2.0f);
    EXPECT_EQ(world->GetEntity(static_cast<int>(fading)), decal);
    decal->Tick(1.0f);
    EXPECT_FLOAT_EQ(decal->GetCommon().m_alpha, 0.5f) << "half of the two seconds' fade";
    CDecal::Destroy(removed, 0.0f);
    EXPECT_EQ(world->GetEntity(static_cast<int>(removed)), nullptr);
    // Ids that name no decal are ignored.
    CDecal::Destroy(static_cast<unsigned>(mesh->GetId()), 0.0f);
    EXPECT_EQ(world->GetEntity(mesh->GetId()), mesh);
    CDecal::Destroy(9999, 0.0f);

    // Other owner kinds make nothing; neither do null records from scripts.
    CPhysicsContactInfo emitter = Contact(mesh, CPhysicsEntityInfo::OWNER_PARTICLE_EMITTER);
    EXPECT_EQ(CDecal::Spawn(&info, &emitter), 0u);
    EXPECT_EQ(ScriptValue("QDecal.Spawn(null, null)").GetInt(), 0);
}

TEST_F(RandomAndDecalsTest, SkinnedMeshDecalsAnswerZeroAndCommandsNeedASkinnedMesh)
{
    CTestWorld world;
    auto* skinned = new CEntitySkinnedMesh();
    auto* mesh = new CEntityStaticMesh();
    CDecalInfo info;
    CPhysicsContactInfo hit = Contact(skinned, CPhysicsEntityInfo::OWNER_SKINNED_MESH);
    EXPECT_EQ(CDecal::Spawn(&info, &hit), 0u);
    EXPECT_FLOAT_EQ(CDecal::Command1F(mesh, 0, "fade", 0.5f), -1.0f);
    EXPECT_FLOAT_EQ(CDecal::Command1F(nullptr, 0, "fade", 0.5f), -1.0f);
    // A skinned mesh's command reaches its decal through the manager.
    const uint16_t id = GDecalManager.ScheduleDecalSpawn(skinned, new CSkinnedDecal());
    EXPECT_FLOAT_EQ(CDecal::Command1F(skinned, id, "PauseAnimation", 1.0f), 1.0f);
    EXPECT_TRUE(GDecalManager.FindDecals(skinned)->m_first->m_common.m_animationPaused);
    GDecalManager.Shutdown();
    EXPECT_EQ(CDecal::SpawnFromPosForSkinnedMesh(mesh, &info, CScriptObject(), CScriptObject(), 0), -1);
}
