#pragma once
// The console variables the world's camera reads (defined with the other
// variables in the game's globals).

#include "engine/console/CVar.h"

extern CVar VDissolveAngle;       // "r_dissolve_angle": objects' distance dissolve angle, degrees
extern CVar VDissolveAngleShadow; // "r_dissolve_angle_shadow"
extern CVar VDissolveAngleLight;  // "r_dissolve_angle_light"
extern CVar VDissolveAngleDecals; // "r_dissolve_angle_decals"
extern CVar VDissolveAngleMirror; // "r_dissolve_angle_mirror"
