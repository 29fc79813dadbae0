#pragma once
// Stand-in for the ragdoll until it is built: what the entities map's bone
// objects ask of a skinned mesh's ragdoll, under the real names. Each bone has
// the centre of mass and the box its body would give; whoever stands in for
// the ragdoll's creation fills them. The ragdoll replaces this file.
//
// Failure: a bone outside the table answers the origin and the empty box.
// Threads: main thread only.

#include "core/base/DynArray.h"
#include "core/math/Box.h"

class CPhysicsRagdoll
{
public:
    // What one bone's rigid body answers.
    struct SBoneBody
    {
        Vec3 m_centerOfMass{0.0f, 0.0f, 0.0f};
        Box m_bbox = Box::Empty();
    };

    // The world centre of mass of the bone's body.
    Vec3 GetCenterOfMass(int bone) const
    {
        return Has(bone) ? m_bones[uint32_t(bone)].m_centerOfMass : Vec3(0.0f, 0.0f, 0.0f);
    }
    // The world box of the bone's body.
    Box GetBBoxOfBone(int bone) const { return Has(bone) ? m_bones[uint32_t(bone)].m_bbox : Box::Empty(); }

    TDynArray<SBoneBody> m_bones;

private:
    bool Has(int bone) const { return bone >= 0 && uint32_t(bone) < m_bones.Count(); }
};
