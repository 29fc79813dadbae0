// The particle emitter's spawning: how many particles a tick brings, the
// spawn shapes and sub-boxes, and where and how each new particle starts.
#include "engine/console/CVar.h"
#include "engine/effects/particles/ParticleEmitter.h"
#include "engine/effects/ParticleVars.h"
#include "engine/effects/particles/RainMap.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"

#include <algorithm>
#include <cmath>

namespace
{
using ParticleRandom::Uniform;

constexpr float TwoPi = 6.2831853f;

// Tests each component by itself; UpdateSpawnSubBoxes uses it to tell a box size that was left at
// zero from a real one.
bool NearZero(const Vec3& v) { return std::fabs(v.x) <= 1e-7f && std::fabs(v.y) <= 1e-7f && std::fabs(v.z) <= 1e-7f; }
// Half 0 is the first three values, the size at the start of the cycle, and half 1 the last three,
// the size at its end.
Vec3 FromSix(const float (&six)[6], int half) { return Vec3(six[3 * half], six[3 * half + 1], six[3 * half + 2]); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

// v turned by angle about the unit axis (Rodrigues).
Vec3 RotateAbout(const Vec3& v, const Vec3& axis, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return v * c + Cross(axis, v) * s + axis * (Dot(axis, v) * (1.0f - c));
}

// The direction tilted by theta away from itself and turned by phi about
// where it pointed.
Vec3 Tilt(const Vec3& direction, float theta, float phi)
{
    // A zero vector has no direction to tilt and would divide by zero below, so it goes back
    // unchanged.
    const float length = direction.Length();
    if (!(length > 0.0f))
        return direction;
    const Vec3 unit = direction / length;
    const Vec3 a(std::fabs(unit.x), std::fabs(unit.y), std::fabs(unit.z));
    // Crossing with the axis the direction leans on least keeps the product well away from zero
    // length. For (0, 0, 1) that is x, and the perpendicular comes out as (0, 1, 0).
    const Vec3 smallest = a.x <= a.y && a.x <= a.z ? Vec3(1.0f, 0.0f, 0.0f)
                          : a.y <= a.z             ? Vec3(0.0f, 1.0f, 0.0f)
                                                   : Vec3(0.0f, 0.0f, 1.0f);
    Vec3 perpendicular = Cross(unit, smallest);
    perpendicular = perpendicular / perpendicular.Length();
    // The full direction is turned, not the unit one, so its length is kept and still scales the
    // speed in SpawnParticle.
    return RotateAbout(RotateAbout(direction, perpendicular, theta), unit, phi);
}

float SampleSecond(const CCurve2DPtr& curve, float t)
{
    // A missing curve counts as 1, which leaves the product it goes into unchanged.
    return curve ? curve->GetValueMT(t, Vec2(1.0f, 1.0f)).y : 1.0f;
}

// The quaternion of a rotation matrix's upper 3 × 3 (rows are the axes).
Quaternion RotationOf(const Matrix& m)
{
    // The branches follow the trace or else the largest diagonal entry, so the square root that
    // everything is divided by stays away from zero. Identity has trace 3, s 4 and w 1; a half
    // turn about x has diagonal (1, -1, -1), trace -1, and takes the x branch with s 4 and x 1.
    const float trace = m(0, 0) + m(1, 1) + m(2, 2);
    Quaternion q(1.0f, 0.0f, 0.0f, 0.0f);
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = Quaternion(0.25f * s, (m(1, 2) - m(2, 1)) / s, (m(2, 0) - m(0, 2)) / s, (m(0, 1) - m(1, 0)) / s);
    }
    else if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2))
    {
        const float s = std::sqrt(1.0f + m(0, 0) - m(1, 1) - m(2, 2)) * 2.0f;
        q = Quaternion((m(1, 2) - m(2, 1)) / s, 0.25f * s, (m(1, 0) + m(0, 1)) / s, (m(2, 0) + m(0, 2)) / s);
    }
    else if (m(1, 1) > m(2, 2))
    {
        const float s = std::sqrt(1.0f + m(1, 1) - m(0, 0) - m(2, 2)) * 2.0f;
        q = Quaternion((m(2, 0) - m(0, 2)) / s, (m(1, 0) + m(0, 1)) / s, 0.25f * s, (m(2, 1) + m(1, 2)) / s);
    }
    else
    {
        const float s = std::sqrt(1.0f + m(2, 2) - m(0, 0) - m(1, 1)) * 2.0f;
        q = Quaternion((m(0, 1) - m(1, 0)) / s, (m(2, 0) + m(0, 2)) / s, (m(2, 1) + m(1, 2)) / s, 0.25f * s);
    }
    return q;
}

} // namespace

