// The animated path registry over the real script host and a test world:
// ids, activation and deactivation that happen once, deletion after a
// deactivation, unknown ids, the setters that only store, the curve queries,
// and the per-tick walk with callbacks that activate, deactivate and delete
// paths (the sanitizer build runs these too).
#include "engine/animation/AnimPathManager.h"
#include "engine/animation/AnimationEvents.h"
#include "tests/engine/animation/AnimPathTestSupport.h"
#include "tests/engine/reflection/CurveTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
class AnimPathManagerTest : public CAnimPathWorldTest
{
protected:
    // The base fixture comes first, since objects can be added only once its world exists. The
    // names p1 to p3 matter: the recorded calls start with them, and script handlers are
    // registered under them in ::q_OnEvent.
    void SetUp() override
    {
        CAnimPathWorldTest::SetUp();
        for (int id : {1, 2, 3})
            AddObject(id, "p" + std::to_string(id));
    }
    // A path of the owner from (0, 0, 0) to (10, 0, 0) with the template's
    // other keys.
    int Line(int owner, const std::string& keys = "Duration = 1.0")
    {
        // The extra keys are pasted into a script table literal, so they must be valid script,
        // separated by commas.
        return Make(owner, "{Verts = " + Verts(Vec3::ZERO, Vec3(10.0f, 0.0f, 0.0f)) + ", " + keys + "}");
    }
    // The exact text of the manager's log line, shared by the test that expects it for unknown ids
    // and the one that expects none.
    const char* const NotFoundLine = "CAnimPathManager animpath not found\n";
};

TEST_F(AnimPathManagerTest, IdsCountUpAndAreNeverHandedOutAgain)
{
    const int first = Line(1);
    EXPECT_GE(first, 1);
    const int second = Line(2);
    EXPECT_EQ(second, first + 1);
    // Deletes the newest path on purpose: a scheme that takes the highest living id plus one would
    // hand this id out again, while the counter moves on to second + 1.
    CAnimPathManager::Delete(second);
    EXPECT_EQ(CAnimPathManager::GetAnimPath(second), nullptr);
    EXPECT_EQ(Line(3), second + 1);
    CAnimPath* path = CAnimPathManager::GetAnimPath(first);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetOwnerId(), 1);
    EXPECT_FALSE(path->IsActive());
    EXPECT_FALSE(CAnimPathManager::IsActive(path));
}

TEST_F(AnimPathManagerTest, ActivationAndDeactivationHappenOnce)
{
    const int id = Line(1, "Duration = 1.0, EnablePathStartEvents = true, "
                           "AnimEvents = [{time = 0.9, ForceOnDeactivation = true}]");
    // The reference stays good through the test because the path is only deactivated, never
    // deleted.
    CAnimPath& path = *CAnimPathManager::GetAnimPath(id);
    // The event list is shared by all paths, so the test compares against this starting count
    // instead of assuming an empty list.
    const uint32_t scheduled = CAnimationEventsHandler::GetScheduledEvents().Count();
    // Not active: Deactivate changes nothing.
    CAnimPathManager::AddControlledObject(id, 2, 0, nullptr, CScriptObject());
    CAnimPathManager::Deactivate(id);
    EXPECT_EQ(path.GetControlledObjects().Count(), 1u);
    // Null means the mark was never set: the early Deactivate neither marked the object nor
    // dropped it from the path.
    EXPECT_TRUE(PrivateValue(2, "_animPathControlledRecently").IsNull());
    EXPECT_EQ(CAnimationEventsHandler::GetScheduledEvents().Count(), scheduled);
    // Active once: one start event.
    CAnimPathManager::Activate(id);
    // The second call must find the path active and do nothing, or a second start event would be
    // recorded and the active count would be off.
    CAnimPathManager::Activate(id);
    EXPECT_EQ(Calls(), std::vector<std::string>({"p1 OnPathStarted"}));
    EXPECT_TRUE(path.IsActive());
    EXPECT_EQ(CAnimPathManager::GetActiveCount(), 1);
    // Deactivated once: one forced event, the object marked and forgotten.
    CAnimPathManager::Deactivate(id);
    CAnimPathManager::Deactivate(id);
    EXPECT_FALSE(path.IsActive());
    EXPECT_EQ(CAnimPathManager::GetActiveCount(), 0);
    EXPECT_TRUE(path.GetControlledObjects().Empty());
    EXPECT_EQ(PrivateValue(2, "_animPathControlledRecently").GetInt(), 1);
    // The event sits at 0.9 while the path never left 0, so it was scheduled by the deactivation,
    // not by being passed. The second Deactivate adds no further one.
    EXPECT_EQ(CAnimationEventsHandler::GetScheduledEvents().Count(), scheduled + 1);
    // An inactive path is not advanced.
    CAnimPathManager::Update(0.5f);
    EXPECT_EQ(path.GetProgress(), 0.0f);
}

