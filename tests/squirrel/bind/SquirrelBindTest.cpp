// The registration as the engine's start-up runs it: after the host's
// pre-initialisation every script class that the registration defines is in
// the root table, each with its base class.
#include "squirrel/host/ScriptInterface.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using SquirrelBindTest = ScriptRootTableTest;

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
        ASSERT_STREQ(ScriptValue("typeof " + name).GetStringEx().c_str(), "class");
        const std::string base = c.m_base ? c.m_base : "null";
        EXPECT_TRUE(ScriptValue(name + ".getbase() == " + base).GetBool());
    }
    // The world's deferred deletion is QMenu's, and nothing is left over in
    // the root table.
    EXPECT_STREQ(ScriptValue("typeof QMenu.WorldDeletePendingEntities").GetStringEx().c_str(), "function");
    EXPECT_TRUE(ScriptValue("!(\"WorldDeletePendingEntities\" in getroottable())").GetBool());
}
} // namespace
