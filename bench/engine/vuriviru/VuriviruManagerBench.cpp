// The manager's bookkeeping: a frame of 500 playing screen objects over 20
// z values, one event each queued and delivered, advanced by Tick and handed
// over by Render (recording), against the same work over std::map and a
// z-sorted std::vector; and StartFile of a cached template (a deep copy, the
// record, the first advance, then Stop) against CVuriviruObject::Load of it
// alone.
#include "bench/support/PeerPair.h"
#include "core/files/FileSystem.h"
#include "engine/render/Render.h"
#include "engine/render/RenderHost.h"
#include "engine/vuriviru/VuriviruManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr int Objects = 500;
constexpr int Depths = 20;

// A small tree: a root with three children, a long timeline.
CVuriviruObjectPtr MakeTree(int index)
{
    CVuriviruObjectPtr root(new CVuriviruObject(String(("tree" + std::to_string(index)).c_str())));
    root->timeline_length = 1000.0f;
    for (const char* name : {"a", "b", "c"})
        root->CreateItem(String(name))->timeline_length = 1000.0f;
    return root;
}

// What the peer keeps of one object: the tree, its placement, its time and
// its alpha.
struct SPeerRecord
{
    CVuriviruObjectPtr m_object;
    CVuriviruObject::CAbsoluteInfo m_placement;
    float m_playDelta = 0.0f;
    float m_alpha = 1.0f;
    float m_zIndex = 0.0f;
};

struct SPeerEvent
{
    int m_squirrelId;
    CVuriviruObjectPtr m_object;
    String m_name;
    int m_param;
};

