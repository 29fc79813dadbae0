/*
 * Turns a node tree into fragments of the current render list. Draw settles the sort group, shader
 * bits and post-processing, then takes one of two paths. A tree with an atlas and no target,
 * refraction or geometry is walked straight into vertices by CBatchWriter; otherwise its triangles
 * are recorded first and pass bucket by bucket through DrawBatches or DrawTriangles. Both paths
 * share one vertex stream and drop what no longer fits. After a bucket drawn into the target,
 * RenderToTextureComposeQuad adds the fragments that show it. Init must come first: without a
 * stream Draw does nothing.
 */
#include "engine/vuriviru/VuriviruRender.h"

#include "core/base/BitSet.h"
#include "core/base/Path.h"
#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderHost.h"
#include "engine/render/RenderList.h"
#include "engine/render/VuriviruGroups.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ShaderParams.h"
#include "engine/resource/ShaderRes.h"
#include "engine/resource/TextureRes.h"
#include "engine/visibility/LineRender.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/vuriviru/VuriviruVars.h"
#include "engine/vuriviru/VuriviruWalk.h"

#include <algorithm>
#include <cmath>

CVuriviruRender GVuriviruRender;

// The position is the bit number: SpritePath adds entry n for bit n, so index 3 means HDR with
// TEXTURE_BLEND. The order has to agree with the BIT_ values, which Draw combines into an index of
// m_shaders.
const char* const CVuriviruRender::SpriteDefines[9] = {
    "HDR", "TEXTURE_BLEND", "RENDER_TO_TEXTURE", "TEXTURE_NO_RGB", "REFRACTION",
    "FOG", "SPECULAR",      "ALPHA_TEST",        "OUTLINE"};
// Ordered as the bits that RenderToTextureComposeQuad adds up: 1 for aberration, 2 for distortion,
// 4 for desaturation, 8 for geometry.
const char* const CVuriviruRender::ComposeDefines[4] = {"CHROMATIC_ABERRATION", "DISTORTION", "DESATURATION",
                                                        "USE_MESHVERTEX"};

namespace
{
// Refraction scales and specular intensities up to this count as none, which spares the costlier
// shader.
constexpr float Epsilon = 0.0001f;

// A missing texture becomes index 0.
uint16_t TextureId(const CTextureRes* texture) { return texture ? texture->GetRenderObjectIndex() : 0; }

// The depth-stencil state of a sort group.
uint8_t DepthStencilOf(ESortGroup g)
{
    switch (static_cast<uint32_t>(g))
    {
        case 20: return 26;
        case 27: return 34;
        case 28: return 35;
        case 29: return 6;
        case 32: return 36;
        default: return 3;
    }
}

// The first three rows of the transpose of m (row k holds column k).
void ObjectToWorldRows(const Matrix& m, float (&rows)[12])
{
    // Row 0 receives m(0,0), m(1,0), m(2,0) and m(3,0), so the translation, which the matrix keeps
    // in its last row, ends up in the fourth place of each row.
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 4; ++c)
            rows[4 * k + c] = m(c, k);
}

// A corner's vertex: the point at depth z, the tree's stereo shift.
[[gnu::always_inline]] inline void WriteCorner(SVuriviruVertex& out, const CVuriviruPoint& p, float z, float shift,
                                               const float (&color)[4])
{
    out.m_position[0] = p.x;
    out.m_position[1] = p.y;
    out.m_position[2] = z;
    out.m_position[3] = shift;
    for (int i = 0; i < 4; ++i)
        out.m_color[i] = color[i];
    out.m_uv[0] = p.u;
    out.m_uv[1] = p.v;
    out.m_maskUV[0] = p.mu;
    out.m_maskUV[1] = p.mv;
}

// A triangle's vertex colour: (R, G, B) times the intensity, alpha times the
// tree's alpha, all over 255.
[[gnu::always_inline]] inline void TriangleColor(uint32_t argb, float intensity, float alpha, float (&color)[4])
{
    // Nothing is clamped, so bright colours can pass 1: 0x80FF0000 with intensity 2 and alpha 0.5
    // gives red 2.0 and alpha about 0.25. The intensity does not touch alpha.
    const float i = intensity;
    color[0] = static_cast<float>((argb >> 16) & 0xFFu) * i / 255.0f;
    color[1] = static_cast<float>((argb >> 8) & 0xFFu) * i / 255.0f;
    color[2] = static_cast<float>(argb & 0xFFu) * i / 255.0f;
    color[3] = static_cast<float>(argb >> 24) * alpha / 255.0f;
}

// The caller must have locked room for three vertices at out. All three share one colour.
void WriteTriangle(SVuriviruVertex* out, const CRenderTris& tri, float shift, float alpha)
{
    float color[4];
    TriangleColor(tri.m_color, tri.m_intensity, alpha, color);
    for (int corner = 0; corner < 3; ++corner)
        WriteCorner(out[corner], tri.m_corners[corner], tri.m_z[corner], shift, color);
}

// The top byte is ignored; the desaturation strength is passed on separately.
Vec3 ColorToVec3(uint32_t color)
{
    return Vec3(static_cast<float>((color >> 16) & 0xFFu) / 255.0f, static_cast<float>((color >> 8) & 0xFFu) / 255.0f,
                static_cast<float>(color & 0xFFu) / 255.0f);
}

// The effect values onto the group's fields, as VuriviruGroups.h maps them.
void SetGroupParams(CVuriviruFragmentGroup& group, const CPPVuriviruParams& params)
{
    group.m_padScaleX = params.m_chromaticAberration.x;
    group.m_padScaleY = params.m_chromaticAberration.y;
    group.m_param0 = params.m_distortionAmplitude;
    group.m_param1 = params.m_distortionPhase;
    group.m_padExtra = params.m_distortionFrequency;
    group.m_rangeStart = params.m_distortionPosition;
    group.m_rangeWidth = params.m_distortionHeight;
    group.m_tint = Vec4(params.m_desaturationColor.x, params.m_desaturationColor.y, params.m_desaturationColor.z,
                        params.m_desaturationStrength);
}

void LogTooSmall(unsigned wanted, unsigned max)
{
    GLogSystem.PrintF(nullptr, LOG_WARNING, "Vuriviru vertex buffer too small! (wanted to lock %d verts, max is %d)\n",
                      static_cast<int>(wanted), static_cast<int>(max));
}
} // namespace

