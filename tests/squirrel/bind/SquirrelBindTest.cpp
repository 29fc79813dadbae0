// The registration as the engine's start-up runs it: after the host's
// pre-initialisation every script class that the registration defines is in
// the root table, each with its base class, defined in a fixed order.
#include "squirrel/bind/SquirrelBind.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/SquirrelVM.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using SquirrelBindTest = ScriptRootTableTest;

// Reads the root table after start-up through script expressions. The table below is not in
// registration order; that order is checked by the test further down.
TEST_F(SquirrelBindTest, StartUpDefinesEveryClassWithItsBase)
{
    struct SClass
    {
        const char* m_name;
        const char* m_base; // null: none
    };
    const SClass classes[] = {
        {"CPPVec", nullptr},
        {"CPPQuat", nullptr},
        {"CAgent", nullptr},
        {"CBehavior", nullptr},
        {"CBehaviorCreature", "CBehavior"},
        {"CBehaviorFlyer", "CBehaviorCreature"},
        {"CSteeringAgent", nullptr},
        {"CForceInfo", nullptr},
        {"CSoundInstanceProperties", nullptr},
        {"CDecalInfo", nullptr},
        {"CEntity", nullptr},
        {"CEntityLight", "CEntity"},
        {"CEntitySkinnedMesh", "CEntity"},
        {"CAnimAnimatedSkeleton", nullptr},
        {"CVar", nullptr},
        {"CSoundInstance", nullptr},
        {"CCurvesManager", nullptr},
        {"CSoundEngine", nullptr},
        {"CAnimNode", nullptr},
        {"CAnimNodeAnimation", "CAnimNode"},
        {"CAnimNodeBlend", "CAnimNode"},
        {"CAnimNodeOverride", "CAnimNode"},
        {"CAnimNodeSelect", "CAnimNode"},
        {"CBlendTreeFactory", nullptr},
        {"CCustomAnimationCache", nullptr},
        {"QBigBuffer", nullptr},
        {"QFileWriter", nullptr},
        {"QFileList", nullptr},
        {"QFileSystem", nullptr},
        {"QRandom", nullptr},
        {"QSaveGameSystem", nullptr},
        {"QDecal", nullptr},
        {"CBehaviorCustom", "CBehavior"},
        {"CBreakInfo", nullptr},
        {"CPhysicsSystemController", nullptr},
        {"CTriggerZone", nullptr},
        {"CPhysicsWater", nullptr},
        {"CCollisionPhantom", nullptr},
        {"CMoveableTriggerZone", "CTriggerZone"},
        {"CAudioVolume", nullptr},
        {"QInput", nullptr},
        {"Console", nullptr},
        {"QVisualDebug", nullptr},
        {"QIKBlockersManager", nullptr},
        {"QPhysicsTrigger", nullptr},
        {"QSystem", nullptr},
        {"QMenu", nullptr},
        {"QRender", nullptr},
        {"Debug", nullptr},
        {"CVuriviru", nullptr},
        {"CVuriviruObject", nullptr},
        {"CCurve2D", nullptr},
        {"CGeometryRes", nullptr},
        {"CAnimSkinnedMeshRes", nullptr},
        {"CHavokRes", nullptr},
        {"CPhysicsShapeRes", nullptr},
        {"CTextureRes", nullptr},
        {"QAreaLoader", nullptr},
        {"CPhysicsContactInfo", nullptr},
        {"QPhysic", nullptr},
        {"CSkinnedBoneMapObject", nullptr},
        {"QMathCPP", nullptr},
        {"QTimer", nullptr},
        {"CSquirrelTreeWindow", nullptr},
        {"CFlamethrower", nullptr},
        {"QAlienFx", nullptr},
        {"QGamePad", nullptr},
        {"CEntityLightning", "CEntity"},
        {"CEntityParticleEmitter", "CEntity"},
        {"CEntityCable", "CEntity"},
        {"CEntityFogVolume", "CEntity"},
        {"CEntityRainBox", "CEntity"},
        {"CEntityOccluder", "CEntity"},
        {"CEntityMirror", "CEntity"},
        {"CEntityEnvMap", "CEntity"},
        {"CEntityVuriviru", "CEntity"},
        {"CEntityFlare", "CEntity"},
    };
    for (const SClass& c : classes)
    {
        SCOPED_TRACE(c.m_name);
        const std::string name = c.m_name;
        // The class must exist before its base can be asked for, so a missing one ends the test
        // with its name in the trace.
        ASSERT_STREQ(ScriptValue("typeof " + name).GetStringEx().c_str(), "class");
        // With no base the word null is written into the expression, and getbase() gives null for
        // such a class. CBehaviorFlyer is compared with CBehaviorCreature, its direct base, and
        // not with CBehavior further up.
        const std::string base = c.m_base ? c.m_base : "null";
        EXPECT_TRUE(ScriptValue(name + ".getbase() == " + base).GetBool());
    }
    // The world's deferred deletion is QMenu's, and nothing is left over in
    // the root table.
    EXPECT_STREQ(ScriptValue("typeof QMenu.WorldDeletePendingEntities").GetStringEx().c_str(), "function");
    // The function must be found in QMenu alone: a global of the same name would be a leftover of
    // the registration.
    EXPECT_TRUE(ScriptValue("!(\"WorldDeletePendingEntities\" in getroottable())").GetBool());
}

