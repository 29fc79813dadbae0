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

UtilVertex* CLineRender::Lock(unsigned vertexCount, ESortGroup group, EPrimType prim, const CTextureRes* texture,
                              const Matrix* objectToWorld, EBlendState blend, float softness, const Box* clipBox)
{
    CGeometryObject* stream = GetGeometry();
    if (!stream)
        return nullptr;
    // Held across the fragment's creation and, on success, until Unlock (the
    // mutex is recursive: TryLockBuf takes it once more).
    stream->m_mutex->Lock();
    CFragmentListMT& list = GRender.GetCurrentRenderList().m_fragmentLists[0];
    list.ReserveAdditionalFragments(2);
    SFragmentObject* fragment = list.CreateFragment();
    fragment->m_sortGroup = group;
    fragment->m_primType = prim;
    fragment->m_count = vertexCount;
    fragment->m_blendState = static_cast<uint8_t>(blend);
    if (clipBox)
    {
        fragment->m_bounds = *clipBox;
        fragment->m_flags |= 1;
    }
    fragment->m_geometry = m_streamId;
    fragment->m_rasterizerState = m_scissorEnabled ? RS_SOLID_CULL_NONE_SCISSOR : RS_SOLID_CULL_NONE;
    fragment->m_scissor[0] = m_scissorRect.m_left;
    fragment->m_scissor[1] = m_scissorRect.m_top;
    fragment->m_scissor[2] = m_scissorRect.m_right;
    fragment->m_scissor[3] = m_scissorRect.m_bottom;

    unsigned first = 0;
    uint8_t* room = stream->TryLockBuf(vertexCount, &first);
    if (!room)
    {
        // Nothing may draw from a range that was never reserved.
        list.m_fragments.PopBack();
        stream->m_mutex->Unlock();
        return nullptr;
    }
    fragment->m_baseVertex = first;
    if (texture)
        fragment->m_textures[0] = texture->GetRenderObjectIndex();

    const bool worldSpace = objectToWorld == nullptr;
    const bool textured = texture != nullptr;
    const int soft = SoftIndex(blend, softness);
    const int translucent = 12 * worldSpace + 6 * textured + soft;
    switch (group)
    {
        case SG_ComposeMaterial:
        {
            fragment->m_shader = GetOpaqueShaderRes(worldSpace, textured, true);
            fragment->m_blendState = BS_OPAQUE_RGB;
            fragment->m_depthStencilState = DSS_24;
            // The G-buffer copy over the same vertices; room for it was reserved
            // above, so the first fragment does not move.
            SFragmentObject* normals = list.CreateFragment();
            *normals = *fragment;
            normals->m_sortGroup = SG_GBuffer2;
            normals->m_shader = GetOpaqueShaderRes(worldSpace, textured, false);
            normals->m_blendState = BS_OPAQUE;
            normals->m_depthStencilState = DSS_10;
            WriteConstants(list, *normals, objectToWorld, 0.0f);
            break;
        }
        case SG_ComposeDecalsSorted1:
            fragment->m_shader = GetOpaqueShaderRes(worldSpace, textured, true);
            fragment->m_blendState = BS_OPAQUE_RGB;
            fragment->m_depthStencilState = DSS_26;
            break;
        case SG_Overlay1:
            fragment->m_shader = ShaderId(m_translucentShaders[translucent]);
            fragment->m_depthStencilState = DSS_0;
            break;
        case SG_Overlay2:
            fragment->m_shader = ShaderId(m_translucentShaders[translucent]);
            fragment->m_depthStencilState = DSS_4;
            break;
        case SG_HUD3:
        case SG_Console:
            fragment->m_shader = ShaderId(m_translucentShaders[translucent]);
            fragment->m_depthStencilState = DSS_3;
            break;
        case SG_HUD5: fragment->m_shader = ShaderId(m_hudGammaShader); break;
        case SG_Translucent1:
            fragment->m_shader = ShaderId(m_translucentShaders[translucent + 3]);
            fragment->m_depthStencilState = DSS_34;
            break;
        default:
            fragment->m_shader = ShaderId(m_translucentShaders[translucent]);
            fragment->m_depthStencilState = DSS_34;
            break;
    }
    WriteConstants(list, *fragment, objectToWorld, softness);
    // The matching TryLockBuf keeps the mutex until Unlock.
    stream->m_mutex->Unlock();
    return reinterpret_cast<UtilVertex*>(room);
}

void CLineRender::Unlock()
{
    if (CGeometryObject* stream = GetGeometry())
        stream->UnlockBuf(0);
}

UtilVertex* CLineRender::LockFragment(SFragmentObject& fragment)
{
    CGeometryObject* stream = GetGeometry();
    if (!stream)
        return nullptr;
    fragment.m_geometry = m_streamId;
    fragment.m_rasterizerState = m_scissorEnabled ? RS_SOLID_CULL_NONE_SCISSOR : RS_SOLID_CULL_NONE;
    fragment.m_scissor[0] = m_scissorRect.m_left;
    fragment.m_scissor[1] = m_scissorRect.m_top;
    fragment.m_scissor[2] = m_scissorRect.m_right;
    fragment.m_scissor[3] = m_scissorRect.m_bottom;
    unsigned first = 0;
    uint8_t* room = stream->TryLockBuf(fragment.m_count, &first);
    if (!room)
        return nullptr;
    fragment.m_baseVertex = first;
    return reinterpret_cast<UtilVertex*>(room);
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

uint32_t CLineRender::ScaleAlpha(uint32_t color) const
{
    const uint32_t alpha = color >> 24;
    const int scaled = static_cast<int>(static_cast<float>(alpha) * m_alphaScale + 0.5f);
    return (color & 0x00FFFFFFu) | (static_cast<uint32_t>(scaled) << 24);
}
