// Drawing of the lightning bolts: each chain is smoothed into one point
// buffer of MaxStripPoints points (ten Bezier samples a link), turned into
// camera-facing beam, background and arm quads written into the stream all
// lightnings share, and pushed as one additive fragment (and, with
// renderBlended, a second alpha-blended one holding the background). The
// point buffer is static: drawing is main-thread only.
#include "engine/effects/lightning/EntityLightning.h"

#include "core/log/Log.h"
#include "engine/effects/lightning/EffectMaths.h"
#include "engine/effects/EffectTextures.h"
#include "engine/effects/particles/ParticleEmitter.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderStates.h"
#include "engine/render/SortGroups.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/ShaderParams.h"
#include "engine/resource/ShaderRes.h"
#include "engine/resource/VertexFormats.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/World.h"
#include "game/GlobalVars.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr unsigned short MainViewFlag = 1;
// The sampling loop steps t by a literal 0.1, so this count and that step must change together, or
// a link no longer ends exactly on its far node.
constexpr int SamplesPerLink = 10;
constexpr unsigned VerticesPerQuad = 4;
constexpr unsigned IndicesPerQuad = 6;
// At or below this softness the soft variant is not chosen, which also keeps the inverse square in
// PushFragment away from a division by zero.
constexpr float SoftMinimum = 0.0001f;
constexpr uint32_t CullMaskCamera = 1;
constexpr uint32_t CullMaskPlayer = 2;
// The lightning shader's option bits (engine/resource/SystemResources.cpp).
constexpr unsigned OptionSoft = 1;
constexpr unsigned OptionAdd = 2;

// 2048 quads of six entries make 12288, and the highest vertex they name is 8191, which fits 16
// bits.
uint16_t s_quadIndices[CEntityLightning::StreamQuads * IndicesPerQuad];

// The strip's points and each one's distance from the one before.
struct SStripPoints
{
    Vec3 m_point[CEntityLightning::MaxStripPoints];
    float m_distance[CEntityLightning::MaxStripPoints];
    Vec3 m_side[CEntityLightning::MaxStripPoints];
    unsigned m_count = 0;
};
// Scratch space for the bolt being drawn: Render refills it, then SpawnArms and WriteQuads read
// it. Nothing in it may be relied on once the next bolt starts.
SStripPoints s_strip;

// Evaluates the cubic Bernstein form. Both handles are positions, not offsets, so callers add the
// node position first. At t = 0 the result is a, at t = 1 it is b.
Vec3 Bezier(const Vec3& a, const Vec3& aHandle, const Vec3& bHandle, const Vec3& b, float t)
{
    const float u = 1.0f - t;
    return a * (u * u * u) + aHandle * (3.0f * u * u * t) + bHandle * (3.0f * u * t * t) + b * (t * t * t);
}

// A weight of 255 over the show time, falling to 0 at the limit.
int FallingWeight(float timer, float show, float limit)
{
    if (timer <= show)
        return 255;
    const float span = limit - show;
    // With show 1, limit 3 and timer 2 the fall is floor(127.5) = 127 and the weight 128. A limit
    // not above the show time gives no ramp: the weight drops straight to 0. The clamp holds it
    // there once the timer passes the limit.
    const int fall = span > 0.0f ? int(std::floor((timer - show) * 255.0f / span)) : 255;
    return std::clamp(255 - fall, 0, 255);
}

// The uv carries two coordinate pairs. Beam quads put the previous tile in x, y and the current
// one in z, w; background and arm quads use the first pair and leave the second at zero.
void PutVertex(LightningVertex& v, const Vec3& position, const uint8_t (&color)[4], const Vec4& uv, const Vec4& band)
{
    v.m_position = position;
    std::copy(std::begin(color), std::end(color), v.m_color);
    v.m_uv = uv;
    v.m_bandColor = band;
}

const CEntityCamera* Camera() { return GWorld->GetCamera(); }
} // namespace

