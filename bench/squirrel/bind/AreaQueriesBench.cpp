// QPhysic's area queries over 2,000 NPC agents and 5,000 map objects,
// interleaved with brute-force peers: EffectActors (2D, range 3) through the
// agents manager's X-sorted list against a walk of every agent with the same
// test, and FindObjectsInRange (2 to 6 m) through the list and the entities
// map against a walk of every agent and every map object. Both sides call
// the same script counter for each find and first report the same count.
#include "bench/squirrel/host/BenchScriptHost.h"
#include "bench/support/PeerPair.h"
#include "core/math/Random.h"
#include "engine/movement/AgentsManager.h"
#include "engine/movement/MoveAgent.h"
#include "engine/world/Entity.h"
#include "engine/world/EntitiesMap.h"
#include "squirrel/bind/AreaQueries.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/SquirrelVM.h"
#include "src/pathlib/PathfindManager.h"
#include "tests/support/PointMapObject.h"
#include "tests/support/TestWorld.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Times two area queries, each against a hand-written walk that must find the same things. The
// first benchmark to run builds one scene and the other reuses it, so both share the same agents,
// objects and script counter. A query or walk calls the counter once for each find around the four
// Points, then ends in Found, which returns the total and sets it back to 0. Each benchmark
// compares the two totals before it times anything.
constexpr int Agents = 2000;
constexpr int Objects = 5000;
constexpr float Half = 100.0f; // the scene spans -Half..Half on x and y

// Members are destroyed in reverse order: the script counter first, then the objects and the
// agents, and the world last.
struct SScene
{
    std::unique_ptr<CTestWorld> m_world;
    std::vector<std::unique_ptr<CMoveAgent>> m_agents;
    std::vector<std::unique_ptr<CPointMapObject>> m_objects;
    std::vector<CEntity*> m_entities;
    CScriptObject m_counter;
};

CScriptObject Root()
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    sq_pushroottable(vm);
    CScriptObject root = CScriptObject::CopyFromStack(-1);
    sq_poptop(vm);
    return root;
}

void RunInRoot(const char* code)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    // A failed compile leaves nothing on the stack, so this return needs no pop.
    if (sq_compilebuffer(vm, code, static_cast<SQInteger>(std::strlen(code)), "bench", SQFalse) < 0)
        return;
    sq_pushroottable(vm);
    // The root table is the call's one argument, `this`. The call removes it and leaves the
    // closure, which the last pop takes off.
    sq_call(vm, 1, SQFalse, SQFalse);
    sq_poptop(vm);
}

SScene& Scene()
{
    // The world doubles as the mark that the scene is built: later calls return here and register
    // nothing twice.
    static SScene scene;
    if (scene.m_world)
        return scene;
    BenchOpenScriptHost();
    scene.m_world = std::make_unique<CTestWorld>();
    // The seed is set before the first draw, so each run places the agents and objects alike.
    GRand.RandomInit(5);
    Vec3 corners[] = {Vec3(-Half, -Half, -5.0f), Vec3(Half, Half, 5.0f)};
    GPathfindManager.GetNavmesh()->GetNavmesh().SetGeometry(corners, 2, nullptr, 0);
    GAgentsManager.m_entitiesMap.Initialize();
    for (int i = 0; i < Agents; ++i)
    {
        scene.m_agents.push_back(std::make_unique<CMoveAgent>(1000 + i, 5u));
        CMoveAgent& agent = *scene.m_agents.back();
        agent.SetRadius(0.5f);
        agent.SetHeight(2.0f);
        // A draw from 0 to 1 is stretched to -Half..Half: 0.75 gives 0.5 and then 50.
        agent.m_position = Vec3((GRand.Random() * 2.0f - 1.0f) * Half, (GRand.Random() * 2.0f - 1.0f) * Half, 0.0f);
        // The manager's list is sorted by X, so the agent is taken out and put in again once its
        // position is set; its place in the list would otherwise not follow the new X.
        GAgentsManager.RemoveAgent(&agent);
        GAgentsManager.InsertAgent(&agent);
        (*scene.m_world)->AttachAgent(&agent);
    }
    for (int i = 0; i < Objects; ++i)
    {
        CEntity* entity = CEntity::CreateDummyEntity();
        const Vec3 at((GRand.Random() * 2.0f - 1.0f) * Half, (GRand.Random() * 2.0f - 1.0f) * Half, 1.0f);
        entity->SetLocalPosition(at);
        scene.m_entities.push_back(entity);
        scene.m_objects.push_back(std::make_unique<CPointMapObject>(entity, at));
        GAgentsManager.m_entitiesMap.RegisterObject(scene.m_objects.back().get());
    }
    // The counter takes any number of arguments because EffectActors' finds pass one and
    // FindObjectsInRange's pass four.
    RunInRoot("::q_found <- 0; function CountFound(...) { ::q_found++; }");
    scene.m_counter = Root().GetSubElement("CountFound");
    return scene;
}

// Reading also resets, so each pass must end here exactly once; a pass that skipped it would add
// its finds to the next one's count.
int Found()
{
    CScriptObject root = Root();
    const int found = root.GetSubElement("q_found").GetInt();
    root.Set("q_found", 0);
    return found;
}

