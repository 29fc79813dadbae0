// Flares and lens flares: the flares' occlusion and textured quads as
// fragments of the read list, and the lens flares' screen-space parts drawn
// after post-processing.
//
// Flares. Every flare with a texture becomes one quad fragment (translucent
// groups 27 or 33) and, with an occlusion size, one occlusion-quad fragment
// in group 23 drawn under a GPU occlusion query; the query's result, folded
// into its slot's smoothed visibility in a later frame, fades the flare and
// the lens flare it drives. The fragments go to fragment list 0 of the read
// list, their range kept in the list's flare state so that the next
// preparation of the same list removes them first.
//
// Lens flares. The parts of all lens flares are sorted by texture and
// written as six vertices each into one stream; each run of one texture is
// one draw. Screen positions are normalised device coordinates as this
// renderer draws them (y down: -1 is the picture's top row), so the glow
// image and the atlas frames are read with v growing downwards.
//
// Failure: a stream too small for the frame logs once and draws no flare
// (or no lens flare) that frame; a flare without a free occlusion slot logs
// and gets visibility 0.

#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/OcclusionQueryManager.h"
#include "engine/render/RenderLocal.h"
#include "engine/render/RenderUtils.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/ShaderRes.h"

#include "core/base/Sort.h"
#include "core/log/Log.h"

#include <algorithm>
#include <cmath>

