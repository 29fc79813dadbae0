// The globals unit: every global of the program that is not private to one
// library, built before main in one fixed order and destroyed after it in
// exactly the reverse order. A global may use, while it is built, only the
// globals built before it, and its destructor may rely on all of those.
//
// The order is enforced with init priorities, because the objects live in
// several libraries (core, the script host, the console, the curves) and the
// linker would otherwise order them at will. Lower numbers are built first
// and destroyed last; objects of one priority in one file are built in the
// order they are written. The ladder:
//   101 allocation dump hook          102 interned-string tables
//   104 GRefCountedObjectMutex, GNull 106 GRand (seed 0)    108 GLogSystem (inert)
//   112 String constants              113 UniString constants
//   114 platform suffixes             116 the engine units' names (here),
//       the shader parameter table and the shader cache's names
//   117 GLookupStringTable, GShaderCache (engine/render, over CACHE_NAME)
//   120 package layer                 122 __GSetDirectory, GFileSystem
//   124 GLocStringTable               126 StringUniFilesDirectory
//   128 GTimer (here)                 130 GEventManager
//   132 the 525 script string constants
//   134 event names of the shell and the clipboard (here)
//   135 GPhysicsEngine (here); GParticleRender, GRainMap (engine/particles)
//   136 GCommands, 137 GStringsBuffer 138 command names (here)
//   140 GVars, 141 GVarDefaultPrefix  143 the console variables (here)
//   145 console, UI and Vuriviru names (here), GVuriviruManager
//       (engine/vuriviru) among them
//   146 GCurvesManager, GConsole, GUIFormsManager and GItemsToDestroyLater
//   148 menu names and the shell's folders (here)
//   150 GRender (engine/render)       152 __destroyer (here), the last
// The numbers in between stay free, so that a check can stand between two
// groups. Static objects without a priority come after all of these.
//
// Objects of one priority in different libraries are built in link order.
// Some stand outside this file: GPathfindManager and GSquirrel come right
// after GEventManager (priority 131); GSquirrel closes
// the script VM when destroyed, so it must come before the script strings.
// The seven resource managers of engine/resource and GPhysicsShapeRes
// (engine/physics) take priority 135.
#include "core/system/Timer.h"
#include "engine/console/CVar.h"
#include "engine/console/Globals.h"
#include "engine/console/Vars.h"
#include "engine/physics/PhysicsEngine.h"
#include "game/GlobalNames.h"
#include "game/GlobalVars.h"

#define IRONVALE_PRIORITY(n) __attribute__((init_priority(n)))
#define IRONVALE_NAME_AT(n, type, global, text) IRONVALE_PRIORITY(n) const type global(text);

// --- Names of the engine units: statistics, sound categories, passes ---
#define IRONVALE_NAME(type, global, text) IRONVALE_NAME_AT(116, type, global, text)
#include "game/GlobalNamesProfile.inc"
#include "game/GlobalNamesSound.inc"
#include "game/GlobalNamesRender.inc"
#undef IRONVALE_NAME

// The engine units' own singletons need no place in this order: they are
// built without a priority, in any order among the units. Built now: the
// graphics driver and its profiler and occlusion queries (GGFXDriver,
// GGPUProfiler, GOcclusionQueryManager, g_modelViewMatrix, g_projMatrix,
// engine/render), the loader, the resource system and its caches (GAsyncIO,
// GResourceSystem, GMatCache, GTexInfoCache, engine/resource) and the
// gamepad's event list (g_sdlControllerEvents, engine/input), the scene
// parameters (GSceneParams, engine/render), the sector manager
// (GSectorManager, engine/visibility), the animation events cache
// (GAnimationEventsCache, engine/animation), the blend-tree factory
// (GBlendTreeFactory, engine/blendtree; empty once its Shutdown has run),
// the font remap table (GFontRemapTable, engine/resource) and the font
// renderer (GFontRender, engine/vuriviru, compiled into engine/visibility),
// the video player (GVideoPlayer, engine/video), the water renderer
// (GWaterRenderer, engine/effects), the Vuriviru renderer (GVuriviruRender,
// engine/vuriviru), the decals, the foliage and the lens flares
// (GDecalManager, GDecalRender, GFoliageManager, GLensFlareManager,
// engine/effects), the IK blockers, the bone-constraint cache and the custom
// animation cache (GIKBlockersManager, GAnimConstraintCache,
// GAnimationCache, engine/animation) and the particle lights
// (GParticleLightManager, engine/render).

// --- Counter frequency: 0 until its turn, then read once ---
uint64_t GTimer = 0;
namespace
{
struct STimerReader
{
    STimerReader() { GTimer = QZSys::GetTSCFrequency(); }
};
IRONVALE_PRIORITY(128) STimerReader GTimerReader;
} // namespace

// --- Event names of the shell and the clipboard ---
#define IRONVALE_NAME(type, global, text) IRONVALE_NAME_AT(134, type, global, text)
#include "game/GlobalNamesEvents.inc"
#undef IRONVALE_NAME

