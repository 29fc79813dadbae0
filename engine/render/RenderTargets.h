#pragma once
// The renderer's fixed table of render targets, by index. Most targets are
// shared by several passes of a frame one after the other; some slots are
// never created (passes test for a texture). RT_None (28) means no target
// wherever a target is optional.

#include <cstdint>

enum ERenderTargets : uint32_t
{
    RT_BackBuffer = 0,
    RT_BackBufferCopy = 1,
    RT_ShadowMap = 2,
    RT_DepthStencil = 3,
    RT_DepthStencilEye1 = 4,
    RT_DepthStencilHalf = 5,
    RT_Normals = 6,
    RT_NormalsResolve = 7,
    RT_Spare8 = 8,
    RT_Lighting = 9,
    RT_Spare10 = 10,
    RT_OffscreenHalf = 11,
    RT_Compose = 12,
    RT_Temp13 = 13,
    RT_Temp14 = 14,
    RT_Temp15 = 15,
    RT_SSAODepth0 = 16,
    RT_SSAODepth1 = 17,
    RT_Half18 = 18,
    RT_Half19 = 19,
    RT_Half20 = 20,
    RT_Half21 = 21,
    RT_SSAOResult = 22,
    RT_Temp23 = 23,
    RT_Vuriviru = 24,
    RT_MirrorColor = 25,
    RT_MirrorResolve = 26,
    RT_MirrorDepth = 27,
    RT_Count = 28,
    RT_None = 28,
};