namespace
{
// Softness at or below this value selects the plain shader and writes no softness constant.
constexpr float FlareSoftnessMin = 0.0001f;
// Below this distance the direction to the camera is left unnormalised, which avoids a division by
// zero when the flare sits on the camera.
constexpr float FlareCameraDirectionMin = 1e-7f;
// Lens flares at or below this strength write no vertices, so a fully hidden flare costs no draw.
constexpr float LensFlareStrengthMin = 0.001f;
constexpr float LensFlareAxisMin = 0.001f;
constexpr float LensFlareFadeRadiusMin = 0.001f;
// Every quad uses the same six indices from index 0; only the fragment's base vertex moves, by 4
// for each quad.
constexpr unsigned FlareQuadVertexCount = 4;
constexpr unsigned FlareQuadIndexCount = 6;
// Lens-flare parts are drawn without indices, so both triangles carry their own three vertices.
constexpr unsigned LensFlarePartVertexCount = 6;

// Fragment flag: frustum-culled and measured for texture streaming.
constexpr uint32_t FlareFragmentCulled = 1;
constexpr uint32_t FlareCullMaskCamera = 1;
constexpr uint32_t FlareCullMaskWeapon = 2;
// Flare-table option bits.
constexpr uint32_t FlareOptionOcclusion = 1;
// Added to the occlusion bit, this forms the second index of m_flareShaders: 0 plain, 1 occluded,
// 2 soft, 3 both.
constexpr uint32_t FlareOptionSoft = 2;

constexpr unsigned LensFlareGlowSlot = 1;

uint16_t FlareShaderId(const CShaderRes* shader) { return shader ? shader->GetRenderObjectIndex() : 0; }

// Clamping comes before the conversion, so values above 1 saturate instead of spilling into the
// neighbouring channel. 0.5 gives 127.5, which lround takes to 128.
uint32_t FlarePackChannel(float value)
{
    return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// Alpha sits in the top byte, then red, green and blue: (1, 0.5, 0, 1) packs to 0xFFFF8000.
uint32_t FlarePackARGB(const Vec4& c)
{
    return FlarePackChannel(c.w) << 24 | FlarePackChannel(c.x) << 16 | FlarePackChannel(c.y) << 8 |
           FlarePackChannel(c.z);
}

// Appends a fragment to list 0 and widens the list's flare range to it.
SFragmentObject& AppendFlareFragment(CRenderList& list)
{
    CFragmentListMT& fragments = list.m_fragmentLists[0];
    // The range is half open and -1 means none. With 120 fragments already present, two appended
    // flares give 120 to 122. Everything added to list 0 between the first and the last flare
    // fragment counts as part of the range, so nothing else may append there meanwhile.
    if (list.m_flareState[0] == -1)
        list.m_flareState[0] = static_cast<int32_t>(fragments.m_fragments.Count());
    SFragmentObject& fragment = *fragments.CreateFragment();
    list.m_flareState[1] = static_cast<int32_t>(fragments.m_fragments.Count());
    return fragment;
}

struct SLensFlarePartTextureLess
{
    bool operator()(const CLensFlarePart& a, const CLensFlarePart& b) const { return a.m_texture < b.m_texture; }
};
} // namespace

// Run this before the list's fragments are filed for sorting: the sort lists hold positions in
// this array, and both removal paths change which fragment a position names.
void CRender::ClearFlareFragments()
{
    CRenderList& list = GetReadList();
    const int32_t start = list.m_flareState[0];
    const int32_t end = list.m_flareState[1];
    if (start == -1)
        return;
    CFragmentListMT::FragmentArray& fragments = list.m_fragmentLists[0].m_fragments;
    // When the flares are the last fragments, cutting the array is enough and the order of the
    // others is kept.
    if (static_cast<uint32_t>(end) == fragments.Count())
    {
        fragments.Resize(static_cast<uint32_t>(start));
    }
    else
    {
        // The fragments after the range fill it from the end of the list.
        for (int32_t i = end - 1; i >= start; --i)
        {
            // Going from the end of the range down means the last element is never a flare still
            // waiting for removal. With 7 fragments and the range 4 to 6, slot 5 takes fragment 6,
            // then slot 4 takes that same fragment from slot 5, leaving 5. The order of the
            // remaining fragments may change.
            const uint32_t last = fragments.Count() - 1;
            if (static_cast<uint32_t>(i) != last)
                fragments[static_cast<uint32_t>(i)] = fragments[last];
            fragments.Resize(last);
        }
    }
    // Back to -1, so that a second call removes nothing and the next append starts a new range.
    list.m_flareState[0] = -1;
    list.m_flareState[1] = -1;
}

// Turns the read list's flares into vertices and fragments, then empties the flare array. It needs
// the frame's camera matrices, and it has to run before PrepareLensFlares, which bakes the
// visibility stored here into the part colours.
void CRender::CreateFlareFragments()
{
    CRenderList& list = GetReadList();
    // No flare stream (the renderer has not made its buffers): nothing to write into.
    if (m_flareQuadStream == 0 || m_flareQuadStream >= m_geometries.Count())
        return;
    CGeometryObject& stream = m_geometries[m_flareQuadStream];
    if (!stream.m_mutex)
        return;
    const unsigned locked = list.m_flareVertexCount;
    unsigned first = 0;
    uint8_t* data = stream.TryLockBuf(locked, &first);
    if (!data)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Occlusion flare vertex buffer too small! (wanted to lock %d verts)\n",
                          static_cast<int>(locked));
        return;
    }
    FlareVertex* vertices = reinterpret_cast<FlareVertex*>(data);
    const Matrix& invView = m_frameState.m_views[ERV_Camera].m_invView;
    const Vec3 camera(invView(3, 0), invView(3, 1), invView(3, 2));
    unsigned count = 0;
    for (const CFlareObject& flare : list.m_flares)
    {
        if (flare.m_texture == 0)
            continue;
        // The vertex count comes from the flares' writer: a flare it did not
        // count is not written past the locked vertices.
        const unsigned needed = FlareQuadVertexCount * (flare.m_occlusionSize != 0 ? 2 : 1);
        // The loop ends here instead of skipping: with 12 vertices locked, a first occluded flare
        // takes 8, a second would reach 16, and every later flare is dropped too, even one needing
        // only 4.
        if (count + needed > locked)
            break;
        Vec3 toCamera = camera - flare.m_position;
        const float length = std::sqrt(Dot(toCamera, toCamera));
        if (length > FlareCameraDirectionMin)
            toCamera = toCamera / length;
        // The offset is a world distance towards the camera. Both the occlusion test and the
        // visible quad use the shifted position, so they agree on where the flare is.
        const Vec3 position = flare.m_position + toCamera * flare.m_cameraOffset;
        // The occlusion quad comes first because its visibility colours the flare quad. Both calls
        // advance the vertex pointer and the count by the same amount, which keeps the base
        // vertices in step with the data.
        const float visibility = DrawFlareOcclusionQuad(&vertices, count, position, flare);
        DrawFlareQuad(&vertices, count, position, visibility, flare);
        // A negative index means the flare drives no lens flare. If several flares name the same
        // one, the last flare processed sets its factor.
        if (flare.m_lensFlare >= 0 && static_cast<uint32_t>(flare.m_lensFlare) < list.m_lensFlares.Count())
            list.m_lensFlares[static_cast<uint32_t>(flare.m_lensFlare)].m_intensityFactor = visibility;
    }
    if (!list.m_flares.Empty())
        list.m_flares.Clear();
    stream.UnlockBuf(0);
    stream.PreRender();
    stream.UploadGPUData();
}

