#pragma once
// CForceInfo: the record of a push the game applies to something: a point
// force or an explosion, with its force vector, range, hit position and the
// hit entity, child and bone. Scripts build it and hand it on; breakable
// physics systems read it to break the part it hit; creatures pass its force
// to their physics character. Scripts keep it as a table of ten fields
// (Serialize, Deserialize: defined with the movement, engine_world, which
// links the script host); the hit entity is not kept.
//
// Failure: none; the hit entity is not owned and may be null. Deserialize of
// a table without "m_fRange" leaves the reset record.
// Threads: main thread.

#include "core/math/Vector.h"

#include <cmath>

class CEntity;
class CScriptObject;

enum EForceType : int
{
    POINT = 0,
    EXPLOSION = 1,
};

class CForceInfo
{
public:
    Vec3 GetForce() const { return m_dir; }
    // The force vector's length.
    float GetForceValue() const { return std::sqrt(m_dir.x * m_dir.x + m_dir.y * m_dir.y + m_dir.z * m_dir.z); }
    void MultiplyForce(float factor)
    {
        m_dir.x *= factor;
        m_dir.y *= factor;
        m_dir.z *= factor;
    }
    void OverwriteForce(float x, float y, float z) { m_dir = Vec3(x, y, z); }
    int GetBoneHit() const { return m_boneHit; }
    Vec3 GetHitPos() const { return m_pos; }
    float GetRange() const { return m_fRange; }
    CEntity* GetEntityHit() const { return m_entityHit; }
    void SetEntityHit(CEntity* entity) { m_entityHit = entity; }

    // A new table: "m_fRange", "m_childIndex", "m_boneHit", "m_type", the hit
    // position's "m_posX" to "m_posZ" and the force's "m_dirX" to "m_dirZ".
    CScriptObject Serialize() const;
    // Resets the record, then reads the table's fields when it has
    // "m_fRange" (a missing field reads 0); always true.
    bool Deserialize(const CScriptObject& table);

    int m_type = 2;               // EForceType; 2 until set
    Vec3 m_dir{0.0f, 0.0f, 0.0f}; // the force vector
    float m_fRange = -1.0f;
    Vec3 m_pos{0.0f, 0.0f, 0.0f};   // the hit position
    CEntity* m_entityHit = nullptr; // not owned
    int m_childIndex = -1;          // the key of the hit part's list shape; -1 none
    int m_boneHit = -1;
};
