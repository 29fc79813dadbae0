// Animated paths over the real script host and a test world: curves from
// vertices, progress by Update (loops, falling paths, completion), objects
// placed with their templates, the recently-controlled marks, the objects'
// original orientation under the tangent, placement relative to the owner,
// the speed curve's clamps, selected meshes without a system, velocity mode
// without bodies, and the path's events handler.
#include "engine/animation/AnimPath.h"
#include "engine/animation/AnimationEvents.h"
#include "engine/world/Entity.h"
#include "tests/engine/animation/AnimPathTestSupport.h"
#include "tests/engine/reflection/CurveTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Components go W, X, Y, Z. The cosine and the sine of 45 degrees are both 0.70710678, and a
// quaternion holds half the angle, so this is a turn of 90 degrees about Z.
const Quaternion QuarterTurnZ(0.70710678f, 0.0f, 0.0f, 0.70710678f);
const Quaternion QuarterTurnX(0.70710678f, 0.70710678f, 0.0f, 0.0f);
// Key of the private value that deactivating a path leaves on its objects. The tests read it
// straight from the template's "Private" table.
const char* const Recently = "_animPathControlledRecently";

// Fixture with a game object 1, "owner", that owns most of the paths made here. Each test adds the
// objects to be moved under other ids, with an agent of the same id where a movement has to be
// seen.
class AnimPathTest : public CAnimPathWorldTest
{
protected:
    void SetUp() override
    {
        // Has to come first: the base opens the script host and runs the script that defines
        // q_Objects and GameObject, which AddObject uses.
        CAnimPathWorldTest::SetUp();
        AddObject(1, "owner");
    }
    // The lookup's result is dereferenced unchecked, so the id must be registered. The reference
    // ends with the path when it is deleted.
    CAnimPath& Path(int id) { return *CAnimPathManager::GetAnimPath(id); }
    // A path of the owner from (0, 0, 0) to (10, 0, 0), turning a quarter
    // about Z on the way, with the template's other keys.
    int Line(const std::string& keys = "Duration = 1.0")
    {
        // Numbers reach the script through std::to_string with six decimals, so 0.70710678 arrives
        // as 0.707107. That is why turned orientations are compared with a tolerance.
        return Make(1, "{Verts = " + Verts(Vec3::ZERO, Vec3(10.0f, 0.0f, 0.0f), Quaternion::Identity(), QuarterTurnZ) +
                           ", " + keys + "}");
    }
};

