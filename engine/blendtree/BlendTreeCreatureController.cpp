// The creature's controller: animation sets through "AnimSets", the root
// motion of animation states, the look-at procedure on its bone and the
// saved look-at chunk.
#include "engine/blendtree/BlendTreeCreatureController.h"

#include "core/log/Log.h"
#include "engine/animation/AnimNodeAnimation.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/AnimationControl.h"
#include "engine/animation/AnimationHost.h"
#include "engine/blendtree/BlendTreeCreatureDefinition.h"
#include "engine/blendtree/BlendTreeFSM.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/reflection/BinaryStateBuffer.h"
#include "engine/world/Entity.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "platform/havok/KitAnimation.h"

#include <algorithm>

namespace
{
using BinarySerialization::CDeserializationBuffer;
using BinarySerialization::CSerializationBuffer;

// Beyond the first distance the look-at aims from the bone itself; beyond
// the second it fades out.
constexpr float CreatureLookAtEyeDistance = 5.0f;
constexpr float CreatureLookAtFadeDistance = 10.0f;
// The one solver the saved chunk holds.
constexpr uint32_t CreatureLookAtSavedSolvers = 1;

// The entity's world frame with scale 1; the identity without an entity.
hkTransformf CreatureLookAtWorldFromModel(const CEntity* entity)
{
    // Identity as the fallback means that without an entity the world-space target is taken as a
    // model-space one, so the look-at still gets a usable frame.
    if (!entity)
        return hkTransformf::getIdentity();
    Vec3 position;
    Quaternion rotation;
    entity->GetWorldTransform(position, rotation);
    return RotationPositionToHavokTransform(rotation, position);
}

// The bone's model-space rotation in the entity's sampled pose (brought up
// to date when stale); the identity when the entity has no such bone.
hkQuaternionf CreatureLookAtBoneRotation(CEntity* entity, unsigned bone)
{
    const CEntitySkinnedMesh* mesh = entity ? entity->As<CEntitySkinnedMesh>() : nullptr;
    const CAnimAnimatedSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
    const hkaPose* pose = skeleton ? skeleton->GetPose() : nullptr;
    // The index is checked here because the solver's parent bone can come from a saved chunk,
    // where any 16-bit value is possible. An index at or past the bone count gives the identity,
    // so the look axes then stay the model's own.
    if (!pose || bone >= unsigned(skeleton->GetBoneCount()))
        return hkQuaternionf::getIdentity();
    return pose->calculateBoneModelSpace(int(bone)).m_rotation;
}

// The axis turned by the rotation, to length 1; a zero vector stays zero.
hkVector4f CreatureLookAtAxis(const hkQuaternionf& rotation, const hkVector4f& axis)
{
    hkVector4f turned;
    turned.setRotatedDir(rotation, axis);
    turned(3) = 0.0f;
    // Normalizing fails on a zero-length vector, and the axis is then set to exact zeros rather
    // than left half computed.
    if (turned.normalize3() != HK_SUCCESS)
        turned.setZero();
    return turned;
}

// The state of that name in the machine when its node is an animation
// leaf: its root motion over the whole animation. False otherwise.
bool CreatureControlTransposition(const CBlendTreeFSM* fsm, const String& name, Vec3& translation)
{
    if (!fsm)
        return false;
    // An unknown name gives a negative id, which ends as a null node and so as false, with the
    // translation left as the caller had it.
    const int state = fsm->GetDefinition()->GetStateId(name);
    CAnimNode* node = state >= 0 ? fsm->GetStateNode(state) : nullptr;
    const CAnimNodeAnimation* animation = node ? node->AsAnimationNode() : nullptr;
    if (!animation)
        return false;
    const CAnimAnimationControl* control = animation->GetAnimation();
    // Without a control the duration counts as 0, and the motion is asked for at time 0. The
    // function still returns true, because the state itself was found.
    translation = animation->GetAnimationTransposition(control ? control->GetDuration() : 0.0f);
    return true;
}
} // namespace

// --- The look-at procedure ---

float CAnimTransformLookAtIk::GetGain() const { return m_weight * m_weight * (3.0f - 2.0f * m_weight); }

