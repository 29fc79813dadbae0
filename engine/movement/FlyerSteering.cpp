/*
 * Collects weighted wishes into one steering direction. The primitives read the flyer's position,
 * its velocity or its last controls and add a wish to a CFlyerSteeringState, whose output is the
 * weighted mean of the wishes so far. Primitives that cannot work without a zone take it from that
 * state and add nothing when it is null. Two of them leave the probing to testers, which cast
 * lines from the flyer's position and sum up pushes away from the sides that leave the zone. A
 * wish has a length as well as a direction, so a zero wish with a weight pulls the result toward
 * standstill.
 */
#include "engine/movement/FlyerSteering.h"

#include "core/math/Box.h"
#include "core/math/Random.h"
#include "engine/movement/FlyerZone.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/FlyerMoveBehavior.h"
#include "engine/world/WorldHost.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr float kSteerTiny = 1e-7f;
constexpr float kSteerTan30 = 0.57735026f;
constexpr float kSteerSqrt3Half = 0.8660254f;

float SteeringNow() { return WorldHost().GetClocks().m_gameTime; }

bool IsSteerZero(const Vec3& v)
{
    return std::fabs(v.x) <= kSteerTiny && std::fabs(v.y) <= kSteerTiny && std::fabs(v.z) <= kSteerTiny;
}
} // namespace

// --- CFlyerSteeringState ---

void CFlyerSteeringState::Add(const Vec3& v, float w)
{
    // The output stays the mean: (1, 0, 0) with weight 1, then (0, 1, 0) with weight 3, gives
    // (0.25, 0.75, 0). A first wish of weight 0 would divide 0 by 0.
    if (w == 0.0f)
        return;
    m_totalWeight += w;
    m_output += (v - m_output) * (w / m_totalWeight);
}

void CFlyerSteeringState::Clear()
{
    m_output = Vec3(0.0f, 0.0f, 0.0f);
    m_totalWeight = 0.0f;
    m_zone = nullptr;
}

// Only shortens: an output below length 1 keeps its length, so slow wishes stay slow.
void CFlyerSteeringState::NormalizeOutput()
{
    const float sq = m_output.LengthSq();
    if (sq > 1.0000001f)
        m_output = m_output / std::sqrt(sq);
}

void CFlyerSteeringState::SetTargetDistance(float d)
{
    m_targetDistance = d;
    m_distanceTime = SteeringNow();
}

bool CFlyerSteeringState::HasComputedTargetDistance() const { return m_distanceTime == SteeringNow(); }

// --- Testers ---

template <int Angle>
bool SLineTweakTester<Angle>::operator()(CFlyerMovementBehavior& flyer, const CFlyerZone* zone, const Vec3& from,
                                         const Vec3& v, float length)
{
    // The correction starts as the heading, so the pushes added below bend the course instead of
    // replacing it. length is a divisor and must not be 0.
    m_correction = v / (fTg * length);
    const Vec3 end = from + v;
    const float horizontal = std::sqrt(v.x * v.x + v.y * v.y);
    Vec3 side(1.0f, 0.0f, 0.0f);
    Vec3 up(0.0f, 1.0f, 0.0f);
    // A vertical heading has no side of its own: the fixed axes stand in.
    if (horizontal >= kSteerTiny)
    {
        side = Vec3(-v.y, v.x, 0.0f) / horizontal;
        up = Vec3(-v.x * v.z / horizontal, -v.y * v.z / horizontal, horizontal);
        const float upLength = up.Length();
        if (upLength > kSteerTiny)
            up = up / upLength;
    }
    const float k = length * fTg;
    // The probes end left, right, above and below the tip of v, and each push points to the
    // opposite side. Equal blockage on opposite sides cancels out.
    const struct
    {
        Vec3 offset;
        Vec3 push;
    } probes[] = {{side * k, side * -1.0f}, {side * -k, side}, {up * k, up * -1.0f}, {up * -k, up}};
    bool clear = true;
    for (const auto& probe : probes)
    {
        const Vec3 to = end + probe.offset;
        Vec3 exit;
        if (flyer.TestLine(zone, from, to, exit))
            continue;
        clear = false;
        // b is the share of the probe beyond the exit: leaving after 4 m of 10 gives 0.6 and a
        // push of 1.6. The added 1 lets even a barely blocked probe push.
        const float b = 1.0f - (from - exit).Length() / (from - to).Length();
        m_worstBlockage = std::max(m_worstBlockage, b);
        m_correction += probe.push * (b + 1.0f);
    }
    return clear;
}
// The template's body is in this source file, so an angle used from other files needs its
// instantiation here.
template struct SLineTweakTester<30>;

