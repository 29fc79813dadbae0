#pragma once
// IAnimTransformProcedure: code that changes one bone of a sampled pose. An
// animated skeleton keeps at most one per bone, updates them every tick
// (also while its blend tree is inactive) and applies them in list order
// after sampling, in local or model space as the procedure asks.
//
// Built-in kinds here: a local-space offset (CAnimLocalSpaceTransform), a
// model-space override (CAnimModelSpaceTransformOverride) and a rotation
// about an axis that accelerates toward a target speed
// (CAnimTransformProcedureRotation); the look-at is in
// AnimTransformProcedureLookAt.h.
//
// Failure: nothing throws; an unknown parameter name answers false and
// changes nothing.
//
// Threads: no locks; used by the thread that ticks and samples the owning
// skeleton.

#include "platform/havok/KitMath.h"

class CEntity;
struct Vec4;

class IAnimTransformProcedure
{
public:
    virtual ~IAnimTransformProcedure() = default;
    // False: the skeleton deletes the procedure when it goes or when the
    // bone's procedure is replaced or cleared.
    virtual bool IsDestroyedExternally() { return false; }
    // False: ApplyTransform gets the bone's local-space transform.
    virtual bool IsModelSpaceTransform() { return false; }
    virtual bool SetParamFloat(const char*, float) { return false; }
    virtual bool SetParamVec4(const char*, const Vec4&) { return false; }
    virtual void Update(float) {}
    // Changes the bone's transform (in the procedure's space) in place; the
    // entity is the sampled one, or null.
    virtual void ApplyTransform(CEntity* entity, hkQsTransformf& transform) = 0;
};

// Script angles are in degrees.
inline constexpr float AnimDegreesToRadians = 0.017453292f;

// The angle wrapped into [-pi, pi].
float WrapProcedureAngle(float angle);

struct Quaternion;
// Multiplies an engine rotation into a kit rotation: on the left (turn :=
// held * turn) or on the right (turn := turn * held).
void MultiplyProcedureRotation(hkQuaternionf& turn, const Quaternion& held, bool heldOnLeft);

// Adds its translation (turned by the bone's rotation), then its rotation
// and scale, to the bone's local transform.
class CAnimLocalSpaceTransform : public IAnimTransformProcedure
{
public:
    // No change: translation 0, identity rotation, scale 1.
    CAnimLocalSpaceTransform();
    // "Translation" and "Rotation" ((a, b, c, d) is the rotation w = d, x = a,
    // y = b, z = c).
    bool SetParamVec4(const char* name, const Vec4& value) override;
    void ApplyTransform(CEntity* entity, hkQsTransformf& transform) override;

    hkVector4f m_translation;
    hkQuaternionf m_rotation;
    hkVector4f m_scale;
};

// Replaces the bone's model-space transform with its own.
class CAnimModelSpaceTransformOverride : public IAnimTransformProcedure
{
public:
    explicit CAnimModelSpaceTransformOverride(const hkQsTransformf& transform);
    bool IsModelSpaceTransform() override { return true; }
    // "Translation" and "Rotation", as the local-space transform's.
    bool SetParamVec4(const char* name, const Vec4& value) override;
    void ApplyTransform(CEntity* entity, hkQsTransformf& transform) override;

    hkVector4f m_translation;
    hkQuaternionf m_rotation;
    hkVector4f m_scale;
};

// Turns the bone about an axis (taken in the bone's frame) by an angle that
// grows at its speed; the speed moves toward the target speed by the
// acceleration or deceleration. Angles in radians, speeds per second.
class CAnimTransformProcedureRotation : public IAnimTransformProcedure
{
public:
    // The angle is wrapped; speed, target speed, acceleration and
    // deceleration all start at speed.
    CAnimTransformProcedureRotation(const hkVector4f& axis, float angle, float speed);
    // Degrees: "Speed", "TargetSpeed", "Acceleration" and "Deceleration" (the
    // last two as absolute values).
    bool SetParamFloat(const char* name, float value) override;
    void Update(float dt) override;
    void ApplyTransform(CEntity* entity, hkQsTransformf& transform) override;

    hkVector4f m_axis; // as given; normalised where it is used
    float m_angle;
    float m_speed;
    float m_targetSpeed;
    float m_acceleration;
    float m_deceleration;
};
