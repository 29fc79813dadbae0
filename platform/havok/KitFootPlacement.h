#pragma once
// The animation kit's foot placement: hkaRaycastInterface, through which the
// kit asks its user for the ground, and hkaFootPlacementIkSolver, which
// bends one leg (hip, knee, ankle) so that its ankle meets the ground under
// it. The solve is analytic: the ankle's target height is the ground's height
// plus the ankle's animated height above the model's ground, kept within the
// setup's ankle heights and taken in full while the animated ankle is at or
// below the planted height, not at all at or above the raised height; the
// knee bends about its axis to the hip-to-target distance, within the setup's
// knee-angle cosines (the knee angle is the angle between the thigh and the
// shin, 0 for a straight leg), and the hip turns the ankle onto the target.
// The ankle keeps its animated model-space rotation. Ground changes are
// followed by the input's ascending and descending gains, the plant weight
// by its planted and raised gains, switching on and off by its on/off gain,
// so that repeated solves settle on the ground.
//
// Failure: a setup whose bones are not a chain of valid bones makes a solver
// that leaves every pose as it is; a ray that finds nothing leaves the leg
// going back to its animated pose. Threads: a solver belongs to one thread at
// a time; the ray-cast interface is called on the solving thread.

#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBase.h"
#include "platform/havok/KitMath.h"

// Answers the kit's ground rays: whether the segment from → to hits, where
// (fraction along it) and the surface normal there.
class hkaRaycastInterface
{
public:
    virtual ~hkaRaycastInterface() = default;
    virtual bool castRay(const hkVector4f& from, const hkVector4f& to, hkReal& hitFractionOut,
                         hkVector4f& normalWSOut) = 0;
    // The same ray with a collision filter value; by default the filter
    // value is not used.
    virtual bool castRay(const hkVector4f& from, const hkVector4f& to, hkUint32 collisionFilterInfo,
                         hkReal& hitFractionOut, hkVector4f& normalWSOut)
    {
        (void)collisionFilterInfo;
        return castRay(from, to, hitFractionOut, normalWSOut);
    }
};

class hkaFootPlacementIkSolver : public hkReferencedObject
{
public:
    struct Setup
    {
        const hkaSkeleton* m_skeleton = nullptr;
        hkInt16 m_hipIndex = -1;
        hkInt16 m_kneeIndex = -1;
        hkInt16 m_ankleIndex = -1;
        hkVector4f m_kneeAxisLS{0.0f, 0.0f, 1.0f}; // in the knee's bone space
        hkVector4f m_footEndLS{0.0f, 0.0f, 0.0f};  // in the ankle's bone space
        hkVector4f m_worldUpDirectionWS{0.0f, 0.0f, 1.0f};
        hkVector4f m_modelUpDirectionMS{0.0f, 0.0f, 1.0f};
        hkReal m_originalGroundHeightMS = 0.0f;
        hkReal m_footPlantedAnkleHeightMS = 0.0f;
        hkReal m_footRaisedAnkleHeightMS = 0.0f;
        hkReal m_maxAnkleHeightMS = 0.0f;
        hkReal m_minAnkleHeightMS = 0.0f;
        hkReal m_cosineMaxKneeAngle = -1.0f;
        hkReal m_cosineMinKneeAngle = 1.0f;
        hkReal m_raycastDistanceUp = 0.0f;
        hkReal m_raycastDistanceDown = 0.0f;
        hkBool m_useFootLocking = false;
    };

    struct Input
    {
        hkQsTransformf m_originalAnkleTransformMS;
        hkQsTransformf m_worldFromModel;
        hkBool m_footPlacementOn = true;
        hkReal m_onOffGain = 0.2f;
        hkReal m_groundAscendingGain = 1.0f;
        hkReal m_groundDescendingGain = 1.0f;
        hkReal m_footPlantedGain = 1.0f;
        hkReal m_footRaisedGain = 1.0f;
        hkReal m_footUnlockGain = 1.0f;
        hkaRaycastInterface* m_raycastInterface = nullptr;
        hkUint32 m_collisionFilterInfo = 0;
        hkBool m_useCollisionFilterInfo = false;
    };

    struct Output
    {
        hkReal m_verticalError = 0.0f; // the ankle's correction along model up
        hkBool m_hitSomething = false;
    };

    explicit hkaFootPlacementIkSolver(const Setup& setup);

    // Bends the leg of pose (over the setup's skeleton) towards the ground.
    void doFootPlacement(const Input& input, Output& output, hkaPose& pose);

    const Setup& getSetup() const { return m_setup; }

private:
    bool validChain() const;
    // Bends the knee to put the ankle at distance from the hip, then turns
    // the hip so that the ankle lies on target (model space).
    void solveLeg(hkaPose& pose, const hkVector4f& target) const;

    Setup m_setup;
    bool m_valid = false;
    hkReal m_currentWeight = 0.0f; // switching on and off
    hkReal m_previousGroundHeightMS = 0.0f;
    hkReal m_currentPlantWeight = 0.0f; // 1 planted, 0 raised
};
