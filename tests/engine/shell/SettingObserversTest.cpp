// The setting observers: quality presets, the physics debug object, the
// sword choice and the sound engine restart.
#include "engine/console/CVar.h"
#include "tests/support/TestGameMenus.h"
#include "engine/physics/PhysicsDebugCollisions.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/resource/ResourceVars.h"
#include "engine/shell/SettingObservers.h"
#include "engine/shell/ShellGlobals.h"
#include "engine/shell/System.h"
#include "engine/sound/SoundEngine.h"
#include "platform/soundevent/SoundEvents.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
// The observers stay registered; the variables they and the tests change are
// put back after each test.
class SettingObservers : public CGlobalStateTest
{
protected:
    // Runs once before the first test of the suite, so a ForceSet in any of its tests already
    // reaches the observers.
    static void SetUpTestSuite() { RegisterSettingObservers(); }
};

// One row of the preset table: the quality variable goes to before, then to value, and the listed
// targets are compared. A target left out of expected is not checked.
struct SPresetCase
{
    CVar* quality;
    const char* before; // set first, so that the tested value is a change
    const char* value;
    // Whole-number variables are compared through GetFloat too, so one list serves both kinds.
    std::vector<std::pair<CVar*, float>> expected;
};

// The rows run in order with nothing put back between them, so a target keeps what an earlier row
// wrote until a later one writes it. A row must therefore list only values that its own two sets
// decide.
TEST_F(SettingObservers, PresetsWriteTheirLevelAndIgnoreOtherValues)
{
    // A row for an ignored value starts from a real level and expects that level's numbers:
    // shadows 0 then 3 still give VShadowsSpot 0 and VShadowsRes 1024. Not every preset ignores
    // odd values: texture quality -1 writes 100, and remains quality -5 and 9 give mesh limits of
    // 10 and 45.
    const SPresetCase cases[] = {
        {&VShadowsQuality,
         "9",
         "0",
         {{&VShadowsSpot, 0}, {&VShadowsPoint, 0}, {&VShadowsRes, 1024}, {&VShadowsFiltering, 0}}},
        {&VShadowsQuality,
         "9",
         "1",
         {{&VShadowsSpot, 1}, {&VShadowsPoint, 1}, {&VShadowsRes, 1024}, {&VShadowsFiltering, 1}}},
        {&VShadowsQuality,
         "9",
         "2",
         {{&VShadowsSpot, 1}, {&VShadowsPoint, 1}, {&VShadowsRes, 2048}, {&VShadowsFiltering, 1}}},
        {&VShadowsQuality, "0", "3", {{&VShadowsSpot, 0}, {&VShadowsRes, 1024}}},
        {&VPPQuality,
         "9",
         "0",
         {{&VPPSunShaftsEnable, 0},
          {&VPPGlowEnable, 0},
          {&VDrawLensFlares, 0},
          {&VPPSharpenEnable, 0},
          {&VPPRadialBlurEnable, 0},
          {&VPPDofEnable, 0},
          {&VDrawHUDRefraction, 1},
          {&VPPScreenBlurEnable, 1}}},
        {&VPPQuality,
         "9",
         "1",
         {{&VPPSunShaftsEnable, 0},
          {&VPPGlowEnable, 1},
          {&VDrawLensFlares, 1},
          {&VPPSharpenEnable, 1},
          {&VPPRadialBlurEnable, 1},
          {&VPPDofEnable, 0},
          {&VDrawHUDRefraction, 1},
          {&VPPScreenBlurEnable, 1}}},
        {&VPPQuality, "9", "2", {{&VPPSunShaftsEnable, 1}, {&VPPGlowEnable, 1}, {&VPPDofEnable, 1}}},
        {&VParticleQuality,
         "9",
         "0",
         {{&VOffscreenEnable, 1},
          {&VPhysicsParticles, 0.0f},
          {&VPPDofTranslucents, 0},
          {&VParticleGlobalSpawnMultiplier, 0.3f}}},
        {&VParticleQuality, "9", "1", {{&VPhysicsParticles, 0.5f}, {&VParticleGlobalSpawnMultiplier, 0.6f}}},
        {&VParticleQuality,
         "9",
         "3",
         {{&VOffscreenEnable, 0},
          {&VPhysicsParticles, 1.0f},
          {&VPPDofTranslucents, 1},
          {&VParticleGlobalSpawnMultiplier, 1.0f}}},
        {&VParticleQuality, "3", "-1", {{&VOffscreenEnable, 0}, {&VPPDofTranslucents, 1}}},
        {&VTexQuality, "9", "-1", {{&VTexLRUSize, 100}}},
        {&VTexQuality, "9", "0", {{&VTexLRUSize, 800}}},
        {&VTexQuality, "9", "1", {{&VTexLRUSize, 300}}},
        {&VTexQuality, "0", "2", {{&VTexLRUSize, 100}}},
        {&VAAQuality, "0", "1", {{&VFXAA, 1}}},
        {&VAAQuality, "1", "2", {{&VFXAA, 0}}},
        {&VAAQuality, "1", "3", {{&VFXAA, 0}}},
        {&VAAQuality, "1", "4", {{&VFXAA, 1}}},
        {&VRemainsQuality,
         "1",
         "-5",
         {{&VAutodeleteMeshesMinTime, 1.0f},
          {&VAutodeletePartsTime, 10.0f},
          {&VAutodeleteMeshesLimit, 10},
          {&VAutodeleteMeshesLimit_Large, 20},
          {&VAutodeleteSkinnedMeshes_MaxOnLevel, 3}}},
        {&VRemainsQuality,
         "1",
         "9",
         {{&VAutodeleteMeshesMinTime, 5.5f},
          {&VAutodeletePartsTime, 35.0f},
          {&VAutodeleteMeshesLimit, 45},
          {&VAutodeleteMeshesLimit_Large, 90},
          {&VAutodeleteSkinnedMeshes_MaxOnLevel, 12}}},
        {&VRemainsQuality, "0", "2", {{&VAutodeleteMeshesMinTime, 4.0f}, {&VAutodeleteMeshesLimit_Large, 70}}},
        // p_fps and p_max_steps are read-only: the preset forces them.
        {&VPhysicsQuality, "1", "0", {{&VPhysicsFPS, 60}, {&VPhysicsMaxSteps, 4}}},
        {&VPhysicsQuality, "0", "1", {{&VPhysicsFPS, 120}, {&VPhysicsMaxSteps, 8}}},
        {&VPhysicsQuality, "1", "-3", {{&VPhysicsFPS, 60}, {&VPhysicsMaxSteps, 4}}},
        {&VFoliageQuality, "9", "0", {{&VDrawFoliage, 0}, {&VLODFoliage, 1}, {&VFoliageRangeMultiplier, 1.0f}}},
        {&VFoliageQuality, "9", "3", {{&VDrawFoliage, 1}, {&VLODFoliage, 0}, {&VFoliageRangeMultiplier, 2.0f}}},
        {&VFoliageQuality, "3", "4", {{&VDrawFoliage, 1}, {&VFoliageRangeMultiplier, 2.0f}}},
    };
    for (const SPresetCase& test : cases)
    {
        // The starting value may write the targets as well, so it has to come before the tested
        // one. VAAQuality 1 leaves VFXAA at 1, and only the following 2 brings it to 0.
        test.quality->ForceSet(test.before);
        test.quality->ForceSet(test.value);
        for (const auto& [target, value] : test.expected)
            EXPECT_FLOAT_EQ(target->GetFloat(), value) << test.quality->GetName().c_str() << " " << test.before
                                                       << " -> " << test.value << ": " << target->GetName().c_str();
    }
}

