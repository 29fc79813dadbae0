// The physics system controller's operations on all its parts or on one
// part, on the sample systems in the sample level: pins that keyframe the
// parts in their own look and spare fixed bodies, velocities, friction,
// damping and speed limits (read back in the kit's stored forms), the
// linear velocity hidden while the animation data animates, pushes,
// surface velocities and watches, the auto-delete test at its mass limit and
// with the script's say, and dissolves scheduled from the seeded generator
// and run to the parts' removal.
#include "engine/physics/ForceInfo.h"
#include "engine/physics/systems/PhysicsAnimationData.h"
#include "engine/physics/systems/PhysicsSystemControllerScript.h"
#include "tests/support/ScriptVectorClasses.h"
#include "engine/world/WorldVars.h"
#include "platform/havok/KitBody.h"
#include "tests/engine/physics/PhysicsSystemControllerScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Gives the tests direct access to the kit bodies behind a controller's parts, so that what a
// controller method claims can be compared with what the bodies hold. It also owns loose meshes
// and can tell whether the world has a part queued for dissolving.
class PhysicsSystemMotionTest : public CPhysicsSystemControllerScene
{
protected:
    void SetUp() override
    {
        CPhysicsSystemControllerScene::SetUp();
        // Both times are forced after the base SetUp so that the dissolve numbers do not depend on
        // defaults. The 2 s here is the source of the 4 to 7 s range and of the 1.8 s fade checked
        // further down.
        VDissolveTime.ForceSet(2.0f);
        VAutodeletePartsTime.ForceSet(30.0f);
    }

    // Follows part, physics object and body without null checks, so the index must be that of a
    // part with a body. A mesh from BareMesh would not do.
    static hkpRigidBody* Body(const CPhysicsSystemController& controller, int part)
    {
        return controller.GetEntity(part)->GetPhysicsObject()->GetHavokRigidBody();
    }
    static Vec3 Linear(const hkpRigidBody* body) { return HavokVectorToVec3(body->getLinearVelocity()); }
    static Vec3 Angular(const hkpRigidBody* body) { return HavokVectorToVec3(body->getAngularVelocity()); }
    static void ExpectVec(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }
    // A static mesh of no controller, without a physics object.
    CEntityStaticMesh* BareMesh()
    {
        CEntityStaticMesh* mesh = new CEntityStaticMesh();
        // Recorded at once, because the pointer is raw and TearDown finds the mesh only through
        // this list.
        m_bare.push_back(mesh);
        return mesh;
    }
    void TearDown() override
    {
        // The loose meshes are destroyed through the world, so this has to come before the base
        // TearDown.
        for (CEntityStaticMesh* mesh : m_bare)
            World().DestroyEntity(mesh);
        CPhysicsSystemControllerScene::TearDown();
    }
    // Whether the world keeps the part in one of its lists of meshes
    // waiting to dissolve.
    bool Waiting(const CEntity* part) const
    {
        // Either list counts, so a test need not know which of the two a part of a given size goes
        // to. The lists hold entity ids, hence the cast before comparing.
        for (const auto* list : {&World().m_dissolveNormal, &World().m_dissolveLarge})
            if (std::find(list->begin(), list->end(), uint32_t(part->GetId())) != list->end())
                return true;
        return false;
    }

    std::vector<CEntityStaticMesh*> m_bare;
};

