// The physics system controller's collision layers: changed by scripts,
// saved into and restored from a script table. Saved tables come back from
// save files, so what they hold is checked as layers from scripts are.
#include "core/log/Log.h"
#include "engine/physics/systems/PhysicsAnimationData.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/objects/PhysicsSystem.h"
#include "engine/physics/systems/PhysicsSystemController.h"
#include "squirrel/host/ScriptObject.h"

#include <bit>

namespace
{
constexpr const char* KeyHigh = "Phys_CollisionGroupHi";
constexpr const char* KeyLow = "Phys_CollisionGroupLo";
} // namespace

bool CPhysicsSystemController::Serialize(CScriptObject& table) const
{
    if (!m_system)
        return true;
    EPhysicsLayer high, low;
    m_system->GetCollisionGroup(high, low);
    table.Set(KeyHigh, unsigned(high));
    table.Set(KeyLow, unsigned(low));
    return true;
}

bool CPhysicsSystemController::Deserialize(CScriptObject& table)
{
    const CScriptObject high = table.GetSubElement(KeyHigh);
    if (high.IsNull() || !m_system)
        return true;
    const CScriptObject low = table.GetSubElement(KeyLow);
    if (high.GetType() != CScriptObject::TYPE_INTEGER || low.GetType() != CScriptObject::TYPE_INTEGER)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR,
                          "CPhysicsSystemController::Deserialize: damaged collision groups for '%s', ignored\n",
                          m_system->GetPhysicsSystemResName().c_str());
        return false;
    }
    return UpdateCollisionGroup(high.GetInt(), low.GetInt());
}

bool CPhysicsSystemController::UpdateCollisionGroup(int high, int low)
{
    if (!m_system)
        return false;
    const auto highLayer = static_cast<EPhysicsLayer>(uint32_t(high));
    const auto lowLayer = static_cast<EPhysicsLayer>(uint32_t(low));
    // Refused (and logged) before any part changes.
    if (!m_system->SetCollisionGroup(highLayer, lowLayer))
        return false;
    m_system->UpdateCollisionGroup(highLayer, lowLayer);
    return true;
}

void CPhysicsSystemController::UpdateCollisionGroupForAnimatedMeshes(int high, int low)
{
    if (!m_animationData || !m_system)
        return;
    // Any layers, but one bit each: the filter word holds a layer's index.
    if (std::popcount(uint32_t(high)) != 1 || std::popcount(uint32_t(low)) != 1)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING,
                          "CPhysicsSystemController::UpdateCollisionGroupForAnimatedMeshes: 0x%x, 0x%x are not one "
                          "layer each, ignored\n",
                          uint32_t(high), uint32_t(low));
        return;
    }
    const TDynArray<uint16_t>& mapping = m_animationData->GetMapping();
    for (uint32_t i = 0; i < mapping.Count() && i < m_system->GetObjectNum(); ++i)
        if (mapping[i] != CPhysicsAnimationData::NO_BONE)
            m_system->UpdateCollisionGroup(i, static_cast<EPhysicsLayer>(uint32_t(high)),
                                           static_cast<EPhysicsLayer>(uint32_t(low)));
}