// Combines the half-angle turns about x, y and z into one quaternion, given as w, x, y, z. Zero
// angles give (1, 0, 0, 0). AnglesInWorld takes angles apart again by the same convention, so the
// two have to change together.
Quaternion ParticleAnglesRotation(const Vec3& angles)
{
    const float cx = std::cos(angles.x * 0.5f), sx = std::sin(angles.x * 0.5f);
    const float cy = std::cos(angles.y * 0.5f), sy = std::sin(angles.y * 0.5f);
    const float cz = std::cos(angles.z * 0.5f), sz = std::sin(angles.z * 0.5f);
    return Quaternion(cx * cy * cz + sx * sy * sz, sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz,
                      cx * cy * sz - sx * sy * cz);
}

namespace
{
// A mesh particle's angles carried into world space by the spawn rotation.
Vec3 AnglesInWorld(const Vec3& angles, const Matrix& m)
{
    const Quaternion a = ParticleAnglesRotation(angles);
    const Quaternion b = RotationOf(m);
    // Hamilton product a · b.
    const Quaternion q(a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                       a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w);
    // s is the sine of the y angle. Rounding can push it slightly past 1, so the square root below
    // is guarded against a negative argument.
    const float s = 2.0f * (q.w * q.y - q.x * q.z);
    const float cc = 1.0f - s * s;
    const float c = std::fabs(cc) <= 0.001f ? 0.0f : std::sqrt(std::max(cc, 0.0f));
    if (std::fabs(c) > 0.001f)
        return Vec3(std::atan2(2.0f * (q.w * q.x + q.y * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)), std::atan2(s, c),
                    std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)));
    // With the y angle near a quarter turn, the x and z turns share one axis and can't be told
    // apart, so z is set to 0 and x carries the whole turn.
    return Vec3(std::atan2(2.0f * (q.w * q.x - q.y * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)), std::atan2(s, 0.0f),
                0.0f);
}

uint32_t PackRandomColour(const Vec4& randomness)
{
    uint32_t bytes[4];
    const float r[4] = {randomness.x, randomness.y, randomness.z, randomness.w};
    for (int channel = 0; channel < 4; ++channel)
    {
        // Draws evenly within r of 0.5, so randomness 0.2 spans 0.3 to 0.7, which UpdateProperties
        // reads back as an offset of -0.2 to 0.2. The clamp limits the offset to half either way.
        const float c = (0.5f - r[channel]) + Uniform() * 2.0f * r[channel];
        bytes[channel] = static_cast<uint32_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
    }
    return bytes[3] << 24 | bytes[0] << 16 | bytes[1] << 8 | bytes[2];
}
} // namespace