// Pin works on a controller's own parts and sets its flag, while PinEntity works on the one mesh
// it is given. The steps below share one level, so each controller gets its own agent number and
// place.
TEST_F(PhysicsSystemMotionTest, PinKeyframesAndStillsThePartsInTheirOwnLookAndSparesFixedBodies)
{
    CPhysicsSystemController& wall = Place("wall", Vec3(-3.0f, 3.0f, 0.0f));
    // The parts are set moving first; otherwise the zero velocities after the pin would say
    // nothing.
    wall.SetVelocity(1.0f, 0.0f, 0.0f);
    wall.SetAngularVelocity(0.0f, 0.0f, 1.0f);
    wall.Pin(true);
    EXPECT_TRUE(wall.IsPinned());
    for (int i = 0; i < int(wall.GetEntitiesCount()); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Body(wall, i)->getMotionType(), hkpMotion::MOTION_KEYFRAMED);
        ExpectVec(Linear(Body(wall, i)), Vec3(0.0f, 0.0f, 0.0f));
        ExpectVec(Angular(Body(wall, i)), Vec3(0.0f, 0.0f, 0.0f));
    }
    wall.Pin(false);
    EXPECT_FALSE(wall.IsPinned());
    for (int i = 0; i < int(wall.GetEntitiesCount()); ++i)
        EXPECT_EQ(Body(wall, i)->getMotionType(), hkpMotion::MOTION_DYNAMIC) << i;

    // A platform pinned in the air hangs there; released, it falls.
    CPhysicsSystemController& platform = Place("platform", Vec3(3.0f, -3.0f, 2.0f), 8);
    platform.Pin(true);
    Seconds(0.5f);
    EXPECT_NEAR(platform.GetEntity(0)->GetPhysicsObject()->GetWorldPosition().z, 2.0f, 1e-4f);
    platform.Pin(false);
    // Half a second of free fall at 9.81 m/s2 covers about 1.23 m, which takes the platform from
    // 2.0 to about 0.77, below the bound of 1.0.
    Seconds(0.5f);
    EXPECT_LT(platform.GetEntity(0)->GetPhysicsObject()->GetWorldPosition().z, 1.0f);

    // The door's frame is fixed and stays so; its leaf is pinned.
    CPhysicsSystemController& door = Place("door", Vec3(3.0f, 3.0f, 0.0f), 6);
    door.Pin(true);
    // A fixed body switched to keyframed by the pin would become dynamic on release, and the door
    // would lose its frame.
    EXPECT_EQ(Body(door, 0)->getMotionType(), hkpMotion::MOTION_FIXED);
    EXPECT_EQ(Body(door, 1)->getMotionType(), hkpMotion::MOTION_KEYFRAMED);

    // A part shown in its pieces' look is left to move; PinEntity pins it
    // anyway, pins a part of another controller too, leaves the floor fixed
    // and does not change the controller's pinned flag.
    CPhysicsSystemController& crate = Place("crate", Vec3(-3.0f, -3.0f, 0.0f), 7);
    CEntityStaticMesh* core = crate.GetEntity(0);
    core->SetMeshVisible(false, String("s_crate"));
    crate.Pin(true);
    EXPECT_EQ(Body(crate, 0)->getMotionType(), hkpMotion::MOTION_DYNAMIC);
    // Clears the controller's flag before PinEntity is called, so that IsPinned answering false
    // afterwards shows that PinEntity did not set it.
    crate.Pin(false);
    crate.PinEntity(true, core);
    EXPECT_EQ(Body(crate, 0)->getMotionType(), hkpMotion::MOTION_KEYFRAMED);
    EXPECT_FALSE(crate.IsPinned());
    crate.PinEntity(true, wall.GetEntity(0));
    EXPECT_EQ(Body(wall, 0)->getMotionType(), hkpMotion::MOTION_KEYFRAMED);
    crate.PinEntity(false, wall.GetEntity(0));
    EXPECT_EQ(Body(wall, 0)->getMotionType(), hkpMotion::MOTION_DYNAMIC);
    crate.PinEntity(true, LevelMesh(FLOOR));
    EXPECT_EQ(LevelMesh(FLOOR)->GetPhysicsObject()->GetHavokRigidBody()->getMotionType(), hkpMotion::MOTION_FIXED);
    // Neither call has a body to work on. The check is only that both return.
    crate.PinEntity(true, BareMesh());
    crate.PinEntity(true, nullptr);
}

