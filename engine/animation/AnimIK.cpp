// Inverse kinematics: the IK state's operations on the skeleton, the two
// solving families, the aim solver and the rotation blend.
#include "engine/animation/AnimIK.h"

#include "core/log/Log.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/IKRaycaster.h"
#include "engine/console/CVar.h"
#include "engine/physics/PhysicsConversions.h"
#include "platform/havok/KitAnimatedSkeleton.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitFootPlacement.h"
#include "squirrel/host/ScriptObject.h"

#include <algorithm>
#include <cmath>

// Solves inverse kinematics on a skeleton's pose and raises or lowers the agent that carries it to
// suit the ground. The create and filter calls make the state at m_ik on first use, and IKEnable
// counts into it. IKSolve picks one of two families: foot placement when both leg solvers exist,
// otherwise the three-joint entries. Both cast rays from the animated pose, give the agent a
// filtered vertical offset, and only then change bones with that offset taken into account. Each
// ends with a rotation blend whose reference carries over to the next solve.
extern CVar VAnimIKEnabled; // "a_ik_enabled": 0 switches IK off

namespace
{
// Overrides nothing, so IAnimIKHost's own bodies answer while no other host is installed.
class CNeutralAnimIKHost final : public IAnimIKHost
{
};
CNeutralAnimIKHost GNeutralAnimIKHost;

constexpr float DegToRad = 0.017453292f;

hkVector4f ReadVector(const CScriptObject& table, const char* key)
{
    hkVector4f v;
    Vec3ToHavokVector(table.GetSubElement(key).GetVector(), v);
    return v;
}

// Normalising leaves a zero vector zero.
hkVector4f Normalized(const hkVector4f& v)
{
    // The w component is dropped, so only the direction in x, y and z counts.
    hkVector4f n(v(0), v(1), v(2), 0.0f);
    const float len = n.length3();
    if (len > 0.0f)
        n.mul(1.0f / len);
    return n;
}

hkVector4f Cross(const hkVector4f& a, const hkVector4f& b)
{
    hkVector4f c;
    c.setCross(a, b);
    return c;
}

// The columns must be unit length and perpendicular, with c2 = c0 x c1, for the result to be a
// rotation.
hkQuaternionf FromColumns(const hkVector4f& c0, const hkVector4f& c1, const hkVector4f& c2)
{
    hkRotationf r;
    r.setCols(c0, c1, c2);
    hkQuaternionf q;
    q.set(r);
    return q;
}

hkVector4f Transformed(const hkQsTransformf& t, const hkVector4f& p)
{
    hkVector4f out;
    out.setTransformedPos(t, p);
    return out;
}
} // namespace

// constinit sets the service up at compile time, so it is usable from the constructors of other
// globals.
constinit TInstalledService<IAnimIKHost> GAnimIKHost{GNeutralAnimIKHost};

// --- Settings ---

SIKFootPlacementSettings SIKFootPlacementSettings::Read(const CScriptObject& table)
{
    SIKFootPlacementSettings s;
    s.m_kneeAxisBS = ReadVector(table, "KneeAxisBS");
    s.m_ankleHeightPlanted = table.GetFloat("AnkleHeightPlanted");
    s.m_ankleHeightRaised = table.GetFloat("AnkleHeightRaised");
    s.m_ankleHeightMax = table.GetFloat("AnkleHeightMax");
    s.m_ankleHeightMin = table.GetFloat("AnkleHeightMin");
    s.m_kneeAngleMax = table.GetFloat("KneeAngleMax");
    s.m_kneeAngleMin = table.GetFloat("KneeAngleMin");
    s.m_raycastDistanceUp = table.GetFloat("RaycastDistanceUp");
    s.m_raycastDistanceDown = table.GetFloat("RaycastDistanceDown");
    s.m_useFootLocking = table.GetBool("UseFootLocking");
    s.m_groundAscendingGain = table.GetFloat("GroundAscendingGain");
    s.m_groundDescendingGain = table.GetFloat("GroundDescendingGain");
    s.m_plantedGain = table.GetFloat("PlantedGain");
    s.m_raisedGain = table.GetFloat("RaisedGain");
    s.m_errorWeight = table.GetFloat("ErrorWeight");
    for (int side = 0; side < 2; ++side)
    {
        const CScriptObject leg = table.GetSubElement(side == 0 ? "LegLeft" : "LegRight");
        SLeg& out = side == 0 ? s.m_left : s.m_right;
        out.m_hip = leg.GetText("BoneHip");
        out.m_knee = leg.GetText("BoneKnee");
        out.m_foot = leg.GetText("BoneFoot");
    }
    return s;
}