bool SOrtogonalTester::Probe(CFlyerMovementBehavior& flyer, const CFlyerZone* zone, const Vec3& p, const Vec3& offset,
                             float length)
{
    Vec3 exit;
    if (flyer.TestLine(zone, p, p + offset, exit))
        return true;
    // The push points back from the exit and grows as the exit nears: leaving after 4 m of 10
    // gives 1 - 0.4 = 0.6. Below 1 cm, d hardly gives a direction and l is too small a divisor, so
    // the unscaled vector to the zone's centre stands in.
    const Vec3 d = p - exit;
    const float l = d.Length();
    if (l >= 0.01f)
        m_correction += d * ((1.0f - l / length) / l);
    else
        m_correction += zone->GetCentre() - p;
    return false;
}

bool SOrtogonalTester::operator()(CFlyerMovementBehavior& flyer, const CFlyerZone* zone, const Vec3& p)
{
    const float r = m_range;
    const Vec3 reach(r, r, r * 0.5f);
    if (zone->IsInside(Box(p - reach, p + reach)))
        return true;
    bool clear = true;
    const struct
    {
        Vec3 offset;
        float length;
    } axes[] = {{Vec3(0.0f, 0.0f, r * 0.5f), r * 0.5f},
                {Vec3(0.0f, 0.0f, -r * 0.5f), r * 0.5f},
                {Vec3(0.0f, r, 0.0f), r},
                {Vec3(0.0f, -r, 0.0f), r},
                {Vec3(r, 0.0f, 0.0f), r},
                {Vec3(-r, 0.0f, 0.0f), r}};
    // Probe stands left of && so that it runs, and adds its push, even after an earlier probe was
    // blocked; the other way round, only the first blocked side would push.
    for (const auto& axis : axes)
        clear = Probe(flyer, zone, p, axis.offset, axis.length) && clear;
    const float rd = r * kSteerTan30;
    const float h = rd * 0.5f;
    const Vec3 inner(h, h, rd);
    if (zone->IsInside(Box(p - inner, p + inner)))
        return clear;
    // This is the length of the offset (rd, rd, h): rd * 1.5 = r * 0.577 * 1.5 = r * 0.866. Probe
    // needs the true length to scale its push.
    const float diagonal = r * kSteerSqrt3Half;
    for (const float z : {h, -h})
        for (const float x : {rd, -rd})
            for (const float y : {rd, -rd})
                clear = Probe(flyer, zone, p, Vec3(x, y, z), diagonal) && clear;
    return clear;
}

// --- Steering primitives ---

void CFlyerMovementBehavior::Steer_KeepVelocity(CFlyerSteeringState& state, float w) { state.Add(m_controls, w); }

// The weight grows with the climb or descent in the last controls: a z of 0.15 gives half of w,
// 0.3 or more gives all of it.
void CFlyerMovementBehavior::Steer_KeepHeight(CFlyerSteeringState& state, float w)
{
    const float z = std::fabs(m_controls.z);
    if (z <= kSteerTiny)
        return;
    state.Add(Vec3(m_controls.x, m_controls.y, 0.0f), z < 0.3f ? w * z / 0.3f : w);
}

void CFlyerMovementBehavior::Steer_Cruise(CFlyerSteeringState& state, float w, float speed)
{
    const float x = m_controls.x, y = m_controls.y;
    const float q = x * x + y * y;
    Vec3 wish(x, y, 0.0f);
    if (q >= speed)
    {
    }
    else if (q < kSteerTiny)
    {
        // There is no horizontal course to stretch to the wanted speed, so a random heading is
        // drawn.
        const float a = 2.0f * std::numbers::pi_v<float> * GRand.Random();
        wish = Vec3(std::sin(a) * speed, std::cos(a) * speed, 0.0f);
    }
    else
        wish = wish * (speed / std::sqrt(q));
    state.Add(wish, w);
}