// The setters reach each part that can move, but the getters look at the first part alone. The
// door shows the difference, because its first part is the fixed frame.
TEST_F(PhysicsSystemMotionTest, VelocitiesGoToEveryMovablePartAndAreReadFromTheFirst)
{
    const Vec3 linear(0.0f, 2.0f, 0.5f), angular(0.0f, 0.0f, 1.5f);
    const struct
    {
        const char* system;
        bool firstFixed;
    } rows[] = {{"wall", false}, {"door", true}, {"crate", false}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.system);
        // The row's index, from pointer arithmetic, gives each system its own agent and place: the
        // door is row 1, so it gets agent 11 at y = 4.
        const int agent = 10 + int(&row - rows);
        CPhysicsSystemController& controller = Place(row.system, Vec3(0.0f, 4.0f * float(agent - 10), 0.0f), agent);
        controller.SetVelocity(linear.x, linear.y, linear.z);
        controller.SetAngularVelocity(angular.x, angular.y, angular.z);
        for (int i = 0; i < int(controller.GetEntitiesCount()); ++i)
        {
            const bool fixed = Body(controller, i)->getMotionType() == hkpMotion::MOTION_FIXED;
            // Checks the table's assumption as well: the door's first part is the only fixed body
            // in the three systems.
            EXPECT_EQ(fixed, row.firstFixed && i == 0) << i;
            ExpectVec(Linear(Body(controller, i)), fixed ? Vec3(0.0f, 0.0f, 0.0f) : linear);
            ExpectVec(Angular(Body(controller, i)), fixed ? Vec3(0.0f, 0.0f, 0.0f) : angular);
        }
        // A fixed first part reads zero although the others move.
        ExpectVec(controller.GetVelocity(), row.firstFixed ? Vec3(0.0f, 0.0f, 0.0f) : linear);
        ExpectVec(controller.GetAngularVelocity(), row.firstFixed ? Vec3(0.0f, 0.0f, 0.0f) : angular);
    }

    // Without parts the setters do nothing and the readers answer zero.
    CPhysicsSystemController& bare = Make("wall", Vec3(0.0f, 0.0f, 0.0f), 20, {}, false);
    bare.SetVelocity(1.0f, 1.0f, 1.0f);
    bare.SetMaxVelocity(3.0f);
    bare.Pin(true);
    ExpectVec(bare.GetVelocity(), Vec3(0.0f, 0.0f, 0.0f));
    ExpectVec(bare.GetAngularVelocity(), Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(bare.GetMaxVelocity(), 0.0f);
}

TEST_F(PhysicsSystemMotionTest, TheLinearVelocityReadsZeroOnlyWhileTheAnimationDataAnimates)
{
    // The crate with the animated sample's skeleton: none of its bodies is
    // driven, so they keep the speeds they are given.
    CMoveAgent agent(5, 0);
    World().AttachAgent(&agent);
    CPhysicsSystemController& crate = Place("crate", Vec3(-3.0f, -3.0f, 0.0f));
    ASSERT_TRUE(crate.CreateSkeleton(AnimatedSystemTree(), Path("animated").c_str(), Vec3(-3.0f, -3.0f, 0.0f),
                                     Quaternion::Identity(), false, false));
    const Vec3 linear(0.0f, 1.0f, 0.0f), angular(0.0f, 0.0f, 1.0f);
    crate.SetVelocity(linear.x, linear.y, linear.z);
    crate.SetAngularVelocity(angular.x, angular.y, angular.z);
    // Having a skeleton is not enough to hide the velocity; the reading changes only after
    // PlayAnimation has put the data into the animating state.
    ExpectVec(crate.GetVelocity(), linear);
    ASSERT_TRUE(crate.PlayAnimation("open"));
    ASSERT_EQ(crate.GetAnimationData()->GetState(), CPhysicsAnimationData::STATE_ANIMATING);
    ExpectVec(crate.GetVelocity(), Vec3(0.0f, 0.0f, 0.0f));
    ExpectVec(crate.GetAngularVelocity(), angular);
    // Only the reader answers zero. The body keeps its speed throughout, which is why the same
    // value comes back below without another SetVelocity.
    ExpectVec(Linear(Body(crate, 0)), linear);
    // Stopping is not animating.
    crate.EnableAnimation(false);
    ExpectVec(crate.GetVelocity(), linear);
    World().DetachAgent(&agent);
}

