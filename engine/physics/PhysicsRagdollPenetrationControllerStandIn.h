#pragma once
// Stand-in for the ragdoll penetration controller until it is built: the
// controller a sub-ragdoll creates, runs and deletes, under the real names.
// It remembers which piece of which ragdoll it watches and finds nothing:
// no bone is ever penetrating and a step changes no body. The penetration
// controller replaces this file.
//
// Threads: main thread only.

#include <cstdint>

class CPhysicsRagdoll;

class CPhysicsRagdollPenetrationController
{
public:
    CPhysicsRagdollPenetrationController(CPhysicsRagdoll* ragdoll, unsigned char subRagdollId)
        : m_ragdoll(ragdoll)
        , m_subRagdollId(subRagdollId)
    {
    }

    // After the piece's instance changed.
    void InitRagdollInfo() { m_penetratingBones = 0; }
    // True when some bone is penetrating.
    bool DetectPenetration(bool) { return m_penetratingBones != 0; }
    void HandlePenetration() {}

    uint32_t GetPenetratingBones() const { return m_penetratingBones; }
    CPhysicsRagdoll* GetRagdoll() const { return m_ragdoll; }
    unsigned char GetSubRagdollId() const { return m_subRagdollId; }

private:
    CPhysicsRagdoll* m_ragdoll;
    uint32_t m_penetratingBones = 0;
    unsigned char m_subRagdollId;
};
