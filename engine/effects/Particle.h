#pragma once
// Particle: one record of a particle emitter's packed array. The fixed part
// below is followed in memory by the emitter's history count of earlier
// positions (three floats each, always in world space), so readers step
// through an array by the emitter's record stride, never by sizeof.

#include "core/math/Vector.h"

#include <cstdint>

struct Particle
{
    enum EFlags : uint8_t
    {
        FLAG_LIGHT = 0x1,         // the particle emits light
        FLAG_NO_DEAD_EVENT = 0x2, // died on a hit or in water: no single-dead event
    };

    float m_inverseLife;        // 1 / lifetime in seconds
    float m_sizeVariation;      // in [-size randomness, +size randomness]
    uint32_t m_randomColor;     // 0xAARRGGBB around mid-grey
    float m_luminanceVariation; // in [-luminance randomness, +luminance randomness]
    Vec3 m_rotationSpeed;       // radians per second about x, y, z
    float m_age;                // 0 at birth, dead at 1
    float m_size;               // current size
    uint32_t m_color;           // 0xAARRGGBB, RGB divided by its largest channel
    float m_intensity;          // the largest RGB channel
    Vec3 m_rotation;            // radians about x, y, z
    float m_pathDistance;       // along the spawn path
    Vec3 m_velocity;            // units per second
    uint8_t m_frame;            // atlas frame
    uint8_t m_historyIndex;     // next history slot to write
    uint8_t m_flags;            // EFlags
    uint8_t m_flips;            // bit 0 horizontal, bit 1 vertical
    Vec3 m_position;            // world space, or the emitter's space

    // The history entries that follow the fixed part.
    Vec3* History() { return reinterpret_cast<Vec3*>(this + 1); }
    const Vec3* History() const { return reinterpret_cast<const Vec3*>(this + 1); }
};

static_assert(sizeof(Particle) == 21 * 4 + 4, "21 four-byte fields and four bytes");
static_assert(alignof(Particle) == 4, "records and their history pack on four bytes");
