// The physics system controller's script functions on a static mesh whose
// physics object holds a kit body: properties applied only where given,
// gravity, collision reports, the dissolve wait, the rotation axis by name,
// and the false answers for entities of other kinds.
#include "engine/physics/objects/PhysicsObject.h"
#include "engine/world/EntityStaticMesh.h"
#include "platform/havok/KitBody.h"
#include "squirrel/bind/PhysicSystemHelper.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"
#include "tests/squirrel/bind/ManagersFixture.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A physics object over a kit body it owns.
class CBodyObject final : public CPhysicsObject
{
public:
    CBodyObject()
        : m_body(SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(0, 0, 0), hkpMotion::MOTION_DYNAMIC))
    {
    }
    // Gives back the reference held since construction, so a raw body pointer taken by a test must
    // not be used after the object is gone.
    ~CBodyObject() override { m_body->removeReference(); }
    // The pose is constant and not read from the body, so moving the body does not change what the
    // object reports.
    void GetWorldTransform(Vec3& position, Quaternion& rotation) const override
    {
        position = Vec3(0.0f, 0.0f, 0.0f);
        rotation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    }
    Vec3 GetWorldPosition() const override { return Vec3(0.0f, 0.0f, 0.0f); }
    Quaternion GetWorldRotation() const override { return Quaternion(1.0f, 0.0f, 0.0f, 0.0f); }
    // Both overloads hand out the same body, so what a script call sets through the object can be
    // read back from m_body.
    const hkpRigidBody* GetHavokRigidBody() const override { return m_body; }
    hkpRigidBody* GetHavokRigidBody() override { return m_body; }

    hkpRigidBody* m_body;
};

class PhysicSystemHelperTest : public ScriptManagersTest
{
protected:
    // The order matters: the base opens the script host before the class is registered in it, the
    // kit runs before the box body is made, and the world exists before the mesh that it will own.
    void SetUp() override
    {
        ScriptManagersTest::SetUp();
        // The class with every row.
        SquirrelBind::CPhysicSystemHelper::Register();
        ASSERT_TRUE(m_kit.Start());
        m_world = std::make_unique<CTestWorld>();
        m_mesh = new CEntityStaticMesh();
        m_object = new CBodyObject();
        m_mesh->SetPhysicsObject(m_object);
        m_id = std::to_string(m_mesh->GetId());
    }
    void TearDown() override
    {
        // Destroying the world first takes the mesh, its physics object and the kit body with it,
        // so the body is released before the kit stops.
        m_world.reset();
        ASSERT_TRUE(m_kit.Stop());
        ScriptManagersTest::TearDown();
    }
    // Gives the script expression that looks the mesh up by its id, ready to be pasted in as a
    // call's first argument.
    std::string Mesh() const { return "CEntity.GetById(" + m_id + ")"; }

    CKitTestStart m_kit;
    std::unique_ptr<CTestWorld> m_world;
    CEntityStaticMesh* m_mesh = nullptr; // the world's
    CBodyObject* m_object = nullptr;     // the mesh's
    std::string m_id;
};

TEST_F(PhysicSystemHelperTest, PropertiesAreAppliedOnlyWhereGiven)
{
    hkpRigidBody* body = m_object->m_body;
    body->setMass(4.0f);
    body->setAngularDamping(0.7f);
    body->setRestitution(0.3f);
    // The values are read back from the body instead of reusing 4, 0.7 and 0.3, so the exact
    // comparisons below are not upset by any rounding when the body stores them.
    const float mass = body->getMass(), angular = body->getAngularDamping(), restitution = body->getRestitution();
    // An argument of -1 means not given. Here 0.2 reaches the linear damping and 0.5 the friction,
    // while mass, angular damping and restitution must stay exactly as they were.
    ASSERT_TRUE(
        ScriptValue("CPhysicsSystemController.SetPhysProperties(" + Mesh() + ", -1, 0.2, -1, 0.5, -1)").GetBool());
    EXPECT_NEAR(body->getLinearDamping(), 0.2f, 1e-3f);
    EXPECT_FLOAT_EQ(body->getFriction(), 0.5f);
    EXPECT_EQ(body->getMass(), mass);
    EXPECT_EQ(body->getAngularDamping(), angular);
    EXPECT_EQ(body->getRestitution(), restitution);

    ASSERT_TRUE(ScriptValue("CPhysicsSystemController.SetGravity(" + Mesh() + ", 0.25)").GetBool());
    EXPECT_NEAR(body->getGravityFactor(), 0.25f, 1e-3f);
}

