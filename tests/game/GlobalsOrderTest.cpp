// The order in which the globals are built and torn down. Probes stand in
// the free init priorities between the groups of the globals unit; each
// checks, when built and again when destroyed, that the groups before it are
// alive and the ones after it are not. Teardown runs in a child process that
// exits, and the last probe to go writes what the probes saw.
#include "engine/console/Globals.h"
#include "engine/console/Vars.h"
#include "engine/effects/particles/ParticleRender.h"
#include "engine/effects/particles/RainMap.h"
#include "engine/reflection/Curves.h"
#include "engine/reflection/CurvesManager.h"
#include "engine/render/Render.h"
#include "engine/resource/ResourceRender.h"
#include "engine/resource/ShaderParams.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "game/GlobalNames.h"
#include "game/GlobalVars.h"

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{

// Constant-initialised, so usable before and after every constructor here.
struct STrace
{
    char text[512];
    size_t length;
    bool report; // the exiting child asks for the teardown report

    void Add(int stage, bool ok)
    {
        length += std::snprintf(text + length, sizeof(text) - length, " %d:%s", stage, ok ? "ok" : "FAILED");
    }
};
constinit STrace GBuilt = {};
constinit STrace GTornDown = {};

// How many of the variables of the globals unit GVars holds.
int RegisteredVariables()
{
    int count = 0;
#define IRONVALE_CVAR(global, name, ...) count += GVars.FindVar(String(name)) == &global;
#define IRONVALE_CVAR_STEPPED IRONVALE_CVAR
#define IRONVALE_CVAR_CHOICES IRONVALE_CVAR
#define IRONVALE_CVAR_LABELS IRONVALE_CVAR
#define IRONVALE_LABEL_TEXTS(...)
#include "game/GlobalVarsTables.inc"
#undef IRONVALE_CVAR
#undef IRONVALE_CVAR_STEPPED
#undef IRONVALE_CVAR_CHOICES
#undef IRONVALE_CVAR_LABELS
#undef IRONVALE_LABEL_TEXTS
    return count;
}

// What a probe at a stage expects alive: everything built at a lower
// priority. Nothing built later is read.
bool EarlierGroupsAlive(int stage)
{
    bool ok = StringEmpty == String("") && GCommandQuit == String("quit") && GCommandWeaponLast.c_str()[0] == 'w';
    // The engine units' names and the shader parameter table come right
    // after the string constants.
    ok = ok && StringSHADOWS == String("DYNAMIC_SHADOWS") && ShaderParamDescArr[SP_MAX].m_name == String("__MAX__");
    // The particle renderer and the rain map come with the physics engine,
    // before the command names (their members' initial values show them
    // built).
    if (stage >= 139)
        ok = ok && GParticleRender.m_viewportRatio == 1.0f && GRainMap.m_height == 20.0f;
    if (stage >= 142)
        ok = ok && GVarDefaultPrefix == String("default:");
    if (stage == 142)
        ok = ok && RegisteredVariables() == 0 && GVars.FindVar(String("r_fov")) == nullptr;
    if (stage >= 144)
        ok = ok && RegisteredVariables() == 576 && VFov.GetInt() == 65;
    if (stage >= 147)
        ok = ok && GVuriviruEventChildFinished == String("child_finished") && !CCurvesManager::IsTornDown() &&
             GVuriviruManager.m_aspect == 1.0f;
    if (stage >= 149)
        ok = ok && GMenuGameIdCreditsFinal == String("credits_final") && GDirectoryLocalScreenshots == StringEmpty;
    // The renderer, then the teardown mark; the mark is set only once
    // teardown reaches it.
    if (stage >= 151)
        ok = ok && GRender.m_pendingReleases.Capacity() >= 1024 && &ResourceRender() == &GRender;
    return ok;
}

// What a probe at a stage expects gone when it is destroyed: everything
// built at a higher priority that shows its end.
bool LaterGroupsGone(int stage)
{
    switch (stage)
    {
        case 144: // the curves manager (146)
            return CCurvesManager::IsTornDown();
        case 149: // the renderer (150) and the teardown mark (152)
            return CVars::IsTornDown() && &ResourceRender() != &GRender;
        case 151: return CVars::IsTornDown();
        case 153: return !CVars::IsTornDown();
        default: return true;
    }
}

template <int Stage>
struct SProbe
{
    SProbe() { GBuilt.Add(Stage, EarlierGroupsAlive(Stage)); }
    ~SProbe()
    {
        GTornDown.Add(Stage, EarlierGroupsAlive(Stage) && LaterGroupsGone(Stage));
        if (Stage == 139 && GTornDown.report)
            std::fprintf(stderr, "torn down:%s\n", GTornDown.text);
    }
};

__attribute__((init_priority(139))) SProbe<139> GProbeAfterCommandNames;
__attribute__((init_priority(142))) SProbe<142> GProbeBeforeVariables;
__attribute__((init_priority(144))) SProbe<144> GProbeAfterVariables;
__attribute__((init_priority(147))) SProbe<147> GProbeAfterCurvesManager;
__attribute__((init_priority(149))) SProbe<149> GProbeAfterMenuNames;
__attribute__((init_priority(151))) SProbe<151> GProbeAfterRender;
__attribute__((init_priority(153))) SProbe<153> GProbeLast;

// A curve built before the curves manager, as the gamepad's look curve is,
// and so destroyed after it. Under AddressSanitizer the manager's storage is
// made unreadable before the curve goes, so any touch of it fails.
struct SEarlyCurve
{
    ~SEarlyCurve()
    {
        if (GTornDown.report)
            ASAN_POISON_MEMORY_REGION(&GCurvesManager, sizeof(GCurvesManager));
    }
    CCurve2D curve;
};
__attribute__((init_priority(145))) SEarlyCurve GEarlyCurve;

TEST(GlobalsOrder, GroupsAreBuiltInOrder)
{
    EXPECT_STREQ(GBuilt.text, " 139:ok 142:ok 144:ok 147:ok 149:ok 151:ok 153:ok");
}

TEST(GlobalsOrder, TeardownIsTheExactReverse)
{
    // Forked without a new program: the working directory is no longer the
    // one the test was started from.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            GTornDown.report = true;
            std::exit(0);
        },
        testing::ExitedWithCode(0), "torn down: 153:ok 151:ok 149:ok 147:ok 144:ok 142:ok 139:ok\n");
}

TEST(GlobalsOrder, CurveOutlivingTheCurvesManagerLeavesItAlone)
{
    // Forked without a new program: the working directory is no longer the
    // one the test was started from.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            GCurvesManager.AddDirtyCurve(&GEarlyCurve.curve);
            GTornDown.report = true;
            std::exit(0);
        },
        testing::ExitedWithCode(0), "torn down: 153:ok 151:ok 149:ok 147:ok 144:ok 142:ok 139:ok\n");
}

} // namespace