// True means that a probe left the zone; Steer_CheckHeading uses the opposite sense, where true
// means a clear line or nothing to check.
bool CFlyerMovementBehavior::Steer_KeepInZone(CFlyerSteeringState& state, float w, float lookahead)
{
    if (!state.m_zone)
        return false;
    SOrtogonalTester tester;
    tester.m_range = BrakingDistance() * lookahead;
    if (tester(*this, state.m_zone, GetPosition()))
        return false;
    Vec3 c = tester.m_correction;
    const float l = c.Length();
    float factor = l;
    // A short correction counts twice, as wish and as weight: length 0.5 is added with w / 2. A
    // long one keeps weight w and is cut to its root: 4 becomes 2. Pushes that cancel out give
    // weight 0, which Add ignores.
    if (l > 1.0f)
    {
        c = c / std::sqrt(l);
        factor = 1.0f;
    }
    state.Add(c, w * factor);
    return true;
}

bool CFlyerMovementBehavior::Steer_CheckHeading(CFlyerSteeringState& state, float w)
{
    const Vec3 v = GetVelocity();
    if (IsSteerZero(v))
        return true;
    return Steer_CheckHeading(state, v, v.Length(), w);
}

bool CFlyerMovementBehavior::Steer_CheckHeading(CFlyerSteeringState& state, const Vec3& v, float length, float w)
{
    if (!state.m_zone)
        return true;
    const Vec3& position = GetPosition();
    Vec3 exit;
    if (TestLine(state.m_zone, position, position + v, exit))
        return true;
    // The probes run only once the straight line is blocked. If all four are clear, no wish is
    // added, yet the result is still false.
    SLineTweakTester<30> tester;
    if (!tester(*this, state.m_zone, position, v, length))
    {
        const Vec3& c = tester.m_correction;
        const float l = c.Length();
        const Vec3 wish = l <= kSteerTiny ? Vec3(0.3f, 0.0f, 0.0f) : c * (0.3f / l);
        state.Add(wish, w * tester.m_worstBlockage);
    }
    return false;
}

void CFlyerMovementBehavior::Steer_ReachHeight(CFlyerSteeringState& state, float w, float height)
{
    const float dz = height - GetPosition().z;
    const float e = std::fabs(dz);
    if (e <= 0.15f)
        return;
    // The weight rises from 0 at 0.15 m to w at 4 m: 2.075 m off gives 1.925 / 3.85, or half of w.
    state.Add(Vec3(0.0f, 0.0f, dz > 0.0f ? 1.0f : -1.0f), e > 4.0f ? w : w * (e - 0.15f) / 3.85f);
}

void CFlyerMovementBehavior::Steer_KeepDistanceToClosestFriend(CFlyerSteeringState& state, float w)
{
    if (!state.m_zone || state.m_zone->GetFlyers().Empty())
        return;
    const Vec3& position = GetPosition();
    const CFlyerMovementBehavior* closest = nullptr;
    float bestSq = m_friendsMaxDistance * m_friendsMaxDistance;
    for (const CFlyerMovementBehavior* other : state.m_zone->GetFlyers())
    {
        if (other == this)
            continue;
        const float sq = (position - other->GetPosition()).LengthSq();
        if (sq < bestSq)
        {
            bestSq = sq;
            closest = other;
        }
    }
    if (!closest)
        return;
    const float d = std::sqrt(bestSq);
    const Vec3 away = (position - closest->GetPosition()) * (0.65f / d);
    float weight = w * m_friendsSeparationWeight;
    // The weight falls from full to 0 between the two distances: with 6 and 20, a friend at 13 m
    // gets half. The divisor cannot be 0 here, since d lies above the one and below the other.
    if (d > m_friendsFullDistance)
        weight *= (m_friendsMaxDistance - d) / (m_friendsMaxDistance - m_friendsFullDistance);
    state.Add(away, weight);
}

bool CFlyerMovementBehavior::Steer_ToPoint(CFlyerSteeringState& state, float w, const Vec3& point, float speed)
{
    const Vec3 d = point - GetPosition();
    const float l = d.Length();
    if (l < 0.5f)
    {
        // Arrival adds a zero wish instead of none, so that it weighs against the other wishes and
        // slows the flyer.
        state.Add(Vec3(0.0f, 0.0f, 0.0f), w);
        return true;
    }
    state.Add(d * (speed / l), w);
    return false;
}

