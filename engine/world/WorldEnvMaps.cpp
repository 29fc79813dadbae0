// The world's list of environment maps and the developer generation that
// renders every map into its cube texture, one map per ready frame: the
// camera stands at each map in turn, the map's state is switched in first,
// and the scene effects that do not belong in a reflection are off meanwhile.
#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/render/RenderVars.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/EntityEnvMap.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"
#include "engine/world/WorldManagers.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptObject.h"
#include "squirrel/host/ScriptStrings.h"

#include <algorithm>

namespace
{
// The area script calls need the script host's VM; a world run without
// scripts has no area to tell.
bool AreaScriptsOpen() { return GSquirrel.m_impl != nullptr; }

CScriptCallObject AreaObject()
{
    CScriptCallObject area(GSquirrel.m_world);
    area.SubElement(GSQStr_qm_Area);
    return area;
}

// The map's area modifier takes over the area's look while its map renders.
void OverrideAreaModifier(const CEntityEnvMap& map)
{
    const String& modifier = map.GetAreaModifierName();
    if (modifier.IsEmpty())
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Envmap %s: area modifier not set!\n", map.GetName().c_str());
        return;
    }
    if (!AreaScriptsOpen())
        return;
    const CScriptObject object =
        AreaObject().CallMethod(GSQStr_GetObjectByName).Argument(modifier.c_str()).Argument(false).ReturnValue();
    if (object.IsNull())
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Envmap %s: area modifier '%s' not found!\n", map.GetName().c_str(),
                          modifier.c_str());
        return;
    }
    CScriptCallObject(object).CallMethod("SetModifierOverride").Argument(-1.0f);
}
} // namespace

void CWorld::OnAttachEnvMap(CEntityEnvMap* envMap) { m_envMaps.PushBack(envMap); }

void CWorld::OnDetachEnvMap(CEntityEnvMap* envMap)
{
    const int index = FindEnvMap(envMap);
    if (index != -1)
        m_envMaps.RemoveAtSwap(static_cast<uint32_t>(index));
}

int CWorld::FindEnvMap(const CEntityEnvMap* envMap) const
{
    for (uint32_t i = 0; i < m_envMaps.Count(); ++i)
        if (m_envMaps[i] == envMap)
            return static_cast<int>(i);
    return -1;
}

void CWorld::GenerateEnvMapsBegin()
{
    // A running generation goes on: saving again would keep its own camera
    // and switched-off variables for the end to restore.
    if (m_envMapGenerateIndex != -1)
        return;
    if (m_envMaps.Empty())
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "No envmap entities!");
        return;
    }
    // Maps of one state next to each other, so that each state loads once.
    std::stable_sort(m_envMaps.Data(), m_envMaps.Data() + m_envMaps.Count(),
                     [](const CEntityEnvMap* a, const CEntityEnvMap* b)
                     { return a->GetMapState() < b->GetMapState(); });
    m_envMapGenerateIndex = 0;
    if (m_camera && m_camera->m_transformId != -1)
    {
        m_envMapSavedCameraParent = m_transformManager.GetParent(m_camera->m_transformId);
        m_envMapSavedCameraPosition = m_camera->GetLocalPosition();
        m_envMapSavedCameraRotation = m_camera->GetLocalRotation();
        m_camera->SetParent(nullptr);
        m_camera->SetLocalTransform(Vec3(0.0f, 0.0f, 0.0f), Quaternion::Identity());
    }
    m_envMapSavedVis = VVis.GetInt();
    m_envMapSavedLensFlares = VDrawLensFlares.GetInt();
    m_envMapSavedSunShafts = VPPSunShaftsEnable.GetInt();
    VVis.Set(0);
    VDrawLensFlares.Set(0);
    VPPSunShaftsEnable.Set(0);
}

void CWorld::GenerateEnvMapsUpdate()
{
    if (WorldMenuManager().GetLoadingState() != 0 || m_envMapGenerateIndex == -1)
        return;
    const uint32_t index = static_cast<uint32_t>(m_envMapGenerateIndex);
    if (index >= m_envMaps.Count())
    {
        GenerateEnvMapsEnd();
        return;
    }
    CEntityEnvMap& map = *m_envMaps[index];
    const String& state = map.GetMapState();
    const bool ready = state == m_currentMapState || (index > 0 && state == m_envMaps[index - 1]->GetMapState()) ||
                       ChangeMapStateRequest(state, true, -1) != 2;
    if (!ready)
        return;
    if (m_camera)
    {
        m_camera->SetLocalPosition(map.GetWorldPosition());
        m_camera->SetLocalRotation(Quaternion::Identity());
    }
    OverrideAreaModifier(map);
    map.Generate();
    ++m_envMapGenerateIndex;
}

void CWorld::GenerateEnvMapsEnd()
{
    // Nothing was saved while idle: restoring would put zeros everywhere.
    if (m_envMapGenerateIndex == -1)
        return;
    m_envMapGenerateIndex = -1;
    if (m_camera && m_camera->m_transformId != -1)
    {
        m_transformManager.SetParent(m_camera->m_transformId, m_envMapSavedCameraParent);
        m_camera->SetLocalTransform(m_envMapSavedCameraPosition, m_envMapSavedCameraRotation);
    }
    m_envMapSavedCameraParent = -1;
    if (AreaScriptsOpen())
        AreaObject().CallMethod("SetAreaModifierOverride").Argument(CScriptObject()).Argument(-1.0f);
    VVis.Set(m_envMapSavedVis);
    VDrawLensFlares.Set(m_envMapSavedLensFlares);
    VPPSunShaftsEnable.Set(m_envMapSavedSunShafts);
}