// Works in model space, where the bone's transform is given. Each call moves the weight one step
// and then solves with the smoothed weight, so fading advances only as often as the skeleton
// applies the procedure.
void CAnimTransformLookAtIk::ApplyTransform(CEntity* entity, hkQsTransformf& boneModelSpace)
{
    bool active = IsActive();
    // An inactive look-at that still has weight goes on, since its fade-out is done by the steps
    // below. Only at weight 0 is the bone left as sampled.
    if (!active && m_weight <= 0.0f)
        return;

    hkVector4f targetMS;
    // The target is kept in world space and converted on every call, so the bone keeps aiming at
    // the same spot while the creature moves or turns. The frame has scale 1, so the distance
    // below is in world units.
    targetMS.setTransformedInversePos(CreatureLookAtWorldFromModel(entity), m_target);
    const float distance = boneModelSpace.m_translation.distanceTo3(targetMS);
    if (distance > CreatureLookAtFadeDistance)
    {
        // A target out of range never starts a look-at, but one already under way is treated as
        // inactive and fades out. For example, at distance 12 with weight 0.4 the weight steps
        // down from 0.4, while with weight 0 the bone is not touched.
        if (m_weight <= 0.0f)
            return;
        active = false;
    }
    // The setup outlives this call, so the eye position is kept here and put back after the solve.
    // A return added between these two places would lose the offset for good once a target was
    // more than 5 units away.
    const hkVector4f eyePosition = m_setup.m_eyePositionLS;
    if (distance > CreatureLookAtEyeDistance)
        m_setup.m_eyePositionLS.setZero();

    // The axes come from the parent bone's current pose, so the cone and the ranges turn with the
    // body. They must not come from the bone itself, which the solver is about to turn, unless it
    // has no parent.
    const hkQuaternionf parentRotation = CreatureLookAtBoneRotation(entity, m_parentBone);
    m_setup.m_limitAxisMS = CreatureLookAtAxis(parentRotation, hkVector4f(0.0f, 1.0f, 0.0f));

    const float step = m_weightRate * AnimationHost().GetGameTimeStep();
    // With weight 0.5, rate 1 and a time step of 0.1, an active look-at goes to 0.6, and its gain
    // is 0.36 * (3 - 1.2) = 0.648. The clamp keeps the weight in 0..1, the range in which the
    // smoothstep runs from 0 to 1.
    m_weight = std::clamp(active ? m_weight + step : m_weight - step, 0.0f, 1.0f);

    if (m_limitsGiven)
    {
        m_rangeLimits.m_upAxisMS = CreatureLookAtAxis(parentRotation, hkVector4f(0.0f, 0.0f, 1.0f));
        hkaLookAtIkSolver::solve(m_setup, targetMS, GetGain(), boneModelSpace, &m_rangeLimits);
    }
    else
        hkaLookAtIkSolver::solve(m_setup, targetMS, GetGain(), boneModelSpace);

    // Restores the eye offset for the next call, when the target may be near again.
    m_setup.m_eyePositionLS = eyePosition;
}

// --- Construction ---

CCreatureBlendTreeController::CCreatureBlendTreeController(CMoveAgent& agent,
                                                           const CCreatureBlendTreeControllerDefinition& definition)
    : CBlendTreeController(agent, definition)
{
}

CCreatureBlendTreeController::~CCreatureBlendTreeController()
{
    // The skeleton holds a pointer to a member of this object, so it has to be taken off before
    // the member goes away. The skeleton is null when the controller was never initialised.
    if (m_skeleton)
        m_skeleton->ProceduralTransformClear(&m_lookAtSolver);
}

bool CCreatureBlendTreeController::Initialize(CAnimAnimatedSkeleton* skeleton, unsigned entityId)
{
    // The base has to succeed first, because the two lookups below ask it for run-time machines by
    // the ids that the definition stored after reading. When it fails, both pointers stay null,
    // and the methods that use them test for that.
    if (!CBlendTreeController::Initialize(skeleton, entityId))
        return false;
    const CCreatureBlendTreeControllerDefinition& definition = GetCreatureDefinition();
    m_rootFSM = GetFSM(definition.GetRootFSMId());
    m_animationSetFSM = GetFSM(definition.GetAnimSetsFSMId());
    return true;
}