SIKThreeJointSettings SIKThreeJointSettings::Read(const CScriptObject& table)
{
    SIKThreeJointSettings s;
    s.m_joint = table.GetText("Joint1");
    s.m_effector = table.GetText("Effector");
    s.m_traceOffsetMS = ReadVector(table, "TraceOffsetMS");
    s.m_heightMinToJoint = table.GetFloat("HeightMinToJoint1");
    s.m_heightMaxToJoint = table.GetFloat("HeightMaxToJoint1");
    s.m_heightPlanted = table.GetFloat("HeightPlanted");
    s.m_heightRaised = table.GetFloat("HeightRaised");
    return s;
}

// Gives up the references that IKCreateFootPlacementSolver got from new; a solver is null when its
// leg was skipped.
CAnimIKState::~CAnimIKState()
{
    if (m_leftFootSolver)
        m_leftFootSolver->removeReference();
    if (m_rightFootSolver)
        m_rightFootSolver->removeReference();
}

// --- The skeleton's IK state ---

void CAnimAnimatedSkeleton::IKCreateFootPlacementSolver(const CScriptObject& settings)
{
    IKCreateFootPlacementSolver(SIKFootPlacementSettings::Read(settings));
}

// Builds a solver per leg from one setup in which only the three bone indices change. Another call
// overwrites the gains and replaces both solvers. The pose must exist, as the reference rotations
// are read from it.
void CAnimAnimatedSkeleton::IKCreateFootPlacementSolver(const SIKFootPlacementSettings& s)
{
    if (!m_ik)
        m_ik = new CAnimIKState();
    const hkaSkeleton* skeleton = GetHavokSkeleton();

    hkaFootPlacementIkSolver::Setup setup;
    setup.m_skeleton = skeleton;
    setup.m_kneeAxisLS = s.m_kneeAxisBS;
    setup.m_footEndLS.setZero();
    setup.m_worldUpDirectionWS.set(0, 0, 1);
    setup.m_modelUpDirectionMS.set(0, 0, 1);
    setup.m_originalGroundHeightMS = 0.0f;
    setup.m_footPlantedAnkleHeightMS = s.m_ankleHeightPlanted;
    setup.m_footRaisedAnkleHeightMS = s.m_ankleHeightRaised;
    setup.m_maxAnkleHeightMS = s.m_ankleHeightMax;
    setup.m_minAnkleHeightMS = s.m_ankleHeightMin;
    // Cosine falls as the angle grows from 0 to 180 degrees, so the maximum angle gives the
    // smaller value: 180 gives -1, 90 gives 0.
    setup.m_cosineMaxKneeAngle = std::cos(s.m_kneeAngleMax * DegToRad);
    setup.m_cosineMinKneeAngle = std::cos(s.m_kneeAngleMin * DegToRad);
    setup.m_raycastDistanceUp = s.m_raycastDistanceUp;
    setup.m_raycastDistanceDown = s.m_raycastDistanceDown;
    setup.m_useFootLocking = s.m_useFootLocking;

    m_ik->m_groundAscendingGain = s.m_groundAscendingGain;
    m_ik->m_groundDescendingGain = s.m_groundDescendingGain;
    m_ik->m_plantedGain = s.m_plantedGain;
    m_ik->m_raisedGain = s.m_raisedGain;
    m_ik->m_errorWeight = s.m_errorWeight;
    // The ray lengths are kept here as well as in the setup, because IKSolveHelperFootPlacement
    // casts its own rays before the solvers run.
    m_ik->m_raycastDistanceUp = s.m_raycastDistanceUp;
    m_ik->m_raycastDistanceDown = s.m_raycastDistanceDown;

    for (int side = 0; side < 2; ++side)
    {
        const SIKFootPlacementSettings::SLeg& leg = side == 0 ? s.m_left : s.m_right;
        hkaFootPlacementIkSolver*& solver = side == 0 ? m_ik->m_leftFootSolver : m_ik->m_rightFootSolver;
        int& ankle = side == 0 ? m_ik->m_leftAnkle : m_ik->m_rightAnkle;
        hkQuaternionf& reference = side == 0 ? m_ik->m_leftFootReferenceRotation : m_ik->m_rightFootReferenceRotation;
        // The old solver goes before the bones are checked; otherwise a leg skipped below would
        // keep a solver that no longer matches its ankle index.
        if (solver)
            solver->removeReference();
        solver = nullptr;
        setup.m_hipIndex = hkInt16(GetBoneIndex(leg.m_hip.c_str()));
        setup.m_kneeIndex = hkInt16(GetBoneIndex(leg.m_knee.c_str()));
        setup.m_ankleIndex = hkInt16(GetBoneIndex(leg.m_foot.c_str()));
        ankle = setup.m_ankleIndex;
        // One skipped leg switches off foot placement as a whole, since IKSolve asks for both
        // solvers. That also keeps an ankle index of -1 from being used.
        if (setup.m_hipIndex < 0 || setup.m_kneeIndex < 0 || setup.m_ankleIndex < 0)
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING,
                              "IKCreateFootPlacementSolver: %s leg skipped, no bone named '%s', '%s' or '%s'\n",
                              side == 0 ? "left" : "right", leg.m_hip.c_str(), leg.m_knee.c_str(), leg.m_foot.c_str());
            continue;
        }
        solver = new hkaFootPlacementIkSolver(setup);
        // The starting point of the ankle's rotation blend; from then on BlendBoneRotation updates
        // it in each solve.
        reference = m_pose->getBoneModelSpace(ankle).m_rotation;
    }
}

