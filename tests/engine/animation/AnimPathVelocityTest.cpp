// Animated paths moving the parts of physics system controllers on the
// sample level through whole world ticks: a dynamic body driven onto the
// target by velocity and stopped, with completion, one physics step later;
// frames without a step that move nothing; the bodies let go on
// deactivation; a selected mesh found by its body's name.
#include "engine/animation/AnimPath.h"
#include "engine/animation/AnimPathManager.h"
#include "engine/physics/objects/PhysicsObject.h"
#include "tests/engine/animation/AnimPathTestSupport.h"
#include "tests/engine/physics/PhysicsSystemControllerScene.h"
#include "tests/engine/reflection/CurveTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class AnimPathVelocityTest : public CPhysicsSystemControllerScene, public CAnimPathScript
{
protected:
    // The paths' own, not the scene's.
    using CAnimPathScript::Calls;
    using CAnimPathScript::Make;

    void SetUp() override
    {
        CPhysicsSystemControllerScene::SetUp();
        if (HasFatalFailure())
            return;
        GLogSystem.TraceLog(&m_log);
        Install();
        AddObject(1, "mover");
    }
    void TearDown() override
    {
        Uninstall();
        GLogSystem.UnTraceLog(&m_log);
        CPhysicsSystemControllerScene::TearDown();
    }
    static Vec3 FramePosition(const CPhysicsSystemController& controller, int part)
    {
        return controller.GetEntity(part)->GetPhysicsObject()->GetWorldPosition();
    }

    CLogRecorder m_log;
};

TEST_F(AnimPathVelocityTest, ABodyIsDrivenOntoTheTargetAndStoppedWithCompletionOneStepLater)
{
    CPhysicsSystemController& crate = Place("crate", Vec3(-3.0f, -3.0f, 0.0f), 5);
    AddObject(5, "crate");
    const Vec3 start = FramePosition(crate, 0);
    const Vec3 target = start + Vec3(0.0f, 0.25f, 0.5f);
    const int id = Make(1, "{UseVelocity = true, Duration = 0.0, Verts = " + Verts(start, target) + "}");
    CAnimPathManager::AddControlledObject(id, 5, 0, &crate, CScriptObject());
    CAnimPathManager::Activate(id);

    // No physics step in this frame: progress reaches the target, nothing
    // moves and nothing completes.
    World().Tick(0.001f);
    ASSERT_EQ(Physics().m_simulatedTime, 0.0f);
    EXPECT_EQ(CAnimPathManager::GetTime(id), 1.0f);
    EXPECT_TRUE(VecNear(FramePosition(crate, 0), start, 1e-4f));
    EXPECT_TRUE(Calls().empty());

    // The next step drives the body there...
    World().Tick(Step);
    ASSERT_GT(Physics().m_simulatedTime, 0.0f);
    EXPECT_TRUE(VecNear(FramePosition(crate, 0), target, 0.02f));
    EXPECT_TRUE(CAnimPathManager::GetAnimPath(id)->IsTargetReached());
    EXPECT_TRUE(Calls().empty());

    // ...and the one after stops it and completes.
    World().Tick(Step);
    EXPECT_EQ(Calls(), std::vector<std::string>({"mover OnPathCompleted", "mover Deactivate"}));
    EXPECT_TRUE(VecNear(FramePosition(crate, 0), target, 0.02f));

    // Deactivation lets the bodies go still and damped as usual.
    CPhysicsObject* body = crate.GetEntity(0)->GetPhysicsObject();
    body->SetVelocity(0.0f, 1.0f, 0.0f);
    body->SetAngularDamping(0.5f);
    CAnimPathManager::Deactivate(id);
    EXPECT_EQ(body->GetVelocity(), Vec3::ZERO);
    EXPECT_EQ(body->GetAngularVelocity(), Vec3::ZERO);
    EXPECT_NEAR(body->GetAngularDamping(), 0.05f, 1e-3f);
    EXPECT_TRUE(CAnimPathManager::GetAnimPath(id)->GetControlledObjects().Empty());
}

TEST_F(AnimPathVelocityTest, ASelectedMeshIsFoundByItsBodyName)
{
    CPhysicsSystemController& wall = Place("wall", Vec3(3.0f, -3.0f, 0.0f), 6);
    AddObject(6, "wall");
    const Vec3 target(3.0f, -3.0f, 4.0f);
    const int id = Make(
        1, "{Duration = 1.0, UseSelectedMesh = \"d_walltop\", Verts = " + Verts(Vec3(3.0f, -3.0f, 2.0f), target) + "}");
    CAnimPathManager::AddControlledObject(id, 6, 0, &wall, CScriptObject());
    const CAnimPath& path = *CAnimPathManager::GetAnimPath(id);
    ASSERT_EQ(path.GetControlledObjects().Count(), 1u);
    EXPECT_EQ(path.GetControlledObjects()[0].m_entityId, unsigned(wall.GetEntity(3)->GetId()));
    CAnimPathManager::SetProgress(id, 1.0f, true, false);
    EXPECT_TRUE(VecNear(wall.GetEntity(3)->GetLocalPosition(), target, 1e-4f));
    for (int part = 0; part < 3; ++part)
        EXPECT_FALSE(VecNear(wall.GetEntity(part)->GetLocalPosition(), target, 0.5f)) << part;

    // A name no body bears: the record stays, with no entity.
    CAnimPathManager::UseSelectedMesh(id, String("nothing"));
    EXPECT_EQ(m_log.Count("AnimPath mover, selected mesh not found nothing\n"), 1);
    ASSERT_EQ(path.GetControlledObjects().Count(), 1u);
    EXPECT_EQ(path.GetControlledObjects()[0].m_entityId, 0u);
}
} // namespace
