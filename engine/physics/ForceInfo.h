#pragma once
// CForceInfo: the record of a push the game applies to something: a point
// force or an explosion, with its force vector, range, hit position and the
// hit entity, child and bone. Scripts build it and hand it on; breakable
// physics systems read it to break the part it hit.
//
// Failure: none; the hit entity is not owned and may be null.
// Threads: main thread.

#include "core/math/Vector.h"

class CEntity;

enum EForceType : int
{
    POINT = 0,
    EXPLOSION = 1,
};

class CForceInfo
{
public:
    Vec3 GetForce() const { return Vec3(m_dirX, m_dirY, m_dirZ); }
    Vec3 GetHitPos() const { return Vec3(m_posX, m_posY, m_posZ); }
    float GetRange() const { return m_fRange; }
    CEntity* GetEntityHit() const { return m_entityHit; }
    void SetEntityHit(CEntity* entity) { m_entityHit = entity; }

    int m_type = 2; // EForceType; 2 until set
    float m_dirX = 0.0f, m_dirY = 0.0f, m_dirZ = 0.0f;
    float m_fRange = -1.0f;
    float m_posX = 0.0f, m_posY = 0.0f, m_posZ = 0.0f;
    CEntity* m_entityHit = nullptr; // not owned
    int m_childIndex = -1;          // the key of the hit part's list shape; -1 none
    int m_boneHit = -1;
};