// The registration with the root table watched: every class put into it is
// recorded in the order it comes.
class CClassOrderRegistration final : public IScriptRegistration
{
public:
    // Passed on unchanged, so the constants are exported as usual and only the class registration
    // is observed.
    bool ExportConstants(bool toFile, bool flag) override { return SquirrelBind::ExportCPPConstants(toFile, flag); }
    // Gives the root table a delegate with a _newslot metamethod, runs the real registration, and
    // takes the delegate off again. Squirrel then calls RecordNewSlot for new slots in the table,
    // so the registration code itself needs no change to be observed.
    void Register() override
    {
        HSQUIRRELVM vm = SquirrelVM::_VM;
        // Remembered so that the stack can be cut back to this height at the end, whatever the
        // steps between have left on it.
        const SQInteger top = sq_gettop(vm);
        sq_pushroottable(vm);
        sq_newtable(vm);
        sq_pushstring(vm, "_newslot", -1);
        sq_newclosure(vm, &RecordNewSlot, 0);
        // The stack holds the root table, the new table, the key and the closure, so -3 is the new
        // table. The call takes the key and the closure off.
        sq_newslot(vm, -3, SQFalse);
        // The new table is now on top and the root table below it at -2; this call pops the new
        // table.
        sq_setdelegate(vm, -2);
        SquirrelBind::Bind2Squirrel();
        sq_pushnull(vm);
        // A null delegate ends the watching, so later globals go into the root table without being
        // recorded.
        sq_setdelegate(vm, -2);
        sq_settop(vm, top);
    }

    // Static because the native closure gets nothing but the VM and has no way to reach the
    // registration object. It therefore outlives each run and has to be cleared before use.
    static inline std::vector<std::string> s_classes;

private:
    // this (the root table), the key, the value.
    static SQInteger RecordNewSlot(HSQUIRRELVM vm)
    {
        const SQChar* name = nullptr;
        // Functions and other values pass through unrecorded. The key is read only for classes,
        // and one that is not a string is skipped, since sq_getstring reports failure for it.
        if (sq_gettype(vm, 3) == OT_CLASS && sq_getstring(vm, 2, &name) >= 0)
            s_classes.push_back(name);
        // sq_rawset takes a key and a value off the top, so copies of both are pushed first.
        sq_push(vm, 2);
        sq_push(vm, 3);
        // The metamethod stands in for the insertion, so without this line the class would never
        // reach the root table. The raw form is needed: a normal new slot would call this function
        // again.
        sq_rawset(vm, 1);
        return 0;
    }
};

// Bind2Squirrel defines every class of the script API once, in the order of
// its eight registration steps (a base always before the classes derived
// from it).
TEST(SquirrelBindOrderTest, ClassesAreDefinedInTheRegistrationOrder)
{
    const std::vector<std::string> order = {
        // bind_internal1
        "CPPVec", "CPPQuat", "CAgent", "CBehavior", "CBehaviorCreature", "CBehaviorFlyer",
        // bind_internal2
        "CEntity", "CEntityLight", "CEntitySkinnedMesh",
        // bind_internal3
        "CAnimAnimatedSkeleton", "CVar", "CSoundInstance", "CCurvesManager", "CSoundEngine", "CAnimNode",
        "CAnimNodeAnimation", "CAnimNodeBlend", "CAnimNodeOverride", "CAnimNodeSelect", "CAnimPathManager",
        "CBlendTreeFactory", "CAnimConstraintCache", "CCustomAnimationCache", "QBigBuffer", "QFileWriter", "QFileList",
        "QFileSystem", "QRandom", "QSaveGameSystem", "QDecal",
        // bind_internal4
        "CSteeringAgent", "CBehaviorCustom", "CSoundInstanceProperties", "CDecalInfo", "CForceInfo", "CBreakInfo",
        "CPhysicsSystemController", "CTriggerZone", "CPhysicsWater", "CCollisionPhantom", "CMoveableTriggerZone",
        "CAudioVolume",
        // bind_internal5
        "QInput", "Console", "QVisualDebug", "QIKBlockersManager", "QPhysicsTrigger", "QSystem", "QMenu", "QRender",
        "Debug", "CVuriviru", "CVuriviruObject", "CCurve2D", "CGeometryRes", "CAnimSkinnedMeshRes", "CHavokRes",
        "CPhysicsShapeRes", "CTextureRes",
        // bind_internal6
        "QAreaLoader", "CPhysicsContactInfo", "QPhysic", "CSkinnedBoneMapObject", "QMathCPP", "QTimer",
        "CSquirrelTreeWindow", "CFlamethrower", "QAlienFx", "QGamePad",
        // bind_internal7
        "CEntityLightning", "CEntityParticleEmitter",
        // bind_internal8
        "CEntityCable", "CEntityFogVolume", "CEntityRainBox", "CEntityOccluder", "CEntityMirror", "CEntityEnvMap",
        "CEntityVuriviru", "CEntityFlare"};
    CClassOrderRegistration recording;
    // The list is static and may hold names from an earlier run in the same process.
    CClassOrderRegistration::s_classes.clear();
    // Has to happen before the host is opened, because opening it is what runs the registration.
    GScriptRegistration.Install(recording);
    CSquirrelAllocator* previous = OpenScriptHostWithRootTable();
    // Put back at once: the recording object is local to this test and must not stay installed
    // after it.
    GScriptRegistration.Install(GSquirrelBindRegistration);
    // Views that the classes hand out (an agent's vector, a contact's
    // position) are classes of their own beside the table's.
    std::vector<std::string> defined;
    // Names outside the expected list are dropped, while the others keep the order in which they
    // were recorded.
    for (const std::string& name : CClassOrderRegistration::s_classes)
        if (std::find(order.begin(), order.end(), name) != order.end())
            defined.push_back(name);
    // Comparing whole lists catches a missing class as well as one that comes too early or too
    // late.
    EXPECT_EQ(defined, order);
    CloseScriptHostWithRootTable(previous);
}
} // namespace
