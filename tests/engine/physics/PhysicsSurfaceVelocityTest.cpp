// The surface velocity of conveyor materials: which objects get a listener,
// and what the listener tells physics characters touching the belt.
// Carrying rigid bodies over a level slab is in PhysicsObjectStaticTest.
#include "engine/physics/objects/PhysicsSurfaceVelocity.h"

#include "core/base/Path.h"
#include "tests/engine/physics/TestPhysicsCharacter.h"
#include "engine/resource/MaterialRes.h"

#include "tests/core/log/LogTestSupport.h"
#include "tests/engine/physics/PhysicsObjectScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
CPath PathOf(const char* text)
{
    CPath path;
    path.Set(text);
    return path;
}

class PhysicsSurfaceVelocityTest : public CPhysicsObjectScene
{
protected:
    // A fixed belt box of half extents (2, 2, 0.5) whose top is at z = 0.
    std::unique_ptr<CTestBodyObject> AddBelt(float x)
    {
        hkpRigidBody* body =
            AddBox(hkVector4f(2.0f, 2.0f, 0.5f), hkVector4f(x, 0.0f, -0.5f), EPL_LevelStatic, hkpMotion::MOTION_FIXED);
        body->addReference();
        return std::make_unique<CTestBodyObject>(body);
    }

    // A character body resting at the position, whose user data is the
    // character record.
    hkpRigidBody* AddCharacter(CPhysicsCharacter& character, const hkVector4f& position,
                               const hkVector4f& halfExtents = hkVector4f(0.4f, 0.4f, 0.4f))
    {
        hkpRigidBody* body = AddBox(halfExtents, position, EPL_Player);
        body->setUserData(reinterpret_cast<hkUlong>(&character));
        return body;
    }

    CTestOwners m_owners;
};

TEST_F(PhysicsSurfaceVelocityTest, OnlyAStaticMeshWhoseFirstMaterialMovesGetsAListener)
{
    CMaterialRes moving(PathOf("data/materials/belt"));
    moving.m_surfaceVelocity = Vec3(0.0f, 2.0f, 0.0f);
    CMaterialRes still(PathOf("data/materials/floor"));

    struct SCase
    {
        const char* m_name;
        uint8_t m_ownerKind;
        CMaterialRes* m_material; // null: the owner has no chunks
        bool m_listener;
    };
    const SCase cases[] = {
        {"moving material", CPhysicsEntityInfo::OWNER_STATIC_MESH, &moving, true},
        {"still material", CPhysicsEntityInfo::OWNER_STATIC_MESH, &still, false},
        {"no chunks", CPhysicsEntityInfo::OWNER_STATIC_MESH, nullptr, false},
        {"skinned mesh owner", CPhysicsEntityInfo::OWNER_SKINNED_MESH, &moving, false},
        {"no owner kind", CPhysicsEntityInfo::OWNER_NONE, &moving, false},
    };
    for (const SCase& c : cases)
    {
        auto belt = AddBelt(0.0f);
        int slot = 0;
        MakeStaticMeshOwner(*belt, slot);
        belt->m_userData.m_ownerKind = c.m_ownerKind;
        if (c.m_material)
            m_owners.m_materials[belt->m_userData.m_owner] = c.m_material;
        CScopedRecordingLog log;
        belt->CheckMaterialForSurfaceVelocity();
        m_owners.m_materials.clear();

        EXPECT_EQ(belt->GetSurfaceVelocityListener() != nullptr, c.m_listener) << c.m_name;
        EXPECT_EQ(belt->IsSurfaceVelocityEnabled(), c.m_listener) << c.m_name;
        if (c.m_listener)
        {
            EXPECT_EQ(log.Texts(), std::vector<std::string>{"Creating surface velocity for material: "
                                                            "data\\materials\\belt"})
                << c.m_name;
            EXPECT_EQ(log.m_messages[0].m_priority, LOG_INFO);
            EXPECT_EQ(belt->GetSurfaceVelocity(), Vec3(0.0f, 2.0f, 0.0f)) << c.m_name;
        }
        else
            EXPECT_TRUE(log.Texts().empty()) << c.m_name;
    }
}

