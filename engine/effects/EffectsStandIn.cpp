// The visual effects, until they are built: the foliage's map name, the skinned decals with their spawn jobs,
// and the flamethrower.
#include "engine/effects/EffectsStandIn.h"

#include "engine/jobs/JobSystem.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/SkinnedMeshRes.h"

#include <algorithm>
#include <cmath>
#include <functional>

// --- Decals ---

void CDecalInfo::SetDirection(float x, float y, float z)
{
    m_upX = x;
    m_upY = y;
    m_upZ = z;
    m_randomizeRotation = false;
}

void SDecalCommon::Setup(const CDecalInfo& info, const Vec3& direction)
{
    m_sizeX = info.m_sizeX;
    m_sizeY = info.m_sizeY;
    m_direction = direction;
}

CJobSpawnSkinnedDecal::~CJobSpawnSkinnedDecal()
{
    if (m_resource)
        m_resource->RemoveRef(0);
}

CSkinnedDecal::~CSkinnedDecal()
{
    if (!m_job)
        return;
    GJobSystem.WaitActive(m_job);
    delete m_job;
}

uint16_t CDecalManager::ScheduleDecalSpawn(const CEntity* entity, CSkinnedDecal* decal)
{
    const uint16_t id = s_nextId++;
    Scheduled().push_back({entity, id, std::unique_ptr<CSkinnedDecal>(decal)});
    return id;
}

void CDecalManager::DeleteDecals(const CEntity* entity)
{
    GStandInCalls.Record("CDecalManager::DeleteDecals");
    std::vector<SScheduled>& all = Scheduled();
    for (size_t i = all.size(); i-- > 0;)
        if (all[i].m_entity == entity)
            all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
}

std::vector<CDecalManager::SScheduled>& CDecalManager::Scheduled()
{
    static std::vector<SScheduled> scheduled;
    return scheduled;
}

void CRainMap::UpdateRainDir()
{
    const float horizontal = std::cos(m_pitch);
    m_direction = Vec3(horizontal * std::cos(m_yaw), horizontal * std::sin(m_yaw), -std::sin(m_pitch));
    GStandInCalls.Record("CRainMap::UpdateRainDir");
}

// --- Flamethrower ---

CFlamethrower* CFlamethrower::GetInstance()
{
    static CFlamethrower instance;
    return &instance;
}

void CFlamethrower::InitializeS(CEntitySkinnedMesh*, CEntityParticleEmitter*, int, float, float, float)
{
    GStandInCalls.Record("CFlamethrower::InitializeS");
}

Vec3 CFlamethrower::GetPositionGlobal(int index)
{
    const TDynArray<Vec3>& nodes = GetInstance()->m_nodes;
    return index >= 0 && static_cast<unsigned>(index) < nodes.Count() ? nodes[static_cast<unsigned>(index)]
                                                                      : Vec3(0.0f, 0.0f, 0.0f);
}

CPhysicsContactInfo CFlamethrower::TraceS(Vec3&, Vec3&)
{
    GStandInCalls.Record("CFlamethrower::TraceS");
    return CPhysicsContactInfo();
}
