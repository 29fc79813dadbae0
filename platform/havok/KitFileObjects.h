#pragma once
// The kit file's blocks of physics objects (physics data, ragdoll
// instances), for the framing in KitFile.cpp, and the skeleton references
// that mappers and ragdolls share. Private to the kit file reader and
// writer.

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

// Each writes the payload after the entry name; false when the object
// cannot be written.
bool WriteRagdollInstance(KitFileFormat::CKitFileOut& out, const void* object, const SSkeletonTable& skeletons);
bool WritePhysicsData(KitFileFormat::CKitFileOut& out, const void* object);
} // namespace KitFileObjects