void CAnimAnimatedSkeleton::IKCreateThreeJointsSolver(const CScriptObject& settings)
{
    IKCreateThreeJointsSolver(SIKThreeJointSettings::Read(settings));
}

// Each call appends another entry. The entries are solved only while there is no complete pair of
// foot solvers. Like the foot version, this reads the pose and needs it to exist.
void CAnimAnimatedSkeleton::IKCreateThreeJointsSolver(const SIKThreeJointSettings& s)
{
    if (!m_ik)
        m_ik = new CAnimIKState();
    SIKThreeJointEntry entry;
    entry.m_joint = GetBoneIndex(s.m_joint.c_str());
    entry.m_effector = GetBoneIndex(s.m_effector.c_str());
    if (entry.m_joint < 0 || entry.m_effector < 0)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING,
                          "IKCreateThreeJointsSolver: entry skipped, no bone named '%s' or '%s'\n", s.m_joint.c_str(),
                          s.m_effector.c_str());
        return;
    }
    const hkQsTransformf& effector = m_pose->getBoneModelSpace(entry.m_effector);
    entry.m_effectorReferenceRotation = effector.m_rotation;
    // Starts the height smoothing at the effector's present position instead of at the model's
    // origin.
    entry.m_previousTarget = effector.m_translation;
    entry.m_traceOffset = s.m_traceOffsetMS;
    entry.m_traceOffset(3) = 0.0f;
    entry.m_heightMinToJoint = s.m_heightMinToJoint;
    entry.m_heightMaxToJoint = s.m_heightMaxToJoint;
    entry.m_heightPlanted = s.m_heightPlanted;
    entry.m_heightRaised = s.m_heightRaised;
    // Grows to exactly the new count: entries are added rarely.
    m_ik->m_threeJoints.Reserve(m_ik->m_threeJoints.Count() + 1);
    m_ik->m_threeJoints.PushBack(entry);
}

