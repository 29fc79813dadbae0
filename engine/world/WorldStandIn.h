#pragma once
// Stand-in for the world until it is built: what start-up, the frame and
// shutdown call of CWorld, under the real names. The world has no camera and
// no entities; every tick does nothing. The world replaces this file.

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
    CEntityCamera* GetCamera() { return nullptr; }
    CRenderScene* GetRenderScene() { return nullptr; }
    CTransformManager* GetTransformManager() { return &m_transformManager; }

private:
    CTransformManager m_transformManager;
};

inline CWorld* GWorld = nullptr;
inline CTransformManager* GTransformManager = nullptr;
