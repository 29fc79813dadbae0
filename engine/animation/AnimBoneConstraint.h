#pragma once
// Bone constraints: after sampling, one bone of the pose copies or blends
// the translation or rotation of other bones (in model space), or rebuilds
// its local rotation from scaled Euler angles of another bone. Each reads
// its definition from one script constraint table; the constraint cache
// (AnimConstraintCache.h) keeps the lists per skeleton resource.
//
// Definition keys: "SourceBone1" and "SourceBone2" tables with "Name" and
// "Weight" (translation, rotation); for the Euler rotation "SourceBone1"
// with "Name", factors "X", "Y", "Z" (kept in [0, 1]) and the angles that
// feed them, "SourceX", "SourceY", "SourceZ" (kept in 0..2).
//
// Failure: nothing throws. A source bone the skeleton lacks logs "Invalid
// bone defined: %s." (warning) and leaves the constraint without effect.
//
// Threads: constraints are read-only once defined; Apply runs on the thread
// that updates the skeleton.

#include "platform/havok/KitMath.h"

#include <cstdint>

class CHavokRes;
class CScriptObject;

// Script values of the constraint tables' "Type".
enum EAnimConstraintType
{
    AC_TRANSLATION = 0,
    AC_ROTATION = 1,
    AC_ROTATION_EULER = 2
};

class IAnimConstraint
{
public:
    virtual ~IAnimConstraint() = default;
    // False: Apply gets the local-space pose.
    virtual bool IsModelSpaceTransform() const { return false; }
    virtual void ReadDefinition(const CScriptObject& table, const CHavokRes* resource) = 0;
    // Writes the target bone's transform from the pose (indexed by bone).
    virtual void Apply(const hkQsTransformf* pose, hkQsTransformf& target) const = 0;
};

// The sources of a translation or rotation constraint: one source blends
// the target toward it by the weight; two sources put the target between
// them at the second's share (1 - w1 / (w1 + w2)).
struct SAnimConstraintSources
{
    void Read(const CScriptObject& table, const CHavokRes* resource);

    int16_t m_firstSource = -1;
    int16_t m_secondSource = -1;
    float m_weight = 0.0f;
};

// Translation and rotation, in model space.
class CAnimConstraintTranslation : public IAnimConstraint
{
public:
    bool IsModelSpaceTransform() const override { return true; }
    void ReadDefinition(const CScriptObject& table, const CHavokRes* resource) override;
    void Apply(const hkQsTransformf* pose, hkQsTransformf& target) const override;

    SAnimConstraintSources m_sources;
};

class CAnimConstraintRotation : public IAnimConstraint
{
public:
    bool IsModelSpaceTransform() const override { return true; }
    void ReadDefinition(const CScriptObject& table, const CHavokRes* resource) override;
    void Apply(const hkQsTransformf* pose, hkQsTransformf& target) const override;

    SAnimConstraintSources m_sources;
};

// The source bone's local rotation split into angles about x, y and z;
// each axis of the target takes one of them, scaled by its factor.
class CAnimConstraintEulerRotation : public IAnimConstraint
{
public:
    void ReadDefinition(const CScriptObject& table, const CHavokRes* resource) override;
    void Apply(const hkQsTransformf* pose, hkQsTransformf& target) const override;

    int16_t m_source = 0;
    float m_factors[3] = {0.0f, 0.0f, 0.0f};
    int m_sourceAngles[3] = {0, 1, 2};
};
