#pragma once
// Stand-in for the links, chains and entity constraints between ragdolls
// until they are built, under their real names, as far as the ragdoll's
// own slots and its callers reach them. Nothing links ragdolls yet:
// CreateLink logs and answers false, CreateChain makes no chain,
// CreateConstrain makes no hinge (0), and BreakLink answers false for an
// unlinked child; a linked child (set up by hand) is only unhooked from its
// parent's list, its bodies and joints stay as they are. The ragdoll links
// replace this file.
//
// Included by PhysicsRagdoll.cpp alone (the definitions are not inline).
// Threads: main thread only.

#include "core/log/Log.h"
#include "engine/physics/PhysicsRagdoll.h"

bool CPhysicsRagdoll::CreateLink(CPhysicsRagdoll*, CPhysicsRagdoll*, const char*, int)
{
    GLogSystem.PrintF(nullptr, LOG_WARNING, "Ragdoll links are not built yet\n");
    return false;
}

void CPhysicsRagdoll::CreateChain(const char*, const char*) {}

int CPhysicsRagdoll::CreateConstrain(int, CEntity*, Vec3&, Vec3&, float) { return 0; }

bool CPhysicsRagdoll::BreakLink(CPhysicsRagdoll* child)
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

// No chains are made yet, so there is none to break.
void CPhysicsRagdoll::BreakChainsAtBone(int, bool) {}
