#pragma once
// The animation kit's look-at solver: hkaLookAtIkSolver turns one bone's
// model-space transform so that its forward axis points from its eye toward
// a target. The aim is kept within a cone about the setup's limit axis and,
// when range limits are given, within their side and up/down angles about
// their up axis; the gain moves the bone from its sampled rotation (0) to
// the full turn (1). The bone keeps its translation and scale.
//
// Range limits: the aim's angle about the up axis (positive to the left,
// the side the up axis turns the limit axis to under a right-handed turn)
// stays within left and right, its angle above the plane across the up
// axis within up and down. Each angle is taken as a magnitude in radians,
// so that either sign convention reads the same.
//
// Failure: a target at the eye, a zero forward axis or a non-finite input
// leaves the transform as it is and answers false; a zero limit axis (or up
// axis) drops that limit. Threads: values only, no shared state.

#include "platform/havok/KitBase.h"
#include "platform/havok/KitMath.h"

class hkaLookAtIkSolver
{
public:
    struct Setup
    {
        hkVector4f m_fwdLS{0.0f, 1.0f, 0.0f};         // the bone's looking direction, bone space
        hkVector4f m_eyePositionLS{0.0f, 0.0f, 0.0f}; // where it looks from, bone space
        hkVector4f m_limitAxisMS{0.0f, 1.0f, 0.0f};   // the cone's axis, model space
        hkReal m_limitAngle = 1.0471976f;             // the cone's half-angle, radians
    };

    struct RangeLimits
    {
        hkReal m_limitAngleLeft = 0.0f;
        hkReal m_limitAngleRight = 0.0f;
        hkReal m_limitAngleUp = 0.0f;
        hkReal m_limitAngleDown = 0.0f;
        hkVector4f m_upAxisMS{0.0f, 0.0f, 1.0f};
    };

    // Turns boneModelSpaceInOut toward targetMS by gain (clamped to 0..1).
    // True when the aim needed no limiting; false when it was limited or
    // nothing could be done.
    static bool solve(const Setup& setup, const hkVector4f& targetMS, hkReal gain,
                      hkQsTransformf& boneModelSpaceInOut, const RangeLimits* range = nullptr);
};