TEST_F(PhysicsSurfaceVelocityTest, ACharacterOnTheBeltCountsItsContactsAndTakesTheVelocity)
{
    auto belt = AddBelt(0.0f);
    belt->CreateSurfaceVelocity(Vec3(1.5f, 0.0f, 0.0f));
    CTestPhysicsCharacter character;
    hkpRigidBody* body = AddCharacter(character, hkVector4f(0.0f, 0.0f, 0.45f));
    Frames(30);
    ASSERT_GT(character.m_surfaceContactCount, 0);
    EXPECT_EQ(character.m_surfaceVelocity, Vec3(1.5f, 0.0f, 0.0f));
    EXPECT_EQ(character.m_surfaceVelocityFlag, 1);

    // Disabled: the flag drops from the next step on, the count stays.
    const int32_t count = character.m_surfaceContactCount;
    belt->EnableSurfaceVelocity(false);
    EXPECT_FALSE(belt->IsSurfaceVelocityEnabled());
    Frames(1);
    EXPECT_EQ(character.m_surfaceVelocityFlag, 0);
    EXPECT_EQ(character.m_surfaceContactCount, count);
    belt->EnableSurfaceVelocity(true);
    Frames(1);
    EXPECT_EQ(character.m_surfaceVelocityFlag, 1);

    // Lifted off the belt: every contact point added is removed again.
    body->setPosition(hkVector4f(0.0f, 0.0f, 10.0f));
    Frames(2);
    EXPECT_EQ(character.m_surfaceContactCount, 0);
}

TEST_F(PhysicsSurfaceVelocityTest, TheBeltTouchedLastGivesTheVelocity)
{
    auto left = AddBelt(-2.0f);
    left->CreateSurfaceVelocity(Vec3(1.0f, 0.0f, 0.0f));
    CTestPhysicsCharacter character;
    AddCharacter(character, hkVector4f(-0.5f, 0.0f, 0.45f), hkVector4f(1.0f, 0.4f, 0.4f));
    Frames(30);
    const int32_t onLeft = character.m_surfaceContactCount;
    ASSERT_GT(onLeft, 0);
    EXPECT_EQ(character.m_surfaceVelocity, Vec3(1.0f, 0.0f, 0.0f));

    // A second belt slides in under the character's other half.
    auto right = AddBelt(2.0f);
    right->CreateSurfaceVelocity(Vec3(0.0f, -3.0f, 0.0f));
    Frames(2);
    EXPECT_EQ(character.m_surfaceVelocity, Vec3(0.0f, -3.0f, 0.0f));
    EXPECT_GT(character.m_surfaceContactCount, onLeft);
}

TEST_F(PhysicsSurfaceVelocityTest, BodiesThatAreNotCharactersAreLeftToTheKit)
{
    auto belt = AddBelt(0.0f);
    belt->CreateSurfaceVelocity(Vec3(1.0f, 0.0f, 0.0f));
    // A crate whose user data is an entity record, and one without user data.
    CPhysicsEntityInfo info;
    hkpRigidBody* crate = AddBox(hkVector4f(0.4f, 0.4f, 0.4f), hkVector4f(0.0f, 0.0f, 0.45f), EPL_LevelDynamicLowRes);
    crate->setUserData(reinterpret_cast<hkUlong>(&info));
    AddBox(hkVector4f(0.4f, 0.4f, 0.4f), hkVector4f(0.0f, 1.0f, 0.45f), EPL_LevelDynamicLowRes);
    Frames(30);
    EXPECT_EQ(info.m_kind, CPhysicsUserData::KIND_ENTITY_INFO);
    EXPECT_GT(crate->getLinearVelocity()(0), 0.5f);
}
} // namespace