// --- The shared stream ---

const uint16_t* CEntityLightning::QuadIndices()
{
    // The table is rebuilt on each call and stays in static storage, so the returned pointer
    // remains valid.
    for (unsigned q = 0; q < StreamQuads; ++q)
    {
        uint16_t* i = s_quadIndices + q * IndicesPerQuad;
        const uint16_t v = uint16_t(q * VerticesPerQuad);
        // Quad 1 gives 4, 5, 7, 4, 7, 6: two triangles sharing the diagonal from its first to its
        // last corner. WriteQuads must therefore emit corners as near pair, then far pair, with
        // the same side first in both.
        i[0] = v;
        i[1] = uint16_t(v + 1);
        i[2] = uint16_t(v + 3);
        i[3] = v;
        i[4] = uint16_t(v + 3);
        i[5] = uint16_t(v + 2);
    }
    return s_quadIndices;
}

void CEntityLightning::InitGeometry()
{
    // The stream holds 8192 vertices, exactly four for each of the 2048 indexed quads. Until this
    // has set the id, WriteQuads finds 0 and draws nothing.
    m_geometryStreamId = GRender.CreateStream(VF_LIGHTNING, StreamVertices, StreamQuads * IndicesPerQuad, QuadIndices(),
                                              true, false, "lightning");
}

void CEntityLightning::FreeGeometry()
{
    if (m_geometryStreamId != 0)
        GRender.DiscardGeometry(m_geometryStreamId);
    // Zero stands for no stream, so a second call discards nothing and later drawing is skipped.
    m_geometryStreamId = 0;
}

// --- Gathering ---

void CEntityLightning::GatherRenderListPerChunk(unsigned short, unsigned short passFlags, const Box&) const
{
    // A lightning whose texture was never set draws nothing.
    if (!(passFlags & MainViewFlag) || !m_active || VEnableLightnings.GetInt() == 0 || !m_texture || !Camera())
        return;
    // The array holds pointers, so although this method is const, Render still changes the bolts:
    // it rewrites node handles, adds arms and steps texture segments.
    for (CLightning* bolt : m_lightnings)
        bolt->Render();
}

void CEntityLightning::CLightning::PushFragment(float softness, uint8_t blendState, unsigned firstVertex,
                                                unsigned quads, uint16_t texture, const Box& box,
                                                bool groupPlayer) const
{
    CFragmentListMT& fragments = GRender.GetCurrentRenderList().m_fragmentLists[0];
    SFragmentObject& fragment = *fragments.CreateFragment();
    fragment.m_bounds = box;
    fragment.m_sortGroup = SG_Translucent1;
    fragment.m_geometry = m_geometryStreamId;
    // The index table counts from vertex 0, and the base vertex shifts it to wherever this run was
    // locked in the stream. That is why the start index can stay 0 for any run.
    fragment.m_baseVertex = firstVertex;
    fragment.m_startIndex = 0;
    fragment.m_count = IndicesPerQuad * quads;
    const bool soft = softness > SoftMinimum;
    // The option bits add up to the index into the shader table: a soft additive fragment uses
    // entry 3, a hard alpha-blended one entry 0.
    const unsigned variant = (soft ? OptionSoft : 0) | (blendState == BS_ADD_RGB ? OptionAdd : 0);
    const CShaderRes* shader = GResourceSystem.m_lightningShaders[variant];
    fragment.m_shader = shader ? shader->GetRenderObjectIndex() : 0;
    fragment.m_textures[0] = texture;
    fragment.m_cullMask = groupPlayer ? CullMaskPlayer : CullMaskCamera;
    fragment.m_blendState = blendState;
    fragment.m_depthStencilState = DSS_34;
    fragment.m_rasterizerState = RS_SOLID_CULL_NONE;
    if (soft)
    {
        // A softness distance of 0.5 is passed as 4. The block is opened with the fragment's
        // shader index, so m_shader has to be set before this point.
        const float inverseSquare = 1.0f / (softness * softness);
        fragment.m_constBlock = fragments.BeginConstBlock(fragment.m_shader);
        fragments.SetConst(SP_SoftnessDistanceParam, &inverseSquare, sizeof(inverseSquare));
        fragments.EndConstBlock();
    }
}

