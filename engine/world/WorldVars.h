#pragma once
// The console variables the world and its camera read (defined with the
// other variables in the game's globals).

#include "engine/console/CVar.h"

extern CVar VDissolveAngle;               // "r_dissolve_angle": objects' distance dissolve angle, degrees
extern CVar VDissolveAngleShadow;         // "r_dissolve_angle_shadow"
extern CVar VDissolveAngleLight;          // "r_dissolve_angle_light"
extern CVar VDissolveAngleDecals;         // "r_dissolve_angle_decals"
extern CVar VDissolveAngleMirror;         // "r_dissolve_angle_mirror"
extern CVar VAutodeleteMeshesLimit;       // "g_autodelete_meshes_limit": light meshes left to dissolve later
extern CVar VAutodeleteMeshesLimit_Large; // "g_autodelete_meshes_limit_large": heavy meshes left
extern CVar VAutodeleteMeshesMinTime;     // "g_autodelete_meshes_min_time": seconds before a popped mesh dissolves
extern CVar VAutodeletePartsTime;         // "g_autodelete_parts_time": seconds a dissolving mesh waits by default
extern CVar VDissolveTime;                // "r_dissolve_time": seconds a dissolve fades by default
extern CVar VMergeDips;                   // "r_merge_dips": skinned meshes draw adjoining chunks in one draw
extern CVar VDrawDecalsSkinned;           // "r_draw_decals_skinned": skinned meshes draw their decals
extern CVar VDrawMirror;                  // "r_draw_mirror": above 0 draws the world's mirror
extern CVar VMirrorBlendTime;             // "r_mirror_blend_time": seconds a mirror takes to blend in or out
extern CVar VFov;                         // "r_fov": the world's field of view, observed by the world
extern CVar VWeaponFov;                   // "r_weapon_fov": the weapon's field of view, observed by the world
extern CVar VMenuFov;                     // "r_menu_fov": the field of view while menus are drawn over the world
extern CVar VNearZ;                       // "r_nearZ": the camera's near plane
extern CVar VFarZ;                        // "r_farZ": the camera's far plane

// Local lights (with "r_draw_lights" and the shadow switches of RenderVars.h).
extern CVar VDrawLightsPoint;     // "r_draw_lights_point"
extern CVar VDrawLightsSpot;      // "r_draw_lights_spot"
extern CVar VDrawLightsTube;      // "r_draw_lights_tube"
extern CVar VDrawLightsAngleTube; // "r_draw_lights_angle_tube"
extern CVar VLightsMinSize;       // "r_lights_min_size": pixels a light's box must span on screen