TEST_F(AnimPathManagerTest, DeleteDeactivatesFirst)
{
    const int id = Line(1);
    CAnimPathManager::AddControlledObject(id, 2, 0, nullptr, CScriptObject());
    CAnimPathManager::Activate(id);
    // Taken just before the deletion, so the check holds whatever else is registered.
    const int count = CAnimPathManager::GetPathsCount();
    CAnimPathManager::Delete(id);
    // The object carries the mark that Deactivate leaves, which shows that Delete went through
    // deactivation although the test never called it.
    EXPECT_EQ(PrivateValue(2, "_animPathControlledRecently").GetInt(), 1);
    EXPECT_EQ(CAnimPathManager::GetActiveCount(), 0);
    EXPECT_EQ(CAnimPathManager::GetPathsCount(), count - 1);
    EXPECT_EQ(CAnimPathManager::GetAnimPath(id), nullptr);
    CAnimPathManager::Update(0.5f); // nothing left to advance
    // The walk must not look up the deleted id either: a stale entry in the active list would show
    // up here as a log line.
    EXPECT_EQ(m_log.Count(NotFoundLine), 0);
}

TEST_F(AnimPathManagerTest, UnknownIdsAreLoggedAndGettersAnswerTheirDefaults)
{
    // The next id to be handed out, so no path can have it yet. The test creates none, which keeps
    // it unknown to the end.
    const int unknown = CAnimPathManager::m_nextId;
    CScriptObject vector = CScriptObject::CreateTable();
    // A recognisable value, so the check after the loop can tell whether a failed call wrote to
    // the table it was given.
    vector.Set("X", 5.0f);
    CScriptObject quaternion = CScriptObject::CreateTable();
    const struct
    {
        const char* name;
        // The comma operator lets calls without a result share this type: the call runs, then 0 is
        // returned. The getters return their real answer: -1 for duration, time and target, 0 for
        // the nearest point and the last vertex.
        std::function<float()> call; // the answer, or 0 for none
        float expected;
    } calls[] = {
        {"Delete", [&] { return CAnimPathManager::Delete(unknown), 0.0f; }, 0.0f},
        {"Activate", [&] { return CAnimPathManager::Activate(unknown), 0.0f; }, 0.0f},
        {"Deactivate", [&] { return CAnimPathManager::Deactivate(unknown), 0.0f; }, 0.0f},
        {"CreatePath", [&] { return CAnimPathManager::CreatePath(unknown, vector), 0.0f; }, 0.0f},
        {"CreateSpeed", [&] { return CAnimPathManager::CreateSpeed(unknown, vector), 0.0f; }, 0.0f},
        {"ClearControlledObjects", [&] { return CAnimPathManager::ClearControlledObjects(unknown), 0.0f; }, 0.0f},
        {"AddControlledObject",
         [&] { return CAnimPathManager::AddControlledObject(unknown, 2, 0, nullptr, vector), 0.0f; }, 0.0f},
        {"RemoveControlledObject", [&] { return CAnimPathManager::RemoveControlledObject(unknown, 2), 0.0f; }, 0.0f},
        {"SetProgress", [&] { return CAnimPathManager::SetProgress(unknown, 0.5f, true, false), 0.0f; }, 0.0f},
        {"GetCurrentPositionAndOrientation",
         [&] { return CAnimPathManager::GetCurrentPositionAndOrientation(unknown, vector, quaternion), 0.0f; }, 0.0f},
        {"SetDuration", [&] { return CAnimPathManager::SetDuration(unknown, 2.0f), 0.0f; }, 0.0f},
        {"SetTime", [&] { return CAnimPathManager::SetTime(unknown, 0.5f), 0.0f; }, 0.0f},
        {"SetTarget", [&] { return CAnimPathManager::SetTarget(unknown, 0.5f), 0.0f; }, 0.0f},
        {"UseSelectedMesh", [&] { return CAnimPathManager::UseSelectedMesh(unknown, String("a")), 0.0f; }, 0.0f},
        {"SetEventsReceiverId", [&] { return CAnimPathManager::SetEventsReceiverId(unknown, 3), 0.0f; }, 0.0f},
        {"GetDuration", [&] { return CAnimPathManager::GetDuration(unknown); }, -1.0f},
        {"GetTime", [&] { return CAnimPathManager::GetTime(unknown); }, -1.0f},
        {"GetTarget", [&] { return CAnimPathManager::GetTarget(unknown); }, -1.0f},
        {"GetDeltaFromNearestPoint3D", [&] { return CAnimPathManager::GetDeltaFromNearestPoint3D(unknown, 1, 2, 3); },
         0.0f},
        {"GetLastVertPosition", [&] { return CAnimPathManager::GetLastVertPosition(unknown).Length(); }, 0.0f},
    };
    for (const auto& c : calls)
    {
        SCOPED_TRACE(c.name);
        // Cleared for each call, so the size check below means exactly one line for this call,
        // neither silence nor a repeat.
        m_log.m_lines.clear();
        EXPECT_EQ(c.call(), c.expected);
        ASSERT_EQ(m_log.m_lines.size(), 1u);
        EXPECT_EQ(m_log.m_lines[0].text, NotFoundLine);
        EXPECT_EQ(m_log.m_lines[0].priority, LOG_ERROR);
        EXPECT_EQ(m_log.m_lines[0].channel, "");
    }
    // Still 5 in X, with the absent Y and Z read as 0: GetCurrentPositionAndOrientation left its
    // output alone for the unknown id.
    EXPECT_EQ(vector.GetVector(), Vec3(5.0f, 0.0f, 0.0f));
    EXPECT_TRUE(Calls().empty());
    m_log.m_lines.clear();
    // The one lookup that stays silent for an unknown id, so it can be used to ask whether a path
    // still exists, as the tests below do.
    EXPECT_EQ(CAnimPathManager::GetAnimPath(unknown), nullptr);
    EXPECT_TRUE(m_log.m_lines.empty());
    // Failed calls, CreatePath among them, use up no id.
    EXPECT_EQ(CAnimPathManager::m_nextId, unknown);
}