// Makes the bucket and the index exist, filling any gap with default triangles. It only enlarges,
// so a bucket can hold more entries than the present tree uses. A later call may move the arrays,
// so the reference should not be kept across calls.
CRenderTris& CVuriviruTrisBuffer::Grow(unsigned bucket, unsigned index)
{
    while (m_buckets.Count() <= bucket)
        m_buckets.PushBack(TDynArray<CRenderTris, TaggedAllocator<MEMTAG_VURIVIRU>>());
    auto& tris = m_buckets[bucket];
    while (tris.Count() <= index)
        tris.PushBack(CRenderTris());
    return tris[index];
}

// What every fragment of one bucket of one chunk shares.
struct CVuriviruRender::SDrawContext
{
    CVuriviruObject* m_root = nullptr;
    CGeometryObject* m_stream = nullptr;
    // Differs from the group passed to Draw when the tree refracts: it is then SG_HUD2.
    ESortGroup m_group = static_cast<ESortGroup>(0); // effective group G
    bool m_target = false;                           // P
    bool m_refracts = false;                         // R
    unsigned m_bits = 0;                             // B
    float m_alpha = 1.0f;
    // One value for the whole tree, written into the fourth position component of each vertex.
    float m_shift = 0.0f;
    // Null leaves the bounds as the new fragment has them.
    const Box* m_box = nullptr; // the fragments' box, when one
    uint8_t m_depthStencil = 3;
    uint8_t m_rasterizer = 2;
    // Null sends the tree through DrawTriangles, where each triangle brings its own textures.
    CTextureRes* m_atlas = nullptr;
    // Stands in, in DrawTriangles, for a triangle without a mask of its own.
    const CVuriviruObject::CTexture* m_baseMask = nullptr;
    float m_objectToWorld[12] = {};
    float m_refractionParams[3] = {};   // the first three of the refraction constant
    Matrix m_view = Matrix::Identity(); // the tangent frame's view
    // Counted in CreateFragment and set back by Draw before each bucket.
    unsigned m_fragments = 0;           // fragments made in the target's group
};

// Makes one fragment out of one run of like triangles. CBatchWriter and DrawBatches both end here,
// and batch.m_first must by then count from the start of the stream.
void CVuriviruRender::BatchFragment(CFragmentListMT& list, const SDrawContext& draw, const SBatch& batch)
{
    CTextureRes* atlas = draw.m_atlas;
    unsigned bits = draw.m_bits;
    if (atlas->IsAlphaOnly())
        bits |= BIT_TEXTURE_NO_RGB;
    // A negative reference means no alpha test.
    if (batch.m_alphaRef >= 0.0f)
        bits |= BIT_ALPHA_TEST | BIT_TEXTURE_BLEND;
    if (batch.m_mask)
        bits |= BIT_TEXTURE_BLEND;

    SFragmentObject* fragment = CreateFragment(list, draw, bits, batch.m_first, batch.m_vertices);
    fragment->m_sortBias = 0.0f;
    fragment->m_blendState = draw.m_refracts ? 1 : 20;
    // Text is never in the atlas: a text group draws its own texture.
    fragment->m_textures[0] = TextureId(batch.m_textGroup != 0 ? batch.m_main : atlas);
    // The second slot holds the atlas as well. The batch's mask is not bound: it splits the runs
    // and turns blending on.
    fragment->m_textures[1] = TextureId(atlas);
    fragment->m_vuriviruTextGroup = batch.m_textGroup;

    // The constant block is opened for the fragment's shader, so CreateFragment must have chosen
    // it already. The outline constant has to be set before the block is closed.
    BeginConsts(list, *fragment, draw, batch.m_alphaRef);
    if (draw.m_root->sprite_outline_enabled)
        SetOutlineOffset(list, *atlas);
    list.EndConstBlock();
}

// Writes the triangles the walk hands it as vertices of the current bucket,
// from one lock of all the stream's free room per bucket, and keeps the runs
// of like triangles as batches. A bucket ends at a window and at the end of
// the tree: then its batches become fragments, or, when its vertices did
// not fit, nothing of it is drawn and the message says how many it wanted,
// and the window is rendered.
class CVuriviruRender::CBatchWriter
{
public:
    CBatchWriter(CVuriviruRender& render, const SDrawContext& draw)
        : m_render(render)
        , m_draw(draw)
        , m_stream(*draw.m_stream)
    {
        // The first bucket is locked from here on. There is no destructor to release it, so the
        // owner must call End after the walk.
        Begin();
    }
    CBatchWriter(const CBatchWriter&) = delete;
    CBatchWriter& operator=(const CBatchWriter&) = delete;

    // Announces a node and the number of triangles to follow. The node is kept by pointer and must
    // live until they are written; its colour is worked out once for all of them.
    [[gnu::always_inline]] void Node(const SVuriviruNodeDraw& node, unsigned triangles)
    {
        m_node = &node;
        TriangleColor(node.m_color, node.m_intensity, m_draw.m_alpha, m_color);
        m_triangles += triangles;
        // Widened to 64 bits so that a huge count cannot wrap round and seem to fit. With room for
        // 30 vertices, 10 triangles fit and an 11th fills the bucket. Counting goes on after that,
        // for the message.
        if (3 * static_cast<uint64_t>(m_triangles) > m_free)
            m_full = true;
    }
    // The three indices pick from the node's points. Room was checked in Node for the announced
    // number, so no more triangles than that may follow.
    [[gnu::always_inline]] void Triangle(uint32_t a, uint32_t b, uint32_t c, float za, float zb, float zc)
    {
        // Once the bucket is full nothing is written, as the locked room would be overrun.
        if (m_full)
            return;
        const SVuriviruNodeDraw& node = *m_node;
        // A new batch begins when the alpha reference, text group or mask changes. The main
        // texture is not compared: BatchFragment uses it for text groups, and the first node's
        // stands for the run. DrawBatches splits on the same three values.
        if (!m_open || !(node.m_alphaRef == m_batch.m_alphaRef) || node.m_textGroup != m_batch.m_textGroup ||
            node.m_mask != m_batch.m_mask)
        {
            CloseBatch();
            m_open = true;
            m_batch.m_alphaRef = node.m_alphaRef;
            m_batch.m_textGroup = node.m_textGroup;
            m_batch.m_mask = node.m_mask;
            m_batch.m_main = node.m_main;
            // Counted from the start of the lock; End moves it to its place in the stream.
            m_batch.m_first = m_used;
        }
        // Copied out first: the vertices' stores could otherwise alias them.
        const float color[4] = {m_color[0], m_color[1], m_color[2], m_color[3]};
        const float shift = m_draw.m_shift;
        SVuriviruVertex* out = m_room + m_used;
        m_used += 3;
        WriteCorner(out[0], node.m_points[a], za, shift, color);
        WriteCorner(out[1], node.m_points[b], zb, shift, color);
        WriteCorner(out[2], node.m_points[c], zc, shift, color);
    }
    // The bucket is finished first, so its fragments come before what the window adds and the
    // stream is not locked while the window renders. Afterwards Begin takes whatever room is left.
    void Window(const IVuriviruWindowPtr& window)
    {
        End();
        window->Render(Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f), nullptr);
        Begin();
    }
    // The last bucket's end.
    void End()
    {
        TDynArray<SBatch>& batches = m_render.m_batches;
        // Nothing of a full bucket is drawn. All locked vertices are handed back, and the batches
        // gathered before it filled up are dropped.
        if (m_full)
        {
            if (m_room)
                m_stream.UnlockBuf(m_free);
            batches.Clear();
            LogTooSmall(3 * m_triangles, m_render.m_maxVertices);
            return;
        }
        // The batch still open has no length yet; without this the last run would be missing.
        CloseBatch();
        // The argument is the number of locked vertices left unwritten, which return to the free
        // room.
        if (m_room)
            m_stream.UnlockBuf(m_free - m_used);
        CFragmentListMT& list = GRender.GetCurrentRenderList().m_fragmentLists[0];
        for (SBatch& batch : batches)
        {
            // A batch at vertex 12 of a lock that began at 300 is drawn from 312.
            batch.m_first += m_first;
            m_render.BatchFragment(list, m_draw, batch);
        }
        // The array belongs to the renderer and serves every bucket, so it must be empty before
        // the next.
        batches.Clear();
    }