// Covers the one variable that a particle preset must leave alone, unlike the physics preset,
// which forces its read-only targets.
TEST_F(SettingObservers, ParticlePresetCannotChangeTheReadOnlyCache)
{
    const float cache = VPhysicsParticlesCache.GetFloat();
    VParticleQuality.ForceSet("9");
    // The level depends on the present value. A preset writing 0 would go unnoticed if the cache
    // already held 0, so that case uses level 2.
    VParticleQuality.ForceSet(cache == 0.0f ? "2" : "0");
    EXPECT_FLOAT_EQ(VPhysicsParticlesCache.GetFloat(), cache);
}

// Follows the debug object through a repeated switch-off, a switch-on, a repeated switch-on and a
// final switch-off, with GSystem holding the only lasting pointer.
TEST_F(SettingObservers, DebugCollisionObjectIsMadeOnceAndDroppedOnce)
{
    // Starts from the off state whatever the variable held before, since the checks below count on
    // no object being held.
    VDebugPhysicsCollisions.ForceSet(0);
    ASSERT_EQ(GSystem.m_physicsCollisionDebugger, nullptr);
    // Calling the observer directly repeats the notification while the variable keeps its value.
    OnVDebugPhysicsCollisionsChanged(VDebugPhysicsCollisions.GetName(), &VDebugPhysicsCollisions);
    EXPECT_EQ(GSystem.m_physicsCollisionDebugger, nullptr) << "switching off with none held does nothing";

    VDebugPhysicsCollisions.ForceSet(1);
    // A borrowed pointer: the object goes when the variable returns to 0, so it must not be used
    // after that.
    CDebugPhysicsCollisions* first = GSystem.m_physicsCollisionDebugger;
    ASSERT_NE(first, nullptr);
    // A second notification while on must keep the same object. A new one would have lost the
    // settings that the first had saved.
    OnVDebugPhysicsCollisionsChanged(VDebugPhysicsCollisions.GetName(), &VDebugPhysicsCollisions);
    EXPECT_EQ(GSystem.m_physicsCollisionDebugger, first);

    // Switching off puts back the settings of a static mesh the mode forced.
    struct SOneMeshHost : IPhysicsDebugCollisionsHost
    {
        // One entity is enough: the index is ignored below and the same settings are returned for
        // it.
        unsigned GetEntityCount() const override { return 1; }
        CPhysicsEntityInfo* GetStaticMeshSettings(unsigned) const override { return m_info; }
        bool AgentExists(int) const override { return false; }
        bool PinAgent(int, bool) override { return false; }
        void DrawGeosphere(const Vec3&, float, uint32_t, int, int) override {}
        void Print(int, int, uint32_t, const char*, const char*) override {}
        // Not owned; it has to point at the settings before the first Tick asks for them.
        CPhysicsEntityInfo* m_info = nullptr;
    } host;
    CPhysicsEntityInfo settings;
    // Any mask other than all bits set would do, as the forced value must differ from the one put
    // back.
    settings.m_collisionReportMask = 6;
    host.m_info = &settings;
    GPhysicsDebugCollisionsHost.Install(host);
    // The tick finds the mesh through the host, keeps its mask of 6 and sets all 32 bits.
    first->Tick();
    EXPECT_EQ(settings.m_collisionReportMask, 0xFFFFFFFFu);

    // The settings and the host must still exist here, because dropping the object writes the old
    // mask back.
    VDebugPhysicsCollisions.ForceSet(0);
    EXPECT_EQ(GSystem.m_physicsCollisionDebugger, nullptr);
    EXPECT_EQ(settings.m_collisionReportMask, 6u);
    // The host is a local of this test, so it is taken out before it goes out of scope.
    GPhysicsDebugCollisionsHost.Reset();
}

