/*
 * Bends one leg of a pose so that its ankle follows the ground height found by a ray.
 * doFootPlacement brings the hit into model space, eases a ground height, a plant weight and an
 * on/off weight that persist between calls, and builds the ankle target from them. solveLeg then
 * sets the knee for the hip-to-ankle distance and afterwards swings the hip for the direction,
 * which leaves that distance unchanged. The gains apply once per call, so the settling speed
 * depends on how often the solver runs.
 */
#include "platform/havok/KitFootPlacement.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr hkReal kTiny = 1e-6f;

// Returns the zero vector for a near-zero input, which solveLeg tests for before it uses a
// direction.
hkVector4f Normalized(const hkVector4f& v)
{
    hkVector4f n = v;
    n(3) = 0.0f;
    const hkReal len = n.length3();
    if (len > kTiny)
        n.mul(1.0f / len);
    else
        n.setZero();
    return n;
}

// Rotates the bone's model-space frame by r about its own position; the
// descendants follow.
void TurnBone(hkaPose& pose, int bone, const hkQuaternionf& r)
{
    hkQsTransformf& t = pose.accessBoneModelSpace(bone, hkaPose::PROPAGATE);
    hkQuaternionf q;
    // With r on the left the turn is about model-space axes, and the untouched translation makes
    // the bone pivot in place.
    q.setMul(r, t.m_rotation);
    q.normalize();
    t.m_rotation = q;
}
} // namespace

hkaFootPlacementIkSolver::hkaFootPlacementIkSolver(const Setup& setup)
    : m_setup(setup)
    , m_previousGroundHeightMS(setup.m_originalGroundHeightMS)
{
    m_valid = validChain();
}

bool hkaFootPlacementIkSolver::validChain() const
{
    const hkaSkeleton* s = m_setup.m_skeleton;
    if (!s)
        return false;
    const int count = s->m_bones.getSize();
    const int hip = m_setup.m_hipIndex, knee = m_setup.m_kneeIndex, ankle = m_setup.m_ankleIndex;
    if (hip < 0 || knee < 0 || ankle < 0 || hip >= count || knee >= count || ankle >= count)
        return false;
    if (hip == knee || knee == ankle || hip == ankle)
        return false;
    // The knee must hang below the hip and the ankle below the knee.
    auto below = [s](int bone, int ancestor)
    {
        // Climbs through all ancestors, so extra bones between hip, knee and ankle are allowed.
        for (int b = s->m_parentIndices[bone]; b >= 0; b = s->m_parentIndices[b])
            if (b == ancestor)
                return true;
        return false;
    };
    return below(knee, hip) && below(ankle, knee);
}

void hkaFootPlacementIkSolver::doFootPlacement(const Input& input, Output& output, hkaPose& pose)
{
    // Set before the early return so that a refused solve still reports no correction and no hit.
    output.m_verticalError = 0.0f;
    output.m_hitSomething = false;
    if (!m_valid || pose.getSkeleton() != m_setup.m_skeleton)
        return;

    const hkVector4f up = Normalized(m_setup.m_modelUpDirectionMS);
    const hkVector4f upWS = Normalized(m_setup.m_worldUpDirectionWS);
    const hkQsTransformf& ankle = input.m_originalAnkleTransformMS;
    const hkReal ankleHeight = ankle.m_translation.dot3(up);

    // The ground under the animated ankle, in model height.
    hkVector4f ankleWS;
    ankleWS.setTransformedPos(input.m_worldFromModel, ankle.m_translation);
    hkVector4f from = ankleWS, to = ankleWS;
    from.addMul(upWS, m_setup.m_raycastDistanceUp);
    to.addMul(upWS, -m_setup.m_raycastDistanceDown);
    hkReal fraction = 1.0f;
    hkVector4f normal(0.0f, 0.0f, 1.0f);
    bool hit = false;
    if (hkaRaycastInterface* rays = input.m_raycastInterface)
        hit = input.m_useCollisionFilterInfo ? rays->castRay(from, to, input.m_collisionFilterInfo, fraction, normal)
                                             : rays->castRay(from, to, fraction, normal);
    hkReal ground = m_setup.m_originalGroundHeightMS;
    if (hit)
    {
        hkVector4f pointWS;
        // The fraction runs from the upper end: with 0.5 up and 1.0 down, 1/3 is the ankle's own
        // position.
        pointWS.setInterpolate(from, to, fraction);
        hkQsTransformf modelFromWorld;
        modelFromWorld.setInverse(input.m_worldFromModel);
        hkVector4f pointMS;
        pointMS.setTransformedPos(modelFromWorld, pointWS);
        ground = pointMS.dot3(up);
    }

    // Follow the ground, the plant weight and the on/off switch by their gains.
    const hkReal groundGain =
        ground > m_previousGroundHeightMS ? input.m_groundAscendingGain : input.m_groundDescendingGain;
    // A gain of 0.2 moves a height of 0 towards ground at 10 as 2, then 3.6; a gain of 1 jumps
    // there at once.
    m_previousGroundHeightMS += (ground - m_previousGroundHeightMS) * groundGain;

    const hkReal planted = m_setup.m_footPlantedAnkleHeightMS, raised = m_setup.m_footRaisedAnkleHeightMS;
    const hkReal lifted = ankleHeight - m_setup.m_originalGroundHeightMS;
    hkReal plant = lifted <= planted ? 1.0f : 0.0f;
    // With planted 0.1 and raised 0.3, a lift of 0.2 gives 0.5. When raised is not above planted,
    // the hard step stays and the division is avoided.
    if (raised > planted)
        plant = std::clamp((raised - lifted) / (raised - planted), 0.0f, 1.0f);
    m_currentPlantWeight += (plant - m_currentPlantWeight) *
                            (plant > m_currentPlantWeight ? input.m_footPlantedGain : input.m_footRaisedGain);

    // Switching off fades the correction out over several calls, since the solve still runs while
    // the weight falls.
    m_currentWeight += ((input.m_footPlacementOn ? 1.0f : 0.0f) - m_currentWeight) * input.m_onOffGain;

    hkReal target = ankleHeight + (m_previousGroundHeightMS - m_setup.m_originalGroundHeightMS) * m_currentPlantWeight;
    // An empty range of ankle heights sets no limit.
    if (m_setup.m_maxAnkleHeightMS > m_setup.m_minAnkleHeightMS)
        target = std::clamp(target, m_setup.m_minAnkleHeightMS, m_setup.m_maxAnkleHeightMS);
    // Weighting after the clamp means a weight of 0 leaves the animated height alone, even outside
    // the limits.
    const hkReal correction = (target - ankleHeight) * m_currentWeight;

    hkVector4f targetMS = ankle.m_translation;
    targetMS.addMul(up, correction);
    // The knee and hip turns carry the ankle's rotation along, so it is restored only after this
    // call.
    solveLeg(pose, targetMS);
    // The foot keeps its animated orientation.
    pose.accessBoneModelSpace(m_setup.m_ankleIndex, hkaPose::PROPAGATE).m_rotation = ankle.m_rotation;

    output.m_verticalError = correction;
    output.m_hitSomething = hit;
}

