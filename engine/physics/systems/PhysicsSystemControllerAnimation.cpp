// The physics system controller's animated skeleton: its creation and the
// operations scripts reach it by, each a no-op without animation data.
#include "core/log/Log.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeController.h"
#include "engine/blendtree/BlendTreeFSM.h"
#include "engine/physics/systems/PhysicsAnimationData.h"
#include "engine/physics/objects/PhysicsSystem.h"
#include "engine/physics/systems/PhysicsSystemController.h"
#include "engine/world/EntityProxy.h"
#include "engine/world/World.h"

// Owns the animation data in m_animationData and passes script calls on to it or to its blend
// tree. CreateSkeleton replaces the data, maps it to the physics system and spawns the tree. The
// other methods start from the same pointer, so without data they answer with a neutral result or
// do nothing. Calls that hand the physics system on also need m_system. Calls about a single
// animation go through TreeOf and, apart from the two play calls, need STATE_ANIMATING as well.
bool CPhysicsSystemController::CreateSkeleton(const CScriptObject& definition, const char* skeletonPath,
                                              const Vec3& position, const Quaternion& rotation, bool raiseSpeedLimits,
                                              bool dynamic)
{
    // A null path becomes an empty String, so the constructor and both error messages below always
    // have a string to work with.
    const String path(skeletonPath ? skeletonPath : "");
    // A second call replaces the earlier skeleton. Deleting null does nothing, so the first call
    // takes the same path.
    delete m_animationData;
    m_animationData =
        new CPhysicsAnimationData(this, path, m_ownerAgentId, position, rotation, raiseSpeedLimits, dynamic);
    // SetupSkeletonMapping takes the system by reference, so without a system the data is still
    // created but stays unmapped here.
    if (m_system)
        m_animationData->SetupSkeletonMapping(*m_system);

    // A false result from here on is not rolled back: the new data stays in m_animationData, and
    // GetRootEntity and GetSkeleton keep asking it until another call replaces it.
    CMoveAgent* agent = GWorld->GetAgent(m_ownerAgentId);
    if (!agent)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR,
                          "CPhysicsSystemController::CreateSkeleton -> no move agent set, skeleton %s!\n",
                          path.c_str());
        return false;
    }
    if (m_animationData->SpawnBlendTree(agent, definition, this))
        return true;
    GLogSystem.PrintF(nullptr, LOG_ERROR,
                      "CPhysicsSystemController::CreateSkeleton -> problem while spawning blend tree, skeleton %s!\n",
                      path.c_str());
    return false;
}

CEntityProxy* CPhysicsSystemController::GetRootEntity() const
{
    return m_animationData ? m_animationData->GetRootEntity() : nullptr;
}

CAnimAnimatedSkeleton* CPhysicsSystemController::GetSkeleton() const
{
    return m_animationData ? m_animationData->GetSkeleton() : nullptr;
}

void CPhysicsSystemController::UpdateAnimation()
{
    // Both pointers are tested because Update takes the system by reference; the data can exist
    // without a system, as CreateSkeleton allows.
    if (m_animationData && m_system)
        m_animationData->Update(*m_system);
}

namespace
{
// Lets callers cover missing data and a missing tree with one null test.
CBlendTreeController* TreeOf(const CPhysicsAnimationData* data) { return data ? data->GetBlendTree() : nullptr; }

bool Animating(const CPhysicsAnimationData* data)
{
    return data && data->GetState() == CPhysicsAnimationData::STATE_ANIMATING;
}

// Turns a null script name into an empty String, so the tree is always asked with a real string.
String Name(const char* name) { return String(name ? name : ""); }

// The tree's custom slot machine sits in one of its two slot states.
bool CustomSlotCurrent(const CBlendTreeController& tree)
{
    const CBlendTreeControllerDefinition& definition = *tree.GetDefinition();
    const CBlendTreeFSMDefinition* slotMachine = definition.GetCustomSlotFSM();
    if (!slotMachine)
        return false;
    // Takes two steps: the definition turns the machine's name into an id, and the tree gives its
    // running machine for that id.
    const CBlendTreeFSM* fsm = tree.GetFSM(definition.GetFSMId(slotMachine->GetName()));
    // With no running machine the state is -1. The test for state >= 0 keeps that -1 from matching
    // a slot state that is itself negative.
    const int state = fsm ? fsm->GetCurrentState() : -1;
    return state >= 0 && (state == definition.GetCustomSlotState(0) || state == definition.GetCustomSlotState(1));
}

// A value the blend tree reads of an animation; 0 unless animating, and
// when the tree reports failure.
float AnimationValue(const CPhysicsAnimationData* data, const char* name,
                     bool (CBlendTreeController::*read)(const String&, float&) const)
{
    const CBlendTreeController* tree = TreeOf(data);
    float value = 0.0f;
    // The tree is tested first because the call through the member pointer needs an object. A
    // failed read returns a literal 0, so whatever it left in value never reaches the script.
    if (!tree || !Animating(data) || !(tree->*read)(Name(name), value))
        return 0.0f;
    return value;
}
} // namespace