// --- One bolt ---

void CEntityLightning::CLightning::Render()
{
    const CEntityLightning& o = *m_owner;
    const unsigned n = m_nodes.Count();
    if (n == 0 || m_firstNode > m_lastNode || m_lastNode >= int(n))
        return;

    // The fade of the hidden phase.
    int fade = 255;
    if (m_hidden)
    {
        // Time since the visible phase ended. With a visible duration of 1, a blend-out time of
        // 0.5 and the duty timer at 1.25, e is 0.25 and the fade floor(127.5) = 127. Without a
        // blend-out time the bolt vanishes as soon as it is hidden, and the division is never
        // reached.
        const float e = m_dutyTimer - m_visibleDuration;
        if (e > o.m_blendOutTime || o.m_blendOutTime <= 0.0f)
            return;
        fade = int(std::floor((1.0f - e / o.m_blendOutTime) * 255.0f));
    }

    // Handles of the drawn links: Catmull-Rom-like tangents.
    const unsigned first = unsigned(m_firstNode), last = unsigned(m_lastNode);
    for (unsigned i = first; i < last; ++i)
    {
        CBoltNode& node = m_nodes[i];
        if (n < 3)
        {
            // Two nodes have no neighbours to take a tangent from, so zero handles leave the link
            // straight.
            node.m_inHandle = node.m_outHandle = Vec3(0.0f, 0.0f, 0.0f);
            m_nodes[i + 1].m_inHandle = Vec3(0.0f, 0.0f, 0.0f);
            continue;
        }
        // The neighbours read here may lie outside the drawn range, so their world positions must
        // be current too. The first link has no node before it and the last none after it; those
        // handles become zero instead of reading past the array.
        node.m_inHandle =
            i == 0 ? Vec3(0.0f, 0.0f, 0.0f) : (node.m_worldPosition - m_nodes[i - 1].m_worldPosition) * 0.5f;
        node.m_outHandle = i == n - 2 ? Vec3(0.0f, 0.0f, 0.0f)
                                      : (m_nodes[i + 1].m_worldPosition - m_nodes[i + 2].m_worldPosition) * 0.5f;
    }
    // This needs a pass of its own, because it combines a node's out handle with the next node's
    // in handle from the loop above. For nodes at x = 0, 1 and 2, node 0 starts with -0.5 and node
    // 1 with an in handle of 0.5, giving -0.5: the curve reaches node 1 along the line from node 0
    // to node 2.
    if (n >= 3)
        for (unsigned i = first; i < last; ++i)
            m_nodes[i].m_outHandle = (m_nodes[i].m_outHandle - m_nodes[i + 1].m_inHandle) * 0.5f;

    // Tessellation into the shared point buffer.
    SStripPoints& strip = s_strip;
    strip.m_point[0] = m_nodes[first].m_worldPosition;
    strip.m_distance[0] = 0.0f;
    strip.m_count = 1;
    bool full = false;
    for (unsigned i = first; i < last && !full; ++i)
    {
        CBoltNode& a = m_nodes[i];
        CBoltNode& b = m_nodes[i + 1];
        // Mirroring the handle makes the next link leave this node in the direction the current
        // one arrives, so the bolt has no kink there. It overwrites a value the averaging pass
        // reads, so it must not happen earlier.
        b.m_inHandle = -a.m_outHandle;
        // Later links start at sample 1, since their sample 0 is the end of the link before.
        const int from = i == first ? int(std::floor(m_firstFraction * SamplesPerLink)) : 1;
        // Cuts land on whole samples: a last fraction of 0.47 on a link that is not also the first
        // stops at sample 4.
        const int to = i + 1 == last && i != first ? int(std::floor(m_lastFraction * SamplesPerLink)) : SamplesPerLink;
        for (int s = from; s <= to; ++s)
        {
            const Vec3 p = Bezier(a.m_worldPosition, a.m_worldPosition + a.m_inHandle,
                                  b.m_worldPosition + a.m_outHandle, b.m_worldPosition, 0.1f * float(s));
            const Vec3& previous = strip.m_point[strip.m_count - 1];
            // Coincident points are dropped because a zero-length step has no direction to build a
            // side from. This also removes sample 0 of the first link, which equals the starting
            // point.
            if (p == previous)
                continue;
            // An uncut link adds at most ten points, so 102 links fit with 1021 points and a 103rd
            // can overflow. The points gathered so far are still drawn, and the bolt simply ends
            // early.
            if (strip.m_count == MaxStripPoints)
            {
                GLogSystem.PrintF(nullptr, LOG_ERROR, "CLightning::Render too much points, skipping!\n");
                full = true;
                break;
            }
            strip.m_distance[strip.m_count] = (p - previous).Length();
            strip.m_point[strip.m_count++] = p;
        }
    }
    const unsigned points = strip.m_count;
    // One point makes no quad. Returning here also leaves the pending arms waiting for a later
    // draw, and guarantees the code below a point 1 and a non-zero quad count.
    if (points < 2)
        return;

    // Sides facing the camera.
    const Vec3 camera = Camera() ? Camera()->GetWorldPosition() : Vec3(0.0f, 0.0f, 0.0f);
    for (unsigned p = 0; p < points; ++p)
    {
        const Vec3 d = p == 0 ? (strip.m_point[1] - strip.m_point[0]).Normalized()
                              : (strip.m_point[p] - strip.m_point[p - 1]).Normalized();
        // The cross product is perpendicular to both the view line and the strip, so widening
        // along it turns the quads to the camera. Point 0 borrows the direction of the first step;
        // other points use the step that leads to them.
        strip.m_side[p] = Cross(camera - strip.m_point[p], d).Normalized();
    }

    // Arms come first so that new ones are counted and drawn in this same call.
    SpawnArms(points);
    WriteQuads(points, fade, camera);
}

