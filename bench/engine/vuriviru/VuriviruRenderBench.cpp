// Drawing a tree, interleaved with a plain peer: Draw of a 1,000-node atlas
// tree on a renderer without a device (subject: the traversal of the visible
// nodes in drawing order, each node's fan turned into 48-byte vertices in the
// stream, one fragment per batch of like triangles) against a plain loop over
// a plain-struct tree of the same nodes (peer): the same visibility test, the
// same order (children from the last to the first), the same colour and fan,
// the same vertices written into one reused buffer and the same batching into
// one fragment record. Both sides first give the same vertices, byte for
// byte, and one fragment for the tree's one batch.

#include "core/base/Path.h"
#include "core/files/FileSystem.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/SortGroups.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/TextureRes.h"
#include "engine/vuriviru/VuriviruRender.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int Nodes = 1000;

// A node of the peer's tree: what deciding its visibility and drawing it
// reads, its polygon and its children.
struct SPlainNode
{
    float m_start = 0.0f;
    float m_length = 10.0f;
    float m_delta = 0.0f;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_visibleBeforeStart = false;
    bool m_keepFinalVisible = false;
    int m_loopsRepeat = 0;
    int m_loopCount = 0;
    bool m_draws = true; // sprite shown with a texture
    uint32_t m_color = 0xFFFFFFFFu;
    float m_alpha = 1.0f;
    float m_intensity = 1.0f;
    float m_depth = 0.0f;
    float m_alphaRef = -1.0f;
    const void* m_mask = nullptr;
    std::vector<CVuriviruPoint> m_points;
    std::vector<SPlainNode*> m_children; // in draw order
};

// A batch of like triangles: its first vertex and its vertex count.
struct SPlainFragment
{
    unsigned m_first;
    unsigned m_count;
};

// The peer: the tree walked as Draw walks it, its vertices and batches.
class CPlainDraw
{
public:
    // Room for the vertices of that many triangles, made once, as the
    // engine's stream has its room; the bench's tree fits it.
    CPlainDraw(float treeAlpha, size_t triangles)
        : m_vertices(3 * triangles)
        , m_treeAlpha(treeAlpha)
    {
    }

    void Draw(const SPlainNode& root)
    {
        m_used = 0;
        m_fragments.clear();
        m_open = false;
        Visit(root);
        Close();
    }

    std::vector<SVuriviruVertex> m_vertices;
    std::vector<SPlainFragment> m_fragments;
    unsigned m_used = 0;

private:
    static bool Visible(const SPlainNode& n)
    {
        if (!n.m_visibleBeforeStart && n.m_start > n.m_delta)
            return false;
        if (!n.m_keepFinalVisible && n.m_delta > n.m_start + n.m_length)
            return false;
        if (!n.m_visible || !n.m_enabled)
            return false;
        return n.m_keepFinalVisible || n.m_loopsRepeat <= 0 || n.m_loopCount < n.m_loopsRepeat;
    }

    void Visit(const SPlainNode& n)
    {
        if (!Visible(n))
            return;
        const size_t points = n.m_points.size();
        if (n.m_draws && points >= 3)
        {
            const uint32_t argb = (static_cast<uint32_t>(n.m_alpha * 255.0f) << 24) | (n.m_color & 0xFFFFFFu);
            const float i = n.m_intensity;
            const float color[4] = {static_cast<float>((argb >> 16) & 0xFFu) * i / 255.0f,
                                    static_cast<float>((argb >> 8) & 0xFFu) * i / 255.0f,
                                    static_cast<float>(argb & 0xFFu) * i / 255.0f,
                                    static_cast<float>(argb >> 24) * m_treeAlpha / 255.0f};
            if (!m_open || n.m_alphaRef != m_alphaRef || n.m_mask != m_mask)
            {
                Close();
                m_open = true;
                m_first = m_used;
                m_alphaRef = n.m_alphaRef;
                m_mask = n.m_mask;
            }
            const float z = n.m_depth * 0.5f;
            const CVuriviruPoint* p = n.m_points.data();
            for (size_t k = 2; k < points; ++k)
            {
                Corner(p[0], z, color);
                Corner(p[k - 1], z, color);
                Corner(p[k], z, color);
            }
        }
        for (size_t c = n.m_children.size(); c-- > 0;)
            Visit(*n.m_children[c]);
    }

    void Corner(const CVuriviruPoint& p, float z, const float (&color)[4])
    {
        SVuriviruVertex& v = m_vertices[m_used++];
        v.m_position[0] = p.x;
        v.m_position[1] = p.y;
        v.m_position[2] = z;
        v.m_position[3] = 0.0f;
        for (int c = 0; c < 4; ++c)
            v.m_color[c] = color[c];
        v.m_uv[0] = p.u;
        v.m_uv[1] = p.v;
        v.m_maskUV[0] = p.mu;
        v.m_maskUV[1] = p.mv;
    }