TEST_F(PhysicsSystemMotionTest, FrictionDampingAndLimitsAreKeptInTheKitsFormsOnEveryPart)
{
    CPhysicsSystemController& wall = Place("wall", Vec3(-3.0f, 3.0f, 0.0f));
    wall.SetFriction(0.25f);
    wall.SetAngularDamping(0.3f);
    // The kit stores damping as a 16-bit float, which has no exact form for 0.3. The expected
    // value goes through the same conversion and can then be compared for equality. The friction
    // of 0.25 is a power of two and loses nothing.
    const float damping = hkHalf(0.3f);
    for (int i = 0; i < int(wall.GetEntitiesCount()); ++i)
    {
        EXPECT_FLOAT_EQ(Body(wall, i)->getFriction(), 0.25f) << i;
        EXPECT_EQ(Body(wall, i)->getAngularDamping(), damping) << i;
    }

    // The speed limit reads back as the 8-bit code's value, not the one set.
    for (float limit : {37.0f, 3.0f, 0.0f, 0.001f, 5.0e6f})
    {
        SCOPED_TRACE(limit);
        wall.SetMaxVelocity(limit);
        const float encoded = hkUFloat8::getEncodedFloat(hkUFloat8(limit).m_value);
        EXPECT_EQ(wall.GetMaxVelocity(), encoded);
        for (int i = 0; i < int(wall.GetEntitiesCount()); ++i)
            EXPECT_EQ(Body(wall, i)->getMaxLinearVelocity(), encoded) << i;
    }
    wall.SetMaxVelocity(37.0f);
    // Confirms that 37 has no exact 8-bit code. If it had one, the loop could not tell a stored
    // code from a stored float.
    EXPECT_NE(wall.GetMaxVelocity(), 37.0f);

    // The limit holds the parts back in the next step (once they are in the
    // physics world).
    Frame();
    wall.SetMaxVelocity(3.0f);
    // 10 is well above the limit of 3, so the step has something to cut. The bound below uses the
    // limit as read back, which may differ slightly from 3, plus 0.1 percent for rounding.
    wall.SetVelocity(0.0f, 10.0f, 0.0f);
    Frame();
    for (int i = 0; i < int(wall.GetEntitiesCount()); ++i)
        EXPECT_LE(Linear(Body(wall, i)).Length(), wall.GetMaxVelocity() * 1.001f) << i;
}

// Both kinds of push give the same linear velocity. They differ only in where they act, which
// shows in the spin.
TEST_F(PhysicsSystemMotionTest, AnExplosionPushesAtTheCentreOfMassAPointForceAtTheHit)
{
    const struct
    {
        int type;
        bool spins;
    } rows[] = {{POINT, true}, {EXPLOSION, false}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.type);
        const int agent = 10 + int(&row - rows);
        CPhysicsSystemController& crate = Place("crate", Vec3(-3.0f + 6.0f * float(agent - 10), -3.0f, 0.0f), agent);
        CEntityStaticMesh* core = crate.GetEntity(0);
        const float mass = core->GetPhysicsObject()->GetMass();
        CForceInfo force;
        force.m_type = row.type;
        force.m_dir.x = 6.0f;
        // The point lies 0.3 m off the centre along Y while the push runs along X. A push of 6
        // applied there has a moment of -1.8 about Z; applied at the centre of mass it has none.
        const Vec3 at = core->GetCenterOfMass() + Vec3(0.0f, 0.3f, 0.0f);
        force.m_pos.x = at.x, force.m_pos.y = at.y, force.m_pos.z = at.z;
        crate.ApplyForce(force); // no hit entity: nothing
        ExpectVec(Linear(Body(crate, 0)), Vec3(0.0f, 0.0f, 0.0f));
        force.SetEntityHit(core);
        crate.ApplyForce(force);
        // The push acts as an impulse, so the speed is 6 divided by the mass, with no time step
        // involved: a core of 2 kg would move at 3 m/s. An off-centre hit does not reduce it.
        ExpectVec(Linear(Body(crate, 0)), Vec3(6.0f / mass, 0.0f, 0.0f), 1e-4f);
        EXPECT_EQ(Angular(Body(crate, 0)).Length() > 1e-3f, row.spins);
    }
}

