#pragma once
// The NPC tests' fixture: the movement fixture with a step clock, a
// navigation mesh lent to GPathfindManager (a 40 × 40 plane from the origin
// unless a test gives another shape), GRand seeded, and NPC agents spawned
// and attached where they stand.
#include "core/math/Random.h"
#include "engine/movement/NPCMoveBehavior.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/PathfindManager.h"
#include "tests/engine/movement/MovementFixture.h"
#include "tests/engine/world/WorldStepClock.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <memory>

namespace
{
class NPCMovement : public Movement
{
protected:
    void SetUp() override
    {
        Movement::SetUp();
        GWorldHost.Install(m_clock);
        m_clock.m_delta = 0.1f;
        m_clock.m_gameTime = 1.0f;
        m_savedArea = GPathfindManager.m_area;
        UseMesh(NavmeshWriter::MakePlane(40, 40, 1.0f, 0.0f));
        GRand.RandomInit(7);
    }
    void TearDown() override
    {
        for (CMoveAgent* agent : m_attached)
            agent->Detach(m_world->Get());
        m_attached.clear();
        GPathfindManager.m_area = m_savedArea;
        GWorldHost.Uninstall(m_clock);
        Movement::TearDown();
    }

    void UseMesh(const NavmeshWriter::SShape& shape)
    {
        m_area = std::make_unique<PathLib::CAreaDescription>();
        NavmeshWriter::ApplyShape(shape, m_area->GetNavmesh());
        GPathfindManager.m_area = m_area.get();
    }

    // An NPC of radius 0.3 attached where it stands, facing +Y.
    CNPCMoveBehavior& NPC(int id, const Vec3& position)
    {
        CMoveAgent& agent = Spawned(id, 5, position);
        agent.SetRadius(0.3f);
        agent.Attach(m_world->Get());
        m_attached.push_back(&agent);
        return *static_cast<CNPCMoveBehavior*>(agent.GetBehavior());
    }

    // Puts the steering on a path of the points, as a finished request does.
    static void FollowPoints(CSteeringAgent& steering, std::initializer_list<Vec3> points)
    {
        steering.m_path.Clear();
        for (const Vec3& p : points)
            steering.m_path.PushBack(p);
        steering.m_destination = steering.m_path[steering.m_path.Count() - 1];
        steering.m_goalRadius = 0.0f;
        steering.m_nextFollowUpdate = 0.0f;
        steering.OnPathfindRequestDone();
    }

    CWorldStepClock m_clock;
    std::unique_ptr<PathLib::CAreaDescription> m_area;
    PathLib::CAreaDescription* m_savedArea = nullptr;
    std::vector<CMoveAgent*> m_attached;
};
} // namespace