// Returns the factor the flare is faded by. Without an occlusion size it is 1 and nothing is
// drawn; without a query slot it is 0, which hides the flare, and no quad is written.
float CRender::DrawFlareOcclusionQuad(FlareVertex** vertices, unsigned& vertexCount, const Vec3& position,
                                      const CFlareObject& flare)
{
    if (flare.m_occlusionSize == 0)
        return 1.0f;
    SOcclusionQueryDesc* query = GOcclusionQueryManager.Get(flare.m_flareId);
    if (!query)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "No flare occlusion queries left\n");
        return 0.0f;
    }
    CRenderList& list = GetReadList();
    const unsigned size = flare.m_occlusionSize;
    // The query is judged against the quad's full area in pixels, so size * size must match the
    // extents computed below. A size of 16 expects 256 pixels.
    GOcclusionQueryManager.QueryUpdate(query, size * size, flare.m_occlusionFadeSpeed, list.m_frameDelta);

    const SRenderView& camera = m_frameState.m_views[ERV_Camera];
    const Vec4 clip = camera.m_viewProj[ESM_Right].Transform(Vec4(position, 1.0f));
    const Vec3 centre(clip.x / clip.w, clip.y / clip.w, clip.z / clip.w);
    // Normalised coordinates span 2 across the picture, so a half extent of size / width makes the
    // quad size pixels wide. For 16 at a width of 1920 it is 0.00833, or 0.01667 for the full
    // width, which is 16 pixels.
    const float hx = static_cast<float>(size) / static_cast<float>(m_frameState.m_renderWidth);
    const float hy = static_cast<float>(size) / static_cast<float>(m_frameState.m_renderHeight);
    const float corners[4][2] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    FlareVertex* out = *vertices;
    for (unsigned i = 0; i < FlareQuadVertexCount; ++i)
    {
        // The corners are laid out on screen at the centre's depth and taken back to world space.
        // The quad therefore faces the screen and keeps its pixel size at any distance.
        const Vec4 world = camera.m_invViewProj[ESM_Right].Transform(
            Vec4(centre.x + corners[i][0], centre.y + corners[i][1], centre.z, 1.0f));
        out[i].m_position = Vec3(world.x / world.w, world.y / world.w, world.z / world.w);
    }

    SFragmentObject& fragment = AppendFlareFragment(list);
    fragment.m_rasterizerState = RS_SOLID_CULL_NONE;
    // The quad normally leaves no colour and only feeds the query; the console variable makes it
    // visible.
    fragment.m_blendState = VDrawFlareOcclusion.GetInt() != 0 ? BS_OPAQUE_RGB : BS_NO_COLOR_WRITE;
    fragment.m_depthStencilState = DSS_4;
    fragment.m_sortGroup = SG_OcclusionQueries;
    fragment.m_sortBias = 0.0f;
    fragment.m_baseVertex = vertexCount;
    fragment.m_startIndex = 0;
    fragment.m_count = FlareQuadIndexCount;
    fragment.m_geometry = m_flareQuadStream;
    fragment.m_shader = FlareShaderId(GResourceSystem.m_flareOcclusionShader);
    // Links the draw to the flare's query slot, so that its pixel count reaches the right flare.
    fragment.m_occlusionQuery = static_cast<int16_t>(query->m_queryIndex);

    *vertices += FlareQuadVertexCount;
    vertexCount += FlareQuadVertexCount;
    // This value was updated above from earlier results; the quad appended just now cannot affect
    // it until a later frame.
    return query->m_visibility;
}

