// The visual effects, until they are built: the rain map and the flamethrower.
#include "engine/effects/EffectsStandIn.h"

#include "engine/jobs/JobSystem.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/SkinnedMeshRes.h"

#include <algorithm>
#include <cmath>
#include <functional>

// --- Decals ---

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
