// The line renderer's core: the stream, the shader variants, the batch
// protocol (Lock / Unlock, LockFragment), the scissor and the alpha scale.
//
// A batch holds the stream's mutex from before its fragment is created in
// list 0 until Unlock, so batches of two threads never interleave there, and
// a refused reservation takes its fragment back before the mutex is let go.
#include "engine/visibility/LineRender.h"

#include "core/base/Path.h"
#include "core/system/Mutex.h"
#include "engine/reflection/CurveDebugLines.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ShaderParams.h"
#include "engine/resource/ShaderRes.h"
#include "engine/resource/TextureRes.h"

#include <algorithm>
#include <initializer_list>

CLineRender GLineRender;

namespace
{
// Below this a softness selects no soft variant.
constexpr float SoftnessEpsilon = 0.0001f;

CShaderRes* RequestShader(const char* name, std::initializer_list<const char*> defines)
{
    CPath path;
    path.PushBack(String(name));
    for (const char* define : defines)
    {
        if (define)
            path.PushBack(String(define));
    }
    return GShaderRes.GetRes(path, 0);
}

uint16_t ShaderId(const CShaderRes* shader) { return shader ? shader->GetRenderObjectIndex() : 0; }

void ReleaseShader(CShaderRes*& shader)
{
    if (shader)
        shader->RemoveRef(0);
    shader = nullptr;
}

int SoftIndex(EBlendState blend, float softness)
{
    if (softness <= SoftnessEpsilon)
        return 0;
    return blend == BS_ALPHA ? 1 : 2;
}

// The constant block of a fragment: the object's transform (the first three
// rows of the transposed matrix) and the softness distance, each only when
// given.
void WriteConstants(CFragmentListMT& list, SFragmentObject& fragment, const Matrix* objectToWorld, float softness)
{
    fragment.m_constBlock = list.BeginConstBlock(fragment.m_shader);
    if (objectToWorld)
    {
        const float* m = objectToWorld->m;
        const float rows[12] = {m[0], m[4], m[8], m[12], m[1], m[5], m[9], m[13], m[2], m[6], m[10], m[14]};
        list.SetConst(SP_ObjectToWorld, rows, sizeof(rows));
    }
    if (softness > SoftnessEpsilon)
    {
        const float distance = 1.0f / (softness * softness);
        list.SetConst(SP_SoftnessDistanceParam, &distance, sizeof(distance));
    }
    list.EndConstBlock();
}
} // namespace

namespace
{
// The curves' debug lines, drawn as this frame's 3D lines.
void DrawCurveLine(uint32_t colour, const Vec3& from, const Vec3& to, int sortGroup)
{
    GLineRender.DrawLine3D(colour, from, to, static_cast<ESortGroup>(sortGroup));
}
} // namespace

void CLineRender::Init(unsigned vertexCapacity)
{
    m_alphaScale = 1.0f;
    m_scissorEnabled = false;
    m_streamId = GRender.CreateStream(VF_UTIL, vertexCapacity, 0, nullptr, true, false, "line render");
    for (int index = 0; index < 8; ++index)
    {
        const bool worldSpace = index & 4;
        const bool textured = index & 2;
        const bool full = index & 1;
        m_opaqueShaders[index] =
            RequestShader("lineOpaque", {worldSpace ? "WORLD_SPACE" : nullptr,
                                         textured ? "TEXTURE_COLOR" : "VERTEX_COLOR", full ? nullptr : "ONLY_NORMALS"});
    }
    for (int index = 0; index < 24; ++index)
    {
        const bool worldSpace = index / 12;
        const bool textured = (index / 6) % 2;
        const bool hdr = (index / 3) % 2;
        const int soft = index % 3;
        m_translucentShaders[index] =
            RequestShader("lineTranslucent", {worldSpace ? "WORLD_SPACE" : nullptr,
                                              textured ? "TEXTURE_COLOR" : "VERTEX_COLOR", hdr ? "HDR" : nullptr,
                                              soft >= 1 ? "SOFT" : nullptr, soft == 2 ? "BLEND_MODE_ADD" : nullptr});
    }
    m_hudGammaShader = RequestShader("hudGamma", {});
    // The curves sit below the line renderer: it plugs itself in.
    if (this == &GLineRender)
        GCurveLineRenderer.Install(DrawCurveLine);
}

