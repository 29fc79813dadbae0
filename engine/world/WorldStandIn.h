#pragma once
// Stand-in for the world until it is built: what start-up, the frame,
// shutdown and the gameplay recorder call of CWorld, under the real names.
// The world has no entities and, unless a caller sets one, no camera; every
// tick does nothing. Transforms are only slots with a parent each. The world
// replaces this file.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Matrix.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/movement/MoveAgentStandIn.h"
#include "engine/physics/PhysicsStandIn.h"

#include <cstdint>

class CTransformManager
{
public:
    static constexpr uint32_t NoParent = 0xFFFFFFFFu;

    uint32_t GetParent(uint32_t slot) const { return slot < m_parents.Count() ? m_parents[slot] : NoParent; }
    // Re-links the slot's transform under the parent slot.
    void SetParent(uint32_t slot, uint32_t parent)
    {
        while (m_parents.Count() <= slot)
            m_parents.PushBack(NoParent);
        m_parents[slot] = parent;
    }

private:
    TDynArray<uint32_t> m_parents;
};

inline CTransformManager* GTransformManager = nullptr;

class CEntity
{
public:
    virtual ~CEntity() = default;
    // Attaches under parent, or detaches with null.
    void SetParent(CEntity* parent)
    {
        if (GTransformManager)
            GTransformManager->SetParent(m_transformSlot,
                                         parent ? parent->m_transformSlot : CTransformManager::NoParent);
    }
    virtual Vec3 GetLocalPosition() const { return m_localPosition; }
    virtual Quaternion GetLocalRotation() const { return m_localRotation; }
    void SetLocalTransform(const Vec3& position, const Quaternion& rotation)
    {
        m_localPosition = position;
        m_localRotation = rotation;
    }
    virtual void SetVisible(bool visible) { m_visible = visible; }

    uint32_t m_transformSlot = 0;
    bool m_visible = true;

private:
    Vec3 m_localPosition{0.0f, 0.0f, 0.0f};
    Quaternion m_localRotation = Quaternion::Identity();
};

class CEntityCamera : public CEntity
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
    CRenderScene* GetRenderScene() { return nullptr; }
    CTransformManager* GetTransformManager() { return &m_transformManager; }
    const String& GetCurrentMapState() const { return m_currentMapState; }
    // The agent of that id among m_agents, or null.
    CMoveAgent* GetAgent(int id) const
    {
        for (CMoveAgent* agent : m_agents)
            if (agent->m_id == id)
                return agent;
        return nullptr;
    }

    CEntityCamera* m_camera = nullptr; // not owned
    String m_currentMapState;
    TDynArray<CMoveAgent*> m_agents; // not owned

private:
    CTransformManager m_transformManager;
};

inline CWorld* GWorld = nullptr;
