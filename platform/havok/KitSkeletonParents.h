#pragma once
// (layer-private) The parent rule every pose walk shares: a parent that does
// not come before its bone stands for no parent, so a loop in a skeleton
// built in memory cannot hang a walk, and one pass in bone order always
// meets a bone's parent first.
//
// Threads: reads only.

#include "platform/havok/KitAnimation.h"

namespace KitSkeleton
{
inline int ParentOf(const hkInt16* parents, int numParents, int bone)
{
    const int parent = bone < numParents ? parents[bone] : -1;
    return parent < bone ? parent : -1;
}

inline int ParentOf(const hkaSkeleton& skeleton, int bone)
{
    return ParentOf(skeleton.m_parentIndices.begin(), skeleton.m_parentIndices.getSize(), bone);
}
} // namespace KitSkeleton
