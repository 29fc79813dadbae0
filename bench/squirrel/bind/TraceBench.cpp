// QPhysic.Trace from script, interleaved with its peer: a script loop casting
// 1000 rays down onto a level slab through the binding, each answering a new
// contact record whose hit height the loop reads (subject), against a native
// loop making the same 1000 casts on the physics world and reading the same
// height (peer). Both first give the same height.
#include "bench/squirrel/host/BenchScriptHost.h"
#include "bench/squirrel/bind/ScriptLoop.h"
#include "bench/support/PeerPair.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitBody.h"
#include "squirrel/host/SquirrelVM.h"
#include "tests/engine/physics/PhysicsEventsScene.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr int Casts = 1000;
constexpr unsigned LevelStaticMask = EPL_LevelStatic;

// The host and a physics world of one level slab (top at z = 0), made once.
void Scene()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    BenchOpenScriptHost();
    static CKitTestStart kit;
    kit.Start();
    static CRecordingPhysicsHost host;
    GPhysicsWorldHost.Install(host);
    static CPhysicsWorld world;
    world.Init();
    GPhysicsWorld = &world;
    SKitScene::AddOwned(world.m_world, new hkpBoxShape(hkVector4f(50, 50, 0.5f), 0.0f), hkVector4f(0, 0, -0.5f),
                        hkpMotion::MOTION_FIXED, 3, nullptr);
}

CScriptObject CompileLoop()
{
    Scene();
    HSQUIRRELVM vm = SquirrelVM::_VM;
    const char* source = "local z = 0.0; for (local i = 0; i < 1000; i++) { local x = (i % 40) - 20.0;"
                         " local hit = QPhysic.Trace(x, 1.0, 2.0, x, 1.0, -2.0, 8, false);"
                         " if (hit.Hit) z = CPhysicsContactInfo.HitPos(hit).Z; } return format(\"%.4f\", z);";
    sq_compilebuffer(vm, source, static_cast<SQInteger>(std::strlen(source)), "bench", SQFalse);
    CScriptObject loop = CScriptObject::CopyFromStack(-1);
    sq_poptop(vm);
    return loop;
}

std::string RunScript(const CScriptObject& loop) { return RunLoopForText(SquirrelVM::_VM, loop); }

std::string RunNative()
{
    float z = 0.0f;
    for (int i = 0; i < Casts; ++i)
    {
        const float x = static_cast<float>(i % 40) - 20.0f;
        CPhysicsContactInfo hit;
        GPhysicsWorld->Trace(Vec4(x, 1.0f, 2.0f, 0.0f), Vec4(x, 1.0f, -2.0f, 0.0f),
                             LevelStaticMask | EPL_LevelStaticObstacles, hit, false);
        if (hit.m_hit)
            z = hit.m_position.z;
    }
    char text[32];
    std::snprintf(text, sizeof(text), "%.4f", z);
    return text;
}

void BM_TraceFromScript(benchmark::State& state)
{
    const CScriptObject loop = CompileLoop();
    const std::string scripted = RunScript(loop);
    if (!PeerPair::SameResult(state, scripted != "failed" && scripted == RunNative(), "the last hit's height"))
        return;
    PeerPair::Run(
        state, [&] { benchmark::DoNotOptimize(RunScript(loop)); }, [&] { benchmark::DoNotOptimize(RunNative()); });
    state.SetItemsProcessed(state.iterations() * Casts);
}
} // namespace

BENCHMARK(BM_TraceFromScript);
