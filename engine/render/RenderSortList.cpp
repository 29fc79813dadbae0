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
constexpr uint32_t FlagRefraction = 2;
constexpr uint32_t FlagHalfResolution = 4;
// The pixel slot the half-resolution depth is read from.
constexpr unsigned HalfDepthSlot = 13;

bool IsHalfResolution(const CRenderList& list, SFragmentId id)
{
    return (list.m_fragmentLists[id.ListIndex()].m_fragments[id.FragmentIndex()].m_flags & FlagHalfResolution) != 0;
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
                source = params ? reinterpret_cast<const uint8_t*>(params) + 16 : nullptr;
                bytes = 64;
                break;
            case 'D':
                source = params;
                bytes = 16;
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
    SRenderTargetState savedTargets;
    Box runBox = Box::Empty();
    bool runOpen = false;
    const auto openRun = [&]()
    {
        GGFXDriver.GetRenderTargetState(&savedTargets);
        GGFXDriver.DebugMarkerBegin("Offscreen");
        GGFXDriver.SetTargets(&m_renderTargets[RT_OffscreenHalf], nullptr, &m_renderTargets[RT_DepthStencilHalf],
                              false);
        GGFXDriver.SetViewport(0, 0, m_frameState.m_renderWidth / 2, m_frameState.m_renderHeight / 2);
        GGFXDriver.ClearTargets(1, Vec4(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        if (GLTexture* depth = m_renderTargets[RT_DepthStencilHalf].GetTexture())
            GGFXDriver.SetPSTexture(HalfDepthSlot, depth);
        UpdateGlobalCBPosDecoding(ERV_Camera, eye, 2);
        UploadGlobalCB();
        runBox = Box::Empty();
        runOpen = true;
    };
    const auto closeRun = [&]()
    {
        UpdateGlobalCBPosDecoding(ERV_Camera, eye, 1);
        UploadGlobalCB();
        GGFXDriver.SetRenderTargetState(savedTargets);
        TranslucentCompose(runBox, eye);
        ++m_halfComposeCount;
        GGFXDriver.DebugMarkerEnd();
        runOpen = false;
    };

    // What the loop indexes per draw, bound once: these parts of the state
    // are references into the render side's local storage.
    const TStaticArray<CShaderObject, MaxShaderObjects>& shaders = m_shaders;
    const TStaticArray<CTextureObject, MaxTextureObjects>& textures = m_textures;
    TStaticArray<CConstantBufferObject, MaxConstantBufferObjects>& constantBuffers = m_constantBuffers;
    CFrameState& frame = m_frameState;
    for (unsigned i = first; i < end; ++i)
    {
        const SFragmentId id = ids[i];
        CFragmentListMT& fragments = list.m_fragmentLists[id.ListIndex()];
        const SFragmentObject& fragment = fragments.m_fragments[id.FragmentIndex()];
        if (!IsGeometryGPULoaded(fragment.m_geometry) || fragment.m_shader >= shaders.Count() ||
            !shaders[fragment.m_shader].HasProgram() || (mask != AllCullBits && (mask & fragment.m_cullMask) == 0))
            continue;
        // An instanced draw reads its second stream: without one it cannot be drawn.
        if (fragment.m_instanceCount != 0 && !IsGeometryGPULoaded(fragment.m_instanceGeometry))
            continue;
        const bool half = (fragment.m_flags & FlagHalfResolution) != 0;
        // A run whose last fragment was skipped ends before the next full-size one.
        if (!half && runOpen)
            closeRun();
        const CShaderObject& shader = shaders[fragment.m_shader];
        const CGeometryObject& geometry = m_geometries[fragment.m_geometry];

        if (fragment.m_flags & FlagRefraction)
            UpdateRefractionTexture(g, eye, &fragment.m_bounds);
        if (fragment.m_vuriviruVideo != 0 && frame.m_vuriviruMarker != 0u - fragment.m_vuriviruVideo)
        {
            VuriviruVideo(static_cast<int>(fragment.m_vuriviruVideo), g, eye);
            frame.m_vuriviruMarker = 0u - fragment.m_vuriviruVideo;
        }
        if (fragment.m_vuriviruTextGroup != 0 && fragment.m_vuriviruTextGroup != frame.m_vuriviruMarker)
        {
            VuriviruText(list.m_vuriviruTextGroups[fragment.m_vuriviruTextGroup - 1], g, eye);
            frame.m_vuriviruMarker = fragment.m_vuriviruTextGroup;
        }
        if (fragment.m_vuriviruGroup != 0)
            VuriviruPrepare(list.m_vuriviruGroups[fragment.m_vuriviruGroup - 1], g, ESE_Left, &params);

        // A run opens at its first drawn fragment.
        if (half && !runOpen)
            openRun();
        if (half)
            GrowBox(runBox, fragment.m_bounds);

        GGFXDriver.SetShader(shader.m_program);
        GGFXDriver.SetRasterizerState(static_cast<ERasterizerState>(fragment.m_rasterizerState));
        GGFXDriver.SetBlendState(static_cast<EBlendState>(fragment.m_blendState));
        GGFXDriver.SetDepthStencilState(static_cast<EDepthStencilState>(fragment.m_depthStencilState));
        // The fragment's scissor counts rows from the top of the target, the
        // driver's from the bottom.
        const int32_t targetHeight = static_cast<int32_t>(GGFXDriver.GetTargetHeight());
        GGFXDriver.SetScissorRect(Rect{fragment.m_scissor[0], targetHeight - fragment.m_scissor[3],
                                       fragment.m_scissor[2], targetHeight - fragment.m_scissor[1]});

        const CVertexBufferOpenGL* instances =
            fragment.m_instanceGeometry != 0 && fragment.m_instanceGeometry < m_geometries.Count()
                ? &m_geometries[fragment.m_instanceGeometry].m_vertexBuffer
                : nullptr;
        GGFXDriver.SetVertexBuffers(geometry.m_vertexBuffer, instances);
        GGFXDriver.SetIndexBuffer(geometry.m_indexBuffer);
        if (fragment.m_constantBuffer < constantBuffers.Count())
        {
            // A skinned mesh's buffer holds its own bones only, the program's
            // block every bone it may name: the store must cover the block.
            CConstantBufferOpenGL& buffer = constantBuffers[fragment.m_constantBuffer].m_buffer;
            buffer.Reserve(shader.m_program.GetMaterialBlockSize());
            GGFXDriver.SetConstantBuffer(CB_MATERIAL, buffer);
        }

        SetFragmentConstants(fragments, shader, fragment, &params);

        // Texture object 0 is the default texture.
        const auto view = [&textures](uint16_t id) { return id < textures.Count() ? textures[id].m_view : nullptr; };
        if (shader.SamplesVertexTexture())
            BindTexture(view(fragment.m_vertexTexture), 0, true);
        for (unsigned slot = 0; slot < CShaderReflection::PixelTextureCount; ++slot)
            if (shader.m_pixelTextures[slot].m_used)
                BindTexture(view(fragment.m_textures[slot]), slot, false);

        if (fragment.m_occlusionQuery != -1)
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
        if (fragment.m_occlusionQuery != -1)
            GOcclusionQueryManager.QueryEnd(static_cast<unsigned short>(fragment.m_occlusionQuery));

        if (half && (i + 1 == end || !IsHalfResolution(list, ids[i + 1])))
            closeRun();
    }
    // The run's later fragments were all skipped.
    if (runOpen)
        closeRun();
}