const CCreatureBlendTreeControllerDefinition& CCreatureBlendTreeController::GetCreatureDefinition() const
{
    // The cast holds because the constructor accepts nothing but a creature definition.
    return static_cast<const CCreatureBlendTreeControllerDefinition&>(*m_definition);
}

void CCreatureBlendTreeController::Update() { CBlendTreeController::Update(); }

// --- Animation sets ---

bool CCreatureBlendTreeController::SetAnimationSet(const String& name)
{
    if (!m_animationSetFSM)
        return false;
    // The event carries the name of the wanted set, which is how it meets the SET_ANIMSET
    // transitions that the definition adds between the sets.
    return m_animationSetFSM->OnEvent(CBlendTreeEvent(CBlendTreeEvent::SET_ANIMSET, name), true);
}

const String& CCreatureBlendTreeController::GetCurrentAnimationSet() const
{
    if (!m_animationSetFSM)
        return StringEmpty;
    const CBlendTreeFSMDefinition* definition = m_animationSetFSM->GetDefinition();
    const int state = m_animationSetFSM->GetCurrentState();
    // The state id is tested before the lookup, since the machine may have no current state.
    return definition->IsState(state) ? definition->GetState(state).GetName() : StringEmpty;
}

bool CCreatureBlendTreeController::GetAnimationTransposition(const String& name, Vec3& translation)
{
    // "Root" is asked first, so a common state hides an animation of the same name in the current
    // set. After that only the machines listed as dependents of the current set's state are
    // searched; the loop does not go down into their own dependents.
    if (CreatureControlTransposition(m_rootFSM, name, translation))
        return true;
    if (!m_animationSetFSM)
        return false;
    const CBlendTreeFSMDefinition* sets = m_animationSetFSM->GetDefinition();
    const int current = m_animationSetFSM->GetCurrentState();
    if (!sets->IsState(current))
        return false;
    // Handlers among the dependents have no machine.
    for (int dependent : sets->GetState(current).GetDependents())
        if (CreatureControlTransposition(GetFSM(dependent), name, translation))
            return true;
    return false;
}

// --- Look-at solver ---

bool CCreatureBlendTreeController::IsLookAtSolverIndex(int index, const char* operation) const
{
    if (index == 0)
        return true;
    GLogSystem.PrintF(nullptr, LOG_WARNING, "CCreatureBlendTreeController::%s: no look-at solver %d\n", operation,
                      index);
    return false;
}

void CCreatureBlendTreeController::InitializeLookAtSolver(int index, const char* bone, const Vec3& eyePosition,
                                                          float limitAngle)
{
    if (!IsLookAtSolverIndex(index, "InitializeLookAtSolver") || !m_skeleton || !bone)
        return;
    const int boneIndex = m_skeleton->GetBoneIndex(bone);
    if (boneIndex < 0)
        return;
    const int parent = m_skeleton->GetParentBoneIndex(unsigned(boneIndex));
    // The parent is the reference for the look axes. A bone 7 under bone 5 stores 5; a root bone 0
    // has parent -1 and stores 0, itself.
    m_lookAtSolver.m_parentBone = uint16_t(parent < 0 ? boneIndex : parent);
    m_lookAtSolver.m_setup.m_limitAngle = limitAngle;
    Vec3ToHavokVector(eyePosition, m_lookAtSolver.m_setup.m_eyePositionLS);
    // Taking the solver off before adding it lets scripts call this again, for another bone or new
    // values, without registering the same solver twice.
    m_skeleton->ProceduralTransformClear(&m_lookAtSolver);
    m_skeleton->ProceduralTransformAdd(unsigned(boneIndex), &m_lookAtSolver);
}

void CCreatureBlendTreeController::SetLookAtSolverLimits(int index, float left, float right, float up, float down)
{
    if (!IsLookAtSolverIndex(index, "SetLookAtSolverLimits"))
        return;
    hkaLookAtIkSolver::RangeLimits& limits = m_lookAtSolver.m_rangeLimits;
    limits.m_limitAngleLeft = left;
    limits.m_limitAngleRight = right;
    limits.m_limitAngleUp = up;
    limits.m_limitAngleDown = down;
    // From here on ApplyTransform solves with the range limits as well as the cone.
    m_lookAtSolver.m_limitsGiven = true;
}