void CRender::DrawFlareQuad(FlareVertex** vertices, unsigned& vertexCount, const Vec3& position, float visibility,
                            const CFlareObject& flare)
{
    // The larger of the two sizes becomes the half edge of the bounding cube: a flare of 2 by 6
    // gets a cube reaching 6 each way, which does not depend on how the billboard is turned.
    const float r = std::max(flare.m_width, flare.m_height);
    const SRenderView& camera = m_frameState.m_views[ERV_Camera];
    Vec4 corners[4];
    RUtils::FlareBillboard(corners, position, flare, camera.m_invView, camera.m_viewProj[ESM_Right],
                           camera.m_invViewProj[ESM_Right], m_frameState.m_renderWidth, m_frameState.m_renderHeight);

    // Additive flares fade to black, blended ones to transparent.
    Vec4 color = flare.m_color;
    // At visibility 0.5 the colour (1, 0.8, 0, 1) becomes (0.5, 0.4, 0, 0.5) for an additive
    // flare, but (1, 0.8, 0, 0.5) for a blended one, since additive blending needs darker colour
    // to fade.
    if (flare.m_fadeColor)
        color = Vec4(color.x * visibility, color.y * visibility, color.z * visibility, color.w * visibility);
    else
        color.w *= visibility;
    const uint32_t packed = FlarePackARGB(color);
    const Vec2 uvs[4] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    FlareVertex* out = *vertices;
    for (unsigned i = 0; i < FlareQuadVertexCount; ++i)
    {
        out[i].m_position = Vec3(corners[i].x, corners[i].y, corners[i].z);
        out[i].m_color = packed;
        out[i].m_uv = uvs[i];
        // Intensity travels as a float beside the colour, because the packed channels cannot hold
        // anything above 1.
        out[i].m_param = flare.m_intensity;
    }

    const bool occluded = flare.m_occlusionSize != 0;
    const bool soft = flare.m_softness > FlareSoftnessMin;
    const uint32_t options = (soft ? FlareOptionSoft : 0) + (occluded ? FlareOptionOcclusion : 0);
    CRenderList& list = GetReadList();
    SFragmentObject& fragment = AppendFlareFragment(list);
    fragment.m_rasterizerState = RS_SOLID_CULL_BACK;
    fragment.m_flags = FlareFragmentCulled;
    // FileFragments uses this box for frustum culling or for the texture's streaming distance,
    // around the shifted position.
    fragment.m_bounds = Box(position - Vec3(r, r, r), position + Vec3(r, r, r));
    fragment.m_blendState = flare.m_fadeColor ? BS_ADD_RGB : BS_ALPHA_RGB;
    // The occlusion size decides the sort group, the depth state below and a shader option bit
    // together; change them as one set.
    fragment.m_sortGroup = occluded ? SG_Translucent3 : SG_Translucent1;
    fragment.m_depthStencilState = occluded ? DSS_35 : DSS_34;
    fragment.m_sortBias = flare.m_sortOffset;
    // The count is still that of the vertices before this quad, so it must be stored before it is
    // advanced at the end.
    fragment.m_baseVertex = vertexCount;
    fragment.m_startIndex = 0;
    fragment.m_count = FlareQuadIndexCount;
    fragment.m_cullMask = flare.m_groupPlayer ? FlareCullMaskWeapon : FlareCullMaskCamera;
    fragment.m_geometry = m_flareQuadStream;
    fragment.m_shader = FlareShaderId(GResourceSystem.m_flareShaders[flare.m_fadeColor ? 1 : 0][options]);
    fragment.m_textures[0] = flare.m_texture;
    if (soft)
    {
        CFragmentListMT& fragments = list.m_fragmentLists[0];
        // The block is opened for the fragment's shader, so m_shader has to be set before this.
        // Only soft flares get one.
        fragment.m_constBlock = fragments.BeginConstBlock(fragment.m_shader);
        fragments.SetConst(SP_SoftnessDistanceParam, &flare.m_softness, sizeof(float));
        fragments.EndConstBlock();
    }

    *vertices += FlareQuadVertexCount;
    vertexCount += FlareQuadVertexCount;
}