TEST_F(SettingObservers, SwordValueOutsideItsChoicesTakesTheFirst)
{
    // A copy, because the variable's information is replaced twice below and has to be put back at
    // the end.
    const CVar::CVarInformation saved = VPlayerSword.GetInformation();
    VPlayerSword.Observe(&OnVPlayerSwordChanged);

    // An empty choice list offers no first entry to fall back on.
    VPlayerSword.SetInformation(CVar::CVarInformation(saved.m_description, CVar::ChoiceList()));
    VPlayerSword.ForceSet("w1_unknown");
    EXPECT_STREQ(VPlayerSword.GetValue().c_str(), "w1_unknown") << "without choices the value stays";

    CVar::ChoiceList choices;
    // The order matters: the entry pushed first is the fallback for an unknown value.
    choices.PushBack({UniString::FromString("w1_sword"), UniString::FromString("Default")});
    choices.PushBack({UniString::FromString("w1_sword_iceaxe"), UniString::FromString("Ice axe")});
    VPlayerSword.SetInformation(CVar::CVarInformation(saved.m_description, choices));
    VPlayerSword.ForceSet("w1_sword_iceaxe");
    EXPECT_STREQ(VPlayerSword.GetValue().c_str(), "w1_sword_iceaxe");
    // The value before this is the second choice, so ending at w1_sword shows a fall back to the
    // first choice and not a return to the previous value.
    VPlayerSword.ForceSet("w1_other");
    EXPECT_STREQ(VPlayerSword.GetValue().c_str(), "w1_sword");

    // Ends the observation begun in this test before the saved choices return.
    VPlayerSword.StopObserve(&OnVPlayerSwordChanged);
    VPlayerSword.SetInformation(saved);
}