TEST_F(AnimPathManagerTest, SettersOnlyStoreUntilTheNextMove)
{
    // Object 2 gets an agent so that its position shows when the path really moves it.
    CMoveAgent& agent = AddAgent(2);
    const int id = Line(1);
    CAnimPathManager::AddControlledObject(id, 2, 0, nullptr, CScriptObject());
    CAnimPathManager::SetTime(id, 0.5f);
    CAnimPathManager::SetTarget(id, 0.75f);
    CAnimPathManager::SetDuration(id, 4.0f);
    EXPECT_EQ(CAnimPathManager::GetTime(id), 0.5f);
    EXPECT_EQ(CAnimPathManager::GetTarget(id), 0.75f);
    EXPECT_EQ(CAnimPathManager::GetDuration(id), 4.0f);
    // The time already says halfway, yet the object has not moved: storing a time does not place
    // the controlled objects.
    EXPECT_EQ(agent.GetPosition(), Vec3::ZERO);
    // The next advance starts from the stored values: 0.5 + 1 / 4.
    CAnimPathManager::Activate(id);
    // One second of a four-second duration adds 0.25 to the stored 0.5. That reaches the stored
    // target of 0.75, and on the line of length 10 it puts the agent at X = 7.5.
    CAnimPathManager::Update(1.0f);
    EXPECT_EQ(CAnimPathManager::GetTime(id), 0.75f);
    EXPECT_TRUE(VecNear(agent.GetPosition(), Vec3(7.5f, 0.0f, 0.0f), 1e-4f));
}