private:
    void Begin()
    {
        const uint32_t used = m_stream.m_backData->Count();
        // The comparison guards the unsigned subtraction. Only whole vertices count: 700 bytes
        // left with a stride of 64 make 10.
        m_free = m_stream.m_capacityBytes > used ? (m_stream.m_capacityBytes - used) / m_stream.m_stride : 0;
        // The free room always fits; without any (a full stream), nothing
        // is locked and every triangle finds the bucket full.
        m_room = m_free > 0 ? reinterpret_cast<SVuriviruVertex*>(m_stream.TryLockBufForOverwrite(m_free, &m_first))
                            : nullptr;
        // A failed lock is treated like a full stream: the first node that brings a triangle marks
        // the bucket full.
        if (!m_room)
            m_free = 0;
        m_used = 0;
        m_triangles = 0;
        m_full = false;
        m_open = false;
    }
    // Does nothing when no batch is open, so an empty bucket yields no fragment.
    void CloseBatch()
    {
        if (!m_open)
            return;
        m_batch.m_vertices = m_used - m_batch.m_first;
        m_render.m_batches.PushBack(m_batch);
        m_open = false;
    }

    CVuriviruRender& m_render;
    // Held by reference: the context must outlive the writer, and its box is read when a bucket
    // ends.
    const SDrawContext& m_draw;
    CGeometryObject& m_stream;
    const SVuriviruNodeDraw* m_node = nullptr;
    float m_color[4] = {};
    SVuriviruVertex* m_room = nullptr;
    unsigned m_first = 0; // the bucket's first vertex in the stream
    unsigned m_free = 0;  // the vertices locked
    unsigned m_used = 0;
    unsigned m_triangles = 0; // the bucket's, written or not
    bool m_full = false;      // the bucket's vertices passed the room
    bool m_open = false;
    SBatch m_batch;
};

// Loads every combination of defines up front, so that drawing can pick a shader by plain index.
// The compose shaders follow the sprite shaders in the same array.
void CVuriviruRender::Init(unsigned maxVertices)
{
    m_maxVertices = maxVertices;
    // The vertices are written through a cast to SVuriviruVertex, so the format named here has to
    // match that struct.
    m_stream = GRender.CreateStream(VF_POS_HDR_COL_UV2, maxVertices, 0, nullptr, true, false, "vuriviru");
    for (unsigned i = 0; i < SpriteShaderCount; ++i)
        m_shaders[i] = GShaderRes.GetRes(SpritePath(i), 0);
    for (unsigned j = 0; j < ComposeShaderCount; ++j)
        m_shaders[SpriteShaderCount + j] = GShaderRes.GetRes(ComposePath(j), 0);
    // The cube is bound for specular triangles, the target is what the compose fragments sample.
    m_lightCube = GTexRes.GetRes(String("vuriviru_lightcube"), 0);
    m_target = GTexRes.GetRes(String("#rtvurivirutarget"), 0);
}

// Each pointer is cleared once released, so a second call finds nothing to do, and a stream id of
// 0 makes Draw return at once.
void CVuriviruRender::Shutdown()
{
    for (CShaderRes*& shader : m_shaders)
    {
        if (shader)
            shader->RemoveRef(0);
        shader = nullptr;
    }
    for (CTextureRes** texture : {&m_lightCube, &m_target})
    {
        if (*texture)
            (*texture)->RemoveRef(0);
        *texture = nullptr;
    }
    if (m_stream != 0)
        GRender.DiscardGeometry(m_stream);
    m_stream = 0;
}

// Parts are added in rising bit order: bits 5 gives "vuriviru", "HDR", "RENDER_TO_TEXTURE".
CPath CVuriviruRender::SpritePath(unsigned bits)
{
    CPath path;
    path.PushBack(String("vuriviru"));
    for (unsigned bit = 0; bit < 9; ++bit)
        if (bits & (1u << bit))
            path.PushBack(String(SpriteDefines[bit]));
    return path;
}

// FOG is part of every compose shader and has no bit. Bits 6 adds DISTORTION and DESATURATION
// after it.
CPath CVuriviruRender::ComposePath(unsigned bits)
{
    CPath path;
    path.PushBack(String("ppVuriviru"));
    path.PushBack(String("FOG"));
    for (unsigned bit = 0; bit < 4; ++bit)
        if (bits & (1u << bit))
            path.PushBack(String(ComposeDefines[bit]));
    return path;
}

