// The foliage instance renderer: its stream, the frame's gather job over the
// batches' grids and the names of the meshes under the player.
#include "engine/effects/foliage/InstanceRenderer.h"

#include "core/log/Log.h"
#include "core/system/Mutex.h"
#include "engine/console/CVar.h"
#include "engine/console/Commands.h"
#include "engine/effects/foliage/FoliageManager.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/resource/GeometryRenderData.h"
#include "engine/resource/GeometryRes.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/World.h"

#include <algorithm>
#include <cmath>

// Gathers the visible foliage and hands its instanced draws to the render list. GatherFoliageBegin
// copies camera and player state into a job and queues it. The job walks the grids under the
// foliage manager's mutex, fills the shared instance stream and adds the draws. GatherFoliageEnd
// waits for the job, turns its near-batch bits into names, copies its totals and deletes it. Both
// sides use the graph only after checking that it is still the one the job was made for. Init has
// to run before the first gather.
extern CVar VDrawFoliage;
extern CVar VLODFoliage;
extern CVar VFoliageRangeMultiplier;
extern CVar VFoliageRangeZ;
extern CVar VFoliageScaleDistance;
extern CVar VFoliageScaleDistanceZ;

CInstanceRenderer GInstanceRenderer;

namespace
{
constexpr float Sin65 = 0.9063078f;
constexpr float RangeFactorScale = 0.85f;

bool Drawable(const CFoliageGraph* graph)
{
    // Equal counts let the job use one index for a batch and its grid.
    return graph && !graph->m_batches.Empty() && graph->m_quadTrees.Count() == graph->m_batches.Count();
}

CGeometryObject* Stream(uint16_t id)
{
    // Id 0 stands for no stream, which is also what Shutdown leaves behind.
    if (id == 0 || id >= GRender.m_geometries.Count())
        return nullptr;
    CGeometryObject& stream = GRender.m_geometries[id];
    return stream.m_backData ? &stream : nullptr;
}

// "r_foliage_stats": what the last finished gather drew.
bool FoliageStats(CCommands::ECommandCall mode, const TDynArray<String>&, CCommands::CCommandCallReturn& result)
{
    if (mode == CCommands::eCommandCallHelp)
    {
        result.m_text = String("r_foliage_stats");
        return true;
    }
    const unsigned* counters = GInstanceRenderer.m_counters;
    GLogSystem.PrintF(nullptr, LOG_INFO, "foliage: %u instances in %u batch%s, %u gathers, %u with the stream full\n",
                      counters[CInstanceRenderer::COUNTER_INSTANCES], counters[CInstanceRenderer::COUNTER_BATCHES],
                      counters[CInstanceRenderer::COUNTER_BATCHES] == 1 ? "" : "es",
                      counters[CInstanceRenderer::COUNTER_GATHERS], counters[CInstanceRenderer::COUNTER_STREAM_FULL]);
    return true;
}

const CEntityStaticMesh* EntityOf(const CFoliageGraph& graph, const CFoliageGraph::SBatch& batch)
{
    // A batch without a valid index gives null, and the job then adds no draws for it.
    if (batch.m_entityIndex < 0 || static_cast<uint32_t>(batch.m_entityIndex) >= graph.m_entities.Count())
        return nullptr;
    return graph.m_entities[static_cast<uint32_t>(batch.m_entityIndex)].m_entity;
}
} // namespace

// --- The job ---

CJobGatherFoliage::CJobGatherFoliage(CFoliageGraph* graph)
    : m_graph(graph)
{
}

