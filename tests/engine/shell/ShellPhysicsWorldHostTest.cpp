// The shell's side of the physics world: a body of an entity thrown out of
// the broadphase cube reaches the scripts' OnObjectLeavesPlayspace with the
// entity's agent and id, and the leaving line names the entity's kind.
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "engine/shell/ShellPhysicsWorldHost.h"
#include "engine/world/Entity.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitShapes.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/TestWorld.h"

#include <string>

namespace
{
class CLeavingEntity final : public CEntity
{
public:
    CLeavingEntity()
        : CEntity(TYPE_DUMMY)
    {
    }
};

TEST_F(ScriptHostTest, ABodyLeavingThePlayspaceReachesTheScriptsWithItsAgentAndEntity)
{
    ASSERT_TRUE(RunScript("seen <- \"\"; function OnObjectLeavesPlayspace(agent, entity) { ::seen += agent + \" \" + "
                          "entity + \";\"; }"))
        << LastError();
    SetPhysicsWorldHost(&ShellPhysicsWorldHost());
    {
        CTestWorld world;
        CLeavingEntity* withAgent = new CLeavingEntity();
        withAgent->SetAgent(5);
        CLeavingEntity* withoutAgent = new CLeavingEntity();
        CPhysicsEntityInfo infos[2];
        infos[0].m_owner = withAgent;
        infos[1].m_owner = withoutAgent;

        CPhysicsWorld& physics = world->m_physicsWorld;
        hkpBoxShape* shape = new hkpBoxShape(hkVector4f(0.5f, 0.5f, 0.5f));
        hkpRigidBody* bodies[2];
        for (int i = 0; i < 2; ++i)
        {
            hkpRigidBodyCinfo info;
            info.m_shape = shape;
            info.m_position = hkVector4f(0.0f, float(i) * 5.0f, -699.0f);
            info.m_linearVelocity = hkVector4f(0.0f, 0.0f, -200.0f);
            bodies[i] = new hkpRigidBody(info);
            bodies[i]->setUserData(reinterpret_cast<hkUlong>(&infos[i]));
            physics.AddEntity(bodies[i]);
        }
        shape->removeReference();
        physics.PostTransformTick();
        physics.PreTick(1.0f / 60.0f);
        physics.Tick();

        EXPECT_EQ(std::string(Root("seen").GetString()), "5 " + std::to_string(withAgent->GetId()) + ";");
        EXPECT_EQ(m_log.Count("ENITY LEFT PLAYSPACE, type=0\n"), 2);
        for (hkpRigidBody* body : bodies)
        {
            EXPECT_EQ(body->getMotionType(), hkpMotion::MOTION_FIXED);
            physics.RemoveEntity(body);
            body->setUserData(0);
            body->removeReference();
        }
    }
    SetPhysicsWorldHost(nullptr);
}
} // namespace
