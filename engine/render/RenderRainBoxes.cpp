// The rain boxes' pass: every rain-box record of the read list becomes its
// four side faces, drawn with "rainBox//FALL" (the fall texture tiled in
// metres and scrolled down by the fall speed), and its floor, drawn with
// "rainBox//SPLASH" (the splash texture tiled in metres). Both fade out
// within the falloff size of each face's edges and are weighted by their
// intensity. The faces are written, farthest box first, into the renderer's
// rain-box stream when the read list is prepared, and drawn alpha-blended,
// unculled and without depth writes at the start of the translucents, while
// r_rain_boxes is on.
//
// Vertex (the lightning layout): world position; colour white; TEXCOORD0 the
// texture coordinates and the intensity; TEXCOORD1 the point's two in-face
// coordinates and the face's two half extents, all over the falloff size
// (the pixel's fade is the product of clamp(half - |coordinate|, 0, 1)).
//
// Failure: a stream too small for the frame's boxes logs once and draws none
// that frame. Threads: the render job.

#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/RenderLocal.h"
#include "engine/resource/ResourceSystem.h"

#include "core/base/Sort.h"
#include "core/log/Log.h"

#include <algorithm>
#include <cmath>

extern CVar VRainBoxes; // "r_rain_boxes"

namespace
{
constexpr unsigned RainBoxStreamVertices = 3072;
constexpr unsigned SideVertices = 24; // four faces of two triangles
constexpr unsigned FloorVertices = 6;
constexpr unsigned RainBoxVertices = SideVertices + FloorVertices;
constexpr float FalloffMinimum = 0.0001f;
// The rain-box shader table's variants (engine/resource/SystemResources.cpp).
constexpr unsigned ShaderFall = 1;
constexpr unsigned ShaderSplash = 2;

// Writes one face: corners a, b, c, d (in order round the face) in box
// space, each with its in-face coordinates (s, t) in metres and texture
// coordinates.
struct SFace
{
    Vec3 m_corner[4];
    Vec2 m_inFace[4];
    Vec2 m_uv[4];
    Vec2 m_half; // the face's half extents, metres
};

void WriteFace(LightningVertex*& out, const Matrix& world, const SFace& face, float intensity, float falloff)
{
    const float inverse = falloff > FalloffMinimum ? 1.0f / falloff : 0.0f;
    // Without a falloff the fade is 1 everywhere: the coordinates are 0 and
    // the half extents 1.
    const Vec2 half = falloff > FalloffMinimum ? face.m_half * inverse : Vec2(1.0f, 1.0f);
    static constexpr unsigned Order[6] = {0, 1, 2, 0, 2, 3};
    for (unsigned i : Order)
    {
        LightningVertex& v = *out++;
        v.m_position = world.TransformPoint(face.m_corner[i]);
        v.m_color[0] = v.m_color[1] = v.m_color[2] = v.m_color[3] = 255;
        v.m_uv = Vec4(face.m_uv[i].x, face.m_uv[i].y, intensity, 0.0f);
        v.m_bandColor = Vec4(face.m_inFace[i].x * inverse, face.m_inFace[i].y * inverse, half.x, half.y);
    }
}

// The box's four sides (fall) then its floor (splash).
void WriteRainBox(LightningVertex*& out, const CRainBoxObject& box, float time)
{
    const Vec3 s = box.m_size;
    const float scroll = time * box.m_fallSpeed * box.m_fallTextureTile.y;
    // Side faces: around the box, each seen as running from its left to
    // its right edge; v grows downwards and scrolls so the streaks fall.
    const Vec3 corners[4] = {{-s.x, -s.y, 0.0f}, {s.x, -s.y, 0.0f}, {s.x, s.y, 0.0f}, {-s.x, s.y, 0.0f}};
    const float widths[4] = {s.x, s.y, s.x, s.y};
    for (unsigned f = 0; f < 4; ++f)
    {
        const Vec3& left = corners[f];
        const Vec3& right = corners[(f + 1) % 4];
        const float w = widths[f];
        const float u0 = 0.0f, u1 = 2.0f * w * box.m_fallTextureTile.x;
        const float vTop = -scroll, vBottom = 2.0f * s.z * box.m_fallTextureTile.y - scroll;
        SFace face;
        face.m_corner[0] = Vec3(left.x, left.y, s.z);
        face.m_corner[1] = Vec3(right.x, right.y, s.z);
        face.m_corner[2] = Vec3(right.x, right.y, -s.z);
        face.m_corner[3] = Vec3(left.x, left.y, -s.z);
        face.m_inFace[0] = Vec2(-w, s.z);
        face.m_inFace[1] = Vec2(w, s.z);
        face.m_inFace[2] = Vec2(w, -s.z);
        face.m_inFace[3] = Vec2(-w, -s.z);
        face.m_uv[0] = Vec2(u0, vTop);
        face.m_uv[1] = Vec2(u1, vTop);
        face.m_uv[2] = Vec2(u1, vBottom);
        face.m_uv[3] = Vec2(u0, vBottom);
        face.m_half = Vec2(w, s.z);
        WriteFace(out, box.m_world, face, box.m_fallIntensity, box.m_falloffSize);
    }
    SFace floor;
    for (unsigned i = 0; i < 4; ++i)
    {
        floor.m_corner[i] = Vec3(corners[i].x, corners[i].y, -s.z);
        floor.m_inFace[i] = Vec2(corners[i].x, corners[i].y);
        floor.m_uv[i] =
            Vec2((corners[i].x + s.x) * box.m_splashTextureTile.x, (corners[i].y + s.y) * box.m_splashTextureTile.y);
    }
    floor.m_half = Vec2(s.x, s.y);
    WriteFace(out, box.m_world, floor, box.m_splashIntensity, box.m_falloffSize);
}

struct SFartherFirst
{
    const CRenderList::TRecordArray<CRainBoxObject>* m_boxes;
    bool operator()(uint32_t a, uint32_t b) const { return (*m_boxes)[a].m_distance > (*m_boxes)[b].m_distance; }
};
} // namespace

