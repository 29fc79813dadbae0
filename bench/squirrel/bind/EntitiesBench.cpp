// The entities manager's script functions, each interleaved with its peer:
// a script loop calling CEntity.SetAlphaTest, or CEntity.GetBoundingBox, 1000
// times on a live mesh through the binding (subject) against the same loop
// over plain sq_ native closures that read the instance, check the entity is
// live and of its kind, and do the same work by hand (peer). Both loops first
// give the same result.
#include "bench/squirrel/host/BenchScriptHost.h"
#include "bench/squirrel/bind/ScriptLoop.h"
#include "bench/support/PeerPair.h"
#include "engine/world/EntityStaticMesh.h"
#include "squirrel/bind/EntitiesManager.h"
#include "squirrel/host/SquirrelVM.h"
#include "tests/support/TestWorld.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// The live mesh of the instance at idx, or null.
CEntityMesh* PlainMesh(HSQUIRRELVM vm, SQInteger idx)
{
    SQUserPointer pointer = nullptr;
    if (sq_gettype(vm, idx) != OT_INSTANCE || sq_getinstanceup(vm, idx, &pointer, nullptr) < 0)
        return nullptr;
    CEntity* entity = SquirrelBind::CEntitiesManager::LiveEntity(static_cast<CEntity*>(pointer));
    return entity ? entity->As<CEntityMesh>() : nullptr;
}

SQInteger PlainSetAlphaTest(HSQUIRRELVM vm)
{
    SQFloat value = 0.0f;
    sq_getfloat(vm, 3, &value);
    if (CEntityMesh* mesh = PlainMesh(vm, 2))
        mesh->SetMaterialParamAll(SP_fAlphaTest, Vec4(value, value, value, value), false);
    return 0;
}

SQInteger PlainGetBoundingBox(HSQUIRRELVM vm)
{
    const CEntityMesh* mesh = PlainMesh(vm, 2);
    const Box box = mesh ? mesh->GetBoundingBox() : Box(Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f));
    const float values[] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    const char* const keys[] = {"MinX", "MinY", "MinZ", "MaxX", "MaxY", "MaxZ"};
    sq_newtable(vm);
    for (int i = 0; i < 6; ++i)
    {
        sq_pushstring(vm, keys[i], -1);
        sq_pushfloat(vm, values[i]);
        sq_newslot(vm, -3, SQFalse);
    }
    return 1;
}

// The host with a world holding one mesh (id 1), and the plain closures in
// the root table's PlainEntity.
HSQUIRRELVM BenchVm()
{
    static CTestWorld* world = nullptr;
    if (!world)
    {
        BenchOpenScriptHost();
        world = new CTestWorld();
        new CEntityStaticMesh();
        HSQUIRRELVM vm = SquirrelVM::_VM;
        sq_pushroottable(vm);
        sq_pushstring(vm, "PlainEntity", -1);
        sq_newtable(vm);
        SquirrelVM::CreateFunction(&PlainSetAlphaTest, "SetAlphaTest", "*");
        SquirrelVM::CreateFunction(&PlainGetBoundingBox, "GetBoundingBox", "*");
        sq_newslot(vm, -3, SQFalse);
        sq_poptop(vm);
    }
    return SquirrelVM::_VM;
}

// The compiled loop calling the call 1000 times; it returns the text of
// the last result's box ("" for none).
CScriptObject CompileLoop(const char* call)
{
    HSQUIRRELVM vm = BenchVm();
    char source[512];
    std::snprintf(source, sizeof(source),
                  "local e = CEntity.GetById(1); local r = null; for (local i = 0; i < 1000; i++) r = %s; "
                  "return r == null ? \"\" : format(\"%%g %%g %%g %%g %%g %%g\", r.MinX, r.MinY, r.MinZ, r.MaxX, "
                  "r.MaxY, r.MaxZ);",
                  call);
    sq_compilebuffer(vm, source, static_cast<SQInteger>(std::strlen(source)), "bench", SQFalse);
    CScriptObject loop = CScriptObject::CopyFromStack(-1);
    sq_poptop(vm);
    return loop;
}

std::string RunLoop(const CScriptObject& loop) { return RunLoopForText(BenchVm(), loop); }

void Pair(benchmark::State& state, const char* subjectCall, const char* peerCall)
{
    const CScriptObject subject = CompileLoop(subjectCall);
    const CScriptObject peer = CompileLoop(peerCall);
    const std::string subjectResult = RunLoop(subject);
    if (!PeerPair::SameResult(state, subjectResult != "failed" && subjectResult == RunLoop(peer), "the loop's result"))
        return;
    PeerPair::Run(
        state, [&] { benchmark::DoNotOptimize(RunLoop(subject)); }, [&] { benchmark::DoNotOptimize(RunLoop(peer)); });
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_SetAlphaTestFromScript(benchmark::State& state)
{
    Pair(state, "CEntity.SetAlphaTest(e, 0.5)", "PlainEntity.SetAlphaTest(e, 0.5)");
}

void BM_GetBoundingBoxFromScript(benchmark::State& state)
{
    Pair(state, "CEntity.GetBoundingBox(e)", "PlainEntity.GetBoundingBox(e)");
}
} // namespace

BENCHMARK(BM_SetAlphaTestFromScript);
BENCHMARK(BM_GetBoundingBoxFromScript);
