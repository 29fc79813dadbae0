#pragma once
// ESortGroup: the sort list a fragment is filed into, and so the pass that
// draws it. Each group from 1 to 46 is drawn by exactly one pass, in the
// order the renderer sorts it to; group 0 is drawn by none. The names say
// which pass and, where a pass has several, which of its lists.

#include <cstdint>

enum ESortGroup : uint32_t
{
    SG_None = 0,
    SG_Mirror1 = 1, // mirror view: near to far, then material
    SG_Mirror2 = 2,
    SG_Mirror3 = 3, // mirror view: material
    SG_Mirror4 = 4,
    SG_GBufferWeapon1 = 5, // G-buffer normal pass, weapon view: near to far, then material
    SG_GBufferWeapon2 = 6,
    SG_GBuffer1 = 7, // G-buffer normal pass: near to far, then material
    SG_GBuffer2 = 8,
    SG_GBuffer3 = 9,
    SG_GBufferFillOrder1 = 10,
    SG_GBufferMaterial1 = 11, // drawn after group 12
    SG_GBufferMaterial2 = 12,
    SG_GBufferWeaponDecals = 13,
    SG_GBufferDecals = 14, // the writer's key
    SG_ComposeWeapon1 = 15,
    SG_ComposeWeapon2 = 16,
    SG_ComposeMaterial = 17,
    SG_Compose1 = 18,
    SG_ComposeDecals = 19,
    SG_ComposeDecalsSorted1 = 20, // the writer's key
    SG_ComposeDecalsSorted2 = 21,
    SG_ComposeWeaponDecals = 22,
    SG_OcclusionQueries = 23,
    SG_Outlines = 24,
    SG_Compose2 = 25,
    SG_GBufferFillOrder2 = 26,
    SG_Translucent1 = 27, // far to near
    SG_WeaponTranslucent1 = 28,
    SG_WeaponTranslucent2 = 29,
    SG_WeaponTranslucentFillOrder = 30,
    SG_TranslucentFillOrder = 31,
    SG_Translucent2 = 32,
    SG_Translucent3 = 33,
    SG_PostProcessOverlay = 34,
    SG_Overlay1 = 35,
    SG_Overlay2 = 36,
    SG_HUD1 = 37,
    SG_HUD2 = 38, // drawn over a refraction copy
    SG_HUD3 = 39,
    SG_HUD4 = 40,
    SG_HUD5 = 41,
    SG_Console = 42,
    SG_ShadowCasters = 43, // cascade cull bits
    SG_LocalShadowCasters = 44,
    SG_VuriviruGroups = 45,
    SG_VuriviruText = 46,
    SG_Count = 47,
};

// The cull mask of a pass that draws every fragment of its groups.
constexpr uint32_t AllCullBits = 0xFFFFFFFFu;
