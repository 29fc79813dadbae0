#pragma once
// The kit file's blocks of physics and animation objects (physics data,
// ragdoll instances, the animation container), for the framing in
// KitFile.cpp, the skeleton references that mappers, ragdolls and animation
// containers share, the scene and the meshes that mesh bindings name, and
// the shape cache blocks. Private to the kit file
// reader and writer.

#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitFileFormat.h"
#include "platform/havok/KitRootLevelContainer.h"

class hkaMeshBinding;
class hkpConstraintData;
class hkpLimitedHingeConstraintData;
class hkpRagdollConstraintData;
class hkxMesh;

namespace KitFileObjects
{
// The file's skeletons in file order; blocks name them by their place here.
using SSkeletonTable = hkArray<const hkaSkeleton*>;

template <class TArchive>
bool TransferSkeletonRef(TArchive& archive, const SSkeletonTable& skeletons, const hkaSkeleton*& skeleton)
{
    int index = 0;
    if constexpr (!TArchive::Reading)
    {
        index = skeletons.indexOf(skeleton);
        if (index < 0)
            return archive.Fail();
    }
    if (!archive.Index(index, skeletons.getSize(), false))
        return false;
    skeleton = skeletons[index];
    return true;
}

// The meshes of the file's scenes in file order; mesh bindings name them by
// their place here.
using SMeshTable = hkArray<const hkxMesh*>;

// A mesh binding: its name, its mesh (-1: none) and its bone transforms.
constexpr int MeshBindingBytes = KitFileFormat::NameBytes + 4 + 4;
template <class TArchive>
bool TransferMeshBinding(TArchive& archive, const SMeshTable& meshes, hkaMeshBinding& binding);

// A scene block's payload after the entry name: reading appends the scene's
// meshes to the table; writing fails for an object the scene's lists do not
// hold.
bool ReadScene(KitFileFormat::CKitFileIn& in, const char* name, SMeshTable& meshes, hkResource& resource);
bool WriteScene(KitFileFormat::CKitFileOut& out, const void* object);
// Appends a scene's meshes, as a save names them.
void AddSceneMeshes(const void* scene, SMeshTable& meshes);

const char* RagdollInstanceClassName();
const char* PhysicsDataClassName();

// Each reads one block's payload after the entry name into the resource.
bool ReadRagdollInstance(KitFileFormat::CKitFileIn& in, const char* name, const SSkeletonTable& skeletons,
                         hkResource& resource);
bool ReadPhysicsData(KitFileFormat::CKitFileIn& in, const char* name, hkResource& resource);
bool ReadAnimationContainer(KitFileFormat::CKitFileIn& in, const char* name, const SSkeletonTable& skeletons,
                            const SMeshTable& meshes, hkResource& resource);

// Each writes the payload after the entry name; false when the object
// cannot be written.
bool WriteRagdollInstance(KitFileFormat::CKitFileOut& out, const void* object, const SSkeletonTable& skeletons);
bool WritePhysicsData(KitFileFormat::CKitFileOut& out, const void* object);
bool WriteAnimationContainer(KitFileFormat::CKitFileOut& out, const void* object, const SSkeletonTable& skeletons,
                             const SMeshTable& meshes);

// Joint records inside a constraint record, after its kind: the ragdoll
// joint's (null when the input is bad or does not fit a joint), and the
// powered hinge's additions to the limited hinge's fields.
hkpConstraintData* ReadRagdollJoint(KitFileFormat::CKitFileIn& in);
bool WriteRagdollJoint(KitFileFormat::CKitFileOut& out, const hkpRagdollConstraintData& joint);
bool ReadHingeMotor(KitFileFormat::CKitFileIn& in, hkpLimitedHingeConstraintData& hinge);
bool WriteHingeMotor(KitFileFormat::CKitFileOut& out, const hkpLimitedHingeConstraintData& hinge);

// Shape cache blocks: whether a tag opens one; the whole block (tag, length,
// payload) of a tree code or mesh shape, false for an object of another
// class; a resource holding the object of one block's payload, null when the
// payload does not fit.
bool IsShapeCacheTag(hkUint32 tag);
bool WriteShapeCacheBlock(KitFileFormat::CKitFileOut& out, const void* object, const hkClass& objectClass);
hkResource* ReadShapeCacheBlock(hkUint32 tag, const hkUint8* payload, int length);
} // namespace KitFileObjects