bool CFlyerMovementBehavior::Steer_ToPoint(CFlyerSteeringState& state, float w, const Vec3& point, float arriveDistance,
                                           float slowDistance, float minSpeed)
{
    const Vec3 d = point - GetPosition();
    const float l = d.Length();
    if (l <= arriveDistance)
    {
        state.Add(Vec3(0.0f, 0.0f, 0.0f), w);
        return true;
    }
    if (l >= slowDistance)
        state.Add(d / l, w);
    else
    {
        // The speed runs from minSpeed at arriveDistance to 1 at slowDistance: with 0.2, 1 and 5,
        // a point 3 m away gives 0.8 * 2 / 4 + 0.2 = 0.6. A slowDistance not above arriveDistance
        // never gets here, so the divisor is not 0.
        const float s = (1.0f - minSpeed) * (l - arriveDistance) / (slowDistance - arriveDistance) + minSpeed;
        state.Add(d * (s / l), w);
    }
    return false;
}

void CFlyerMovementBehavior::Steer_KeepDistanceToTarget(CFlyerSteeringState& state, float w, const Vec3& target,
                                                        float radius, float heightOffset, unsigned& circleFlags,
                                                        float circlingSpeed)
{
    constexpr unsigned kClockwise = 2, kFromVelocity = 4, kRecheck = 8;
    const Vec3& position = GetPosition();
    const float dx = target.x - position.x, dy = target.y - position.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    state.SetTargetDistance(d);

    Vec3 radial(0.0f, 0.0f, 0.0f);
    const float e = std::fabs(d - radius);
    if (e >= 1.5f)
    {
        const float s = e >= 6.0f ? 1.0f : (e - 1.5f) / 4.5f;
        // The factors reduce to a vector of length s, toward the target outside the radius and
        // away from it inside. Radius 10 and d 13.75 give e = 3.75 and s = 0.5, half a wish
        // inward.
        const float k = (1.0f - radius / d) * s / e;
        radial = Vec3(dx * k, dy * k, 0.0f);
    }

    float wanted = target.z + heightOffset;
    if (state.m_zone)
        wanted = std::max(wanted, state.m_zone->GetBounds().min.z + 1.0f);
    const float dz = wanted - position.z;
    float vz = 0.0f;
    if (std::fabs(dz) >= 1.5f)
    {
        vz = dz < 0.0f ? -0.5f : 0.5f;
        if (std::fabs(dz) < 6.0f)
            vz *= (std::fabs(dz) - 1.5f) / 4.5f;
    }

    if (circleFlags != 0 && d > 1.0f)
    {
        if (circleFlags & kFromVelocity)
        {
            const Vec3 v = GetVelocity();
            // c is positive when the flyer already moves clockwise round the target, seen from
            // above; without sideways motion the side is drawn at random.
            const float c = v.y * dx - v.x * dy;
            const bool clockwise = c > 0.0f || (c == 0.0f && (GRand.BRandom() & 1u) != 0);
            circleFlags = clockwise ? (circleFlags | kClockwise) : (circleFlags & ~kClockwise);
        }
        else if (circleFlags & kRecheck)
        {
            const float tx = (circleFlags & kClockwise) ? -dy : dy;
            const float ty = (circleFlags & kClockwise) ? dx : -dx;
            // The side is kept only while the last controls are at least 0.05 long and do not
            // point against it, so a flyer that hardly steers changes sides too.
            const bool keep = m_controls.LengthSq() >= 0.0025f && m_controls.x * tx + m_controls.y * ty >= 0.0f;
            if (!keep)
                circleFlags ^= kClockwise;
        }
        // Both requests are used up here, in the caller's variable. Circling needs a value other
        // than 0, so going on counter-clockwise takes a further bit: 5 becomes 1 and continues, 4
        // becomes 0 and ends.
        circleFlags &= ~(kFromVelocity | kRecheck);
        const float k = circlingSpeed / d;
        if (circleFlags & kClockwise)
            radial += Vec3(-dy * k, dx * k, 0.0f);
        else
            radial += Vec3(dy * k, -dx * k, 0.0f);
    }

    Vec3 wish(radial.x, radial.y, vz);
    const float l = wish.Length();
    // Scaling the whole vector keeps the mix of approach, circling and height.
    if (l > 1.0f)
        wish = wish / l;
    state.Add(wish, w);
}

void CFlyerMovementBehavior::Steer_GetBackToZone(CFlyerSteeringState& state, float w)
{
    if (!state.m_zone)
        return;
    Vec3 d = state.m_zone->GetCentre() - GetPosition();
    const float l = d.Length();
    // At the centre there is no direction to normalise; the near-zero vector is added as it is and
    // only slows the flyer.
    if (l >= kSteerTiny)
        d = d / l;
    state.Add(d, w);
}
