// The particle emitter's simulation step: history, motion, physics, age,
// size, velocity, rotation, colour, animation frame and the local box.
#include "engine/console/CVar.h"
#include "engine/effects/particles/ParticleEmitter.h"
#include "engine/effects/ParticleVars.h"
#include "engine/render/SceneParams.h"

#include <algorithm>
#include <cmath>

namespace
{
// Packs with w in the top byte, then x, y and z downwards, the order that Channel's shifts in
// UpdateProperties and PackRandomColour also use. Each channel is clamped to 0..1 first, so a
// value out of range can't spill into its neighbour; 0.5 becomes 127.5 and rounds to 128.
uint32_t PackColour(const Vec4& c)
{
    const auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(c.w) << 24 | byte(c.x) << 16 | byte(c.y) << 8 | byte(c.z);
}
float Channel(uint32_t packed, int shift) { return static_cast<float>((packed >> shift) & 0xFFu) / 255.0f; }

// The rotation part of m applied to v by its transpose (the inverse of a
// rigid rotation).
Vec3 InverseRotate(const Matrix& m, const Vec3& v)
{
    // Each component is the dot product of v with one row, which undoes the rotation only while
    // the rows are unit length and perpendicular. A scaled matrix would scale the result too.
    const Vec4 r0 = m.Row(0), r1 = m.Row(1), r2 = m.Row(2);
    return Vec3(v.x * r0.x + v.y * r0.y + v.z * r0.z, v.x * r1.x + v.y * r1.y + v.z * r1.z,
                v.x * r2.x + v.y * r2.y + v.z * r2.z);
}
} // namespace

// Runs at the start of every UpdateProperties call that has physics on, so changed emitter
// settings reach m_physics before a particle is stepped.
void CEntityParticleEmitter::CopyPhysicsSettings()
{
    m_physics.m_useTraceCache = m_physicsUseTraceCache;
    m_physics.m_killOnHit = m_physicsKillOnHit;
    m_physics.m_minSpeed = m_physicsKillOnSpeed;
    m_physics.m_contactProbability = m_physicsEventOnHit;
    m_physics.m_restitutionMin = m_physicsBounciness.x;
    m_physics.m_restitutionMax = m_physicsBounciness.y;
    m_physics.m_restitutionScale = m_physicsBouncinessBaseSize;
}