// Both solve helpers pass these two values to the host when they set the agent's vertical offset.
void CAnimAnimatedSkeleton::IKSetFilterParams(float rate, float limit)
{
    if (!m_ik)
        m_ik = new CAnimIKState();
    m_ik->m_filterRate = rate;
    m_ik->m_filterLimit = limit;
}

bool CAnimAnimatedSkeleton::IsIKEnable() const { return m_ik && m_ik->m_enableCount >= 1 && m_ik->m_enableCount <= 9; }

// Calls nest: after two enables, one disable leaves IK running. Calls made before the state exists
// are not counted.
void CAnimAnimatedSkeleton::IKEnable(bool enabled)
{
    if (!m_ik)
        return;
    if (enabled)
    {
        m_ik->m_enableCount = int8_t(m_ik->m_enableCount + 1);
        // Makes both blend weights of the next three-joint solve 1, so heights and effector
        // rotations go straight to their solved values instead of easing from those of an earlier
        // run.
        m_ik->m_blendFactor = 1.0f;
    }
    else
        m_ik->m_enableCount = int8_t(m_ik->m_enableCount - 1);
}

// The enable count goes with the state, so solvers created afterwards need IKEnable again.
void CAnimAnimatedSkeleton::IKDeleteAll()
{
    delete m_ik;
    m_ik = nullptr;
}

// --- Solving ---

void CAnimAnimatedSkeleton::IKSolve(CEntity* mesh)
{
    if (!m_ik || !m_pose)
        return;
    IAnimIKHost& host = AnimIKHost();
    CMoveAgent* agent = host.GetAgent(m_agentId);
    if (!agent)
        return;
    if (VAnimIKEnabled.GetInt() == 0 || m_ik->m_enableCount <= 0)
    {
        // While IK is off the agent is set back to offset 0; the test avoids moving it again on
        // every later call.
        if (host.GetAgentVerticalOffset(*agent) != 0.0f)
        {
            host.SetAgentVerticalOffset(*agent, 0.0f);
            host.UpdateAgentPosition(*agent, true);
        }
        return;
    }
    // The world transform of the model before the agent lifted it.
    hkQsTransformf world;
    MatrixToHavokTransform(host.GetWorldMatrix(mesh), world);
    // Leaving the lift in would feed the last solve's offset into the next one. A world z of 10.3
    // with a lift of 0.3 becomes 10.
    world.m_translation(2) -= host.GetAgentVerticalOffset(*agent);
    hkQsTransformf worldInverse;
    worldInverse.setInverse(world);

    // Foot placement takes precedence; three-joint entries are not solved beside it.
    if (m_ik->m_leftFootSolver && m_ik->m_rightFootSolver)
        IKSolveHelperFootPlacement(mesh, agent, world, worldInverse);
    else if (m_ik->m_threeJoints.Count() > 0)
        IKSolveHelperThreeJoints(mesh, agent, world, worldInverse);
    // Ends the jump that IKEnable asked for, so that later solves ease again.
    m_ik->m_blendFactor = 0.0f;
}

