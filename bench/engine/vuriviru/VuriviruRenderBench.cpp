// Drawing a tree, interleaved with a plain peer: Draw of a 1,000-node atlas
// tree on a renderer without a device (subject: the traversal into the
// buckets, the 48-byte vertices written into the stream, one fragment per
// batch) against a memcpy of the same vertices into a buffer of their size
// (peer). Both sides first give the same vertices, and the atlas tree one
// fragment for its one batch of like triangles.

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

struct SRenderBench
{
    CVuriviruObjectPtr m_root;
    CVuriviruObject::CAbsoluteInfo m_record;
    CTextureRes* m_texture = nullptr;
    std::vector<uint8_t> m_expected; // the vertices Draw writes
    std::vector<uint8_t> m_copy;     // the peer's destination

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
        for (int i = 0; i < Nodes; ++i)
        {
            CVuriviruObjectPtr node(new CVuriviruObject(String("node")));
            m_root->AddItem(node, true);
            node->m_rootInfo = &m_record;
            CVuriviruObject::CAbsoluteInfo& state = node->m_absolute;
            const float x = static_cast<float>(i % 40) * 30.0f;
            const float y = static_cast<float>(i / 40) * 25.0f;
            state.m_points.PushBack(CVuriviruPoint{x, y, 0.0f, 0.0f, 0.0f, 0.0f});
            state.m_points.PushBack(CVuriviruPoint{x + 20.0f, y, 1.0f, 0.0f, 0.0f, 0.0f});
            state.m_points.PushBack(CVuriviruPoint{x + 20.0f, y + 20.0f, 1.0f, 1.0f, 0.0f, 0.0f});
            state.m_points.PushBack(CVuriviruPoint{x, y + 20.0f, 0.0f, 1.0f, 0.0f, 0.0f});
            if (m_texture)
                m_texture->AddRef(true, 0);
            state.m_sprite.m_res = m_texture;
            state.m_color = 0xFF336699u;
        }
        Draw();
        m_expected.assign(Vertices(), Vertices() + VertexBytes());
        m_copy.resize(m_expected.size());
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
    void Copy() { std::memcpy(m_copy.data(), m_expected.data(), m_expected.size()); }

    bool Same() const
    {
        return ListZero().m_fragments.Count() == 1 && ListZero().m_fragments[0].m_count == 6u * Nodes &&
               std::memcmp(Vertices(), m_expected.data(), m_expected.size()) == 0;
    }
};

void BM_DrawTree(benchmark::State& state)
{
    SRenderBench bench;
    bench.Draw();
    bench.Copy();
    if (!PeerPair::SameResult(state, bench.Same() && bench.m_copy == bench.m_expected,
                              "the vertices, or more than one fragment for the atlas batch"))
        return;
    PeerPair::Run(
        state, [&] { bench.Draw(); }, [&] { bench.Copy(); }, 20);
}
} // namespace

BENCHMARK(BM_DrawTree)->Unit(benchmark::kMicrosecond);