// Works out this moment's box sizes and, when needed, cuts the space between inner and outer box
// into weighted pieces for ComputePositionAndNormal. The sizes are refreshed on each call; the
// pieces only when a size changes over the cycle or force is set, so a change to a fixed size or
// to the spawn type needs a forced call.
void CEntityParticleEmitter::UpdateSpawnSubBoxes(bool force)
{
    const Vec3 outerEnd = FromSix(m_spawnBoxSize, 1);
    const Vec3 innerEnd = FromSix(m_spawnBoxSizeMin, 1);
    const bool outerMoves = !NearZero(outerEnd);
    const bool innerMoves = !NearZero(innerEnd);
    m_outerSize = outerMoves ? Lerp(FromSix(m_spawnBoxSize, 0), outerEnd, m_cyclePosition) : FromSix(m_spawnBoxSize, 0);
    m_innerSize =
        innerMoves ? Lerp(FromSix(m_spawnBoxSizeMin, 0), innerEnd, m_cyclePosition) : FromSix(m_spawnBoxSizeMin, 0);
    if (outerMoves || innerMoves)
        force = true;
    if (!force)
        return;
    // Other shapes use m_outerSize and m_innerSize directly, so the sizes are set before this
    // return.
    if (m_spawnType != EMISSION_BOX)
    {
        m_subBoxCount = 0;
        return;
    }
    const Vec3 o = m_outerSize;
    const Vec3 in = m_innerSize;
    m_subBoxCount = 0;
    // Cuts the hollow box into up to six slabs that don't overlap: the x pair spans the full y and
    // z, the y pair stays between the x pair, and the z pair fills what is left. An axis where the
    // inner box reaches the outer one gets no slabs.
    if (!NearZero(in))
    {
        const bool xSlabs = o.x > in.x;
        const bool ySlabs = o.y > in.y;
        if (xSlabs)
        {
            m_subBoxes[m_subBoxCount++] = Box(Vec3(in.x, -o.y, -o.z), Vec3(o.x, o.y, o.z));
            m_subBoxes[m_subBoxCount++] = Box(Vec3(-o.x, -o.y, -o.z), Vec3(-in.x, o.y, o.z));
        }
        // Without x slabs the remaining pieces have to span the whole outer width, or part of the
        // volume would get no particles.
        const float xr = xSlabs ? in.x : o.x;
        if (ySlabs)
        {
            m_subBoxes[m_subBoxCount++] = Box(Vec3(-xr, in.y, -o.z), Vec3(xr, o.y, o.z));
            m_subBoxes[m_subBoxCount++] = Box(Vec3(-xr, -o.y, -o.z), Vec3(xr, -in.y, o.z));
        }
        const float yr = ySlabs ? in.y : o.y;
        if (o.z > in.z)
        {
            m_subBoxes[m_subBoxCount++] = Box(Vec3(-xr, -yr, in.z), Vec3(xr, yr, o.z));
            m_subBoxes[m_subBoxCount++] = Box(Vec3(-xr, -yr, -o.z), Vec3(xr, yr, -in.z));
        }
    }
    // A zero inner size, or an inner box that reaches the outer one on all axes, leaves no slabs;
    // the whole outer box is used, so there is always a piece to pick.
    if (m_subBoxCount == 0)
        m_subBoxes[m_subBoxCount++] = Box(-o, o);
    float sum = 0.0f;
    for (uint32_t i = 0; i < m_subBoxCount; ++i)
    {
        const Vec3 h = (m_subBoxes[i].max - m_subBoxes[i].min) * 0.5f;
        // A flat side counts as 1, so a box without thickness is weighted by its area and the sum
        // can't be zero. Outer 3 and inner 1 on each axis give weights 9, 9, 3, 3, 1, 1 with sum
        // 26, so each x slab is picked with chance 9/26.
        const auto half = [](float e) { return e > 0.0f ? e : 1.0f; };
        m_subBoxWeights[i] = half(h.x) * half(h.y) * half(h.z);
        sum += m_subBoxWeights[i];
    }
    m_subBoxWeightSum = sum;
    for (uint32_t i = 0; i < m_subBoxCount; ++i)
        m_subBoxWeights[i] /= sum;
}

