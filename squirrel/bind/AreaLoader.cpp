// The area loader: thin forwards to the navigation library, the agents'
// entities map, the flyer zone graph and the world's map.
#include "squirrel/bind/AreaLoader.h"

#include "core/base/String.h"
#include "core/log/Log.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/animation/AnimationEvents.h"
#include "engine/movement/FlyerZone.h"
#include "engine/world/EntitiesMap.h"
#include "engine/world/World.h"
#include "engine/world/WorldManagers.h"
#include "squirrel/bind/AreaSceneSettings.h"
#include "squirrel/bind/ScriptWorld.h"
#include "squirrel/host/SqPlusDispatch.h"
#include "src/pathlib/PathfindManager.h"

namespace SquirrelBind
{
namespace CAreaLoader
{
void BeginAreaLoad() { GPathfindManager.BeginMapLoad(); }

// A null name is passed on as an empty one, so the load still runs and the entities map is still
// initialized.
void LoadNavigationData(const char* areaName)
{
    GPathfindManager.LoadArea(areaName ? areaName : "");
    WorldAgentsManager().EntitiesMap().Initialize();
}

// Stands in for LoadNavigationData when an area has no navigation data of its own. Use one or the
// other per load: each initializes the entities map, and UnloadNavigationData shuts it down once.
void CreateEmptyNavigationData()
{
    GPathfindManager.CreateEmptyArea();
    WorldAgentsManager().EntitiesMap().Initialize();
}

void FinalizeMapLoad()
{
    // Path-finding is finalized before the flyer zones start their level; BeginShutdown takes the
    // two down in the opposite order.
    GPathfindManager.FinalizeMapLoad();
    GFlyerZonesManager.StartLevel();
}

// Only writes a log line; no loading state changes here.
void AreaStarted() { GLogSystem.PrintF(nullptr, LOG_INFO, "Area started\n"); }

void BeginShutdown()
{
    GFlyerZonesManager.EndLevel();
    GPathfindManager.BeginMapShutdown();
}

// Second half of the shutdown that BeginShutdown opens. The entities map goes first, the reverse
// of loading, where it is initialized after the navigation data.
void UnloadNavigationData()
{
    WorldAgentsManager().EntitiesMap().Shutdown();
    GPathfindManager.FinalizeMapShutdown();
}

int LoadAreaGeometry(const char* mapName) { return mapName ? ScriptWorld().LoadMap(mapName) : 0; }

// Null strings become empty and the request still reaches the world, whereas LoadAreaGeometry
// stops at a null name and answers 0.
void LoadAreaGeometryDelayed(CScriptObject sections, CScriptObject states, const char* initialState,
                             const char* sectorName, const char* foliageName)
{
    ScriptWorld().LoadMapDelayed(sections, states, initialState ? initialState : "", sectorName ? sectorName : "",
                                 foliageName ? foliageName : "");
}

void UnloadAreaGeometry() { ScriptWorld().UnloadMap(); }

void LoadProperMapStateLayers() { ScriptWorld().LoadProperMapStateLayers(); }

int ChangeMapStateRequest(const char* state, bool cache, int mode)
{
    return state ? ScriptWorld().ChangeMapStateRequest(state, cache, mode) : 0;
}

const char* GetCurrentMapStateName()
{
    // Interned: the text outlives the call.
    static String name;
    // The static is shared by all callers and reassigned on each call, so it holds the latest name
    // asked for, not one per caller.
    name = ScriptWorld().GetCurrentMapStateName();
    return name.c_str();
}

namespace
{
// The native's yes or no becomes 1 or 0 for scripts, while UncacheMap hands back the native's own
// number unchanged.
int CacheMap(CScriptObject description) { return GWorld->CacheMap(description) ? 1 : 0; }

int UncacheMap(CScriptObject description) { return GWorld->UncacheMap(description); }

void CleanMapCache() { GWorld->CleanMapCache(); }

} // namespace

// Loading alone does not enable the graph; SetTransformableNavmesh does that once a placement is
// known.
void LoadTransformableNavmesh(const char* fileName)
{
    if (fileName)
        GPathfindManager.LoadTransformableGraph(fileName);
}

// The rotation's w comes first, so an unrotated graph takes 1, 0, 0, 0 after the position.
void SetTransformableNavmesh(float x, float y, float z, float rw, float rx, float ry, float rz)
{
    // The transform is set before enabling, so the graph comes into use already at its new place.
    // Each call enables it again, so moving the graph after DisableTransformableNavmesh also turns
    // it back on.
    GPathfindManager.SetTransformableGraphTransform(Vec3(x, y, z), Quaternion(rw, rx, ry, rz));
    GPathfindManager.EnableTransformableGraph();
}

void DisableTransformableNavmesh() { GPathfindManager.DisableTransformableGraph(); }

void Register()
{
    // Three unbroken runs: the area loader's own calls, the scene settings,
    // then the animation events handler's.
    SqPlus::SQClassDefNoConstructor<SAreaLoaderClass> loader("QAreaLoader");
    // The quoted names are what scripts call, and two differ from the C++ ones: LoadNavigationData
    // is LoadNavigation and UnloadNavigationData is UnloadNavigation.
    loader.StaticFunc(&LoadAreaGeometry, "LoadAreaGeometry")
        .StaticFunc(&LoadAreaGeometryDelayed, "LoadAreaGeometryDelayed")
        .StaticFunc(&ChangeMapStateRequest, "ChangeMapStateRequest")
        .StaticFunc(&GetCurrentMapStateName, "GetCurrentMapStateName")
        .StaticFunc(&CacheMap, "CacheMap")
        .StaticFunc(&UncacheMap, "UncacheMap")
        .StaticFunc(&CleanMapCache, "CleanMapCache")
        .StaticFunc(&LoadProperMapStateLayers, "LoadProperMapStateLayers")
        .StaticFunc(&AreaStarted, "AreaStarted")
        .StaticFunc(&CreateEmptyNavigationData, "CreateEmptyNavigationData")
        .StaticFunc(&LoadNavigationData, "LoadNavigation")
        .StaticFunc(&UnloadAreaGeometry, "UnloadAreaGeometry")
        .StaticFunc(&UnloadNavigationData, "UnloadNavigation")
        .StaticFunc(&BeginAreaLoad, "BeginAreaLoad")
        .StaticFunc(&FinalizeMapLoad, "FinalizeMapLoad")
        .StaticFunc(&BeginShutdown, "BeginShutdown")
        .StaticFunc(&LoadTransformableNavmesh, "LoadTransformableNavmesh")
        .StaticFunc(&SetTransformableNavmesh, "SetTransformableNavmesh")
        .StaticFunc(&DisableTransformableNavmesh, "DisableTransformableNavmesh");
    // Handing over the same definition object puts the scene settings on QAreaLoader itself,
    // between the loader's own calls and the animation event functions.
    CSceneSettings::Register(loader);
    loader.StaticFunc(&CAnimationEventsHandler::AddGlobalSkipFlags, "AddAnimationEventsSkipFlag")
        .StaticFunc(&CAnimationEventsHandler::RemoveGlobalSkipFlags, "RemoveAnimationEventsSkipFlag")
        .StaticFunc(&CAnimationEventsHandler::ProcessEvents, "ProcessEvents");
}
} // namespace CAreaLoader
} // namespace SquirrelBind
