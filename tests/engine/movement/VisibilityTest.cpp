// A creature's senses over the movement fixture: who a visibility agent
// perceives by range, hearing, masks and a wall between the eyes, the order
// and repetition of its AGENT_SPOTTED (6) and AGENT_VANISHED (7) events, and
// the creature behaviour's ranges, registration and unlimited visibility.
#include "engine/movement/NPCMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "tests/engine/physics/PhysicsObjectScene.h"
#include "tests/engine/movement/MovementFixture.h"

namespace
{
// AgentEvent records the event's first extra argument too.
const char* const EventWithArgument = R"SQ(
function AgentEvent(id, event, ...) { ::RecordCall(format("%d %d %d", id, event, vargc > 0 ? vargv[0] : -1)); }
)SQ";

// Each test reads the script's event log: "1 6 2" means agent 1 was sent event 6 about agent 2,
// and a last number of -1 means the event carried no extra argument.
class Visibility : public Movement
{
protected:
    void SetUp() override
    {
        // The script runs after the base setup so that its AgentEvent is the definition in force
        // while the test runs.
        Movement::SetUp();
        ASSERT_TRUE(GSquirrel.RunCode(EventWithArgument));
    }
    void TearDown() override
    {
        // The wall bodies are held in the fixture's physics world, so they are removed before the
        // base fixture tears down.
        m_walls.Clear();
        Movement::TearDown();
    }

    // An NPC at position seeing with the ranges and masks.
    CNPCMoveBehavior& Creature(int id, const Vec3& position, float visibility = 20.0f, float hearing = 3.0f,
                               uint32_t mask = 1, uint32_t observe = 1)
    {
        // The cast is unchecked: it relies on agents spawned with 5 having a CNPCMoveBehavior.
        auto& creature = static_cast<CNPCMoveBehavior&>(*Spawned(id, 5, position).GetBehavior());
        creature.SetVisibilityRange(visibility, hearing);
        creature.SetVisibilityMask(mask);
        creature.SetVisibilityObserveMask(observe);
        return creature;
    }
    static CVisibilityAgent& Senses(CNPCMoveBehavior& creature) { return creature.GetVisibilityAgent(); }
    // A wall across Y = 3, 4 wide and 3 high, of the static level.
    void AddWall()
    {
        // The first vector holds half extents and the second the centre, so the box stands on Z =
        // 0 and spans Y 2.9 to 3.1, between an observer at the origin and a candidate at Y = 6.
        m_walls.AddBox(hkVector4f(2.0f, 0.1f, 1.5f), hkVector4f(0.0f, 3.0f, 1.5f), EPL_LevelStatic,
                       hkpMotion::MOTION_FIXED);
        m_walls.Frames(1);
    }
    // Built from the base fixture's world, which therefore has to exist by the time the members
    // are constructed, before SetUp runs.
    CSceneBodies m_walls{(*m_world)->m_physicsWorld};
};

TEST_F(Visibility, ACandidateIsPerceivedByRangeHearingMasksAndTheLineBetweenTheEyes)
{
    const struct
    {
        // Distance is measured to the edge of the candidate's body: 20.4 - 0.5 = 19.9 lies within
        // a range of 20, while 20.6 - 0.5 = 20.1 does not. Height counts too, so a candidate 25 up
        // is out of range although it is only 1 away on the ground. Within hearing the wall is
        // ignored: 6 is inside 8 but outside 3.
        const char* what;
        Vec3 at;
        float visibility, hearing;
        // The candidate's own mask, which has to share a bit with the observer's observe mask of
        // 1. With 2 the two give 1 & 2 = 0, and the candidate goes unseen even though the
        // observer's mask would meet the candidate's observe mask.
        uint32_t mask;
        bool wall, seen;
    } cases[] = {
        {"in range in the open", Vec3(0.0f, 6.0f, 0.0f), 20.0f, 3.0f, 1, false, true},
        {"both ranges 0", Vec3(0.0f, 1.0f, 0.0f), 0.0f, 0.0f, 1, false, false},
        {"within hearing behind a wall", Vec3(0.0f, 6.0f, 0.0f), 20.0f, 8.0f, 1, true, true},
        {"past hearing behind a wall", Vec3(0.0f, 6.0f, 0.0f), 20.0f, 3.0f, 1, true, false},
        {"hearing beyond visibility: no line test", Vec3(0.0f, 6.0f, 0.0f), 20.0f, 30.0f, 1, true, true},
        {"masks that do not meet", Vec3(0.0f, 1.0f, 0.0f), 20.0f, 3.0f, 2, false, false},
        {"the body's edge within range", Vec3(0.0f, 20.4f, 0.0f), 20.0f, 3.0f, 1, false, true},
        {"the body's edge out of range", Vec3(0.0f, 20.6f, 0.0f), 20.0f, 3.0f, 1, false, false},
        {"far above", Vec3(0.0f, 1.0f, 25.0f), 20.0f, 3.0f, 1, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.wall)
            AddWall();
        CNPCMoveBehavior& observer = Creature(1, Vec3(0.0f, 0.0f, 0.0f), c.visibility, c.hearing);
        Creature(2, c.at, 0.0f, 0.0f, c.mask); // radius 0.5
        // Drops whatever the spawning recorded, leaving only the events of the update below.
        GCalls.clear();
        Senses(observer).UpdateVisibility();
        EXPECT_EQ(GCalls, c.seen ? std::vector<std::string>{"1 6 2"} : std::vector<std::string>{});
        // Every case spawns ids 1 and 2 afresh, so the old pair and any wall must go first. The
        // observer reference is dead from here on.
        m_agents.clear();
        m_walls.Clear();
    }
}

