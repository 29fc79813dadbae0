// Drawing a sort list: one draw call per fragment.
//
// Every pass draws its groups through DrawSortList. A fragment whose geometry
// is not on the GPU yet, or whose shader has no linked program, is skipped
// for the frame without a word. Runs of consecutive fragments drawn at half
// resolution (flag 4) go into the half-size offscreen target and are composed
// back when the run ends; the driver skips state that is already set, which
// the material sorts make likely.

#include "engine/render/RenderLocal.h"

#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/OcclusionQueryManager.h"

#include <cmath>
#include <cstring>

namespace
{
// The pixel slot the half-resolution depth is read from.
constexpr unsigned HalfDepthSlot = 13;
// The position decoding's divisor of the half-size target and the full one.
constexpr unsigned HalfResolutionDivisor = 2;
constexpr unsigned FullResolutionDivisor = 1;
// The clear flags that clear the colour target only.
constexpr unsigned ClearColourOnly = 1;
// A fragment's occlusion query when it has none.
constexpr int NoOcclusionQuery = -1;
// The constant patches' pieces of the Vuriviru parameters: 'D' the first
// bytes, 'E' the bytes after them.
constexpr uint32_t VuriviruHeadBytes = 16;
constexpr uint32_t VuriviruTailBytes = 64;

bool IsHalfResolution(const CRenderList& list, SFragmentId id)
{
    return (list.m_fragmentLists[id.ListIndex()].m_fragments[id.FragmentIndex()].m_flags &
            SFragmentObject::FlagHalfSize) != 0;
}

void GrowBox(Box& box, const Box& by)
{
    box.min = {std::fmin(box.min.x, by.min.x), std::fmin(box.min.y, by.min.y), std::fmin(box.min.z, by.min.z)};
    box.max = {std::fmax(box.max.x, by.max.x), std::fmax(box.max.y, by.max.y), std::fmax(box.max.z, by.max.z)};
}

// Binds a texture view to a slot, or empties the slot for an object that has
// no view yet.
void BindTexture(GLTexture* view, unsigned slot, bool vertexStage)
{
    if (vertexStage && view)
        GGFXDriver.SetVSTexture(slot, view);
    else if (vertexStage)
        GGFXDriver.UnbindVSTexture(slot);
    else if (view)
        GGFXDriver.SetPSTexture(slot, view);
    else
        GGFXDriver.UnbindPSTexture(slot);
}
// A run of consecutive half-resolution fragments: drawn into the half-size
// offscreen target, composed back when the run closes.
class CHalfResolutionRun
{
public:
    CHalfResolutionRun(CRender& render, EStereoEye eye)
        : m_render(render)
        , m_eye(eye)
    {
    }

    bool IsOpen() const { return m_open; }