void BM_TickAndRenderAgainstMapAndSortedVector(benchmark::State& state)
{
    GRender.m_renderWidth = 1280;
    GRender.m_renderHeight = 720;
    const String event("child_finished");
    std::vector<CVuriviruObjectPtr> roots;
    // The peer's bookkeeping: ids to objects, objects to records, and the
    // drawing order as (z, id) sorted by z, stable within one z.
    std::vector<CVuriviruObjectPtr> peerRoots;
    std::map<int, CVuriviruObject*> peerById;
    std::map<const CVuriviruObject*, SPeerRecord> peerPlaying;
    std::vector<std::pair<float, int>> peerOrder;
    for (int i = 0; i < Objects; ++i)
    {
        const float z = float(i % Depths);
        roots.push_back(MakeTree(i));
        const int id = GVuriviruManager.Start(roots.back(), 0.0f, z, false, false);
        GVuriviruManager.SetSquirrelId(id, 1);
        peerRoots.push_back(MakeTree(i));
        CVuriviruObject* object = peerRoots.back().Get();
        peerById[i] = object;
        SPeerRecord& record = peerPlaying[object];
        record.m_object = peerRoots.back();
        record.m_object->Reset(true);
        CVuriviruManager::SetViewportState(record.m_placement);
        record.m_zIndex = z;
        peerOrder.emplace_back(z, i);
    }
    std::stable_sort(peerOrder.begin(), peerOrder.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    GVuriviruManager.m_recording = true;
    SRenderClocks clocks;
    clocks.m_gameDelta = clocks.m_realDelta = 1.0f / 60.0f;
    std::vector<SPeerEvent> peerEvents;
    std::vector<std::pair<const CVuriviruObject*, float>> peerDrawn;
    std::vector<int> peerIds;
    int delivered = 0;

    // One frame: each tree's event as an advancing tree raises it, the
    // delivery, the tick and the drawing.
    const auto subject = [&]
    {
        for (const CVuriviruObjectPtr& root : roots)
            GVuriviruManager.SendEvent(root, root, event);
        GVuriviruManager.SendEvents();
        GVuriviruManager.Tick(clocks);
        GVuriviruManager.m_drawn.Clear();
        GVuriviruManager.Render();
    };
    const auto plain = [&]
    {
        for (const CVuriviruObjectPtr& root : peerRoots)
        {
            const auto found = peerPlaying.find(root.Get());
            if (found != peerPlaying.end())
                peerEvents.push_back({1, root, event, 0});
        }
        std::vector<SPeerEvent> delivering;
        delivering.swap(peerEvents);
        for (const SPeerEvent& queued : delivering)
            delivered += queued.m_squirrelId;
        peerIds.clear();
        for (const auto& [id, object] : peerById)
            peerIds.push_back(id);
        for (const int id : peerIds)
        {
            const auto byId = peerById.find(id);
            if (byId == peerById.end())
                continue;
            SPeerRecord& record = peerPlaying.find(byId->second)->second;
            record.m_playDelta += clocks.m_gameDelta;
            if (record.m_object->SetDelta(false, record.m_playDelta, record.m_placement, CVuriviruAtlasPtr()))
                record.m_playDelta = record.m_object->m_delta;
        }
        peerDrawn.clear();
        for (const auto& [z, id] : peerOrder)
        {
            const SPeerRecord& record = peerPlaying.find(peerById.find(id)->second)->second;
            peerDrawn.emplace_back(record.m_object.Get(), record.m_alpha);
        }
    };
    subject();
    plain();
    bool same = GVuriviruManager.m_drawn.Count() == peerDrawn.size();
    for (size_t i = 0; same && i < peerDrawn.size(); ++i)
        same = GVuriviruManager.m_drawn[uint32_t(i)].m_object->id == peerDrawn[i].first->id &&
               GVuriviruManager.m_drawn[uint32_t(i)].m_alpha == peerDrawn[i].second;
    if (PeerPair::SameResult(state, same, "the objects handed over and their order"))
        PeerPair::Run(state, subject, plain);
    benchmark::DoNotOptimize(delivered);
    GVuriviruManager.m_recording = false;
    GVuriviruManager.m_drawn.Clear();
    GVuriviruManager.Shutdown();
    for (const CVuriviruObjectPtr& root : peerRoots)
        root->Destroy();
}
BENCHMARK(BM_TickAndRenderAgainstMapAndSortedVector)->Unit(benchmark::kMicrosecond);

// A 21-node tree in memory under the data folder's "vuriviru".
struct SCachedFile
{
    SCachedFile()
    {
        std::string text = "<object id=\"panel\" timeline_length=\"100\">";
        for (int i = 0; i < 20; ++i)
            text += "<object id=\"item" + std::to_string(i) + "\" timeline_length=\"100\" />";
        text += "</object>";
        GFileSystem.SetVirtualFile(m_path, text.c_str(), uint32_t(text.size()));
    }
    ~SCachedFile() { GFileSystem.RemoveVirtualFile(m_path); }
    const String m_path = GFileSystem.GetDataFolder() + "\\vuriviru\\bench_panel.aix";
};

void BM_StartFileOfACachedTemplateAgainstLoadAlone(benchmark::State& state)
{
    GRender.m_renderWidth = 1280;
    GRender.m_renderHeight = 720;
    const SCachedFile file;
    const int first = GVuriviruManager.StartFile(String("bench_panel"), 0.0f, 0.0f, false, false);
    CVuriviruObjectPtr loaded(new CVuriviruObject());
    const bool same = first >= 0 && loaded->Load(file.m_path) && *loaded == *GVuriviruManager.GetById(first);
    GVuriviruManager.Stop(first, 0.0f);
    loaded->Destroy();
    if (PeerPair::SameResult(state, same, "the started and the loaded tree"))
        PeerPair::Run(
            state,
            [&] {
                GVuriviruManager.Stop(GVuriviruManager.StartFile(String("bench_panel"), 0.0f, 0.0f, false, false),
                                      0.0f);
            },
            [&]
            {
                CVuriviruObjectPtr object(new CVuriviruObject());
                benchmark::DoNotOptimize(object->Load(file.m_path));
                object->Destroy();
            });
    GVuriviruManager.Shutdown();
}
BENCHMARK(BM_StartFileOfACachedTemplateAgainstLoadAlone)->Unit(benchmark::kMicrosecond);
} // namespace