// Projects the lens flares, sorts their parts by texture and writes all three part lists into one
// vertex stream. DrawLensFlares later draws the runs recorded here, so this must come first, and
// after CreateFlareFragments has set the intensity factors.
void CRender::PrepareLensFlares()
{
    CRenderList& list = GetReadList();
    const SRenderView& camera = m_frameState.m_views[ERV_Camera];
    for (CLensFlareObject& lensFlare : list.m_lensFlares)
    {
        if (lensFlare.m_directional)
        {
            // A directional lens flare is placed at the picture's centre; w = 1 lets it pass the
            // behind-the-camera test.
            lensFlare.m_screenPos = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
            continue;
        }
        const Vec4 clip = camera.m_shaderViewProj[ESM_Right].Transform(Vec4(lensFlare.m_position, 1.0f));
        // Only x and y are divided. The raw w is kept because its sign tells whether the light is
        // in front of the camera; parts with w at or below 0 are skipped before x and y are used.
        lensFlare.m_screenPos = Vec4(clip.x / clip.w, clip.y / clip.w, clip.z, clip.w);
    }
    SortLensFlareParts(list.m_lensFlarePartsGlowSource);
    SortLensFlareParts(list.m_lensFlarePartsGlowMask);
    SortLensFlareParts(list.m_lensFlarePartsOverlay);

    // Last frame's runs and base vertex are dropped before the early returns below, so a missing
    // or full stream draws nothing instead of stale ranges.
    m_lensFlareFragmentsGlowSource.Clear();
    m_lensFlareFragmentsGlowMask.Clear();
    m_lensFlareFragmentsOverlay.Clear();
    m_lensFlareBaseVertex = -1;

    if (m_flareStream == 0 || m_flareStream >= m_geometries.Count() || !m_geometries[m_flareStream].m_mutex)
        return;
    CGeometryObject& stream = m_geometries[m_flareStream];
    const unsigned parts = list.m_lensFlarePartsGlowSource.Count() + list.m_lensFlarePartsGlowMask.Count() +
                           list.m_lensFlarePartsOverlay.Count();
    // Room is reserved for every part, though faded or hidden ones write nothing: 10 parts lock 60
    // vertices, and with 3 skipped only 42 are written and drawn.
    const unsigned wanted = LensFlarePartVertexCount * parts;
    unsigned first = 0;
    uint8_t* data = stream.TryLockBuf(wanted, &first);
    if (!data)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Lens flare vertex buffer too small! (wanted to lock %d verts)\n",
                          static_cast<int>(wanted));
        return;
    }
    LensFlareVertex* vertices = reinterpret_cast<LensFlareVertex*>(data);
    unsigned count = 0;
    // The three lists are packed one after another. Each call advances count, so the next one
    // starts right behind it and its runs are numbered from the start of the locked range.
    PrepareLensFlareParts(vertices + count, list.m_lensFlarePartsGlowSource, m_lensFlareFragmentsGlowSource, count);
    PrepareLensFlareParts(vertices + count, list.m_lensFlarePartsGlowMask, m_lensFlareFragmentsGlowMask, count);
    PrepareLensFlareParts(vertices + count, list.m_lensFlarePartsOverlay, m_lensFlareFragmentsOverlay, count);
    stream.UnlockBuf(0);
    stream.PreRender();
    stream.UploadGPUData();
    // The runs hold positions relative to the lock, and this base is added when they are drawn. It
    // stays -1 when every part was skipped.
    if (count != 0)
        m_lensFlareBaseVertex = static_cast<int32_t>(first);
}

void CRender::SortLensFlareParts(CRenderList::TRecordArray<CLensFlarePart>& parts)
{
    // A heap sort does not keep the order of equal elements, so parts sharing a texture may be
    // drawn in any order among themselves.
    HeapSort(parts.begin(), parts.end(), SLensFlarePartTextureLess{});
}