TEST_F(Visibility, ChangesAreReportedOnceInAscendingIdOrder)
{
    CNPCMoveBehavior& observer = Creature(1, Vec3(0.0f, 0.0f, 0.0f));
    // Listed by X: 9 before 4.
    Creature(9, Vec3(-2.0f, 1.0f, 0.0f));
    CNPCMoveBehavior& four = Creature(4, Vec3(2.0f, 1.0f, 0.0f));
    CVisibilityAgent& senses = Senses(observer);
    senses.UpdateVisibility();
    EXPECT_EQ(GCalls, (std::vector<std::string>{"1 6 4", "1 6 9"}));

    GCalls.clear();
    senses.UpdateVisibility();
    // Agent 4 is already in the perceived set, so the notice adds nothing and sends no event.
    senses.NoticeAgentAppear(&Senses(four));
    EXPECT_EQ(GCalls, std::vector<std::string>{}) << "nothing changed";

    // Reset empties the set silently: the log then holds two spotted events and no vanished ones.
    senses.Reset();
    senses.UpdateVisibility();
    EXPECT_EQ(GCalls, (std::vector<std::string>{"1 6 4", "1 6 9"})) << "a reset set reports everything again";

    GCalls.clear();
    // Zero ranges clear the collision flag at once, but the perceived agents are reported as
    // vanished only by the next update.
    observer.SetVisibilityRange(0.0f, 0.0f);
    EXPECT_EQ(observer.GetAgent()->GetCollisionFlags() & COLLISION_USE_VISIBILITY, 0u);
    senses.UpdateVisibility();
    EXPECT_EQ(GCalls, (std::vector<std::string>{"1 7 4", "1 7 9"}));
    EXPECT_EQ(senses.GetPerceived().Count(), 0u);

    GCalls.clear();
    senses.NoticeAgentVanished(&Senses(four));
    EXPECT_EQ(GCalls, std::vector<std::string>{}) << "not perceived";
    // The observer's ranges are still 0 here, yet the agent is added and reported: a direct notice
    // does not go through the range test.
    senses.NoticeAgentAppear(&Senses(four));
    senses.NoticeAgentVanished(&Senses(four));
    EXPECT_EQ(GCalls, (std::vector<std::string>{"1 6 4", "1 7 4"}));
}

TEST_F(Visibility, MoreThanAThousandAgentsInViewAreAllPerceived)
{
    CNPCMoveBehavior& observer = Creature(1, Vec3(0.0f, 0.0f, 0.0f), 20.0f, 20.0f);
    // A grid of 30 columns and 37 rows, the last one partly filled. Its farthest corner is about
    // 10.5 from the observer, well inside both ranges, so each agent must be perceived.
    for (int i = 0; i < 1100; ++i)
        Creature(100 + i,
                 Vec3(static_cast<float>(i % 30) * 0.5f - 7.0f, static_cast<float>(i / 30) * 0.4f - 7.0f, 0.0f));
    Senses(observer).UpdateVisibility();
    EXPECT_EQ(Senses(observer).GetPerceived().Count(), 1100u);
    EXPECT_EQ(GCalls.size(), 1100u);
}

