#pragma once
// The foliage's drawing: GInstanceRenderer owns one dynamic stream of 8192
// instancing vertices. Each frame it starts a job, CJobGatherFoliage, that
// walks every draw batch's instancing grid through the camera's frustum,
// writes the visible instances into the stream, one batch after another, and
// adds one instanced draw per chunk and pass of the batch's hidden static
// mesh to the frame's render list. The job also notes which batches have an
// instance under the player; when the frame waits for its render lists the
// renderer turns them into the meshes' file names, which the sound scripts
// ask for (GetFoliageMaterial).
//
// Failure: without a graph, without batches, or with grids that do not match
// the batches (a graph described but not computed) no job starts and the
// names keep their value. When the stream is full the later batches are not
// drawn that frame.
//
// Threads: Begin and End run on the main thread; the job on a job worker,
// holding the foliage manager's mutex for its whole run, so that a load,
// reset or computation of the graph waits for it. The names are written only
// by End, after the job has finished.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/effects/foliage/QuadTree.h"
#include "engine/jobs/Job.h"

#include <cstdint>

class CFoliageGraph;

class CJobGatherFoliage final : public IJob
{
public:
    explicit CJobGatherFoliage(CFoliageGraph* graph);

    bool Process() override;
    const char* GetName() const override { return "CJobGatherFoliage"; }
    uint32_t GetColor() const override { return 0xFFA52A2A; }

    CFoliageGraph* m_graph; // not owned
    CQuadTree::STraverseParams m_params;
    // The manager's graph replacements when the job was made: a graph
    // replaced before the job ran is not read.
    uint32_t m_graphReplacements = 0;
    // What the job drew: instances, batches, and whether the stream filled.
    unsigned m_instances = 0;
    unsigned m_batches = 0;
    bool m_streamFull = false;
};

class CInstanceRenderer
{
public:
    static constexpr unsigned STREAM_VERTICES = 8192;
    // The player's instance radius squared: half a metre.
    static constexpr float NEAR_RADIUS_SQ = 0.25f;

    // The counters, zeroed by Init.
    enum ECounter
    {
        COUNTER_INSTANCES,   // drawn by the last finished gather
        COUNTER_BATCHES,     // drawn by the last finished gather
        COUNTER_GATHERS,     // gathers finished since Init
        COUNTER_STREAM_FULL, // gathers that filled the stream
        COUNTER_COUNT
    };

    ~CInstanceRenderer();

    // The instance stream, the player at the origin, no job; the console
    // command "r_foliage_stats", which logs the counters.
    void Init();
    // Waits for a running job, then releases the stream and the command.
    void Shutdown();

    // Starts the gather when "r_draw_foliage" is on.
    void GatherRenderListBegin();
    void GatherFoliageBegin();
    // Finishes a started gather.
    void GatherRenderListEnd();
    void GatherFoliageEnd();

    void SetPlayerPosition(const Vec3& position) { m_playerPosition = position; }
    // The first name under the player, or "".
    const char* GetFoliageMaterial() const;
    // The ranges' factor at a field of view (radians) when the range
    // multiplier is above 1: the smaller of 1 and 0.85·sqrt(sin 65° / sin fov).
    static float RangeFactor(float fieldOfView);

    uint16_t m_streamId = 0;
    unsigned m_counters[COUNTER_COUNT] = {};
    Vec3 m_playerPosition{0.0f, 0.0f, 0.0f};
    TDynArray<String> m_namesUnderPlayer;
    CJobGatherFoliage* m_job = nullptr; // owned; the frame's job
};

extern CInstanceRenderer GInstanceRenderer;