TEST_F(PhysicsSystemMotionTest, SurfaceVelocitiesAreAnsweredForPartsAndLoggedForMeshesWithoutObjects)
{
    CPhysicsSystemController& wall = Place("wall", Vec3(-3.0f, 3.0f, 0.0f));
    CEntityStaticMesh* part = wall.GetEntity(0);
    EXPECT_FALSE(CPhysicsSystemController::HasSurfaceVelocity(part));
    ExpectVec(CPhysicsSystemController::GetSurfaceVelocity(part), Vec3(0.0f, 0.0f, 0.0f));
    part->GetPhysicsObject()->CreateSurfaceVelocity(Vec3(1.0f, 0.0f, 0.5f));
    EXPECT_TRUE(CPhysicsSystemController::HasSurfaceVelocity(part));
    ExpectVec(CPhysicsSystemController::GetSurfaceVelocity(part), Vec3(1.0f, 0.0f, 0.5f));
    // Disabling keeps the surface velocity on the object but makes it read as zero.
    // HasSurfaceVelocity therefore tells whether one was created, not whether it is in effect.
    part->GetPhysicsObject()->EnableSurfaceVelocity(false);
    EXPECT_TRUE(CPhysicsSystemController::HasSurfaceVelocity(part));
    ExpectVec(CPhysicsSystemController::GetSurfaceVelocity(part), Vec3(0.0f, 0.0f, 0.0f));
    // A part without a surface velocity is an ordinary case and logs nothing. It also means that
    // the warnings counted below come from the loop.
    EXPECT_TRUE(Logged(LOG_WARNING).empty());

    // The casts give both elements the same type, which the braced list needs. One is a mesh
    // without a physics object, the other no entity at all.
    for (CEntity* none : {static_cast<CEntity*>(BareMesh()), static_cast<CEntity*>(nullptr)})
    {
        EXPECT_FALSE(CPhysicsSystemController::HasSurfaceVelocity(none));
        ExpectVec(CPhysicsSystemController::GetSurfaceVelocity(none), Vec3(0.0f, 0.0f, 0.0f));
    }
    // One warning from each function for each of the two entities makes two of each text. The
    // strings are compared whole, line break included.
    const std::vector<std::string> warnings = Logged(LOG_WARNING);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(),
                         "CPhysicsSystemController::HasSurfaceVelocity no CPhysicsObject\n"),
              2);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(),
                         "CPhysicsSystemController::GetSurfaceVelocity no CPhysicsObject\n"),
              2);
}

TEST_F(PhysicsSystemMotionTest, WatchesNeedABodyOrAConstraintAndTheSystemInfoNamesTheRoots)
{
    CPhysicsSystemController& door = Place("door", Vec3(3.0f, 3.0f, 0.0f));
    CPhysicsSystemController& crate = Place("crate", Vec3(-3.0f, -3.0f, 0.0f), 6);
    EXPECT_TRUE(door.TrackConstraints(door.GetEntity(1), 0.1f, 0.5f, false, true));
    // The crate's core has a body but no constraint, so there is nothing to watch. The door's leaf
    // hangs on one.
    EXPECT_FALSE(crate.TrackConstraints(crate.GetEntity(0), 0.1f, 0.5f, false, true));
    EXPECT_FALSE(crate.TrackRotation(BareMesh(), 0.1f, 0.2f, 0.3f, 0.4f, CPhysicsContactEvents::AXIS_Z));
    EXPECT_FALSE(crate.TrackRotation(nullptr, 0.1f, 0.2f, 0.3f, 0.4f, CPhysicsContactEvents::AXIS_Z));

    const CScriptObject info = door.GetSystemInfo();
    EXPECT_TRUE(info.Exist("sg_doorframe"));
    EXPECT_TRUE(info.Exist("sg_door"));
}