TEST_F(Visibility, AVanishedAgentLeavesTheSetOfTheSimplifiedUpdate)
{
    CNPCMoveBehavior& observer = Creature(1, Vec3(0.0f, 0.0f, 0.0f));
    CMoveAgent& other = Spawned(2, 5, Vec3(0.0f, 2.0f, 0.0f));
    other.Attach(m_world->Get());
    Creature(3, Vec3(0.0f, 3.0f, 0.0f)); // never in the world
    // This agent was spawned directly rather than through Creature, so its mask is set here to
    // meet the observer's.
    static_cast<CNPCMoveBehavior*>(other.GetBehavior())->SetVisibilityMask(1);
    Senses(observer).UpdateVisibility();
    GCalls.clear();
    // The full update perceived both agents, in the world or not. The simplified one drops agent
    // 3, which is not in the world, and keeps agent 2.
    Senses(observer).SimplifiedVisibilityUpdate();
    EXPECT_EQ(GCalls, std::vector<std::string>{"1 7 3"});
    EXPECT_EQ(Senses(observer).GetPerceived().Count(), 1u);
    other.Detach(m_world->Get());
}

TEST_F(Visibility, CreaturesRegisterOnceAndAgainAfterADetach)
{
    CMoveAgent& agent = Spawned(7, 5);
    auto& creature = static_cast<CNPCMoveBehavior&>(*agent.GetBehavior());
    GCalls.clear();
    // The second call finds the creature registered and records nothing. Detaching unregisters it,
    // and attaching registers it again without another OnSpawn.
    creature.OnSpawn();
    creature.OnSpawn();
    creature.OnDetach(m_world->Get());
    creature.OnAttach(m_world->Get());
    EXPECT_EQ(GCalls,
              (std::vector<std::string>{"NoticeNewCreature 7", "NoticeCreatureDeleted 7", "NoticeNewCreature 7"}));
    EXPECT_TRUE(creature.IsRegistered());
    GCalls.clear();
    // Destroys the agent while it is still registered, which must also take it off the manager's
    // list. Both references above are dead afterwards.
    m_agents.clear();
    EXPECT_EQ(GCalls, std::vector<std::string>{"NoticeCreatureDeleted 7"}) << "a creature the manager holds goes";
    EXPECT_EQ(GAgentsManager.GetCreatures().Count(), 0u);
}

TEST_F(Visibility, UnlimitedVisibilityPerceivesEveryRegisteredCreatureItsMasksAllow)
{
    CNPCMoveBehavior& far = Creature(2, Vec3(500.0f, 0.0f, 0.0f));
    Creature(3, Vec3(-500.0f, 0.0f, 0.0f), 20.0f, 3.0f, 4); // masks apart
    far.OnSpawn();
    CNPCMoveBehavior& observer = Creature(1, Vec3(0.0f, 0.0f, 0.0f));
    GCalls.clear();
    // Reports the creatures already registered right away, without an update: agent 2 is spotted
    // from 500 away, far past the default range of 20.
    observer.SetUnlimitedVisibility(true);
    EXPECT_EQ(observer.GetAgent()->GetCollisionFlags() & COLLISION_USE_VISIBILITY, 0u);
    // The new range is kept although the flag stays off, which is why the flag returns when
    // unlimited visibility ends.
    observer.SetVisibilityRange(10.0f, 0.0f);
    EXPECT_EQ(observer.GetAgent()->GetCollisionFlags() & COLLISION_USE_VISIBILITY, 0u) << "unlimited keeps it off";
    observer.OnSpawn(); // not yet registered: it does not notice itself
    CNPCMoveBehavior& late = Creature(4, Vec3(0.0f, 900.0f, 0.0f));
    late.OnSpawn();
    late.OnDetach(m_world->Get());
    // The order matters: the observer hears of agent 4 before the script is told of the new
    // creature, and loses it before the script is told of its deletion.
    EXPECT_EQ(GCalls, (std::vector<std::string>{"1 6 2", "NoticeNewCreature 1", "1 6 4", "NoticeNewCreature 4", "1 7 4",
                                                "NoticeCreatureDeleted 4"}));
    observer.SetUnlimitedVisibility(false);
    EXPECT_NE(observer.GetAgent()->GetCollisionFlags() & COLLISION_USE_VISIBILITY, 0u);
}
} // namespace