// Steps the slots from first up to but not including last. The spawning code also calls it for one
// new particle with a part of the tick, or with dt 0, which still sets size, colour, intensity and
// the local box, so the body has to work without any time passing.
void CEntityParticleEmitter::UpdateProperties(uint32_t first, uint32_t last, float dt)
{
    const bool colourCurve = m_colorCurve && m_colorCurve->m_colorCurve && m_colorCurve->m_alphaCurve;
    const int frames = FramesCount();
    const Matrix world = WorldMatrix();
    const Vec2 sceneWind = GSceneParams.m_windVector;
    Vec3 wind = Vec3(sceneWind.x, sceneWind.y, 0.0f) * m_windForceMultiplier;
    Vec3 acceleration;
    if (m_worldSpace)
        acceleration = m_acceleration + world.TransformVector(m_localAcceleration);
    else
    {
        // Particles are kept in emitter space here, so the world-space acceleration and wind are
        // turned into it, while the local acceleration is already there.
        acceleration = InverseRotate(world, m_acceleration) + m_localAcceleration;
        wind = InverseRotate(world, wind);
    }
    // The clamp stops a long step from reversing the velocity: damping 2 with dt 0.1 gives 0.8,
    // but with dt 0.6 it would give -0.2 and is held at 0.
    const float damping = std::max(0.0f, 1.0f - m_velocityDamping * dt);
    const float pf = std::min(VPhysicsParticles.GetFloat(), 1.0f) * m_physicsFraction;
    int every = 0;
    if (pf > 0.0f)
    {
        // Turns the fraction into a stride over slots: 0.25 gives 4, so slots 0, 4, 8 and so on
        // get cast set. Zero leaves the stride at 0, which turns the physics step off.
        every = static_cast<int>(1.0f / pf);
        CopyPhysicsSettings();
        m_physics.ValidateTraceCache(0);
    }
    Vec3 tint(1.0f, 1.0f, 1.0f);
    if (m_tintCurve && m_tintCurve->m_colorCurve)
    {
        const Vec4 t = m_tintCurve->m_colorCurve->GetValueMT(m_cyclePosition, Vec4(1.0f, 1.0f, 1.0f, 1.0f));
        tint = Vec3(t.y, t.z, t.w);
    }
    const bool tinted = static_cast<bool>(m_tintPowerCurve);
    const float tintPower = tinted ? m_tintPowerCurve->GetValueMT(m_cyclePosition, Vec2(1.0f, 1.0f)).y : 0.0f;
    bool followPath = false;
    if (m_spawnType == EMISSION_FOLLOW_PATH && m_spawnPathId >= 0 && m_spawnPath)
    {
        // The path length is worked out once, on first need, and kept while it is positive.
        // Without a positive length followPath stays false, which also keeps the division by
        // m_pathLength below from dividing by zero.
        if (!(m_pathLength > 0.0f) && m_spawnPath->m_nodes.Count() >= 2)
        {
            m_spawnPath->CalculateIfChanged(Vec3(1.0f, 1.0f, 1.0f));
            m_pathLength = m_spawnPath->m_totalLength;
        }
        followPath = m_pathLength > 0.0f;
    }
    const Vec3 emitterPosition = world.GetTranslation();
    const float cacheRange = VPhysicsParticlesCache.GetFloat();
    const float cacheRange2 = cacheRange * cacheRange;
    const Vec3 accelerationStep = acceleration * dt;
    // Radius of a quad of size 1 at any angle, so the box holds however the quad faces. Aspect 1
    // gives 1.414; a reference point offset of 0.5 widens that to 2.12.
    const float extentScale = (1.0f + std::max(std::fabs(m_referencePoint.x), std::fabs(m_referencePoint.y))) *
                              std::sqrt(m_aspect * m_aspect + 1.0f);
    const bool trailSpacing = m_trailSegmentLength > 0.0f && m_trailsNum > 0;
    const Vec2 one2(1.0f, 1.0f);
    const Vec3 one3(1.0f, 1.0f, 1.0f);
    const Vec4 one4(1.0f, 1.0f, 1.0f, 1.0f);

    for (uint32_t i = first; i < last; ++i)
    {
        Particle& p = At(i);
        if (m_historyCount > 0)
        {
            Vec3* history = p.History();
            const Vec3 now = m_worldSpace ? p.m_position : world.TransformPoint(p.m_position);
            // m_historyIndex is the next slot to write in a ring, so the newest entry is one
            // behind it. With 8 slots and index 0, previous is 7.
            const uint32_t index = p.m_historyIndex % m_historyCount;
            const uint32_t previous = (index + m_historyCount - 1) % m_historyCount;
            if (!trailSpacing || (now - history[previous]).Length() > m_trailSegmentLength)
            {
                history[index] = now;
                p.m_historyIndex = static_cast<uint8_t>((index + 1) % m_historyCount);
            }
        }
        if (followPath)
        {
            // On a path, velocity x is the speed along it, and the position is looked up afresh
            // from the distance covered, so wind has no part.
            p.m_pathDistance += p.m_velocity.x * dt;
            p.m_position = m_spawnPath->GetValueMT(p.m_pathDistance / m_pathLength, one3);
        }
        else
            p.m_position = p.m_position + (p.m_velocity + wind) * dt;

        if (m_worldSpace && every > 0 && m_historyCount > 0)
        {
            // The physics step works on the record's fields through its own
            // view of them.
            SPhysicsParticle view;
            view.m_position = p.m_position;
            view.m_velocity = p.m_velocity;
            // The newest history entry is handed over as the earlier position, which is why this
            // step needs m_historyCount above 0.
            view.m_positions[0] = p.History()[(p.m_historyIndex + m_historyCount - 1) % m_historyCount];
            view.m_currentPosition = 0;
            view.m_life = p.m_age;
            view.m_flags = p.m_flags;
            view.m_scale = p.m_size;
            const bool cast = int(i) % every == 0;
            const bool useCache = (emitterPosition - p.m_position).LengthSq() < cacheRange2;
            m_physics.UpdateParticle(view, nullptr, m_agentId, cast, useCache, true,
                                     (m_eventFlags & EVENT_WATER_ENTER) != 0);
            p.m_position = view.m_position;
            p.m_velocity = view.m_velocity;
            // Written back before the ageing below, so an age changed by the physics step is what
            // oldAge picks up.
            p.m_age = view.m_life;
            p.m_flags = view.m_flags;
        }

        const float oldAge = p.m_age;
        // Age runs from 0 to 1 over the lifetime: a 2 second particle has m_inverseLife 0.5 and
        // gains 0.05 in 0.1 s. The cap keeps curve lookups within that range.
        const float newAge = std::min(1.0f, oldAge + p.m_inverseLife * dt);
        p.m_size = (1.0f + p.m_sizeVariation) * m_sizeMultiplier *
                   (m_sizeCurve ? m_sizeCurve->GetValueMT(newAge, one2).y : 1.0f);
        // Comes after the move, so this step's acceleration first shows in the next step's
        // position.
        p.m_velocity = (p.m_velocity + accelerationStep) * damping;
        p.m_rotation = p.m_rotation + p.m_rotationSpeed * dt;
        p.m_age = newAge;

        Vec4 c = m_colorBase;
        if (colourCurve)
        {
            const Vec4 rgb = m_colorCurve->m_colorCurve->GetValueMT(newAge, one4);
            c.x *= rgb.y;
            c.y *= rgb.z;
            c.z *= rgb.w;
            c.w *= m_colorCurve->m_alphaCurve->GetValueMT(newAge, one2).y;
        }
        if (tinted)
        {
            c.x += (tint.x - c.x) * tintPower;
            c.y += (tint.y - c.y) * tintPower;
            c.z += (tint.z - c.z) * tintPower;
        }
        c.w *= m_alphaMultiplier;
        c = c * (1.0f + p.m_luminanceVariation);
        // The stored random bytes are centred on one half, so taking 0.5 away gives an offset to
        // either side of the colour.
        c = c + Vec4(Channel(p.m_randomColor, 16) - 0.5f, Channel(p.m_randomColor, 8) - 0.5f,
                     Channel(p.m_randomColor, 0) - 0.5f, Channel(p.m_randomColor, 24) - 0.5f);
        const float m = std::max(c.x, std::max(c.y, c.z));
        // Splits the colour into a largest channel of 1 and an intensity, so brightness above 1
        // survives the 8-bit packing: (2, 1, 0.5) is stored as bytes 255, 128, 64 with intensity
        // 2. Black would divide by zero, so it is stored as white with intensity 0.
        p.m_color =
            m != 0.0f ? PackColour(Vec4(c.x / m, c.y / m, c.z / m, c.w)) : PackColour(Vec4(1.0f, 1.0f, 1.0f, c.w));
        p.m_intensity = m;

        if (frames >= 2 && p.m_inverseLife != 0.0f)
        {
            // Frames shown over a whole life, so age times rate is the frames elapsed. At 10
            // frames a second and a 2 second life the rate is 20; going from age 0.04 to 0.06
            // passes from 0.8 to 1.2 and moves the frame on.
            const float rate = m_animationFPS / p.m_inverseLife;
            if (static_cast<int>(oldAge * rate) != static_cast<int>(newAge * rate))
            {
                // Keeps the animation inside the set picked at spawn: with 4 frames a set, frame 9
                // lies in block 8 and goes to 10, and frame 11 wraps to 8.
                const int block = p.m_frame / frames * frames;
                p.m_frame = static_cast<uint8_t>(block + (p.m_frame - block + 1) % frames);
            }
        }

        if (!m_localBoxFixed)
        {
            // The box is only ever widened here, in the space the positions are kept in.
            const float e = m_geometry ? p.m_size * m_meshRadius : extentScale * p.m_size;
            const Vec3 ee(e, e, e);
            m_localBox.min = Min(m_localBox.min, p.m_position - ee);
            m_localBox.max = Max(m_localBox.max, p.m_position + ee);
        }
    }
}