TEST_F(AnimPathManagerTest, CurveQueriesAnswerFromThePositionCurve)
{
    const Vec3 a(1.0f, 0.0f, 0.0f), b(1.0f, 4.0f, 0.0f), c(5.0f, 4.0f, 0.0f);
    const std::string verts = "[" + Vert(a) + ", " + Vert(b) + ", " + Vert(c) + "]";
    // The same three vertices under different loop keys. Loop alone closes the curve, so it ends
    // where it began; RestartOnLoop leaves it open, and the last vertex stays c.
    const struct
    {
        const char* keys;
        Vec3 last;
    } cases[] = {
        {"", c},
        {"Loop = true", a}, // closed: the first vertex again
        {"Loop = true, RestartOnLoop = true", c},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.keys);
        EXPECT_EQ(CAnimPathManager::GetLastVertPosition(Make(1, "{Verts = " + verts + ", " + k.keys + "}")), k.last);
    }
    // With one vertex both queries answer zero: the last position is the zero vector, not the
    // vertex at (1, 4, 0).
    const int single = Make(1, "{Verts = [" + Vert(b) + "]}");
    EXPECT_EQ(CAnimPathManager::GetLastVertPosition(single), Vec3::ZERO);
    EXPECT_EQ(CAnimPathManager::GetDeltaFromNearestPoint3D(single, 1.0f, 4.0f, 0.0f), 0.0f);

    const int line = Line(1);
    // The answer is a fraction of the path, not a distance: the nearest point to (2.5, 3, 0) is
    // (2.5, 0, 0), a quarter of the way along the line of 10, while the distance would be 3.
    EXPECT_NEAR(CAnimPathManager::GetDeltaFromNearestPoint3D(line, 2.5f, 3.0f, 0.0f), 0.25f, 0.01f);
    // The current place into a script vector and quaternion, in place.
    CAnimPathManager::SetTime(line, 0.5f);
    // Both tables start with zeros, W included, so the identity rotation expected below can only
    // come from a write.
    RunCode("::q_Where <- {X = 0.0, Y = 0.0, Z = 0.0}\n::q_Turn <- {W = 0.0, X = 0.0, Y = 0.0, Z = 0.0};");
    CScriptObject where = GSquirrel.m_rootTable.GetSubElement("q_Where");
    CScriptObject turn = GSquirrel.m_rootTable.GetSubElement("q_Turn");
    CAnimPathManager::GetCurrentPositionAndOrientation(line, where, turn);
    // Fetched again from the root table, to show that the script's own tables were filled and not
    // a copy held on this side.
    EXPECT_TRUE(VecNear(GSquirrel.m_rootTable.GetSubElement("q_Where").GetVector(), Vec3(5.0f, 0.0f, 0.0f), 1e-4f));
    EXPECT_TRUE(QuatNear(GSquirrel.m_rootTable.GetSubElement("q_Turn").GetQuaternion(), Quaternion::Identity(), 1e-4f));
}

