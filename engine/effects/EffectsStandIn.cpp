// The visual effects, until they are built: the foliage's map name, the skinned decals with their spawn jobs,
// the water renderer's level and particle areas.
#include "engine/effects/EffectsStandIn.h"

#include "engine/jobs/JobSystem.h"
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

// --- Water ---

CWaterRenderer GWaterRenderer;

void CWaterRenderer::SetWaterParams(bool enabled, float level, const char* material, const Vec3& a, const Vec3& b)
{
    m_enabled = enabled;
    m_level = level;
    m_material = material ? material : "";
    m_params[0] = a;
    m_params[1] = b;
}

void CWaterRenderer::GetWaterLevelParams(Vec3& point, Vec3& normal) const
{
    point.z = m_level;
    normal = Vec3(0.0f, 0.0f, 1.0f);
}

void CWaterRenderer::RegisterWaterPhantom(const CPhysicsWaterPhantom* owner, const Vec3& min, const Vec3& max)
{
    const uint32_t at = AreaIndex(owner);
    if (at < m_particleAreas.Count() && m_particleAreas[at].m_owner == owner)
        m_particleAreas[at] = {owner, min, max};
    else
        m_particleAreas.InsertAt(at, SParticleArea{owner, min, max});
}

void CWaterRenderer::UnregisterWaterPhantom(const CPhysicsWaterPhantom* owner)
{
    const uint32_t at = AreaIndex(owner);
    if (at < m_particleAreas.Count() && m_particleAreas[at].m_owner == owner)
        m_particleAreas.RemoveAt(at);
}

uint32_t CWaterRenderer::AreaIndex(const CPhysicsWaterPhantom* owner) const
{
    const SParticleArea* at = std::lower_bound(m_particleAreas.begin(), m_particleAreas.end(), owner,
                                               [](const SParticleArea& area, const CPhysicsWaterPhantom* key)
                                               { return std::less<const CPhysicsWaterPhantom*>()(area.m_owner, key); });
    return uint32_t(at - m_particleAreas.begin());
}
