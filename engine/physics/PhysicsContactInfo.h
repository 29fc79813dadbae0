#pragma once
// CPhysicsContactInfo: the value record of one ray hit, as the world's ray
// queries fill it and scripts read it: whether and where something was hit,
// the hit body's entity info (a copy), and which part of a mesh shape and
// which of its materials the hit lies on.
//
// Failure: a record of no hit keeps its defaults (indices -1, no shape, empty
// names). Threads: a plain value; no lock.

#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/physics/PhysicsUserData.h"

#include <cstdint>

class hkpExtendedMeshShape;

class CPhysicsContactInfo
{
public:
    CPhysicsContactInfo() = default;
    CPhysicsContactInfo(const CPhysicsContactInfo&) = default;
    CPhysicsContactInfo& operator=(const CPhysicsContactInfo&) = default;
    // A move copies every field too: the names share their text with the
    // source, which stays whole.
    CPhysicsContactInfo(CPhysicsContactInfo&& other)
        : CPhysicsContactInfo(static_cast<const CPhysicsContactInfo&>(other))
    {
    }
    CPhysicsContactInfo& operator=(CPhysicsContactInfo&& other)
    {
        return *this = static_cast<const CPhysicsContactInfo&>(other);
    }

    bool m_hit = false;
    float m_fraction = 0.0f; // along the ray, 0..1
    Vec4 m_position{0.0f, 0.0f, 0.0f, 0.0f};
    Vec4 m_normal{0.0f, 0.0f, 0.0f, 0.0f};
    CPhysicsEntityInfo m_entity; // the hit body's user data
    int32_t m_index0 = -1;       // level-mesh sub-mesh, or a hit water volume's agent id
    int32_t m_triangle = -1;     // within its sub-part
    int32_t m_subPart = -1;      // of the mesh shape
    int32_t m_chunk = -1;        // render chunk of the mesh
    int32_t m_subPartValue = -1; // the user value stored with the sub-part, for the material lookup
    hkpExtendedMeshShape* m_meshShape = nullptr;
    String m_materialName;
    String m_secondMaterialName;
};