// Decides whether the tree is drawn into the target first, and with which effects. Draw needs the
// answer early, since refraction, fog and the depth state depend on it.
CPPVuriviruParams CVuriviruRender::DecidePostProcess(CVuriviruObject* root, const Box* worldBox, CGeometryRes* geometry,
                                                     unsigned chunkBoxCount)
{
    CPPVuriviruParams params;
    params.m_multiChunk = geometry && chunkBoxCount > 1;
    // A tree shown on geometry goes through the target even without effects, because the mesh is
    // drawn with the target as its texture.
    bool target = geometry != nullptr;
    float distance = 0.0f;
    // For several meshes the box does not tell how far each one is, so the distance stays 0. It
    // also stays 0 without a box or a camera, and then does not rule the target out unless the
    // limit is negative.
    if (worldBox && !(geometry && geometry->GetMeshes().Count() > 1))
    {
        SVuriviruRenderCamera camera;
        if (GVuriviruHost.Get().GetRenderCamera(camera))
            distance = worldBox->Distance(camera.m_position);
    }
    // Despite its name the variable is an upper limit: beyond it the target is dropped, for
    // geometry too.
    if (VVuriviruPPEnable.GetInt() == 0 || distance > VVuriviruPPMinDistance.GetFloat())
        target = false;
    else
    {
        // The settings are taken from the topmost node, even when root is itself part of a larger
        // tree.
        CVuriviruObject* top = root;
        while (top->m_parent)
            top = top->m_parent.Get();
        const CVuriviruObject::CAbsoluteInfo* state = top->m_rootInfo;
        if (state && state->m_postProcess)
        {
            target = true;
            // The use flags pick the shader variant, so an effect at its neutral values costs
            // nothing.
            params.m_useChromaticAberration =
                state->m_chromaticAberration.x != 0.0f || state->m_chromaticAberration.y != 0.0f;
            params.m_chromaticAberration = state->m_chromaticAberration;
            params.m_useDistortion = state->m_distortionAmplitude != 0.0f;
            params.m_distortionAmplitude = state->m_distortionAmplitude;
            params.m_distortionFrequency = state->m_distortionFrequency;
            params.m_distortionPosition = state->m_distortionPosition;
            params.m_distortionHeight = state->m_distortionHeight;
            // The phase grows with real time: 10 at a speed of 0.5 gives 5.
            params.m_distortionPhase = RenderHost().GetClocks().m_realTime * state->m_distortionSpeed;
            // White at strength 1 is the neutral setting; either one differing switches the effect
            // on.
            params.m_useDesaturation =
                state->m_desaturationColor != 0xFFFFFFFFu || state->m_desaturationStrength != 1.0f;
            params.m_desaturationColor = ColorToVec3(state->m_desaturationColor);
            params.m_desaturationStrength = state->m_desaturationStrength;
        }
    }
    params.m_enabled = target;
    return params;
}

// The box runs from the origin to the furthest corner, rounded to the nearest pixel and held to
// the render size: 100.4 becomes 100 and 100.6 becomes 101. Corners at negative coordinates do not
// move the lower edge. The callers pass at least one triangle; with none the upper corner would be
// -1.
void CVuriviruRender::ComputeUVBox(Box& out, const CRenderTris* triangles, unsigned count)
{
    float x = -1.0f;
    float y = -1.0f;
    for (unsigned t = 0; t < count; ++t)
        for (const CVuriviruPoint& p : triangles[t].m_corners)
        {
            x = std::max(x, p.x);
            y = std::max(y, p.y);
        }
    const float w = static_cast<float>(GRender.m_renderWidth);
    const float h = static_cast<float>(GRender.m_renderHeight);
    out.min = Vec3(0.0f, 0.0f, 0.0f);
    out.max = Vec3(std::min(w, std::floor(x + 0.5f)), std::min(h, std::floor(y + 0.5f)), 0.0f);
}