// Draws a start point and a direction in the spawn matrix's space; SpawnParticle tilts the
// direction and scales it to a velocity. The box case needs the pieces from UpdateSpawnSubBoxes to
// be current.
void CEntityParticleEmitter::ComputePositionAndNormal(int type, const Vec3& inner, const Vec3& outer, Vec3& position,
                                                      Vec3& normal) const
{
    switch (type)
    {
        case EMISSION_ELLIPSOID:
        {
            const float phi = Uniform() * TwoPi;
            const float theta = Uniform() * 3.1415927f;
            normal = Vec3(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
            const float ux = Uniform();
            const float uy = Uniform();
            const float uz = Uniform();
            // Each axis draws its own mix of inner and outer size, so the point lies between the
            // two ellipsoids on each axis but needn't lie along the normal.
            position = Vec3(Lerp(inner.x, outer.x, ux) * normal.x, Lerp(inner.y, outer.y, uy) * normal.y,
                            Lerp(inner.z, outer.z, uz) * normal.z);
            return;
        }
        case EMISSION_CYLINDER:
        {
            const float phi = Uniform() * TwoPi;
            normal = Vec3(std::cos(phi), std::sin(phi), 0.0f);
            // Here outer.x and outer.y are the two radii to draw between and outer.z is half the
            // height; inner isn't used.
            const float r = Lerp(outer.x, outer.y, Uniform());
            const float z = Uniform() * 2.0f * outer.z - outer.z;
            position = Vec3(r * std::cos(phi), r * std::sin(phi), z);
            return;
        }
        case EMISSION_PATH:
            normal = Vec3(0.0f, 0.0f, 1.0f);
            position = m_spawnPathId >= 0 && m_spawnPath ? m_spawnPath->GetValueMT(Uniform(), Vec3(1.0f, 1.0f, 1.0f))
                                                         : Vec3(0.0f, 0.0f, 0.0f);
            return;
        case EMISSION_FOLLOW_PATH:
        case EMISSION_RAIN:
            normal = Vec3(0.0f, 0.0f, 1.0f);
            // Only a placeholder position: for a followed path, UpdateProperties looks the
            // position up from the path distance, and SpawnParticle takes rain positions from
            // GRainMap instead.
            position = Vec3(0.0f, 0.0f, 0.0f);
            return;
        default: break;
    }
    // A box: one of the sub-boxes by weight, then uniform inside it.
    uint32_t pick = 0;
    if (m_subBoxCount > 1)
    {
        const float u = Uniform();
        float acc = 0.0f;
        // Stops at the last piece without testing it, so weights that add up to slightly under 1
        // can't push pick past the end. With the weights 9/26, 9/26 and so on, a draw of 0.5
        // passes 0.346 and stops at 0.692, the second piece.
        for (pick = 0; pick + 1 < m_subBoxCount; ++pick)
        {
            acc += m_subBoxWeights[pick];
            if (u < acc)
                break;
        }
    }
    const Box box = m_subBoxCount > 0 ? m_subBoxes[pick] : Box(-outer, outer);
    const float ux = Uniform();
    const float uy = Uniform();
    const float uz = Uniform();
    position = Vec3(Lerp(box.min.x, box.max.x, ux), Lerp(box.min.y, box.max.y, uy), Lerp(box.min.z, box.max.z, uz));
    const float length = position.Length();
    // Points away from the box centre; a point at the centre has no direction and takes +x.
    normal = length > 1e-7f ? position / length : Vec3(1.0f, 0.0f, 0.0f);
}

void CEntityParticleEmitter::UpdateRainEmitter()
{
    if (m_spawnType != EMISSION_RAIN)
        return;
    // SpawnParticle sets a rain particle's lifetime to fall distance over speed, which fits only
    // while the speed stays constant, so acceleration and damping are cleared. The emitter's own
    // settings are overwritten, not copied.
    m_acceleration = Vec3(0.0f, 0.0f, 0.0f);
    m_velocityLocalMin.x = m_velocityLocalMin.y = 0.0f;
    m_velocityLocalMax.x = m_velocityLocalMax.y = 0.0f;
    m_velocityDamping = 0.0f;
    // With 0 here the sign draw in SpawnParticle comes out as -1 for any draw above 0, so the
    // streak moves against the direction it was given.
    m_velocityDirection = 0.0f;
    m_velocityConeMin = m_velocityConeMax = 0.0f;
    m_rotationSpeedMin = m_rotationSpeedMax = Vec3(0.0f, 0.0f, 0.0f);
}

// Decides how many particles this tick brings, by distance for trails, once for a burst, or by
// rate, then appends them through SpawnParticle. Each new one is run through UpdateProperties at
// once, so it has size and colour before it is drawn.
void CEntityParticleEmitter::SpawnParticles(float dt)
{
    if (!m_particleData || m_particlesAlive >= m_particlesLimit)
        return;
    UpdateSpawnSubBoxes(false);
    const Matrix world = WorldMatrix();
    if (m_emitterType == 1 && m_trailSegmentLength > 0.0f)
    {
        if (!(m_spawnMultiplier > 0.0f))
            return;
        if (m_particlesAlive > 0)
        {
            // New particles are appended at the end, so the last live slot is the newest. Another
            // is added only once the emitter has moved more than a segment away from it, at most
            // one a call.
            const Vec3 newest = At(uint32_t(m_particlesAlive) - 1).m_position;
            if ((newest - world.GetTranslation()).Length() <= m_trailSegmentLength)
                return;
        }
        if (SpawnParticle(world))
            UpdateProperties(uint32_t(m_particlesAlive) - 1, uint32_t(m_particlesAlive), 0.0f);
        return;
    }
    if (!(m_spawnMultiplierInternal > 0.0f))
    {
        // Spawning has stopped, but the dead event waits until the last particle is gone.
        if (m_particlesAlive == 0 && m_fadeoutRequested)
            AddParticleDeadEvent(m_agentId);
        return;
    }
    if (!(m_emitterTime > 0.0f))
        return;
    const float global = m_useGlobalSpawnMultiplier ? VParticleGlobalSpawnMultiplier.GetFloat() : 1.0f;
    const float rate =
        global * m_spawnMultiplier * m_spawnMultiplierInternal * SampleSecond(m_spawnCurve, m_cyclePosition);
    const bool burst = m_burstMin >= 1;
    int n = 0;
    if (burst)
    {
        // m_burstDone allows a single burst until it is cleared, which doesn't happen in this
        // function.
        if (m_burstDone || m_cyclePosition < m_spawnTimeCurrent)
            return;
        // The +1 makes the upper bound reachable: 3 to 5 gives three equally likely counts.
        const int count = m_burstMin + static_cast<int>(Uniform() * float(m_burstMax - m_burstMin + 1));
        n = static_cast<int>(float(count) * rate);
        m_burstDone = true;
    }
    else
    {
        if (m_cyclePosition < m_spawnTimeCurrent)
            return;
        m_spawnAccumulator += dt;
        // The accumulator holds unspent seconds, so low rates still spawn: at 10 a second with
        // ticks of 0.016 s, the seventh tick reaches 1.12 and brings one particle.
        n = static_cast<int>(m_spawnAccumulator * rate);
    }
    if (n <= 0)
        return;
    // Takes off only the time the whole particles used: 0.016 s at 100 a second spawns 1 and keeps
    // 0.006 s. It counts n before the limit cuts it, so particles that found no room aren't made
    // up for later. A positive n also means the rate isn't zero.
    m_spawnAccumulator -= float(n) / rate;

    CEntity* masterEntity = m_masterEmitterId != 0 ? GWorld->GetEntity(int(m_masterEmitterId)) : nullptr;
    const CEntityParticleEmitter* master = masterEntity ? masterEntity->As<CEntityParticleEmitter>() : nullptr;
    const int room = m_particlesLimit - m_particlesAlive;
    if (master)
    {
        const int m = master->m_particlesAlive;
        if (m == 0)
            return;
        // Shares the free room evenly among the master's particles, rounding down: 3 each for 10
        // particles with room for 25 becomes 2 each. With less room than master particles, none
        // are spawned.
        const int k = std::min(n * m, room) / m;
        if (k == 0)
            return;
        const float d = burst ? 0.0f : (1.0f / float(k)) * dt * 0.5f;
        Matrix at = world;
        for (int j = 0; j < m; ++j)
        {
            // Only the translation is replaced, so the spawn shape keeps this emitter's own
            // rotation.
            at.SetTranslation(master->At(uint32_t(j)).m_position);
            for (int i = 0; i < k; ++i)
                if (SpawnParticle(at))
                    UpdateProperties(uint32_t(m_particlesAlive) - 1, uint32_t(m_particlesAlive), d);
        }
        return;
    }
    const int k = std::min(n, room);
    // Gives the tick's particles evenly spaced head starts so they don't move in clumps: 4 in 0.02
    // s get 0.0025, 0.0075, 0.0125 and 0.0175 s. A burst starts all of them at the same moment.
    for (int i = 0; i < k; ++i)
        if (SpawnParticle(world))
            UpdateProperties(uint32_t(m_particlesAlive) - 1, uint32_t(m_particlesAlive),
                             burst ? 0.0f : (float(i) + 0.5f) * dt / float(k));
}

// Appends one particle placed by m. False means nothing was added and the count is unchanged, so
// callers may run UpdateProperties on the last slot only after true.
bool CEntityParticleEmitter::SpawnParticle(const Matrix& m)
{
    if (m_particlesAlive >= m_particlesCapacity)
        return false;
    Vec3 position(0.0f, 0.0f, 0.0f);
    Vec3 direction(0.0f, 0.0f, 1.0f);
    float fallDistance = 0.0f;
    const bool rain = m_spawnType == EMISSION_RAIN;
    // Asked before a slot is taken, so a refusal leaves no half-filled particle behind.
    if (rain && !GRainMap.GetRainStreakParams(m.GetTranslation(), m_outerSize, m_rainIsSplash, m_rainMapZOffset,
                                              position, direction, fallDistance))
        return false;

    Particle& p = At(uint32_t(m_particlesAlive));
    ++m_particlesAlive;
    PreTickListUpdate();
    p.m_age = 0.0f;
    p.m_historyIndex = 0;
    // Keeps the reciprocal, so ageing is a multiplication: a life drawn halfway between 2 and 4
    // seconds stores 1/3.
    p.m_inverseLife = 1.0f / (m_lifeTime.x + Uniform() * (m_lifeTime.y - m_lifeTime.x));
    p.m_sizeVariation = Uniform() * 2.0f * m_sizeRandomness - m_sizeRandomness;
    p.m_flags = Uniform() <= m_lights ? uint8_t(Particle::FLAG_LIGHT) : uint8_t(0);
    p.m_flips = 0;
    if (Uniform() <= m_textureFlip.x)
        p.m_flips |= 1;
    if (Uniform() <= m_textureFlip.y)
        p.m_flips |= 2;
    p.m_pathDistance = 0.0f;
    // Each axis gets its own draw. Indexing from x relies on the vector's x, y and z lying one
    // after another in memory, as do the similar loops below.
    for (int axis = 0; axis < 3; ++axis)
        (&p.m_rotationSpeed.x)[axis] =
            (&m_rotationSpeedMin.x)[axis] + Uniform() * ((&m_rotationSpeedMax.x)[axis] - (&m_rotationSpeedMin.x)[axis]);
    for (int axis = 0; axis < 3; ++axis)
        (&p.m_rotation.x)[axis] =
            (&m_rotationMin.x)[axis] + Uniform() * ((&m_rotationMax.x)[axis] - (&m_rotationMin.x)[axis]);
    if (m_geometry && m_worldSpace)
        p.m_rotation = AnglesInWorld(p.m_rotation, m);

    if (!rain)
    {
        ComputePositionAndNormal(m_spawnType, m_innerSize, m_outerSize, position, direction);
        if (m_alignVelocity == 1 || m_alignVelocity == 2)
        {
            Vec3 v;
            for (int axis = 0; axis < 3; ++axis)
                (&v.x)[axis] = (&m_velocityLocalMin.x)[axis] +
                               Uniform() * ((&m_velocityLocalMax.x)[axis] - (&m_velocityLocalMin.x)[axis]);
            // A drawn velocity too short to point anywhere is replaced by the range's minimum. The
            // vector isn't normalised, so its length also scales the speed.
            direction = v.Length() < 0.001f ? m_velocityLocalMin : v;
        }
        const float theta = m_velocityConeMin + Uniform() * (m_velocityConeMax - m_velocityConeMin);
        const float phi = Uniform() * TwoPi;
        direction = Tilt(direction, theta, phi);
    }
    const float r = m_speedRandomness;
    // Randomness 0.2 gives 0.8 to 1.2 times the multiplier.
    float speed = (1.0f + Uniform() * 2.0f * r - r) * m_speedMultiplier;
    if (m_speedCurve)
        speed *= SampleSecond(m_speedCurve, m_cyclePosition);
    // m_velocityDirection is the chance of moving along the direction instead of against it: 1 is
    // always along, 0.5 about half of them.
    const float sign = Uniform() <= m_velocityDirection ? 1.0f : -1.0f;
    Vec3 velocity = direction * (speed * sign);
    if (rain && velocity.Length() > 0.01f && fallDistance > 0.0f)
        p.m_inverseLife = velocity.Length() / fallDistance;

    const Vec3 worldPosition = m.TransformPoint(position);
    if (m_worldSpace)
    {
        p.m_position = worldPosition;
        // With m_alignVelocity at 2, a world-space particle keeps its velocity as drawn, so
        // turning the emitter doesn't turn it.
        p.m_velocity = m_alignVelocity == 2 ? velocity : m.TransformVector(velocity);
    }
    else
    {
        p.m_position = position;
        p.m_velocity = m_alignVelocity == 2 ? m.TransformVector(velocity) : velocity;
    }

    if (m_worldSpace && m_spawnTraceLength > 0.0f && VPhysicsParticles.GetFloat() != 0.0f)
    {
        const Vec4 down = m.Row(2);
        // The trace runs against the matrix's third row, so it tilts with the emitter and isn't
        // always straight down.
        const Vec3 end = p.m_position - Vec3(down.x, down.y, down.z) * m_spawnTraceLength;
        Vec3 hitPoint;
        Vec3 hitNormal;
        const hkpCollidable* hit = nullptr;
        if (m_physics.RayCast(p.m_position, end, hitPoint, hitNormal, hit, false))
            p.m_position = hitPoint;
        else
        {
            p.m_position = end;
            // Nothing was hit, so the particle starts at the end of its life. The answer is still
            // true, because the slot has already been counted.
            p.m_age = 1.0f;
            return true;
        }
    }

    p.m_randomColor = PackRandomColour(m_colorRandomness);
    p.m_luminanceVariation = Uniform() * 2.0f * m_luminanceRandomness - m_luminanceRandomness;
    Vec3* history = p.History();
    // Every slot starts at the spawn position, so the spacing test in UpdateProperties has a
    // previous entry to measure from in the first step.
    for (uint32_t i = 0; i < m_historyCount; ++i)
        history[i] = p.m_position;
    p.m_frame = 0;
    const int frames = FramesCount();
    if (frames >= 2)
    {
        const float sets = float(m_animationSets);
        // Picks one of sets × sets blocks and starts at its first frame: 2 sets of 4 frames give
        // 0, 4, 8 or 12, and initial randomness adds 0 to 3. The result is stored in 8 bits, so
        // frame numbers have to stay below 256.
        int frame = static_cast<int>(Uniform() * sets * sets) * frames;
        if (m_animationInitialRandomness)
            frame += static_cast<int>(Uniform() * float(frames));
        p.m_frame = static_cast<uint8_t>(frame);
    }
    return true;
}

// Fills a line with particles one trail segment apart, for a move that covers several segments at
// once, where SpawnParticles would add only one. It needs a positive segment length and allocated
// particle data.
void CEntityParticleEmitter::SpawnParticlesOnLine(float dt, float x0, float y0, float z0, float x1, float y1, float z1,
                                                  float qx, float qy, float qz, float qw)
{
    if (!(m_trailSegmentLength > 0.0f) || !m_particleData)
        return;
    // SpawnParticle and UpdateProperties read the emitter's transform and curves, so both are
    // brought up to date before the first particle.
    if (m_transformId >= 0)
        GTransformManager->UpdateResursive(m_transformId);
    UpdateSpawnSubBoxes(false);
    GCurvesManager.UpdateDirtyCurves();
    Matrix m = Matrix::Identity();
    // Builds the rows from the quaternion; the formula assumes unit length, and any other length
    // would bring scale into the spawn matrix.
    m.SetRow(0, Vec4(1.0f - 2.0f * (qy * qy + qz * qz), 2.0f * (qx * qy - qz * qw), 2.0f * (qx * qz + qy * qw), 0.0f));
    m.SetRow(1, Vec4(2.0f * (qx * qy + qz * qw), 1.0f - 2.0f * (qx * qx + qz * qz), 2.0f * (qy * qz - qx * qw), 0.0f));
    m.SetRow(2, Vec4(2.0f * (qx * qz - qy * qw), 2.0f * (qy * qz + qx * qw), 1.0f - 2.0f * (qx * qx + qy * qy), 0.0f));
    const Vec3 start(x0, y0, z0);
    const Vec3 end(x1, y1, z1);
    // Rounds down, so a line shorter than one segment spawns nothing and never reaches the
    // division by n below.
    const int n = static_cast<int>((end - start).Length() / m_trailSegmentLength);
    const int k = std::min(n, m_particlesLimit - m_particlesAlive);
    if (k <= 0)
        return;
    const float step = 1.0f / float(n);
    // When room is short, the particles nearest the end of the line are kept: n 10 with room for 4
    // uses 0.6, 0.7, 0.8 and 0.9. With enough room it starts at 0, and the end point itself gets
    // no particle.
    float s = 1.0f - float(k) / float(n);
    for (int i = 0; i < k; ++i)
    {
        m.SetTranslation(start + (end - start) * s);
        if (SpawnParticle(m))
            UpdateProperties(uint32_t(m_particlesAlive) - 1, uint32_t(m_particlesAlive), dt * (1.0f - s));
        s += step;
    }
}