TEST_F(PhysicsSystemMotionTest, TheAutodeleteTestHoldsAtTheMassLimitRefusesConstrainedPiecesAndAsksTheScript)
{
    CPhysicsSystemController& wall = Place("wall", Vec3(-3.0f, 3.0f, 0.0f));
    CPhysicsObjectDynamic* piece = wall.GetEntity(1)->GetPhysicsObject()->AsDynamic();
    const struct
    {
        // The limit includes 300 itself. Floats near 300 lie about 0.00003 apart, so 300.0001f is
        // a distinct value just above it. Zero and negative masses fail too, so a passing mass is
        // above 0 and at most 300.
        float mass;
        bool passes;
    } masses[] = {{300.0f, true}, {300.0001f, false}, {1.0f, true}, {0.0f, false}, {-1.0f, false}};
    for (const auto& row : masses)
    {
        piece->SetMass(row.mass);
        EXPECT_EQ(wall.TestAutodeletePart(piece, false), row.passes) << row.mass;
    }
    EXPECT_FALSE(wall.TestAutodeletePart(nullptr, false));

    // The door's leaf is light but hangs on its hinge.
    CPhysicsSystemController& door = Place("door", Vec3(3.0f, 3.0f, 0.0f), 6);
    CPhysicsObjectDynamic* leaf = door.GetEntity(1)->GetPhysicsObject()->AsDynamic();
    // Rules out the mass as the cause, so the refusal below can only come from the constraint.
    ASSERT_LE(leaf->GetMass(), 300.0f);
    EXPECT_FALSE(door.TestAutodeletePart(leaf, false));

    // The script has the last word, asked with the owner and the body name.
    piece->SetMass(10.0f);
    // False comes first and true last on purpose of order: the script is left answering true, and
    // the crate placed at the end is scheduled only because of that.
    for (bool allowed : {false, true})
    {
        SCOPED_TRACE(allowed);
        ASSERT_TRUE(GSquirrel.RunCode(allowed ? "::q_Autodelete = true;" : "::q_Autodelete = false;"));
        ClearCalls();
        EXPECT_EQ(wall.TestAutodeletePart(piece, true), allowed);
        // One call with the owner's number and the body's name. The 5 is the agent Place uses by
        // default.
        EXPECT_EQ(Calls(), std::vector<std::string>{"TestAutodelete 5 " + std::string(piece->GetName().c_str())});
    }
    // A failing mass does not bother the script.
    piece->SetMass(400.0f);
    ClearCalls();
    EXPECT_FALSE(wall.TestAutodeletePart(piece, true));
    // The mass is tested before the script is asked, so a piece that is too heavy costs no script
    // call.
    EXPECT_TRUE(Calls().empty());

    // AutodeletePart schedules a passing mesh, dissolving or waiting.
    piece->SetMass(10.0f);
    wall.AutodeletePart(wall.GetEntity(1), true, true);
    EXPECT_TRUE(wall.GetEntity(1)->IsDissolving());
    wall.AutodeletePart(wall.GetEntity(2), false, false); // 60 kg
    EXPECT_TRUE(Waiting(wall.GetEntity(2)));
    // The leaf is still on its hinge, so it is refused here for the same reason as in the direct
    // test above.
    door.AutodeletePart(door.GetEntity(1), false, true);
    EXPECT_FALSE(door.GetEntity(1)->IsDissolving());
    door.AutodeletePart(nullptr, false, true);

    // Parts made at initialisation are put to the test with the script.
    ClearCalls();
    CPhysicsSystemController& crate = Place("crate", Vec3(-3.0f, -3.0f, 0.0f), 7);
    // A single call, although the crate has child pieces: only the core exists as a part at this
    // point.
    EXPECT_EQ(Calls(), std::vector<std::string>{"TestAutodelete 7 s_crate"});
    EXPECT_TRUE(Waiting(crate.GetEntity(0)));
}

