#pragma once
// Stand-in for the links between ragdolls until they are built: breaking a
// link, under its real name, as far as the ragdoll's own slots call it.
// Nothing links ragdolls yet, so a child is never linked and BreakLink
// answers false; a linked child (set up by hand) is only unhooked from its
// parent's list, its bodies and joints stay as they are. The ragdoll links
// replace this file.
//
// Threads: main thread only.

#include "engine/physics/PhysicsRagdoll.h"

inline bool CPhysicsRagdoll::BreakLink(CPhysicsRagdoll* child)
{
    if (!child || child->m_linkType == 0)
        return false;
    if (CPhysicsRagdoll* parent = child->m_parentRagdoll)
    {
        for (uint32_t i = 0; i < parent->m_linkedRagdolls.Count(); ++i)
        {
            if (parent->m_linkedRagdolls[i] == child)
            {
                parent->m_linkedRagdolls.RemoveAt(i);
                break;
            }
        }
    }
    child->m_parentRagdoll = nullptr;
    child->m_linkBone = -1;
    child->m_linkType = 0;
    return true;
}
