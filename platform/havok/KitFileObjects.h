#pragma once
// The kit file's blocks of physics and animation objects (physics data,
// ragdoll instances, the animation container), for the framing in
// KitFile.cpp, the skeleton references that mappers, ragdolls and animation
// containers share, and the shape cache blocks. Private to the kit file
// reader and writer.

#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitFileFormat.h"
#include "platform/havok/KitRootLevelContainer.h"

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

const char* RagdollInstanceClassName();
const char* PhysicsDataClassName();

// Each reads one block's payload after the entry name into the resource.
bool ReadRagdollInstance(KitFileFormat::CKitFileIn& in, const char* name, const SSkeletonTable& skeletons,
                         hkResource& resource);
bool ReadPhysicsData(KitFileFormat::CKitFileIn& in, const char* name, hkResource& resource);
bool ReadAnimationContainer(KitFileFormat::CKitFileIn& in, const char* name, const SSkeletonTable& skeletons,
                            hkResource& resource);

// Each writes the payload after the entry name; false when the object
// cannot be written.
bool WriteRagdollInstance(KitFileFormat::CKitFileOut& out, const void* object, const SSkeletonTable& skeletons);
bool WritePhysicsData(KitFileFormat::CKitFileOut& out, const void* object);
bool WriteAnimationContainer(KitFileFormat::CKitFileOut& out, const void* object, const SSkeletonTable& skeletons);

// Shape cache blocks: whether a tag opens one; the whole block (tag, length,
// payload) of a tree code or mesh shape, false for an object of another
// class; a resource holding the object of one block's payload, null when the
// payload does not fit.
bool IsShapeCacheTag(hkUint32 tag);
bool WriteShapeCacheBlock(KitFileFormat::CKitFileOut& out, const void* object, const hkClass& objectClass);
hkResource* ReadShapeCacheBlock(hkUint32 tag, const hkUint8* payload, int length);
} // namespace KitFileObjects