// Settles everything the fragments share, then draws by the direct path or by recorded triangles.
// Running out of stream room loses triangles but does not stop the remaining buckets.
void CVuriviruRender::Draw(CVuriviruObject* root, ESortGroup group, const Matrix& objectToWorld, float alpha,
                           const Box* clipBox, const Box* worldBox, bool rasterFlag, CGeometryRes* geometry,
                           const CBitSet* chunkMask, const Box* chunkBoxes, unsigned chunkBoxCount)
{
    if (!root || VDrawVuriviru.GetInt() == 0 || m_stream == 0)
        return;
    const IVuriviruHost& host = GVuriviruHost.Get();
    SDrawContext draw;
    draw.m_root = root;
    draw.m_stream = &GRender.m_geometries[m_stream];
    draw.m_alpha = alpha;
    draw.m_shift = host.GetStereoShift(root->m_stereoDepth);
    const CPPVuriviruParams params = DecidePostProcess(root, worldBox, geometry, chunkBoxCount);
    draw.m_target = params.m_enabled;
    // Refraction needs the group SG_HUD3 and no target, so the target decision has to come first.
    draw.m_refracts = group == SG_HUD3 && !draw.m_target && root->refr_scale > Epsilon;
    draw.m_group = draw.m_refracts ? SG_HUD2 : group;
    // The tests below use the effective group, after a refracting tree has been moved.
    const uint32_t g = draw.m_group;
    draw.m_baseMask = root->m_rootInfo ? root->m_rootInfo->m_baseMask : nullptr;
    if (root->sprite_outline_enabled)
        draw.m_bits |= BIT_OUTLINE;
    if (draw.m_refracts)
        draw.m_bits |= BIT_REFRACTION;
    if (g != 38 && g != 39)
        draw.m_bits |= BIT_HDR;
    // Trees bound for the target get no fog here, since each compose shader has FOG and would
    // apply it a second time.
    if (g != 32 && g != 39 && !draw.m_target)
        draw.m_bits |= BIT_FOG;
    if (draw.m_baseMask)
        draw.m_bits |= BIT_TEXTURE_BLEND;
    if (draw.m_target)
        draw.m_bits |= BIT_RENDER_TO_TEXTURE;
    ObjectToWorldRows(objectToWorld, draw.m_objectToWorld);
    // At least 1, as it is divided by below.
    const float renderW = static_cast<float>(std::max(1u, GRender.m_renderWidth));
    const float renderH = static_cast<float>(GRender.m_renderHeight);
    draw.m_refractionParams[0] = root->refr_scale;
    // Scaled by the aspect so that the shift covers equal pixels both ways: at 1920 by 1080 a
    // scale of 0.1 becomes 0.05625.
    draw.m_refractionParams[1] = root->refr_scale * renderH / renderW;
    draw.m_refractionParams[2] = 1.0f - root->refr_weight;
    SVuriviruRenderCamera camera;
    // Without a camera the view stays the identity.
    if (host.GetRenderCamera(camera))
    {
        // The camera's world matrix with its x axis negated, inverted as a
        // rigid transform.
        Matrix world = camera.m_world;
        for (int c = 0; c < 4; ++c)
            world(0, c) = -world(0, c);
        Matrix view = Matrix::Identity();
        // Transposing inverts the rotation only because the axes are of unit length and at right
        // angles; negating one of them keeps that true.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                view(r, c) = world(c, r);
        const Vec3 t = world.GetTranslation();
        // The inverse's translation is the negated position expressed in the new axes, so it needs
        // the rotation filled in first.
        for (int c = 0; c < 3; ++c)
            view(3, c) = -(t.x * view(0, c) + t.y * view(1, c) + t.z * view(2, c));
        draw.m_view = view;
    }
    // The target uses one state for all groups; the group's own state is applied by the compose
    // fragments.
    draw.m_depthStencil = draw.m_target ? 3 : DepthStencilOf(draw.m_group);
    draw.m_rasterizer = rasterFlag ? 0 : 2;
    // An atlas without a texture is treated as none.
    if (root->m_atlas && root->m_atlas->m_texture)
        draw.m_atlas = root->m_atlas->m_texture;

    // A screen tree of an atlas needs no record of its triangles: the walk
    // writes their vertices into the batches at once.
    if (draw.m_atlas && !draw.m_target && !draw.m_refracts && !geometry)
    {
        // Set before the walk, because the writer makes fragments whenever a window or the tree's
        // end closes a bucket.
        draw.m_box = worldBox;
        CBatchWriter writer(*this, draw);
        root->Walk(writer, root->sprite_outline_enabled);
        // Turns the last bucket into fragments and releases its lock.
        writer.End();
        return;
    }

    TDynArray<unsigned>& counts = m_counts;
    CVuriviruObject::TWindowList windows;
    // The triangles lie in the shared m_trisBuffer and counts says how many of each bucket are
    // valid; anything beyond that is not read.
    const unsigned buckets = root->Render(counts, windows);

    // Without geometry the body runs once, and c only stands for that single pass.
    const unsigned chunks = geometry ? geometry->GetMeshes().Count() : 1;
    CRenderList& list = GRender.GetCurrentRenderList();
    for (unsigned c = 0; c < chunks; ++c)
    {
        if (geometry)
        {
            // Primitives are summed over the mesh's chunks, with indices beyond the chunk array
            // passed over. A mesh without any, or one masked out, is not drawn.
            const CMesh& mesh = geometry->GetMeshes()[c];
            uint32_t tris = 0;
            for (uint32_t k = 0; k < mesh.m_chunkCount; ++k)
                if (mesh.m_chunkStart + k < geometry->GetChunks().Count())
                    tris += geometry->GetChunks()[mesh.m_chunkStart + k].m_primCount;
            if (tris == 0 || (chunkMask && !chunkMask->GetIndex(c)))
                continue;
        }
        // Buckets go in order, because the window after each one must lie between it and the next.
        for (unsigned b = 0; b < buckets; ++b)
        {
            const unsigned n = counts[b];
            const CRenderTris* tris = CVuriviruObject::m_trisBuffer.Bucket(b);
            if (n != 0 && tris)
            {
                CVuriviruFragmentGroup* fragmentGroup = nullptr;
                unsigned groupIndex = 0;
                if (draw.m_target)
                {
                    // Made before the bucket's fragments, so that m_first below marks where they
                    // begin. The index counts from 1, and 0 stands for no group.
                    fragmentGroup = list.CreateVuriviruFragmentGroup(groupIndex);
                    Box uvBox;
                    // Without a clip box the area is measured from the triangles; with one but no
                    // chunk boxes it is the clip box itself; otherwise each chunk has its own.
                    if (!clipBox)
                        ComputeUVBox(uvBox, tris, n);
                    else if (chunkBoxCount == 0)
                        uvBox = *clipBox;
                    else
                    {
                        // A chunk past the boxes given takes its mesh's box.
                        fragmentGroup->m_boxFromChunk = 1;
                        uvBox = c < chunkBoxCount ? chunkBoxes[c]
                                : geometry        ? geometry->GetMeshes()[c].m_bounds
                                                  : *clipBox;
                    }
                    if (clipBox)
                        fragmentGroup->m_clipBox = *clipBox;
                    fragmentGroup->m_uvBox = uvBox;
                    fragmentGroup->m_viewLeft = uvBox.min.x;
                    fragmentGroup->m_viewTop = uvBox.min.y;
                    fragmentGroup->m_viewRight = uvBox.max.x;
                    fragmentGroup->m_viewBottom = uvBox.max.y;
                    // The running count is advanced further down, once the bucket's fragments are
                    // known, so the next group starts where this one ends.
                    fragmentGroup->m_first = list.m_vuriviruFragmentCount;
                    SetGroupParams(*fragmentGroup, params);
                    if (draw.m_atlas)
                        fragmentGroup->m_pixelEntries = root->m_atlas->m_pixelEntries ? 1 : 0;
                }
                Box refractionBox = Box::Empty();
                // Refracting fragments are bounded by the area they cover in the tree's own
                // coordinates, not by the world box.
                if (draw.m_refracts)
                {
                    if (clipBox)
                        refractionBox = *clipBox;
                    else
                        ComputeUVBox(refractionBox, tris, n);
                }
                draw.m_box = draw.m_refracts ? &refractionBox : worldBox;
                draw.m_fragments = 0;
                // False means that the stream ran out. Fragments made before that remain and are
                // still counted in the group, but no compose is added.
                const bool drawn = draw.m_atlas ? DrawBatches(draw, tris, n) : DrawTriangles(draw, tris, n);
                if (fragmentGroup)
                {
                    // Re-read: the group array may have moved.
                    CVuriviruFragmentGroup& made = list.m_vuriviruGroups[groupIndex - 1];
                    made.m_count = draw.m_fragments;
                    list.m_vuriviruFragmentCount += draw.m_fragments;
                    if (drawn)
                    {
                        Box composeBox;
                        const Box* box = worldBox;
                        if (geometry && geometry->GetMeshes().Count() >= 2)
                        {
                            const Box& local = geometry->GetMeshes()[c].m_bounds;
                            // With several meshes each compose needs the box of its own mesh. The
                            // centre is transformed, and the half sizes are summed through the
                            // absolute matrix entries: a half of (1, 2, 3) turned a quarter about
                            // z becomes (2, 1, 3).
                            const Vec3 centre = objectToWorld.TransformPoint(local.Center());
                            const Vec3 half = (local.max - local.min) * 0.5f;
                            Vec3 extent;
                            for (int axis = 0; axis < 3; ++axis)
                                extent[axis] = std::fabs(half.x * objectToWorld(0, axis)) +
                                               std::fabs(half.y * objectToWorld(1, axis)) +
                                               std::fabs(half.z * objectToWorld(2, axis));
                            composeBox = Box(centre - extent, centre + extent);
                            box = &composeBox;
                        }
                        // Receives the re-read group, since it writes the pixel size into it.
                        RenderToTextureComposeQuad(*draw.m_stream, &made, groupIndex, draw.m_group, params,
                                                   objectToWorld, draw.m_objectToWorld, geometry, c, rasterFlag, box);
                    }
                }
            }
            // The window belongs after its bucket and is rendered even when the bucket held no
            // triangles.
            if (b < windows.Count() && windows[b])
                windows[b]->Render(Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f), nullptr);
        }
    }
}

