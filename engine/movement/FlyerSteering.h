#pragma once
// The flyer's steering state and its obstacle testers. A flyer's task adds
// weighted wishes (keep cruising, keep inside the zone, avoid walls, keep a
// height, keep away from friends, reach a point, circle a target) into one
// steering state, cleared every tick; the output is the running weighted
// mean of the wishes. The primitives that add them are operations of
// CFlyerMovementBehavior (bodies in FlyerSteering.cpp). The two testers
// probe the zone around the flyer with line tests.
//
// Failure: nothing is reported. Threads: main thread only.

#include "core/math/Vector.h"

class CFlyerMovementBehavior;
class CFlyerZone;

class CFlyerSteeringState
{
public:
    // total += w; output += (v − output) × w / total. Weight 0 adds nothing.
    void Add(const Vec3& v, float w);
    void Clear();
    // Normalised only when its squared length exceeds 1.0000001.
    void NormalizeOutput();
    void SetTargetDistance(float d);
    // The target distance was set at the present game time.
    bool HasComputedTargetDistance() const;
    float GetTargetDistance() const { return m_targetDistance; }

    Vec3 m_output{0.0f, 0.0f, 0.0f};
    float m_totalWeight = 0.0f;
    CFlyerZone* m_zone = nullptr;
    float m_distanceTime = -1.0f;
    float m_targetDistance = 0.0f;
};

// Four probes around the end of the flyer's heading, at a cone of Angle
// degrees; a blocked probe pushes the correction away from it.
template <int Angle>
struct SLineTweakTester
{
    static const float fTg; // tan of the angle

    bool operator()(CFlyerMovementBehavior& flyer, const CFlyerZone* zone, const Vec3& from, const Vec3& v,
                    float length);

    Vec3 m_correction{0.0f, 0.0f, 0.0f};
    float m_worstBlockage = 0.0f;
};
template <>
inline const float SLineTweakTester<30>::fTg = 0.57735026f;
extern template struct SLineTweakTester<30>;

// Six axis and eight diagonal probes within the range; a blocked probe
// pushes the correction away from the wall.
struct SOrtogonalTester
{
    bool operator()(CFlyerMovementBehavior& flyer, const CFlyerZone* zone, const Vec3& position);

    Vec3 m_correction{0.0f, 0.0f, 0.0f};
    float m_range = 0.0f;

private:
    // One probe from p by offset; false when blocked (the correction grows).
    bool Probe(CFlyerMovementBehavior& flyer, const CFlyerZone* zone, const Vec3& p, const Vec3& offset, float length);
};