// GSystem is built at priority 135 in engine/shell/System.cpp, and so is
// GVisualDebug in engine/visibility, GSteam in platform/steam; GClient, GInput
// and GGamepadInput in engine/input, and GParticleRender and GRainMap in the
// particles' library (engine/effects): after the script strings, before
// GCommands. None of them reads another at this priority when built.
// --- The physics engine: built with nothing allocated; CSystem::PreInit
// starts the kit ---
IRONVALE_PRIORITY(135) CPhysicsEngine GPhysicsEngine;
// GFlyerZonesManager and then GAgentsManager are built at the same priority
// in the world's library (engine/movement/AgentsManager.cpp), which this unit
// stands below.

// --- Command names ---
#define IRONVALE_COMMAND_NAME(global, text) IRONVALE_NAME_AT(138, String, global, text)
#include "engine/console/CommandNames.inc"
#undef IRONVALE_COMMAND_NAME

// __GCommandsGlobal, which registers the default commands under the names
// above, follows them at priority 139 in the console library.

// --- Console variables, in the order of the tables ---
namespace
{
using Choice = TPair<String, String>;
}

#define IRONVALE_CVAR(global, name, type, defaultText, minimum, maximum, flags, description)       \
    IRONVALE_PRIORITY(143)                                                                         \
    CVar global(String(name), String(defaultText), flags,                                          \
                CVar::CVarInformation(description, CVar::eType##type, static_cast<float>(minimum), \
                                      static_cast<float>(maximum)));
#define IRONVALE_CVAR_STEPPED(global, name, type, defaultText, minimum, maximum, step, flags, description) \
    IRONVALE_PRIORITY(143)                                                                                 \
    CVar global(String(name), String(defaultText), flags,                                                  \
                CVar::CVarInformation(description, CVar::eType##type, static_cast<float>(minimum),         \
                                      static_cast<float>(maximum), static_cast<float>(step)));
#define IRONVALE_CVAR_CHOICES(global, name, defaultText, flags, description, v0, l0, v1, l1, v2, l2, v3, l3, v4, l4, \
                              v5, l5)                                                                                \
    IRONVALE_PRIORITY(143)                                                                                           \
    CVar global(String(name), String(defaultText), flags,                                                            \
                CVar::CVarInformation(description, Choice{String(v0), String(l0)}, Choice{String(v1), String(l1)},   \
                                      Choice{String(v2), String(l2)}, Choice{String(v3), String(l3)},                \
                                      Choice{String(v4), String(l4)}, Choice{String(v5), String(l5)}));
#define IRONVALE_CVAR_LABELS(global, name, defaultText, flags, description, labels, count) \
    IRONVALE_PRIORITY(143)                                                                 \
    CVar global(String(name), String(defaultText), flags, CVar::CVarInformation(description, labels, count));

// Destroyed at exit by their array's own routine, last label first.
#define IRONVALE_LABEL_TEXTS(global, ...) IRONVALE_PRIORITY(143) const String global[] = {__VA_ARGS__};

#include "game/GlobalVarsTables.inc"

#undef IRONVALE_CVAR
#undef IRONVALE_CVAR_STEPPED
#undef IRONVALE_CVAR_CHOICES
#undef IRONVALE_CVAR_LABELS
#undef IRONVALE_LABEL_TEXTS

// --- The console's event, the UI and Vuriviru names ---
IRONVALE_NAME_AT(145, String, GEventIdConsoleCursorBlink, "consoleCursorBlink")
// GConsole follows at the next priority in the console library.
#define IRONVALE_NAME(type, global, text) IRONVALE_NAME_AT(145, type, global, text)
#include "game/GlobalNamesUI.inc"
// GUIFormsManager, which subscribes to "GEventSkinChanged", and then
// GItemsToDestroyLater follow at the next priority in the UI library.
// GVuriviruManager is built at this priority in the Vuriviru library; it
// reads none of these names. Its destructor runs its shutdown, after the
// curves manager's: the curves its templates drop then leave that manager
// alone (CCurvesManager::IsTornDown).
#include "game/GlobalNamesVuriviru.inc"
#undef IRONVALE_NAME

// --- After the curves manager: menu names, then the shell's texts ---
// GScriptsProfilerPtr, the open scripts profiler window, is built at this
// priority in the developer tools' library, which this unit cannot link.
#define IRONVALE_NAME(type, global, text) IRONVALE_NAME_AT(148, type, global, text)
#include "game/GlobalNamesMenus.inc"
#undef IRONVALE_NAME
// GGameMenuManager, which reads the key placeholders and command names
// above, is built at the default priority, after every global here.

IRONVALE_PRIORITY(148) UniString GUIMenuButtonCaptionMargin(UniString2Space);
IRONVALE_PRIORITY(148) String GDirectoryLocal(StringEmpty);
IRONVALE_PRIORITY(148) String GDirectoryLocalCache(StringEmpty);
IRONVALE_PRIORITY(148) String GDirectoryLocalScreenshots(StringEmpty);

// GRender follows at priority 150 in the renderer's library, so it is
// destroyed after every unprioritised static and before the globals above.

// --- Last of the unit, and so destroyed first: marks GVars as being torn
// down ---
IRONVALE_PRIORITY(152) CVarsDestroyer __destroyer;