// Fills in what atlas batches and single triangles have in common. Textures, blending and
// constants are left to the caller.
SFragmentObject* CVuriviruRender::CreateFragment(CFragmentListMT& list, const SDrawContext& draw, unsigned bits,
                                                 unsigned first, unsigned vertices)
{
    SFragmentObject* fragment = list.CreateFragment();
    if (draw.m_box)
        fragment->m_bounds = *draw.m_box;
    const uint32_t g = draw.m_group;
    if (!draw.m_target && g != 38 && g != 39)
        fragment->m_flags |= 1;
    // Content of the target sorts into the target's group; the tree's real group is carried by the
    // compose fragment.
    fragment->m_sortGroup = draw.m_target ? SG_VuriviruGroups : draw.m_group;
    fragment->m_depthStencilState = draw.m_depthStencil;
    fragment->m_rasterizerState = draw.m_rasterizer;
    fragment->m_baseVertex = first;
    fragment->m_startIndex = 0;
    fragment->m_count = vertices;
    fragment->m_geometry = m_stream;
    // The bits are the index itself, so a caller may add bits but not combine them differently
    // from SpriteDefines. A shader that failed to load becomes 0.
    CShaderRes* shader = m_shaders[bits];
    fragment->m_shader = shader ? shader->GetRenderObjectIndex() : 0;
    // Draw reads this number as the group's fragment count. The context it passes is not itself
    // const, which is what permits the cast.
    if (draw.m_target)
        ++const_cast<SDrawContext&>(draw).m_fragments;
    return fragment;
}

// Leaves the block open so that the caller can add constants; each caller must close it with
// EndConstBlock.
void CVuriviruRender::BeginConsts(CFragmentListMT& list, SFragmentObject& fragment, const SDrawContext& draw,
                                  float alphaRef)
{
    fragment.m_constBlock = list.BeginConstBlock(fragment.m_shader);
    // Inside the target the triangles stay in flat coordinates; the compose fragments place the
    // result in the world.
    if (!draw.m_target)
        list.SetConst(SP_ObjectToWorld, draw.m_objectToWorld, sizeof(draw.m_objectToWorld));
    // The alpha reference travels in the fourth component of the refraction constant, so an alpha
    // test needs it even without refraction.
    if (alphaRef >= 0.0f || draw.m_refracts)
    {
        const float refraction[4] = {draw.m_refractionParams[0], draw.m_refractionParams[1], draw.m_refractionParams[2],
                                     alphaRef};
        list.SetConst(SP_VuriviruRefractionParams, refraction, sizeof(refraction));
    }
}

// One texel across in the first pair and one down in the second: a 256 by 128 texture gives
// (1/256, 0) and (0, 1/128).
void CVuriviruRender::SetOutlineOffset(CFragmentListMT& list, const CTextureRes& texture)
{
    const float offset[4] = {1.0f / static_cast<float>(std::max(1u, texture.GetWidth())), 0.0f, 0.0f,
                             1.0f / static_cast<float>(std::max(1u, texture.GetHeight()))};
    list.SetConst(SP_VuriviruOutlineUVOffset, offset, sizeof(offset));
}

// The path without an atlas: each triangle may use other textures, so each gets its own lock and
// fragment. When the stream runs out, the triangles already made stay and the return value tells
// the caller.
bool CVuriviruRender::DrawTriangles(const SDrawContext& draw, const CRenderTris* tris, unsigned count)
{
    CFragmentListMT& list = GRender.GetCurrentRenderList().m_fragmentLists[0];
    // Grows by 0.01 per triangle, so the third has a bias of 0.02. This keeps the tree's order
    // among fragments of one sort group.
    float depth = 0.0f;
    for (unsigned k = 0; k < count; ++k)
    {
        const CRenderTris& tri = tris[k];
        unsigned first = 0;
        uint8_t* room = draw.m_stream->TryLockBufForOverwrite(3, &first);
        if (!room)
        {
            // Reports what the whole bucket needs, not the three vertices that failed.
            LogTooSmall(3 * count, m_maxVertices);
            return false;
        }
        WriteTriangle(reinterpret_cast<SVuriviruVertex*>(room), tri, draw.m_shift, draw.m_alpha);
        draw.m_stream->UnlockBuf(0);

        // The triangle's own mask goes before the tree's base mask.
        CTextureRes* mask =
            tri.m_maskTexture ? tri.m_maskTexture : (draw.m_baseMask ? draw.m_baseMask->m_res : nullptr);
        unsigned bits = draw.m_bits;
        // Both inputs matter: with a base mask, the shader without colour is used only if the mask
        // is alpha-only as well.
        if (tri.m_mainTexture && tri.m_mainTexture->IsAlphaOnly() &&
            (!draw.m_baseMask || (mask && mask->IsAlphaOnly())))
            bits |= BIT_TEXTURE_NO_RGB;
        // Without a normal texture there is nothing to light, so the intensity alone is not
        // enough.
        const bool specular = tri.m_specularIntensity > Epsilon && tri.m_normalTexture;
        if (specular)
            bits |= BIT_SPECULAR;
        if (tri.m_alphaRef >= 0.0f)
            bits |= BIT_ALPHA_TEST;
        if (tri.m_maskTexture)
            bits |= BIT_TEXTURE_BLEND;

        SFragmentObject* fragment = CreateFragment(list, draw, bits, first, 3);
        fragment->m_sortBias = depth;
        depth += 0.01f;
        // Into the target (cleared to opaque black) the alpha keeps what still
        // shows behind, as the atlas batches write it, for the compose.
        fragment->m_blendState = draw.m_refracts ? 2 : (draw.m_target ? 20 : 8);
        fragment->m_textures[0] = TextureId(tri.m_mainTexture);
        fragment->m_textures[1] = TextureId(mask);
        fragment->m_vuriviruTextGroup = tri.m_textGroup;
        fragment->m_vuriviruVideo = static_cast<uint32_t>(tri.m_videoId);
        if (draw.m_refracts)
            fragment->m_textures[2] = TextureId(tri.m_refractionTexture);

        BeginConsts(list, *fragment, draw, tri.m_alphaRef);
        if (specular)
        {
            fragment->m_textures[3] = TextureId(tri.m_normalTexture);
            fragment->m_textures[4] = TextureId(m_lightCube);
            // A rotation about z by the triangle's angle, so that the lighting frame turns
            // together with the sprite.
            const float c = std::cos(tri.m_rotation);
            const float s = std::sin(tri.m_rotation);
            Matrix rz = Matrix::Identity();
            rz(0, 0) = c;
            rz(0, 1) = s;
            rz(1, 0) = -s;
            rz(1, 1) = c;
            const Matrix tangent = draw.m_view * rz;
            // 48 bytes are the first twelve floats; the rest of the matrix is not sent.
            list.SetConst(SP_VuriviruTangentToWorld, tangent.m, 48);
            const float specularParams[4] = {tri.m_specularIntensity, tri.m_specularPower, 0.0f, 0.0f};
            list.SetConst(SP_VuriviruSpecularParams, specularParams, sizeof(specularParams));
        }
        // Texel steps come from this triangle's texture, as there is no shared atlas to take them
        // from.
        if (draw.m_root->sprite_outline_enabled && tri.m_mainTexture)
            SetOutlineOffset(list, *tri.m_mainTexture);
        list.EndConstBlock();
    }
    return true;
}

