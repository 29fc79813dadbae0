#pragma once
// Stand-in for visibility and debug drawing until they are built: the line
// renderer's start and stop, the render scene's visibility jobs and the
// sector graph held by the sector manager, under the real names. The
// visibility subsystem replaces this file.

class CLineRender
{
public:
    static void Init(unsigned) {}
    static void Shutdown() {}
};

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