void CLineRender::Shutdown()
{
    if (this == &GLineRender)
        GCurveLineRenderer.Uninstall(DrawCurveLine);
    for (CShaderRes*& shader : m_opaqueShaders)
        ReleaseShader(shader);
    for (CShaderRes*& shader : m_translucentShaders)
        ReleaseShader(shader);
    ReleaseShader(m_hudGammaShader);
    GRender.DiscardGeometry(m_streamId);
    m_streamId = 0;
}

uint16_t CLineRender::GetOpaqueShaderRes(bool worldSpace, bool textured, bool full) const
{
    return ShaderId(m_opaqueShaders[4 * worldSpace + 2 * textured + full]);
}

uint16_t CLineRender::GetTranslucentShaderRes(bool worldSpace, bool textured, bool hdr, EBlendState blend,
                                              float softness) const
{
    return ShaderId(m_translucentShaders[12 * worldSpace + 6 * textured + 3 * hdr + SoftIndex(blend, softness)]);
}

CGeometryObject* CLineRender::GetGeometry() const
{
    return m_streamId != 0 ? &GRender.m_geometries[m_streamId] : nullptr;
}

namespace
{
// The shader and depth-stencil state of a batch of the sort group; the blend
// state is the caller's except where the group fixes it. The opaque group 17
// also takes its G-buffer copy, made by Lock.
void ChooseShader(const CLineRender& render, SFragmentObject& fragment, ESortGroup group, bool worldSpace,
                  bool textured, int soft)
{
    const int translucent = 12 * worldSpace + 6 * textured + soft;
    switch (group)
    {
        case SG_ComposeMaterial:
            fragment.m_shader = render.GetOpaqueShaderRes(worldSpace, textured, true);
            fragment.m_blendState = BS_OPAQUE_RGB;
            fragment.m_depthStencilState = DSS_24;
            break;
        case SG_ComposeDecalsSorted1:
            fragment.m_shader = render.GetOpaqueShaderRes(worldSpace, textured, true);
            fragment.m_blendState = BS_OPAQUE_RGB;
            fragment.m_depthStencilState = DSS_26;
            break;
        case SG_Overlay1:
            fragment.m_shader = ShaderId(render.m_translucentShaders[translucent]);
            fragment.m_depthStencilState = DSS_0;
            break;
        case SG_Overlay2:
            fragment.m_shader = ShaderId(render.m_translucentShaders[translucent]);
            fragment.m_depthStencilState = DSS_4;
            break;
        case SG_HUD3:
        case SG_Console:
            fragment.m_shader = ShaderId(render.m_translucentShaders[translucent]);
            fragment.m_depthStencilState = DSS_3;
            break;
        case SG_HUD5: fragment.m_shader = ShaderId(render.m_hudGammaShader); break;
        case SG_Translucent1:
            fragment.m_shader = ShaderId(render.m_translucentShaders[translucent + 3]);
            fragment.m_depthStencilState = DSS_34;
            break;
        default:
            fragment.m_shader = ShaderId(render.m_translucentShaders[translucent]);
            fragment.m_depthStencilState = DSS_34;
            break;
    }
}

// Whether b draws with everything a draws with but its vertices and
// constants: the same stream, primitive, shader, textures, states, scissor
// and none of the per-fragment extras (boxes, instances, Vuriviru groups,
// queries).
bool SameDrawState(const SFragmentObject& a, const SFragmentObject& b)
{
    return a.m_geometry == b.m_geometry && a.m_sortGroup == b.m_sortGroup && a.m_primType == b.m_primType &&
           a.m_shader == b.m_shader && std::equal(a.m_textures, a.m_textures + 10, b.m_textures) &&
           a.m_blendState == b.m_blendState && a.m_depthStencilState == b.m_depthStencilState &&
           a.m_rasterizerState == b.m_rasterizerState && std::equal(a.m_scissor, a.m_scissor + 4, b.m_scissor) &&
           a.m_vertexTexture == b.m_vertexTexture && a.m_constantBuffer == b.m_constantBuffer &&
           a.m_cullMask == b.m_cullMask && a.m_sortBias == b.m_sortBias && a.m_flags == 0 && b.m_flags == 0 &&
           a.m_instanceCount == 0 && b.m_instanceCount == 0 && a.m_instanceGeometry == 0 && b.m_instanceGeometry == 0 &&
           a.m_vuriviruTextGroup == 0 && b.m_vuriviruTextGroup == 0 && a.m_vuriviruGroup == 0 &&
           b.m_vuriviruGroup == 0 && a.m_vuriviruVideo == 0 && b.m_vuriviruVideo == 0 && a.m_occlusionQuery == -1 &&
           b.m_occlusionQuery == -1;
}

// Only the UI's group is merged: its fragments draw in the order of their
// vertices, and no one counts them.
bool Mergeable(uint32_t group, uint32_t prim)
{
    return group == SG_HUD3 && (prim == PT_TRIANGLE_LIST || prim == PT_LINE_LIST);
}
} // namespace