bool CPhysicsSystemController::PlayAnimation(const char* name)
{
    CBlendTreeController* tree = TreeOf(m_animationData);
    // Needs a tree but not the animating state, so an animation can be requested while
    // IsAnimationPlaying still answers false because the state is another one.
    return tree && tree->PlayAnimation(Name(name));
}

bool CPhysicsSystemController::PlayCustomAnimationFile(const char* name, float blend, bool loop)
{
    CBlendTreeController* tree = TreeOf(m_animationData);
    // The last argument is fixed to false, so scripts choose only the blend and the looping.
    return tree && tree->PlayCustomAnimationFile(Name(name), blend, loop, false);
}

bool CPhysicsSystemController::IsAnimationPlaying(const char* name) const
{
    const CBlendTreeController* tree = TreeOf(m_animationData);
    return tree && Animating(m_animationData) && tree->IsAnimationPlaying(Name(name));
}

bool CPhysicsSystemController::IsCustomAnimationRunning() const
{
    const CBlendTreeController* tree = TreeOf(m_animationData);
    return tree && Animating(m_animationData) && CustomSlotCurrent(*tree);
}

bool CPhysicsSystemController::SetAnimationSpeed(const char* name, float speed)
{
    CBlendTreeController* tree = TreeOf(m_animationData);
    // Unlike the play calls, this one is refused outside the animating state. The speed is not
    // kept for later, so the script has to ask again.
    return tree && Animating(m_animationData) && tree->SetAnimationSpeed(Name(name), speed);
}

float CPhysicsSystemController::GetAnimationLength(const char* name) const
{
    // A result of 0 can also mean no tree, another state or a failed read, so a script should not
    // divide by it untested.
    return AnimationValue(m_animationData, name, &CBlendTreeController::GetAnimationLength);
}

float CPhysicsSystemController::GetAnimationProgress(const char* name) const
{
    return AnimationValue(m_animationData, name, &CBlendTreeController::GetAnimationProgress);
}

void CPhysicsSystemController::EnableAnimation(bool on)
{
    if (m_animationData && m_system)
        m_animationData->EnableAnimation(on, *m_system);
}

void CPhysicsSystemController::EnableDynamicAnimation(bool dynamic)
{
    if (m_animationData && m_system)
        m_animationData->EnableDynamicAnimation(dynamic, *m_system);
}

void CPhysicsSystemController::DynamicAnimationPrepare()
{
    if (m_animationData && m_system)
        m_animationData->DynamicAnimationPrepare(*m_system);
}

void CPhysicsSystemController::DynamicAnimationCleanup()
{
    if (m_animationData && m_system)
        m_animationData->DynamicAnimationCleanup(*m_system);
}

void CPhysicsSystemController::DynamicAnimationBreak()
{
    if (m_animationData && m_system)
        m_animationData->DynamicAnimationBreak(*m_system);
}

void CPhysicsSystemController::DisableAnimationOnEntity(int entityId)
{
    // The id goes on as given; it is not compared with the controller's parts here.
    if (m_animationData && m_system)
        m_animationData->DisableAnimationOnEntity(entityId, *m_system);
}

CScriptObject CPhysicsSystemController::SerializeAnimationState()
{
    // An empty table instead of null lets the script treat the result as a table in either case.
    if (!m_animationData || !m_system)
        return CScriptObject::CreateTable();
    return m_animationData->SerializeState(*m_system, m_ownerAgentId);
}

bool CPhysicsSystemController::DeserializeAnimationState(const CScriptObject& table)
{
    // False covers a missing skeleton, a missing system and a failed restore alike; in the first
    // two cases the table is not read.
    return m_animationData && m_system && m_animationData->DeserializeState(*m_system, m_ownerAgentId, table);
}

Vec3 CPhysicsSystemController::GetAttachmentPosition(const char* name) const
{
    CAnimAnimatedSkeleton* skeleton = GetSkeleton();
    // The origin stands for a missing skeleton, so a script cannot tell it from an attachment that
    // really is there. GetAttachmentOrientation answers with the identity in the same case.
    return skeleton ? skeleton->GetAttachmentGlobalPosition(name) : Vec3(0.0f, 0.0f, 0.0f);
}

Quaternion CPhysicsSystemController::GetAttachmentOrientation(const char* name) const
{
    CAnimAnimatedSkeleton* skeleton = GetSkeleton();
    return skeleton ? skeleton->GetAttachmentGlobalOrientation(name) : Quaternion::Identity();
}