// The restart calls the scripts in order around a fresh sound engine.
class ForceStereoReset : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        // The script host must be open before RunScript and Root can be used.
        ScriptHostTest::SetUp();
        // Each stub appends its own name and a space to calls, so the string records both which
        // functions ran and in what order.
        ASSERT_TRUE(RunScript(R"(
            ::calls <- "";
            ::world <- { function PurgeCache() { ::calls += "purge "; },
                         function SoundInit() { ::calls += "world "; } };
            ::menu <- { function SoundInit() { ::calls += "menu "; } };
        )")) << LastError();
        GSquirrel.m_world = Root("world");
        GameMenuState().m_scriptMenuManager = Root("menu");
    }
    // The script objects are let go while the script host is still open; the base class closes it
    // last.
    void TearDown() override
    {
        GSquirrel.m_world = CScriptObject();
        GameMenuState().m_scriptMenuManager = CScriptObject();
        DeleteSoundEngine();
        SoundEventsTesting::SetDriverFacts(nullptr);
        ScriptHostTest::TearDown();
    }
    std::string Calls() const { return Root("calls").GetString(); }
};

// Goes from the silent engine, where a restart does nothing, to a real one, which is replaced.
TEST_F(ForceStereoReset, RestartsARunningSoundEngineOnly)
{
    ResetForceStereo();
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(GSoundEngine, &SilentSoundEngine()) << "the silent engine is not replaced";

    // The replacement is a new engine that reads the driver again and keeps
    // loading state 0.
    SoundEventsTesting::SDriverFacts facts;
    // A marker value: reading 5 from the new engine shows that it asked the driver.
    facts.speakerMode = 5;
    SoundEventsTesting::SetDriverFacts(&facts);
    GSoundEngine = new CSoundEngine;
    // A state other than 0, so the 0 read after the restart cannot come from the old engine.
    GSoundEngine->SetLoadingState(2);
    ResetForceStereo();
    // The cache is purged first, then the world's sounds start, then the menu's.
    EXPECT_EQ(Calls(), "purge world menu ");
    ASSERT_NE(GSoundEngine, &SilentSoundEngine());
    EXPECT_NE(GSoundEngine->GetEventSystem(), nullptr);
    EXPECT_EQ(GSoundEngine->GetDriverSpeakerMode(), 5);
    EXPECT_EQ(GSoundEngine->GetLoadingState(), 0);
}
} // namespace