// First compares two walls scheduled from the same seed, then follows a third wall from waiting to
// removal. The third is the only one whose parts finish within the time simulated.
TEST_F(PhysicsSystemMotionTest, DissolvesAreScheduledFromTheSeededGeneratorAndRunUntilThePartsGo)
{
    // Each part draws its own delay of 2 to 5 s before a 2 s fade; the same
    // seed draws the same delays.
    std::vector<float> first;
    for (int round = 0; round < 2; ++round)
    {
        // Seeded before Place, so that any numbers drawn while the system is built are the same in
        // both rounds too.
        GRand.RandomInit(68);
        CPhysicsSystemController& wall = Place("wall", Vec3(-3.0f, 3.0f * float(round), 0.0f), 10 + round);
        wall.ScheduleForDeletion(true);
        std::vector<float> times;
        for (int i = 0; i < int(wall.GetEntitiesCount()); ++i)
        {
            CEntityStaticMesh* part = wall.GetEntity(i);
            EXPECT_TRUE(part->IsDissolving());
            EXPECT_EQ(part->m_dissolveDuration, 2.0f);
            // The time left is the delay plus the 2 s fade: 2 + 2 = 4 at the least and 5 + 2 = 7
            // at the most.
            EXPECT_GE(part->m_dissolveTimeLeft, 4.0f);
            EXPECT_LE(part->m_dissolveTimeLeft, 7.0f);
            times.push_back(part->m_dissolveTimeLeft);
        }
        // If one delay were drawn for the whole wall, all the times would be equal and this would
        // fail.
        EXPECT_GT(*std::max_element(times.begin(), times.end()), *std::min_element(times.begin(), times.end()));
        if (round == 0)
        {
            first = times;
            continue;
        }
        EXPECT_EQ(times, first);
    }

    // Waiting in the world's lists, then dissolved at once: out of the lists,
    // a fade of 0.9 x 2 s after 0.01 s; the periodic check then removes the
    // parts and asks for the owner's dissolve.
    CPhysicsSystemController& wall = Place("wall", Vec3(3.0f, -3.0f, 0.0f), 12);
    // The loops below count to 4, so the number of parts is fixed here first.
    ASSERT_EQ(wall.GetEntitiesCount(), 4u);
    wall.ScheduleForDeletion(false);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(Waiting(wall.GetEntity(i))) << i;
        EXPECT_FALSE(wall.GetEntity(i)->IsDissolving()) << i;
    }
    // Overrides the wait: the parts leave the world's lists and start to fade without the random
    // delay of ScheduleForDeletion.
    wall.DissolveSubMeshes();
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        CEntityStaticMesh* part = wall.GetEntity(i);
        EXPECT_FALSE(Waiting(part));
        EXPECT_TRUE(part->IsDissolving());
        EXPECT_FLOAT_EQ(part->m_dissolveDuration, 1.8f);
        EXPECT_FLOAT_EQ(part->m_dissolveTimeLeft, 1.81f);
    }
    ClearCalls();
    // 3 s covers the 1.81 s fade and leaves time for the periodic check. The two earlier walls
    // have at least 4 s to go, so none of their parts ends in this span.
    Seconds(3.0f);
    EXPECT_TRUE(wall.IsDead());
    const std::vector<std::string> calls = Calls();
    // rfind with position 0 tests for a prefix. The space at its end keeps a longer event number
    // that begins with 11 from matching. There is one such event for each of the four parts.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.rfind("AgentEvent 12 11 ", 0) == 0; }),
              4);
    ASSERT_FALSE(calls.empty());
    // The owner's dissolve must be the last call, after the events of the parts.
    EXPECT_EQ(calls.back(), "StartDissolve 12 0");
}