bool CJobGatherFoliage::Process()
{
    // Taken before the graph is compared, so that it cannot be swapped between the check and the
    // walk.
    CMutex::CScopedLock lock(&GFoliageManager.GetMutex());
    // A load or reset since the job was made replaced the graph.
    if (GFoliageManager.GetGraphReplacements() != m_graphReplacements || GFoliageManager.GetFoliageGraph() != m_graph ||
        !Drawable(m_graph))
        return true;
    CGeometryObject* stream = Stream(GInstanceRenderer.m_streamId);
    if (!stream)
        return true;
    // A computation since the job was made may have changed the batches.
    if (m_params.m_nearBatches.GetBitCount() < m_graph->m_batches.Count())
        m_params.m_nearBatches.Reserve(m_graph->m_batches.Count());

    CRenderList& renderList = GRender.GetCurrentRenderList();
    // From here on the function must not return before UnlockFragmentList; a full stream therefore
    // breaks out of the loop instead.
    CFragmentListMT* fragments = renderList.LockFragmentList();
    // Lives across the whole loop and is only ever widened by Traverse, so the box passed with a
    // batch's draws also covers the batches before it.
    SIMDBox bounds(Box::Empty());
    const float multiplier = VFoliageRangeMultiplier.GetFloat();
    for (uint32_t b = 0; b < m_graph->m_batches.Count(); ++b)
    {
        const CFoliageGraph::SBatch& batch = m_graph->m_batches[b];
        const unsigned used = stream->m_backData->Count();
        // Whole instances that still fit: with space for 8192 and 3000 used, the room is 5192. The
        // comparison keeps the unsigned subtraction from wrapping.
        const unsigned room = used < stream->m_capacityBytes ? (stream->m_capacityBytes - used) / stream->m_stride : 0;
        if (room == 0)
        {
            m_streamFull = true;
            break;
        }
        unsigned first = 0;
        // The number of visible instances is unknown before the walk, so all the free room is
        // locked, and UnlockBuf is told afterwards how much Traverse left over.
        auto* vertices = reinterpret_cast<ParticleInstancingVertex*>(stream->TryLockBuf(room, &first));
        if (!vertices)
        {
            m_streamFull = true;
            break;
        }
        m_params.m_batchIndex = static_cast<int32_t>(b);
        m_params.m_scalingMode = static_cast<int32_t>(batch.m_scalingMode);
        m_params.m_range[0] = batch.m_rangeLOD0 * multiplier;
        m_params.m_range[1] = batch.m_rangeLOD1 * multiplier;
        // The field of view shortens only ranges that the multiplier has stretched. A range of 50
        // with multiplier 2 and a factor of 0.85 becomes 85; with multiplier 1 it stays 50 at any
        // field of view.
        if (multiplier > 1.0f)
        {
            m_params.m_range[0] *= m_params.m_rangeFactor;
            m_params.m_range[1] *= m_params.m_rangeFactor;
        }
        m_params.m_rangeZ = VFoliageRangeZ.GetFloat();
        m_params.m_scaleDistanceZ = VFoliageScaleDistanceZ.GetFloat();

        int written = 0;
        unsigned remaining = room;
        m_graph->m_quadTrees[b]->Traverse(m_params, vertices, written, remaining, bounds);
        stream->UnlockBuf(remaining);
        // Also set when the last instance fitted exactly. What was written is still drawn.
        if (remaining == 0)
            m_streamFull = true;
        if (written <= 0)
            continue;

        m_instances += static_cast<unsigned>(written);
        ++m_batches;
        const CEntityStaticMesh* entity = EntityOf(*m_graph, batch);
        const CGeometryRes* geometry = entity ? entity->GetGeometry() : nullptr;
        if (!geometry)
            continue;
        const Box box(Vec3(bounds.min.x, bounds.min.y, bounds.min.z), Vec3(bounds.max.x, bounds.max.y, bounds.max.z));
        // Each chunk is queued once per pass over the same run of instances, so a mesh of three
        // chunks makes six draws.
        for (unsigned chunk = 0; chunk < geometry->GetChunks().Count(); ++chunk)
            for (EShaderPass pass : {SHADER_PASS_SCENE, SHADER_PASS_MAIN})
                entity->GatherChunkInstancedMT(*fragments, pass, first, written, chunk,
                                               static_cast<EShaderBind>(batch.m_shaderBinding), box);
    }
    renderList.UnlockFragmentList(*fragments);
    return true;
}

// --- The renderer ---

CInstanceRenderer::~CInstanceRenderer() { delete m_job; }

void CInstanceRenderer::Init()
{
    m_streamId = GRender.CreateStream(VF_MESH_INSTANCING, STREAM_VERTICES, 0, nullptr, true, false, "instance");
    SGeometryRenderData::s_instanceStream = m_streamId;
    for (unsigned& counter : m_counters)
        counter = 0;
    m_playerPosition = Vec3(0.0f, 0.0f, 0.0f);
    m_job = nullptr;
    GCommands.RegisterFunction(String("r_foliage_stats"), &FoliageStats,
                               CCommands::eCommandCallExecute | CCommands::eCommandCallHelp);
}

void CInstanceRenderer::Shutdown()
{
    // The job writes into the stream, so it has to finish before the stream is discarded.
    GatherRenderListEnd();
    GCommands.UnRegisterFunction(String("r_foliage_stats"));
    GRender.DiscardGeometry(m_streamId);
    m_streamId = 0;
    SGeometryRenderData::s_instanceStream = 0;
}

void CInstanceRenderer::GatherRenderListBegin()
{
    // With the variable at 0 no job is made, so GatherRenderListEnd has nothing to finish and the
    // names under the player keep their last value.
    if (VDrawFoliage.GetInt() != 0)
        GatherFoliageBegin();
}

float CInstanceRenderer::RangeFactor(float fieldOfView)
{
    const float sine = std::sin(fieldOfView);
    if (!(sine > 0.0f))
        return 1.0f;
    // The factor is 0.85 at 65 degrees and about 0.81 at 90. Below about 41 degrees the root would
    // pass 1 and is capped, so a narrow view never lengthens the range.
    return std::min(1.0f, RangeFactorScale * std::sqrt(Sin65 / sine));
}

