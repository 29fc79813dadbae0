#pragma once
// CAnimTransformProcedureLookAt: turns a bone (in model space) so that its
// aim axis points at an entity or at one of its attachments, blended with
// the sampled rotation by a weight that moves at its speed per second.
//
// The target is found through IAnimLookAtHost, which the world installs
// (GAnimLookAtHost): the target entity by id, its world position or the
// named attachment's, taken into the model space of the sampled entity.
// Without a host every target is missing.
//
// Failure: nothing throws. A missing target logs
// "CAnimTransformProcedureLookAt invalid target", a missing attachment
// "CAnimTransformProcedureLookAt invalid attachment %s" (warnings); the bone
// then keeps its sampled transform. Aim and up axes that are equal leave the
// bone unchanged.
//
// Threads: no locks; the host is installed before the world ticks and read
// by the thread that samples the skeleton.

#include "core/base/InstalledService.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/animation/AnimTransformProcedure.h"

#include <cstdint>

class IAnimLookAtHost
{
public:
    enum eTarget
    {
        TARGET_FOUND,
        TARGET_MISSING,
        ATTACHMENT_MISSING
    };
    // The target's point (the entity's world position, or the attachment's
    // when a name is given) in the model space of the sampled entity.
    virtual eTarget GetTargetInModelSpace(CEntity* sampled, unsigned targetId, const String& attachment,
                                          Vec3& point) = 0;

protected:
    ~IAnimLookAtHost() = default;
};

// The installed host, else one that finds no target.
extern constinit TInstalledService<IAnimLookAtHost> GAnimLookAtHost;
inline IAnimLookAtHost& AnimLookAtHost() { return GAnimLookAtHost.Get(); }

class CAnimTransformProcedureLookAt : public IAnimTransformProcedure
{
public:
    // The up vector is normalised unless it is (nearly) zero; axes are taken
    // % 3 and the side axis follows the aim axis, skipping the up axis. The
    // weight starts at 0.
    CAnimTransformProcedureLookAt(unsigned targetId, const char* attachment, const Vec3& up, unsigned aimAxis,
                                  unsigned upAxis, float speed);
    bool IsModelSpaceTransform() override { return true; }
    // "Speed": weight per second; below 0 fades the look-at out.
    bool SetParamFloat(const char* name, float value) override;
    // The weight moves by speed * dt, kept in [0, 1].
    void Update(float dt) override;
    void ApplyTransform(CEntity* entity, hkQsTransformf& transform) override;

    float GetWeight() const { return m_weight; }
    int GetAimAxis() const { return m_aimAxis; }
    int GetUpAxis() const { return m_upAxis; }
    int GetSideAxis() const { return m_sideAxis; }
    // +1 when the up axis follows the aim axis (x, y, z cyclically), else -1:
    // the sign that keeps the built frame right-handed.
    float GetSideSign() const { return (m_aimAxis + 1) % 3 == m_upAxis ? 1.0f : -1.0f; }

private:
    Vec3 m_up;
    uint32_t m_targetId;
    String m_attachment;
    float m_weight = 0.0f;
    float m_speed;
    uint8_t m_aimAxis;
    uint8_t m_upAxis;
    uint8_t m_sideAxis;
};
