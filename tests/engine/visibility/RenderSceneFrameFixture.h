#pragma once
// A world for the render scene's frame tests: a world as GWorld with a
// camera built from real matrices, entities whose gathers write
// fragments that name them (the jobs' gathers, into the fragment list the
// job holds) or record the call (the main thread's), and one frame driven
// in the world's order.

#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "engine/console/CVar.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/visibility/RenderScene.h"
#include "engine/world/EntityMirror.h"
#include "engine/world/World.h"
#include "tests/engine/visibility/VisTestCamera.h"
#include "tests/support/TestWorld.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

extern CVar VVis;

namespace FrameTest
{
// One gather call: the entity, the chunk and the view mask, and the fragment
// list it wrote into (0 for the main thread's gather, which writes none).
struct SGather
{
    int m_id;
    uint16_t m_chunk;
    uint16_t m_viewMask;
    uint32_t m_list;

    bool operator<(const SGather& o) const
    {
        return std::tie(m_id, m_chunk, m_viewMask, m_list) < std::tie(o.m_id, o.m_chunk, o.m_viewMask, o.m_list);
    }
    bool operator==(const SGather& o) const
    {
        return m_id == o.m_id && m_chunk == o.m_chunk && m_viewMask == o.m_viewMask && m_list == o.m_list;
    }
};

class CFrameScene;

// The jobs' gather writes one fragment naming the entity, chunk and mask;
// the main thread's gather is recorded by the scene (main thread only).
class CRecordingEntity : public CEntity
{
public:
    CRecordingEntity(CFrameScene& scene, int agent, eType type = TYPE_DUMMY)
        : CEntity(type)
        , m_scene(scene)
        , m_agent(agent)
    {
    }
    int GetAgent() const override { return m_agent; }
    void GatherRenderListPerChunk(unsigned short chunk, unsigned short viewMask, const Box&) const override;
    void GatherRenderListPerChunkMT(CFragmentListMT& list, unsigned short chunk, unsigned short viewMask,
                                    const Box&) const override
    {
        SFragmentObject& fragment = *list.CreateFragment();
        fragment.m_baseVertex = static_cast<uint32_t>(GetId());
        fragment.m_startIndex = chunk;
        fragment.m_count = viewMask;
    }

    CFrameScene& m_scene;
    int m_agent;
};

class CFrameScene
{
public:
    CFrameScene()
    {
        m_world->m_camera = &m_camera;
        SetCamera(VisTest::SCamera(Vec3(0, -100, 10), Vec3(0, 0, 10), Vec3(0, 0, 1), 1.0f, 1.0f));
        ResetFragments();
    }
    ~CFrameScene()
    {
        Scene().WaitForVisibilityJobs();
        Scene().WaitForGatherRenderListJobs();
        m_world->m_camera = nullptr; // not the world's to delete
    }

    CRenderScene& Scene() { return *m_world->GetRenderScene(); }

    void SetCamera(const VisTest::SCamera& camera)
    {
        m_camera.m_matrices[CAMERA_MODE_WORLD][CEntityCamera::MATRIX_VIEW_PROJ][CEntityCamera::VARIANT_CENTRE] =
            camera.m_viewProj;
        m_camera.m_matrices[CAMERA_MODE_WORLD][CEntityCamera::MATRIX_INV_VIEW_PROJ][CEntityCamera::VARIANT_CENTRE] =
            camera.m_invViewProj;
        m_camera.m_position = camera.m_eye;
        m_view = std::make_unique<VisTest::SCamera>(camera);
    }

    // An entity of the world (id from the world's table).
    CRecordingEntity& MakeEntity(int agent = -1, CEntity::eType type = CEntity::TYPE_DUMMY)
    {
        m_entities.push_back(std::make_unique<CRecordingEntity>(*this, agent, type));
        return *m_entities.back();
    }
    // The world's mirror on (a forced global mirror) or off; the plane the
    // views use is the world's blended plane, which the caller sets.
    void SetMirrorEnabled(bool enabled) { m_mirror.SetGlobal(enabled, true); }
    // A cube of half size 1 at camera terms (right, up, depth).
    Box CubeAt(float right, float up, float depth) const { return m_view->BoxAt(right, up, depth, 1.0f); }

    // The world's frame: tick (occluders, flush, merge, visibility), gather,
    // gather wait and, unless skipped, the events. Below r_vis 2 the world
    // gathers every entity itself, which these tests leave out.
    void Frame(bool menuFrame = false, bool fireEvents = true)
    {
        CRenderScene& scene = Scene();
        scene.MarkForWrite();
        scene.RunUpdateOccludersJobs();
        scene.UnmarkForWrite();
        scene.FlushVisGridUpdates();
        scene.Merge();
        scene.RunUpdateVisibilityJobs();
        scene.WaitForVisibilityJobs();
        ResetFragments();
        m_mainGathers.clear();
        const bool culling = VVis.GetInt() >= 2;
        if (culling)
            scene.RunGatherRenderListJobs(menuFrame, false);
        scene.WaitForGatherRenderListJobs();
        if (fireEvents && !menuFrame && culling)
            scene.FireVisiblityEvents();
    }

    static void ResetFragments()
    {
        for (CFragmentListMT& list : GRender.GetCurrentRenderList().m_fragmentLists)
            list.Reset();
    }

    // What the gather jobs wrote, from every fragment list.
    static std::vector<SGather> JobGathers()
    {
        std::vector<SGather> out;
        for (const CFragmentListMT& list : GRender.GetCurrentRenderList().m_fragmentLists)
            for (const SFragmentObject& f : list.m_fragments)
                out.push_back({static_cast<int>(f.m_baseVertex), static_cast<uint16_t>(f.m_startIndex),
                               static_cast<uint16_t>(f.m_count), list.m_index});
        std::sort(out.begin(), out.end());
        return out;
    }
    // The jobs' gathers without the list, as a set of (id, chunk, mask).
    static std::set<std::tuple<int, int, int>> JobGatherSet()
    {
        std::set<std::tuple<int, int, int>> out;
        for (const SGather& g : JobGathers())
            out.insert({g.m_id, g.m_chunk, g.m_viewMask});
        return out;
    }
    std::set<std::tuple<int, int, int>> MainGatherSet() const
    {
        std::set<std::tuple<int, int, int>> out;
        for (const SGather& g : m_mainGathers)
            out.insert({g.m_id, g.m_chunk, g.m_viewMask});
        return out;
    }
    // The entity ids of a visible list of the entity grid.
    std::set<int> VisibleIds(const TDynArray<uint16_t>& indices)
    {
        std::set<int> out;
        for (uint16_t index : indices)
            out.insert(static_cast<const CEntity*>(Scene().m_entityGrid.m_objects[index].m_object)->GetId());
        return out;
    }

    CTestWorld m_world;
    CEntityCamera m_camera;
    CEntityMirror m_mirror;
    std::unique_ptr<VisTest::SCamera> m_view;
    std::vector<std::unique_ptr<CRecordingEntity>> m_entities;
    std::vector<SGather> m_mainGathers;
    std::thread::id m_mainThread = std::this_thread::get_id();
    bool m_mainGatherOffThread = false;
};

inline void CRecordingEntity::GatherRenderListPerChunk(unsigned short chunk, unsigned short viewMask, const Box&) const
{
    if (std::this_thread::get_id() != m_scene.m_mainThread)
    {
        m_scene.m_mainGatherOffThread = true;
        return;
    }
    m_scene.m_mainGathers.push_back({GetId(), chunk, viewMask, 0});
}

} // namespace FrameTest