    void Close()
    {
        if (m_open && m_used != m_first)
            m_fragments.push_back(SPlainFragment{m_first, m_used - m_first});
        m_open = false;
    }

    float m_treeAlpha;
    bool m_open = false;
    unsigned m_first = 0;
    float m_alphaRef = -1.0f;
    const void* m_mask = nullptr;
};

struct SRenderBench
{
    CVuriviruObjectPtr m_root;
    CVuriviruObject::CAbsoluteInfo m_record;
    CTextureRes* m_texture = nullptr;
    std::vector<SPlainNode> m_plain; // the root first
    CPlainDraw m_peer{1.0f, 2 * Nodes};

    SRenderBench()
    {
        GRender.m_renderWidth = 1280;
        GRender.m_renderHeight = 720;
        GVuriviruRender.Init(12288);
        // A texture file the repository knows (its bytes are never read).
        CPath file;
        file.Set("data/textures/ui/bench_atlas.dds");
        GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE).Insert(String("bench_atlas"), file);
        GFileSystem.SetVirtualFile(file.AsString(), "x", 1);
        m_texture = GTexRes.GetRes(String("bench_atlas"), 0);
        m_root = CVuriviruObjectPtr(new CVuriviruObject(String("root")));
        m_root->m_rootInfo = &m_record;
        VuriviruAtlasPtr atlas(new CVuriviruAtlas);
        if (m_texture)
        {
            m_texture->AddRef(true, 0);
            atlas->m_texture = m_texture;
        }
        m_root->m_atlas = atlas;
        m_plain.resize(Nodes + 1);
        m_plain[0].m_draws = false; // the root has no polygon
        for (int i = 0; i < Nodes; ++i)
        {
            CVuriviruObjectPtr node(new CVuriviruObject(String("node")));
            m_root->AddItem(node, true);
            node->m_rootInfo = &m_record;
            CVuriviruObject::CAbsoluteInfo& state = node->m_absolute;
            SPlainNode& plain = m_plain[i + 1];
            m_plain[0].m_children.push_back(&plain);
            const float x = static_cast<float>(i % 40) * 30.0f;
            const float y = static_cast<float>(i / 40) * 25.0f;
            const CVuriviruPoint corners[4] = {{x, y, 0.0f, 0.0f, 0.0f, 0.0f},
                                               {x + 20.0f, y, 1.0f, 0.0f, 0.0f, 0.0f},
                                               {x + 20.0f, y + 20.0f, 1.0f, 1.0f, 0.0f, 0.0f},
                                               {x, y + 20.0f, 0.0f, 1.0f, 0.0f, 0.0f}};
            for (const CVuriviruPoint& corner : corners)
            {
                state.m_points.PushBack(corner);
                plain.m_points.push_back(corner);
            }
            if (m_texture)
                m_texture->AddRef(true, 0);
            state.m_sprite.m_res = m_texture;
            state.m_color = 0xFF336699u;
            plain.m_color = state.m_color;
            plain.m_draws = m_texture != nullptr;
        }
    }
    ~SRenderBench()
    {
        m_root->Destroy();
        m_record.Destroy();
        if (m_texture)
            m_texture->RemoveRef(0);
        GVuriviruRender.Shutdown();
    }

    CGeometryObject& Stream() const { return GRender.m_geometries[GVuriviruRender.m_stream]; }
    const uint8_t* Vertices() const { return Stream().m_backData->Data(); }
    static size_t VertexBytes() { return size_t(Nodes) * 6 * sizeof(SVuriviruVertex); }
    static CFragmentListMT& ListZero() { return GRender.GetCurrentRenderList().m_fragmentLists[0]; }

    // One frame's drawing of the tree, the list and the stream emptied first.
    void Draw()
    {
        ListZero().Reset();
        Stream().Restart();
        m_root->Render(1.0f);
    }
    void Peer() { m_peer.Draw(m_plain[0]); }

    bool Same() const
    {
        return ListZero().m_fragments.Count() == 1 && ListZero().m_fragments[0].m_count == 6u * Nodes &&
               Stream().m_backData->Count() == VertexBytes() && m_peer.m_fragments.size() == 1 &&
               m_peer.m_fragments[0].m_count == 6u * Nodes && m_peer.m_used == 6u * Nodes &&
               std::memcmp(Vertices(), m_peer.m_vertices.data(), VertexBytes()) == 0;
    }
};

void BM_DrawTree(benchmark::State& state)
{
    SRenderBench bench;
    bench.Draw();
    bench.Peer();
    if (!PeerPair::SameResult(state, bench.Same(), "the vertices, or more than one fragment for the atlas batch"))
        return;
    PeerPair::Run(
        state, [&] { bench.Draw(); }, [&] { bench.Peer(); }, 20);
}
} // namespace

BENCHMARK(BM_DrawTree)->Unit(benchmark::kMicrosecond);