// Needs the parts sorted by texture, since a new run starts at each change; unsorted parts would
// still draw, but in more calls. Screen positions and intensity factors must already be set.
void CRender::PrepareLensFlareParts(LensFlareVertex* out, CRenderList::TRecordArray<CLensFlarePart>& parts,
                                    TDynArray<CLensFlareFragment>& fragments, unsigned& vertexCount)
{
    const CRenderList& list = GetReadList();
    const float renderWidth = static_cast<float>(m_frameState.m_renderWidth);
    const float renderHeight = static_cast<float>(m_frameState.m_renderHeight);
    // Horizontal offsets are multiplied by this, 0.5625 at 1920 by 1080, so that a square part
    // stays square on a wide picture.
    const float aspect = renderHeight / renderWidth;
    // A quarter of the render size, less one texel, in the texture
    // coordinates of the full-size glow targets.
    const CRenderTargetOpenGL& glow = m_renderTargets[RT_Temp13];
    // For a render width and glow target of 1920 this is 1916 / 7680 = 0.24948, just under a
    // quarter. Filtering at the edge then does not reach past the quarter-size image.
    const float a = (renderWidth - 4.0f) / (4.0f * static_cast<float>(glow.GetWidth()));
    const float b = (renderHeight - 4.0f) / (4.0f * static_cast<float>(glow.GetHeight()));
    CLensFlareFragment* current = nullptr;
    for (const CLensFlarePart& part : parts)
    {
        // The instance is used as an index without a test, so each part must name a lens flare of
        // this same list.
        const CLensFlareObject& lensFlare = list.m_lensFlares[part.m_instance];
        const float sx = lensFlare.m_screenPos.x;
        const float sy = lensFlare.m_screenPos.y;
        const float strength = lensFlare.m_intensity * lensFlare.m_intensityFactor;
        if (strength <= LensFlareStrengthMin || lensFlare.m_screenPos.w <= 0.0f)
            continue;
        const float r = std::sqrt(sx * sx + sy * sy);
        // The unit direction from the picture's centre to the light. Near the centre it has no
        // usable direction, so (0, 1) stands in, which leaves the part unturned.
        const Vec2 d = r > LensFlareAxisMin ? Vec2(sx / r, sy / r) : Vec2(0.0f, 1.0f);

        float uLeft = 0.0f, vTop = 0.0f, uRight = 1.0f, vBottom = 1.0f;
        if (!(part.m_flags & CLensFlarePart::FLAG_CUSTOM_TEXTURE))
        {
            // The image index counts along the rows of the atlas. In a layout of 4 by 2, image 6
            // is column 2, row 1, giving u from 0.5 to 0.75 and v from 0.5 to 1. The layout width
            // must not be 0, as it divides an integer here.
            const uint32_t columns = lensFlare.m_layoutWidth;
            const float fc = static_cast<float>(columns);
            const float fr = static_cast<float>(lensFlare.m_layoutHeight);
            const float column = static_cast<float>(part.m_imageIndex % columns);
            const float row = static_cast<float>(part.m_imageIndex / columns);
            uLeft = column / fc;
            vTop = row / fr;
            uRight = (column + 1.0f) / fc;
            vBottom = (row + 1.0f) / fr;
        }

        float scale = strength;
        if (part.m_flags & CLensFlarePart::FLAG_POSITION_MODIFIER)
        {
            // The part fades linearly with the light's distance from its reference point: 0.25
            // away with a flare distance of 0.5 halves it, and at 0.5 or more it is black. The
            // lower limit on the divisor covers a distance of 0.
            const float dx = part.m_refFlarePosition[0] - sx;
            const float dy = part.m_refFlarePosition[1] - sy;
            scale *= std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) /
                                               std::max(part.m_flareDistance, LensFlareFadeRadiusMin));
        }
        const Vec3 color(part.m_color[0] * scale, part.m_color[1] * scale, part.m_color[2] * scale);

        // PushBack may move the array, so the pointer is taken again after each new run and no
        // other push happens while it is in use.
        if (!current || current->m_texture != part.m_texture)
        {
            CLensFlareFragment fragment;
            fragment.m_texture = part.m_texture;
            fragment.m_firstVertex = vertexCount;
            fragment.m_vertexCount = 0;
            fragments.PushBack(fragment);
            current = &fragments.Back();
        }

        // The axis runs from the light (placement 0) through the centre
        // (placement 1 / axisScale).
        const Vec2 centre = part.m_kind == CLensFlarePart::KIND_STATIC
                                ? Vec2(part.m_position[0], part.m_position[1])
                                : Vec2(sx, sy) * (1.0f - part.m_position[0] * lensFlare.m_length);
        const Vec2 axis = (part.m_flags & CLensFlarePart::FLAG_ROTATE) ? d : Vec2(0.0f, 1.0f);
        const float h = part.m_size;
        const float local[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
        // The local corner -y is the picture's upper side (y down), where
        // the frame's top row goes.
        const Vec2 uvs[4] = {{uLeft, vTop}, {uRight, vTop}, {uRight, vBottom}, {uLeft, vBottom}};
        LensFlareVertex corners[4];
        for (unsigned i = 0; i < 4; ++i)
        {
            const float x = local[i][0];
            const float y = local[i][1];
            // The local y side follows the axis and x lies across it. With axis (0, 1) the part is
            // unturned; with (1, 0) its y side points right and its x side up, towards -y.
            const float X = centre.x + aspect * (x * axis.y + y * axis.x);
            const float Y = centre.y + y * axis.y - x * axis.x;
            corners[i].m_position = Vec3(X, Y, 0.0f);
            corners[i].m_uv = uvs[i];
            // Maps the picture's -1..1 to 0..a and 0..b, the corner of the glow target that holds
            // the quarter-size image, so a part reads the glow at its own place on screen.
            corners[i].m_screenUV = Vec2((X * 0.5f + 0.5f) * a, (Y * 0.5f + 0.5f) * b);
            corners[i].m_color = color;
            corners[i].m_zero = 0.0f;
        }
        // Two triangles with the same winding. The passes draw with back-face culling, so changing
        // the order in one of them could make half the part vanish.
        static constexpr unsigned Order[LensFlarePartVertexCount] = {0, 2, 1, 0, 3, 2};
        for (unsigned index : Order)
            *out++ = corners[index];
        vertexCount += LensFlarePartVertexCount;
        current->m_vertexCount += LensFlarePartVertexCount;
    }
}

