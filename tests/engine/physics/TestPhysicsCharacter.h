#pragma once
// A concrete physics character for tests: forces go through the arbitration
// and, when accepted, are recorded with their priority; the body gets the
// stored mass.

#include "engine/physics/PhysicsCharacter.h"

#include <vector>

class CTestPhysicsCharacter final : public CPhysicsCharacter
{
public:
    explicit CTestPhysicsCharacter(COwner* owner = nullptr, float mass = 80.0f)
        : CPhysicsCharacter(owner, 0.5f, 2.0f, mass)
    {
    }

    void ApplyForce(const Vec3& force, bool set, int priority) override
    {
        (void)force, (void)set;
        if (ApplyForceTest(priority))
            m_acceptedForces.push_back(priority);
    }
    float RigidBodyMass() const override { return CPhysicsCharacter::RigidBodyMass(); }

    std::vector<int> m_acceptedForces;
};