void CCreatureBlendTreeController::SetLookAtSolverEyesPosition(int index, const Vec3& eyePosition)
{
    if (IsLookAtSolverIndex(index, "SetLookAtSolverEyesPosition"))
        Vec3ToHavokVector(eyePosition, m_lookAtSolver.m_setup.m_eyePositionLS);
}

void CCreatureBlendTreeController::SetLookAtSolverTarget(int index, const Vec3& target)
{
    if (!IsLookAtSolverIndex(index, "SetLookAtSolverTarget"))
        return;
    Vec3ToHavokVector(target, m_lookAtSolver.m_target);
    m_lookAtSolver.m_flags |= CAnimTransformLookAtIk::AGENT;
}

void CCreatureBlendTreeController::SetLookAtSolverEnabled(int index, bool enabled, int flags)
{
    if (!IsLookAtSolverIndex(index, "SetLookAtSolverEnabled"))
        return;
    // Starting from STATE (2), enabling AGENT | CUT (5) gives 7, which is ALL, so the look-at
    // becomes active. Disabling CUT (4) then leaves 3 and zeroes the weight, while disabling STATE
    // (2) leaves 5 and lets the weight fade.
    const uint8_t bits = uint8_t(flags);
    if (enabled)
    {
        m_lookAtSolver.m_flags |= bits;
        return;
    }
    m_lookAtSolver.m_flags &= uint8_t(~bits);
    if ((bits & CAnimTransformLookAtIk::CUT) != 0)
        m_lookAtSolver.m_weight = 0.0f;
}

// --- Saved state ---

void CCreatureBlendTreeController::SerializeState(CSerializationBuffer& buffer) const
{
    const CAnimTransformLookAtIk& solver = m_lookAtSolver;
    // The fields have no tags, so their order and sizes must match DeserializeState exactly. The
    // eye position, cone angle and range angles are not written; they come from the setup calls.
    buffer.PutChunk();
    buffer.Put(CreatureLookAtSavedSolvers);
    for (int i = 0; i < 4; ++i)
        buffer.Put(solver.m_target(i));
    buffer.Put(solver.m_weight);
    buffer.Put(solver.m_weightRate);
    // For example, bone 300 is 0x012C and is written as 0x2C, then 0x01; reading gives 0x2C |
    // (0x01 << 8) = 300 again.
    buffer.Put(uint8_t(solver.m_parentBone & 0xFF)); // u16, little-endian
    buffer.Put(uint8_t(solver.m_parentBone >> 8));
    buffer.Put(solver.m_flags);
    buffer.Put(uint8_t(solver.m_limitsGiven ? 1 : 0));
    buffer.ClosePutChunk();

    CBlendTreeController::SerializeState(buffer);
}

void CCreatureBlendTreeController::DeserializeState(const CDeserializationBuffer& buffer)
{
    // Without a chunk the solver keeps its state, and the base controller's state is still read
    // below.
    if (buffer.GetChunk())
    {
        // At most the one solver there is; more saved ones are skipped with
        // the chunk. After a read past the chunk's end the rest keep their
        // values too, rather than being read from the wrong bytes.
        uint32_t count = 0;
        CAnimTransformLookAtIk& solver = m_lookAtSolver;
        if (buffer.Get(count) && count > 0)
        {
            // The target is read into a copy and stored only when all four components arrived, so
            // a short chunk cannot leave a mix of old and new coordinates.
            hkVector4f target = solver.m_target;
            uint8_t low = 0;
            uint8_t high = 0;
            uint8_t limitsGiven = 0;
            if (buffer.Get(target(0)) && buffer.Get(target(1)) && buffer.Get(target(2)) && buffer.Get(target(3)))
            {
                solver.m_target = target;
                if (buffer.Get(solver.m_weight) && buffer.Get(solver.m_weightRate) && buffer.Get(low) &&
                    buffer.Get(high))
                {
                    solver.m_parentBone = uint16_t(low | (high << 8));
                    if (buffer.Get(solver.m_flags) && buffer.Get(limitsGiven))
                        solver.m_limitsGiven = limitsGiven != 0;
                }
            }
        }
        // Closing the chunk has to happen on each path through the reads above, because the base
        // state that follows starts after it.
        buffer.CloseGetChunk();
    }
    CBlendTreeController::DeserializeState(buffer);
}