// Draws one set of runs with the shader picked by two bits, 0 to 3. Render target, viewport, blend
// state, colour constants and the glow texture are the caller's to set beforehand.
void CRender::DrawLensFlareFragments(TDynArray<CLensFlareFragment>& fragments, bool glow, bool saturation)
{
    if (m_lensFlareBaseVertex == -1)
        return;
    if (!BindSystemShader(GResourceSystem.m_lensFlareShaders[(glow ? 1 : 0) + (saturation ? 2 : 0)]))
        return;
    const CGeometryObject& stream = m_geometries[m_flareStream];
    GGFXDriver.SetVertexBuffers(stream.m_vertexBuffer, nullptr);
    GGFXDriver.SetPrimitiveType(PT_TRIANGLE_LIST);
    for (const CLensFlareFragment& fragment : fragments)
    {
        GLTexture* view = fragment.m_texture < m_textures.Count() ? m_textures[fragment.m_texture].m_view : nullptr;
        if (view)
            GGFXDriver.SetPSTexture(0, view);
        else
            GGFXDriver.UnbindPSTexture(0);
        GGFXDriver.OnBeginDrawCall();
        // Adds the place of this frame's lock in the stream to the run's relative start.
        GGFXDriver.Draw(fragment.m_vertexCount, static_cast<unsigned>(m_lensFlareBaseVertex) + fragment.m_firstVertex);
        GGFXDriver.OnEndDrawCall();
    }
}