const Vec3 Points[] = {{0.0f, 0.0f, 0.0f}, {40.0f, -30.0f, 0.0f}, {-75.0f, 60.0f, 0.0f}, {10.0f, 90.0f, 0.0f}};

int EffectActorsIndexed(SScene& scene)
{
    for (const Vec3& p : Points)
        SquirrelBind::CPhysicsManager::EffectActors(scene.m_counter, 0, p.x, p.y, p.z, 3.0f);
    return Found();
}

int EffectActorsBruteForce(SScene& scene)
{
    for (const Vec3& p : Points)
        for (const auto& agent : scene.m_agents)
        {
            const Vec3& a = agent->GetPosition();
            const float dx = a.x - p.x, dy = a.y - p.y;
            // The agent's own radius widens the range: 0.5 + 3 = 3.5, compared squared as 12.25.
            // An agent off by (3, 1.5) gives 11.25 and counts; one off by (3, 2) gives 13 and does
            // not.
            const float reach = agent->GetRadius() + 3.0f;
            // Height is a window from 0.5 below the point to 2.5 above it, apart from the flat
            // distance. The scene's agents and points are all at z 0, so they pass it.
            if (a.z >= p.z - 0.5f && a.z <= p.z + 2.5f && dx * dx + dy * dy <= reach * reach)
                CScriptCallObject(scene.m_counter).Call().Argument(agent->GetId());
        }
    return Found();
}

int FindIndexed(SScene& scene)
{
    // The count is not reset between points, so something near two of them would count twice, here
    // and in the walk alike.
    for (const Vec3& p : Points)
        SquirrelBind::CPhysicsManager::FindObjectsInRange(scene.m_counter, p.x, p.y, 1.0f, 2.0f, 6.0f, 0xFFFFFFFFu);
    return Found();
}

int FindBruteForce(SScene& scene)
{
    for (const Vec3& p : Points)
    {
        const Vec3 centre(p.x, p.y, 1.0f);
        for (const auto& agent : scene.m_agents)
        {
            const Vec3& a = agent->GetPosition();
            // The agent is measured from 1 above its position, half the height of 2 set in Scene.
            // That puts it level with the centre at z 1, so d.z is 0.
            const Vec3 d = Vec3(a.x, a.y, a.z + 1.0f) - centre;
            const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
            // The ring from 2 to 6 is tested on squares, 4 to 36, both ends included: an offset of
            // (3, 4) gives 25 and counts, while (1, 1) gives 2 and is too near.
            if (std::fabs(a.x - centre.x) <= 6.0f && std::fabs(a.y - centre.y) <= 6.0f && sq >= 4.0f && sq <= 36.0f)
                CScriptCallObject(scene.m_counter)
                    .Call()
                    .Argument(0)
                    .Argument(agent->GetId())
                    .Argument(-1)
                    .Argument(-1);
        }
        for (const auto& object : scene.m_objects)
        {
            const Box box = object->InternalGetBBox();
            // Boxes wholly outside the 12-wide cube around the centre are dropped first; one that
            // just touches its face goes on to the distance test.
            if (box.max.x < centre.x - 6.0f || box.min.x > centre.x + 6.0f || box.max.y < centre.y - 6.0f ||
                box.min.y > centre.y + 6.0f || box.max.z < centre.z - 6.0f || box.min.z > centre.z + 6.0f)
                continue;
            const Vec3 d = object->m_entity->GetCenterOfMass() - centre;
            const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
            // The distance is taken to the centre of mass, not the box, so an object whose box
            // reaches into the ring can still be left out.
            if (sq >= 4.0f && sq <= 36.0f)
                CScriptCallObject(scene.m_counter)
                    .Call()
                    .Argument(1)
                    .Argument(-1)
                    .Argument(object->m_entity->GetId())
                    .Argument(-1);
        }
    }
    return Found();
}

void BM_EffectActors(benchmark::State& state)
{
    SScene& scene = Scene();
    const int indexed = EffectActorsIndexed(scene);
    // Two counts of 0 would agree without proving anything, so at least one find is required.
    if (!PeerPair::SameResult(state, indexed > 0 && indexed == EffectActorsBruteForce(scene), "the agents touched"))
        return;
    PeerPair::Run(
        state, [&] { benchmark::DoNotOptimize(EffectActorsIndexed(scene)); },
        [&] { benchmark::DoNotOptimize(EffectActorsBruteForce(scene)); });
}

void BM_FindObjectsInRange(benchmark::State& state)
{
    SScene& scene = Scene();
    const int indexed = FindIndexed(scene);
    if (!PeerPair::SameResult(state, indexed > 0 && indexed == FindBruteForce(scene), "the agents and objects found"))
        return;
    PeerPair::Run(
        state, [&] { benchmark::DoNotOptimize(FindIndexed(scene)); },
        [&] { benchmark::DoNotOptimize(FindBruteForce(scene)); });
}
} // namespace

BENCHMARK(BM_EffectActors);
BENCHMARK(BM_FindObjectsInRange);
