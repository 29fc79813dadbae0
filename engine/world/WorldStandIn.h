#pragma once
// Stand-in for the world until it is built: what start-up, the frame and
// shutdown call of CWorld, under the real names. The world has no camera and
// no entities; every tick does nothing. The world replaces this file.

#include "core/base/DynArray.h"
#include "core/math/Matrix.h"
#include "engine/movement/MoveAgentStandIn.h"
#include "engine/physics/PhysicsStandIn.h"

class CTransformManager
{
};

class CEntityCamera
{
public:
    void TransformUpdateCamera() {}
    void UpdateMirror() {}
    void RenderFade() {}

    float m_fovMultiplier = 1.0f;
    Matrix m_view = Matrix::Identity(); // world to camera space, looking along -z
};

class CRenderScene;

class CWorld : public CPhysicsWorld
{
public:
    void Init() {}
    void Tick(float) {}
    void PausedTick() {}
    void RunGatherRenderListJobs(int, bool) {}
    void WaitForGatherRenderListJobs(int, bool) {}
    void UpdateCSMMatrices() {}
    void DeletePendingEntities() {}
    // The pending tick-list update queues (pre-tick, post-tick, post-transform).
    void ClearPendingTickListUpdates() {}
    CEntityCamera* GetCamera() { return m_camera; }
    // The agent of that id among m_agents, or null.
    CMoveAgent* GetAgent(int id) const
    {
        for (CMoveAgent* agent : m_agents)
            if (agent->m_id == id)
                return agent;
        return nullptr;
    }

    CEntityCamera* m_camera = nullptr;
    TDynArray<CMoveAgent*> m_agents;
    CRenderScene* GetRenderScene() { return nullptr; }
    CTransformManager* GetTransformManager() { return &m_transformManager; }

private:
    CTransformManager m_transformManager;
};

inline CWorld* GWorld = nullptr;
inline CTransformManager* GTransformManager = nullptr;