// Builds the glow at quarter size from the source parts, blurs it, then adds the mask parts, which
// read the blurred glow, and the overlay parts to the back buffer. Each stage reads the result of
// the one before, so the order is fixed.
void CRender::DrawLensFlares()
{
    CRenderList& list = GetReadList();
    if (list.m_lensFlares.Empty())
        return;
    const CFrameState& fs = m_frameState;
    GGFXDriver.DebugMarkerBegin("LensFlares");
    const unsigned qw = fs.m_renderWidth / 4;
    const unsigned qh = fs.m_renderHeight / 4;
    const Rect quarter = {0, 0, static_cast<int32_t>(qw), static_cast<int32_t>(qh)};

    // The post-processing glow, turned half a turn, starts the glow image.
    if (VPPGlowEnable.GetFloat() > 0.0f)
    {
        Blit(RT_Temp13, RT_Normals, quarter, true, BS_OPAQUE, "lensFlareGlowStart");
    }
    else
    {
        // Without the glow the image starts black, because the source parts are added onto
        // whatever is there.
        SetRenderTargets(RT_Temp13, RT_None, RT_None, false);
        GGFXDriver.SetViewport(0, 0, qw, qh);
        GGFXDriver.ClearTargets(1, Vec4(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    }

    GGFXDriver.DebugMarkerBegin("LensFlareGlowSource");
    SetRenderTargets(RT_Temp13, RT_None, RT_None, false);
    GGFXDriver.SetViewport(0, 0, qw, qh);
    GGFXDriver.SetBlendState(BS_ADD_RGB);
    GGFXDriver.SetDepthStencilState(DSS_3);
    GGFXDriver.SetRasterizerState(RS_SOLID_CULL_BACK);
    DrawLensFlareFragments(m_lensFlareFragmentsGlowSource, false, false);
    // The blur reads this target as a texture, so the writes of the additive draws must be
    // finished first.
    GGFXDriver.WaitForGraphicsWrites(m_renderTargets[RT_Temp13]);
    DebugDumpBuffer(RT_Temp13, "lensFlareGlow");
    GGFXDriver.DebugMarkerEnd();

    CRadialBlurParams params;
    params.m_enabled = false;
    params.m_strength = VLensFlaresBlurStrength.GetFloat();
    params.m_alpha = 1.0f;
    params.m_position = Vec2(0.5f, 0.5f);
    PPRadialBlur(RT_Compose, RT_Temp13, qw, qh, params, 1.0f);
    DebugDumpBuffer(RT_Compose, "lensFlareGlowBlurred");

    GGFXDriver.DebugMarkerBegin("LensFlareGlowMask");
    SetRenderTargets(RT_BackBuffer, RT_None, RT_None, false);
    // From here on the viewport is the full output size; the parts' positions are normalised, so
    // they need no change.
    GGFXDriver.SetViewport(0, 0, fs.m_outputWidth, fs.m_outputHeight);
    GGFXDriver.SetBlendState(BS_ADD_RGB);
    GGFXDriver.SetDepthStencilState(DSS_3);
    GGFXDriver.SetRasterizerState(RS_SOLID_CULL_BACK);
    if (GLTexture* blurred = m_renderTargets[RT_Compose].GetTexture())
        GGFXDriver.SetPSTexture(LensFlareGlowSlot, blurred);
    else
        GGFXDriver.UnbindPSTexture(LensFlareGlowSlot);
    const CSceneParamBlock& image = list.m_sceneParams.m_block;
    // The scene and gameplay image settings are multiplied per channel. The fourth value picks the
    // shader variant: 0.8 * 1 differs from 1, so the mask parts use shader 3 instead of 1.
    const Vec4 t(image.m_imgColor.x * image.m_imgGameplayColor.x, image.m_imgColor.y * image.m_imgGameplayColor.y,
                 image.m_imgColor.z * image.m_imgGameplayColor.z, image.m_imgParamA * image.m_imgGameplayParamA);
    GGFXDriver.SetConstantBuffer(CB_OBJECT, &t, sizeof(t));
    const bool saturation = t.w != 1.0f;
    DrawLensFlareFragments(m_lensFlareFragmentsGlowMask, true, saturation);
    // The blur target is written again the next time lens flares are drawn, so it is released from
    // the slot once the mask parts are done.
    GGFXDriver.UnbindPSTexture(LensFlareGlowSlot);
    DebugDumpBuffer(RT_BackBuffer, "lensFlareDrawGlowMask");
    GGFXDriver.DebugMarkerEnd();

    GGFXDriver.DebugMarkerBegin("LensFlareOverlay");
    // Relies on the back buffer, additive blending and colour constants set for the mask parts;
    // moved elsewhere, it would need its own setup.
    DrawLensFlareFragments(m_lensFlareFragmentsOverlay, false, saturation);
    DebugDumpBuffer(RT_BackBuffer, "lensFlareDrawOverlay");
    GGFXDriver.DebugMarkerEnd();

    GGFXDriver.UnbindPSTexture(0);
    GGFXDriver.DebugMarkerEnd();
}