void CEntityLightning::CLightning::SpawnArms(unsigned points)
{
    const CEntityLightning& o = *m_owner;
    const SStripPoints& strip = s_strip;
    // Once the bolt has MaxArms arms the loop stops, and the requests left over are discarded
    // below, not saved up.
    for (; m_pendingArms > 0 && m_arms.Count() < MaxArms; --m_pendingArms)
    {
        CArm arm;
        arm.m_uv = GetRandArmUV();
        arm.m_age = 0.0f;
        arm.m_lifeTime = GetRandInRange(o.m_armLifeTime);
        // The end time is an age, not a duration: a life of 0.3 with a blend-out of 0.2 ends at
        // 0.5.
        arm.m_endTime = arm.m_lifeTime + GetRandInRange(o.m_armBlendOutTime);
        const float span = float(points - 1);
        const int i0 = int(std::floor(o.m_armPosition.x * span));
        const int i1 = int(std::floor(o.m_armPosition.y * span));
        // The added 1 makes the upper index reachable. Over 101 points a range of 0.25 to 0.75
        // gives i0 = 25 and i1 = 75, so 51 indices can be drawn.
        const int index = i0 + int(std::floor(ParticleRandom::Uniform() * float(i1 - i0 + 1)));
        // Ranges outside 0..1 stay on the strip.
        arm.m_stripPoint = std::clamp(index, 0, int(points - 1));
        arm.m_scale = GetRandInRange(o.m_armScale);
        // An arm on point 0 has no step before it, so it takes the direction of the first step;
        // Render made sure point 1 exists.
        const unsigned at = unsigned(std::max(arm.m_stripPoint, 1));
        const Vec3 d = (strip.m_point[at] - strip.m_point[at - 1]).Normalized();
        arm.m_direction = GetRandFromCone(GetRandOrto(d), o.m_armAngle.x, o.m_armAngle.y);
        // The growing key keeps a new arm from colliding with one still in the map.
        m_arms.Insert(m_nextArmKey++, arm);
    }
    m_pendingArms = 0;
}

