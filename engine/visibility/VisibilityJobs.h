#pragma once
// The render scene's per-frame jobs: occluder jobs fill the camera, cascade
// and mirror beam trees from the occluder BSP (job group 2), visibility jobs
// query the grids against them and push the node jobs that fill the visible
// lists (group 3), and gather jobs make the visible objects write their
// fragments (group 4). The render scene owns them and points their fields at
// its data each frame; every Process answers true. What the main thread may
// change while the jobs run (the camera's distance multipliers, the sun, the
// cascades' reach, whether the mirror is on) is copied into the jobs before
// they are pushed.

#include "core/base/DynArray.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/jobs/Job.h"
#include "engine/visibility/VisBSP.h"
#include "engine/visibility/VisConvex.h"
#include "engine/visibility/VisGrid.h"

#include <cstdint>

class CVisBeamTree;

class CCameraOccludersJob : public IJob
{
public:
    bool Process() override;
    const char* GetName() const override { return "CCameraOccludersJob"; }
    uint32_t GetColor() const override { return 0xFFDA70D6; }

    Matrix m_invViewProj = Matrix::Identity();
    Vec3 m_eye = {0.0f, 0.0f, 0.0f};
    CVisBeamTree* m_beamTree = nullptr;
    const CVisBSP* m_bsp = nullptr;
    CVisConvex* m_farQuad = nullptr;
};

class CCascadeOccludersJob : public IJob
{
public:
    bool Process() override;
    const char* GetName() const override { return "CCascadeOccludersJob"; }
    uint32_t GetColor() const override { return 0xFFDA70D6; }

    Matrix m_cameraViewProj = Matrix::Identity();
    Matrix m_cameraInvViewProj = Matrix::Identity();
    Matrix m_shadowMatrix = Matrix::Identity();
    CVisBeamTree* m_beamTree = nullptr;
    const CVisBSP* m_bsp = nullptr;
    // Taken every frame, v_lock or not: scripts may change the sun while the
    // job runs.
    Vec3 m_sunDirection = {0.0f, 0.0f, 0.0f};
    float m_nearDistance = 0.1f; // the camera's
    float m_farDistance = 0.0f;  // the widest cascade's bounding radius
};

class CMirrorOccludersJob : public IJob
{
public:
    bool Process() override;
    const char* GetName() const override { return "CMirrorOccludersJob"; }
    uint32_t GetColor() const override { return 0xFFDA70D6; }

    Vec4 m_mirrorPlane = {0.0f, 0.0f, 0.0f, 0.0f};
    Matrix m_invViewProj = Matrix::Identity();
    Matrix m_cameraMatrix = Matrix::Identity();
    CVisBeamTree* m_beamTree = nullptr;
    const CVisBSP* m_bsp = nullptr;
    bool m_mirrorEnabled = false; // off: the tree keeps its last content
};

class CCameraVisibilityJob : public IJob
{
public:
    bool Process() override;
    const char* GetName() const override { return "CCameraVisibilityJob"; }
    uint32_t GetColor() const override { return 0xFF0000FF; }

    SVisQueryContext m_objectQuery;
    SVisQueryContext m_lightQuery;
    const CVisBeamTree* m_beamTree = nullptr;
    const CVisGrid* m_entityGrid = nullptr;
    const CVisGrid* m_lightGrid = nullptr;
    TDynArray<uint16_t>* m_visibleObjects = nullptr;
    TDynArray<uint16_t>* m_visibleLights = nullptr;
    uint32_t m_objectNodesStraddling = 0;
    uint32_t m_objectNodesCulled = 0;
    uint32_t m_lightNodesStraddling = 0;
    uint32_t m_lightNodesCulled = 0;
    float m_objectDistanceMultiplier = 1.0f;
    float m_lightDistanceMultiplier = 1.0f;
};

// The fields of a view that queries one grid: the cascades and the mirror.
class CGridVisibilityJob : public IJob
{
public:
    SVisQueryContext m_query;
    const CVisBeamTree* m_beamTree = nullptr;
    const CVisGrid* m_grid = nullptr;
    TDynArray<uint16_t>* m_visibleObjects = nullptr;
    uint32_t m_nodesStraddling = 0;
    uint32_t m_nodesCulled = 0;
    float m_distanceMultiplier = 1.0f;
};

class CCascadeVisibilityJob : public CGridVisibilityJob
{
public:
    bool Process() override;
    const char* GetName() const override { return "CCascadeVisibilityJob"; }
    uint32_t GetColor() const override { return 0xFFFFA500; }
};

class CMirrorVisibilityJob : public CGridVisibilityJob
{
public:
    bool Process() override;
    const char* GetName() const override { return "CMirrorVisibilityJob"; }
    uint32_t GetColor() const override { return 0xFFFF4500; }

    bool m_mirrorEnabled = false; // off: the output stays empty
};

// Lives in the render scene's growable array: a copy carries the fields (not
// the job state), so the array changes only while none of its jobs is
// pushed.
class CGatherRenderListJob : public IJob
{
public:
    CGatherRenderListJob() = default;
    CGatherRenderListJob(const CGatherRenderListJob& other) noexcept
        : IJob()
        , m_grid(other.m_grid)
        , m_indices(other.m_indices)
        , m_viewMask(other.m_viewMask)
        , m_first(other.m_first)
        , m_end(other.m_end)
    {
    }
    CGatherRenderListJob& operator=(const CGatherRenderListJob& other) noexcept
    {
        m_grid = other.m_grid;
        m_indices = other.m_indices;
        m_viewMask = other.m_viewMask;
        m_first = other.m_first;
        m_end = other.m_end;
        return *this;
    }

    bool Process() override;
    const char* GetName() const override { return "CGatherRenderListJob"; }
    uint32_t GetColor() const override { return 0xFF00FFFF; }

    const CVisGrid* m_grid = nullptr;
    const TDynArray<uint16_t>* m_indices = nullptr;
    uint16_t m_viewMask = 0;
    uint32_t m_first = 0;
    uint32_t m_end = 0;
};