TEST_F(PhysicSystemHelperTest, CollisionReportsAndTheDissolveWait)
{
    ASSERT_TRUE(ScriptValue("CPhysicsSystemController.SetCollisionInfo(" + Mesh() + ", 3, 0.5, 2.0)").GetBool());
    // The info is held by reference, and the numbers 3, 0.5 and 2.0 arrive in it as the mask, the
    // interval and the speed.
    const CPhysicsEntityInfo& info = m_object->m_userData;
    EXPECT_EQ(info.m_collisionReportMask, 3u);
    EXPECT_EQ(info.m_lastImpactTime, -1.0f);
    EXPECT_EQ(info.m_minImpactInterval, 0.5f);
    EXPECT_EQ(info.m_minImpactSpeed, 2.0f);

    EXPECT_FALSE(ScriptValue("CPhysicsSystemController.IsEntityDeletionDelayed(" + Mesh() + ")").GetBool());
    // A time left of exactly 0 already counts as waiting, whereas the value a new mesh starts with
    // does not.
    m_mesh->m_dissolveTimeLeft = 0.0f;
    EXPECT_TRUE(ScriptValue("CPhysicsSystemController.IsEntityDeletionDelayed(" + Mesh() + ")").GetBool());
}

TEST_F(PhysicSystemHelperTest, OtherEntitiesAnswerFalse)
{
    // Without its physics object the mesh is still a valid entity, so the loop covers both an
    // entity with nothing to act on and no entity at all.
    m_mesh->SetPhysicsObject(nullptr);
    for (const char* call : {"SetPhysProperties(%s, 1, 1, 1, 1, 1)", "SetGravity(%s, 1)",
                             "SetCollisionInfo(%s, 1, 1, 1)", "IsEntityDeletionDelayed(%s)"})
    {
        for (const std::string& entity : {Mesh(), std::string("null")})
        {
            std::string code = call;
            // The 2 is the length of the placeholder. Each pattern must contain it, because
            // replace throws when find gives npos.
            code.replace(code.find("%s"), 2, entity);
            SCOPED_TRACE(code);
            EXPECT_FALSE(ScriptValue("CPhysicsSystemController." + code).GetBool());
        }
    }
}

// A plain TEST is enough, as the name lookup is called directly and needs no script host, kit or
// world.
TEST(PhysicSystemAxis, TheFirstLetterNamesTheAxis)
{
    using SquirrelBind::CPhysicSystemHelper::AxisFromName;
    EXPECT_EQ(AxisFromName("x"), CPhysicsContactEvents::AXIS_X);
    EXPECT_EQ(AxisFromName("yaw"), CPhysicsContactEvents::AXIS_Y);
    EXPECT_EQ(AxisFromName("z axis"), CPhysicsContactEvents::AXIS_Z);
    // Matching is case-sensitive, so a capital Y falls through to AXIS_ANY, as do an empty name
    // and a null pointer.
    EXPECT_EQ(AxisFromName("Y"), CPhysicsContactEvents::AXIS_ANY);
    EXPECT_EQ(AxisFromName(""), CPhysicsContactEvents::AXIS_ANY);
    EXPECT_EQ(AxisFromName(nullptr), CPhysicsContactEvents::AXIS_ANY);
}
} // namespace