    void Open()
    {
        GGFXDriver.GetRenderTargetState(&m_savedTargets);
        GGFXDriver.DebugMarkerBegin("Offscreen");
        GGFXDriver.SetTargets(&m_render.m_renderTargets[RT_OffscreenHalf], nullptr,
                              &m_render.m_renderTargets[RT_DepthStencilHalf], false);
        GGFXDriver.SetViewport(0, 0, m_render.m_frameState.m_renderWidth / HalfResolutionDivisor,
                               m_render.m_frameState.m_renderHeight / HalfResolutionDivisor);
        GGFXDriver.ClearTargets(ClearColourOnly, Vec4(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        if (GLTexture* depth = m_render.m_renderTargets[RT_DepthStencilHalf].GetTexture())
            GGFXDriver.SetPSTexture(HalfDepthSlot, depth);
        m_render.UpdateGlobalCBPosDecoding(ERV_Camera, m_eye, HalfResolutionDivisor);
        m_render.UploadGlobalCB();
        m_box = Box::Empty();
        m_open = true;
    }

    void Grow(const Box& by) { GrowBox(m_box, by); }

    void Close()
    {
        m_render.UpdateGlobalCBPosDecoding(ERV_Camera, m_eye, FullResolutionDivisor);
        m_render.UploadGlobalCB();
        GGFXDriver.SetRenderTargetState(m_savedTargets);
        m_render.TranslucentCompose(m_box, m_eye);
        ++m_render.m_halfComposeCount;
        GGFXDriver.DebugMarkerEnd();
        m_open = false;
    }

private:
    CRender& m_render;
    const EStereoEye m_eye;
    SRenderTargetState m_savedTargets;
    Box m_box = Box::Empty();
    bool m_open = false;
};

// A fragment is skipped whose geometry is not on the GPU, whose shader has no
// program, that the mask culls, or that is instanced without its second
// stream loaded.
bool SkipsFragment(const CRender& render, const SFragmentObject& fragment, uint32_t mask)
{
    if (!render.IsGeometryGPULoaded(fragment.m_geometry) || fragment.m_shader >= render.m_shaders.Count() ||
        !render.m_shaders[fragment.m_shader].HasProgram() || (mask != AllCullBits && (mask & fragment.m_cullMask) == 0))
        return true;
    // An instanced draw reads its second stream: without one it cannot be drawn.
    return fragment.m_instanceCount != 0 && !render.IsGeometryGPULoaded(fragment.m_instanceGeometry);
}

// The refraction texture and the Vuriviru passes a fragment asks for; the
// Vuriviru group fills params for the constant patches.
void RunFragmentHooks(CRender& render, const CRenderList& list, const SFragmentObject& fragment, ESortGroup g,
                      EStereoEye eye, SPPVuriviruParams& params)
{
    CFrameState& frame = render.m_frameState;
    if (fragment.m_flags & SFragmentObject::FlagRefraction)
        render.UpdateRefractionTexture(g, eye, &fragment.m_bounds);
    if (fragment.m_vuriviruVideo != 0 && frame.m_vuriviruMarker != 0u - fragment.m_vuriviruVideo)
    {
        render.VuriviruVideo(static_cast<int>(fragment.m_vuriviruVideo), g, eye);
        frame.m_vuriviruMarker = 0u - fragment.m_vuriviruVideo;
    }
    if (fragment.m_vuriviruTextGroup != 0 && fragment.m_vuriviruTextGroup != frame.m_vuriviruMarker)
    {
        render.VuriviruText(list.m_vuriviruTextGroups[fragment.m_vuriviruTextGroup - 1], g, eye);
        frame.m_vuriviruMarker = fragment.m_vuriviruTextGroup;
    }
    if (fragment.m_vuriviruGroup != 0)
        render.VuriviruPrepare(list.m_vuriviruGroups[fragment.m_vuriviruGroup - 1], g, ESE_Left, &params);
}

// The program, the fixed-function states and the scissor.
void SetFragmentStates(const CShaderObject& shader, const SFragmentObject& fragment)
{
    GGFXDriver.SetShader(shader.m_program);
    GGFXDriver.SetRasterizerState(static_cast<ERasterizerState>(fragment.m_rasterizerState));
    GGFXDriver.SetBlendState(static_cast<EBlendState>(fragment.m_blendState));
    GGFXDriver.SetDepthStencilState(static_cast<EDepthStencilState>(fragment.m_depthStencilState));
    // The fragment's scissor counts rows from the top of the target, the
    // driver's from the bottom.
    const int32_t targetHeight = static_cast<int32_t>(GGFXDriver.GetTargetHeight());
    GGFXDriver.SetScissorRect(Rect{fragment.m_scissor[0], targetHeight - fragment.m_scissor[3], fragment.m_scissor[2],
                                   targetHeight - fragment.m_scissor[1]});
}

// The vertex streams, the index buffer and the material constants.
void BindFragmentBuffers(CRender& render, const CShaderObject& shader, const CGeometryObject& geometry,
                         const SFragmentObject& fragment)
{
    const CVertexBufferOpenGL* instances =
        fragment.m_instanceGeometry != 0 && fragment.m_instanceGeometry < render.m_geometries.Count()
            ? &render.m_geometries[fragment.m_instanceGeometry].m_vertexBuffer
            : nullptr;
    GGFXDriver.SetVertexBuffers(geometry.m_vertexBuffer, instances);
    GGFXDriver.SetIndexBuffer(geometry.m_indexBuffer);
    if (fragment.m_constantBuffer < render.m_constantBuffers.Count())
    {
        // A skinned mesh's buffer holds its own bones only, the program's
        // block every bone it may name: the store must cover the block.
        CConstantBufferOpenGL& buffer = render.m_constantBuffers[fragment.m_constantBuffer].m_buffer;
        buffer.Reserve(shader.m_program.GetMaterialBlockSize());
        GGFXDriver.SetConstantBuffer(CB_MATERIAL, buffer);
    }
}

// The vertex-stage texture and the pixel slots the shader uses.
void BindFragmentTextures(const CRender& render, const CShaderObject& shader, const SFragmentObject& fragment)
{
    // Texture object 0 is the default texture.
    const auto view = [&render](uint16_t id)
    { return id < render.m_textures.Count() ? render.m_textures[id].m_view : nullptr; };
    if (shader.SamplesVertexTexture())
        BindTexture(view(fragment.m_vertexTexture), 0, true);
    for (unsigned slot = 0; slot < CShaderReflection::PixelTextureCount; ++slot)
        if (shader.m_pixelTextures[slot].m_used)
            BindTexture(view(fragment.m_textures[slot]), slot, false);
}

// The draw call, inside the fragment's occlusion query when it has one.
void DrawFragment(const CGeometryObject& geometry, const SFragmentObject& fragment)
{
    if (fragment.m_occlusionQuery != NoOcclusionQuery)
        GOcclusionQueryManager.QueryBegin(static_cast<unsigned short>(fragment.m_occlusionQuery));
    GGFXDriver.SetPrimitiveType(static_cast<EPrimType>(fragment.m_primType));
    GGFXDriver.OnBeginDrawCall();
    if (fragment.m_instanceCount != 0)
        GGFXDriver.DrawIndexedInstanced(fragment.m_count, fragment.m_startIndex, fragment.m_baseVertex,
                                        fragment.m_startInstance, fragment.m_instanceCount);
    else if (geometry.m_indexBuffer.GetBuffer())
        GGFXDriver.DrawIndexed(fragment.m_count, fragment.m_startIndex, fragment.m_baseVertex);
    else
        GGFXDriver.Draw(fragment.m_count, fragment.m_baseVertex);
    GGFXDriver.OnEndDrawCall();
    if (fragment.m_occlusionQuery != NoOcclusionQuery)
        GOcclusionQueryManager.QueryEnd(static_cast<unsigned short>(fragment.m_occlusionQuery));
}
} // namespace

void CRender::SetFragmentConstants(CFragmentListMT& list, const CShaderObject& shader, const SFragmentObject& fragment,
                                   const SPPVuriviruParams* params)
{
    const uint32_t size = shader.m_constantBufferSize;
    // A block that does not lie within the list's constant memory (a writer
    // that opened none for this shader) is neither patched nor uploaded.
    if (size == 0 || uint64_t(fragment.m_constBlock) + size > list.m_constUsed)
        return;
    uint8_t* block = list.m_constMemory + fragment.m_constBlock;
    for (uint32_t i = 0; i < shader.m_patchCount; ++i)
    {
        const CShaderObject::SConstantPatch& patch = shader.m_patches[i];
        const void* source = nullptr;
        uint32_t bytes = 0;
        switch (patch.m_kind)
        {
            case '=':
                source = &m_refractionRect;
                bytes = sizeof(m_refractionRect);
                break;
            case 'E':
                source = params ? reinterpret_cast<const uint8_t*>(params) + VuriviruHeadBytes : nullptr;
                bytes = VuriviruTailBytes;
                break;
            case 'D':
                source = params;
                bytes = VuriviruHeadBytes;
                break;
            default: break;
        }
        // A patch the block cannot hold whole is not written.
        if (source && uint32_t(patch.m_offset) + bytes <= size)
            std::memcpy(block + patch.m_offset, source, bytes);
    }
    GGFXDriver.SetConstantBuffer(CB_OBJECT, block, size);
}

void CRender::DrawSortList(ESortGroup g, unsigned first, unsigned n, EStereoEye eye, uint32_t mask)
{
    const TDynArray<SFragmentId>& ids = m_sortLists[g];
    if (first >= ids.Count())
        return;
    const unsigned end = first + (n < ids.Count() - first ? n : ids.Count() - first);
    CRenderList& list = GetReadList();
    SPPVuriviruParams params = {};
    CHalfResolutionRun run(*this, eye);

    for (unsigned i = first; i < end; ++i)
    {
        const SFragmentId id = ids[i];
        CFragmentListMT& fragments = list.m_fragmentLists[id.ListIndex()];
        const SFragmentObject& fragment = fragments.m_fragments[id.FragmentIndex()];
        if (SkipsFragment(*this, fragment, mask))
            continue;
        const bool half = (fragment.m_flags & SFragmentObject::FlagHalfSize) != 0;
        // A run whose last fragment was skipped ends before the next full-size one.
        if (!half && run.IsOpen())
            run.Close();
        const CShaderObject& shader = m_shaders[fragment.m_shader];
        const CGeometryObject& geometry = m_geometries[fragment.m_geometry];

        RunFragmentHooks(*this, list, fragment, g, eye, params);
        // A run opens at its first drawn fragment.
        if (half && !run.IsOpen())
            run.Open();
        if (half)
            run.Grow(fragment.m_bounds);

        SetFragmentStates(shader, fragment);
        BindFragmentBuffers(*this, shader, geometry, fragment);
        SetFragmentConstants(fragments, shader, fragment, &params);
        BindFragmentTextures(*this, shader, fragment);
        DrawFragment(geometry, fragment);

        if (half && (i + 1 == end || !IsHalfResolution(list, ids[i + 1])))
            run.Close();
    }
    // The run's later fragments were all skipped.
    if (run.IsOpen())
        run.Close();
}