void hkaFootPlacementIkSolver::solveLeg(hkaPose& pose, const hkVector4f& target) const
{
    const int hip = m_setup.m_hipIndex, knee = m_setup.m_kneeIndex, ankle = m_setup.m_ankleIndex;
    const hkVector4f h = pose.getBoneModelSpace(hip).m_translation;
    const hkVector4f k = pose.getBoneModelSpace(knee).m_translation;
    const hkVector4f a = pose.getBoneModelSpace(ankle).m_translation;
    hkVector4f thigh, shin, reach;
    thigh.setSub(k, h);
    shin.setSub(a, k);
    reach.setSub(target, h);
    thigh(3) = shin(3) = reach(3) = 0.0f;
    const hkReal l1 = thigh.length3(), l2 = shin.length3();
    // A bone without length has no direction and would make the division by twice below a division
    // by zero.
    if (l1 < kTiny || l2 < kTiny)
        return;

    // Knee angle theta between thigh and shin: |reach|^2 = l1^2 + l2^2 + 2 l1 l2 cos(theta).
    const hkReal cosLow = std::max(-1.0f, std::min(m_setup.m_cosineMaxKneeAngle, m_setup.m_cosineMinKneeAngle));
    const hkReal cosHigh = std::min(1.0f, std::max(m_setup.m_cosineMaxKneeAngle, m_setup.m_cosineMinKneeAngle));
    const hkReal base = l1 * l1 + l2 * l2, twice = 2.0f * l1 * l2;
    // With both bones of length 1, base and twice are 2: a squared reach of 2 gives a right angle,
    // and 5 is cut to 4, a straight leg, under full cosine limits.
    const hkReal d2 = std::clamp(reach.lengthSquared3(), base + twice * cosLow, base + twice * cosHigh);
    const hkReal wanted = std::acos(std::clamp((d2 - base) / twice, -1.0f, 1.0f));

    hkVector4f axis;
    axis.setRotatedDir(pose.getBoneModelSpace(knee).m_rotation, m_setup.m_kneeAxisLS);
    axis = Normalized(axis);
    if (axis.lengthSquared3() > 0.0f)
    {
        hkVector4f c;
        c.setCross(thigh, shin);
        // The angle is signed about the axis, so a knee bent the wrong way, at -0.3 with 0.5
        // wanted, turns by 0.8 to the right side.
        const hkReal current = std::atan2(c.dot3(axis), thigh.dot3(shin));
        hkQuaternionf r;
        r.setAxisAngle(axis, wanted - current);
        TurnBone(pose, knee, r);
    }

    // Swing the hip so that the ankle lies towards the target.
    hkVector4f now;
    // The ankle is read again because the knee turn moved it; h still holds, as the hip did not
    // move.
    now.setSub(pose.getBoneModelSpace(ankle).m_translation, h);
    const hkVector4f v1 = Normalized(now), v2 = Normalized(reach);
    hkVector4f c;
    c.setCross(v1, v2);
    const hkReal s = c.length3(), dot = v1.dot3(v2);
    // A target on the hip gives no direction, and an ankle already in line needs no turn.
    if (v2.lengthSquared3() == 0.0f || (s < kTiny && dot > 0.0f))
        return;
    hkQuaternionf r;
    // When the directions are opposite their cross product vanishes, so the knee axis serves for
    // the half turn.
    r.setAxisAngle(s < kTiny ? axis : Normalized(c), std::atan2(s, dot));
    TurnBone(pose, hip, r);
}
