#pragma once
// The render side's local header: the types that only the renderer's own
// sources (and its tests) use, and SRenderLocal, the storage of the
// renderer's tables of shader, texture and constant-buffer objects, its GL
// textures and buffers, light fragments and meshes, the frame state and the
// render job. Code outside engine/render includes Render.h instead.
//
// CRender holds one SRenderLocal, made before its other members and freed
// after them; CRender's members of these types are references into it, so
// the render side names them as before. Passes that run per draw bind what
// they index to a local reference once, before their loops.
//
// Thread-safety: as told for each member in Render.h.

#include "engine/jobs/Job.h"
#include "engine/render/ConstantBufferObject.h"
#include "engine/render/GPUBuffersOpenGL.h"
#include "engine/render/LevelShot.h"
#include "engine/render/LightFragment.h"
#include "engine/render/LightMesh.h"
#include "engine/render/Render.h"
#include "engine/render/ShaderObject.h"
#include "engine/render/TextureObject.h"
#include "engine/render/TextureWrappersOpenGL.h"
#include "engine/resource/AsyncIO.h"

#include <array>
#include <cstdint>

// The job that draws the read list on job thread 0.
class CRenderJob : public IJob
{
public:
    bool Process() override;
    const char* GetName() const override { return "RenderJob"; }
    uint32_t GetColor() const override { return 0xFFFF00FF; }
};

// What a post-processed Vuriviru group hands to its compose fragments: the
// first 16 bytes (uv scale and offset) and the 64 that follow are patched
// into their constant blocks.
struct SPPVuriviruParams
{
    float m_uvScale[2];
    float m_uvOffset[2];
    float m_param0;
    float m_param1;
    float m_padExtraU;
    float m_unused;
    float m_rangeScale;
    float m_rangeBias;
    float m_padScaleU;
    float m_padScaleV;
    float m_zero[2];
    float m_extentU;
    float m_extentV;
    float m_tint[4];
};
static_assert(sizeof(SPPVuriviruParams) == 80, "the patches read 16 and 64 bytes of it");

// An animated texture object showing the frame of another texture object.
struct SAnimatedTextureRemap
{
    uint16_t m_target;
    uint16_t m_source;
};

// A run of lens-flare vertices that share one texture.
struct CLensFlareFragment
{
    uint16_t m_texture = 0;
    uint32_t m_firstVertex = 0; // counted from the frame's lens-flare base vertex
    uint32_t m_vertexCount = 0;
};

// What CRender's reference members name, in the order they are declared there.
struct SRenderLocal
{
    SScreenshotRequest m_screenshotRequest;
    SScreenshotRequest m_fileScreenshotRequest;
    LevelShotState m_storedLevelShotState;
    TStaticArray<CShaderObject, CRender::MaxShaderObjects> m_shaders;
    TStaticArray<CTextureObject, CRender::MaxTextureObjects> m_textures;
    TStaticArray<CConstantBufferObject, CRender::MaxConstantBufferObjects> m_constantBuffers;
    TDynArray<STextureStreamingStub> m_streamingOps;
    TDynArray<SAnimatedTextureRemap> m_animatedTextureRemap;
    CTextureWrapperOpenGL m_defaultTexture;
    CTextureWrapperOpenGL m_defaultCubeTexture;
    CVertexBufferOpenGL m_fullScreenQuad;
    CVertexBufferOpenGL m_fullScreenTriangle;
    CRenderJob m_renderJob;
    CFrameState m_frameState;
    CRender::LightFragmentArray m_lightFragments;
    CRender::LightFragmentArray m_modulatorLightFragments;
    std::array<CLightMesh, CRender::LightMeshCount> m_lightMeshes;
    CLightMesh m_boxMesh;
    TDynArray<CLensFlareFragment> m_lensFlareFragmentsGlowSource;
    TDynArray<CLensFlareFragment> m_lensFlareFragmentsGlowMask;
    TDynArray<CLensFlareFragment> m_lensFlareFragmentsOverlay;
};

// Grows a screen rectangle by expand (in normalised pixels, 1 / width and
// 1 / height) on every side, clamped to -1..1, and derives its texture
// rectangle.
void ScreenRectToPosUVRects(Vec4& pos, Vec4& uv, const Vec4& rect, const Vec2& expand);