UtilVertex* CLineRender::Lock(unsigned vertexCount, ESortGroup group, EPrimType prim, const CTextureRes* texture,
                              const Matrix* objectToWorld, EBlendState blend, float softness, const Box* clipBox)
{
    return LockBatch(vertexCount, group, prim, texture, objectToWorld, blend, softness, clipBox, false);
}

UtilVertex* CLineRender::Lock2D(unsigned vertexCount, ESortGroup group, EPrimType prim, const CTextureRes* texture)
{
    return LockBatch(vertexCount, group, prim, texture, nullptr, BS_ALPHA_RGB, 0.0f, nullptr, true);
}

UtilVertex* CLineRender::LockBatch(unsigned vertexCount, ESortGroup group, EPrimType prim, const CTextureRes* texture,
                                   const Matrix* objectToWorld, EBlendState blend, float softness, const Box* clipBox,
                                   bool merge)
{
    CGeometryObject* stream = GetGeometry();
    if (!stream)
        return nullptr;
    // The reservation takes the stream's mutex and keeps it until Unlock, so
    // the fragment is created (or grown) under it. A refused reservation
    // lets it go at once and leaves no fragment.
    // The 2D calls write each of their vertices: theirs are not cleared first.
    unsigned first = 0;
    uint8_t* room =
        merge ? stream->TryLockBufForOverwrite(vertexCount, &first) : stream->TryLockBuf(vertexCount, &first);
    if (!room)
        return nullptr;
    CFragmentListMT& list = GRender.GetCurrentRenderList().m_fragmentLists[0];
    const uint16_t textureIndex = texture ? texture->GetRenderObjectIndex() : 0;

    // A 2D batch that continues the list's last fragment (the same state,
    // its vertices right after that fragment's) grows that fragment.
    if (merge && m_mergeBatches && Mergeable(group, prim) && !list.m_fragments.Empty())
    {
        SFragmentObject& last = list.m_fragments.Back();
        const uint16_t shader = ShaderId(m_translucentShaders[12 + 6 * (texture != nullptr)]);
        if (last.m_baseVertex + last.m_count == first && last.m_geometry == m_streamId && last.m_sortGroup == group &&
            last.m_primType == prim && last.m_shader == shader && last.m_textures[0] == textureIndex &&
            last.m_blendState == blend && last.m_depthStencilState == DSS_3 && last.m_flags == 0 &&
            ContinuesScissor(last))
        {
            last.m_count += vertexCount;
            return reinterpret_cast<UtilVertex*>(room);
        }
    }

    list.ReserveAdditionalFragments(2);
    SFragmentObject* fragment = list.CreateFragment();
    fragment->m_sortGroup = group;
    fragment->m_primType = prim;
    fragment->m_count = vertexCount;
    fragment->m_baseVertex = first;
    fragment->m_blendState = static_cast<uint8_t>(blend);
    if (clipBox)
    {
        fragment->m_bounds = *clipBox;
        fragment->m_flags |= 1;
    }
    FillStreamState(*fragment);
    fragment->m_textures[0] = textureIndex;
    const bool worldSpace = objectToWorld == nullptr;
    ChooseShader(*this, *fragment, group, worldSpace, texture != nullptr, SoftIndex(blend, softness));
    if (group == SG_ComposeMaterial)
    {
        // The G-buffer copy over the same vertices; room for it was reserved
        // above, so the first fragment does not move.
        SFragmentObject* normals = list.CreateFragment();
        *normals = *fragment;
        normals->m_sortGroup = SG_GBuffer2;
        normals->m_shader = GetOpaqueShaderRes(worldSpace, texture != nullptr, false);
        normals->m_blendState = BS_OPAQUE;
        normals->m_depthStencilState = DSS_10;
        WriteConstants(list, *normals, objectToWorld, 0.0f);
    }
    WriteConstants(list, *fragment, objectToWorld, softness);
    return reinterpret_cast<UtilVertex*>(room);
}