// Casts one ray per foot, moves the agent by the ground heights found, then runs both leg solvers
// and eases the ankle rotations. Both rays are cast before either leg is changed, because the
// agent's offset depends on the two together.
void CAnimAnimatedSkeleton::IKSolveHelperFootPlacement(CEntity* mesh, CMoveAgent* agent, const hkQsTransformf& world,
                                                       const hkQsTransformf& worldInverse)
{
    CAnimIKState& ik = *m_ik;
    // One foot's ray result, held so that the leg solver can be given the same answer later
    // instead of casting again.
    struct SPreCast
    {
        hkVector4f m_ground;
        hkVector4f m_normal{0, 0, 1};
        bool m_hit = false;
    } casts[2];
    const int ankles[2] = {ik.m_leftAnkle, ik.m_rightAnkle};
    CIKRaycaster rays;
    for (int side = 0; side < 2; ++side)
    {
        const hkVector4f p = Transformed(world, m_pose->getBoneModelSpace(ankles[side]).m_translation);
        hkVector4f from = p, to = p;
        from(2) += ik.m_raycastDistanceUp;
        to(2) -= ik.m_raycastDistanceDown;
        float fraction = 0.0f;
        SPreCast& cast = casts[side];
        cast.m_hit = rays.castRay(from, to, fraction, cast.m_normal);
        // With the ankle at z 10, 0.5 up and 1 down, the ray runs from 10.5 to 9, and a fraction
        // of 0.5 puts the ground at 9.75. A miss takes the lower end.
        if (cast.m_hit)
            cast.m_ground.setInterpolate(from, to, fraction);
        else
            cast.m_ground = to;
    }
    // For an upright, unscaled model the inverse's z is minus the model's z, so hL and hR are
    // ground heights relative to the model's origin.
    const float hL = casts[0].m_ground(2) + worldInverse.m_translation(2);
    const float hR = casts[1].m_ground(2) + worldInverse.m_translation(2);
    // Weight 0 follows the higher ground, 1 the lower. Heights 0.2 and -0.1 with weight 0.25 give
    // 0.75 * 0.2 - 0.25 * 0.1 = 0.125.
    const float offset = (1.0f - ik.m_errorWeight) * std::max(hL, hR) + ik.m_errorWeight * std::min(hL, hR);
    AnimIKHost().SetAgentVerticalOffsetFiltered(*agent, offset, ik.m_filterRate, ik.m_filterLimit);
    AnimIKHost().UpdateAgentPosition(*agent, true);

    const float dt = AnimIKHost().GetTimeDelta(mesh);
    hkaFootPlacementIkSolver::Input input;
    input.m_footPlacementOn = true;
    input.m_onOffGain = 0.2f;
    // The ground gains are per second, scaled to the frame and held at 1 for long frames: a gain
    // of 10 gives 0.2 at dt 0.02 and 1 at dt 0.5. The planted and raised gains are passed on
    // unscaled.
    input.m_groundAscendingGain = std::min(1.0f, ik.m_groundAscendingGain * dt);
    input.m_groundDescendingGain = std::min(1.0f, ik.m_groundDescendingGain * dt);
    input.m_footPlantedGain = ik.m_plantedGain;
    input.m_footRaisedGain = ik.m_raisedGain;
    input.m_footUnlockGain = 0.2f;
    input.m_collisionFilterInfo = 0;
    input.m_useCollisionFilterInfo = false;
    input.m_worldFromModel = world;
    // Reads back the offset the agent has after filtering, which can differ from the one asked for
    // above.
    input.m_worldFromModel.m_translation(2) += AnimIKHost().GetAgentVerticalOffset(*agent);

    hkaFootPlacementIkSolver* solvers[2] = {ik.m_leftFootSolver, ik.m_rightFootSolver};
    for (int side = 0; side < 2; ++side)
    {
        // Lives for one pass of the loop only, so the pointer in input has to be set anew for each
        // leg.
        CIKFakeRaycaster replay(casts[side].m_hit, casts[side].m_ground, casts[side].m_normal);
        input.m_raycastInterface = &replay;
        input.m_originalAnkleTransformMS = m_pose->getBoneModelSpace(ankles[side]);
        hkaFootPlacementIkSolver::Output output;
        solvers[side]->doFootPlacement(input, output, *m_pose);
    }
    // At dt 0.02 the ankles move a tenth of the way from the reference to the solved rotation;
    // from dt 0.2 on they take it at once.
    const float w = std::min(1.0f, 5.0f * dt);
    CIKHelper::BlendBoneRotation(*m_pose, ik.m_leftFootReferenceRotation, w, ik.m_leftAnkle);
    CIKHelper::BlendBoneRotation(*m_pose, ik.m_rightFootReferenceRotation, w, ik.m_rightAnkle);
}