TEST_F(PhysicsSystemMotionTest, ManualDissolveSwitchesEveryPartsDissolveShaders)
{
    CPhysicsSystemController& wall = Place("wall", Vec3(-3.0f, 3.0f, 0.0f));
    // The order matters: 0.25 binds the shaders and 0 must then unbind them on the same parts.
    // Starting with 0 would not show the release.
    for (float amount : {0.25f, 0.0f})
    {
        wall.ManualDissolve(amount);
        for (int i = 0; i < int(wall.GetEntitiesCount()); ++i)
            EXPECT_EQ((wall.GetEntity(i)->m_dissolveFlags & CEntityStaticMesh::DissolveShadersBound) != 0,
                      amount > 0.0f)
                << amount << ", part " << i;
    }
}

// Drives a controller from script code alone, then finds the same controller from C++ by its
// number and compares the results.
TEST_F(PhysicsSystemMotionTest, TheScriptClassReachesTheMotionMethods)
{
    PhysicsSystemControllerScript::RegisterClass();
    RegisterScriptVectorClasses();
    // Each path separator is escaped twice, once for C++ and once for Squirrel, so four
    // backslashes here end up as one. The results go into globals because locals such as v and w
    // are gone when the code has run.
    const std::string script =
        "::q_Wall <- CPhysicsSystemController(42);"
        "::q_Wall.InitializePhysicSystem(\"data\\\\meshes\\\\systems\\\\wall\", \"data\\\\meshes\\\\systems\\\\wall\", "
        "{X = 2.0, Y = -3.0, Z = 0.0}, {W = 1.0, X = 0.0, Y = 0.0, Z = 0.0}, 16, 32, 1.0, 2, 0, \"\", false, true);"
        "CPhysicsSystemController.AttachToWorld(::q_Wall);"
        "::q_Wall.SetMaxVelocity(37.0);"
        "::q_Wall.SetVelocity(0.0, 1.0, 0.0); ::q_Wall.SetAngularVelocity(0.0, 0.0, 2.0);"
        "local v = ::q_Wall.GetVelocity(); local w = ::q_Wall.GetAngularVelocity();"
        "::q_Read <- [v.Y, w.Z, ::q_Wall.GetMaxVelocity(), ::q_Wall.GetSystemInfo().len(), v instanceof CPPVec];"
        "::q_Wall.ManualDissolve(0.5);";
    ASSERT_TRUE(GSquirrel.RunCode(script.c_str())) << GSquirrel.GetLastError();
    // 42 is the number the script passed to the constructor; the manager finds the controller by
    // it once the script has attached it to the world.
    CPhysicsSystemController* wall = GAgentsManager.GetPhysicsSystem(42);
    ASSERT_NE(wall, nullptr);
    const CScriptObject read = GSquirrel.m_rootTable.GetSubElement("q_Read");
    EXPECT_FLOAT_EQ(read.GetSubElement(0).GetFloat(), 1.0f);
    EXPECT_FLOAT_EQ(read.GetSubElement(1).GetFloat(), 2.0f);
    EXPECT_EQ(read.GetSubElement(2).GetFloat(), hkUFloat8::getEncodedFloat(hkUFloat8(37.0f).m_value));
    // The system info has one field per root, and the wall has four.
    EXPECT_EQ(read.GetSubElement(3).GetInt(), 4);
    EXPECT_TRUE(read.GetSubElement(4).GetBool());
    EXPECT_NE(wall->GetEntity(0)->m_dissolveFlags & CEntityStaticMesh::DissolveShadersBound, 0);

    // Called on the class with the controller as an argument, unlike SetVelocity above, which is
    // called on the instance.
    ASSERT_TRUE(GSquirrel.RunCode("CPhysicsSystemController.ScheduleForDeletion(::q_Wall, true);"));
    EXPECT_TRUE(wall->GetEntity(0)->IsDissolving());
    ASSERT_TRUE(GSquirrel.RunCode("CPhysicsSystemController.DissolveSubMeshes(::q_Wall); "
                                  "CPhysicsSystemController.DetachFromWorld(::q_Wall); ::q_Wall = null;"));
    // Checked after the script has both detached the controller and dropped its reference; from
    // then on the number must lead nowhere.
    EXPECT_EQ(GAgentsManager.GetPhysicsSystem(42), nullptr);
}
} // namespace