void CRender::InitRainBoxBuffer()
{
    m_rainBoxStream = CreateStream(VF_LIGHTNING, RainBoxStreamVertices, 0, nullptr, true, true, "rain boxes");
}

void CRender::DestroyRainBoxBuffer() { DiscardGeometry(std::exchange(m_rainBoxStream, 0)); }

void CRender::PrepareRainBoxes()
{
    m_rainBoxOrder.Clear();
    m_rainBoxBaseVertex = -1;
    const CRenderList& list = GetReadList();
    if (VRainBoxes.GetInt() == 0 || list.m_rainBoxes.Empty())
        return;
    if (m_rainBoxStream == 0 || m_rainBoxStream >= m_geometries.Count() || !m_geometries[m_rainBoxStream].m_mutex)
        return;
    for (uint32_t i = 0; i < list.m_rainBoxes.Count(); ++i)
        m_rainBoxOrder.PushBack(i);
    HeapSort(m_rainBoxOrder.begin(), m_rainBoxOrder.end(), SFartherFirst{&list.m_rainBoxes});

    CGeometryObject& stream = m_geometries[m_rainBoxStream];
    const unsigned wanted = RainBoxVertices * m_rainBoxOrder.Count();
    unsigned first = 0;
    uint8_t* data = stream.TryLockBuf(wanted, &first);
    if (!data)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Rain box vertex buffer too small! (wanted to lock %d verts)\n",
                          static_cast<int>(wanted));
        m_rainBoxOrder.Clear();
        return;
    }
    LightningVertex* out = reinterpret_cast<LightningVertex*>(data);
    for (uint32_t index : m_rainBoxOrder)
        WriteRainBox(out, list.m_rainBoxes[index], list.m_frameTime);
    stream.UnlockBuf(0);
    stream.PreRender();
    stream.UploadGPUData();
    m_rainBoxBaseVertex = static_cast<int32_t>(first);
}

void CRender::DrawRainBoxes()
{
    if (m_rainBoxBaseVertex == -1 || m_rainBoxOrder.Empty())
        return;
    const CRenderList& list = GetReadList();
    const CShaderRes* fall = GResourceSystem.m_rainBoxShaders[ShaderFall];
    const CShaderRes* splash = GResourceSystem.m_rainBoxShaders[ShaderSplash];
    if (!SystemShader(fall) || !SystemShader(splash))
        return;
    GGFXDriver.DebugMarkerBegin("RainBoxes");
    const CGeometryObject& stream = m_geometries[m_rainBoxStream];
    GGFXDriver.SetVertexBuffers(stream.m_vertexBuffer, nullptr);
    GGFXDriver.SetPrimitiveType(PT_TRIANGLE_LIST);
    GGFXDriver.SetBlendState(BS_ALPHA_RGB);
    GGFXDriver.SetDepthStencilState(DSS_34);
    GGFXDriver.SetRasterizerState(RS_SOLID_CULL_NONE);
    auto bindTexture = [&](uint16_t id)
    {
        GLTexture* view = id != 0 && id < m_textures.Count() ? m_textures[id].m_view : nullptr;
        if (view)
            GGFXDriver.SetPSTexture(0, view);
        else
            GGFXDriver.UnbindPSTexture(0);
        return view != nullptr;
    };
    unsigned vertex = static_cast<unsigned>(m_rainBoxBaseVertex);
    for (uint32_t index : m_rainBoxOrder)
    {
        const CRainBoxObject& box = list.m_rainBoxes[index];
        // A box without a texture of its kind draws nothing of that kind.
        if (bindTexture(box.m_textures[1]))
        {
            BindSystemShader(fall);
            GGFXDriver.OnBeginDrawCall();
            GGFXDriver.Draw(SideVertices, vertex);
            GGFXDriver.OnEndDrawCall();
        }
        if (bindTexture(box.m_textures[0]))
        {
            BindSystemShader(splash);
            GGFXDriver.OnBeginDrawCall();
            GGFXDriver.Draw(FloorVertices, vertex + SideVertices);
            GGFXDriver.OnEndDrawCall();
        }
        vertex += RainBoxVertices;
    }
    GGFXDriver.UnbindPSTexture(0);
    GGFXDriver.DebugMarkerEnd();
}
