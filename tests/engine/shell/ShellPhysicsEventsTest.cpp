// Physics events reach the scripts through the shell's physics host: a box
// dropped on a static box calls the root table's AgentEvent after the step
// with PHYSICS_COLLISION and its arguments in the scripts' types.
#include "engine/physics/AgentEvents.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "engine/shell/run/ShellPhysicsWorldHost.h"
#include "engine/world/Entity.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitShapes.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/TestWorld.h"

#include <string>

namespace
{
// A bare entity that gives a body an owner with an id and an agent; it serves for both the crate
// and the table.
class CCrateEntity final : public CEntity
{
public:
    CCrateEntity()
        : CEntity(TYPE_DUMMY)
    {
    }
};

// Floats are recorded as "f" because their values depend on the simulation, while other arguments
// are written out in full. The first argument is also kept in speed, for a check by range.
const char* const AgentEventScript = R"SQ(
seen <- "";
speed <- 0.0;
function AgentEvent(agent, event, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10) {
    ::seen += agent + " " + event;
    foreach (a in [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10])
        ::seen += " " + ((typeof a) == "float" ? "f" : a.tostring());
    ::seen += ";";
    ::speed = a0;
}
)SQ";

TEST_F(ScriptHostTest, ABoxDroppedOnAStaticBoxReachesTheScriptAsACollision)
{
    ASSERT_TRUE(RunScript(AgentEventScript)) << LastError();
    // Installed before the world exists and reset only after its scope has closed.
    GPhysicsWorldHost.Install(ShellPhysicsWorldHost());
    {
        CTestWorld world;
        CCrateEntity* crate = new CCrateEntity();
        crate->SetAgent(5);
        CCrateEntity* table = new CCrateEntity();
        table->SetAgent(6);
        // The bodies keep the addresses of these records as user data, so the records must outlive
        // them.
        CPhysicsEntityInfo infos[2];
        infos[0].m_owner = crate;
        infos[0].m_collisionCategories = 2;
        // The crate's report mask of 1 matches the table's category of 1, which makes the crate
        // the reporting side.
        infos[0].m_collisionReportMask = 1;
        infos[0].m_minImpactInterval = 100.0f; // one record for the landing's points
        // Lies a whole interval before time 0, so the first impact is not held back.
        infos[0].m_lastImpactTime = -100.0f;
        infos[1].m_owner = table;
        infos[1].m_collisionCategories = 1;
        infos[1].m_partId = 3;

        CPhysicsWorld& physics = world->m_physicsWorld;
        hkpRigidBody* bodies[2];
        // The table's top is at 0.5 + 0.5 = 1.0 and the crate's bottom at 1.52 - 0.5 = 1.02.
        // Falling at 3, the crate covers 0.05 in a step of 1/60 and closes the gap of 0.02 in a
        // single step.
        const float heights[2] = {1.52f, 0.5f};
        const hkVector4f halfExtents[2] = {hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(2.0f, 2.0f, 0.5f)};
        for (int i = 0; i < 2; ++i)
        {
            hkpBoxShape* shape = new hkpBoxShape(halfExtents[i]);
            hkpRigidBodyCinfo info;
            info.m_shape = shape;
            info.m_position = hkVector4f(0.0f, 0.0f, heights[i]);
            info.m_linearVelocity = hkVector4f(0.0f, 0.0f, i == 0 ? -3.0f : 0.0f);
            info.m_motionType = i == 0 ? hkpMotion::MOTION_DYNAMIC : hkpMotion::MOTION_FIXED;
            bodies[i] = new hkpRigidBody(info);
            // The body holds its own reference to the shape, so the creating one is given back.
            shape->removeReference();
            bodies[i]->setUserData(reinterpret_cast<hkUlong>(&infos[i]));
            physics.AddEntity(bodies[i]);
        }
        physics.PostTransformTick();
        physics.PreTick(1.0f / 60.0f);
        physics.Tick();

        // Agent 5 reports; the table's id comes second among the arguments, its part 3 sixth, and
        // the crate's id and the table's agent 6 close the list. A second record would lengthen
        // the string and fail the comparison.
        const std::string expected = "5 " + std::to_string(PHYSICS_COLLISION) + " f " + std::to_string(table->GetId()) +
                                     " f f f 3 f f f " + std::to_string(crate->GetId()) + " 6;";
        EXPECT_EQ(std::string(Root("seen").GetString()), expected);
        // The crate starts at 3, so the bound leaves room for what the solver does to the speed.
        EXPECT_GT(Root("speed").GetFloat(), 2.5f);
        EXPECT_EQ(CallFailures(), 0);
        for (hkpRigidBody* body : bodies)
        {
            // Each body leaves the world and forgets its record before its last reference here is
            // dropped.
            physics.RemoveEntity(body);
            body->setUserData(0);
            body->removeReference();
        }
    }
    GPhysicsWorldHost.Reset();
}
} // namespace