// The recorded path for trees with an atlas, used with a target, refraction or geometry. Each pass
// of the loop handles one run of like triangles.
bool CVuriviruRender::DrawBatches(const SDrawContext& draw, const CRenderTris* tris, unsigned count)
{
    CFragmentListMT& list = GRender.GetCurrentRenderList().m_fragmentLists[0];
    for (unsigned start = 0; start < count;)
    {
        const CRenderTris& head = tris[start];
        const unsigned remaining = count - start;
        unsigned first = 0;
        // The run's length is not known yet, so room for all the rest is asked for. The lock
        // therefore fails when the whole rest does not fit, even if the next run alone would.
        uint8_t* room = draw.m_stream->TryLockBufForOverwrite(3 * remaining, &first);
        if (!room)
        {
            LogTooSmall(3 * count, m_maxVertices);
            return false;
        }
        // The batch's triangles are written as the run of like ones is found.
        SVuriviruVertex* vertices = reinterpret_cast<SVuriviruVertex*>(room);
        WriteTriangle(vertices, head, draw.m_shift, draw.m_alpha);
        unsigned end = start + 1;
        // Ends the run at the first triangle that differs in one of these three values. A main
        // texture that differs does not end it.
        for (; end < count && tris[end].m_alphaRef == head.m_alphaRef && tris[end].m_textGroup == head.m_textGroup &&
               tris[end].m_maskTexture == head.m_maskTexture;
             ++end)
            WriteTriangle(vertices + 3 * (end - start), tris[end], draw.m_shift, draw.m_alpha);
        const unsigned size = end - start;
        // With 10 triangles left and a run of 4, 30 vertices were locked and 18 go back, to be
        // locked again for the next run.
        draw.m_stream->UnlockBuf(3 * (remaining - size));

        SBatch batch;
        batch.m_alphaRef = head.m_alphaRef;
        batch.m_textGroup = head.m_textGroup;
        batch.m_mask = head.m_maskTexture;
        batch.m_main = head.m_mainTexture;
        // Already counted from the start of the stream, unlike the batches of CBatchWriter, so
        // nothing is added.
        batch.m_first = first;
        batch.m_vertices = 3 * size;
        BatchFragment(list, draw, batch);
        start = end;
    }
    return true;
}

