#pragma once
// Stand-in for the render scene and the sector manager until they are built:
// the render scene's visibility jobs and the sector graph held by the sector
// manager, under the real names. The visibility subsystem replaces this
// file.

class CRenderScene
{
public:
    void RunUpdateOccludersJobs() {}
    void RunUpdateVisibilityJobs() {}
    void WaitForVisibilityJobs() {}
};

class CSectorGraph
{
public:
    virtual ~CSectorGraph() = default;
};

class CSectorManager
{
public:
    CSectorGraph* m_graph = nullptr;
};

inline CSectorManager GSectorManager;
