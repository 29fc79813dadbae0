#pragma once
// Stand-in for what the render scene uses of the visibility work still to
// come, under the real names: the scene's long-lived occluder and visibility
// jobs and its gather job, and the sector manager that holds the sector
// graph. The visibility subsystem replaces this file.
//
// The jobs carry the fields the scene points at its data; their Process does
// nothing yet.
//
// The sector manager stand-in places objects through its sector graph and
// keeps the global sector alone visible.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/jobs/Job.h"
#include "engine/visibility/SectorGraph.h"
#include "engine/visibility/VisBSP.h"
#include "engine/visibility/VisConvex.h"
#include "engine/visibility/VisGrid.h"

#include <cstdint>

class CVisBeamTree;

class CCameraOccludersJob : public IJob
{
public:
    bool Process() override { return true; }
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
    bool Process() override { return true; }
    const char* GetName() const override { return "CCascadeOccludersJob"; }
    uint32_t GetColor() const override { return 0xFFDA70D6; }

    Matrix m_cameraViewProj = Matrix::Identity();
    Matrix m_cameraInvViewProj = Matrix::Identity();
    Matrix m_shadowMatrix = Matrix::Identity();
    CVisBeamTree* m_beamTree = nullptr;
    const CVisBSP* m_bsp = nullptr;
};

class CMirrorOccludersJob : public IJob
{
public:
    bool Process() override { return true; }
    const char* GetName() const override { return "CMirrorOccludersJob"; }
    uint32_t GetColor() const override { return 0xFFDA70D6; }

    Vec4 m_mirrorPlane = {0.0f, 0.0f, 0.0f, 0.0f};
    Matrix m_invViewProj = Matrix::Identity();
    Matrix m_cameraMatrix = Matrix::Identity();
    CVisBeamTree* m_beamTree = nullptr;
    const CVisBSP* m_bsp = nullptr;
};

class CCameraVisibilityJob : public IJob
{
public:
    bool Process() override { return true; }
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
};

class CCascadeVisibilityJob : public IJob
{
public:
    bool Process() override { return true; }
    const char* GetName() const override { return "CCascadeVisibilityJob"; }
    uint32_t GetColor() const override { return 0xFFFFA500; }

    SVisQueryContext m_query;
    const CVisBeamTree* m_beamTree = nullptr;
    const CVisGrid* m_grid = nullptr;
    TDynArray<uint16_t>* m_visibleObjects = nullptr;
    uint32_t m_nodesStraddling = 0;
    uint32_t m_nodesCulled = 0;
};

class CMirrorVisibilityJob : public IJob
{
public:
    bool Process() override { return true; }
    const char* GetName() const override { return "CMirrorVisibilityJob"; }
    uint32_t GetColor() const override { return 0xFFFF4500; }

    SVisQueryContext m_query;
    const CVisBeamTree* m_beamTree = nullptr;
    const CVisGrid* m_grid = nullptr;
    TDynArray<uint16_t>* m_visibleObjects = nullptr;
    uint32_t m_nodesStraddling = 0;
    uint32_t m_nodesCulled = 0;
};

class CGatherRenderListJob : public IJob
{
public:
    bool Process() override { return true; }
    const char* GetName() const override { return "CGatherRenderListJob"; }
    uint32_t GetColor() const override { return 0xFF00FFFF; }

    const CVisGrid* m_grid = nullptr;
    const TDynArray<uint16_t>* m_indices = nullptr;
    uint16_t m_viewMask = 0;
    uint32_t m_first = 0;
    uint32_t m_end = 0;
};

class CSectorManager
{
public:
    uint16_t InsertObject(const Box& box) const { return m_graph ? m_graph->InsertObject(box) : 0; }
    uint16_t UpdateObject(const Box& box, uint16_t sector) const
    {
        return m_graph ? m_graph->UpdateObject(box, sector) : 0;
    }
    // The visible set: the global sector, always.
    bool IsSectorVisible(uint16_t sector) const { return sector == 0; }

    CSectorGraph* m_graph = nullptr;
};

inline CSectorManager GSectorManager;
