// The sample breakable systems' kit files: the bodies of the pieces that
// tools/meshwriter/SystemMeshes.h describes, so that body and sub-mesh
// names match.

#include "platform/havok/KitAnimationContainer.h"
#include "platform/havok/KitConstraints.h"
#include "tools/kitwriter/KitWriter.h"
#include "tools/meshwriter/SystemMeshes.h"

namespace KitWriter
{
namespace
{
// A box body of the piece with the inertia of a solid box of its mass;
// fixed without mass, else keyframed or dynamic as the piece says.
hkpRigidBody* MakePieceBody(const MeshWriter::SSystemPiece& piece)
{
    const float* half = piece.halfExtents;
    const bool fixed = piece.mass <= 0.0f;
    hkpRigidBody* body = MakeBody(piece.name.c_str(), new hkpBoxShape(hkVector4f(half[0], half[1], half[2])),
                                  fixed             ? hkpMotion::MOTION_FIXED
                                  : piece.keyframed ? hkpMotion::MOTION_KEYFRAMED
                                                    : hkpMotion::MOTION_DYNAMIC,
                                  hkVector4f(piece.centre[0], piece.centre[1], piece.centre[2]), piece.mass);
    if (!fixed)
    {
        hkMatrix3f inertia;
        inertia.setZero();
        for (int axis = 0; axis < 3; ++axis)
        {
            const float a = half[(axis + 1) % 3], b = half[(axis + 2) % 3];
            inertia(axis, axis) = piece.mass * (a * a + b * b) / 3.0f;
        }
        body->setInertiaLocal(inertia);
    }
    return body;
}

// The door's leaf (first) on its post (second), turning about z on the
// leaf's near edge.
hkpConstraintInstance* MakeDoorHinge(hkpRigidBody* leaf, hkpRigidBody* post, const MeshWriter::SSystemPiece& leafPiece)
{
    const hkVector4f pivot(leafPiece.centre[0] - leafPiece.halfExtents[0], leafPiece.centre[1], leafPiece.centre[2]);
    auto* hinge = new hkpLimitedHingeConstraintData();
    hinge->setInWorldSpace(leaf->getTransform(), post->getTransform(), pivot, hkVector4f(0, 0, 1));
    hinge->setMinAngularLimit(-1.6f);
    hinge->setMaxAngularLimit(1.6f);
    return MakeConstraint(leaf, post, hinge);
}

// The skeleton in an animation container, with an attachment "platform_top"
// on the platform's upper face.
void AddAnimatedSkeleton(hkResource& resource)
{
    hkaSkeleton* rig = MakeSkeleton("AnimatedRig", AnimatedSystemBones());
    auto* container = new hkaAnimationContainer();
    container->addSkeleton(rig);
    auto* attachment = new hkaBoneAttachment();
    attachment->m_name = "platform_top";
    attachment->m_originalSkeletonName = "AnimatedRig";
    attachment->m_boneIndex = 4;
    attachment->m_boneFromAttachment.m_col3 = hkVector4f(0, 0, 0.1f, 1);
    container->addAttachment(attachment);
    attachment->removeReference();
    resource.adoptObject("AnimatedRig", rig);
    resource.adoptObject("Animation Container", container);
}
} // namespace

// The door turns about its hinge at the post's edge, the platform hangs from
// its pivot; each driven bone's reference pose is its body's place in the
// kit file.
const std::vector<SBone>& AnimatedSystemBones()
{
    static const std::vector<SBone> bones = {{"root", -1, {0, 0, 0}},
                                             {"hinge", 0, {0.15f, 0, 1.05f}},
                                             {"door", 1, {0.45f, 0, 0}},
                                             {"pivot", 0, {3.0f, 0, 3.0f}},
                                             {"platform", 3, {0, 0, -2.0f}}};
    return bones;
}

hkResource* MakeSystemFixture(const std::string& name)
{
    const std::vector<MeshWriter::SSystemPiece> pieces = MeshWriter::MakeSystemPieces(name);
    if (pieces.empty())
        return nullptr;
    std::vector<hkpRigidBody*> bodies;
    for (const MeshWriter::SSystemPiece& piece : pieces)
        bodies.push_back(MakePieceBody(piece));
    std::vector<hkpConstraintInstance*> constraints;
    if (name == "door")
        constraints.push_back(MakeDoorHinge(bodies[1], bodies[0], pieces[1]));
    std::string systemName = name;
    systemName[0] = static_cast<char>(systemName[0] - 'a' + 'A');
    auto* resource = new hkResource();
    resource->adoptObject("Physics Data", MakeData(MakeSystem(systemName.c_str(), bodies, constraints)));
    if (name == "animated")
        AddAnimatedSkeleton(*resource);
    return resource;
}
} // namespace KitWriter
