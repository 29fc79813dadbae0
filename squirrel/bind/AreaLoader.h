#pragma once
// SquirrelBind::CAreaLoader (script class QAreaLoader): how level scripts
// load and unload an area — its navigation data, its geometry and map
// states, the map mesh cache and the moving navigation graph — each call a
// thin forward to the path-finding manager, the agents' entities map, the
// flyer zone graph and the world's map. The class also carries the scene
// settings (AreaSceneSettings.cpp): sun, fog, glow, sun shafts, blur, rain,
// water and the camera's field of view — and the animation events' global
// skip flags and their delivery.
//
// A load runs BeginAreaLoad, LoadNavigation (or CreateEmptyNavigationData),
// the geometry, FinalizeMapLoad, AreaStarted; an unload BeginShutdown,
// UnloadAreaGeometry, UnloadNavigation.
//
// Failure: a null name does nothing and answers 0; the world's calls answer
// their failure value without a world side (squirrel/bind/ScriptWorld.h).
// Threads: the thread that runs the VM (the menus' loading thread during a
// level load).

#include "squirrel/host/ScriptObject.h"

namespace SquirrelBind
{
namespace CAreaLoader
{
void BeginAreaLoad();
void LoadNavigationData(const char* areaName);
void CreateEmptyNavigationData();
void FinalizeMapLoad();
void AreaStarted();
void BeginShutdown();
void UnloadNavigationData();

int LoadAreaGeometry(const char* mapName);
void LoadAreaGeometryDelayed(CScriptObject sections, CScriptObject states, const char* initialState,
                             const char* sectorName, const char* foliageName);
void UnloadAreaGeometry();
void LoadProperMapStateLayers();
int ChangeMapStateRequest(const char* state, bool cache, int mode);
const char* GetCurrentMapStateName();

void LoadTransformableNavmesh(const char* fileName);
void SetTransformableNavmesh(float x, float y, float z, float rw, float rx, float ry, float rz);
void DisableTransformableNavmesh();

// Registers QAreaLoader: the calls above, the scene settings and the global
// skip flags and event delivery of animation events; and the skybox
// functions on CEntity.
void Register();
} // namespace CAreaLoader
} // namespace SquirrelBind