// Puts the finished target on the screen, either on a quad over the group's area or on the mesh's
// own chunks, and works out how many pixels the group deserves from its size on screen.
void CVuriviruRender::RenderToTextureComposeQuad(CGeometryObject& stream, CVuriviruFragmentGroup* group,
                                                 unsigned groupIndex, ESortGroup g, const CPPVuriviruParams& params,
                                                 const Matrix& m, const float (&objectToWorld)[12],
                                                 CGeometryRes* geometry, unsigned chunk, bool rasterFlag,
                                                 const Box* box)
{
    // Distortion on geometry gives 2 + 8 = 10. The values follow the order of ComposeDefines.
    const unsigned j = (params.m_useChromaticAberration ? 1u : 0u) + (params.m_useDistortion ? 2u : 0u) +
                       (params.m_useDesaturation ? 4u : 0u) + (geometry ? 8u : 0u);
    const float w = static_cast<float>(GRender.m_renderWidth);
    const float h = static_cast<float>(GRender.m_renderHeight);

    Vec3 corners[8];
    unsigned cornerCount = 4;
    unsigned first = 0;
    if (geometry)
    {
        const Box& meshBox = geometry->GetMeshes()[chunk].m_bounds;
        cornerCount = 8;
        // The corners serve the size estimate only; the mesh is drawn from its own vertices.
        for (unsigned i = 0; i < 8; ++i)
            corners[i] = meshBox.Corner(i);
        if (VShowBoxVuriviruChunks.GetInt() != 0)
            GLineRender.DrawBox(static_cast<int>(0xFFFFFF00u), meshBox, m, static_cast<ESortGroup>(27));
    }
    else
    {
        const Box& uv = group->m_uvBox;
        const float x0 = uv.min.x;
        const float y0 = uv.min.y;
        const float x1 = uv.max.x;
        const float y1 = uv.max.y;
        const float z = uv.min.z;
        corners[0] = Vec3(x0, y0, z);
        corners[1] = Vec3(x1, y0, z);
        corners[2] = Vec3(x0, y1, z);
        corners[3] = Vec3(x1, y1, z);
        uint8_t* room = stream.TryLockBufForOverwrite(6, &first);
        // On a full stream the group gets neither a pixel size nor a compose fragment.
        if (!room)
            return;
        SVuriviruVertex* out = reinterpret_cast<SVuriviruVertex*>(room);
        // Two triangles that share the diagonal from corner 0 to corner 3.
        const int order[6] = {0, 3, 2, 0, 1, 3};
        for (int k = 0; k < 6; ++k)
        {
            const Vec3& c = corners[order[k]];
            SVuriviruVertex& v = out[k];
            v.m_position[0] = c.x;
            v.m_position[1] = c.y;
            v.m_position[2] = c.z;
            v.m_position[3] = 0.0f;
            for (float& channel : v.m_color)
                channel = 1.0f;
            // Pixel coordinates, mirrored vertically inside the box.
            v.m_uv[0] = v.m_maskUV[0] = c.x;
            // In a box from 0 to 100 the vertex at 30 samples 70.
            v.m_uv[1] = v.m_maskUV[1] = y0 + y1 - c.y;
        }
        stream.UnlockBuf(0);
    }

    // The full render size stands whenever no better estimate can be made.
    float sizeW = w;
    float sizeH = h;
    // Group 39 is not projected and keeps the full size.
    if (static_cast<uint32_t>(g) != 39)
    {
        SVuriviruRenderCamera camera;
        GVuriviruHost.Get().GetRenderCamera(camera);
        const Matrix& viewProj = (g == 28 || g == 29) ? camera.m_secondViewProj : camera.m_viewProj;
        Vec2 projected[8];
        bool behind = false;
        for (unsigned i = 0; i < cornerCount; ++i)
        {
            const Vec3 world = m.TransformPoint(corners[i]);
            const Vec4 clip = viewProj.Transform(Vec4(world.x, world.y, world.z, 1.0f));
            // A corner with negative clip depth has no usable projection, so one such corner is
            // enough to fall back to the full size.
            if (clip.z < 0.0f)
            {
                behind = true;
                break;
            }
            const float invW = clip.w != 0.0f ? 1.0f / clip.w : 0.0f;
            // Clamped to the screen first, so that parts outside do not ask for pixels. At a width
            // of 1920, 0.5 lands 480 pixels from the centre.
            projected[i] = Vec2(std::clamp(clip.x * invW, -1.0f, 1.0f) * w * 0.5f,
                                std::clamp(clip.y * invW, -1.0f, 1.0f) * h * 0.5f);
        }
        if (!behind)
            ComposeSize(projected, cornerCount, w, h, sizeW, sizeH);
    }
    // Comes after the estimate and replaces it: 50 means half the render size both ways.
    if (VVuriviruForceRes.GetInt() != 0)
    {
        const float percent = static_cast<float>(VVuriviruForceRes.GetInt()) * 0.01f;
        sizeW = w * percent;
        sizeH = h * percent;
    }
    group->m_pixelWidth = sizeW;
    group->m_pixelHeight = sizeH;

    CFragmentListMT& list = GRender.GetCurrentRenderList().m_fragmentLists[0];
    CShaderRes* shader = m_shaders[SpriteShaderCount + j];
    // Shared by both kinds of compose fragment. The caller sets the geometry, the first vertex and
    // the count.
    const auto fill = [&](SFragmentObject& fragment)
    {
        fragment.m_sortGroup = g;
        fragment.m_sortBias = 0.0f;
        fragment.m_blendState = 14;
        fragment.m_rasterizerState = rasterFlag ? 0 : 2;
        fragment.m_depthStencilState = DepthStencilOf(g);
        if (static_cast<uint32_t>(g) != 39)
            fragment.m_flags |= 1;
        if (box)
            fragment.m_bounds = *box;
        // Ties the fragment to its group by the index that counts from 1.
        fragment.m_vuriviruGroup = groupIndex;
        fragment.m_shader = shader ? shader->GetRenderObjectIndex() : 0;
        fragment.m_textures[0] = TextureId(m_target);
        fragment.m_constBlock = list.BeginConstBlock(fragment.m_shader);
        list.SetConst(SP_ObjectToWorld, objectToWorld, sizeof(objectToWorld));
        list.EndConstBlock();
    };
    if (geometry)
    {
        const CMesh& mesh = geometry->GetMeshes()[chunk];
        for (uint32_t k = 0; k < mesh.m_chunkCount; ++k)
        {
            // Chunks are consecutive, so once one index is past the array the rest are too.
            if (mesh.m_chunkStart + k >= geometry->GetChunks().Count())
                break;
            const CChunk& part = geometry->GetChunks()[mesh.m_chunkStart + k];
            SFragmentObject* fragment = list.CreateFragment();
            fragment->m_geometry = geometry->GetRenderObjectIndex();
            fragment->m_baseVertex = part.m_baseIndex;
            fragment->m_startIndex = part.m_startIndex;
            // Three indices per triangle.
            fragment->m_count = 3 * part.m_primCount;
            fill(*fragment);
        }
    }
    else
    {
        SFragmentObject* fragment = list.CreateFragment();
        fragment->m_geometry = m_stream;
        fragment->m_baseVertex = first;
        fragment->m_startIndex = 0;
        // The six vertices written above, drawn from where their lock began.
        fragment->m_count = 6;
        fill(*fragment);
    }
}

// Takes the longest projected edges, because perspective makes opposite edges differ: 300 and 280
// give 300, so the nearer side keeps its detail. A count other than 4 is read as the eight corners
// of a box.
void CVuriviruRender::ComposeSize(const Vec2* corners, unsigned count, float w, float h, float& width, float& height)
{
    const auto length = [corners](unsigned a, unsigned b)
    {
        const float dx = corners[a].x - corners[b].x;
        const float dy = corners[a].y - corners[b].y;
        return std::sqrt(dx * dx + dy * dy);
    };
    if (count == 4)
    {
        width = std::max(length(0, 1), length(2, 3));
        height = std::max(length(0, 2), length(1, 3));
    }
    else
    {
        // Each z face: its four edges and two diagonals; the faces are
        // joined by the four edges along z.
        width = 0.0f;
        // Adding 0 or 4 moves the same six pairs from one z face to the other. The diagonals count
        // because a box seen at an angle can be widest across them.
        for (unsigned face : {0u, 4u})
            for (const auto& edge : {std::pair{0u, 1u}, std::pair{2u, 3u}, std::pair{0u, 2u}, std::pair{1u, 3u},
                                     std::pair{0u, 3u}, std::pair{1u, 2u}})
                width = std::max(width, length(face + edge.first, face + edge.second));
        height = 0.0f;
        // Corner i and corner i + 4 differ only in z.
        for (unsigned i = 0; i < 4; ++i)
            height = std::max(height, length(i, i + 4));
    }
    // A diagonal can be longer than the screen is wide: across 1920 by 1080 it is about 2203,
    // which is cut to 1920.
    width = std::clamp(width, 0.0f, w);
    height = std::clamp(height, 0.0f, h);
}
