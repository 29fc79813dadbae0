// The blend trees' stand-in: a controller that keeps the names of what it
// plays, the animated-system tree that switches its physics system's
// animation, and the factory that picks one by the definition's class.
#include "engine/blendtree/BlendTreeStandIn.h"

#include "core/log/Log.h"
#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "squirrel/host/ScriptObject.h"

bool CBlendTreeController::Initialize(CAnimAnimatedSkeleton* skeleton, unsigned)
{
    if (!skeleton)
        return false;
    m_skeleton = skeleton;
    skeleton->SetBlendTreeMasterWeightsCount(GetMasterWeightsCount());
    skeleton->SetBlendTreeRoot(new CAnimNodeBlend(skeleton));
    skeleton->SetBlendTreeController(this);
    return true;
}

int CBlendTreeController::Find(const String& name) const
{
    for (uint32_t i = 0; i < m_running.Count(); ++i)
        if (m_running[i].m_name == name)
            return int(i);
    return -1;
}

bool CBlendTreeController::PlayAnimation(const String& name)
{
    if (Find(name) < 0)
        m_running.PushBack(SRunning{name, 1.0f});
    return true;
}

bool CBlendTreeController::PlayCustomAnimationFile(const String&, float, bool, bool)
{
    m_customAnimationRunning = true;
    return true;
}

void CBlendTreeController::StopAnimation(const String& name)
{
    const int found = Find(name);
    if (found >= 0)
        m_running.RemoveAt(uint32_t(found));
}

bool CBlendTreeController::SetAnimationSpeed(const String& name, float speed)
{
    const int found = Find(name);
    if (found < 0)
        return false;
    m_running[uint32_t(found)].m_speed = speed;
    return true;
}

float CBlendTreeController::GetAnimationSpeed(const String& name) const
{
    const int found = Find(name);
    return found < 0 ? 0.0f : m_running[uint32_t(found)].m_speed;
}

bool CBlendTreeController::GetAnimationLength(const String&, float&) const { return false; }

bool CBlendTreeController::GetAnimationProgress(const String&, float&) const { return false; }

void CAnimatedSystemBlendTreeController::Enable(bool on) const
{
    if (m_physicsSystemController && GAnimatedSystemAnimation)
        GAnimatedSystemAnimation->EnableAnimation(*m_physicsSystemController, on);
}

bool CAnimatedSystemBlendTreeController::PlayAnimation(const String& name)
{
    const bool wasEmpty = m_running.Empty();
    CBlendTreeController::PlayAnimation(name);
    if (wasEmpty)
        Enable(true);
    return true;
}

bool CAnimatedSystemBlendTreeController::PlayCustomAnimationFile(const String& name, float blend, bool loop, bool last)
{
    const bool wasIdle = m_running.Empty() && !m_customAnimationRunning;
    CBlendTreeController::PlayCustomAnimationFile(name, blend, loop, last);
    if (wasIdle)
        Enable(true);
    return true;
}

void CAnimatedSystemBlendTreeController::StopAnimation(const String& name)
{
    const bool wasEmpty = m_running.Empty();
    CBlendTreeController::StopAnimation(name);
    if (!wasEmpty && m_running.Empty() && !m_customAnimationRunning)
        Enable(false);
}

void CAnimatedSystemBlendTreeController::StopCustomAnimation()
{
    const bool wasRunning = m_customAnimationRunning;
    CBlendTreeController::StopCustomAnimation();
    if (wasRunning && m_running.Empty())
        Enable(false);
}

CBlendTreeController* CBlendTreeFactory::CreateBlendTree(CMoveAgent*, CAnimAnimatedSkeleton* skeleton,
                                                         const CScriptObject& definition)
{
    const int treeClass = definition.IsTable() && definition.Exist("Class") ? definition.GetInt("Class") : 0;
    CBlendTreeController* controller = nullptr;
    if (skeleton && treeClass == int(EBlendTreeClasses::ANIMATED_SYSTEM))
        controller = new CAnimatedSystemBlendTreeController();
    else if (skeleton && (treeClass & (16 | 32)) != 0)
        controller = new CBlendTreeController();
    if (controller)
    {
        controller->Initialize(skeleton, 0);
        return controller;
    }
    GLogSystem.PrintF(nullptr, LOG_ERROR, "CBlendTreeFactory::CreateBlendTree: no blend tree of class %d\n", treeClass);
    return nullptr;
}