// Works in two passes. The first finds each entry's target from the unchanged pose and the largest
// drop any of them needs; the second solves the entries once the agent has moved. One pass would
// not do, because the agent's offset depends on all entries.
void CAnimAnimatedSkeleton::IKSolveHelperThreeJoints(CEntity* mesh, CMoveAgent* agent, const hkQsTransformf& world,
                                                     const hkQsTransformf& worldInverse)
{
    CAnimIKState& ik = *m_ik;
    CIKRaycaster rays;
    float minOffset = 0.0f;
    for (SIKThreeJointEntry& entry : ik.m_threeJoints)
    {
        const hkVector4f e = m_pose->getBoneModelSpace(entry.m_effector).m_translation;
        entry.m_jointZ = m_pose->getBoneModelSpace(entry.m_joint).m_translation(2);
        // The ray goes through the effector's x and y, but its height is measured from the joint.
        hkVector4f probe(e(0), e(1), entry.m_jointZ);
        probe.add(entry.m_traceOffset);
        const hkVector4f p = Transformed(world, probe);
        hkVector4f from = p, to = p;
        // The ray reaches past the allowed heights by 0.2 above and 0.4 below. For p at z 1, a
        // maximum of -0.3 and a minimum of -0.9, it runs from 0.9 down to -0.3.
        from(2) += entry.m_heightMaxToJoint + 0.2f;
        to(2) += entry.m_heightMinToJoint - 0.4f;
        float fraction = 0.0f;
        hkVector4f normal(0, 0, 1);
        hkVector4f ground = to;
        // Reset in each solve: after a miss the normal is straight up and the ground is the ray's
        // lower end.
        entry.m_normal.set(0, 0, 1);
        if (rays.castRay(from, to, fraction, normal))
        {
            ground.setInterpolate(from, to, fraction);
            entry.m_normal.setRotatedDir(worldInverse.m_rotation, normal);
        }
        hkVector4f target = Transformed(worldInverse, ground);
        // The trace offset moved only the ray, so it comes off again before the point becomes the
        // effector's target.
        target.sub(entry.m_traceOffset);
        const float span = entry.m_heightPlanted - entry.m_heightRaised;
        // Equal heights: the full pull at or above them, none below.
        float t = span != 0.0f ? (e(2) - entry.m_heightRaised) / span : (e(2) >= entry.m_heightRaised ? 1.0f : 0.0f);
        // With planted height 0.1 and raised height 0.3, an effector at 0.2 gives t = 0.5, halfway
        // to the ground; at 0.3 or above it keeps its animated position.
        t = std::clamp(t, 0.0f, 1.0f);
        entry.m_target.setInterpolate(e, target, t);
        // A joint at 1 with a minimum of -0.9 reaches down to 0.1, so a target at -0.1 asks for an
        // offset of -0.2. As minOffset starts at 0, these entries never ask for a raise.
        const float lowest = entry.m_jointZ + entry.m_heightMinToJoint;
        if (entry.m_target(2) < lowest)
            minOffset = std::min(minOffset, entry.m_target(2) - lowest);
    }
    AnimIKHost().SetAgentVerticalOffsetFiltered(*agent, minOffset, ik.m_filterRate, ik.m_filterLimit);
    AnimIKHost().UpdateAgentPosition(*agent, true);

    const float dt = AnimIKHost().GetTimeDelta(mesh);
    // Heights ease five times as fast as effector rotations: at dt 0.02 the weights are 0.1 and
    // 0.02.
    const float w1 = std::min(1.0f, 5.0f * dt + ik.m_blendFactor);
    const float w2 = std::min(1.0f, dt + ik.m_blendFactor);
    const float lift = AnimIKHost().GetAgentVerticalOffset(*agent);
    for (SIKThreeJointEntry& entry : ik.m_threeJoints)
    {
        hkVector4f& target = entry.m_target;
        // Targets were found for the model without the lift. With the agent at -0.2, a target at
        // -0.1 is at 0.1 relative to the lowered model.
        target(2) -= lift;
        // std::max keeps the upper bound from dropping below the lower one, for which std::clamp
        // is undefined.
        target(2) =
            std::clamp(target(2), entry.m_jointZ + entry.m_heightMinToJoint,
                       std::max(entry.m_jointZ + entry.m_heightMinToJoint, entry.m_jointZ + entry.m_heightMaxToJoint));
        // Only the height is smoothed; x and y follow the target directly.
        target(2) = entry.m_previousTarget(2) + (target(2) - entry.m_previousTarget(2)) * w1;
        CIKSolverBrenn::Solve(target, entry.m_normal, *m_pose, entry.m_joint, entry.m_effector);
        // Has to come after Solve, which overwrites the effector's rotation with the one fitted to
        // the ground.
        CIKHelper::BlendBoneRotation(*m_pose, entry.m_effectorReferenceRotation, w2, entry.m_effector);
        entry.m_previousTarget = target;
    }
}