void CInstanceRenderer::GatherFoliageBegin()
{
    if (m_job)
        GatherFoliageEnd(); // one job a frame
    CFoliageGraph* graph = GFoliageManager.GetFoliageGraph();
    CEntityCamera* camera = GWorld->GetCamera();
    if (!Drawable(graph) || !camera || !Stream(m_streamId))
        return;

    auto* job = new CJobGatherFoliage(graph);
    // Kept beside the pointer because a new graph could be allocated at the old one's address; the
    // pointer alone would then still match.
    job->m_graphReplacements = GFoliageManager.GetGraphReplacements();
    CQuadTree::STraverseParams& params = job->m_params;
    params.m_cameraPosition = camera->GetWorldPosition();
    params.m_frustum.SetFromMatrixDXClip(camera->GetViewProj());
    params.m_cornerMatrix = camera->GetInvViewProj();
    params.m_rowDirection = 1;
    if (camera->m_transformId >= 0)
    {
        // The camera's rotation rows: the third row's second column.
        const Matrix& world = GWorld->m_transformManager.GetWorldMatrix(camera->m_transformId);
        // Only the sign counts: at 0 or above Traverse walks the block rows from high y to low,
        // otherwise from low to high.
        params.m_rowDirection = world.m[9] >= 0.0f ? -1 : 1;
    }
    params.m_scaleDistance = VFoliageScaleDistance.GetFloat();
    params.m_lod = VLODFoliage.GetInt() != 0 ? 1 : 0;
    params.m_playerPosition = m_playerPosition;
    params.m_nearRadiusSq = NEAR_RADIUS_SQ;
    params.m_nearBatches.Reserve(graph->m_batches.Count());
    // One bit per batch, all clear at the start, so that only batches found near the player in
    // this gather yield names.
    params.m_nearBatches.ClearAll();
    params.m_rangeFactor = RangeFactor(camera->GetEffectiveFOVInRadians(CAMERA_MODE_WORLD, false));
    m_job = job;
    GJobSystem.PushJob(job, JOB_PRIORITY_HIGHEST, JOB_GROUP_GATHER_FOLIAGE);
}

void CInstanceRenderer::GatherRenderListEnd()
{
    // Does not look at the console variable, so a job started before foliage was switched off is
    // still collected.
    if (m_job)
        GatherFoliageEnd();
}

void CInstanceRenderer::GatherFoliageEnd()
{
    GJobSystem.WaitActive(JOB_GROUP_GATHER_FOLIAGE);
    if (!m_job)
        return;
    // Cleared before the graph check: if the graph was replaced meanwhile, or no instance was
    // near, the list ends up empty.
    m_namesUnderPlayer.Clear();
    {
        CMutex::CScopedLock lock(&GFoliageManager.GetMutex());
        const CFoliageGraph* graph = GFoliageManager.GetFoliageGraph();
        const CBitSet& near = m_job->m_params.m_nearBatches;
        if (graph == m_job->m_graph && GFoliageManager.GetGraphReplacements() == m_job->m_graphReplacements)
        {
            // Bounded by both counts, since a computation after the job may have changed the
            // number of batches.
            for (uint32_t b = 0; b < graph->m_batches.Count() && b < near.GetBitCount(); ++b)
            {
                if (!near.GetIndex(b))
                    continue;
                const CFoliageGraph::SBatch& batch = graph->m_batches[b];
                if (batch.m_entityIndex < 0 || static_cast<uint32_t>(batch.m_entityIndex) >= graph->m_entities.Count())
                    continue;
                const String name =
                    graph->m_entities[static_cast<uint32_t>(batch.m_entityIndex)].m_geometry.GetFilenameFromPath();
                // Batches can share a mesh file, so each name is kept once. The order is that of
                // the batches, which decides the name GetFoliageMaterial returns.
                if (!m_namesUnderPlayer.Contains(name))
                    m_namesUnderPlayer.PushBack(name);
            }
        }
    }
    // Instances and batches are replaced by each gather, while the two counters below add up.
    m_counters[COUNTER_INSTANCES] = m_job->m_instances;
    m_counters[COUNTER_BATCHES] = m_job->m_batches;
    ++m_counters[COUNTER_GATHERS];
    if (m_job->m_streamFull)
        ++m_counters[COUNTER_STREAM_FULL];
    delete m_job;
    m_job = nullptr;
}

const char* CInstanceRenderer::GetFoliageMaterial() const
{
    // The pointer belongs to the first list entry, so it must not be kept past the next finished
    // gather, which clears the list.
    return m_namesUnderPlayer.Empty() ? "" : m_namesUnderPlayer[0].c_str();
}