// Callbacks run by the walk: completions and loop restarts that delete,
// deactivate or activate paths. p1 and p2's paths are left at their target
// and complete at every tick; p3's loops, with start events. The walk's
// order is not fixed, so each tick's record is compared sorted.
TEST_F(AnimPathManagerTest, TheWalkSkipsDeletedPathsAndAdvancesTheOnesItCopied)
{
    using TCalls = std::vector<std::string>;
    // Each row gives the handlers, the owners whose paths are activated, the sorted calls of each
    // tick and the owners whose paths survive. In the last row, p3's single start event in the
    // first tick comes from its activation; a second one there would mean the walk had advanced it
    // in the same tick.
    const struct
    {
        const char* name;
        const char* handlers; // run with the ids in ::q_P1, ::q_P2, ::q_P3 once the paths are active
        std::vector<int> active;
        // An empty entry is a check too: that tick must record no call, because the paths were
        // deleted or deactivated the tick before.
        std::vector<TCalls> ticks;
        std::vector<int> alive; // owners whose paths are registered at the end
    } cases[] = {
        {"deleted by its own completion",
         "::q_OnEvent.p1 <- function(e) { DeletePath(::q_P1); }",
         {1, 2},
         {{"p1 Deactivate", "p1 OnPathCompleted", "p2 Deactivate", "p2 OnPathCompleted"},
          {"p2 Deactivate", "p2 OnPathCompleted"}},
         {2, 3}},
        {"deleted by its own loop restart",
         "::q_OnEvent.p3 <- function(e) { DeletePath(::q_P3); }",
         {3},
         {{"p3 OnPathStarted"}, {}},
         {1, 2}},
        {"deactivated ones are still advanced in the tick",
         "::q_OnEvent.p1 <- function(e) { DeactivatePath(::q_P2); }\n"
         "::q_OnEvent.p2 <- function(e) { DeactivatePath(::q_P1); }",
         {1, 2},
         {{"p1 Deactivate", "p1 OnPathCompleted", "p2 Deactivate", "p2 OnPathCompleted"}, {}},
         {1, 2, 3}},
        {"activated ones wait for the next tick",
         "::q_OnEvent.p1 <- function(e) { DeactivatePath(::q_P1); ActivatePath(::q_P3); }\n"
         "::q_OnEvent.p2 <- function(e) { DeactivatePath(::q_P2); }",
         {1, 2},
         {{"p1 Deactivate", "p1 OnPathCompleted", "p2 Deactivate", "p2 OnPathCompleted", "p3 OnPathStarted"},
          {"p3 OnPathStarted"}},
         {1, 2, 3}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Listed by owner, so the path of owner n is ids[n - 1]. A time already at 1 with a
        // duration of 0 makes each path finish again on each tick. All three are created for each
        // row, though only some are activated.
        const int ids[] = {Line(1, "Duration = 0.0, TimeProgress = 1.0"), Line(2, "Duration = 0.0, TimeProgress = 1.0"),
                           Line(3, "Duration = 0.0, TimeProgress = 1.0, Loop = true, EnablePathStartEvents = true")};
        // Activated before the handlers are installed: activating p3 sends a start event, which
        // would otherwise run its handler and delete the path before the first tick.
        for (int owner : c.active)
            CAnimPathManager::Activate(ids[owner - 1]);
        // The ids are known only at run time, so they go into script globals that the handlers
        // read when they run. Clearing the handler table keeps those of an earlier row out.
        RunCode("::q_P1 <- " + std::to_string(ids[0]) + "; ::q_P2 <- " + std::to_string(ids[1]) + "; ::q_P3 <- " +
                std::to_string(ids[2]) + "; ::q_OnEvent.clear();");
        RunCode(c.handlers);
        // Drops the start event that activating p3 recorded, so the first tick is compared on its
        // own calls only.
        ClearCalls();
        for (const TCalls& expected : c.ticks)
        {
            CAnimPathManager::Update(0.1f);
            TCalls calls = Calls();
            // The expected lists are written in sorted order as well; an unsorted row would fail
            // whatever the walk did.
            std::sort(calls.begin(), calls.end());
            EXPECT_EQ(calls, expected);
            ClearCalls();
        }
        std::vector<int> alive;
        for (int owner = 1; owner <= 3; ++owner)
            if (CAnimPathManager::GetAnimPath(ids[owner - 1]))
            {
                alive.push_back(owner);
                // Collecting the survivors also removes them, so the next row starts without
                // leftover paths. Whatever these deletions record is cleared before the next row.
                CAnimPathManager::Delete(ids[owner - 1]);
            }
        EXPECT_EQ(alive, c.alive);
        RunCode("::q_OnEvent.clear();");
        ClearCalls();
    }
    EXPECT_EQ(CAnimPathManager::GetActiveCount(), 0);

    // Each deletes the other: the first the walk meets completes, the other
    // is never advanced.
    const int p1 = Line(1, "Duration = 0.0, TimeProgress = 1.0");
    const int p2 = Line(2, "Duration = 0.0, TimeProgress = 1.0");
    RunCode("::q_OnEvent.p1 <- function(e) { DeletePath(" + std::to_string(p2) +
            "); }\n"
            "::q_OnEvent.p2 <- function(e) { DeletePath(" +
            std::to_string(p1) + "); }");
    CAnimPathManager::Activate(p1);
    CAnimPathManager::Activate(p2);
    CAnimPathManager::Update(0.1f);
    const bool firstWon = CAnimPathManager::GetAnimPath(p1) != nullptr;
    // Exactly one of the two must be left. Both would mean that a deletion was lost, none that the
    // deleted path was still advanced and its handler ran.
    EXPECT_NE(firstWon, CAnimPathManager::GetAnimPath(p2) != nullptr);
    const std::string winner = firstWon ? "p1" : "p2";
    // Not sorted, unlike above: only one path records anything, so its order is fixed, completion
    // before Deactivate. The loser leaves no call at all.
    EXPECT_EQ(Calls(), TCalls({winner + " OnPathCompleted", winner + " Deactivate"}));
}

TEST_F(AnimPathManagerTest, APathDeletedByItsCallbackOutsideTheWalkIsNotTouchedAgain)
{
    // A start event and progress set by a script call, each deleting the
    // path from inside.
    const int looping = Line(1, "Duration = 0.0, TimeProgress = 1.0, Loop = true, EnablePathStartEvents = true");
    // Installed before Activate, the reverse of the walk test, because here the start event itself
    // has to trigger the deletion.
    RunCode("::q_OnEvent.p1 <- function(e) { DeletePath(" + std::to_string(looping) + "); }");
    CAnimPathManager::Activate(looping); // deleted by its start event
    EXPECT_EQ(CAnimPathManager::GetAnimPath(looping), nullptr);
    EXPECT_EQ(Calls(), std::vector<std::string>({"p1 OnPathStarted"}));

    const int driven = Line(2, "Duration = 0.0, UseVelocity = true");
    RunCode("::q_OnEvent.p2 <- function(e) { DeletePath(" + std::to_string(driven) + "); }");
    // The simulated time is non-zero only around this call and is put back afterwards, so the
    // direct update further down does not run with it.
    World().m_physicsWorld.m_simulatedTime = 1.0f / 60.0f;
    CAnimPathManager::SetProgress(driven, 1.0f, false, false); // completes: no bodies to settle
    World().m_physicsWorld.m_simulatedTime = 0.0f;
    EXPECT_EQ(CAnimPathManager::GetAnimPath(driven), nullptr);
    // The record was not cleared after the first part, so its start event still leads the list.
    // The owner gets its Deactivate call although the handler has already deleted the path.
    EXPECT_EQ(Calls(), std::vector<std::string>({"p1 OnPathStarted", "p2 OnPathCompleted", "p2 Deactivate"}));

    // Advanced by a caller of its own, the path is deleted by its loop
    // restart: the restart does not go on.
    const int restarting = Line(3, "Duration = 0.0, TimeProgress = 1.0, Loop = true, EnablePathStartEvents = true");
    RunCode("::q_OnEvent.p3 <- function(e) { DeletePath(" + std::to_string(restarting) + "); }");
    ClearCalls();
    // Called on the path itself, which was never activated, so the manager's walk has no part in
    // this and cannot guard against the deletion. The pointer is not kept, and the check below
    // asks by id again.
    CAnimPathManager::GetAnimPath(restarting)->Update(0.1f);
    EXPECT_EQ(CAnimPathManager::GetAnimPath(restarting), nullptr);
    // One start event and nothing after it: the restart ended with the handler that deleted the
    // path.
    EXPECT_EQ(Calls(), std::vector<std::string>({"p3 OnPathStarted"}));
}
} // namespace