void CEntityLightning::CLightning::WriteQuads(unsigned points, int fade, const Vec3& camera)
{
    const CEntityLightning& o = *m_owner;
    const SStripPoints& strip = s_strip;
    // The jitter clock of segment record 0 alone decides whether the background band shows along
    // the whole bolt.
    const bool background = o.m_movingTexWidth > 0.0f && o.m_backgroundTexture &&
                            m_segments[0].m_jitterDuration > m_segments[0].m_jitterTimer;
    const bool beam = o.m_beamTexture;
    const bool arms = o.m_armSize > 0.0f && o.m_armsTexture;
    const unsigned stripQuads = points - 1;
    const unsigned beamQuads = beam ? stripQuads : 0;
    const unsigned backgroundQuads = background ? stripQuads : 0;
    const unsigned armQuads = arms ? m_arms.Count() : 0;
    // This sum sizes the lock, so the loops below must write exactly these quads; a change to what
    // they emit has to be made here as well.
    const unsigned quads = beamQuads + backgroundQuads + armQuads;
    if (quads == 0 || m_geometryStreamId == 0 || m_geometryStreamId >= GRender.m_geometries.Count())
        return;
    CGeometryObject& stream = GRender.m_geometries[m_geometryStreamId];
    unsigned firstVertex = 0;
    uint8_t* room = stream.TryLockBuf(quads * VerticesPerQuad, &firstVertex);
    if (!room)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Lightning vertex buffer too small! (wanted to lock %d verts)\n",
                          int(quads * VerticesPerQuad));
        return;
    }
    auto* vertices = reinterpret_cast<LightningVertex*>(room);
    // Without renderBlended beam and background quads alternate in one run;
    // with it the background quads form a second run after beam and arms.
    const unsigned firstRun = o.m_renderBlended ? beamQuads + armQuads : quads;
    LightningVertex* out = vertices;
    LightningVertex* backgroundOut = o.m_renderBlended ? vertices + firstRun * VerticesPerQuad : nullptr;

    const float beamHalfHeight = 0.5f * o.m_bandHeight[1];
    // The product is shifted by 8 and not divided by 255, so a full fade of 255 arrives as 254.
    const uint8_t backgroundColour[4] = {255, 255, uint8_t((fade * 255) >> 8), 0};
    // These two edge points are carried from quad to quad, so neighbouring beam quads share their
    // corners exactly and leave no gap.
    Vec3 beamMinus = strip.m_point[0] - strip.m_side[0] * (o.m_segmentWidth * o.m_segmentWidthScaleAtStart);
    Vec3 beamPlus = strip.m_point[0] + strip.m_side[0] * (o.m_segmentWidth * o.m_segmentWidthScaleAtStart);
    float uOrigin = float(m_index) - o.m_movingTextureSpeed * m_time;
    float along = 0.0f; // strip distance before point p

    // The texture segment now in use: its record, quads left, length.
    int record = -1;
    unsigned quadsLeft = 0;
    float segmentLength = 0.0f, running = 0.0f, u0 = 0.0f, lambda = 1.0f;
    uint8_t beamColour[4] = {0, 0, 0, 0}; // of the record's tile weight, the same over its quads
    for (unsigned p = 1; p < points; ++p)
    {
        const float length = strip.m_distance[p];
        // The width scale runs linearly to 1. With a start scale of 3 over a length of 2, a
        // distance of 0 gives 3, a distance of 1 gives 2, and from 2 on it is 1. A scale length of
        // 0 takes the first branch, so it never divides.
        const float widthFactor = along >= o.m_segmentWidthScaleLength
                                      ? 1.0f
                                      : (1.0f - o.m_segmentWidthScaleAtStart) * along / o.m_segmentWidthScaleLength +
                                            o.m_segmentWidthScaleAtStart;
        if (beam)
        {
            if (quadsLeft == 0)
            {
                // Starting from -1, the first segment uses record 0. A long bolt wraps around, so
                // its twenty-first segment shares the record, and the tiles, of the first.
                record = (record + 1) % int(TextureSegments);
                m_usedSegments = std::max(m_usedSegments, record + 1);
                SegmentStep(record, 0.0f);
                quadsLeft = 0;
                segmentLength = 0.0f;
                // Takes steps until their length reaches lambda, but at least one. With lambda 1
                // and steps of 0.4 it takes three, 1.2 in total. The end of the strip can leave
                // the last segment shorter.
                for (unsigned q = p; q < points && (quadsLeft == 0 || segmentLength < lambda); ++q)
                {
                    segmentLength += strip.m_distance[q];
                    ++quadsLeft;
                }
                running = 0.0f;
                u0 = 0.0f;
                const CSegment& s = m_segments[record];
                const int w = FallingWeight(s.m_tileTimer, s.m_showTime, s.m_tileLimit);
                // The weight is split between the first byte and the next two, both scaled by the
                // fade: w = 128 at full fade gives 126 and 127.
                beamColour[0] = uint8_t(((255 - w) * fade) >> 8);
                beamColour[1] = beamColour[2] = uint8_t((w * fade) >> 8);
            }
            // Segments lengthen along the bolt: with a length scale of 10, a distance of 25 gives
            // 3. The value takes effect when the next segment is measured, so the first is
            // measured with the initial 1.
            lambda = 1.0f + std::floor(along / o.m_segmentLengthScale);
            const Vec3 edge = strip.m_side[p] * (o.m_segmentWidth * widthFactor);
            running += length;
            // A segment spreads u from 0 to 0.5 over its real length, so uneven steps do not
            // stretch the tile: three steps of 0.4 end at about 0.17, 0.33 and 0.5.
            const float u1 = segmentLength > 0.0f ? running / segmentLength * 0.5f : 0.5f;
            const CSegment& s = m_segments[record];
            const uint8_t(&colour)[4] = beamColour;
            const Vec2& pt = s.m_previousTile;
            const Vec2& ct = s.m_currentTile;
            const Vec4& band = o.m_bandColor[1];
            PutVertex(out[0], beamMinus, colour, {pt.x + u0, pt.y, ct.x + u0, ct.y}, band);
            PutVertex(out[1], beamPlus, colour, {pt.x + u0, pt.y + beamHalfHeight, ct.x + u0, ct.y + beamHalfHeight},
                      band);
            beamMinus = strip.m_point[p] - edge;
            beamPlus = strip.m_point[p] + edge;
            PutVertex(out[2], beamMinus, colour, {pt.x + u1, pt.y, ct.x + u1, ct.y}, band);
            PutVertex(out[3], beamPlus, colour, {pt.x + u1, pt.y + beamHalfHeight, ct.x + u1, ct.y + beamHalfHeight},
                      band);
            out += VerticesPerQuad;
            u0 = u1;
            --quadsLeft;
        }
        if (background)
        {
            // A reference to the pointer itself, so the advance below moves either the separate
            // background run or the shared output. In the shared case the next beam quad then
            // lands after this one.
            LightningVertex*& target = backgroundOut ? backgroundOut : out;
            const float width = o.m_movingTexWidth * widthFactor;
            const Vec3 previousEdge = strip.m_side[p - 1] * width;
            const Vec3 edge = strip.m_side[p] * width;
            const float uLength = length * o.m_movingTexturePerMeter;
            const float bu0 = m_segments[0].m_jitterOffset + uOrigin;
            const float bu1 = bu0 + uLength;
            // Carrying the origin on makes each quad start at the u where the one before ended, so
            // the texture runs unbroken along the strip.
            uOrigin += uLength;
            const float v0 = o.m_bandOffset[0];
            const float v1 = v0 + o.m_bandHeight[0];
            const Vec4& band = o.m_bandColor[0];
            PutVertex(target[0], strip.m_point[p - 1] - previousEdge, backgroundColour, {bu0, v0, 0.0f, 0.0f}, band);
            PutVertex(target[1], strip.m_point[p - 1] + previousEdge, backgroundColour, {bu0, v1, 0.0f, 0.0f}, band);
            PutVertex(target[2], strip.m_point[p] - edge, backgroundColour, {bu1, v0, 0.0f, 0.0f}, band);
            PutVertex(target[3], strip.m_point[p] + edge, backgroundColour, {bu1, v1, 0.0f, 0.0f}, band);
            target += VerticesPerQuad;
        }
        along += length;
    }

    if (arms)
    {
        const float armHeight = o.m_bandHeight[2];
        const Vec4& band = o.m_bandColor[2];
        for (TMap<int, CArm>::iterator it(m_arms); !it.IsEnd(); ++it)
        {
            const CArm& arm = it->second;
            // An arm of an earlier, longer strip keeps to this one.
            const Vec3& at = strip.m_point[std::min(unsigned(std::max(arm.m_stripPoint, 0)), points - 1)];
            const Vec3 c = camera - at;
            const float size = o.m_armSize * arm.m_scale;
            // s lies across the arm as seen from the camera, and f is the arm's direction with its
            // part along the view line removed. The quad therefore faces the camera, 2 * size wide
            // and size long, starting at the strip point.
            const Vec3 s = Cross(c, arm.m_direction).Normalized() * size;
            const Vec3 f = Cross(s, c).Normalized() * size;
            // With a life of 0.25 and an end of 0.5, an age of 0.375 gives k = 128, and 127 after
            // a full fade is applied.
            const int k = arm.m_age <= arm.m_lifeTime ? 255 : FallingWeight(arm.m_age, arm.m_lifeTime, arm.m_endTime);
            const uint8_t a = uint8_t((fade * k) >> 8);
            const uint8_t colour[4] = {255, a, a, 0};
            const Vec2& uv = arm.m_uv;
            PutVertex(out[0], at + s, colour, {uv.x, uv.y, 0.0f, 0.0f}, band);
            PutVertex(out[1], at - s, colour, {uv.x, uv.y + armHeight, 0.0f, 0.0f}, band);
            PutVertex(out[2], at + s + f, colour, {uv.x + 0.2f, uv.y, 0.0f, 0.0f}, band);
            PutVertex(out[3], at - s + f, colour, {uv.x + 0.2f, uv.y + armHeight, 0.0f, 0.0f}, band);
            out += VerticesPerQuad;
        }
    }
    // The vertices must all be written by now; the fragments below refer to them only by their
    // place in the stream.
    stream.UnlockBuf(0);

    const Box box = o.GetBoundingBox();
    const uint16_t texture = TextureIdOf(o.m_texture);
    // Empty when blending is on and only the background band is drawn.
    if (firstRun > 0)
        PushFragment(o.m_softnessStartDistance, BS_ADD_RGB, firstVertex, firstRun, texture, box, o.m_groupPlayer);
    // Reached only with renderBlended, since otherwise the first run already holds every quad. The
    // base vertex skips the beam and arm vertices to the start of the background run.
    if (quads > firstRun)
        PushFragment(o.m_softnessStartDistance, BS_ALPHA_RGB, firstVertex + firstRun * VerticesPerQuad,
                     quads - firstRun, texture, box, o.m_groupPlayer);
}
