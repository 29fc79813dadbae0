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
    Vec3 GetForce() const { return Vec3(m_dirX, m_dirY, m_dirZ); }
    // The force vector's length.
    float GetForceValue() const { return std::sqrt(m_dirX * m_dirX + m_dirY * m_dirY + m_dirZ * m_dirZ); }
    void MultiplyForce(float factor)
    {
        m_dirX *= factor;
        m_dirY *= factor;
        m_dirZ *= factor;
    }
    void OverwriteForce(float x, float y, float z)
    {
        m_dirX = x;
        m_dirY = y;
        m_dirZ = z;
    }
    int GetBoneHit() const { return m_boneHit; }
    Vec3 GetHitPos() const { return Vec3(m_posX, m_posY, m_posZ); }
    float GetRange() const { return m_fRange; }
    CEntity* GetEntityHit() const { return m_entityHit; }
    void SetEntityHit(CEntity* entity) { m_entityHit = entity; }

    // A new table: "m_fRange", "m_childIndex", "m_boneHit", "m_type", the hit
    // position's "m_posX" to "m_posZ" and the force's "m_dirX" to "m_dirZ".
    CScriptObject Serialize() const;
    // Resets the record, then reads the table's fields when it has
    // "m_fRange" (a missing field reads 0); always true.
    bool Deserialize(const CScriptObject& table);

    int m_type = 2; // EForceType; 2 until set
    float m_dirX = 0.0f, m_dirY = 0.0f, m_dirZ = 0.0f;
    float m_fRange = -1.0f;
    float m_posX = 0.0f, m_posY = 0.0f, m_posZ = 0.0f;
    CEntity* m_entityHit = nullptr; // not owned
    int m_childIndex = -1;          // the key of the hit part's list shape; -1 none
    int m_boneHit = -1;
};