// --- The aim solver and the rotation blend ---

void CIKSolverBrenn::Solve(const hkVector4f& target, const hkVector4f& normal, hkaPose& pose, int joint, int effector)
{
    // Taken as copies, because the pose is written further down while the old values are still in
    // use.
    const hkQsTransformf j = pose.getBoneModelSpace(joint);
    const hkVector4f effectorMS = pose.getBoneModelSpace(effector).m_translation;

    hkVector4f toTarget;
    toTarget.setSub(target, j.m_translation);
    const hkVector4f d = Normalized(toTarget);
    // Builds a right-handed frame with d toward the target and s horizontal. For d = (1, 0, 0), s
    // is (0, 1, 0) and u is (0, 0, -1).
    const hkVector4f s = Normalized(Cross(d, hkVector4f(0, 0, -1)));
    const hkVector4f u = Normalized(Cross(s, d));

    hkQsTransformf jointInverse;
    jointInverse.setInverse(j);
    const hkVector4f e = Transformed(jointInverse, effectorMS);
    // The effector's angle in the joint's local x-y plane. Turning by -a first brings the effector
    // onto local x, which the frame then maps to d; for a local position of (1, 1, 0), a is 45
    // degrees.
    const float a = std::atan2(e(1), e(0));
    hkQuaternionf turn;
    turn.setAxisAngle(hkVector4f(0, 0, 1), -a);
    hkQuaternionf q;
    q.setMul(FromColumns(d, u, s), turn);
    q.normalize();

    // Only the rotation changes, so the effector swings toward the target at its old distance and
    // need not land on it. PROPAGATE takes the bones below the joint along.
    pose.accessBoneModelSpace(joint, hkaPose::PROPAGATE).m_rotation = q;

    hkQsTransformf& m = pose.accessBoneModelSpace(effector, hkaPose::PROPAGATE);
    hkVector4f n;
    n.setNeg(normal);
    n(3) = 0.0f;
    hkVector4f z;
    z.setRotatedDir(q, hkVector4f(0, 0, 1));
    // Points the effector's x axis into the ground and keeps its z axis as close to the joint's z
    // as the ground allows. With z (0, 1, 0) and normal (0, 0, 1), n is (0, 0, -1), a2 is (-1, 0,
    // 0) and b2 is (0, 1, 0).
    const hkVector4f a2 = Normalized(Cross(z, n));
    const hkVector4f b2 = Normalized(Cross(n, a2));
    m.m_rotation = FromColumns(n, a2, b2);
}

// Smooths a rotation over successive solves: the reference is both the start of the blend and the
// place its result is stored. Weight 0 holds the old rotation, weight 1 takes the pose's. The
// caller must therefore keep one reference per bone.
void CIKHelper::BlendBoneRotation(hkaPose& pose, hkQuaternionf& reference, float weight, int bone)
{
    hkQsTransformf& m = pose.accessBoneModelSpace(bone, hkaPose::PROPAGATE);
    hkQuaternionf r;
    r.setSlerp(reference, m.m_rotation, weight);
    m.m_rotation = r;
    reference = r;
}