bool CLineRender::ContinuesScissor(const SFragmentObject& fragment) const
{
    return fragment.m_rasterizerState == (m_scissorEnabled ? RS_SOLID_CULL_NONE_SCISSOR : RS_SOLID_CULL_NONE) &&
           fragment.m_scissor[0] == m_scissorRect.m_left && fragment.m_scissor[1] == m_scissorRect.m_top &&
           fragment.m_scissor[2] == m_scissorRect.m_right && fragment.m_scissor[3] == m_scissorRect.m_bottom;
}

void CLineRender::Unlock()
{
    if (CGeometryObject* stream = GetGeometry())
        stream->UnlockBuf(0);
}

// The stream, and the rasterizer state and scissor of this moment.
void CLineRender::FillStreamState(SFragmentObject& fragment) const
{
    fragment.m_geometry = m_streamId;
    fragment.m_rasterizerState = m_scissorEnabled ? RS_SOLID_CULL_NONE_SCISSOR : RS_SOLID_CULL_NONE;
    fragment.m_scissor[0] = m_scissorRect.m_left;
    fragment.m_scissor[1] = m_scissorRect.m_top;
    fragment.m_scissor[2] = m_scissorRect.m_right;
    fragment.m_scissor[3] = m_scissorRect.m_bottom;
}

UtilVertex* CLineRender::LockFragment(SFragmentObject& fragment, SFragmentObject*& continued)
{
    continued = nullptr;
    CGeometryObject* stream = GetGeometry();
    if (!stream)
        return nullptr;
    FillStreamState(fragment);
    unsigned first = 0;
    uint8_t* vertices = stream->TryLockBufForOverwrite(fragment.m_count, &first);
    if (!vertices)
        return nullptr;
    fragment.m_baseVertex = first;
    CFragmentListMT& list = GRender.GetCurrentRenderList().m_fragmentLists[0];
    if (m_mergeBatches && Mergeable(fragment.m_sortGroup, fragment.m_primType) && !list.m_fragments.Empty())
    {
        SFragmentObject& last = list.m_fragments.Back();
        if (last.m_baseVertex + last.m_count == first && SameDrawState(last, fragment))
            continued = &last;
    }
    return reinterpret_cast<UtilVertex*>(vertices);
}

void CLineRender::SetScissorTest(const Rect* rect)
{
    m_scissorEnabled = rect != nullptr;
    if (!rect)
        return;
    // The caller's rectangle holds its right column and bottom row; the
    // stored one is half-open.
    Rect r = *rect;
    r.m_right += 1;
    r.m_bottom += 1;
    const int32_t width = static_cast<int32_t>(GRender.m_outputWidth);
    const int32_t height = static_cast<int32_t>(GRender.m_outputHeight);
    if (r.m_bottom < 0 || r.m_top > height || r.m_left > width || r.m_right < 0)
    {
        // Wholly off the screen: the test stays on and lets nothing through.
        m_scissorRect = Rect{0, 0, 0, 0};
        return;
    }
    r.m_left = r.m_left < 0 ? 0 : r.m_left;
    r.m_top = r.m_top < 0 ? 0 : r.m_top;
    r.m_right = r.m_right > width ? width : r.m_right;
    r.m_bottom = r.m_bottom > height ? height : r.m_bottom;
    m_scissorRect = r;
}