TEST_F(AnimPathTest, FewerThanTwoVerticesGiveEmptyCurvesWhoseValuesObjectsAreMovedTo)
{
    // The agent has the same id as the game object added next. The path is given no entity for it
    // (id 0) and moves this agent.
    CMoveAgent& agent = AddAgent(2);
    AddObject(2, "walker", Vec3(3.0f, 4.0f, 5.0f));
    // No vertex, then a single one. The single one's position (7, 8, 9) must not turn up as a
    // fallback: the result is zero in both cases.
    for (const std::string& verts : {std::string("[]"), "[" + Vert(Vec3(7.0f, 8.0f, 9.0f)) + "]"})
    {
        SCOPED_TRACE(verts);
        CAnimPath& path = Path(Make(1, "{Duration = 1.0, Verts = " + verts + "}"));
        ASSERT_TRUE(path.GetPositionCurve() && path.GetOrientationCurve());
        EXPECT_TRUE(path.GetPositionCurve()->Empty());
        EXPECT_TRUE(path.GetOrientationCurve()->Empty());
        // Moves the agent off the origin, where the first pass left it, so that the second pass
        // also shows a real move to zero.
        agent.SetPosition(Vec3(1.0f, 1.0f, 1.0f));
        path.AddControlledObject(2, 0, nullptr, CScriptObject());
        path.SetProgress(0.5f, true, false);
        EXPECT_EQ(agent.GetPosition(), Vec3::ZERO);
        // All four components are zero, W too. An empty orientation curve gives this rather than
        // the identity.
        EXPECT_EQ(agent.GetOrientation(), Quaternion(0.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_EQ(TemplatePosition(2), Vec3::ZERO);
    }
}

TEST_F(AnimPathTest, VertexTimesPlaceTheNodes)
{
    // Without "UseVertsT" the orientation keys sit at the running distance
    // and the curve places the positions; with it, a vertex's "T" places both
    // and a vertex without one leaves its position to the curve.
    const std::string verts = "[" + Vert(Vec3::ZERO) + ", {Position = " + Vector(Vec3(3.0f, 4.0f, 0.0f)) +
                              ", Orientation = {W = 1.0}, T = 0.25}, " + Vert(Vec3(3.0f, 4.0f, 12.0f)) + "]";
    // The legs are 5 long, from the origin to (3, 4, 0), and then 12 up to Z = 12, so the running
    // distance is 0, 5, 17. The way back is sqrt(9 + 16 + 144) = 13, which puts the closing node
    // at 30.
    const struct
    {
        const char* keys;
        // -1 is the time of a node whose place is left to the curve. With "UseVertsT" the closing
        // node of a loop gets 1 here, although the first vertex it repeats has no "T".
        std::vector<float> positionTimes;
        // A vertex without "T" keeps its running distance even with "UseVertsT", which is why 0.25
        // and 17 stand in one list.
        std::vector<float> orientationTimes;
    } cases[] = {
        {"", {-1.0f, -1.0f, -1.0f}, {0.0f, 5.0f, 17.0f}},
        {"UseVertsT = true", {-1.0f, 0.25f, -1.0f}, {0.0f, 0.25f, 17.0f}},
        // Closed: the first vertex again, after the way back.
        {"Loop = true", {-1.0f, -1.0f, -1.0f, -1.0f}, {0.0f, 5.0f, 17.0f, 30.0f}},
        {"Loop = true, UseVertsT = true", {-1.0f, 0.25f, -1.0f, 1.0f}, {0.0f, 0.25f, 17.0f, 1.0f}},
        {"Loop = true, RestartOnLoop = true", {-1.0f, -1.0f, -1.0f}, {0.0f, 5.0f, 17.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keys);
        CAnimPath& path = Path(Make(1, "{Verts = " + verts + ", " + c.keys + "}"));
        const auto& positions = path.GetPositionCurve()->m_nodes;
        const auto& orientations = path.GetOrientationCurve()->m_nodes;
        // One index walks both curves and both expected lists below, so both counts are asserted
        // before the loop.
        ASSERT_EQ(positions.Count(), uint32_t(c.positionTimes.size()));
        ASSERT_EQ(orientations.Count(), uint32_t(c.orientationTimes.size()));
        for (uint32_t i = 0; i < positions.Count(); ++i)
        {
            EXPECT_FLOAT_EQ(positions[i].m_positionTime, c.positionTimes[i]) << i;
            EXPECT_NEAR(orientations[i].m_positionTime, c.orientationTimes[i], 1e-4f) << i;
            EXPECT_FALSE(positions[i].m_isBreak || orientations[i].m_isBreak) << i;
        }
    }
}

TEST_F(AnimPathTest, UpdateMovesProgressWrapsLoopsAndCompletesAtTheTarget)
{
    // Order matters: the event is fired first, then the owner is told to deactivate.
    const std::vector<std::string> completed = {"owner OnPathCompleted", "owner Deactivate"};
    const std::vector<std::string> started = {"owner OnPathStarted"};
    const struct
    {
        const char* name;
        // Each tick moves progress toward the target by dt / duration: 0.5 / 2 gives 0.25 for
        // "rising", and "falling" goes from 0.5 down to 0.4.
        float progress, target, duration;
        bool loop;
        float dt;
        int ticks;
        // Past the target, progress stops at the target, or with a loop restarts at 0 when rising
        // and at 1 when falling. The excess is dropped: 0.9 + 0.2 gives 0, not 0.1.
        float expected;
        // Landing exactly on the target, as 0.75 + 0.25 does, records nothing. Completion takes a
        // step that would go beyond it.
        std::vector<std::string> calls;
    } cases[] = {
        {"rising", 0.0f, 1.0f, 2.0f, false, 0.5f, 1, 0.25f, {}},
        {"onto the target", 0.75f, 1.0f, 1.0f, false, 0.25f, 1, 1.0f, {}},
        // Duration 0 is the whole way: onto the target, or past it.
        {"duration 0", 0.0f, 1.0f, 0.0f, false, 0.01f, 1, 1.0f, {}},
        {"duration 0 past the target", 0.5f, 1.0f, 0.0f, false, 0.01f, 1, 1.0f, completed},
        {"duration 0, looping", 0.5f, 1.0f, 0.0f, true, 0.01f, 1, 0.0f, started},
        {"rising loop", 0.9f, 1.0f, 1.0f, true, 0.2f, 1, 0.0f, started},
        {"rising loop below 1", 0.5f, 0.7f, 1.0f, true, 0.3f, 1, 0.0f, started},
        {"falling", 0.5f, 0.2f, 1.0f, false, 0.1f, 1, 0.4f, {}},
        {"falling past the target", 0.5f, 0.2f, 1.0f, false, 0.4f, 1, 0.2f, completed},
        {"falling loop", 0.5f, 0.2f, 1.0f, true, 0.4f, 1, 1.0f, started},
        {"left at the target", 1.0f, 1.0f, 1.0f, false, 0.1f, 3, 1.0f, {}},
        {"no time", 0.5f, 1.0f, 1.0f, true, 0.0f, 1, 0.5f, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAnimPath& path = Path(Line("TimeProgress = " + Number(c.progress) + ", TimeTarget = " + Number(c.target) +
                                    ", Duration = " + Number(c.duration) + ", Loop = " + (c.loop ? "true" : "false") +
                                    ", EnablePathStartEvents = true"));
        // Drops what earlier cases recorded, so the list compared below belongs to this path
        // alone.
        ClearCalls();
        // Update is called directly on a path that was never activated, so the test alone decides
        // the number of ticks.
        for (int i = 0; i < c.ticks; ++i)
            path.Update(c.dt);
        EXPECT_FLOAT_EQ(path.GetProgress(), c.expected);
        std::vector<std::string> calls = c.calls;
        // The script's Deactivate just records the call and leaves the path as it is. A path
        // standing at its target therefore completes on each further tick: three ticks give six
        // entries.
        if (c.ticks > 1) // completes again at every tick
            for (int i = 0; i < c.ticks; ++i)
                calls.insert(calls.end(), completed.begin(), completed.end());
        EXPECT_EQ(Calls(), calls);
    }
    // Start events only when enabled.
    CAnimPath& quiet = Path(Line("Duration = 1.0, TimeProgress = 0.9, Loop = true"));
    ClearCalls();
    quiet.Update(0.2f);
    // 0.9 + 0.2 passes 1, so progress wraps just as it does with the events enabled; the flag
    // affects the event alone.
    EXPECT_EQ(quiet.GetProgress(), 0.0f);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(AnimPathTest, ObjectsAreMovedWithTheirTemplatesInPlace)
{
    CMoveAgent& agent = AddAgent(2);
    AddObject(2, "walker");
    CEntity* entity = CEntity::CreateDummyEntity();
    entity->Attach(&World());
    AddObject(3, "crate");
    CAnimPath& path = Path(Line());
    // Three kinds of record: an object moved through its agent, one moved through the entity whose
    // id is given, and an id with no game object, which must not stop the others.
    path.AddControlledObject(2, 0, nullptr, CScriptObject());
    path.AddControlledObject(3, unsigned(entity->GetId()), nullptr, CScriptObject());
    path.AddControlledObject(4, 0, nullptr, CScriptObject()); // no such game object
    // Script tables are held by reference, so these two handles see later writes. They also
    // require the path to write into the existing tables; a replaced table would leave them with
    // old values.
    CScriptObject walkerPosition = Object(2).GetSubElement("qm_Template").GetSubElement("Position");
    const CScriptObject crateOrientation = Object(3).GetSubElement("qm_Template").GetSubElement("Orientation");

    path.SetProgress(0.5f, false, false);
    EXPECT_TRUE(VecNear(agent.GetPosition(), Vec3(5.0f, 0.0f, 0.0f), 1e-4f));
    EXPECT_TRUE(VecNear(entity->GetLocalPosition(), Vec3(5.0f, 0.0f, 0.0f), 1e-4f));
    EXPECT_TRUE(VecNear(walkerPosition.GetVector(), Vec3(5.0f, 0.0f, 0.0f), 1e-4f));
    EXPECT_EQ(m_log.Count("owner (animpath) cannot find object: id = 4\n"), 1);

    path.SetProgress(1.0f, true, false);
    EXPECT_TRUE(QuatNear(agent.GetOrientation(), QuarterTurnZ, 1e-4f));
    EXPECT_TRUE(QuatNear(entity->GetLocalRotation(), QuarterTurnZ, 1e-4f));
    EXPECT_TRUE(QuatNear(crateOrientation.GetQuaternion(), QuarterTurnZ, 1e-4f));
    EXPECT_TRUE(VecNear(path.GetCurrentPosition(), Vec3(10.0f, 0.0f, 0.0f), 1e-4f));

    // The one-half placements leave the other half, also in the template.
    const struct
    {
        const char* name;
        // Called directly with one record and its game object, without going through SetProgress.
        void (CAnimPath::*place)(const CAnimPath::SControlledObject&, const CScriptObject&);
        // True when the call writes the position and must keep the orientation, false for the
        // reverse.
        bool position;
    } halves[] = {{"position", &CAnimPath::SetObjectPosition, true},
                  {"orientation", &CAnimPath::SetObjectOrientation, false}};
    for (const auto& half : halves)
    {
        SCOPED_TRACE(half.name);
        // Both halves get values the path does not have at progress 1, where it still stands. A
        // half that is wrongly written would then show.
        agent.SetPosition(Vec3(-1.0f, 0.0f, 0.0f));
        agent.SetOrientation(QuarterTurnX);
        walkerPosition.Set(Vec3(-1.0f, 0.0f, 0.0f));
        (path.*half.place)(path.GetControlledObjects()[0], Object(2));
        EXPECT_EQ(agent.GetPosition(), half.position ? Vec3(10.0f, 0.0f, 0.0f) : Vec3(-1.0f, 0.0f, 0.0f));
        EXPECT_TRUE(QuatNear(agent.GetOrientation(), half.position ? QuarterTurnX : QuarterTurnZ, 1e-4f));
        // Holds for both rows: agent and template are both at 10 after the position call, and both
        // still at -1 after the orientation call.
        EXPECT_TRUE(VecNear(walkerPosition.GetVector(), agent.GetPosition(), 1e-4f));
    }
}

TEST_F(AnimPathTest, DeactivationMarksTheObjectsAndOnlyRecentMovesOnlyTheMarkedOnes)
{
    // Index i serves object 2 + i, so agents[0], [2] and [3] below are objects 2, 4 and 5.
    CMoveAgent* agents[4];
    for (int i = 0; i < 4; ++i)
    {
        agents[i] = &AddAgent(2 + i);
        AddObject(2 + i, "object" + std::to_string(2 + i));
    }
    AddObject(9, "other");
    const int mine = Line();
    // A second owner, so that its marks differ from those of the first path. It needs no vertices,
    // as it never moves anything here.
    const int other = Make(9, "{Duration = 1.0}");
    Path(mine).AddControlledObject(2, 0, nullptr, CScriptObject());
    Path(mine).AddControlledObject(3, 0, nullptr, CScriptObject());
    Path(other).AddControlledObject(4, 0, nullptr, CScriptObject());
    for (int id : {mine, other})
    {
        CAnimPathManager::Activate(id);
        CAnimPathManager::Deactivate(id);
    }
    // Deactivation empties the list of records, so objects must be added again before the path can
    // move them.
    EXPECT_TRUE(Path(mine).GetControlledObjects().Empty());
    // The mark's value is the id of the path's owner, 1 here and 9 for the other path. That lets a
    // path tell its own marks from another's.
    EXPECT_EQ(PrivateValue(2, Recently).GetInt(), 1);
    EXPECT_EQ(PrivateValue(3, Recently).GetInt(), 1);
    EXPECT_EQ(PrivateValue(4, Recently).GetInt(), 9);
    EXPECT_TRUE(PrivateValue(5, Recently).IsNull());

    // Object 2 is this path's, 4 the other path's, 5 nobody's.
    for (int object : {2, 4, 5})
        Path(mine).AddControlledObject(object, 0, nullptr, CScriptObject());
    // The last argument is onlyRecent. Object 2's mark is 1, this owner's id, so it moves; 4 has
    // the mark 9 and 5 has none, so both stay.
    Path(mine).SetProgress(1.0f, true, true);
    EXPECT_TRUE(VecNear(agents[0]->GetPosition(), Vec3(10.0f, 0.0f, 0.0f), 1e-4f));
    EXPECT_EQ(agents[2]->GetPosition(), Vec3::ZERO);
    EXPECT_EQ(agents[3]->GetPosition(), Vec3::ZERO);
    // Without onlyRecent every object moves.
    Path(mine).SetProgress(0.5f, true, false);
    // Index 1 is left out because object 3 was not added again after the deactivation.
    for (int i : {0, 2, 3})
        EXPECT_TRUE(VecNear(agents[i]->GetPosition(), Vec3(5.0f, 0.0f, 0.0f), 1e-4f)) << i;
}

TEST_F(AnimPathTest, TangentOrientationStartsFromTheObjectsOriginalOrientation)
{
    CMoveAgent& agent = AddAgent(2);
    AddObject(2, "walker");
    AddObject(3, "crate");
    // Set before the object is added, because adding it is what keeps the copy of its orientation.
    RunCode("::q_Objects[2].qm_Template.Orientation = {W = 0.70710678, X = 0.70710678, Y = 0.0, Z = 0.0};");
    // Along +Y with Z up the tangent's rotation is the identity.
    CAnimPath& path = Path(Make(1, "{Verts = " + Verts(Vec3::ZERO, Vec3(0.0f, 10.0f, 0.0f)) +
                                       ", SetTangentOrientation = true, SetTangentOrientation_UseObjOrient = true, "
                                       "SetTangentOrientationUp = {X = 0.0, Y = 0.0, Z = 1.0}}"));
    path.AddControlledObject(2, 0, nullptr, CScriptObject());
    ASSERT_FALSE(PrivateValue(2, "_originalOrientation").IsNull());
    // The tangent contributes the identity here, so the agent must end with exactly the original
    // quarter turn about X.
    path.SetProgress(0.5f, true, false);
    EXPECT_TRUE(QuatNear(agent.GetOrientation(), QuarterTurnX, 1e-3f));

    // The kept copy survives the template's changes, the path's own writes
    // among them; an object without one keeps its template's.
    RunCode("::q_Objects[2].qm_Template.Orientation.W = 1.0; ::q_Objects[2].qm_Template.Orientation.X = 0.0;");
    // Removed and added again between two records of object 3, so the list becomes 3, 2, 3 and
    // shows that one id may be recorded twice.
    path.RemoveControlledObject(2);
    path.AddControlledObject(3, 0, nullptr, CScriptObject());
    path.AddControlledObject(2, 0, nullptr, CScriptObject());
    path.AddControlledObject(3, 0, nullptr, CScriptObject());
    ASSERT_EQ(path.GetOriginalOrientations().Count(), 3u);
    EXPECT_TRUE(QuatNear(path.GetOriginalOrientations()[0], Quaternion::Identity(), 1e-6f));
    // The template now says identity. The quarter turn can only come from the copy kept in the
    // private values.
    EXPECT_TRUE(QuatNear(path.GetOriginalOrientations()[1], QuarterTurnX, 1e-6f));

    // Only the first record of an id goes, with its original orientation.
    path.RemoveControlledObject(3);
    ASSERT_EQ(path.GetControlledObjects().Count(), 2u);
    EXPECT_EQ(path.GetControlledObjects()[0].m_objectId, 2);
    EXPECT_EQ(path.GetControlledObjects()[1].m_objectId, 3);
    ASSERT_EQ(path.GetOriginalOrientations().Count(), 2u);
    // Object 2 has moved from index 1 to index 0. If the orientations had not shrunk along with
    // the records, it would now take object 3's identity.
    path.SetProgress(0.5f, true, false);
    EXPECT_TRUE(QuatNear(agent.GetOrientation(), QuarterTurnX, 1e-3f));
}

TEST_F(AnimPathTest, CurvesRelativeToTheOwnerTurnAndShiftWithIt)
{
    RunCode("::q_Objects[1].qm_Template.Position = {X = 1.0, Y = 2.0, Z = 3.0}\n"
            "::q_Objects[1].qm_Template.Orientation = {W = 0.70710678, X = 0.0, Y = 0.0, Z = 0.70710678};");
    const struct
    {
        const char* keys;
        // The end (10, 0, 0) turns into (0, -10, 0). Adding the template's (1, 2, 3) gives (1, -8,
        // 3); adding the world's (100, 0, 0) gives (100, -10, 0). "UseWorldPosition" alone changes
        // nothing.
        Vec3 position;
    } cases[] = {
        // The owner's template.
        // The quarter turn takes +X to -Y.
        {"UseAnimpathPosition = true", Vec3(1.0f, -8.0f, 3.0f)},
        // Its world placement (100, 0, 0), the same quarter turn.
        {"UseAnimpathPosition = true, UseWorldPosition = true", Vec3(100.0f, -10.0f, 0.0f)},
        {"UseWorldPosition = true", Vec3(10.0f, 0.0f, 0.0f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keys);
        CAnimPath& path = Path(Line(c.keys));
        Vec3 position;
        Quaternion orientation;
        path.GetPositionAndOrientation(1.0f, position, orientation);
        EXPECT_TRUE(VecNear(position, c.position, 1e-4f));
        const bool relative = std::string(c.keys).find("UseAnimpathPosition") != std::string::npos;
        // The last vertex's quarter turn is combined with the owner's, which makes a half turn
        // about Z. Both factors are equal, so this does not show the order of the product.
        EXPECT_TRUE(QuatNear(orientation, relative ? QuarterTurnZ * QuarterTurnZ : QuarterTurnZ, 1e-4f));
    }
}

TEST_F(AnimPathTest, SpeedCurveReshapesProgressAndIsClampedWithAWarning)
{
    // y = 3t - 1.
    CAnimPath& path = Path(Line("Speed = \"<curve><node position='(0,-1)'/><node position='(1,2)'/></curve>\""));
    ASSERT_TRUE(path.GetSpeedCurve());
    const struct
    {
        float t;
        // The reshaped progress times the length 10. At t = 0.5 the curve gives 0.5 and x is 5; at
        // 0.1 it gives -0.7, clamped to 0; at 0.9 it gives 1.7, clamped to 1.
        float x;
        // The warning carries the value before the clamp. Null means that nothing at all may be
        // logged.
        const char* warning;
    } cases[] = {
        {0.5f, 5.0f, nullptr},
        {0.1f, 0.0f, "Warning. Curve Speed out if range. < 0 owner -0.70\n"},
        {0.9f, 10.0f, "Warning. Curve Speed out if range. > 1 owner 1.70\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.t);
        // Clears the log, so that the count and the last line below belong to this evaluation.
        m_log.m_lines.clear();
        Vec3 position;
        Quaternion orientation;
        path.GetPositionAndOrientation(c.t, position, orientation);
        EXPECT_NEAR(position.x, c.x, 1e-3f);
        if (c.warning)
        {
            EXPECT_EQ(m_log.Count(c.warning), 1);
            EXPECT_EQ(m_log.m_lines.back().priority, LOG_WARNING);
        }
        else
            EXPECT_TRUE(m_log.m_lines.empty());
    }
    // An empty text: no speed curve.
    RunCode("::q_NoSpeed <- {Speed = \"\"};");
    // The path still has its first curve here, so the call has to drop that one as well as make no
    // new one.
    path.CreateSpeed(GSquirrel.m_rootTable.GetSubElement("q_NoSpeed"));
    EXPECT_FALSE(path.GetSpeedCurve());
}

TEST_F(AnimPathTest, SelectedMeshWithoutASystemMovesNothing)
{
    CMoveAgent& agent = AddAgent(2);
    AddObject(2, "walker");
    // An empty name in the template leaves the mode off.
    CAnimPath& path = Path(Line("UseSelectedMesh = \"\""));
    EXPECT_EQ(path.GetFlags() & CAnimPath::FLAG_SELECTED_MESH, 0u);
    path.AddControlledObject(2, 0, nullptr, CScriptObject());
    // Unlike the template key, this call turns the mode on even for an empty name. It also looks
    // for the mesh of the record already there, hence the first message.
    path.UseSelectedMesh(String(""));
    EXPECT_NE(path.GetFlags() & CAnimPath::FLAG_SELECTED_MESH, 0u);
    EXPECT_EQ(m_log.Count("AnimPath owner, no physic system\n"), 1);
    // With the mode on, adding an object searches too. The entity id 7 given here is not kept: the
    // record stays, with entity 0.
    path.AddControlledObject(2, 7, nullptr, CScriptObject());
    EXPECT_EQ(m_log.Count("AnimPath owner, no physic system\n"), 2);
    ASSERT_EQ(path.GetControlledObjects().Count(), 2u);
    EXPECT_EQ(path.GetControlledObjects()[1].m_entityId, 0u);
    // Object 2 has an agent that would otherwise go to (10, 0, 0). In this mode a record without
    // an entity is not moved through its agent instead.
    path.SetProgress(1.0f, true, false);
    EXPECT_EQ(agent.GetPosition(), Vec3::ZERO);
}

TEST_F(AnimPathTest, VelocityModeWithoutObjectsCompletesOnTheStepThatReachesTheTarget)
{
    CAnimPath& path = Path(Line("UseVelocity = true, Duration = 0.0"));
    ClearCalls();
    // No physics step this frame: progress moves, nothing completes.
    World().m_physicsWorld.m_simulatedTime = 0.0f;
    // With duration 0 a single update covers the whole way, however small dt is.
    path.Update(0.01f);
    EXPECT_EQ(path.GetProgress(), 1.0f);
    EXPECT_TRUE(Calls().empty());
    World().m_physicsWorld.m_simulatedTime = 1.0f / 60.0f;
    // Progress is already at the target. What differs from the update before is the simulated time
    // above zero, which lets the path complete.
    path.Update(0.01f);
    EXPECT_EQ(Calls(), std::vector<std::string>({"owner OnPathCompleted", "owner Deactivate"}));
    EXPECT_TRUE(path.IsTargetReached());
    World().m_physicsWorld.m_simulatedTime = 0.0f;
}

TEST_F(AnimPathTest, EventsFollowProgressInProgressUnits)
{
    // The scheduled events are one static list for all handlers, so the checks below count from
    // what it already holds.
    const uint32_t before = CAnimationEventsHandler::GetScheduledEvents().Count();
    // An empty event list creates no handler.
    EXPECT_EQ(Path(Line("AnimEvents = []")).GetEventsHandler(), nullptr);
    const int id = Line("Duration = 1.0, AnimEvents = [{time = 0.5}, {time = 0.8, ForceOnDeactivation = true}]");
    CAnimPath& path = Path(id);
    const CAnimationEventsHandler* handler = path.GetEventsHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetReceiverId(), 1);
    EXPECT_EQ(handler->GetEntityId(), 0u);
    EXPECT_EQ(handler->GetNode(), nullptr);
    // The handler's length is the full range of progress, so an event time of 0.5 means halfway
    // along the path.
    EXPECT_EQ(handler->GetLength(), 1.0f);
    ASSERT_NE(handler->GetContainer(), nullptr);
    EXPECT_FALSE(handler->GetContainer()->IsShared());
    EXPECT_EQ(handler->GetContainer()->GetAnimLen(), 1.0f);
    EXPECT_EQ(handler->GetContainer()->GetEvents().Count(), 2u);

    // An advance past 0.5 schedules the first for the owner id.
    CAnimPathManager::Activate(id);
    // Progress goes from 0 to 0.6, across the event at 0.5 and short of the one at 0.8, so exactly
    // one is added.
    path.Update(0.6f);
    // A reference to the static list, so the checks after the deactivation see its new entries
    // without asking again.
    const auto& scheduled = CAnimationEventsHandler::GetScheduledEvents();
    ASSERT_EQ(scheduled.Count(), before + 1);
    EXPECT_EQ(scheduled.Back().m_receiverId, 1);
    EXPECT_EQ(scheduled.Back().m_event->m_time, 0.5f);
    // Deactivation forces the second, to the receiver set meanwhile.
    path.SetEventsReceiverId(42);
    CAnimPathManager::Deactivate(id);
    // Progress never reached 0.8; the event is scheduled because of its "ForceOnDeactivation".
    ASSERT_EQ(scheduled.Count(), before + 2);
    EXPECT_EQ(scheduled.Back().m_receiverId, 42);
    EXPECT_EQ(scheduled.Back().m_event->m_time, 0.8f);
    // Deleting the path leaves nothing pointing into its container.
    const CAnimationEventsContainer* container = handler->GetContainer();
    // The fixture still has this id in its list, but asks the registry for the path before
    // deleting it at the end, so the path is not deleted twice.
    CAnimPathManager::Delete(id);
    for (const auto& event : CAnimationEventsHandler::GetScheduledEvents())
        EXPECT_NE(event.m_container, container);
}
} // namespace
